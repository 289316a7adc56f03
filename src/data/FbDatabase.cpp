#include "data/FbDatabase.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <cstring>
#include <ibase.h>

namespace cl::db {

namespace {

constexpr short kDialect = SQL_DIALECT_V6;
constexpr short kCharsetUnicodeFss = 3;
constexpr short kCharsetOctets = 1;
const QDate kBaseDate(1858, 11, 17); // day 0 of Firebird's date encoding

QString statusText(const ISC_STATUS* status) {
    QStringList parts;
    const ISC_STATUS* p = status;
    char buf[1024];
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        parts << QString::fromUtf8(buf);
    return parts.join('\n');
}

[[noreturn]] void raise(const ISC_STATUS* status) {
    throw DbError(statusText(status), isc_sqlcode(status), status[1]);
}

void check(const ISC_STATUS* status) {
    if (status[0] == 1 && status[1] != 0) raise(status);
}

void appendDpbString(QByteArray& dpb, char tag, const QByteArray& value) {
    QByteArray v = value.left(255);
    dpb.append(tag);
    dpb.append(char(v.size()));
    dpb.append(v);
}

QByteArray buildDpb(const ConnectParams& p, bool forCreate) {
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_utf8_filename));
    dpb.append(char(0));
    if (!p.userName.isEmpty()) appendDpbString(dpb, isc_dpb_user_name, p.userName.toUtf8());
    if (!p.password.isEmpty()) appendDpbString(dpb, isc_dpb_password, p.password.toUtf8());
    appendDpbString(dpb, isc_dpb_lc_ctype, p.characterSet.toUtf8());
    if (forCreate) {
        appendDpbString(dpb, isc_dpb_set_db_charset, p.characterSet.toUtf8());
        dpb.append(char(isc_dpb_page_size));
        dpb.append(char(4));
        int32_t pageSize = 8192;
        dpb.append(reinterpret_cast<const char*>(&pageSize), 4);
        dpb.append(char(isc_dpb_sql_dialect));
        dpb.append(char(4));
        int32_t dialect = 3;
        dpb.append(reinterpret_cast<const char*>(&dialect), 4);
    }
    return dpb;
}

} // namespace

// ---------------------------------------------------------------- errors

DbError::DbError(const QString& message, long sqlCode, long gdsCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlCode(sqlCode), m_gdsCode(gdsCode) {}

bool DbError::isUniqueViolation() const {
    return m_gdsCode == isc_unique_key_violation ||
           m_message.contains(QLatin1String("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive);
}

QString ConnectParams::attachString() const {
    if (server.isEmpty()) return database;
    return server + ':' + database;
}

// ---------------------------------------------------------------- connection

struct Connection::Impl {
    isc_db_handle db = 0;
};

Connection::Connection() : d(new Impl) {}
Connection::~Connection() {
    close();
}

void Connection::open(const ConnectParams& params) {
    close();
    ISC_STATUS_ARRAY status;
    QByteArray path = params.attachString().toUtf8();
    QByteArray dpb = buildDpb(params, false);
    isc_attach_database(status, 0, path.constData(), &d->db, short(dpb.size()), dpb.constData());
    if (status[0] == 1 && status[1]) {
        d->db = 0;
        raise(status);
    }
    m_params = params;
}

void Connection::create(const ConnectParams& params) {
    close();
    ISC_STATUS_ARRAY status;
    QByteArray path = params.attachString().toUtf8();
    QByteArray dpb = buildDpb(params, true);
    isc_create_database(status, 0, path.constData(), &d->db, short(dpb.size()), dpb.constData(), 0);
    if (status[0] == 1 && status[1]) {
        d->db = 0;
        raise(status);
    }
    m_params = params;
}

void Connection::close() noexcept {
    if (d->db) {
        ISC_STATUS_ARRAY status;
        isc_detach_database(status, &d->db);
        d->db = 0;
    }
}

bool Connection::isOpen() const {
    return d->db != 0;
}
void* Connection::handle() {
    return &d->db;
}

void Connection::executeImmediate(const QString& sql) {
    Transaction tr(*this);
    ISC_STATUS_ARRAY status;
    QByteArray text = sql.toUtf8();
    isc_dsql_execute_immediate(status, static_cast<isc_db_handle*>(handle()),
                               static_cast<isc_tr_handle*>(tr.handle()), 0, text.constData(), kDialect,
                               nullptr);
    check(status);
    tr.commit();
}

// ---------------------------------------------------------------- transaction

Transaction::Transaction(Connection& conn, Mode mode) : m_conn(conn) {
    if (!conn.isOpen()) throw DbError(QStringLiteral("数据库未连接。"));
    static const char tpbWrite[] = {isc_tpb_version3,
                                    isc_tpb_write,
                                    isc_tpb_read_committed,
                                    isc_tpb_rec_version,
                                    isc_tpb_wait,
                                    isc_tpb_lock_timeout,
                                    4,
                                    30,
                                    0,
                                    0,
                                    0};
    static const char tpbRead[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                   isc_tpb_rec_version};
    const char* tpb = mode == ReadWrite ? tpbWrite : tpbRead;
    short len = mode == ReadWrite ? short(sizeof tpbWrite) : short(sizeof tpbRead);
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    isc_start_transaction(status, &tr, 1, static_cast<isc_db_handle*>(conn.handle()), len, tpb);
    check(status);
    m_handle = tr;
}

Transaction::~Transaction() {
    rollback();
}

void Transaction::commit() {
    if (!m_handle) throw DbError(QStringLiteral("事务未开始。"));
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = isc_tr_handle(m_handle);
    isc_commit_transaction(status, &tr);
    check(status);
    m_handle = 0;
}

void Transaction::rollback() noexcept {
    if (!m_handle) return;
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = isc_tr_handle(m_handle);
    isc_rollback_transaction(status, &tr);
    m_handle = 0;
}

bool Transaction::isActive() const {
    return m_handle != 0;
}
void* Transaction::handle() {
    return &m_handle;
}

// ---------------------------------------------------------------- named parameters

ParsedSql parseNamedParameters(const QString& sql) {
    ParsedSql out;
    out.sql.reserve(sql.size());
    const int n = sql.size();
    for (int i = 0; i < n;) {
        QChar c = sql[i];
        if (c == '\'' || c == '"') {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.sql += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            int j = sql.indexOf('\n', i);
            if (j < 0) j = n;
            out.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == ':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == '_')) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == '_' || sql[j] == '$'))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += '?';
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

QString quoteLiteral(const QString& value) {
    QString v = value;
    v.replace('\'', QLatin1String("''"));
    return '\'' + v + '\'';
}

// ---------------------------------------------------------------- row sets

int RowSet::indexOf(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant RowSet::value(int row, const QString& column) const {
    int c = indexOf(column);
    if (c < 0 || row < 0 || row >= rows.size()) return {};
    return rows[row][c];
}

// ---------------------------------------------------------------- query

namespace {

struct SqlDa {
    XSQLDA* da = nullptr;
    QVector<QByteArray> buffers;
    QVector<short> nulls;

    ~SqlDa() { std::free(da); }
    void allocate(int n) {
        std::free(da);
        size_t size = XSQLDA_LENGTH(std::max(n, 1));
        da = static_cast<XSQLDA*>(std::calloc(1, size));
        da->version = SQLDA_VERSION1;
        da->sqln = short(std::max(n, 1));
    }
};

int baseType(const XSQLVAR& v) {
    return v.sqltype & ~1;
}

} // namespace

struct Query::Impl {
    Connection& conn;
    Transaction* external = nullptr;
    std::unique_ptr<Transaction> own;
    isc_stmt_handle stmt = 0;
    SqlDa in, out;
    QVector<short> describedInType, describedInScale, describedInSub, describedInLen;
    QStringList names;
    QHash<QString, QVector<int>> positions;
    QVector<Column> columns;
    QVector<QVariant> current;
    int stmtType = 0;
    bool cursorOpen = false;
    bool atEnd = true;
    bool singletonPending = false;

    explicit Impl(Connection& c) : conn(c) {}

    isc_db_handle* db() { return static_cast<isc_db_handle*>(conn.handle()); }
    Transaction& tx() {
        if (external) return *external;
        if (!own || !own->isActive()) own.reset(new Transaction(conn));
        return *own;
    }
    isc_tr_handle* trh() { return static_cast<isc_tr_handle*>(tx().handle()); }

    void finishOwn(bool ok) {
        if (!own || !own->isActive()) return;
        if (ok)
            own->commit();
        else
            own->rollback();
    }

    void closeCursor() {
        if (cursorOpen) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &stmt, DSQL_close);
            cursorOpen = false;
        }
        atEnd = true;
        singletonPending = false;
    }

    void drop() {
        closeCursor();
        if (stmt) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &stmt, DSQL_drop);
            stmt = 0;
        }
    }

    bool isSelect() const {
        return stmtType == isc_info_sql_stmt_select || stmtType == isc_info_sql_stmt_select_for_upd;
    }

    void prepare(const QString& sql) {
        drop();
        ParsedSql parsed = parseNamedParameters(sql);
        names = parsed.names;
        positions.clear();
        for (int i = 0; i < names.size(); ++i)
            positions[names[i]].append(i);

        ISC_STATUS_ARRAY status;
        isc_dsql_allocate_statement(status, db(), &stmt);
        check(status);
        out.allocate(20);
        QByteArray text = parsed.sql.toUtf8();
        isc_dsql_prepare(status, trh(), &stmt, 0, text.constData(), kDialect, out.da);
        if (status[0] == 1 && status[1]) {
            ISC_STATUS_ARRAY s2;
            isc_dsql_free_statement(s2, &stmt, DSQL_drop);
            stmt = 0;
            finishOwn(false);
            raise(status);
        }
        if (out.da->sqld > out.da->sqln) {
            int n = out.da->sqld;
            out.allocate(n);
            isc_dsql_describe(status, &stmt, kDialect, out.da);
            check(status);
        }
        setupOutput();

        in.allocate(std::max<int>(1, names.size()));
        isc_dsql_describe_bind(status, &stmt, kDialect, in.da);
        check(status);
        if (in.da->sqld > in.da->sqln) {
            int n = in.da->sqld;
            in.allocate(n);
            isc_dsql_describe_bind(status, &stmt, kDialect, in.da);
            check(status);
        }
        int nin = in.da->sqld;
        if (!names.isEmpty() && names.size() != nin)
            throw DbError(QStringLiteral("参数个数不匹配：%1 / %2").arg(names.size()).arg(nin));
        in.buffers.resize(nin);
        in.nulls.resize(nin);
        describedInType.resize(nin);
        describedInScale.resize(nin);
        describedInSub.resize(nin);
        describedInLen.resize(nin);
        for (int i = 0; i < nin; ++i) {
            XSQLVAR& v = in.da->sqlvar[i];
            describedInType[i] = short(baseType(v));
            describedInScale[i] = v.sqlscale;
            describedInSub[i] = v.sqlsubtype;
            describedInLen[i] = v.sqllen;
            in.nulls[i] = -1;
            setNull(i);
        }

        char item = isc_info_sql_stmt_type;
        char buf[16];
        isc_dsql_sql_info(status, &stmt, 1, &item, sizeof buf, buf);
        check(status);
        stmtType = 0;
        if (buf[0] == isc_info_sql_stmt_type) {
            short len = short(isc_vax_integer(buf + 1, 2));
            stmtType = int(isc_vax_integer(buf + 3, len));
        }
    }

    void setupOutput() {
        int n = out.da->sqld;
        out.buffers.resize(n);
        out.nulls.resize(n);
        columns.resize(n);
        for (int i = 0; i < n; ++i) {
            XSQLVAR& v = out.da->sqlvar[i];
            int size = v.sqllen + (baseType(v) == SQL_VARYING ? 2 : 0);
            out.buffers[i] = QByteArray(size + 8, '\0');
            v.sqldata = out.buffers[i].data();
            v.sqlind = &out.nulls[i];
            v.sqltype |= 1;
            Column& c = columns[i];
            c.name = QString::fromUtf8(v.aliasname, v.aliasname_length);
            c.relation = QString::fromUtf8(v.relname, v.relname_length);
            c.sqlType = baseType(v);
            c.scale = v.sqlscale;
            c.length = v.sqllen;
        }
    }

    void setNull(int i) {
        XSQLVAR& v = in.da->sqlvar[i];
        v.sqltype = short(describedInType[i] | 1);
        v.sqlscale = describedInScale[i];
        v.sqlsubtype = describedInSub[i];
        v.sqllen = describedInLen[i];
        if (in.buffers[i].size() < v.sqllen + 2) in.buffers[i] = QByteArray(v.sqllen + 8, '\0');
        v.sqldata = in.buffers[i].data();
        in.nulls[i] = -1;
        v.sqlind = &in.nulls[i];
    }

    void setRaw(int i, short type, short scale, short sub, const void* data, int len) {
        XSQLVAR& v = in.da->sqlvar[i];
        if (in.buffers[i].size() < len) in.buffers[i] = QByteArray(len + 8, '\0');
        std::memcpy(in.buffers[i].data(), data, size_t(len));
        v.sqltype = short(type | 1);
        v.sqlscale = scale;
        v.sqlsubtype = sub;
        v.sqllen = short(len);
        v.sqldata = in.buffers[i].data();
        in.nulls[i] = 0;
        v.sqlind = &in.nulls[i];
    }

    ISC_QUAD writeBlob(const QByteArray& bytes) {
        ISC_STATUS_ARRAY status;
        isc_blob_handle blob = 0;
        ISC_QUAD id{};
        isc_create_blob2(status, db(), trh(), &blob, &id, 0, nullptr);
        check(status);
        for (int off = 0; off < bytes.size(); off += 32000) {
            int len = std::min(32000, int(bytes.size() - off));
            isc_put_segment(status, &blob, (unsigned short)len, bytes.constData() + off);
            if (status[0] == 1 && status[1]) {
                ISC_STATUS_ARRAY s2;
                isc_cancel_blob(s2, &blob);
                raise(status);
            }
        }
        isc_close_blob(status, &blob);
        check(status);
        return id;
    }

    void bind(int i, const QVariant& value) {
        if (i < 0 || i >= in.da->sqld) throw DbError(QStringLiteral("参数序号超出范围：%1").arg(i));
        if (!value.isValid() || value.isNull()) {
            setNull(i);
            return;
        }
        const int described = describedInType[i];
        const int type = value.userType();
        if (described == SQL_BLOB) {
            QByteArray bytes =
                type == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
            ISC_QUAD id = writeBlob(bytes);
            setRaw(i, SQL_BLOB, 0, describedInSub[i], &id, sizeof id);
            return;
        }
        if (type == qMetaTypeId<Decimal>()) {
            int64_t raw = value.value<Decimal>().raw();
            setRaw(i, SQL_INT64, -Decimal::Places, 0, &raw, 8);
        } else if (type == QMetaType::Bool) {
            char b = value.toBool() ? 1 : 0;
            setRaw(i, SQL_BOOLEAN, 0, 0, &b, 1);
        } else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
                   type == QMetaType::Short || type == QMetaType::Long) {
            int64_t v = value.toLongLong();
            setRaw(i, SQL_INT64, 0, 0, &v, 8);
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            double v = value.toDouble();
            setRaw(i, SQL_DOUBLE, 0, 0, &v, 8);
        } else if (type == QMetaType::QDate) {
            ISC_DATE v = ISC_DATE(kBaseDate.daysTo(value.toDate()));
            setRaw(i, SQL_TYPE_DATE, 0, 0, &v, sizeof v);
        } else if (type == QMetaType::QTime) {
            ISC_TIME v = ISC_TIME(value.toTime().msecsSinceStartOfDay() * 10);
            setRaw(i, SQL_TYPE_TIME, 0, 0, &v, sizeof v);
        } else if (type == QMetaType::QDateTime) {
            QDateTime dt = value.toDateTime();
            ISC_TIMESTAMP v;
            v.timestamp_date = ISC_DATE(kBaseDate.daysTo(dt.date()));
            v.timestamp_time = ISC_TIME(dt.time().msecsSinceStartOfDay() * 10);
            setRaw(i, SQL_TIMESTAMP, 0, 0, &v, sizeof v);
        } else if (type == QMetaType::QByteArray) {
            QByteArray b = value.toByteArray();
            if (b.size() > 32765) throw DbError(QStringLiteral("参数值太长。"));
            setRaw(i, SQL_TEXT, 0, kCharsetOctets, b.constData(), int(b.size()));
        } else {
            QByteArray b = value.toString().toUtf8();
            if (b.size() > 32765) throw DbError(QStringLiteral("参数值太长。"));
            setRaw(i, SQL_TEXT, 0, kCharsetUnicodeFss, b.constData(), int(b.size()));
        }
    }

    QVariant readBlob(ISC_QUAD id, short subtype) {
        ISC_STATUS_ARRAY status;
        isc_blob_handle blob = 0;
        isc_open_blob2(status, db(), trh(), &blob, &id, 0, nullptr);
        check(status);
        QByteArray data;
        char seg[32768];
        for (;;) {
            unsigned short got = 0;
            ISC_STATUS rc = isc_get_segment(status, &blob, &got, sizeof seg, seg);
            if (rc == 0 || rc == isc_segment) {
                data.append(seg, got);
                continue;
            }
            if (rc == isc_segstr_eof) break;
            ISC_STATUS_ARRAY s2;
            isc_close_blob(s2, &blob);
            raise(status);
        }
        isc_close_blob(status, &blob);
        if (subtype == 1) return QString::fromUtf8(data);
        return data;
    }

    QVariant convert(int i) {
        XSQLVAR& v = out.da->sqlvar[i];
        if ((v.sqltype & 1) && *v.sqlind < 0) return QVariant();
        const char* p = v.sqldata;
        switch (baseType(v)) {
        case SQL_TEXT: {
            if ((v.sqlsubtype & 0xFF) == kCharsetOctets) return QByteArray(p, v.sqllen);
            int len = v.sqllen;
            while (len > 0 && p[len - 1] == ' ')
                --len;
            return QString::fromUtf8(p, len);
        }
        case SQL_VARYING: {
            short len;
            std::memcpy(&len, p, 2);
            if ((v.sqlsubtype & 0xFF) == kCharsetOctets) return QByteArray(p + 2, len);
            return QString::fromUtf8(p + 2, len);
        }
        case SQL_SHORT: {
            int16_t x;
            std::memcpy(&x, p, 2);
            return v.sqlscale < 0 ? QVariant::fromValue(Decimal::fromScaled(x, -v.sqlscale))
                                  : QVariant(int(x));
        }
        case SQL_LONG: {
            int32_t x;
            std::memcpy(&x, p, 4);
            return v.sqlscale < 0 ? QVariant::fromValue(Decimal::fromScaled(x, -v.sqlscale))
                                  : QVariant(int(x));
        }
        case SQL_INT64: {
            int64_t x;
            std::memcpy(&x, p, 8);
            return v.sqlscale < 0 ? QVariant::fromValue(Decimal::fromScaled(x, -v.sqlscale))
                                  : QVariant(qlonglong(x));
        }
        case SQL_FLOAT: {
            float x;
            std::memcpy(&x, p, 4);
            return double(x);
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double x;
            std::memcpy(&x, p, 8);
            return x;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE x;
            std::memcpy(&x, p, sizeof x);
            return kBaseDate.addDays(x);
        }
        case SQL_TYPE_TIME: {
            ISC_TIME x;
            std::memcpy(&x, p, sizeof x);
            return QTime::fromMSecsSinceStartOfDay(int(x / 10));
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP x;
            std::memcpy(&x, p, sizeof x);
            return QDateTime(kBaseDate.addDays(x.timestamp_date),
                             QTime::fromMSecsSinceStartOfDay(int(x.timestamp_time / 10)));
        }
        case SQL_BOOLEAN:
            return bool(*p != 0);
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            return readBlob(id, v.sqlsubtype);
        }
        case SQL_NULL:
            return QVariant();
        default:
            throw DbError(QStringLiteral("不支持的字段类型：%1").arg(baseType(v)));
        }
    }

    void readRow() {
        int n = out.da->sqld;
        current.resize(n);
        for (int i = 0; i < n; ++i)
            current[i] = convert(i);
    }

    int affectedRows() {
        ISC_STATUS_ARRAY status;
        char item = isc_info_sql_records;
        char buf[64];
        isc_dsql_sql_info(status, &stmt, 1, &item, sizeof buf, buf);
        if (status[0] == 1 && status[1]) return 0;
        if (buf[0] != isc_info_sql_records) return 0;
        int total = 0;
        const char* p = buf + 3;
        while (*p != isc_info_end && p < buf + sizeof buf) {
            char code = *p++;
            short len = short(isc_vax_integer(p, 2));
            p += 2;
            int value = int(isc_vax_integer(p, len));
            p += len;
            if (code == isc_info_req_insert_count || code == isc_info_req_update_count ||
                code == isc_info_req_delete_count)
                total += value;
        }
        return total;
    }

    // Executes once; for a SELECT opens the cursor. Returns affected rows.
    int execute() {
        if (!stmt) throw DbError(QStringLiteral("语句未准备。"));
        closeCursor();
        ISC_STATUS_ARRAY status;
        XSQLDA* inDa = in.da->sqld > 0 ? in.da : nullptr;
        if (isSelect()) {
            isc_dsql_execute(status, trh(), &stmt, kDialect, inDa);
            if (status[0] == 1 && status[1]) {
                finishOwn(false);
                raise(status);
            }
            cursorOpen = true;
            atEnd = false;
            return 0;
        }
        XSQLDA* outDa = out.da->sqld > 0 ? out.da : nullptr;
        isc_dsql_execute2(status, trh(), &stmt, kDialect, inDa, outDa);
        if (status[0] == 1 && status[1]) {
            finishOwn(false);
            raise(status);
        }
        int affected = affectedRows();
        if (outDa) {
            readRow(); // RETURNING or procedure output: one row, readable through next()
            singletonPending = true;
            atEnd = false;
        }
        return affected;
    }
};

Query::Query(Connection& conn) : d(new Impl(conn)) {}
Query::Query(Connection& conn, Transaction& tr) : d(new Impl(conn)) {
    d->external = &tr;
}
Query::~Query() {
    d->drop();
    if (d->own) d->own->rollback();
}

void Query::prepare(const QString& sql) {
    d->prepare(sql);
}
void Query::bindValue(const QString& name, const QVariant& value) {
    auto it = d->positions.constFind(name.toUpper());
    if (it == d->positions.constEnd()) throw DbError(QStringLiteral("参数不存在：%1").arg(name));
    for (int pos : *it)
        d->bind(pos, value);
}

void Query::bindValue(int position, const QVariant& value) {
    d->bind(position, value);
}

void Query::clearBindings() {
    for (int i = 0; i < d->in.da->sqld; ++i)
        d->setNull(i);
}

int Query::exec() {
    int affected = d->execute();
    if (!d->isSelect()) d->finishOwn(true); // an own transaction never outlives a change
    return affected;
}

int Query::exec(const QString& sql, const QVariantMap& params) {
    prepare(sql);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        bindValue(it.key(), it.value());
    return exec();
}

qint64 Query::execBatch(const QVector<QVariantMap>& rows) {
    qint64 total = 0;
    try {
        for (const QVariantMap& row : rows) {
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                bindValue(it.key(), it.value());
            total += d->execute();
        }
    } catch (...) {
        d->finishOwn(false);
        throw;
    }
    d->finishOwn(true);
    return total;
}

qint64 Query::execBatch(const QVector<QVector<QVariant>>& positionalRows) {
    qint64 total = 0;
    try {
        for (const QVector<QVariant>& row : positionalRows) {
            for (int i = 0; i < row.size(); ++i)
                d->bind(i, row[i]);
            total += d->execute();
        }
    } catch (...) {
        d->finishOwn(false);
        throw;
    }
    d->finishOwn(true);
    return total;
}

bool Query::next() {
    if (d->singletonPending) {
        d->singletonPending = false;
        d->atEnd = true;
        return true;
    }
    if (!d->cursorOpen || d->atEnd) return false;
    ISC_STATUS_ARRAY status;
    ISC_STATUS rc = isc_dsql_fetch(status, &d->stmt, kDialect, d->out.da);
    if (rc == 100) {
        d->atEnd = true;
        d->current.clear();
        return false;
    }
    if (rc != 0) raise(status);
    d->readRow();
    return true;
}

QVariant Query::value(int column) const {
    if (column < 0 || column >= d->current.size()) return {};
    return d->current[column];
}

QVariant Query::value(const QString& column) const {
    return value(columnIndex(column));
}
bool Query::isNull(int column) const {
    return value(column).isNull();
}
const QVector<Column>& Query::columns() const {
    return d->columns;
}

int Query::columnIndex(const QString& name) const {
    for (int i = 0; i < d->columns.size(); ++i)
        if (d->columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool Query::isSelect() const {
    return d->isSelect();
}
bool Query::atEnd() const {
    return d->atEnd;
}

RowSet Query::fetchAll() {
    RowSet rs;
    rs.columns = d->columns;
    while (next())
        rs.rows.append(d->current);
    return rs;
}

QVector<QVector<QVariant>> Query::fetchMore(int n) {
    QVector<QVector<QVariant>> rows;
    while (rows.size() < n && next())
        rows.append(d->current);
    return rows;
}

void Query::close() {
    d->closeCursor();
    d->finishOwn(true);
}

RowSet Query::select(Connection& conn, const QString& sql, const QVariantMap& params) {
    Query q(conn);
    q.exec(sql, params);
    RowSet rs = q.fetchAll();
    q.close();
    return rs;
}

QVariant Query::scalar(Connection& conn, const QString& sql, const QVariantMap& params) {
    Query q(conn);
    q.exec(sql, params);
    QVariant v = q.next() ? q.value(0) : QVariant();
    q.close();
    return v;
}

} // namespace cl::db

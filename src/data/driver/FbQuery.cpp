/*
 * Runs one SQL statement through the legacy ISC calls and decides which transaction each of its
 * calls uses. Query::Impl registers itself with the connection as a QueryLink, so a transaction
 * that ends or a connection that closes reaches it and can mark its cursor lost or forget a
 * transaction it joined. prepare() rewrites the named parameters, picks the transaction and
 * prepares the statement. It then lays out the output and input descriptor buffers and reads the
 * statement type. Binding fills the input buffers, execute() opens a cursor or runs DML, and
 * next() or the fetch helpers read rows. The calls must come in the order prepare, bind every
 * parameter, exec, fetch, close.
 */
#include "data/driver/FbDatabase.h"

#include "data/driver/FbInternal.h"
#include "data/driver/FbValues.h"

#include <QHash>
#include <QRegularExpression>
#include <cstring>

namespace cl::db {

using fb::baseType;
using fb::check;
using fb::kDialect;
using fb::raise;
using fb::SqlDa;

// ---------------------------------------------------------------- row sets

int RowSet::indexOf(const QString& name) const {
    // A linear scan in which the first match wins when two columns share a name.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant RowSet::value(int row, const QString& column) const {
    int c = indexOf(column);
    // An unknown column or an out-of-range row gives an invalid QVariant instead of throwing.
    if (c < 0 || row < 0 || row >= rows.size()) return {};
    return rows[row][c];
}

// ---------------------------------------------------------------- query

struct Query::Impl : QueryLink {
    // Set to null by connectionGone(), after which connection() throws.
    Connection* conn;
    Transaction* external = nullptr; // the caller's explicit transaction
    bool externalGone = false;       // ... destroyed before this query
    Transaction* ambient = nullptr;  // the connection's unit of work, joined
    std::unique_ptr<Transaction> own;
    Transaction::Mode ownMode = Transaction::ReadWrite;
    // Compared in transactionEnded() with the top-level transaction that ended, because only that
    // end closes the server cursor.
    Transaction* cursorTx = nullptr; // top-level transaction the open cursor lives in
    bool cursorLost = false;
    isc_stmt_handle stmt = 0;
    SqlDa in, out;
    // The input types exactly as the server described them; setRaw() overwrites each XSQLVAR with
    // the bound value's own type, and setNull() restores these.
    QVector<short> describedInType, describedInScale, describedInSub, describedInLen;
    QVector<bool> bound;
    QStringList names;
    // Every position of each upper-case name: ":p1 ... :P1" maps P1 to [0, 1], so one bindValue
    // fills both.
    QHash<QString, QVector<int>> positions;
    QVector<Column> columns;
    QVector<QVariant> current;
    int stmtType = 0;
    bool readOnlyStatement = false;
    bool cursorOpen = false;
    bool atEnd = true;
    // A RETURNING or procedure-output row already read by execute() and not yet handed out by
    // next().
    bool singletonPending = false;

    // Registering here lets the connection reach this query when a transaction ends or the
    // connection closes.
    explicit Impl(Connection& c) : conn(&c) { c.impl()->queries.push_back(this); }
    ~Impl() override {
        // The statement and cursor are freed before the own transaction goes away. Per the header,
        // a Transaction destroyed while active rolls back, so an unclosed own transaction is not
        // committed.
        drop();
        own.reset();
        // A connection already gone has no list to leave.
        if (conn) Connection::Impl::erase(conn->impl()->queries, static_cast<QueryLink*>(this));
    }

    Connection& connection() {
        if (!conn) throw DbError(QStringLiteral("数据库未连接。"));
        return *conn;
    }
    isc_db_handle* db() { return &connection().impl()->db; }

    // The transaction statements of this query run in: the explicit one, else the connection's
    // unit of work, else an own one.
    Transaction& tx() {
        // The explicit transaction was destroyed first; running in another one would change what
        // the caller's code means.
        if (externalGone) throw DbError(QStringLiteral("查询所用的事务已结束。"));
        if (external) return *external;
        // A joined unit that has ended is dropped, and the query falls back to its own
        // transaction.
        if (ambient && ambient->isActive()) return *ambient;
        ambient = nullptr;
        // Own transactions are created lazily in ownMode, and again after each commit.
        if (!own || !own->isActive()) own.reset(new Transaction(connection(), ownMode));
        return *own;
    }
    // A nested transaction resolves to its parent's handle, so savepoints and the unit share one
    // server transaction.
    isc_tr_handle* trh() { return tx().impl()->trh(); }

    static Transaction* topOf(Transaction* t) {
        // Walks up to the top-level transaction, the only one whose end closes server cursors.
        while (t && t->isNested() && t->impl()->parent)
            t = t->impl()->parent;
        return t;
    }

    // Joins the connection's unit of work when one is open and the query holds no own
    // transaction with work in it.
    void joinUnitOfWork() {
        if (external) return;
        Transaction* unit = connection().currentTransaction();
        // No unit is open, or the query has already joined this one.
        if (!unit || unit == ambient) return;
        if (own && own->isActive()) {
            // Blobs written by bind() live in the read-write own transaction, so it is kept rather
            // than committed. A read-only one has nothing pending and is committed before the
            // query joins the unit.
            if (ownMode != Transaction::ReadOnly) return; // bound blobs live in it
            own->commit();
        }
        ambient = unit;
    }

    void finishOwn(bool ok) {
        // Does nothing when the query has no own transaction or it has already ended.
        if (!own || !own->isActive()) return;
        if (ok)
            own->commit();
        else
            own->rollback();
    }

    void closeCursor() {
        if (cursorOpen) {
            ISC_STATUS_ARRAY status;
            // DSQL_close closes only the cursor, so the prepared statement can run again.
            isc_dsql_free_statement(status, &stmt, DSQL_close);
            cursorOpen = false;
        }
        cursorTx = nullptr;
        cursorLost = false;
        atEnd = true;
        singletonPending = false;
    }

    void drop() {
        closeCursor();
        if (stmt) {
            ISC_STATUS_ARRAY status;
            // DSQL_drop frees the statement itself; prepare() must allocate a new one.
            isc_dsql_free_statement(status, &stmt, DSQL_drop);
            stmt = 0;
        }
    }

    void connectionClosing() noexcept override {
        const bool hadCursor = cursorOpen;
        drop();
        // Set after drop(), because closeCursor() clears cursorLost.
        cursorLost = hadCursor; // reading on must fail, not look like the end of the rows
        // The own transaction is rolled back before the attachment goes.
        if (own) own->rollback();
        ambient = nullptr;
    }

    void connectionGone() noexcept override {
        // The handles die with the connection, so stmt is zeroed and later drop() calls make no
        // client call on it.
        stmt = 0;
        own.reset();
        conn = nullptr;
    }

    void transactionEnded(Transaction* t, bool topLevel, bool destroyed) noexcept override {
        // Only the end of a top-level transaction closes the cursor; a released savepoint leaves
        // it open.
        if (topLevel && cursorTx == t && cursorOpen) {
            // The server closed the cursor with its transaction; reading on must fail, not end.
            cursorOpen = false;
            cursorLost = true;
        }
        if (ambient == t) ambient = nullptr;
        // An external transaction that merely ended stays referenced and is forgotten only once
        // destroyed. Its handle is then 0, so a later statement fails in the client library with
        // an invalid handle.
        if (external == t && destroyed) {
            external = nullptr;
            externalGone = true;
        }
    }

    bool isSelect() const {
        return stmtType == isc_info_sql_stmt_select || stmtType == isc_info_sql_stmt_select_for_upd;
    }

    static bool startsWithSelect(const QString& sql) {
        static const QRegularExpression head(
            QStringLiteral(R"(^\s*(?:(?:--[^\n]*\n|/\*.*?\*/)\s*)*(SELECT|WITH)\b)"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        return head.match(sql).hasMatch();
    }

    void prepare(const QString& sql) {
        // Any previous statement and cursor are released first, so one Query can be prepared
        // again.
        drop();
        ParsedSql parsed = parseNamedParameters(sql);
        names = parsed.names;
        positions.clear();
        for (int i = 0; i < names.size(); ++i)
            positions[names[i]].append(i);

        if (!external) {
            // The previous join is forgotten, so a unit that is open now is found afresh.
            ambient = nullptr;
            if (connection().currentTransaction()) finishOwn(true); // nothing pending in it
            joinUnitOfWork();
            if (!ambient) {
                // Own transaction: read-only for what looks like a query, settled below.
                const Transaction::Mode guess =
                    startsWithSelect(parsed.sql) ? Transaction::ReadOnly : Transaction::ReadWrite;
                // When the guessed mode differs, the old own transaction is committed so that tx()
                // creates a new one in the new mode.
                if (own && own->isActive() && ownMode != guess) own->commit();
                ownMode = guess;
            }
        }

        ISC_STATUS_ARRAY status;
        isc_dsql_allocate_statement(status, db(), &stmt);
        check(status);
        // Starts with 20 output slots; a statement with more columns is described again below.
        out.allocate(20);
        QByteArray text = parsed.sql.toUtf8();
        // trh() may create the own transaction here, in the mode just chosen.
        isc_dsql_prepare(status, trh(), &stmt, 0, text.constData(), kDialect, out.da);
        // On failure the half-made statement is freed and the own transaction rolled back before
        // the server's error is thrown.
        if (status[0] == 1 && status[1]) {
            ISC_STATUS_ARRAY s2;
            isc_dsql_free_statement(s2, &stmt, DSQL_drop);
            stmt = 0;
            finishOwn(false);
            raise(status);
        }
        // sqld above sqln means the server has more columns than slots: reallocate to the exact
        // count and describe again.
        if (out.da->sqld > out.da->sqln) {
            int n = out.da->sqld;
            out.allocate(n);
            isc_dsql_describe(status, &stmt, kDialect, out.da);
            check(status);
        }
        setupOutput();

        // At least one slot, because the descriptor is allocated even when there are no names.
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
        // Checked only when there are names; SQL written with literal ? markers has none and binds
        // by position.
        if (!names.isEmpty() && names.size() != nin)
            throw DbError(QStringLiteral("参数个数不匹配：%1 / %2").arg(names.size()).arg(nin));
        in.buffers.resize(nin);
        in.nulls.resize(nin);
        describedInType.resize(nin);
        describedInScale.resize(nin);
        describedInSub.resize(nin);
        describedInLen.resize(nin);
        bound.fill(false, nin);
        for (int i = 0; i < nin; ++i) {
            XSQLVAR& v = in.da->sqlvar[i];
            describedInType[i] = short(baseType(v));
            describedInScale[i] = v.sqlscale;
            describedInSub[i] = v.sqlsubtype;
            describedInLen[i] = v.sqllen;
            // Every input starts as NULL in its described type and unbound, so exec() refuses
            // until each one is bound.
            in.nulls[i] = -1;
            setNull(i);
        }

        char item = isc_info_sql_stmt_type;
        char buf[16];
        isc_dsql_sql_info(status, &stmt, 1, &item, sizeof buf, buf);
        check(status);
        stmtType = 0;
        // The reply is the item code, a 2-byte little-endian length and the value, which
        // isc_vax_integer decodes.
        if (buf[0] == isc_info_sql_stmt_type) {
            short len = short(isc_vax_integer(buf + 1, 2));
            stmtType = int(isc_vax_integer(buf + 3, len));
        }
        // Only a plain SELECT runs read-only; FOR UPDATE and selectable blocks may write.
        readOnlyStatement = stmtType == isc_info_sql_stmt_select && startsWithSelect(parsed.sql);
        if (!external && !ambient) {
            const Transaction::Mode wanted =
                readOnlyStatement ? Transaction::ReadOnly : Transaction::ReadWrite;
            // The guess made from the text was wrong, so the own transaction is committed and the
            // mode switched for the next one tx() creates.
            if (wanted != ownMode) {
                finishOwn(true); // nothing was written in it yet
                ownMode = wanted;
            }
        }
    }

    QString parameterName(int i) const {
        // Positional parameters have no name and are reported as #1, #2 and so on.
        return i < names.size() ? names[i] : QStringLiteral("#%1").arg(i + 1);
    }

    void requireAllBound() const {
        for (int i = 0; i < bound.size(); ++i)
            if (!bound[i]) throw DbError(QStringLiteral("参数未赋值：%1").arg(parameterName(i)));
    }

    void setupOutput() {
        int n = out.da->sqld;
        out.buffers.resize(n);
        out.nulls.resize(n);
        columns.resize(n);
        for (int i = 0; i < n; ++i) {
            XSQLVAR& v = out.da->sqlvar[i];
            // A VARYING value carries a 2-byte length before its bytes; 8 spare bytes are added on
            // top.
            int size = v.sqllen + (baseType(v) == SQL_VARYING ? 2 : 0);
            out.buffers[i] = QByteArray(size + 8, '\0');
            // sqldata points into the QByteArray, so these buffers must not be reallocated while
            // the statement is in use.
            v.sqldata = out.buffers[i].data();
            v.sqlind = &out.nulls[i];
            // Setting the null flag makes the server report NULL through sqlind for every column,
            // even NOT NULL ones.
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
        // Restores the described type with the null flag, undoing any type that setRaw() put
        // there; an indicator of -1 means NULL.
        v.sqltype = short(describedInType[i] | 1);
        v.sqlscale = describedInScale[i];
        v.sqlsubtype = describedInSub[i];
        v.sqllen = describedInLen[i];
        // Sized for the described length plus a VARYING length prefix.
        if (in.buffers[i].size() < v.sqllen + 2) in.buffers[i] = QByteArray(v.sqllen + 8, '\0');
        v.sqldata = in.buffers[i].data();
        in.nulls[i] = -1;
        v.sqlind = &in.nulls[i];
    }

    void setRaw(int i, short type, short scale, short sub, const void* data, int len) {
        XSQLVAR& v = in.da->sqlvar[i];
        // The buffer grows only when too small; a later shorter value reuses it.
        if (in.buffers[i].size() < len) in.buffers[i] = QByteArray(len + 8, '\0');
        std::memcpy(in.buffers[i].data(), data, size_t(len));
        // The type comes from the encoded value, not from the description, so the server converts
        // it to the parameter's type.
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
        // The blob is created in the query's transaction, which must still be live when the
        // statement runs.
        isc_create_blob2(status, db(), trh(), &blob, &id, 0, nullptr);
        check(status);
        // Segments of at most 32000 bytes fit the unsigned short length: 70000 bytes go as 32000,
        // 32000 and 6000. Empty input writes no segment and gives an empty blob.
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
        // A NULL value counts as bound too.
        bound[i] = true;
        if (isSqlNull(value)) {
            setNull(i);
            return;
        }
        const int described = describedInType[i];
        const int type = value.userType();
        // A BLOB parameter takes a QByteArray as it is; any other value is written as its UTF-8
        // text.
        if (described == SQL_BLOB) {
            QByteArray bytes =
                type == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
            ISC_QUAD id = writeBlob(bytes);
            // The blob id is bound as the value, with the subtype the server described.
            setRaw(i, SQL_BLOB, 0, describedInSub[i], &id, sizeof id);
            return;
        }
        const fb::WireValue w = fb::encodeValue(value);
        setRaw(i, w.type, w.scale, w.subType, w.bytes.constData(), int(w.bytes.size()));
    }

    QVariant readBlob(ISC_QUAD id, short subtype) {
        ISC_STATUS_ARRAY status;
        isc_blob_handle blob = 0;
        isc_open_blob2(status, db(), trh(), &blob, &id, 0, nullptr);
        check(status);
        QByteArray data;
        // A 32768-byte buffer holds any segment, since a segment length fits in an unsigned short.
        char seg[32768];
        for (;;) {
            unsigned short got = 0;
            ISC_STATUS rc = isc_get_segment(status, &blob, &got, sizeof seg, seg);
            // isc_segment means only part of a segment fitted; the loop keeps reading until
            // isc_segstr_eof.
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
        // Subtype 1 is text and is decoded as UTF-8; any other subtype comes back as raw bytes.
        if (subtype == 1) return QString::fromUtf8(data);
        return data;
    }

    QVariant convert(int i) {
        // Blob columns are read through readBlob, in the query's current transaction.
        return fb::decodeValue(out.da->sqlvar[i],
                               [this](ISC_QUAD id, short subtype) { return readBlob(id, subtype); });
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
        // Skips the item code and the 2-byte length of the whole reply. Each sub-item is a code, a
        // 2-byte length and a value.
        const char* p = buf + 3;
        while (*p != isc_info_end && p < buf + sizeof buf) {
            char code = *p++;
            short len = short(isc_vax_integer(p, 2));
            p += 2;
            int value = int(isc_vax_integer(p, len));
            p += len;
            // Inserts, updates and deletes are summed and selected rows are ignored, so a MERGE
            // that updates 2 rows and inserts 1 returns 3.
            if (code == isc_info_req_insert_count || code == isc_info_req_update_count ||
                code == isc_info_req_delete_count)
                total += value;
        }
        return total;
    }

    // Executes once; for a SELECT opens the cursor. Returns affected rows.
    int execute() {
        if (!stmt) throw DbError(QStringLiteral("语句未准备。"));
        // Re-running a SELECT first closes its previous cursor.
        closeCursor();
        requireAllBound();
        // Joins a unit opened after prepare() but before this execution.
        joinUnitOfWork();
        ISC_STATUS_ARRAY status;
        // A statement without parameters is passed no input descriptor.
        XSQLDA* inDa = in.da->sqld > 0 ? in.da : nullptr;
        if (isSelect()) {
            Transaction& t = tx();
            isc_dsql_execute(status, t.impl()->trh(), &stmt, kDialect, inDa);
            if (status[0] == 1 && status[1]) {
                finishOwn(false);
                raise(status);
            }
            // The cursor is tied to the top-level transaction, so that transaction's end is what
            // marks it lost.
            cursorTx = topOf(&t);
            cursorOpen = true;
            atEnd = false;
            return 0;
        }
        // execute2 fills the output descriptor at once for a statement that returns a single row
        // instead of a cursor.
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
    // An explicit transaction is always used as it is; joinUnitOfWork() returns early for it.
    d->external = &tr;
}
Query::~Query() = default;

void Query::prepare(const QString& sql) {
    d->prepare(sql);
}
void Query::bindValue(const QString& name, const QVariant& value) {
    // Names are matched upper-cased. A name that is not in the statement throws, including names
    // inside an EXECUTE BLOCK body.
    auto it = d->positions.constFind(name.toUpper());
    if (it == d->positions.constEnd()) throw DbError(QStringLiteral("参数不存在：%1").arg(name));
    for (int pos : *it)
        d->bind(pos, value);
}

void Query::bindValue(int position, const QVariant& value) {
    d->bind(position, value);
}

void Query::clearBindings() {
    // Every parameter goes back to NULL and unbound, so each must be bound again before exec().
    for (int i = 0; i < d->in.da->sqld; ++i)
        d->setNull(i);
    d->bound.fill(false);
}

int Query::exec() {
    int affected = d->execute();
    if (!d->isSelect()) d->finishOwn(true); // an own transaction never outlives a change
    return affected;
}

int Query::exec(const QString& sql, const QVariantMap& params) {
    prepare(sql);
    // A parameter missing from the map stays unbound and exec() throws; a key with no matching
    // parameter throws here.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        bindValue(it.key(), it.value());
    return exec();
}

namespace {

// Runs `rows` all or nothing: an own transaction commits or rolls back as a whole; in the
// caller's transaction a savepoint undoes the rows done so far when one fails.
template <class BindRow, class Rows> qint64 runBatch(Query::Impl& d, const Rows& rows, BindRow bindRow) {
    if (!d.stmt) throw DbError(QStringLiteral("语句未准备。"));
    // A unit opened since prepare() is joined, so the batch runs inside it under a savepoint.
    d.joinUnitOfWork();
    const bool shared = d.external || d.ambient;
    QByteArray savepoint;
    auto inTx = [&](const QByteArray& sql) {
        ISC_STATUS_ARRAY status;
        isc_dsql_execute_immediate(status, d.db(), d.trh(), 0, sql.constData(), kDialect, nullptr);
        check(status);
    };
    // A savepoint is needed only in a shared transaction; an own one simply rolls back as a whole.
    if (shared && !rows.isEmpty()) {
        savepoint = savepointName("CL_BATCH");
        inTx("SAVEPOINT " + savepoint);
    }
    qint64 total = 0;
    try {
        for (const auto& row : rows) {
            // Each row starts with nothing bound, so a row missing a parameter throws instead of
            // reusing the previous row's value.
            d.bound.fill(false);
            bindRow(row);
            // execute() does not commit, so an own transaction spans every row.
            total += d.execute();
        }
    } catch (...) {
        if (!savepoint.isEmpty()) {
            try {
                // Undoes the rows done so far, then releases this savepoint alone; ONLY leaves the
                // caller's other savepoints in place.
                inTx("ROLLBACK TO SAVEPOINT " + savepoint);
                inTx("RELEASE SAVEPOINT " + savepoint + " ONLY");
            } catch (const DbError&) {
                // the caller's transaction is failing anyway; the first error is the one to report
            }
        }
        d.finishOwn(false);
        throw;
    }
    // With no rows nothing is executed, no savepoint is taken, and the result is 0.
    if (!savepoint.isEmpty()) inTx("RELEASE SAVEPOINT " + savepoint + " ONLY");
    d.finishOwn(true);
    return total;
}

} // namespace

qint64 Query::execBatch(const QVector<QVariantMap>& rows) {
    return runBatch(*d, rows, [this](const QVariantMap& row) {
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            bindValue(it.key(), it.value());
    });
}

qint64 Query::execBatch(const QVector<QVector<QVariant>>& positionalRows) {
    return runBatch(*d, positionalRows, [this](const QVector<QVariant>& row) {
        // Values go to positions 0, 1, and so on; a short row leaves parameters unbound and
        // throws, while a long one throws on its first extra value.
        for (int i = 0; i < row.size(); ++i)
            d->bind(i, row[i]);
    });
}

bool Query::next() {
    // Hands out the single row that execute() already read, exactly once.
    if (d->singletonPending) {
        d->singletonPending = false;
        d->atEnd = true;
        return true;
    }
    // The cursor's transaction ended under it; returning false here would pass for the end of the
    // rows.
    if (d->cursorLost) throw DbError(QStringLiteral("查询所在的事务已结束，不能继续读取。"));
    if (!d->cursorOpen || d->atEnd) return false;
    ISC_STATUS_ARRAY status;
    ISC_STATUS rc = isc_dsql_fetch(status, &d->stmt, kDialect, d->out.da);
    // A status of 100 marks the end of the cursor; the current row is cleared so value() returns
    // invalid QVariants.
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
    // Out of range, or before the first next(), gives an invalid QVariant.
    if (column < 0 || column >= d->current.size()) return {};
    return d->current[column];
}

QVariant Query::value(const QString& column) const {
    return value(columnIndex(column));
}
bool Query::isNull(int column) const {
    // Also true for a column out of range, since that value is an invalid QVariant.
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
    // For DML with RETURNING this yields the single returned row.
    while (next())
        rs.rows.append(d->current);
    return rs;
}

QVector<QVector<QVariant>> Query::fetchMore(int n) {
    QVector<QVector<QVariant>> rows;
    // An n of zero or less returns an empty list without touching the cursor.
    while (rows.size() < n && next())
        rows.append(d->current);
    return rows;
}

void Query::close() {
    // Commits only an own transaction; work in a joined unit or an explicit transaction ends with
    // that transaction.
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
    // The first column of the first row, or an invalid QVariant when there is no row; close()
    // discards any further rows.
    QVariant v = q.next() ? q.value(0) : QVariant();
    q.close();
    return v;
}

} // namespace cl::db

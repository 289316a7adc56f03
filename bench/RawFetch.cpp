/*
 * Drives the Firebird C API directly through XSQLDA descriptors. attach() builds a parameter block
 * and keeps the login for reattach(). run() and execMany() get a transaction from startOwn()
 * (begin()'s when one is open, else their own) and release it with endOwn(), so between begin()
 * and commit() they share one transaction. Values pass through paramOf() to text or a boolean
 * byte, and bind() points the input descriptor at buffers in a Bound that must outlive the
 * execute. run() gives each output column its own buffer, copies every fetched row's bytes into
 * one growing vector and times the first screen.
 */
#include "RawFetch.h"

#include "core/Decimal.h"
#include "data/driver/FbDatabase.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <ibase.h>

namespace clbench {

namespace {

QString statusText(const ISC_STATUS* status) {
    QString text;
    char buf[512];
    const ISC_STATUS* p = status;
    // fb_interpret advances p through the status vector, one message per call, until it returns 0.
    while (fb_interpret(buf, sizeof buf, &p))
        text += QString::fromLocal8Bit(buf) + QLatin1Char(' ');
    return text.trimmed();
}

bool failed(const ISC_STATUS* status, QString* error) {
    // status[0] == 1 marks an error vector, and a nonzero status[1] is the error code; zero there
    // means success.
    if (status[0] == 1 && status[1]) {
        if (error) *error = statusText(status);
        return true;
    }
    return false;
}

XSQLDA* newDa(short n) {
    // XSQLDA_LENGTH(n) sizes the header plus n sqlvars; calloc zeroes every pointer, and callers
    // release it with std::free.
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    da->version = SQLDA_VERSION1;
    da->sqln = n;
    return da;
}

// The text columns of a fetched row (fixed text with its padding, varying text as long as it is);
// other columns empty.
QVector<QByteArray> textsOf(const XSQLDA* out) {
    QVector<QByteArray> row;
    for (int i = 0; i < out->sqld; ++i) {
        const XSQLVAR& v = out->sqlvar[i];
        const int type = v.sqltype & ~1;
        // The low bit of sqltype marks a nullable column whose indicator is set; masking it off
        // gives the base type.
        if ((v.sqltype & 1) && *v.sqlind < 0)
            row << QByteArray();
        else if (type == SQL_VARYING) {
            short len = 0;
            // A varying value starts with a two-byte length, then its characters: length 3
            // followed by "abc" gives "abc".
            std::memcpy(&len, v.sqldata, sizeof len);
            row << QByteArray(v.sqldata + sizeof len, len);
        } else if (type == SQL_TEXT)
            row << QByteArray(v.sqldata, v.sqllen);
        else
            row << QByteArray();
    }
    return row;
}

// The values of one execution, kept alive while the descriptor points at them.
struct Bound {
    std::vector<QByteArray> values;
    std::vector<short> nulls;
    std::vector<char> flags;
};

} // namespace

// The parameters as described: booleans as one byte, everything else as text the engine converts
// to the parameter's type, NULL by its indicator.
void RawFetch::bind(void* da, const QVector<Param>& params, void* storage) {
    auto* in = static_cast<XSQLDA*>(da);
    auto& b = *static_cast<Bound*>(storage);
    // The vectors are sized before any address is taken, so the pointers stored in sqlind and
    // sqldata stay valid while the loop runs and until the execute.
    b.values.assign(size_t(params.size()), QByteArray());
    b.nulls.assign(size_t(params.size()), 0);
    b.flags.assign(size_t(params.size()), 0);
    for (int i = 0; i < in->sqld && i < params.size(); ++i) {
        XSQLVAR& v = in->sqlvar[i];
        const Param& p = params[i];
        // An indicator of -1 means NULL; the +1 on sqltype below makes the engine read it.
        b.nulls[size_t(i)] = p.isNull ? -1 : 0;
        v.sqlind = &b.nulls[size_t(i)];
        if ((v.sqltype & ~1) == SQL_BOOLEAN) {
            // paramOf() writes booleans as "TRUE" or "FALSE"; any other text binds false.
            b.flags[size_t(i)] = p.text == "TRUE" ? 1 : 0;
            v.sqltype = SQL_BOOLEAN + 1;
            v.sqllen = 1;
            v.sqldata = &b.flags[size_t(i)];
        } else {
            b.values[size_t(i)] = p.text;
            // Every other value goes as nullable text with scale 0, so the engine converts
            // "2023-06-01" to a date or "12.50" to a numeric.
            v.sqltype = SQL_TEXT + 1;
            v.sqlsubtype = 0;
            v.sqlscale = 0;
            v.sqllen = short(b.values[size_t(i)].size());
            v.sqldata = b.values[size_t(i)].data();
        }
    }
}

RawFetch::~RawFetch() {
    detach();
}

bool RawFetch::begin(QString* error) {
    // An open begin() transaction is rolled back first.
    rollback();
    ISC_STATUS_ARRAY status;
    // Record versions let reads skip uncommitted changes; nowait makes a lock conflict fail at
    // once instead of waiting.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    isc_start_transaction(status, &m_tr, 1, &m_db, short(sizeof tpb), tpb);
    return !failed(status, error);
}

bool RawFetch::commit(QString* error) {
    if (!m_tr) return true;
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &m_tr);
    const bool ok = !failed(status, error);
    // A successful commit zeroes the handle; a failed one is rolled back so that m_tr does not
    // stay set.
    if (!ok) rollback();
    return ok;
}

void RawFetch::rollback() {
    if (!m_tr) return;
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &m_tr);
    // Cleared even when the rollback fails, so no later call reuses the handle.
    m_tr = 0;
}

bool RawFetch::startOwn(const char* tpb, short size, unsigned* tr, QString* error) {
    // While begin()'s transaction is open it is shared, and endOwn() recognises it by the equal
    // handle and leaves it open.
    if (m_tr) {
        *tr = m_tr;
        return true;
    }
    *tr = 0;
    ISC_STATUS_ARRAY status;
    isc_start_transaction(status, tr, 1, &m_db, size, tpb);
    return !failed(status, error);
}

bool RawFetch::endOwn(unsigned* tr, bool commit, QString* error) {
    if (*tr == m_tr) return true; // begin()'s: ended by commit() or rollback()
    ISC_STATUS_ARRAY status;
    if (commit) {
        isc_commit_transaction(status, tr);
        return !failed(status, error);
    }
    // The rollback status is ignored; this path always returns true.
    isc_rollback_transaction(status, tr);
    return true;
}

void RawFetch::detach() {
    // begin()'s transaction is ended before the detach.
    rollback();
    if (m_db) {
        ISC_STATUS_ARRAY status;
        isc_detach_database(status, &m_db);
        m_db = 0;
    }
}

bool RawFetch::reattach(QString* error) {
    detach();
    return attach(m_attach, m_user, m_password, error);
}

bool RawFetch::attach(const QString& attach, const QString& user, const QString& password, QString* error) {
    m_attach = attach;
    m_user = user;
    m_password = password;
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    // Each block item is a tag, a one-byte length and the value.
    auto add = [&](char tag, const QByteArray& v) {
        dpb.append(tag);
        dpb.append(char(v.size()));
        dpb.append(v);
    };
    add(isc_dpb_user_name, user.toUtf8());
    add(isc_dpb_password, password.toUtf8());
    // UTF8 as the connection character set matches the toUtf8() used for every bound and read
    // value.
    add(isc_dpb_lc_ctype, "UTF8");
    const QByteArray path = attach.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, short(path.size()), path.constData(), &m_db, short(dpb.size()), dpb.constData());
    return !failed(status, error);
}

int RawFetch::fetch(const QString& sql, const QString& param, QString* error) {
    // One non-null parameter and screen 0: every row is read, with no timing.
    return run(sql, {Param{param.toUtf8(), false}}, error, 0, nullptr);
}

bool RawFetch::attachLike(const cl::db::Connection& conn, QString* error) {
    const cl::db::ConnectParams& p = conn.params();
    return attach(p.attachString(), p.userName, p.password, error);
}

int RawFetch::fetchAll(const QString& sql, const QVariantMap& params, QString* error, int screen, double* firstMs,
                       bool stopAtScreen) {
    QString text;
    QVector<Param> values;
    if (!positional(sql, params, &text, &values, error)) return -1;
    return run(text, values, error, screen, firstMs, stopAtScreen);
}

bool RawFetch::positional(const QString& sql, const QVariantMap& params, QString* positionalSql,
                          QVector<Param>* values, QString* error) {
    const cl::db::ParsedSql parsed = cl::db::parseNamedParameters(sql);
    QVariantMap byName;
    // Keys are upper-cased, so a key matches a parsed name only in its upper-case form; a name
    // used twice takes a value for each use.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        byName.insert(it.key().toUpper(), it.value());
    values->clear();
    for (const QString& name : parsed.names) {
        if (!byName.contains(name)) {
            if (error) *error = QStringLiteral("no value for :%1").arg(name);
            return false;
        }
        *values << paramOf(byName.value(name));
    }
    *positionalSql = parsed.sql;
    return true;
}

qint64 RawFetch::execMany(const QString& sql, const QVector<QVector<QVariant>>& rows, QString* error) {
    if (rows.isEmpty()) return 0;
    // Named parameters become '?', bound in order from each row's values.
    const QByteArray text = cl::db::parseNamedParameters(sql).sql.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    if (!startOwn(tpb, short(sizeof tpb), &tr, error)) return -1;
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, &m_db, &stmt);
    // The descriptor is sized from the first row's value count, at least 1.
    XSQLDA* in = newDa(short(std::max<qsizetype>(1, rows.first().size())));
    isc_dsql_prepare(status, &tr, &stmt, 0, text.constData(), SQL_DIALECT_V6, nullptr);
    // done counts executions and turns to -1 at the first failure, which ends the loop.
    qint64 done = failed(status, error) ? -1 : 0;
    if (done == 0) isc_dsql_describe_bind(status, &stmt, SQL_DIALECT_V6, in);
    // Each bind rewrites the descriptor's types; the described ones are kept for the next row.
    const std::vector<XSQLVAR> described(in->sqlvar, in->sqlvar + in->sqld);
    QVector<Param> values;
    Bound bound;
    for (const QVector<QVariant>& row : rows) {
        if (done < 0) break;
        values.clear();
        for (const QVariant& v : row)
            values << paramOf(v);
        // bind() overwrote sqltype, sqllen and sqldata on the previous row, so the described slots
        // are restored first.
        std::copy(described.begin(), described.end(), in->sqlvar);
        bind(in, values, &bound);
        isc_dsql_execute(status, &tr, &stmt, SQL_DIALECT_V6, in);
        done = failed(status, error) ? -1 : done + 1;
    }
    std::free(in);
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    // Commits when every execution succeeded, otherwise rolls back; a failed commit makes the
    // result -1, and begin()'s transaction is left open.
    if (!endOwn(&tr, done >= 0, error)) done = -1;
    return done;
}

int RawFetch::run(const QString& sql, const QVector<Param>& params, QString* error, int screen,
                  double* firstMs, bool stopAtScreen) {
    QElapsedTimer clock;
    clock.start();
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    // Read only, without nowait.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version};
    if (!startOwn(tpb, short(sizeof tpb), &tr, error)) return -1;
    m_texts.clear();
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, &m_db, &stmt);
    XSQLDA* out = newDa(1);
    XSQLDA* in = newDa(short(std::max<qsizetype>(1, params.size())));
    const QByteArray text = sql.toUtf8();
    // Prepared with one slot, sqld reports the real column count; five columns give sqld 5 > sqln
    // 1, so the descriptor is rebuilt and described again.
    isc_dsql_prepare(status, &tr, &stmt, 0, text.constData(), SQL_DIALECT_V6, out);
    int rows = -1;
    if (!failed(status, error)) {
        if (out->sqld > out->sqln) {
            const short n = out->sqld;
            std::free(out);
            out = newDa(n);
            isc_dsql_describe(status, &stmt, SQL_DIALECT_V6, out);
        }
        // Each column into its own buffer as described (text as it comes, numbers raw).
        std::vector<std::vector<char>> data(size_t(out->sqld));
        std::vector<short> nulls(size_t(out->sqld));
        for (int i = 0; i < out->sqld; ++i) {
            XSQLVAR& v = out->sqlvar[i];
            // For a varying column sqllen excludes the two-byte length word, hence the two extra
            // bytes.
            data[size_t(i)].resize(size_t(v.sqllen) + 2);
            v.sqldata = data[size_t(i)].data();
            v.sqlind = &nulls[size_t(i)];
        }
        isc_dsql_describe_bind(status, &stmt, SQL_DIALECT_V6, in);
        Bound bound;
        bind(in, params, &bound);
        isc_dsql_execute(status, &tr, &stmt, SQL_DIALECT_V6, params.isEmpty() ? nullptr : in);
        if (!failed(status, error)) {
            rows = 0;
            std::vector<char> kept;
            // isc_dsql_fetch returns 0 for each row and 100 at the end of the cursor.
            while (isc_dsql_fetch(status, &stmt, SQL_DIALECT_V6, out) == 0) {
                // The bytes each value holds: a varying text its length word and its characters.
                for (int i = 0; i < out->sqld; ++i) {
                    const XSQLVAR& v = out->sqlvar[i];
                    size_t n = size_t(v.sqllen);
                    if ((v.sqltype & ~1) == SQL_VARYING) {
                        short len = 0;
                        std::memcpy(&len, v.sqldata, sizeof len);
                        // Only the bytes in use are copied: a VARCHAR(10) holding "abc" copies 5
                        // bytes, not 12.
                        n = sizeof len + size_t(len);
                    }
                    kept.insert(kept.end(), v.sqldata, v.sqldata + n);
                }
                if (m_keepText) m_texts << textsOf(out);
                // rows is at least 1 here, so a screen of 0 never matches and every row is read.
                if (++rows == screen) {
                    if (firstMs) *firstMs = clock.nsecsElapsed() / 1e6;
                    if (stopAtScreen) break;
                }
            }
            // Once the screen is reached, the status check is skipped; 100 is the normal end, not
            // an error.
            if (rows != screen && status[1] && status[1] != 100 && failed(status, error)) rows = -1;
            // With fewer rows than a screen, or no screen at all, *firstMs is the time to the end.
            if (firstMs && rows >= 0 && rows < screen) *firstMs = clock.nsecsElapsed() / 1e6;
            if (firstMs && screen <= 0) *firstMs = clock.nsecsElapsed() / 1e6;
        }
    }
    std::free(in);
    std::free(out);
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    // Commits the read transaction whatever happened; its errors are not reported.
    endOwn(&tr, true, nullptr);
    return rows;
}

RawFetch::Param RawFetch::paramOf(const QVariant& v) {
    Param p;
    if (v.isNull()) {
        p.isNull = true;
        return p;
    }
    // A Decimal goes as its own text to stay exact, date-times with milliseconds, and booleans in
    // the words bind() expects.
    if (v.metaType() == QMetaType::fromType<cl::Decimal>())
        p.text = v.value<cl::Decimal>().toString().toUtf8();
    else if (v.metaType().id() == QMetaType::QDate)
        p.text = v.toDate().toString(Qt::ISODate).toUtf8();
    else if (v.metaType().id() == QMetaType::QDateTime)
        p.text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toUtf8();
    else if (v.metaType().id() == QMetaType::Bool)
        p.text = v.toBool() ? "TRUE" : "FALSE";
    else
        p.text = v.toString().toUtf8();
    return p;
}

} // namespace clbench

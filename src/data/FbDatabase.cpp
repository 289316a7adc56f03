/*
 * Wraps the Firebird client C API as Connection, Transaction, UnitOfWork and Query. A Connection
 * owns the attachment handle and lists its live Transaction objects and queries (through
 * QueryLink), so closing it or ending a transaction reaches nested transactions, savepoints and
 * open cursors. A Transaction started while a unit of work is current becomes a savepoint inside
 * that unit, not a second transaction. A Query rewrites :name parameters to ?, prepares the
 * statement, and binds QVariants into XSQLDA buffers. It runs in an explicit transaction, else the
 * current unit of work, else one of its own that is read-only or read-write by statement type.
 * prepare must come before bind, exec or next.
 */
#include "data/FbDatabase.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <ibase.h>
#include <vector>

namespace cl::db {

namespace {

// Dialect 3 SQL, used for every prepare and execute.
constexpr short kDialect = SQL_DIALECT_V6;
// Firebird character-set ids, placed in sqlsubtype: 3 marks UTF text for UNICODE_FSS and 1 marks
// raw bytes for OCTETS.
constexpr short kCharsetUnicodeFss = 3;
constexpr short kCharsetOctets = 1;
// For example, binding 1858-11-18 sends day 1.
const QDate kBaseDate(1858, 11, 17); // day 0 of Firebird's date encoding

QString statusText(const ISC_STATUS* status) {
    QStringList parts;
    const ISC_STATUS* p = status;
    char buf[1024];
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        parts << QString::fromUtf8(buf);
    return parts.join('\n');
}

// Never returns; it always throws a DbError built from the status vector.
[[noreturn]] void raise(const ISC_STATUS* status) {
    throw DbError(statusText(status), isc_sqlcode(status), status[1]);
}

void check(const ISC_STATUS* status) {
    if (status[0] == 1 && status[1] != 0) raise(status);
}

void appendDpbString(QByteArray& dpb, char tag, const QByteArray& value) {
    // DPB strings carry a one-byte length, so each value is cut to 255 bytes first.
    QByteArray v = value.left(255);
    dpb.append(tag);
    dpb.append(char(v.size()));
    dpb.append(v);
}

QByteArray buildDpb(const ConnectParams& p, bool forCreate) {
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    // isc_dpb_utf8_filename with zero length tells the client that the path is UTF-8, which
    // matches the toUtf8 in open and create.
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
        // Page size and dialect are written as 4-byte integers in native byte order.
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
    // The message test also catches violations reported under a different primary code.
    return m_gdsCode == isc_unique_key_violation ||
           m_message.contains(QLatin1String("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive);
}

bool DbError::isConflict() const {
    // Deadlock, lock-conflict and update-conflict codes, which are the ones that waiting or
    // retrying can resolve.
    return m_gdsCode == isc_deadlock || m_gdsCode == isc_lock_conflict || m_gdsCode == isc_update_conflict;
}

QString ConnectParams::attachString() const {
    // For example, server "srv" and database "/d/a.fdb" give "srv:/d/a.fdb"; with no server the
    // path is used alone.
    if (server.isEmpty()) return database;
    return server + ':' + database;
}

// ---------------------------------------------------------------- bookkeeping

// What a connection knows of each live query, so that ending a transaction or closing the
// connection reaches the queries that depend on it.
struct QueryLink {
    virtual ~QueryLink() = default;
    // The connection is about to detach: close cursors, free statements.
    virtual void connectionClosing() noexcept = 0;
    // The connection object is being destroyed.
    virtual void connectionGone() noexcept = 0;
    // `t` ended (committed or rolled back); `destroyed` when the object itself goes away.
    virtual void transactionEnded(Transaction* t, bool topLevel, bool destroyed) noexcept = 0;
};

struct Connection::Impl {
    isc_db_handle db = 0;
    // Set by UnitOfWork and cleared by ended() when that transaction finishes.
    Transaction* current = nullptr; // the open unit of work's transaction
    std::vector<QueryLink*> queries;
    std::vector<Transaction*> transactions;

    template <class T> static void erase(std::vector<T*>& v, T* x) {
        // Removes every occurrence of x and keeps the order of the rest.
        v.erase(std::remove(v.begin(), v.end(), x), v.end());
    }
    void ended(Transaction* t, bool topLevel, bool destroyed) noexcept;
};

struct Transaction::Impl {
    Connection* conn = nullptr;
    isc_tr_handle handle = 0;      // a top-level transaction's own handle
    Transaction* parent = nullptr; // a nested one's enclosing transaction
    QByteArray savepoint;          // a nested read-write one's savepoint
    bool nested = false;
    bool nestedOpen = false;

    isc_tr_handle* trh() {
        // A nested transaction walks up to the top-level handle, because savepoints live in the
        // outer transaction. A savepoint two levels deep uses the outermost handle.
        if (nested && parent) return parent->impl()->trh();
        return &handle; // 0 once ended: the client library reports an invalid handle
    }
    bool active() const {
        // A nested transaction is active only while it is open and its whole chain of parents is
        // active.
        if (nested) return nestedOpen && parent && parent->isActive();
        return handle != 0;
    }
    // Runs a SAVEPOINT statement in the top-level transaction reached through trh().
    void executeInParent(const QByteArray& sql) {
        ISC_STATUS_ARRAY status;
        isc_dsql_execute_immediate(status, &conn->impl()->db, trh(), 0, sql.constData(), kDialect, nullptr);
        check(status);
    }
};

// Clears current when it is t, then ends each transaction nested directly in t; the recursion
// reaches deeper ones. Finally it tells every query. It iterates over copies because the callbacks
// may add or remove entries.
void Connection::Impl::ended(Transaction* t, bool topLevel, bool destroyed) noexcept {
    if (current == t) current = nullptr;
    // Transactions nested in `t` end with it.
    const std::vector<Transaction*> all = transactions;
    for (Transaction* c : all) {
        Transaction::Impl* ci = c->impl();
        if (ci->parent == t) {
            ci->parent = nullptr;
            ci->nestedOpen = false;
            ended(c, false, false);
        }
    }
    const std::vector<QueryLink*> qs = queries;
    for (QueryLink* q : qs)
        q->transactionEnded(t, topLevel, destroyed);
}

// ---------------------------------------------------------------- connection

Connection::Connection() : d(new Impl) {}
Connection::~Connection() {
    // close() first rolls back and notifies. The queries are then told that the object is gone,
    // and the surviving Transaction objects lose their pointer, so their destructors skip this
    // connection.
    close();
    for (QueryLink* q : std::vector<QueryLink*>(d->queries))
        q->connectionGone();
    for (Transaction* t : d->transactions)
        t->impl()->conn = nullptr;
}

Connection::Impl* Connection::impl() const {
    return d.get();
}

void Connection::open(const ConnectParams& params) {
    // Any previous attachment is released first. If the attach fails, the handle is reset to 0 and
    // m_params keeps the old parameters.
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
    // Same sequence as open, with the create-only DPB entries added: default charset, page size
    // and dialect.
    isc_create_database(status, 0, path.constData(), &d->db, short(dpb.size()), dpb.constData(), 0);
    if (status[0] == 1 && status[1]) {
        d->db = 0;
        raise(status);
    }
    m_params = params;
}

void Connection::close() noexcept {
    if (!d->db) return;
    // Dependents first: the client library refuses to detach while transactions are active,
    // and the attachment would stay on the file.
    for (QueryLink* q : std::vector<QueryLink*>(d->queries))
        q->connectionClosing();
    // Only top-level transactions are rolled back here; nested ones end through ended() when their
    // parent does.
    for (Transaction* t : std::vector<Transaction*>(d->transactions))
        if (!t->isNested()) t->rollback();
    d->current = nullptr;
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &d->db);
    if (status[0] == 1 && status[1]) {
        qWarning("Firebird: detaching failed: %s", qPrintable(statusText(status)));
        // The remaining handle is of no use; a lost network link has already ended it.
    }
    // Zeroed even when the detach failed, so isOpen() reports false afterwards.
    d->db = 0;
}

bool Connection::isOpen() const {
    return d->db != 0;
}

Transaction* Connection::currentTransaction() const {
    // A unit of work whose transaction has already ended counts as none.
    return d->current && d->current->isActive() ? d->current : nullptr;
}

void Connection::executeImmediate(const QString& sql) {
    // Becomes a savepoint inside the current unit of work when one is open, and is otherwise a
    // transaction of its own. If the statement throws, tr's destructor rolls it back.
    Transaction tr(*this);
    ISC_STATUS_ARRAY status;
    QByteArray text = sql.toUtf8();
    isc_dsql_execute_immediate(status, &d->db, tr.impl()->trh(), 0, text.constData(), kDialect, nullptr);
    check(status);
    tr.commit();
}

// ---------------------------------------------------------------- transaction

namespace {

// Read-write: read committed, newest committed version, waits up to 30 s for a lock.
const char kTpbWrite[] = {isc_tpb_version3,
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
// Read-only: read committed, newest committed version; a reader never waits on a lock.
const char kTpbRead[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                         isc_tpb_nowait};

// A single counter for both nested and batch savepoints, so that every name is unique in the
// process, such as CL_SP1 or CL_BATCH2.
std::atomic<int> g_savepointSerial{0};

} // namespace

Transaction::Transaction(Connection& conn, Mode mode) : d(new Impl) {
    // Throws before anything is registered, so a failed construction leaves no entry in the
    // connection's list.
    if (!conn.isOpen()) throw DbError(QStringLiteral("数据库未连接。"));
    d->conn = &conn;
    if (Transaction* outer = conn.currentTransaction()) {
        // Inside a unit of work: no second transaction (it would not see the unit's writes and
        // would wait on its locks) but a savepoint of the unit's.
        d->parent = outer;
        d->nested = true;
        d->nestedOpen = true;
        // A nested read-only transaction gets no savepoint; committing or rolling it back only
        // changes its state.
        if (mode == ReadWrite) {
            d->savepoint = "CL_SP" + QByteArray::number(++g_savepointSerial);
            d->executeInParent("SAVEPOINT " + d->savepoint);
        }
    } else {
        const char* tpb = mode == ReadWrite ? kTpbWrite : kTpbRead;
        const short len = mode == ReadWrite ? short(sizeof kTpbWrite) : short(sizeof kTpbRead);
        ISC_STATUS_ARRAY status;
        isc_start_transaction(status, &d->handle, 1, &conn.impl()->db, len, tpb);
        if (status[0] == 1 && status[1]) {
            d->handle = 0;
            raise(status);
        }
    }
    // Registered in both branches, so that close() and ended() can reach it.
    conn.impl()->transactions.push_back(this);
}

Transaction::Transaction(Connection& conn, const QStringList& tables) : d(new Impl) {
    if (!conn.isOpen()) throw DbError(QStringLiteral("数据库未连接。"));
    // Table reservations are a property of a top-level transaction's start, so this form cannot
    // nest.
    if (conn.currentTransaction())
        throw DbError(QStringLiteral("保留数据表的事务不能在其他事务中开始。"));
    d->conn = &conn;
    // Snapshot, waiting up to 30 s for a lock, each table reserved for protected write.
    QByteArray tpb;
    for (char c : {char(isc_tpb_version3), char(isc_tpb_write), char(isc_tpb_concurrency), char(isc_tpb_wait),
                   char(isc_tpb_lock_timeout), char(4), char(30), char(0), char(0), char(0)})
        tpb.append(c);
    for (const QString& t : tables) {
        // For example, " zlspinfo " becomes "ZLSPINFO". An empty name, or one over 63 bytes, is
        // refused before the start.
        const QByteArray name = t.trimmed().toUpper().toUtf8();
        if (name.isEmpty() || name.size() > 63) throw DbError(QStringLiteral("数据表名无效：") + t);
        tpb.append(char(isc_tpb_lock_write));
        tpb.append(char(name.size()));
        tpb.append(name);
        tpb.append(char(isc_tpb_protected));
    }
    ISC_STATUS_ARRAY status;
    isc_start_transaction(status, &d->handle, 1, &conn.impl()->db, short(tpb.size()), tpb.constData());
    if (status[0] == 1 && status[1]) {
        d->handle = 0;
        raise(status);
    }
    conn.impl()->transactions.push_back(this);
}

Transaction::~Transaction() {
    // Rolls back if the transaction is still active. ended() then reports destroyed, so a query
    // that used it as its explicit transaction stops using the pointer.
    rollback();
    if (d->conn) {
        Connection::Impl* c = d->conn->impl();
        Connection::Impl::erase(c->transactions, this);
        c->ended(this, !d->nested, true);
    }
}

Transaction::Impl* Transaction::impl() const {
    return d.get();
}

bool Transaction::isNested() const {
    return d->nested;
}

Connection& Transaction::connection() {
    if (!d->conn) throw DbError(QStringLiteral("数据库未连接。"));
    return *d->conn;
}

void Transaction::commit() {
    if (!isActive()) throw DbError(QStringLiteral("事务未开始。"));
    if (isNested()) {
        // Releasing the savepoint keeps its changes in the enclosing transaction; nothing is
        // committed to the database yet.
        if (!d->savepoint.isNull()) d->executeInParent("RELEASE SAVEPOINT " + d->savepoint + " ONLY");
        d->nestedOpen = false;
        d->conn->impl()->ended(this, false, false);
        return;
    }
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &d->handle);
    // On failure this throws before the handle is cleared, so the transaction stays active and can
    // still be rolled back.
    check(status);
    d->handle = 0;
    d->conn->impl()->ended(this, true, false);
}

void Transaction::rollback() noexcept {
    if (!isActive()) return;
    if (isNested()) {
        if (!d->savepoint.isNull()) {
            try {
                // Undoes the nested work, then releases the savepoint. A failure is only logged,
                // because this function is noexcept.
                d->executeInParent("ROLLBACK TO SAVEPOINT " + d->savepoint);
                d->executeInParent("RELEASE SAVEPOINT " + d->savepoint + " ONLY");
            } catch (const DbError& e) {
                qWarning("Firebird: rolling back to a savepoint failed: %s", qPrintable(e.message()));
            }
        }
        d->nestedOpen = false;
        if (d->conn) d->conn->impl()->ended(this, false, false);
        return;
    }
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &d->handle);
    // Cleared even if the rollback call failed, so isActive() turns false either way.
    d->handle = 0;
    if (d->conn) d->conn->impl()->ended(this, true, false);
}

bool Transaction::isActive() const {
    return d->active();
}

// ---------------------------------------------------------------- unit of work

UnitOfWork::UnitOfWork(Connection& conn) : m_conn(conn), m_tr(conn, Transaction::ReadWrite) {
    // m_tr was built while any previous unit was current, so it is a savepoint in that unit. The
    // previous pointer is kept for release().
    m_previous = conn.impl()->current;
    conn.impl()->current = &m_tr;
    m_registered = true;
}

UnitOfWork::UnitOfWork(Connection& conn, const QStringList& reservedTables)
    : m_conn(conn), m_tr(conn, reservedTables) {
    m_previous = conn.impl()->current;
    conn.impl()->current = &m_tr;
    m_registered = true;
}

UnitOfWork::~UnitOfWork() {
    rollback();
}

void UnitOfWork::release() noexcept {
    if (!m_registered) return;
    m_registered = false;
    Connection::Impl* c = m_conn.impl();
    // Restores the previous unit only if this unit is still current or current was cleared. If a
    // different unit has become current meanwhile, that one stays.
    if (c->current == &m_tr || c->current == nullptr)
        c->current = m_previous && m_previous->isActive() ? m_previous : nullptr;
}

void UnitOfWork::commit() {
    // If the commit throws, release() is skipped, so the unit stays current until its destructor
    // rolls back.
    m_tr.commit();
    release();
}

void UnitOfWork::rollback() noexcept {
    m_tr.rollback();
    release();
}

// ---------------------------------------------------------------- named parameters

namespace {

bool isIdentChar(QChar c) {
    // '$' is included because Firebird names such as RDB$RELATIONS contain it.
    return c.isLetterOrNumber() || c == '_' || c == '$';
}

// Upper-case words at the start of `sql`, skipping blanks and comments (at most `count`).
QStringList leadingWords(const QString& sql, int count) {
    QStringList words;
    const int n = sql.size();
    int i = 0;
    // Stops at the first character that is not a blank, a comment or a letter, such as '('. For
    // example, with count 4, "create or alter procedure P" gives CREATE, OR, ALTER, PROCEDURE.
    while (i < n && words.size() < count) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            int j = sql.indexOf('\n', i);
            i = j < 0 ? n : j + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (sql[i].isLetter()) {
            int j = i;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            words << sql.mid(i, j - i).toUpper();
            i = j;
        } else {
            break;
        }
    }
    return words;
}

// Procedural code whose :names are its own variables: a module definition (nothing in it is a
// parameter), or an EXECUTE BLOCK (parameters only before the body's AS).
enum class Psql { None, Module, Block };

Psql psqlKind(const QString& sql) {
    // Four words are enough for "CREATE OR ALTER PROCEDURE". "RECREATE TABLE ..." gives None.
    const QStringList w = leadingWords(sql, 4);
    if (w.size() >= 2 && w[0] == QLatin1String("EXECUTE") && w[1] == QLatin1String("BLOCK"))
        return Psql::Block;
    if (w.isEmpty() || !(w[0] == QLatin1String("CREATE") || w[0] == QLatin1String("ALTER") ||
                         w[0] == QLatin1String("RECREATE")))
        return Psql::None;
    static const QStringList modules{"PROCEDURE", "FUNCTION", "TRIGGER", "PACKAGE"};
    for (int i = 1; i < w.size(); ++i)
        if (modules.contains(w[i])) return Psql::Module;
    return Psql::None;
}

} // namespace

bool isSqlNull(const QVariant& value) {
    // A null QString is SQL NULL but an empty one is not; QString("") binds as an empty string.
    // Invalid dates and times also count as NULL.
    if (!value.isValid() || value.isNull()) return true;
    switch (value.userType()) {
    case QMetaType::QString:
        return value.toString().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    case QMetaType::QDate:
        return !value.toDate().isValid();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    default:
        return false;
    }
}

ParsedSql parseNamedParameters(const QString& sql) {
    ParsedSql out;
    const Psql kind = psqlKind(sql);
    // A module's text is passed through untouched and has no parameters.
    if (kind == Psql::Module) {
        out.sql = sql;
        return out;
    }
    out.sql.reserve(sql.size());
    const int n = sql.size();
    // Depth of parentheses, so that only an AS outside every parenthesis ends an EXECUTE BLOCK's
    // parameter part.
    int depth = 0;
    // Copies the text, replacing each :name with ? and recording the name upper-cased in order of
    // appearance. For example, "a = :x or b = :X" gives "a = ? or b = ?" with names X, X.
    for (int i = 0; i < n;) {
        QChar c = sql[i];
        if (c == '\'' || c == '"') {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote is an escaped quote inside the literal, as in 'it''s'. An
                    // unterminated literal runs to the end of the text.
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
            while (j < n && isIdentChar(sql[j]))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += '?';
            i = j;
        } else if (c.isLetter() || c == '_') {
            int j = i;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i);
            if (kind == Psql::Block && depth == 0 &&
                word.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
                out.sql += sql.mid(i); // the block's body: its :names are its variables
                return out;
            }
            out.sql += word;
            i = j;
        } else {
            if (c == '(') ++depth;
            if (c == ')') --depth;
            out.sql += c;
            ++i;
        }
    }
    return out;
}

QString quoteLiteral(const QString& value) {
    // For example, O'Neil becomes 'O''Neil'.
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
    // An unknown column or a row out of range gives an invalid QVariant.
    if (c < 0 || row < 0 || row >= rows.size()) return {};
    return rows[row][c];
}

// ---------------------------------------------------------------- query

namespace {

struct SqlDa {
    XSQLDA* da = nullptr;
    // The buffers hold each variable's data and the nulls its indicator. The XSQLVAR pointers aim
    // into these buffers, so the vectors must not be resized after they are set.
    QVector<QByteArray> buffers;
    QVector<short> nulls;

    ~SqlDa() { std::free(da); }
    void allocate(int n) {
        std::free(da);
        // Room for at least one variable. calloc zeroes the block, so sqld stays 0 until a
        // describe call fills it.
        size_t size = XSQLDA_LENGTH(std::max(n, 1));
        da = static_cast<XSQLDA*>(std::calloc(1, size));
        da->version = SQLDA_VERSION1;
        da->sqln = short(std::max(n, 1));
    }
};

int baseType(const XSQLVAR& v) {
    // The low bit of sqltype is the nullable flag.
    return v.sqltype & ~1;
}

} // namespace

struct Query::Impl : QueryLink {
    Connection* conn;
    Transaction* external = nullptr; // the caller's explicit transaction
    bool externalGone = false;       // ... destroyed before this query
    Transaction* ambient = nullptr;  // the connection's unit of work, joined
    std::unique_ptr<Transaction> own;
    Transaction::Mode ownMode = Transaction::ReadWrite;
    // The top-level transaction is the one the server ties the cursor to.
    Transaction* cursorTx = nullptr; // top-level transaction the open cursor lives in
    // Makes next() throw instead of reporting a quiet end of rows.
    bool cursorLost = false;
    isc_stmt_handle stmt = 0;
    SqlDa in, out;
    // The types as described by the server, so that setNull can restore them after setRaw has
    // changed them.
    QVector<short> describedInType, describedInScale, describedInSub, describedInLen;
    // A parameter counts only once it has been bound, even when it is bound to NULL.
    QVector<bool> bound;
    QStringList names;
    QHash<QString, QVector<int>> positions;
    QVector<Column> columns;
    QVector<QVariant> current;
    int stmtType = 0;
    bool readOnlyStatement = false;
    bool cursorOpen = false;
    bool atEnd = true;
    bool singletonPending = false;

    // Registers for the connection's notifications; the destructor unregisters only while the
    // connection still exists.
    explicit Impl(Connection& c) : conn(&c) { c.impl()->queries.push_back(this); }
    ~Impl() override {
        drop();
        own.reset();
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
        // Once the explicit transaction is destroyed, the query refuses to run instead of silently
        // starting a transaction of its own.
        if (externalGone) throw DbError(QStringLiteral("查询所用的事务已结束。"));
        if (external) return *external;
        if (ambient && ambient->isActive()) return *ambient;
        ambient = nullptr;
        // The own transaction is created lazily, and again each time the previous one has ended.
        if (!own || !own->isActive()) own.reset(new Transaction(connection(), ownMode));
        return *own;
    }
    isc_tr_handle* trh() { return tx().impl()->trh(); }

    static Transaction* topOf(Transaction* t) {
        while (t && t->isNested() && t->impl()->parent)
            t = t->impl()->parent;
        return t;
    }

    // Joins the connection's unit of work when one is open and the query holds no own
    // transaction with work in it.
    void joinUnitOfWork() {
        if (external) return;
        Transaction* unit = connection().currentTransaction();
        if (!unit || unit == ambient) return;
        if (own && own->isActive()) {
            // A read-write own transaction may hold blobs bound to this statement, so it keeps
            // running there. A read-only one is committed and given up.
            if (ownMode != Transaction::ReadOnly) return; // bound blobs live in it
            own->commit();
        }
        ambient = unit;
    }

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
            // DSQL_close ends the cursor but keeps the prepared statement, so exec can run it
            // again.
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
            isc_dsql_free_statement(status, &stmt, DSQL_drop);
            stmt = 0;
        }
    }

    void connectionClosing() noexcept override {
        const bool hadCursor = cursorOpen;
        // The statement handle cannot outlive the attachment, so it is freed here.
        drop();
        cursorLost = hadCursor; // reading on must fail, not look like the end of the rows
        if (own) own->rollback();
        ambient = nullptr;
    }

    void connectionGone() noexcept override {
        // The handles went with the attachment, so they are zeroed without calling the library.
        stmt = 0;
        own.reset();
        conn = nullptr;
    }

    void transactionEnded(Transaction* t, bool topLevel, bool destroyed) noexcept override {
        // Only a top-level end matters here; committing a nested savepoint leaves the server's
        // cursor open.
        if (topLevel && cursorTx == t && cursorOpen) {
            // The server closed the cursor with its transaction; reading on must fail, not end.
            cursorOpen = false;
            cursorLost = true;
        }
        if (ambient == t) ambient = nullptr;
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
        drop();
        ParsedSql parsed = parseNamedParameters(sql);
        names = parsed.names;
        positions.clear();
        for (int i = 0; i < names.size(); ++i)
            positions[names[i]].append(i);

        if (!external) {
            ambient = nullptr;
            // While a unit of work is open, any leftover own transaction is committed before the
            // query joins the unit.
            if (connection().currentTransaction()) finishOwn(true); // nothing pending in it
            joinUnitOfWork();
            if (!ambient) {
                // Own transaction: read-only for what looks like a query, settled below.
                const Transaction::Mode guess =
                    startsWithSelect(parsed.sql) ? Transaction::ReadOnly : Transaction::ReadWrite;
                // A transaction's mode is fixed when it starts, so a change of mode needs a fresh
                // transaction.
                if (own && own->isActive() && ownMode != guess) own->commit();
                ownMode = guess;
            }
        }

        ISC_STATUS_ARRAY status;
        isc_dsql_allocate_statement(status, db(), &stmt);
        check(status);
        // A first guess of 20 output columns. When the statement has more, the descriptor is
        // reallocated and described again.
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
        // Positional statements, which have no names, skip this check. Each :name occurrence is
        // one marker, so ":x and :x" gives 2 names for 2 markers.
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
            // Every parameter starts NULL but unbound, so requireAllBound still asks for an
            // explicit bind.
            in.nulls[i] = -1;
            setNull(i);
        }

        char item = isc_info_sql_stmt_type;
        char buf[16];
        isc_dsql_sql_info(status, &stmt, 1, &item, sizeof buf, buf);
        check(status);
        stmtType = 0;
        if (buf[0] == isc_info_sql_stmt_type) {
            // The info reply is a tag, a 2-byte length, then the value in VAX (little-endian)
            // order.
            short len = short(isc_vax_integer(buf + 1, 2));
            stmtType = int(isc_vax_integer(buf + 3, len));
        }
        // Only a plain SELECT runs read-only; FOR UPDATE and selectable blocks may write.
        readOnlyStatement = stmtType == isc_info_sql_stmt_select && startsWithSelect(parsed.sql);
        // Corrects the earlier guess now that the server has reported the real statement type.
        if (!external && !ambient) {
            const Transaction::Mode wanted =
                readOnlyStatement ? Transaction::ReadOnly : Transaction::ReadWrite;
            if (wanted != ownMode) {
                finishOwn(true); // nothing was written in it yet
                ownMode = wanted;
            }
        }
    }

    QString parameterName(int i) const {
        // A parameter without a name is shown by its position; index 2 becomes "#3".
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
            // A VARYING column carries a 2-byte length in front of its data. The extra 8 bytes are
            // slack.
            int size = v.sqllen + (baseType(v) == SQL_VARYING ? 2 : 0);
            out.buffers[i] = QByteArray(size + 8, '\0');
            v.sqldata = out.buffers[i].data();
            v.sqlind = &out.nulls[i];
            // Forces the nullable flag so that the server always fills the indicator that
            // convert() reads.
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
        // Restores the described type, scale and length, because a previous setRaw may have
        // replaced them.
        v.sqltype = short(describedInType[i] | 1);
        v.sqlscale = describedInScale[i];
        v.sqlsubtype = describedInSub[i];
        v.sqllen = describedInLen[i];
        // The buffer only grows; NULL still needs a valid data pointer.
        if (in.buffers[i].size() < v.sqllen + 2) in.buffers[i] = QByteArray(v.sqllen + 8, '\0');
        v.sqldata = in.buffers[i].data();
        in.nulls[i] = -1;
        v.sqlind = &in.nulls[i];
    }

    void setRaw(int i, short type, short scale, short sub, const void* data, int len) {
        XSQLVAR& v = in.da->sqlvar[i];
        if (in.buffers[i].size() < len) in.buffers[i] = QByteArray(len + 8, '\0');
        std::memcpy(in.buffers[i].data(), data, size_t(len));
        // Sends the value in its own type, and the client library converts it to the described
        // column type.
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
        // The blob is created in the query's transaction, so the statement must run in that same
        // transaction. This is why joinUnitOfWork keeps a read-write own transaction.
        isc_create_blob2(status, db(), trh(), &blob, &id, 0, nullptr);
        check(status);
        // Writes segments of at most 32000 bytes, which fit the unsigned short length. An empty
        // array makes an empty blob.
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
        // Checks against the described parameter count; an index past it throws.
        if (i < 0 || i >= in.da->sqld) throw DbError(QStringLiteral("参数序号超出范围：%1").arg(i));
        bound[i] = true;
        if (isSqlNull(value)) {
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
            // raw is the value times 10^Places, sent with scale -Places so the server sees the
            // exact decimal.
            setRaw(i, SQL_INT64, -Decimal::Places, 0, &raw, 8);
        } else if (type == QMetaType::Bool) {
            char b = value.toBool() ? 1 : 0;
            setRaw(i, SQL_BOOLEAN, 0, 0, &b, 1);
        } else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
                   type == QMetaType::Short || type == QMetaType::Long) {
            // All integer kinds are widened to 64 bits; the server narrows them to the column
            // type.
            int64_t v = value.toLongLong();
            setRaw(i, SQL_INT64, 0, 0, &v, 8);
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            double v = value.toDouble();
            setRaw(i, SQL_DOUBLE, 0, 0, &v, 8);
        } else if (type == QMetaType::QDate) {
            // Days since kBaseDate; for example, 1858-11-18 gives 1.
            ISC_DATE v = ISC_DATE(kBaseDate.daysTo(value.toDate()));
            setRaw(i, SQL_TYPE_DATE, 0, 0, &v, sizeof v);
        } else if (type == QMetaType::QTime) {
            // Firebird time counts tenths of a millisecond, so 00:00:01 gives 1000 ms × 10 =
            // 10000.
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
            // Limit on the length of a text parameter sent as SQL_TEXT.
            if (b.size() > 32765) throw DbError(QStringLiteral("参数值太长。"));
            setRaw(i, SQL_TEXT, 0, kCharsetOctets, b.constData(), int(b.size()));
        } else {
            QByteArray b = value.toString().toUtf8();
            if (b.size() > 32765) throw DbError(QStringLiteral("参数值太长。"));
            // Any other variant type binds as its string form in UTF-8.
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
            // isc_segment means the segment was larger than the buffer and the rest comes in the
            // next call; both it and 0 append the bytes.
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
        // Subtype 1 is text and is decoded from UTF-8; every other subtype comes back as bytes.
        if (subtype == 1) return QString::fromUtf8(data);
        return data;
    }

    QVariant convert(int i) {
        XSQLVAR& v = out.da->sqlvar[i];
        // An indicator below zero means NULL, which becomes an invalid QVariant.
        if ((v.sqltype & 1) && *v.sqlind < 0) return QVariant();
        const char* p = v.sqldata;
        switch (baseType(v)) {
        case SQL_TEXT: {
            // The character set is in the low byte of sqlsubtype. OCTETS data comes back as bytes;
            // other CHAR values have the blanks that pad them to full width trimmed.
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
            // A negative scale gives a Decimal. For example, NUMERIC(9,2) holding 12345 with scale
            // -2 becomes fromScaled(12345, 2), that is 123.45.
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
            // Divides the tenths of a millisecond back down to milliseconds.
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
        // Any failure reports 0 affected rows rather than throwing.
        if (status[0] == 1 && status[1]) return 0;
        if (buf[0] != isc_info_sql_records) return 0;
        int total = 0;
        // Skips the item tag and its 2-byte length. Each entry that follows is a code, a 2-byte
        // length and a value, until isc_info_end or the end of the buffer.
        const char* p = buf + 3;
        while (*p != isc_info_end && p < buf + sizeof buf) {
            char code = *p++;
            short len = short(isc_vax_integer(p, 2));
            p += 2;
            int value = int(isc_vax_integer(p, len));
            p += len;
            // Adds up inserts, updates and deletes; select counts are not included.
            if (code == isc_info_req_insert_count || code == isc_info_req_update_count ||
                code == isc_info_req_delete_count)
                total += value;
        }
        return total;
    }

    // Executes once; for a SELECT opens the cursor. Returns affected rows.
    int execute() {
        // Needs a successful prepare, because drop() and a failed prepare leave stmt at 0.
        if (!stmt) throw DbError(QStringLiteral("语句未准备。"));
        closeCursor();
        requireAllBound();
        joinUnitOfWork();
        ISC_STATUS_ARRAY status;
        XSQLDA* inDa = in.da->sqld > 0 ? in.da : nullptr;
        if (isSelect()) {
            Transaction& t = tx();
            isc_dsql_execute(status, t.impl()->trh(), &stmt, kDialect, inDa);
            if (status[0] == 1 && status[1]) {
                finishOwn(false);
                raise(status);
            }
            // Recording the top-level transaction lets transactionEnded mark the cursor lost when
            // that transaction ends.
            cursorTx = topOf(&t);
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
            // Lets next() return this single row once, the same way it returns rows from a cursor.
            singletonPending = true;
            atEnd = false;
        }
        return affected;
    }
};

Query::Query(Connection& conn) : d(new Impl(conn)) {}
Query::Query(Connection& conn, Transaction& tr) : d(new Impl(conn)) {
    // The caller's transaction is used for every statement of this query; joinUnitOfWork never
    // replaces it.
    d->external = &tr;
}
Query::~Query() = default;

void Query::prepare(const QString& sql) {
    d->prepare(sql);
}
void Query::bindValue(const QString& name, const QVariant& value) {
    // Names are looked up upper-cased, as parseNamedParameters stored them. Each occurrence of the
    // name gets the value.
    auto it = d->positions.constFind(name.toUpper());
    if (it == d->positions.constEnd()) throw DbError(QStringLiteral("参数不存在：%1").arg(name));
    for (int pos : *it)
        d->bind(pos, value);
}

void Query::bindValue(int position, const QVariant& value) {
    d->bind(position, value);
}

void Query::clearBindings() {
    // Resets every parameter to its described NULL and marks them all unbound again.
    for (int i = 0; i < d->in.da->sqld; ++i)
        d->setNull(i);
    d->bound.fill(false);
}

int Query::exec() {
    int affected = d->execute();
    // A SELECT keeps its own transaction open for the cursor until close().
    if (!d->isSelect()) d->finishOwn(true); // an own transaction never outlives a change
    return affected;
}

int Query::exec(const QString& sql, const QVariantMap& params) {
    prepare(sql);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        bindValue(it.key(), it.value());
    return exec();
}

namespace {

// Runs `rows` all or nothing: an own transaction commits or rolls back as a whole; in the
// caller's transaction a savepoint undoes the rows done so far when one fails.
template <class BindRow, class Rows> qint64 runBatch(Query::Impl& d, const Rows& rows, BindRow bindRow) {
    if (!d.stmt) throw DbError(QStringLiteral("语句未准备。"));
    d.joinUnitOfWork();
    // When the query shares a transaction (explicit or unit of work), all-or-nothing needs a
    // savepoint. An own transaction achieves it by committing or rolling back at the end.
    const bool shared = d.external || d.ambient;
    QByteArray savepoint;
    auto inTx = [&](const QByteArray& sql) {
        ISC_STATUS_ARRAY status;
        isc_dsql_execute_immediate(status, d.db(), d.trh(), 0, sql.constData(), kDialect, nullptr);
        check(status);
    };
    if (shared && !rows.isEmpty()) {
        savepoint = "CL_BATCH" + QByteArray::number(++g_savepointSerial);
        inTx("SAVEPOINT " + savepoint);
    }
    qint64 total = 0;
    try {
        for (const auto& row : rows) {
            // Bindings are cleared for each row, so every row must bind all parameters again.
            d.bound.fill(false);
            bindRow(row);
            // execute() does not commit, so every row stays in the same transaction until the end.
            total += d.execute();
        }
    } catch (...) {
        if (!savepoint.isEmpty()) {
            try {
                inTx("ROLLBACK TO SAVEPOINT " + savepoint);
                inTx("RELEASE SAVEPOINT " + savepoint + " ONLY");
            } catch (const DbError&) {
                // the caller's transaction is failing anyway; the first error is the one to report
            }
        }
        // Rolls back every row done in an own transaction; in a shared one this does nothing.
        d.finishOwn(false);
        throw;
    }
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
        for (int i = 0; i < row.size(); ++i)
            d->bind(i, row[i]);
    });
}

bool Query::next() {
    // Returns the RETURNING or procedure row once; the following call reports the end.
    if (d->singletonPending) {
        d->singletonPending = false;
        d->atEnd = true;
        return true;
    }
    if (d->cursorLost) throw DbError(QStringLiteral("查询所在的事务已结束，不能继续读取。"));
    if (!d->cursorOpen || d->atEnd) return false;
    ISC_STATUS_ARRAY status;
    ISC_STATUS rc = isc_dsql_fetch(status, &d->stmt, kDialect, d->out.da);
    // 100 is the fetch result for "no more rows".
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
    // Reads through next(), so a lost cursor throws here as well.
    while (next())
        rs.rows.append(d->current);
    return rs;
}

QVector<QVector<QVariant>> Query::fetchMore(int n) {
    QVector<QVector<QVariant>> rows;
    // Stops after n rows or at the end, whichever comes first; n ≤ 0 returns no rows.
    while (rows.size() < n && next())
        rows.append(d->current);
    return rows;
}

void Query::close() {
    // Closing the cursor and committing the own transaction end the read-only transaction a SELECT
    // used.
    d->closeCursor();
    d->finishOwn(true);
}

RowSet Query::select(Connection& conn, const QString& sql, const QVariantMap& params) {
    // Runs in the current unit of work when one is open, otherwise in a transaction of the query's
    // own.
    Query q(conn);
    q.exec(sql, params);
    RowSet rs = q.fetchAll();
    q.close();
    return rs;
}

QVariant Query::scalar(Connection& conn, const QString& sql, const QVariantMap& params) {
    Query q(conn);
    q.exec(sql, params);
    // The first column of the first row; with no rows the result is an invalid QVariant.
    QVariant v = q.next() ? q.value(0) : QVariant();
    q.close();
    return v;
}

} // namespace cl::db

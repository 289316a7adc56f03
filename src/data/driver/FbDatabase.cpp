/*
 * Wraps the Firebird C client API as connections, transactions and units of work. Connection owns
 * the attachment handle and tracks its live transactions and query links. Impl::ended tells those
 * links, and any nested transactions, that a transaction has finished. A Transaction made while
 * the connection has a current one becomes a savepoint inside it, not a second server transaction.
 * UnitOfWork makes its transaction the connection's current one until it commits or rolls back,
 * then restores the previous one.
 */
#include "data/driver/FbDatabase.h"

#include "data/driver/FbInternal.h"

#include <QByteArray>
#include <atomic>

namespace cl::db {

using fb::check;
using fb::kDialect;
using fb::raise;
using fb::statusText;

namespace {

// Each string item is a tag, one length byte and the bytes. A value longer than 255 bytes is cut
// to its first 255, since the length must fit in that byte.
void appendDpbString(QByteArray& dpb, char tag, const QByteArray& value) {
    QByteArray v = value.left(255);
    dpb.append(tag);
    dpb.append(char(v.size()));
    dpb.append(v);
}

// The block opens with its version, then utf8_filename with a zero length so the path is read as
// UTF-8. User and password are added only when set; the character set always is. Create also sets
// the database charset, page size 8192 and dialect 3, each as a 4-byte integer in host byte order.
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
    // The GDS code is checked first; the message text also counts when the code differs.
    return m_gdsCode == isc_unique_key_violation ||
           m_message.contains(QLatin1String("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive);
}

bool DbError::isConflict() const {
    // A day total's key taken by another client's row that was not committed within the wait
    // (db/movement_totals.sql) is a conflict too, not a duplicate of anything the caller wrote.
    return m_gdsCode == isc_deadlock || m_gdsCode == isc_lock_conflict || m_gdsCode == isc_update_conflict ||
           (isUniqueViolation() && (m_message.contains(QLatin1String("PK_MOVETOTAL")) ||
                                    m_message.contains(QLatin1String("PK_MOVEYEAR"))));
}

QString ConnectParams::attachString() const {
    // With no server the database is a local path; otherwise the result is "server:database".
    if (server.isEmpty()) return database;
    return server + ':' + database;
}

// ---------------------------------------------------------------- bookkeeping

void Connection::Impl::ended(Transaction* t, bool topLevel, bool destroyed) noexcept {
    // Child transactions are marked closed and recursed into as not top-level. Copies of both
    // lists are walked, so members added or removed during the calls do not disturb the loops.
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
    // Queries learn the connection is gone, and transactions still alive lose their connection
    // pointer, so their destructors skip the bookkeeping.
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
    // Any previous attachment is closed first. m_params is replaced only after a successful
    // attach.
    close();
    ISC_STATUS_ARRAY status;
    QByteArray path = params.attachString().toUtf8();
    QByteArray dpb = buildDpb(params, false);
    isc_attach_database(status, 0, path.constData(), &d->db, short(dpb.size()), dpb.constData());
    // A status of 1 followed by a nonzero code is the API's error form. The handle is reset so
    // that isOpen reports false.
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
    if (!d->db) return;
    // Dependents first: the client library refuses to detach while transactions are active,
    // and the attachment would stay on the file.
    for (QueryLink* q : std::vector<QueryLink*>(d->queries))
        q->connectionClosing();
    for (Transaction* t : std::vector<Transaction*>(d->transactions))
        if (!t->isNested()) t->rollback();
    d->current = nullptr;
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &d->db);
    if (status[0] == 1 && status[1]) {
        qWarning("Firebird: detaching failed: %s", qPrintable(statusText(status)));
        // The remaining handle is of no use; a lost network link has already ended it.
    }
    // The handle is cleared even when detaching failed.
    d->db = 0;
}

bool Connection::isOpen() const {
    return d->db != 0;
}

Transaction* Connection::currentTransaction() const {
    // A current transaction that is no longer active is reported as none.
    return d->current && d->current->isActive() ? d->current : nullptr;
}

void Connection::executeImmediate(const QString& sql) {
    // Inside a unit of work this becomes a savepoint, and commit only releases it. If check
    // throws, tr's destructor rolls back.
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

// Savepoint names are numbered across the process, for example CL_SP1 and CL_SP2, so names never
// repeat even between threads.
std::atomic<int> g_savepointSerial{0};

} // namespace

QByteArray savepointName(const char* prefix) {
    return prefix + QByteArray::number(++g_savepointSerial);
}

Transaction::Transaction(Connection& conn, Mode mode) : d(new Impl) {
    if (!conn.isOpen()) throw DbError(QStringLiteral("数据库未连接。"));
    d->conn = &conn;
    if (Transaction* outer = conn.currentTransaction()) {
        // Inside a unit of work: no second transaction (it would not see the unit's writes and
        // would wait on its locks) but a savepoint of the unit's.
        d->parent = outer;
        d->nested = true;
        d->nestedOpen = true;
        // A nested read-only transaction gets no savepoint; its commit or rollback only marks it
        // ended.
        if (mode == ReadWrite) {
            d->savepoint = savepointName("CL_SP");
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
    conn.impl()->transactions.push_back(this);
}

Transaction::Transaction(Connection& conn, const QStringList& tables) : d(new Impl) {
    if (!conn.isOpen()) throw DbError(QStringLiteral("数据库未连接。"));
    // Reserved-table transactions cannot nest in another transaction.
    if (conn.currentTransaction()) throw DbError(QStringLiteral("保留数据表的事务不能在其他事务中开始。"));
    d->conn = &conn;
    // Snapshot, waiting up to 30 s for a lock, each table reserved for protected write.
    QByteArray tpb;
    for (char c : {char(isc_tpb_version3), char(isc_tpb_write), char(isc_tpb_concurrency), char(isc_tpb_wait),
                   char(isc_tpb_lock_timeout), char(4), char(30), char(0), char(0), char(0)})
        tpb.append(c);
    for (const QString& t : tables) {
        // Each table goes in as lock_write, one length byte, the uppercased name, then protected.
        // An empty name, or one over 63 bytes, throws before any transaction starts.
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
    // A transaction still active is rolled back, then unregistered. ended runs with destroyed set,
    // so queries can drop their link to it.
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
        // Releasing ONLY keeps the outer savepoints. Nothing reaches the database until the outer
        // transaction commits.
        if (!d->savepoint.isNull()) d->executeInParent("RELEASE SAVEPOINT " + d->savepoint + " ONLY");
        d->nestedOpen = false;
        d->conn->impl()->ended(this, false, false);
        return;
    }
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &d->handle);
    check(status);
    // The handle is cleared, and ended called, only after a successful commit.
    d->handle = 0;
    d->conn->impl()->ended(this, true, false);
}

void Transaction::rollback() noexcept {
    if (!isActive()) return;
    if (isNested()) {
        if (!d->savepoint.isNull()) {
            // Rollback is noexcept, so a savepoint failure is logged rather than thrown.
            try {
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
    // The handle is cleared whatever the server answered.
    d->handle = 0;
    if (d->conn) d->conn->impl()->ended(this, true, false);
}

bool Transaction::isActive() const {
    return d->active();
}

// ---------------------------------------------------------------- unit of work

UnitOfWork::UnitOfWork(Connection& conn) : m_conn(conn), m_tr(conn, Transaction::ReadWrite) {
    // If another transaction was current, m_tr was already built as a savepoint inside it; the old
    // current is saved for release.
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
    // m_registered makes release run once. The previous transaction is restored only while this
    // unit or nobody is current, and only if it is still active.
    if (!m_registered) return;
    m_registered = false;
    Connection::Impl* c = m_conn.impl();
    if (c->current == &m_tr || c->current == nullptr)
        c->current = m_previous && m_previous->isActive() ? m_previous : nullptr;
}

void UnitOfWork::commit() {
    // If the commit throws, release is skipped here; the destructor's rollback does it.
    m_tr.commit();
    release();
}

void UnitOfWork::rollback() noexcept {
    m_tr.rollback();
    release();
}

} // namespace cl::db

#pragma once
// The program's own layer over the Firebird client library (legacy ISC API).
//
//   Connection  one attachment (embedded file path, or host/port:path over TCP)
//   UnitOfWork  the connection's current read-write transaction for one piece of business work
//               (a bill's save or audit): everything run on the connection while it is open
//               joins it, sees its writes and ends with it
//   Transaction an explicit transaction; destroyed while active, it rolls back
//   Query       one statement with named parameters (:sCode, case-insensitive), fetch on demand
//               or all at once, and array execution over many parameter rows
//
// The transaction rule, which every service and store relies on:
//   - While a UnitOfWork is open on a connection, a Query(conn) joins it: it reads the unit's
//     uncommitted rows and its writes commit or roll back with the unit, never on their own.
//     A Transaction started on the connection meanwhile does not open a second transaction:
//     it becomes a savepoint of the unit (commit releases it, rollback undoes only its part).
//   - Without a unit, a Query(conn) runs in its own transaction: a SELECT in a read-only,
//     read-committed one held until close() (a grid fetching on demand holds nothing that
//     blocks writers), any other statement in a read-write one committed at once.
//   - Services and stores therefore never start transactions of their own for a caller to
//     wait on; code that needs several statements to be atomic opens a UnitOfWork (or a
//     Transaction) around them and works through Query(conn).
//
// Values travel as QVariant: null, bool, qlonglong, double, cl::Decimal (NUMERIC/DECIMAL, exact),
// QString (text, UTF-8 on the wire), QDate, QTime, QDateTime, QByteArray (binary BLOB). An invalid
// QVariant, a null QString/QByteArray and an invalid QDate/QTime/QDateTime all bind as SQL NULL.
// Every parameter of a statement must be bound before it runs.
// Every database failure throws DbError carrying Firebird's own message text.
#include "core/Decimal.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <stdexcept>

namespace cl::db {

class DbError : public std::runtime_error {
public:
    DbError(const QString& message, long sqlCode = 0, long gdsCode = 0);
    QString message() const { return m_message; }
    long sqlCode() const { return m_sqlCode; }
    long gdsCode() const { return m_gdsCode; }
    // True for "violation of PRIMARY or UNIQUE KEY constraint".
    bool isUniqueViolation() const;
    // True for a concurrent change: an update conflict (the row was changed by a transaction that
    // committed meanwhile), a lock conflict or time-out, a deadlock. Work that meets one can start
    // again as a whole.
    bool isConflict() const;

private:
    QString m_message;
    long m_sqlCode;
    long m_gdsCode;
};

struct ConnectParams {
    QString database; // file path (local) or path on the server
    QString server;   // empty for the embedded engine, else "host/port" or "host"
    QString userName = "SYSDBA";
    QString password; // may be empty for the embedded engine
    QString characterSet = "UNICODE_FSS";
    QString protocol; // "" local, "TCPIP" over the network
    // The attachment string the client library receives: "host/port:path" or "path".
    QString attachString() const;
};

class Transaction;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void open(const ConnectParams& params);
    // Detaches. Open cursors and statements of this connection's queries are closed and its
    // active transactions rolled back first, so no attachment is left behind on the file.
    void close() noexcept;
    bool isOpen() const;
    const ConnectParams& params() const { return m_params; }

    // Creates a new database file (page size 8192, default character set UNICODE_FSS)
    // and leaves this connection attached to it.
    void create(const ConnectParams& params);

    // Runs DDL or any statement without parameters in its own committed transaction.
    void executeImmediate(const QString& sql);

    // The open unit of work's transaction, or nullptr.
    Transaction* currentTransaction() const;

    struct Impl; // the layer's own bookkeeping
    Impl* impl() const;

private:
    std::unique_ptr<Impl> d;
    ConnectParams m_params;
};

// A transaction on the connection. Started while a unit of work is open, it is nested: it runs
// in the unit's transaction and stands for a savepoint there (read-only ones simply join).
class Transaction {
public:
    enum Mode { ReadWrite, ReadOnly };
    explicit Transaction(Connection& conn, Mode mode = ReadWrite);
    // A read-write snapshot transaction holding `tables` reserved for its own writes: other
    // transactions read them but wait (up to the lock timeout) to change them until this one ends,
    // and it starts only once no other transaction has uncommitted changes in them. For work that
    // reads other tables and writes these from what it read, with nothing changing underneath.
    // Never nested: inside a unit of work it throws DbError.
    Transaction(Connection& conn, const QStringList& tables);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback() noexcept;
    bool isActive() const;
    bool isNested() const;
    Connection& connection();

    struct Impl; // holds the client library's transaction handle
    Impl* impl() const;

private:
    std::unique_ptr<Impl> d;
};

// The connection's current unit of work: starts a read-write transaction (a savepoint when
// another unit is already open), makes it the connection's current transaction until it ends,
// and rolls back when destroyed without commit(). Units nest strictly (scoped, last in first out).
class UnitOfWork {
public:
    explicit UnitOfWork(Connection& conn);
    // A unit of work on a snapshot transaction with `tables` reserved (see Transaction).
    UnitOfWork(Connection& conn, const QStringList& reservedTables);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    void commit();
    void rollback() noexcept;
    bool isActive() const { return m_tr.isActive(); }
    Transaction& transaction() { return m_tr; }

private:
    void release() noexcept;
    Connection& m_conn;
    Transaction m_tr;
    Transaction* m_previous = nullptr;
    bool m_registered = false;
};

struct Column {
    QString name;     // alias if given, upper case as the database reports it
    QString relation; // table the column comes from, if any
    int sqlType = 0;  // Firebird SQL_* type without the null flag
    int scale = 0;    // negative for NUMERIC/DECIMAL
    int length = 0;   // byte length as described
    bool isDecimal() const { return scale < 0; }
};

// A fetched result: column descriptions plus rows of values.
struct RowSet {
    QVector<Column> columns;
    QVector<QVector<QVariant>> rows;
    int indexOf(const QString& name) const; // case-insensitive, -1 if absent
    QVariant value(int row, const QString& column) const;
};

// One SQL statement. With an explicit transaction it runs there; otherwise it joins the
// connection's unit of work if one is open when it is prepared or run; otherwise it runs in
// its own: a SELECT keeps a read-only, read-committed transaction until close(), a statement that
// changes data commits at once.
class Query {
public:
    explicit Query(Connection& conn);
    Query(Connection& conn, Transaction& tr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Prepares the statement; :name parameters become positional, names case-insensitive.
    // Every parameter must then be bound (a null QVariant for NULL) before exec().
    void prepare(const QString& sql);
    void bindValue(const QString& name, const QVariant& value);
    void bindValue(int position, const QVariant& value);
    void clearBindings();

    // Executes; for a SELECT opens the cursor. Returns the affected-row count for DML
    // (0 for a SELECT).
    int exec();
    // Prepare + bind (name → value) + exec in one call.
    int exec(const QString& sql, const QVariantMap& params = {});
    // Executes the prepared statement once per row of parameters, all or nothing: in an own
    // transaction committed when all rows succeeded, or under a savepoint of the caller's
    // transaction. Every row must give every parameter. Returns the total of affected rows.
    qint64 execBatch(const QVector<QVariantMap>& rows);
    qint64 execBatch(const QVector<QVector<QVariant>>& positionalRows);

    // Cursor access after exec() of a SELECT.
    bool next(); // fetches one row from the server
    QVariant value(int column) const;
    QVariant value(const QString& column) const; // case-insensitive
    bool isNull(int column) const;
    const QVector<Column>& columns() const;
    int columnIndex(const QString& name) const;
    bool isSelect() const;

    // Fetches all remaining rows into a row set.
    RowSet fetchAll();
    // Fetches at most n further rows (fetch on demand); an empty result means the end.
    QVector<QVector<QVariant>> fetchMore(int n);
    bool atEnd() const;

    // Closes the cursor; commits the query's own transaction if it has one.
    void close();

    // One-shot helpers on a connection.
    static RowSet select(Connection& conn, const QString& sql, const QVariantMap& params = {});
    static QVariant scalar(Connection& conn, const QString& sql, const QVariantMap& params = {});

    struct Impl; // statement handle, parameters and the transaction in use

private:
    std::unique_ptr<Impl> d;
};

// Splits "a :p1 b ':x' :P1" into positional SQL ("a ? b ':x' ?") and the upper-case names
// ["P1", "P1"]; strings, quoted identifiers and comments are left alone, and so is procedural
// code: the body of an EXECUTE BLOCK (after its top-level AS) and CREATE/ALTER/RECREATE of
// procedures, functions, triggers and packages, whose :names are their own variables.
struct ParsedSql {
    QString sql;
    QStringList names;
};
ParsedSql parseNamedParameters(const QString& sql);

// True for the values bound as SQL NULL: no value, and Qt's null text, bytes, dates and times (an
// invalid date must not become day 0 of the date encoding).
bool isSqlNull(const QVariant& value);

// The one quoting function for the few places where a value must appear as a literal:
// 'text' with inner single quotes doubled.
QString quoteLiteral(const QString& value);

} // namespace cl::db

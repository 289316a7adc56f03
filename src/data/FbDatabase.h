#pragma once
// The program's own layer over the Firebird client library (legacy ISC API).
//
//   Connection  one attachment (embedded file path, or host/port:path over TCP)
//   Transaction an explicit transaction; destroyed while active, it rolls back
//   Query       one statement with named parameters (:sCode, case-insensitive), fetch on demand
//               or all at once, and array execution over many parameter rows
//
// Values travel as QVariant: null, bool, qlonglong, double, cl::Decimal (NUMERIC/DECIMAL, exact),
// QString (text, UTF-8 on the wire), QDate, QTime, QDateTime, QByteArray (binary BLOB).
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
    void close() noexcept;
    bool isOpen() const;
    const ConnectParams& params() const { return m_params; }

    // Creates a new database file (page size 8192, default character set UNICODE_FSS)
    // and leaves this connection attached to it.
    void create(const ConnectParams& params);

    // Runs DDL or any statement without parameters in its own committed transaction.
    void executeImmediate(const QString& sql);

    // Raw handle for the layer's own classes.
    void* handle();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    ConnectParams m_params;
};

class Transaction {
public:
    enum Mode { ReadWrite, ReadOnly };
    explicit Transaction(Connection& conn, Mode mode = ReadWrite);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback() noexcept;
    bool isActive() const;
    Connection& connection() { return m_conn; }
    void* handle();

private:
    Connection& m_conn;
    uintptr_t m_handle = 0;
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

// One SQL statement. Without an explicit transaction the query runs in its own: a statement
// that changes data commits at once; a SELECT keeps a read-only transaction until close().
class Query {
public:
    explicit Query(Connection& conn);
    Query(Connection& conn, Transaction& tr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Prepares the statement; :name parameters become positional, names case-insensitive.
    void prepare(const QString& sql);
    void bindValue(const QString& name, const QVariant& value);
    void bindValue(int position, const QVariant& value);
    void clearBindings();

    // Executes; for a SELECT opens the cursor. Returns the affected-row count for DML
    // (0 for a SELECT).
    int exec();
    // Prepare + bind (name → value) + exec in one call.
    int exec(const QString& sql, const QVariantMap& params = {});
    // Executes the prepared statement once per row of parameters, in the query's transaction
    // (an own one, committed when all rows succeeded, rolled back if any fails). Returns the
    // total of affected rows.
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

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Splits "a :p1 b ':x' :P1" into positional SQL ("a ? b ':x' ?") and the upper-case names
// ["P1", "P1"]; strings, quoted identifiers and comments are left alone.
struct ParsedSql {
    QString sql;
    QStringList names;
};
ParsedSql parseNamedParameters(const QString& sql);

// The one quoting function for the few places where a value must appear as a literal:
// 'text' with inner single quotes doubled.
QString quoteLiteral(const QString& value);

} // namespace cl::db

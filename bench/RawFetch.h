#pragma once
// The raw side of a read: the client library's own calls, nothing of the program's layer. One
// attachment; each run starts a read-only transaction, prepares the statement, binds its
// parameters, fetches every row into a plain buffer and commits.
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace cl::db {
class Connection;
}

namespace clbench {

class RawFetch {
public:
    RawFetch() = default;
    ~RawFetch();
    RawFetch(const RawFetch&) = delete;
    RawFetch& operator=(const RawFetch&) = delete;

    // attach: "host/port:path"; false with the server's message on failure.
    bool attach(const QString& attach, const QString& user, const QString& password, QString* error);
    // The same database and login as a connection of the program's layer.
    bool attachLike(const cl::db::Connection& conn, QString* error);
    // Rows fetched by `sql` (one '?' bound to `param`); -1 with *error on failure.
    int fetch(const QString& sql, const QString& param, QString* error);
    // Rows fetched by a statement with named parameters (":dDate1" as the program's statements
    // write them), each bound from `params` (any case) as text the engine converts to the
    // parameter's type (dates ISO, booleans as such, decimals exact). Every row's bytes are kept
    // in one buffer. *firstMs: milliseconds to the first `screen` rows (to the end when fewer).
    // -1 with *error on failure.
    // With `stopAtScreen` the statement is closed after the first screen (a first screen timed
    // on its own).
    int fetchAll(const QString& sql, const QVariantMap& params, QString* error, int screen = 0,
                 double* firstMs = nullptr, bool stopAtScreen = false);

    // A statement executed once per row of `rows` (its parameters, named or '?', bound in order
    // from the row's values), prepared once, in one read-write transaction committed at the end
    // (rolled back on the first failure): a bare insert loop. Returns the executions, -1 with
    // *error on failure.
    qint64 execMany(const QString& sql, const QVector<QVector<QVariant>>& rows, QString* error);

    // A read-write transaction (read committed, no wait) that the calls until commit() or
    // rollback() run in, instead of one of their own each; false with *error on failure.
    bool begin(QString* error);
    bool commit(QString* error);
    void rollback();

    // The text columns of the rows the last fetchAll read (CAST a number AS VARCHAR in the
    // statement to have it here), when asked for by keepText(true) before it.
    void keepText(bool keep) { m_keepText = keep; }
    const QVector<QVector<QByteArray>>& texts() const { return m_texts; }

    // Ends the attachment; reattach() opens it again with the same login (a cold run closes
    // every attachment to the file before its pages are dropped).
    void detach();
    bool reattach(QString* error);

private:
    struct Param {
        QByteArray text;
        bool isNull = false;
    };
    static Param paramOf(const QVariant& v);
    static bool positional(const QString& sql, const QVariantMap& params, QString* positionalSql,
                           QVector<Param>* values, QString* error);
    // Binds `params` into the described input descriptor (XSQLDA*), the values kept in `storage`.
    static void bind(void* da, const QVector<Param>& params, void* storage);
    int run(const QString& sql, const QVector<Param>& params, QString* error, int screen, double* firstMs,
            bool stopAtScreen = false);

    // The open transaction of begin(), else a fresh one of `tpb`; ends it unless it is begin()'s.
    bool startOwn(const char* tpb, short size, unsigned* tr, QString* error);
    bool endOwn(unsigned* tr, bool commit, QString* error);

    unsigned m_db = 0; // isc_db_handle
    unsigned m_tr = 0; // begin()'s isc_tr_handle
    bool m_keepText = false;
    QVector<QVector<QByteArray>> m_texts;
    QString m_attach, m_user, m_password;
};

} // namespace clbench

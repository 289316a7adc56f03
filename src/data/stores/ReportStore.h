#pragma once
// The print templates of an account set (table Reports): one row per template, named uniquely
// across all kinds, holding the template file whole. The store deals in names and bytes only;
// reading and checking a template is the report engine's business (the printing layer).
#include "data/driver/FbDatabase.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace cl {

// Report kinds (Reports.TYPE) of the bills.
namespace reportkind {
constexpr int Outbound = 0;
constexpr int Inbound = 12;
constexpr int StockTake = 19;
constexpr int Transfer = 20;
constexpr int Labels = 10;
} // namespace reportkind

struct ReportEntry {
    QString name;
    bool visible = true;
    int orderNo = 0;
    int kind = 0;
};

class ReportStore {
public:
    // The longest template name the table keeps (REPORTNAME VARCHAR(500)).
    static constexpr int MaxNameLength = 500;

    explicit ReportStore(db::Connection& conn) : m_conn(conn) {}

    // The templates of a kind by ORDERNO (then name); hidden ones only with `withHidden`.
    QVector<ReportEntry> list(int kind, bool withHidden) const;
    // Any template of the kind at all, hidden ones included.
    bool hasAny(int kind) const;
    bool exists(const QString& name) const;

    // The stored file of a template; false when there is no such template.
    bool load(const QString& name, QByteArray* bytes) const;
    // Replaces the stored file of an existing template; false when there is none.
    bool save(const QString& name, const QByteArray& bytes);
    // Adds a template (throws db::DbError, e.g. when the name is taken or longer than
    // MaxNameLength). A name longer than that is never found by the lookups above and below.
    void add(int kind, const QString& name, const QByteArray& bytes, int orderNo = 1, bool visible = true);

    // Renames; the new name is trimmed. An empty or unchanged name changes nothing (false); one
    // longer than MaxNameLength throws db::DbError.
    bool rename(const QString& name, const QString& newName);
    bool setOrderNo(const QString& name, int orderNo);
    bool setVisible(const QString& name, bool visible);
    bool remove(const QString& name);

    // Writes the stored file to `path` as a whole (never half written). False with *error.
    bool exportFile(const QString& name, const QString& path, QString* error) const;
    // Reads a file's bytes for an import; false with *error when it cannot be read.
    static bool readFile(const QString& path, QByteArray* bytes, QString* error);

private:
    db::Connection& m_conn;
};

} // namespace cl

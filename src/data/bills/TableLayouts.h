#pragma once
// The columns of a table as the catalogue describes them, read once per database and kept for the
// process: every save checks its column names against them, and a bill window makes a store per
// action, so reading them each time would cost a request or two per save on a network.
#include <QSet>
#include <QString>
#include <QStringList>

namespace cl::db {
class Connection;
}

namespace cl::bills {

struct TableLayout {
    QStringList columns;
    QSet<QString> text; // CHAR and VARCHAR columns
};

// The layout of `table` in the connection's database; read again when `needed` names a column the
// kept layout lacks (one added since). Throws db::DbError when the table does not exist.
TableLayout tableLayout(db::Connection& conn, const QString& table, const QStringList& needed = {});

} // namespace cl::bills

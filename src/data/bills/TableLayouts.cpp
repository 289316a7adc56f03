/*
 * Reads a table's columns, and which of them are text, from the Firebird system catalogue. The
 * result is kept per server, database and table for the life of the process. tableLayout answers
 * from that store under a mutex and reads the catalogue again only when a needed column is
 * missing. The catalogue read runs outside the lock.
 */
#include "data/bills/TableLayouts.h"

#include "data/driver/FbDatabase.h"

#include <QHash>
#include <QMutex>

namespace cl::bills {

namespace {

TableLayout readLayout(db::Connection& conn, const QString& table) {
    TableLayout layout;
    db::Query q(conn);
    // Field types 14 and 37 are CHAR and VARCHAR.
    q.exec(QStringLiteral("SELECT TRIM(R.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS R "
                          "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                          "WHERE R.RDB$RELATION_NAME=:sTable"),
           {{QStringLiteral("sTable"), table}});
    while (q.next()) {
        layout.columns << q.value(0).toString();
        const int type = q.value(1).toInt();
        if (type == 14 || type == 37) layout.text.insert(layout.columns.last());
    }
    q.close();
    // No rows means the catalogue has no such table, so an error is thrown instead of storing an
    // empty layout.
    if (layout.columns.isEmpty()) throw db::DbError(QStringLiteral("数据表不存在：") + table);
    return layout;
}

} // namespace

TableLayout tableLayout(db::Connection& conn, const QString& table, const QStringList& needed) {
    static QMutex mutex;
    static QHash<QString, TableLayout> kept;
    // Server and database are part of the key, so the same table name in two databases keeps two
    // layouts.
    const QString key = conn.params().server + QLatin1Char('|') + conn.params().database + QLatin1Char('|') + table;
    {
        QMutexLocker lock(&mutex);
        auto it = kept.constFind(key);
        if (it != kept.constEnd()) {
            bool complete = true;
            for (const QString& n : needed)
                complete = complete && it->columns.contains(n);
            // For example, a kept layout without ISOVER, asked for with needed = {"ISOVER"}, falls
            // through and is read again.
            if (complete) return *it;
        }
    }
    const TableLayout layout = readLayout(conn, table);
    QMutexLocker lock(&mutex);
    // Two threads missing at once both read; the later insert replaces the earlier one.
    kept.insert(key, layout);
    return layout;
}

} // namespace cl::bills

/*
 * Wraps an unordered row query as a derived table, unioned with a NULL branch that yields no row,
 * so the GROUP BY sorts only that table's columns; the parameters of `rows` are carried over.
 */
#include "data/queries/GroupedSource.h"

#include <QStringList>

namespace cl::queries {

db::Select groupedOver(const db::Select& rows, int columnCount, const QString& alias, const QString& columns,
                       const QString& groupBy) {
    QStringList nothing;
    for (int i = 0; i < columnCount; ++i)
        nothing << QStringLiteral("NULL");
    db::Select q(columns, QStringLiteral("(") + rows.sql() + QStringLiteral(" UNION ALL SELECT ") +
                              nothing.join(QStringLiteral(", ")) +
                              QStringLiteral(" FROM RDB$DATABASE WHERE 1 = 0) ") + alias);
    q.bindValues(rows.params());
    q.groupBy(groupBy);
    return q;
}

} // namespace cl::queries

#pragma once
// Totals over a narrow source. The engine groups by sorting, and the records it sorts carry
// every column the grouped tables read, at their declared widths: for bill lines joined with
// their headers that is both bill numbers, the codes and the join's other keys, several
// kilobytes a line. Given as a derived table behind an empty UNION ALL branch, the lines become a
// source of their own, and only the columns they select are sorted.
#include "data/driver/SelectQuery.h"

#include <QString>

namespace cl::queries {

// "SELECT <columns> FROM (<rows> UNION ALL <no row>) <alias> GROUP BY <groupBy>" with the values
// bound to `rows`. `rows` selects `columnCount` columns and has no order.
db::Select groupedOver(const db::Select& rows, int columnCount, const QString& alias, const QString& columns,
                       const QString& groupBy);

} // namespace cl::queries

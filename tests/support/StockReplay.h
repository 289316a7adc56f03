#pragma once
// The stock a test expects: audits and cancels of bills replayed through the stock movement rule,
// line by line in number order and row by row in the rule's order, on a map of its own; and the
// stock rows an account set holds, read into the same form for comparison.
#include "core/StockRule.h"
#include "data/bills/BillStore.h"

#include <QMap>
#include <QPair>
#include <QString>

namespace cl {
class Tdm;
}

namespace cltest {

using StockKey = QPair<QString, QString>; // warehouse, product code (trimmed, as the rows are keyed)
using StockMap = QMap<StockKey, cl::StockState>;

// Applies the audit or cancel of `bill` to `into`. False, with `into` untouched and the reason in
// `why`, when the store must refuse it: a line with a product but no warehouse to move, or a value
// out of range.
bool replayBill(const cl::bills::Bill& bill, cl::StockDirection direction, StockMap& into, QString* why);

// Every STOCKINFO row of the connection's account set.
StockMap storedStock(cl::Tdm& dm);

// "quantity@price" ("NULL" for no price), "none" for a missing row.
QString showStock(const cl::StockState& s);

// One line per row where the two maps differ; empty when they agree.
QStringList stockDifferences(const StockMap& stored, const StockMap& expected);

} // namespace cltest

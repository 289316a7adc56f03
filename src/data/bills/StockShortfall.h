#pragma once
// The stock check of iStockTip: a bill that issues goods (an outbound bill from its warehouse, a
// transfer from its issuing warehouse) is short when, summed per product over all its lines, it
// takes out more than the warehouse's stock row holds (an empty quantity counts as 0). A product
// without a stock row in that warehouse is not short: the audit creates the row, negative.
//
// The bill store checks a bill as it is stored, inside the operation's transaction: after a save
// has written the lines, and after an audit has read and locked the stock rows, so the audit sees
// what other clients committed before it. A refused operation applies nothing and throws
// StockShortfall; the caller asks the operator (or prints the shortfall) and may run the operation
// again with the shortfall allowed (BillStore::allowShortfall).
#include "core/Decimal.h"
#include "core/StockRule.h"

#include <QString>
#include <QVector>
#include <stdexcept>

namespace cl::db {
class Connection;
}

namespace cl::bills {

// One product the bill takes out of a warehouse beyond its stock.
struct StockShortage {
    QString warehouse, code, name; // the product's name as on its first line
    Decimal stock, quantity;       // the stock row's quantity; the bill's total for the product
    bool operator==(const StockShortage& o) const {
        return warehouse == o.warehouse && code == o.code && name == o.name && stock == o.stock &&
               quantity == o.quantity;
    }
};

// Thrown by the bill store when a save or an audit was refused for a shortfall; nothing was
// stored or applied.
class StockShortfall : public std::runtime_error {
public:
    explicit StockShortfall(QVector<StockShortage> shortages);
    const QVector<StockShortage>& shortages() const { return m_shortages; }

private:
    QVector<StockShortage> m_shortages;
};

// Whether bills of the kind take goods out of a warehouse (outbound and transfer).
bool issuesStock(BillKind kind);

// The shortages of the stored bill in product order of first appearance, read by one statement
// in the connection's current unit of work. None for kinds that issue nothing, a bill without
// its warehouse, or a transfer within one warehouse (it moves nothing in the end).
QVector<StockShortage> billShortages(db::Connection& conn, BillKind kind, const QString& billCode);

// "商品名称：螺丝刀，当前库存：30.00，本单出库数量：31.00", the numbers in `countFormat`.
QString shortageDetail(const StockShortage& shortage, const QString& countFormat);

} // namespace cl::bills

#include "core/StockRule.h"

#include <stdexcept>

namespace cl {

std::vector<StockRow> stockRows(BillKind kind) {
    if (kind == BillKind::Transfer) return {StockRow::Receiving, StockRow::Issuing};
    return {StockRow::BillWarehouse};
}

namespace {

bool rowBelongs(BillKind kind, StockRow row) {
    const bool transfer = kind == BillKind::Transfer;
    return transfer ? row != StockRow::BillWarehouse : row == StockRow::BillWarehouse;
}

// +1 when the row receives goods on audit, -1 when it gives them.
int auditSign(BillKind kind, StockRow row) {
    switch (kind) {
    case BillKind::Outbound:
        return -1;
    case BillKind::Inbound:
    case BillKind::StockTake:
        return +1;
    case BillKind::Transfer:
        return row == StockRow::Receiving ? +1 : -1;
    }
    return 0;
}

} // namespace

bool movesCost(BillKind kind, StockRow row) {
    return kind == BillKind::Inbound || (kind == BillKind::Transfer && row == StockRow::Receiving);
}

StockState moveStock(BillKind kind, StockRow row, StockDirection direction, const StockLine& line,
                     const StockState& before) {
    if (!rowBelongs(kind, row)) throw std::invalid_argument("stock row does not belong to this bill kind");

    const bool audit = direction == StockDirection::Audit;
    const bool adds = (auditSign(kind, row) > 0) == audit;
    const Decimal q = before.exists ? before.quantity : Decimal();
    const Decimal n = adds ? q + line.quantity : q - line.quantity;

    StockState after;
    after.exists = true;
    after.quantity = n;
    after.price = before.exists ? before.price : std::nullopt;
    if (!movesCost(kind, row)) return after;

    // Goods arriving onto stock that is gone or oversold bring their own cost: averaging with a
    // negative quantity gives a meaningless (often negative) cost.
    const bool fresh = audit ? (q.isZero() || q.isNegative()) : q.isZero();
    if (fresh) {
        after.price = line.unitCost;
    } else if (!n.isZero()) {
        const Decimal p = after.price.value_or(Decimal());
        const Decimal value = p * q;
        const Decimal average = (audit ? value + line.amount : value - line.amount) / n;
        if (!average.isNegative()) after.price = average; // a cost below zero is never taken
    }
    return after;
}

} // namespace cl

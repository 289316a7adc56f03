#pragma once
// How auditing a bill, or cancelling its audit, moves the stock on hand.
//
// Stock is kept per warehouse and product: the quantity on hand and the average cost price of one
// unit. Only audits and audit cancellations move it; saving, editing and deleting drafts never do.
// Each line of a bill, in line order, moves one row, or two for a transfer:
//
//   bill kind    row (warehouse of the header)   audit: quantity, cost   cancel: quantity, cost
//   outbound     the bill's warehouse            q - l, unchanged        q + l, unchanged
//   inbound      the bill's warehouse            q + l, average +m       q - l, average -m
//   transfer     receiving warehouse, first      q + l, average +m       q - l, average -m
//                issuing warehouse, second       q - l, unchanged        q + l, unchanged
//   stock-take   the bill's warehouse            q + d, unchanged        q - d, unchanged
//
// q is the row's quantity before the line (0 when the row is missing), l the line's quantity and d
// a stock-take line's difference (counted minus book quantity at counting time, negative for a
// loss): a stock-take adjusts the stock by what the count found, whatever the stock is when the
// bill is audited, rather than overwriting it with the counted quantity. A missing row is created.
// Nothing checks that the stock suffices: quantities may go negative, and an outbound line for a
// product never stocked in the warehouse creates a row with quantity -l.
//
// A row may have no cost price: a row first created by a movement that does not value goods
// (outbound, the issuing side of a transfer, stock-take) has none until goods with a cost arrive.
//
// Moving-average cost, with n the new quantity, p the row's cost (0 when it has none), m the
// line's amount and j the line's unit cost (inbound: the price after discount; transfer: the unit
// price):
//   audit onto q <= 0, cancel from q = 0:  j
//   otherwise, n != 0:  (p * q + m) / n on audit, (p * q - m) / n on cancel; when that comes out
//                       below zero the row keeps its cost (or keeps having none)
//   otherwise:          p (the row keeps its cost, or keeps having none)
// So no row ever gets a cost below zero: goods received onto an oversold row (issue 5 from an
// empty row, receive 3 for 30) are valued at their own unit cost (-2 at 10.0000), where averaging
// with the negative quantity would give (0 * -5 + 30) / -2 = -15.
// Every value is a four-decimal Decimal: p * q and the quotient are each rounded to four places,
// to nearest with ties to even. So 10 at 5.0000 plus 10 for 70.00 gives 20 at 6.0000, and
// cancelling that gives back 10 at (6 * 20 - 70) / 10 = 5.0000. A cancel restores the earlier
// cost exactly only when nothing was lost to rounding: 1 at 5.0000 plus 2 for 2.00 gives 3 at
// 2.3333, and cancelling it leaves 1 at 4.9999.
//
// Callers (the bill store's audit and cancel, a replay that recomputes stock from the audited
// bills) apply one line at a time: for each row of stockRows(kind), in that order, read the row's
// current state, compute moveStock and write the result before reading the next row.
// Arithmetic errors raised by Decimal (values out of range) propagate to the caller.
#include "core/Decimal.h"

#include <optional>
#include <vector>

namespace cl {

enum class BillKind { Outbound, Inbound, Transfer, StockTake };
enum class StockDirection { Audit, Cancel };

// Which header warehouse names the stock row a line moves.
enum class StockRow {
    BillWarehouse, // the warehouse of an outbound, inbound or stock-take bill
    Receiving,     // a transfer's receiving warehouse
    Issuing,       // a transfer's issuing warehouse
};

// One warehouse/product stock row as it is before or after a movement.
struct StockState {
    bool exists = false;          // false: no row yet (quantity counts as 0)
    Decimal quantity;             // quantity on hand
    std::optional<Decimal> price; // average cost of one unit; nullopt: the row has no cost value
};

// The values of a bill line that move stock.
struct StockLine {
    Decimal quantity; // l; for a stock-take line its difference d
    Decimal unitCost; // j: inbound price after discount, transfer unit price; unused otherwise
    Decimal amount;   // m: the line's amount; unused by outbound and stock-take lines
};

// The rows one line of a bill moves, in the order they must be read and written.
std::vector<StockRow> stockRows(BillKind kind);

// Whether the movement on that row recomputes the average cost (else the cost is left as it is).
bool movesCost(BillKind kind, StockRow row);

// The state of `row` after one line of a bill of `kind` is audited or cancelled, given its state
// `before`. The result always exists. Throws std::invalid_argument when `row` is not one of
// stockRows(kind).
StockState moveStock(BillKind kind, StockRow row, StockDirection direction, const StockLine& line,
                     const StockState& before);

} // namespace cl

#pragma once
// A bill's audit or cancel as a fixed handful of requests to the server, whatever its length.
//
// One statement turns the header's state (the guard), reads the header, the moving lines and every
// stock row they touch, the rows locked warehouse by warehouse in name order and product by
// product in code order (so two bills sharing rows take their locks in the same order); it
// returns numbers only (a line's product is named by the first line number of that product), so
// the whole answer arrives in one fetch. The stock rule then runs here in C++ over those states in
// line order, and the results are written as values in blocks of up to kStockBatchRows rows (the
// rows of a block as one bound text parameter of fixed-width fields), all blocks one prepared
// statement. Product codes and descriptive text go from the bill's own line
// rows to the stock rows on the server, never through the client.
#include "core/StockRule.h"

#include <QString>

namespace cl::db {
class Connection;
}

namespace cl::bills {

// Stock rows written by one request (the block's text parameter stays under 32,000 characters).
constexpr int kStockBatchRows = 600;

struct StockMove {
    BillKind kind = BillKind::Outbound;
    QString billCode;
    StockDirection direction = StockDirection::Audit;
    // The guard: the header columns set (block variables: BC the number, MAN the operator, e.g.
    // "ISSH=TRUE, SHMAN=:MAN") and the state the header must be in (" AND ISSH=TRUE").
    QString guardSet, guardState;
    QString man;
    // Also write ISOVER: settled when the amount received equals the amount receivable.
    bool settle = false;
    // Refuse with StockShortfall, once the stock rows are read and locked, when the bill takes
    // more out of its issuing warehouse than the stock there holds (StockShortfall.h).
    bool refuseShortfall = false;
};

// Runs the move in the connection's unit of work. False when the guard changed no row: nothing
// was applied and the caller explains why. Throws db::DbError (or DecimalError) on failure, and
// StockShortfall when refused for a shortfall (one request more, made only when asked to check).
bool applyStockMove(db::Connection& conn, const StockMove& move);

} // namespace cl::bills

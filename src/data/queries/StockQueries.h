#pragma once
// The stock rows (STOCKINFO, one per warehouse and product) as the stock view lists and maintains
// them: the list statement with its filters, the alert counts, and the maintenance commands
// (cost price by hand, from the preset purchase price, from the last inbound price; quantities
// recomputed from the audited bills; deleting a row no bill refers to).
//
// Every value travels as a bound parameter; prices are computed in C++ (cl::Decimal) and bound.
// Each command runs in one unit of work: a batch changes all its rows or none.
#include "core/Decimal.h"
#include "data/driver/SelectQuery.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace cl {
class Tdm;

namespace stock {

// One stock row's key, as the list shows it (trimmed).
struct StockKey {
    QString ckName, spCode;
};

// What the stock list is narrowed to. Empty members add nothing.
struct StockFilter {
    QString warehouse;      // CKNAME equal to this
    QVector<int> classIds;  // product classes (a class with all its sub-classes)
    QString searchField;    // a caption of searchFields() ("商品编码", ...)
    QString searchText;     // compared with that column, letters in either case
    bool exact = false;     // equal instead of "contains"
    bool hideZero = false;  // the iShowZero setting: rows with quantity 0 are left out
    bool inUseOnly = false; // the SpState setting: products not in use are left out
};

// The captions of the search field chooser, in the order shown.
const QStringList& searchFields();
// The column a search caption compares ("b.SPCODE", ...); empty for an unknown caption.
QString searchColumn(const QString& caption);

// The stock list, in this order: code, name, model, unit, warehouse, quantity, average cost, the
// stock value SPMONEY, barcode, brand, colour, the product's pinyin initials, limits, state and
// note. The statement gives SPMONEY empty; stockList fills it in.
db::Select stockListQuery(const StockFilter& filter);

// What a stock value cell holds when quantity × cost is beyond the range of a value.
const QString& valueOutOfRangeMark();
// The stock value of a row: quantity × cost as a Decimal rounded to four places, ties to even;
// null when either is empty; valueOutOfRangeMark() when the product does not fit.
QVariant stockValue(const QVariant& quantity, const QVariant& cost);
// The rows of stockListQuery(filter), all of them, with SPMONEY computed.
db::RowSet stockList(db::Connection& conn, const StockFilter& filter);

// The warehouses for the warehouse chooser, in the order the table returns them.
QStringList warehouseNames(Tdm& dm);

// Net quantity per warehouse and product over all audited bills (CKNAME, SPCODE, SPQTY):
// inbound lines add, outbound lines subtract, transfers add to the receiving and subtract from
// the issuing warehouse, stock-take lines add their difference.
QString recomputeQuantitiesSql();

// The alert counts of the stock view's summary.
struct AlertCounts {
    int negative = 0;   // quantity below 0
    int aboveUpper = 0; // quantity above a non-zero upper limit
    int belowLower = 0; // quantity below a non-zero lower limit
};
// Counts one row into the summary (empty values count as 0).
void countAlert(AlertCounts& counts, const QVariant& qty, const QVariant& low, const QVariant& high);

// One stock row whose quantity a recompute changed.
struct QuantityChange {
    StockKey key;
    Decimal before, after;
};

class StockStore {
public:
    explicit StockStore(Tdm& dm);

    // Sets the cost price of one stock row; false when the row does not exist.
    bool setCost(const StockKey& key, Decimal price);
    // The product's preset purchase price (ZLSPINFO.SPINPRICE); empty when none is set or the
    // product does not exist.
    std::optional<Decimal> presetPrice(const QString& spCode);
    // The price after discount on the most recently entered audited inbound bill of the product
    // into the warehouse; empty when there is none.
    std::optional<Decimal> lastInboundPrice(const StockKey& key);

    // The cost price of the rows from the product's preset purchase price (a product without
    // one gets an empty cost), in one unit of work. Returns the number of rows changed.
    int setCostsToPreset(const QVector<StockKey>& keys);
    // The cost price of the rows from their last inbound price; rows without an audited inbound
    // bill are left as they are. One unit of work; returns the number of rows changed.
    int setCostsToLastInbound(const QVector<StockKey>& keys);

    // Sets every stock row that has audited movements to the quantity the audited bills imply;
    // rows without movements keep theirs and no row is created. Returns the rows whose quantity
    // changed, in key order.
    //
    // The bills are read and the rows written in one snapshot transaction that holds the stock
    // table reserved: it starts once no audit or cancel has uncommitted stock changes, and an audit
    // or cancel of another client waits for it to end and then moves the recomputed rows. So no
    // audit is ever overwritten by quantities read before it. A conflict nevertheless reported by
    // the database makes the whole recompute start again (a few times) before it fails, changing
    // nothing.
    QVector<QuantityChange> recomputeQuantities();

    // Called inside the recompute after the bills are read and before any row is written (a test
    // commits another client's audit there).
    void setAfterReadHook(std::function<void()> hook) { m_afterRead = std::move(hook); }

    // True when any bill (audited or not) has a line of the product in the warehouse (outbound,
    // inbound, stock-take, transfer in either direction).
    bool isReferenced(const StockKey& key);
    // Deletes the stock row unless a bill refers to it (checked in the same unit of work).
    // False when refused; true when deleted (or already gone).
    bool deleteUnreferenced(const StockKey& key);

private:
    std::optional<Decimal> lastInboundPrice(db::Connection& conn, const StockKey& key);
    template <class Work> auto withStockReserved(Work work);
    Tdm& m_dm;
    std::function<void()> m_afterRead;
};

} // namespace stock
} // namespace cl

#pragma once
// What the bill window reads besides the bill itself, and how product data becomes line cells.
// No widgets. Bills are written only through the bill store (data/bills/BillStore.h); the reads
// here are of the product master, the stock rows and the warehouse list, values bound as
// parameters.
#include "core/BillLines.h"
#include "core/BillLinesLayout.h"
#include "core/Decimal.h"
#include "data/stores/Pickers.h"
#include "data/bills/BillStore.h"

#include <QMap>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <optional>

namespace cl {
class Tdm;
struct SysSettings;
namespace db {
class Connection;
}

namespace billform {

// Products are handed over as the pickers read them.
using pickers::PickedProduct;

// A product's stock in one warehouse: 0 and 0 when there is no stock row (or no value).
struct StockAmounts {
    Decimal qty, price;
};

// Active products (SPSTATE true) whose barcode is the trimmed `barcode` (letters in either case),
// by product code.
QVector<PickedProduct> productsByBarcode(db::Connection& conn, const QString& barcode);
// One product by its code (trimmed): the code as stored, else the first whose code differs only
// in the case of its letters; nullopt when none.
std::optional<PickedProduct> productByCode(db::Connection& conn, const QString& code);
// The stock row of a product in a warehouse (both trimmed).
StockAmounts stockOf(db::Connection& conn, const QString& warehouse, const QString& code);
// Names of the warehouses in use, in the order the database returns them.
QStringList warehouseNames(db::Connection& conn);

// The bill kind's type text ("CK", "RK", "DB", "PD").
QString billTypeOf(BillKind kind);

// The cells a product puts into a line (column -> text; columns 1 to 7 always; numbers written
// out in full, so that the cells hold them exactly). From the picker
// the unit price follows the iOutPriceInCos / iInPriceInCos settings; from a scanned barcode
// outbound and inbound lines take the product's preset price whatever the settings say.
// Outbound/inbound: 8 price, 9 "1", 10 "1", 11 copy of 8, 13 note, 14 cost snapshot;
// transfer: 8 price (as inbound), 9 "1", 11 note; stock-take: 8 stock quantity, 9 and 10 emptied,
// 11 note.
enum class ProductSource { Picker, Barcode };
QMap<int, QString> productCells(BillKind kind, const PickedProduct& product, const StockAmounts& stock,
                                const SysSettings& settings, ProductSource source);

// The lines the bill store receives: every row of the grid that is stored (code and amount, for
// stock-take code and difference, not blank), in row order, with the cells' values. A number cell
// without a value (text that is not a number) throws DecimalError naming the row and column.
QVector<bills::BillLine> storedLines(BillKind kind, const BillLines& lines);

} // namespace billform
} // namespace cl

namespace cl::billform {
// The cells of a stored line for an edited or viewed bill: the stored values exactly (column 0
// the line number); the grid shows them in the display formats.
QMap<int, QString> storedLineCells(BillKind kind, const bills::BillLine& line);
// A text column of a stored header, trimmed (empty when missing).
QString textValue(const QVariantMap& header, const char* column);
// A stored number as the header holds it; a missing or unreadable value counts as 0.
Decimal decimalValue(const QVariant& v);
// A total as a box shows it, read strictly for the store: text that is not a number throws
// DecimalError naming the text and the box's `label`.
Decimal strictTotal(const QString& text, const QString& label);
} // namespace cl::billform

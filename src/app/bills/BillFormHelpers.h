#pragma once
// What the bill forms share beside the base window: the stock question asked when a bill takes
// more goods out of a warehouse than it holds (outbound and transfer bills), and how a stored
// warehouse name is shown in a warehouse combo (transfer and stock-take bills).
#include "core/Decimal.h"

#include <QString>
#include <functional>

class TComboBox;

namespace cl {
class Tdm;
class BillLines;

namespace billform {

// A line whose quantity exceeds the product's stock in the warehouse.
struct StockShortage {
    QString code, name;
    Decimal stock, quantity;
};

// The question asked for a line whose quantity exceeds the stock: the sentence naming the product
// code, then a line with the product's name, its stock and the line's quantity (quantity format).
QString stockQuestionText(const QString& productCode);
QString stockQuestionText(const StockShortage& shortage, const QString& countFormat);

// The stock question of an outbound bill. For every line with a product code and a quantity, in
// row order: a shortage (the warehouse has a stock row for the product holding less than the
// line's quantity; a product without a stock row there is not one) calls `ask` with the product
// code as the cell holds it; false from `ask` stops the check. Each line is checked on its own,
// two lines of one product are not added up. Returns false when the operator declined. A quantity
// that is not a number throws DecimalError naming the line.
bool confirmOutboundStock(Tdm& dm, const BillLines& lines, const QString& warehouse,
                          const std::function<bool(const StockShortage& shortage)>& ask);

// The stock question as the save asks it: nothing when iStockTip is off; otherwise
// confirmOutboundStock asking the operator yes or no per short line. A failure (a quantity that is
// not a number, a database error) is shown as a warning and stops the save like a "no".
bool askOutboundStock(Tdm& dm, const BillLines& lines, const QString& warehouse);

// A stored warehouse name into a warehouse combo (filled already); a warehouse no longer in use
// still shows as stored. An empty name leaves the combo without a choice.
void showStoredWarehouse(TComboBox* combo, const QString& name);

} // namespace billform
} // namespace cl

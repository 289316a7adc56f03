#pragma once
// "商品出库单", the outbound bill: goods issued from a warehouse, typically sold to a customer.
// BILLTYPE "CK" in BUSBILL / BUSBILL_2, numbers "CK." + date + "-" + five digits.
//
//   TfrmSXCHBill f(this);
//   f.AddRecord();            // or EditRecord(number) / ViewRecord(number)
//
// The window is the partner bill of the shared outbound/inbound form with these outbound points:
//   - captions "新建出库单" / "编辑出库单" / "查看出库单", labels "发货仓库", "出库类型" (type list
//     11), "应收金额", "收款金额", "经  手  人"; "更多" offers "从入库单中选择" (lines of an inbound
//     bill with their stored cost snapshot);
//   - a line's price comes from the product's preset outbound price (or, with iOutPriceInCos, the
//     stock cost), its hidden cost snapshot (column 14, stored as SPINPRICE, SPINMONEY = quantity
//     x SPINPRICE) is the issuing warehouse's average cost when the product was put on the line;
//   - the product picker shows the stock of the clicked product in the issuing warehouse;
//   - with iStockTip on, saving asks for every line whose quantity exceeds the stock in the
//     issuing warehouse whether to go on ("否" stores nothing);
//   - the audit takes the quantities off the stock and leaves the average cost as it is; the bill
//     is settled (ISOVER) when the amount received equals the amount receivable.
#include "app/bills/UnitBusBillForm.h"

#include <functional>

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

} // namespace billform
} // namespace cl

class TfrmSXCHBill : public TfrmBusBillForm {
    Q_OBJECT
public:
    explicit TfrmSXCHBill(QWidget* parent = nullptr);

    // The texts and differences of the outbound kind.
    static cl::BusBillTexts outboundTexts();

protected:
    // The stock question (iStockTip), after the shared validation.
    bool checkBillMore() override;
};

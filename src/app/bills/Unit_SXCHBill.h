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
//   - with iStockTip on, saving and auditing ask whether to go on when the bill's total of a
//     product exceeds its stock in the issuing warehouse (the bill store's check; "否" stores or
//     applies nothing);
//   - the audit takes the quantities off the stock and leaves the average cost as it is; the bill
//     is settled (ISOVER) when the amount received equals the amount receivable.
#include "app/bills/UnitBusBillForm.h"

class TfrmSXCHBill : public TfrmBusBillForm {
    Q_OBJECT
public:
    explicit TfrmSXCHBill(QWidget* parent = nullptr);

    // The texts and differences of the outbound kind.
    static cl::BusBillTexts outboundTexts();
};

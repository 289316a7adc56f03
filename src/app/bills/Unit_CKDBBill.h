#pragma once
// "仓库调货单", the warehouse transfer bill: goods moved from an issuing warehouse into a receiving
// one (DBBILL / DBBILL_2, numbers "DB."). No partner, discounts or payment; each line has a unit
// price, a quantity and an amount, and the amount carries the cost into the receiving warehouse.
// Its audit (through the bill store) first adds the line to the receiving warehouse at the
// moving-average cost, then takes it off the issuing warehouse at unchanged cost.
//
//   TfrmCKDBBill bill(parent);
//   bill.AddRecord();              // or EditRecord(number) / ViewRecord(number)
//
// Product entry (picker, typed code, barcode) needs both warehouses, the issuing one first; the
// proposed unit price is the issuing warehouse's cost (iInPriceInCos) or the product's purchase
// price. Amount := price x quantity; typing an amount computes the unit price backwards for that
// row (a quantity of 0 becomes 1; a quantity or amount that is not a number leaves the row as
// typed, and the save names it). Choosing the same warehouse twice is refused at save time.
// With iStockTip on, saving and auditing ask whether to go on when the bill's total of a product
// exceeds its stock in the issuing warehouse (the bill store's check; "否" stores nothing).
#include "app/bills/UnitBaseBillForm.h"

class TfrmCKDBBill : public TfrmBaseBillForm {
    Q_OBJECT
public:
    explicit TfrmCKDBBill(QWidget* parent = nullptr);
    ~TfrmCKDBBill() override;

    static const QString IncompleteLinesText;

    QLabel* lbOutStock = nullptr;
    TComboBox* cbbOutStock = nullptr; // "调出仓库"
    QLabel* lbInStock = nullptr;
    TComboBox* cbbInStock = nullptr; // "调入仓库"
    QLabel* lbSumMoney = nullptr;
    QLineEdit* edtSumMoney = nullptr;
    QLabel* lbSumQty = nullptr;
    QLineEdit* edtSumQty = nullptr;

protected:
    bool CheckBill() override;
    bool NewBill() override;
    void showTotals() override;
    QString moduleName() const override { return QStringLiteral("mmCKDB"); }
    void BillHeader(QVariantMap& header) const override;
    void LoadHeader(const QVariantMap& header) override;
    QString productWarehouse() const override;
    TComboBox* productWarehouseCombo() const override { return cbbOutStock; }
    bool requireWarehouse() override;

private:
    void buildControls();
};

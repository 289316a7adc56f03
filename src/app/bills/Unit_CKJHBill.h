#pragma once
// "商品入库单", the inbound bill: goods received into a warehouse, typically bought from a supplier
// (BUSBILL with BILLTYPE "RK", numbers "RK."). Its audit adds the lines to the receiving
// warehouse's stock at the moving-average cost. Lines come from the product picker, a typed code,
// a barcode or an outbound bill ("从出库单中选择"); a line's cost snapshot is the product's
// purchase price.
//
//   TfrmCKJHBill bill(parent);
//   bill.AddRecord();              // or EditRecord(number) / ViewRecord(number)
#include "app/bills/UnitBusBillForm.h"

class TfrmCKJHBill : public TfrmBusBillForm {
    Q_OBJECT
public:
    explicit TfrmCKJHBill(QWidget* parent = nullptr);

    // The texts and differences of the inbound kind.
    static cl::BusBillTexts inboundTexts();
};

#pragma once
// "仓库盘点管理": the register of stock-take bills (PDBILL / PDBILL_2); the bill window is the
// stock-take bill, captions are those of PDBILL (no flag), rights module "mmCKPD". Each line shows
// the book quantity at counting, the counted quantity and the difference the audit applies.
#include "app/registers/UnitBillRegister.h"

class TfrmKCPD : public TfrmBillRegister {
    Q_OBJECT
public:
    explicit TfrmKCPD(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());
    static cl::RegisterTexts stockTakeTexts();
};

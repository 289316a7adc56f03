#pragma once
// "仓库调货管理": the register of warehouse transfer bills (DBBILL / DBBILL_2); the bill window is
// the transfer bill, captions are those of DBBILL (no flag), rights module "mmCKDB". No bill type,
// partner or settlement: the list is searched by date, one column and the audit state only.
#include "app/registers/UnitBillRegister.h"

class TfrmCKDB : public TfrmBillRegister {
    Q_OBJECT
public:
    explicit TfrmCKDB(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());
    static cl::RegisterTexts transferTexts();
};

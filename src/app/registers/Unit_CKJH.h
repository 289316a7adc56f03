#pragma once
// "入库单据管理": the register of inbound bills (BUSBILL with BILLTYPE 'RK'); the bill window is
// the inbound bill, captions are those of BUSBILL with the flag CKJH, rights module "mmCKJH".
#include "app/registers/UnitBillRegister.h"

class TfrmCKJH : public TfrmBillRegister {
    Q_OBJECT
public:
    explicit TfrmCKJH(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());
    static cl::RegisterTexts inboundTexts();
};

#pragma once
// "出库单据管理": the register of outbound bills (BUSBILL with BILLTYPE 'CK'); the bill window is
// the outbound bill, captions are those of BUSBILL with the flag SXCH, rights module "mmSXCH".
#include "app/registers/UnitBillRegister.h"

class TfrmSXCH : public TfrmBillRegister {
    Q_OBJECT
public:
    explicit TfrmSXCH(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());
    static cl::RegisterTexts outboundTexts();
};

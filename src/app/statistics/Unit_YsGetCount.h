#pragma once
// "应收款统计" and "应付款统计": per partner, what the audited outbound (inbound) bills dated in
// the range were worth, the discounts, the amount due, the amount received (paid) and the amount
// still open; an empty received amount counts as 0. One filter: the partner, chosen in the
// partner selection window (typing is discarded). Prints btNotGetMoney / btNotPayMoney.
#include "app/statistics/AccountPageBase.h"

class TfrmYsGetCount : public TfrmAccountQueryPage {
    Q_OBJECT
public:
    explicit TfrmYsGetCount(QWidget* parent = nullptr) : TfrmYsGetCount(cl::BillKind::Outbound, parent) {}
    void RefreshRecord() override;
    void PrintRecord() override;

protected:
    TfrmYsGetCount(cl::BillKind kind, QWidget* parent);

private:
    cl::BillKind m_kind;
};

class TfrmYfGetCount : public TfrmYsGetCount {
    Q_OBJECT
public:
    explicit TfrmYfGetCount(QWidget* parent = nullptr) : TfrmYsGetCount(cl::BillKind::Inbound, parent) {}
};

#pragma once
// "按往来单位统计出库" and "按经手人统计报表": outbound bill header totals (amount, quantity,
// discount, amount due, amount received) per partner or per handler over a date range, with the
// audit-state options and one filter (partner or handler). Bills without lines count. Prints the
// report kinds btKhSum / btEmpSum with the two dates.
#include "app/statistics/AccountPageBase.h"

class TfrmKhSum : public TfrmAccountQueryPage {
    Q_OBJECT
public:
    explicit TfrmKhSum(QWidget* parent = nullptr);
    void RefreshRecord() override;
    void PrintRecord() override;
};

class TfrmEmpSum : public TfrmAccountQueryPage {
    Q_OBJECT
public:
    explicit TfrmEmpSum(QWidget* parent = nullptr);
    void RefreshRecord() override;
    void PrintRecord() override;
};

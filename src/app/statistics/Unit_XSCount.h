#pragma once
// "出库单统计报表" and "入库单统计表": quantities and amounts of outbound (inbound) bill lines over
// a date range, per partner and product, per handler and product, or per product, as "统计类型"
// says; the audit-state options; filters on partner, handler, product columns, product class and
// warehouse. The result's columns come from the statement each time (Chinese names), sized to
// their contents; the two sums have footers. Switching "统计类型" waits for "生成报表".
#include "app/statistics/AccountPageBase.h"

class TComboBox;

class TfrmXSCount : public TfrmAccountQueryPage {
    Q_OBJECT
public:
    explicit TfrmXSCount(QWidget* parent = nullptr) : TfrmXSCount(cl::BillKind::Outbound, parent) {}

    void RefreshRecord() override;

    // The grouping "统计类型" stands for.
    cl::accounts::CountGrouping grouping() const;
    // The filters as they stand.
    cl::accounts::LineFilter lineFilter() const;

    TComboBox* cbbType = nullptr;

protected:
    TfrmXSCount(cl::BillKind kind, QWidget* parent);

private:
    cl::BillKind m_kind;
};

class TfrmCKCount : public TfrmXSCount {
    Q_OBJECT
public:
    explicit TfrmCKCount(QWidget* parent = nullptr) : TfrmXSCount(cl::BillKind::Inbound, parent) {}
};

#pragma once
// "商品利润明细": one row per line of the audited outbound bills in the range whose product is
// still listed, with its amount, the cost recorded on the line and the profit (amount − cost, an
// empty value as 0); filters on the product columns, product class, partner and handler.
// "整张出库单利润统计": one row per audited outbound bill with lines, with the amount due, the
// cost of all its lines and the profit of the bill (due − cost); filters on partner and handler.
// Neither prints.
#include "app/statistics/AccountPageBase.h"

class TfrmSpLR : public TfrmAccountQueryPage {
    Q_OBJECT
public:
    explicit TfrmSpLR(QWidget* parent = nullptr);
    void RefreshRecord() override;
    cl::accounts::LineFilter lineFilter() const;
};

class TfrmBillLRSum : public TfrmAccountQueryPage {
    Q_OBJECT
public:
    explicit TfrmBillLRSum(QWidget* parent = nullptr);
    void RefreshRecord() override;
};

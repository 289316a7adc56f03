/*
 * Declares TfrmMonthSaleBill, a TfrmBaseSaleReport that adds only its constructor.
 */
#pragma once
// Unit_MoneySaleReport_Bill4
#include "app/statistics/UnitBaseSaleReport.h"

class TfrmMonthSaleBill : public TfrmBaseSaleReport {
    Q_OBJECT
public:
    explicit TfrmMonthSaleBill(QWidget* parent = nullptr);
};

/*
 * Declares TfrmYearSaleBill, a TfrmBaseSaleReport that adds only its constructor.
 */
#pragma once
// Unit_YearSaleReport_Bill4
#include "app/statistics/UnitBaseSaleReport.h"

class TfrmYearSaleBill : public TfrmBaseSaleReport {
    Q_OBJECT
public:
    explicit TfrmYearSaleBill(QWidget* parent = nullptr);
};

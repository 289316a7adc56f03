/*
 * Declares TfrmYearSale, a TfrmBaseSaleReport that adds only its constructor.
 */
#pragma once
// Unit_YearSaleReport4
#include "app/statistics/UnitBaseSaleReport.h"

class TfrmYearSale : public TfrmBaseSaleReport {
    Q_OBJECT
public:
    explicit TfrmYearSale(QWidget* parent = nullptr);
};

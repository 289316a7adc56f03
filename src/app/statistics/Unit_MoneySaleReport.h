/*
 * Declares TfrmMonthSale, a TfrmBaseSaleReport that adds only its constructor.
 */
#pragma once
// Unit_MoneySaleReport4
#include "app/statistics/UnitBaseSaleReport.h"

class TfrmMonthSale : public TfrmBaseSaleReport {
    Q_OBJECT
public:
    explicit TfrmMonthSale(QWidget* parent = nullptr);
};

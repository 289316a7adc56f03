/*
 * Declares TfrmDaySaleBill, a TfrmBaseSaleReport that adds only its constructor.
 */
#pragma once
// Unit_DaySaleReport_Bill4
#include "app/statistics/UnitBaseSaleReport.h"

class TfrmDaySaleBill : public TfrmBaseSaleReport {
    Q_OBJECT
public:
    explicit TfrmDaySaleBill(QWidget* parent = nullptr);
};

/*
 * Declares TfrmDaySale, a TfrmBaseSaleReport that adds only its constructor.
 */
#pragma once
// Unit_DaySaleReport4
#include "app/statistics/UnitBaseSaleReport.h"

class TfrmDaySale : public TfrmBaseSaleReport {
    Q_OBJECT
public:
    explicit TfrmDaySale(QWidget* parent = nullptr);
};

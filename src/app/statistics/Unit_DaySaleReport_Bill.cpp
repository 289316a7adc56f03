/*
 * The daily whole-bill sales page: it sums whole bills instead of product lines and shows the bar
 * chart. No print action and no quantity title are set, so it does not print.
 */
#include "app/statistics/Unit_DaySaleReport_Bill.h"

namespace {

TfrmBaseSaleReport::Setup pageSetup() {
    TfrmBaseSaleReport::Setup s;
    s.objectName = QStringLiteral("frmDaySaleBill");
    s.caption = QStringLiteral("每日商品送货统计");
    s.period = cl::sales::Period::Day;
    s.byBill = true;
    s.module = QStringLiteral("mmDaySaleReport");
    s.errorPrefix = QStringLiteral("生成每日送货统计报表错误：");
    s.dateTitle = QStringLiteral("日期");
    s.keysDiscarded = false;
    s.chart = true;
    return s;
}

} // namespace

TfrmDaySaleBill::TfrmDaySaleBill(QWidget* parent) : TfrmBaseSaleReport(pageSetup(), parent) {}

/*
 * The monthly whole-bill sales page: it gives bill sums per month with the bar chart. Its partner
 * and handler combos keep typing, and with no print action set the page does not print.
 */
#include "app/statistics/Unit_MoneySaleReport_Bill.h"

namespace {

TfrmBaseSaleReport::Setup pageSetup() {
    TfrmBaseSaleReport::Setup s;
    s.objectName = QStringLiteral("frmMonthSaleBill");
    s.caption = QStringLiteral("每月商品送货统计");
    s.period = cl::sales::Period::Month;
    s.byBill = true;
    s.module = QStringLiteral("mmMonthSaleReport");
    s.errorPrefix = QStringLiteral("生成每月送货统计报表错误：");
    s.dateTitle = QStringLiteral("月份");
    s.keysDiscarded = false;
    s.chart = true;
    return s;
}

} // namespace

TfrmMonthSaleBill::TfrmMonthSaleBill(QWidget* parent) : TfrmBaseSaleReport(pageSetup(), parent) {}

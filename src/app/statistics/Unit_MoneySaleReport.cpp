/*
 * The monthly per-product sales page: like the daily one, it has the bar chart and its own print
 * report. keysDiscarded is true here, so its partner and handler combos take no typing.
 */
#include "app/statistics/Unit_MoneySaleReport.h"

#include "app/printing/PrintActions.h"

namespace {

TfrmBaseSaleReport::Setup pageSetup() {
    TfrmBaseSaleReport::Setup s;
    s.objectName = QStringLiteral("frmMonthSale");
    s.caption = QStringLiteral("每月商品出库统计");
    s.period = cl::sales::Period::Month;
    s.byBill = false;
    s.module = QStringLiteral("mmMonthSaleReport");
    s.errorPrefix = QStringLiteral("生成每月出库统计报表错误：");
    s.dateTitle = QStringLiteral("月份");
    s.qtyTitle = QStringLiteral("送货总数量");
    s.printAction = cl::PrintMonthSale;
    s.keysDiscarded = true;
    s.chart = true;
    return s;
}

} // namespace

TfrmMonthSale::TfrmMonthSale(QWidget* parent) : TfrmBaseSaleReport(pageSetup(), parent) {}

/*
 * The daily per-product sales page: pageSetup fills the base page's Setup with the daily period,
 * product-line sums, typed partner and handler filters, the bar chart and the daily print report.
 */
#include "app/statistics/Unit_DaySaleReport.h"

#include "app/printing/PrintActions.h"

namespace {

TfrmBaseSaleReport::Setup pageSetup() {
    TfrmBaseSaleReport::Setup s;
    s.objectName = QStringLiteral("frmDaySale");
    s.caption = QStringLiteral("每日商品出库统计");
    s.period = cl::sales::Period::Day;
    s.byBill = false;
    s.module = QStringLiteral("mmDaySaleReport");
    s.errorPrefix = QStringLiteral("生成每日出库统计报表错误：");
    s.dateTitle = QStringLiteral("业务日期");
    s.qtyTitle = QStringLiteral("总送货数量");
    s.printAction = cl::PrintDaySale;
    s.keysDiscarded = false;
    s.chart = true;
    return s;
}

} // namespace

TfrmDaySale::TfrmDaySale(QWidget* parent) : TfrmBaseSaleReport(pageSetup(), parent) {}

/*
 * The yearly per-product sales page: it has no bar chart and uses the yearly print report.
 * keysDiscarded is true, so its partner and handler combos take no typing, as on the monthly page.
 */
#include "app/statistics/Unit_YearSaleReport.h"

#include "app/printing/PrintActions.h"

namespace {

TfrmBaseSaleReport::Setup pageSetup() {
    TfrmBaseSaleReport::Setup s;
    s.objectName = QStringLiteral("frmYearSale");
    s.caption = QStringLiteral("年终出库报表");
    s.period = cl::sales::Period::Year;
    s.byBill = false;
    s.module = QStringLiteral("mmYearSaleReport");
    s.errorPrefix = QStringLiteral("生成年终出库统计报表错误：");
    s.dateTitle = QStringLiteral("年份");
    s.qtyTitle = QStringLiteral("送货总数量");
    s.printAction = cl::PrintYearSale;
    s.keysDiscarded = true;
    s.chart = false;
    return s;
}

} // namespace

TfrmYearSale::TfrmYearSale(QWidget* parent) : TfrmBaseSaleReport(pageSetup(), parent) {}

/*
 * The yearly whole-bill sales page: it gives bill sums per year without the bar chart. Its partner
 * and handler combos keep typing, and with no print action set the page does not print.
 */
#include "app/statistics/Unit_YearSaleReport_Bill.h"

namespace {

TfrmBaseSaleReport::Setup pageSetup() {
    TfrmBaseSaleReport::Setup s;
    s.objectName = QStringLiteral("frmYearSaleBill");
    s.caption = QStringLiteral("年终销售报表");
    s.period = cl::sales::Period::Year;
    s.byBill = true;
    s.module = QStringLiteral("mmYearSaleReport");
    s.errorPrefix = QStringLiteral("生成年终送货统计报表错误：");
    s.dateTitle = QStringLiteral("年份");
    s.keysDiscarded = false;
    s.chart = false;
    return s;
}

} // namespace

TfrmYearSaleBill::TfrmYearSaleBill(QWidget* parent) : TfrmBaseSaleReport(pageSetup(), parent) {}

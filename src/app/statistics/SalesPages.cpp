/*
 * Registers the six period sales pages, a whole-bill page and a product page for each of day,
 * month and year. Each factory is made by a small template from the page class.
 */
#include "app/forms/base/PageRegistry.h"
#include "app/statistics/StatisticsPages.h"
#include "app/statistics/Unit_DaySaleReport.h"
#include "app/statistics/Unit_DaySaleReport_Bill.h"
#include "app/statistics/Unit_MoneySaleReport.h"
#include "app/statistics/Unit_MoneySaleReport_Bill.h"
#include "app/statistics/Unit_YearSaleReport.h"
#include "app/statistics/Unit_YearSaleReport_Bill.h"

namespace cl {

namespace {

// Returns a captureless lambda that builds a new Page under the given parent, so one line per key
// is enough.
template <class Page> PageRegistry::PageFactory page() {
    return [](QWidget* parent) { return new Page(parent); };
}

} // namespace

// Each period entry of the menu has two kinds: "按整单统计" (whole bills) and "按商品统计" (products).
void registerSalesPages(PageRegistry& registry) {
    // Keys are registered in pairs per period, the whole-bill page before the product page.
    registry.registerPage(DaySaleBillPage, page<TfrmDaySaleBill>());
    registry.registerPage(DaySalePage, page<TfrmDaySale>());
    registry.registerPage(MonthSaleBillPage, page<TfrmMonthSaleBill>());
    registry.registerPage(MonthSalePage, page<TfrmMonthSale>());
    registry.registerPage(YearSaleBillPage, page<TfrmYearSaleBill>());
    registry.registerPage(YearSalePage, page<TfrmYearSale>());
}

} // namespace cl

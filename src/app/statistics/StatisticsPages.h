#pragma once
#include "app/forms/base/PageKey.h"

namespace cl {

class PageRegistry;

// The statistics pages: period sales, bill counts, partner and handler summaries, receivables,
// payables and profit.
void registerStatisticsPages(PageRegistry& registry);

// Each group of pages registers itself; registerStatisticsPages calls them all.
void registerSalesPages(PageRegistry& registry);   // period sales by day, month and year
void registerAccountPages(PageRegistry& registry); // counts, summaries, receivables, payables, profit

// Period sales: each period's menu entry opens a submenu of "按整单统计" (whole bills) and
// "按商品统计" (products).
inline constexpr PageKey DaySaleBillPage{"N5"};
inline constexpr PageKey DaySalePage{"N6"};
inline constexpr PageKey MonthSaleBillPage{"N10"};
inline constexpr PageKey MonthSalePage{"N13"};
inline constexpr PageKey YearSaleBillPage{"N19"};
inline constexpr PageKey YearSalePage{"N21"};
// Counts, summaries, receivables, payables and profit.
inline constexpr PageKey OutboundCountPage{"mmXSCount"};
inline constexpr PageKey InboundCountPage{"mmCKCount"};
inline constexpr PageKey PartnerSumPage{"mmkhsum"};
inline constexpr PageKey EmployeeSumPage{"mmEmpSum"};
inline constexpr PageKey ReceivablesPage{"mmYs"};
inline constexpr PageKey PayablesPage{"mmYf"};
inline constexpr PageKey LineProfitPage{"mmSpLR"};
inline constexpr PageKey BillProfitPage{"mmBillLR"};

} // namespace cl

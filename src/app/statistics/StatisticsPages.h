#pragma once

namespace cl {

class PageRegistry;

// The statistics pages: period sales, bill counts, partner and handler summaries, receivables,
// payables and profit.
void registerStatisticsPages(PageRegistry& registry);

// Each group of pages registers itself; registerStatisticsPages calls them all.
void registerSalesPages(PageRegistry& registry);   // period sales by day, month and year
void registerAccountPages(PageRegistry& registry); // counts, summaries, receivables, payables, profit

} // namespace cl

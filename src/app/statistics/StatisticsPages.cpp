#include "app/statistics/StatisticsPages.h"

namespace cl {

// Sales pages first, then account pages, into the same registry.
void registerStatisticsPages(PageRegistry& registry) {
    registerSalesPages(registry);
    registerAccountPages(registry);
}

} // namespace cl

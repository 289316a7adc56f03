#include "app/statistics/StatisticsPages.h"

namespace cl {

void registerSalesPages(PageRegistry&) {}

} // namespace cl

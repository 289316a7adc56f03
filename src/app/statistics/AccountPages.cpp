#include "app/statistics/StatisticsPages.h"

namespace cl {

void registerAccountPages(PageRegistry&) {}

} // namespace cl

#pragma once
// The query pages' registrations: "mmViewStock" opens the stock view, cl::StockWarningWindow the
// warning list; "mmJXCDetail", "mmInOutDetailByUnit" and "mmJXCSUM" the movement reports;
// "mmSXCHDetail", "mmCKJHDetail", "mmKCPDDetail" and "mmCKDBDetail" the bill line reports.
namespace cl {
class PageRegistry;
void registerQueryPages(PageRegistry& registry);
} // namespace cl

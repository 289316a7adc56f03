#pragma once
// The query pages' registrations: "mmViewStock" opens the stock view, cl::StockWarningWindow the
// warning list.
namespace cl {
class PageRegistry;
void registerQueryPages(PageRegistry& registry);
} // namespace cl

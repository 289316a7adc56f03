#pragma once
// The master-data windows (products, partners, employees, warehouses, type lists) by menu entry.
namespace cl {
class PageRegistry;
void registerMasterDataPages(PageRegistry& registry);
} // namespace cl

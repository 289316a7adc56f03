#pragma once
// The administration windows by menu entry: operators, system settings, SQL console and data
// initialisation.
namespace cl {
class PageRegistry;
void registerAdminPages(PageRegistry& registry);
} // namespace cl

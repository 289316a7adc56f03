#pragma once
// The administration windows (operators; later settings, initialisation, SQL console) by menu entry.
namespace cl {
class PageRegistry;
void registerAdminPages(PageRegistry& registry);
} // namespace cl

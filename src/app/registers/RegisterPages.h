#pragma once
// The bill registers reachable from the main menu and the home page: "mmSXCH" 出库单据管理 and
// "mmCKJH" 入库单据管理 (registered after the bill windows, whose entries they take over).
namespace cl {
class PageRegistry;
void registerRegisterPages(PageRegistry& registry);
} // namespace cl

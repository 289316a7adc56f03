#pragma once
// The bill windows reachable from the main menu and the home page. Until the registers exist,
// their entries ("mmCKJH" 入库单, "mmSXCH" 出库单, "mmCKDB" 调货单,
// "mmCKPD" 盘点单) open a new bill.
namespace cl {
class PageRegistry;
void registerBillPages(PageRegistry& registry);
} // namespace cl

#pragma once
// The bill windows as actions that open a new bill ("mmCKJH" 入库单, "mmSXCH" 出库单, "mmCKDB"
// 调货单, "mmCKPD" 盘点单). In the program the registers are registered afterwards and take over
// the entries they have; the bills then open from the register's "新增".
namespace cl {
class PageRegistry;
void registerBillPages(PageRegistry& registry);
} // namespace cl

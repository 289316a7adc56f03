#pragma once
// The bill windows as actions that open a new bill ("mmCKJH" 入库单, "mmSXCH" 出库单). In the
// program the registers are registered afterwards and take these entries over; the bills then
// open from the register's "新建".
namespace cl {
class PageRegistry;
void registerBillPages(PageRegistry& registry);
} // namespace cl

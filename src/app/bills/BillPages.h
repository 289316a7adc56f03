#pragma once
// The bill windows as actions that open a new bill, one menu entry per bill kind. In the program
// the registers are registered afterwards and take over these entries; the bills then open from
// the register's "新增".
#include "app/forms/base/PageKey.h"

namespace cl {
class PageRegistry;
void registerBillPages(PageRegistry& registry);

inline constexpr PageKey InboundBillEntry{"mmCKJH"};   // 入库单
inline constexpr PageKey OutboundBillEntry{"mmSXCH"};  // 出库单
inline constexpr PageKey TransferBillEntry{"mmCKDB"};  // 调货单
inline constexpr PageKey StockTakeBillEntry{"mmCKPD"}; // 盘点单
} // namespace cl

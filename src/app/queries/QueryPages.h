#pragma once
// The query pages' registrations and their keys: the stock view and the stock warning list, the
// movement reports and the bill line reports. The stock warning list is no menu entry; the main
// window opens it after the first paint and the stock view from its button.
#include "app/forms/base/PageKey.h"

namespace cl {
class PageRegistry;
void registerQueryPages(PageRegistry& registry);

inline constexpr PageKey ViewStockPage{"mmViewStock"};
inline constexpr PageKey StockWarningWindow{"TfrmShowStockWarning"};
// Movement reports: detail, detail by partner, summary.
inline constexpr PageKey InOutDetailPage{"mmJXCDetail"};
inline constexpr PageKey InOutDetailByUnitPage{"mmInOutDetailByUnit"};
inline constexpr PageKey InOutSumPage{"mmJXCSUM"};
// Bill line reports by bill kind.
inline constexpr PageKey OutboundLinesPage{"mmSXCHDetail"};
inline constexpr PageKey InboundLinesPage{"mmCKJHDetail"};
inline constexpr PageKey StockTakeLinesPage{"mmKCPDDetail"};
inline constexpr PageKey TransferLinesPage{"mmCKDBDetail"};
} // namespace cl

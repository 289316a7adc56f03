#pragma once
// The keys of what the printing folder registers for other folders (registerPrintingPages): the
// barcode label window, and one print action per list page kind, which prints the rows of the
// page's grid "DBGrid" for the period of its date pickers. Header only, so the pages that print
// (queries, statistics, the product list) name the keys without linking the printing windows.
#include "app/forms/base/PageKey.h"

namespace cl {

inline constexpr PageKey BarcodeLabelsWindow{"TfrmPrintBarCode"};

inline constexpr PageKey PrintViewStock{"btViewStock"};
inline constexpr PageKey PrintInOutDetail{"btInOutDetail"};
inline constexpr PageKey PrintInOutDetailByUnit{"btInOutDetailByUnit"};
inline constexpr PageKey PrintDaySale{"btDaySale"};
inline constexpr PageKey PrintMonthSale{"btMonthSale"};
inline constexpr PageKey PrintYearSale{"btYearSale"};
inline constexpr PageKey PrintEmployeeSum{"btEmpSum"};
inline constexpr PageKey PrintPartnerSum{"btKhSum"};
inline constexpr PageKey PrintReceivables{"btNotGetMoney"};
inline constexpr PageKey PrintPayables{"btNotPayMoney"};

} // namespace cl

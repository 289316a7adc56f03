#pragma once
// The master-data dialogs that the pickers' "新增" opens. The dialogs live in the master-data
// windows, which build on the pickers, so a picker reaches them through the page registry: the
// master-data folder registers one action per dialog under these keys (the action runs the
// dialog for a new record over the window it is given). Until one is registered, "新增" says
// that the window cannot be opened.
#include "app/forms/base/PageKey.h"

namespace cl {

inline constexpr PageKey NewProductDialog{"TfrmEditSp.new"};
inline constexpr PageKey NewPartnerDialog{"TfrmEditCustom.new"};
inline constexpr PageKey NewEmployeeDialog{"TfrmEditEmployee.new"};

} // namespace cl

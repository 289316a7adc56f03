#pragma once
// The administration windows by menu entry: operators, system settings, SQL console and data
// initialisation.
#include "app/forms/base/PageKey.h"

namespace cl {
class PageRegistry;
void registerAdminPages(PageRegistry& registry);

inline constexpr PageKey OperatorsPage{"mmOperMan"};
inline constexpr PageKey SysSetEntry{"mmSysSet"};
inline constexpr PageKey SqlConsoleEntry{"mmSQL"};
inline constexpr PageKey DataInitEntry{"mmClean"};
} // namespace cl

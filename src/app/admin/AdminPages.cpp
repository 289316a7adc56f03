#include "app/admin/AdminPages.h"

#include "app/admin/Unit_InitSys.h"
#include "app/admin/Unit_SQL.h"
#include "app/admin/Unit_SysSet.h"
#include "app/admin/Unit_UserManager.h"
#include "app/forms/base/PageRegistry.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"

namespace cl {

namespace {

// The menu disables what the operator may not use; the windows check again, since they can
// be reached from other places (the home page buttons) too.
bool granted(PageKey entry) {
    if (!hasDm()) return true;
    const std::optional<bool> enabled = dm().rights.menuEntryEnabled(entry.name());
    if (enabled.has_value() && !*enabled) {
        ShowWarnMsg(QStringLiteral("您没有使用该功能的权限。"));
        return false;
    }
    return true;
}

} // namespace

void registerAdminPages(PageRegistry& registry) {
    registry.registerPage(OperatorsPage, [](QWidget* parent) { return new TfrmUserManager(parent); });
    registry.registerAction(SysSetEntry, [](QWidget* main) {
        if (granted(SysSetEntry)) TfrmSysSet::execute(main);
    });
    registry.registerAction(SqlConsoleEntry, [](QWidget* main) {
        if (granted(SqlConsoleEntry)) TfrmSQL::execute(main);
    });
    registry.registerAction(DataInitEntry, [](QWidget* main) {
        if (granted(DataInitEntry)) TfrmInitSys::execute(main);
    });
}

} // namespace cl

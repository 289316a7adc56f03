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
bool granted(const QString& entry) {
    if (!hasDm()) return true;
    const std::optional<bool> enabled = dm().rights.menuEntryEnabled(entry);
    if (enabled.has_value() && !*enabled) {
        ShowWarnMsg(QStringLiteral("您没有使用该功能的权限。"));
        return false;
    }
    return true;
}

} // namespace

void registerAdminPages(PageRegistry& registry) {
    registry.registerPage(QStringLiteral("mmOperMan"),
                          [](QWidget* parent) { return new TfrmUserManager(parent); });
    registry.registerAction(QStringLiteral("mmSysSet"), [](QWidget* main) {
        if (granted(QStringLiteral("mmSysSet"))) TfrmSysSet::execute(main);
    });
    registry.registerAction(QStringLiteral("mmSQL"), [](QWidget* main) {
        if (granted(QStringLiteral("mmSQL"))) TfrmSQL::execute(main);
    });
    registry.registerAction(QStringLiteral("mmClean"), [](QWidget* main) {
        if (granted(QStringLiteral("mmClean"))) TfrmInitSys::execute(main);
    });
}

} // namespace cl

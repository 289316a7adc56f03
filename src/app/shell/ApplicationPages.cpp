#include "app/shell/ApplicationPages.h"

#include "app/admin/AdminPages.h"
#include "app/admin/Unit_InitSys.h"
#include "app/bills/BillPages.h"
#include "app/forms/base/PageRegistry.h"
#include "app/masterdata/MasterDataPages.h"
#include "app/printing/PrintService.h"
#include "app/queries/QueryPages.h"
#include "app/registers/RegisterPages.h"
#include "app/shell/Unit_LockSys.h"
#include "app/shell/Unit_ModUserPwd.h"
#include "app/shell/Unit_ModWenTi.h"
#include "app/statistics/StatisticsPages.h"
#include "data/sets/Backup.h"
#include "data/UnitDm.h"

namespace cl {

void registerApplicationPages(PageRegistry& registry) {
    registry.registerAction(PasswordQuestionEntry, [](QWidget* w) { TfrmModWenTi::execute(w); });
    registry.registerAction(PasswordEntry, [](QWidget* w) { TfrmModPWD::execute(w); });
    registry.registerAction(LockEntry, [](QWidget* w) { TfrmLockSys::execute(w); });
    registry.registerAction(BackupEntry, [](QWidget*) { backup::menuBackup(dm()); });
    // The data initialisation window clears only after a backup that was asked for was made.
    TfrmInitSys::backupRunner() = [](QWidget*) { return backup::menuBackup(dm()); };
    registry.registerAction(RestoreEntry, [](QWidget*) { backup::menuRestore(dm()); });
    registerMasterDataPages(registry);
    registerAdminPages(registry);
    registerBillPages(registry);
    registerRegisterPages(registry); // takes over the bill entries of the menu
    registerQueryPages(registry);
    registerStatisticsPages(registry);
    // The label window and the print actions of the list pages.
    printing::registerPrintingPages(registry);
}

void ensureApplicationPages() {
    static const bool done = [] {
        registerApplicationPages(PageRegistry::instance());
        return true;
    }();
    (void)done;
}

} // namespace cl

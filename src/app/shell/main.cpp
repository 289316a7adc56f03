// The program entry: the start-up steps in order. Any refusal on the way ends the program.
#include "app/shell/StartOptions.h"
#include "app/shell/Startup.h"
#include "app/shell/UnitMain.h"
#include "app/shell/Unit_Close.h"
#include "app/shell/Unit_Login.h"
#include "app/shell/Unit_MultiDB.h"
#include "core/Prompter.h"
#include "core/SysSet.h"
#include "data/driver/EngineErrors.h"
#include "data/driver/EngineLock.h"
#include "data/sets/SchemaBuilder.h"
#include "data/UnitDm.h"
#include "ui/ModalRunner.h"
#include "ui/QtPrompter.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    using namespace cl::startup;
    if (const int status = handleCommandLine(argc, argv); status >= 0) return status;
    cl::engine::useOwnLockFolder();
    QApplication app(argc, argv);
    installScreenshotHook(app);
    QtPrompter::install();

    // 1. One instance per machine; the lock is released when main returns.
    InstanceLock lock;
    if (!takeInstanceLock(lock)) return 0;

    // 2, 3. Display conventions, small-screen notice.
    applyDisplayConventions(app);
    smallScreenNotice(primaryScreenSize());

    // 4, 5. Program directory and connection mode.
    const cl::ProgramDir dir = setUpProgramDir(app.arguments());
    const int dbType = cl::readDbType(dir.iniFile());

    // The catalogue and the account-set template of local mode are built when missing.
    if (dbType == cl::sysset::DbTypeLocal) {
        startEngineOrEnd(dir);
        try {
            cl::ensureDataFiles(dir);
        } catch (const cl::db::DbError& e) {
            cl::ShowWarnMsg(QStringLiteral("连接到账套管理文件失败。") +
                            cl::db::adviseEngineError(e.message(), cl::db::EngineSite::Local));
            return StartupFailed;
        } catch (const std::exception& e) {
            cl::ShowWarnMsg(QStringLiteral("连接到账套管理文件失败。") + QString::fromUtf8(e.what()));
            return StartupFailed;
        }
    }

    // 6. Account-set window.
    QString accountSetName, serverFolder;
    {
        TfrmSelectDB frm(dir, dbType);
        if (!frm.initialize()) {
            showConfigWindow(frm.configWindow(), dir);
            return 0;
        }
        cl::runModal(frm);
        if (!frm.canLogin()) return 0;
        accountSetName = frm.accountSetName();
        serverFolder = frm.serverFolder();
    }

    // 7. Data module: connection to the chosen account set and the settings.
    cl::Tdm dm(dir);
    if (!connectAccountSet(dm, dbType, accountSetName, serverFolder)) return StartupFailed;

    // 8. Update check.
    if (runUpdateCheck(dir) == UpdateResult::EndProgram) return 0;

    // The windows catch what they expect; a database error that still gets this far (the link
    // lost between two steps) ends the program with its message instead of an abort.
    try {
        // 9. Login.
        cl::setDm(&dm);
        if (!runLogin(dm)) return 0;

        // 10. Main window with the home page; runs until it is closed (through the exit dialog).
        cl::installExitDialog();
        return runMainWindow(dm, lock);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(QString::fromUtf8(e.what()));
    }
    cl::setDm(nullptr);
    return StartupFailed;
}

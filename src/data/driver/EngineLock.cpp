/*
 * Chooses the embedded engine's lock folder through the FIREBIRD_LOCK environment variable, and
 * checks whether the engine answers a first attach within a time limit. useOwnLockFolder must run
 * before any attach, because it sets the variable the engine reads. lockFolder reports that
 * variable or the machine-wide default. noAnswerMessage names the folder when answersWithin gives
 * up.
 */
#include "data/driver/EngineLock.h"

#include "data/driver/FbDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace cl::engine {

namespace {

constexpr const char* LockVariable = "FIREBIRD_LOCK";

QString ownLockFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime directory is used only when it is set, exists and is writable; otherwise the
    // cache location, and failing that ~/.cache.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return QDir(runtime).filePath(QStringLiteral("chenglan-fb"));
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
    return QDir(cache).filePath(QStringLiteral("chenglan/firebird"));
}

} // namespace

QString useOwnLockFolder() {
    // A folder already named in the environment wins, and nothing is created.
    if (!qEnvironmentVariableIsEmpty(LockVariable)) return lockFolder();
    const QString folder = ownLockFolder();
    // A folder that cannot be made leaves the engine its machine-wide one rather than none.
    if (!QDir().mkpath(folder)) return lockFolder();
    // Owner-only access, so another user's engine never shares or blocks this folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // encodeName converts the path to the local 8-bit file-name encoding the variable needs.
    qputenv(LockVariable, QFile::encodeName(folder));
    return folder;
}

QString lockFolder() {
    const QString set = qEnvironmentVariable(LockVariable);
    return set.isEmpty() ? QStringLiteral("/tmp/firebird") : set;
}

int attachTimeoutSeconds() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("CHENGLAN_ATTACH_TIMEOUT", &ok);
    // A missing, non-numeric, zero or negative value gives 30; for example "0" or "abc" both yield
    // 30.
    return ok && seconds > 0 ? seconds : 30;
}

bool answersWithin(const ProgramDir& dir, int timeoutSeconds) {
    const QString catalogue = dir.catalogueFile();
    // No catalogue means there is nothing to attach, which counts as an answer.
    if (!QFileInfo::exists(catalogue)) return true;
    // The worker owns its copy of everything it touches: when it never returns, nothing of the
    // caller's stack is left in its hands.
    auto task = std::make_shared<std::packaged_task<void()>>([catalogue] {
        try {
            db::ConnectParams params;
            params.database = catalogue;
            db::Connection conn;
            conn.open(params);
            // Any DbError is swallowed: a failed attach still completes the task, so the future
            // becomes ready and the engine counts as having answered.
            conn.close();
        } catch (const db::DbError&) {
        }
    });
    std::future<void> answered = task->get_future();
    // The detached thread holds a shared_ptr to the task, so the task outlives this function when
    // the wait times out.
    std::thread([task] { (*task)(); }).detach();
    // Only a finished attach or detach makes the future ready; on timeout the worker keeps
    // running.
    return answered.wait_for(std::chrono::seconds(timeoutSeconds)) == std::future_status::ready;
}

QString noAnswerMessage(int timeoutSeconds) {
    return QStringLiteral("数据库引擎在%1秒内没有响应，可能有本程序的另一个进程在启动数据库引擎时被中断。"
                          "请关闭本程序的所有窗口后重新启动；如果仍然如此，请删除数据库引擎的锁目录：%2")
        .arg(timeoutSeconds)
        .arg(QDir::toNativeSeparators(lockFolder()));
}

} // namespace cl::engine

/*
 * Runs chenglan-admin as a child process with the given environment, feeds it `input`, and returns
 * its exit code, standard output and standard error.
 */
#include "AdminRun.h"

#include <QCoreApplication>
#include <QProcess>

namespace cltest {

AdminRun runAdmin(const QStringList& args, const QProcessEnvironment& env, const QByteArray& input) {
    QProcess p;
    p.setProcessEnvironment(env);
    // The binary's folder comes from CHENGLAN_BIN, else the test's own folder.
    const QString bin = qEnvironmentVariable("CHENGLAN_BIN", QCoreApplication::applicationDirPath());
    p.start(bin + QStringLiteral("/chenglan-admin"), args);
    // Code -1 with the start error in `err`.
    if (!p.waitForStarted(10000)) return {-1, {}, p.errorString()};
    p.write(input);
    // Closing stdin lets a command reading to end of input finish.
    p.closeWriteChannel();
    // A run that exceeds two minutes is killed and reported as -1 with `err` "timeout".
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        return {-1, {}, QStringLiteral("timeout")};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace cltest

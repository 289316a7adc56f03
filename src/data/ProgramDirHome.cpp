/*
 * Decides which folder a run uses as its program directory and gets it ready. takeHomeOption pulls
 * a --home value out of the argument list. programDirOfThisRun then gathers the facts: the
 * executable's folder, whether this user may write there, the user's generic data location and the
 * environment variable. It passes them to chooseProgramHome, which applies the priority order to
 * plain values. makeProgramFolders creates the tree, and shippedFile finds installed files beside
 * the executable or in the share folder one level up.
 */
#include "data/ProgramDirHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace cl {

namespace {

// Strips trailing slashes but keeps a lone "/", so root stays root; "/usr/bin//" becomes
// "/usr/bin".
QString withoutSlash(QString dir) {
    while (dir.size() > 1 && dir.endsWith('/'))
        dir.chop(1);
    return dir;
}

// The folders programs are installed into: an installed program never keeps its data there, even
// when it runs as root and could write. A source tree under /usr/src or /usr/local/src is not one.
bool isSystemFolder(const QString& dir) {
    // cleanPath collapses "." and ".." first, so "/usr/local/../bin" compares as "/bin".
    const QString d = withoutSlash(QDir::cleanPath(dir));
    for (const char* bin : {"/bin", "/sbin", "/usr/bin", "/usr/sbin", "/usr/games", "/usr/local/bin",
                            "/usr/local/sbin", "/usr/local/games"})
        if (d == QLatin1String(bin)) return true;
    // These prefixes match any depth below them; appending '/' to d lets "/usr/lib" itself match
    // "/usr/lib/" while "/usr/library" does not.
    for (const char* lib :
         {"/usr/lib/", "/usr/libexec/", "/usr/local/lib/", "/usr/local/libexec/", "/usr/share/"})
        if ((d + '/').startsWith(QLatin1String(lib))) return true;
    return false;
}

} // namespace

QString chooseProgramHome(const QString& homeOption, const QString& envHome, const QString& appDir,
                          bool appDirWritable, const QString& dataHome) {
    // A whitespace-only option or variable counts as absent; a non-blank one is returned
    // untrimmed, as given.
    if (!homeOption.trimmed().isEmpty()) return homeOption;
    if (!envHome.trimmed().isEmpty()) return envHome;
    if (appDirWritable && !isSystemFolder(appDir)) return appDir;
    // For example, a dataHome of "/home/u/.local/share/" loses its slash before the fixed
    // subfolder is appended.
    return withoutSlash(dataHome) + QStringLiteral("/chenglan");
}

ProgramDir programDirOfThisRun(const QString& homeOption) {
    const QString appDir = QCoreApplication::applicationDirPath();
    // access() asks the system about write permission instead of trying a write.
    const bool writable = ::access(QFile::encodeName(appDir).constData(), W_OK) == 0;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString home =
        chooseProgramHome(homeOption, qEnvironmentVariable(HomeVariable), appDir, writable, dataHome);
    // absolutePath resolves a relative --home against the current working directory.
    return ProgramDir(QDir(home).absolutePath());
}

bool takeHomeOption(QStringList& args, QString* home) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--home")) {
            // "--home" as the last argument, or followed by a blank value, fails and leaves args
            // untouched.
            if (i + 1 >= args.size() || args.at(i + 1).trimmed().isEmpty()) return false;
            *home = args.at(i + 1);
            // Removes both the option and its value; only the first occurrence is taken.
            args.remove(i, 2);
            return true;
        }
        if (a.startsWith(QLatin1String("--home="))) {
            *home = a.mid(7);
            args.removeAt(i);
            return !home->trimmed().isEmpty();
        }
    }
    // No option at all is success, and *home is left unchanged.
    return true;
}

bool makeProgramFolders(const ProgramDir& dir, QString* failed) {
    for (const QString& folder : {dir.path(), dir.dataDir(), dir.gridDbDir(), dir.backupDir()}) {
        // mkpath also succeeds for a folder that already exists, so repeated runs pass.
        if (QDir().mkpath(folder)) continue;
        if (failed) *failed = folder;
        return false;
    }
    return true;
}

QString shippedFile(const QString& relative) {
    const QDir appDir(QCoreApplication::applicationDirPath());
    const QString beside = appDir.filePath(relative);
    if (QFileInfo::exists(beside)) return beside;
    const QString installed = appDir.filePath(QStringLiteral("../share/chenglan/") + relative);
    if (QFileInfo::exists(installed)) return QDir::cleanPath(installed);
    // When neither path exists, the path beside the executable is returned.
    return beside;
}

} // namespace cl

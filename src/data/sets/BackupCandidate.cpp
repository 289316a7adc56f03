/*
 * Helpers for a restore's candidate file and its replacement: inUseRefusal decides whether the
 * account set may be replaced, sizeMatchesHeader compares a file's length with the page counts in
 * its own header, and removeRestoreLeftovers clears the temporary files of restores whose process
 * is gone. copyModeAndOwner, syncFile, replaceFile and syncFolder are the file steps that put a
 * checked candidate in place of the target. Every bool function reports its reason through the
 * optional error pointer and none of them keeps state between calls.
 */
#include "data/sets/BackupCandidate.h"

#include "data/sets/Backup.h"
#include "data/driver/FbDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace cl::backup {

namespace {

// Stores the text when the caller asked for it and always returns false, so a failure can be
// reported and returned in one statement.
bool setError(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// Reads four bytes at `at` as a little-endian unsigned number; the caller must have at least at +
// 4 bytes in `b`.
quint32 le32(const QByteArray& b, int at) {
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 |
           quint32(uchar(b[at + 3])) << 24;
}

const QString kInUse = QStringLiteral("该账套正在使用中，不能恢复。请先关闭其他正在使用该账套的程序或电脑上的连接，再恢复。");

} // namespace

// With the caller's own open connection no second attach is made, since that attach would count as
// one more attachment; otherwise a fresh embedded connection is opened just for the count.
QString inUseRefusal(const QString& fdb, db::Connection* own) {
    try {
        if (own && own->isOpen()) return otherAttachments(*own) > 0 ? kInUse : QString();
        db::Connection c;
        db::ConnectParams p;
        p.database = fdb;
        c.open(p);
        const int others = otherAttachments(c);
        c.close();
        return others > 0 ? kInUse : QString();
    } catch (const db::DbError& e) {
        // Another engine (a running program, the Firebird server) has the file locked.
        if (e.message().contains(QLatin1String("\"lock\" operation")) ||
            e.message().contains(QLatin1String("already opened")))
            return kInUse;
        // Any other open failure is treated as not in use, so a damaged file can still be restored
        // over.
        return {};
    }
}

bool sizeMatchesHeader(const QString& fdb, QString* error) {
    QFile f(fdb);
    if (!f.open(QIODevice::ReadOnly)) return setError(error, f.errorString());
    const QByteArray head = f.read(64);
    const qint64 size = f.size();
    const QString notWhole = QStringLiteral("数据库文件不完整（大小与文件头不符）。");
    // The first byte of a page holds its type, and the header page must carry the value checked
    // here.
    if (head.size() < 64 || head[0] != 1) return setError(error, QStringLiteral("该文件不是数据库文件。"));
    // The page size is the little-endian 16-bit number at offset 16; for example bytes 0x00 0x20
    // give 8192.
    const quint32 pageSize = quint32(uchar(head[16])) | quint32(uchar(head[17])) << 8;
    if (pageSize < 1024 || pageSize > 32768 || (pageSize & (pageSize - 1)) != 0)
        return setError(error, QStringLiteral("该文件不是数据库文件。"));
    // For 8192-byte pages a file of 40960 bytes (five pages) passes this step, while 40000 bytes
    // or a single page fails as incomplete.
    if (size % pageSize != 0 || size < 2 * qint64(pageSize)) return setError(error, notWhole);
    // Page 1 is the first page inventory page; its count of allocated pages lies after the
    // 16-byte page header and two other counts.
    if (!f.seek(pageSize)) return setError(error, f.errorString());
    const QByteArray pip = f.read(28);
    if (pip.size() < 28 || pip[0] != 2) return setError(error, notWhole);
    // One inventory page can count at most its bytes after the 28-byte head times eight pages;
    // with 8192-byte pages that is 65312, so larger counts are capped there.
    const qint64 perInventory = (qint64(pageSize) - 28) * 8;
    const qint64 allocated = qMin<qint64>(le32(pip, 24), perInventory);
    // A file with fewer pages than the inventory says are allocated is a truncated copy.
    if (size / pageSize < allocated) return setError(error, notWhole);
    return true;
}

int removeRestoreLeftovers(const QString& dataDir) {
    // Matches names ending in ".fdb.restore" and digits, with an optional process id and "_"
    // before the last digits, e.g. "SHOP.FDB.restore1234_5" with process id 1234; a name without
    // the "_" part has no process id and is always removed.
    static const QRegularExpression pattern(QStringLiteral("\\.fdb\\.restore(?:(\\d+)_)?\\d+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QDir dir(dataDir);
    int removed = 0;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch()) continue;
        // A restore still running (its process id in the name) keeps its file.
        const QString pid = m.captured(1);
        // Signal 0 only probes the process: success, or any error other than "no such process"
        // (such as a process of another user), means it may still be running, so its file stays.
        if (!pid.isEmpty() && (::kill(pid_t(pid.toLongLong()), 0) == 0 || errno != ESRCH)) continue;
        if (dir.remove(name)) ++removed;
    }
    return removed;
}

bool copyModeAndOwner(const QString& from, const QString& to, QString* error) {
    struct stat st {};
    const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(to);
    if (::stat(src.constData(), &st) != 0) return setError(error, QString::fromLocal8Bit(std::strerror(errno)));
    // Only the permission bits (including set-id and sticky) are copied; the file type bits of
    // st_mode are masked off.
    if (::chmod(dst.constData(), st.st_mode & 07777) != 0)
        return setError(error, QString::fromLocal8Bit(std::strerror(errno)));
    // Only root may give a file away; a user restoring a set of their own keeps the owner anyway.
    if (::chown(dst.constData(), st.st_uid, st.st_gid) != 0 && errno != EPERM)
        return setError(error, QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

bool replaceFile(const QString& source, const QString& target, QString* error) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(source.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), ec);
    // On POSIX the rename replaces an existing target in one step, but it fails when source and
    // target are on different file systems.
    if (ec) return setError(error, QString::fromLocal8Bit(ec.message().c_str()));
    return true;
}

bool syncFile(const QString& path, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return setError(error, QString::fromLocal8Bit(std::strerror(errno)));
    const bool ok = ::fsync(fd) == 0;
    // errno is saved before close, which could otherwise overwrite it.
    const int err = errno;
    ::close(fd);
    return ok || setError(error, QString::fromLocal8Bit(std::strerror(err)));
}

// Syncing the folder makes a rename inside it reach the disk; failures are ignored here.
void syncFolder(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace cl::backup

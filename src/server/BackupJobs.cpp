/*
 * Runs database snapshots on a thread pool of at most maxBackups threads and tracks the files they
 * write. Each start reserves a work-file prefix and, for kept backups, a unique name in the backup
 * folder. The snapshot runs on a pool thread, and its result is posted back with a queued call:
 * there the reservation is dropped, work files are removed or kept for release, and the callback
 * runs. A shared cancel flag, checked before each snapshot and passed into it, lets stopAll end
 * running and waiting jobs.
 */
#include "server/BackupJobs.h"

#include "server/ServiceLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStorageInfo>

namespace cl::server {

namespace {

QString stamp() {
    // Millisecond stamps sort in time order as text, which backupsOf relies on to list the newest
    // first.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz"));
}

} // namespace

BackupJobs::BackupJobs(const Settings& settings, Log& log) : m_settings(settings), m_log(log) {
    m_pool.setMaxThreadCount(settings.maxBackups);
}

BackupJobs::~BackupJobs() {
    stopAll(5000);
}

bool BackupJobs::prepare(QString* error) {
    const QString work = m_settings.workFolder();
    if (!QDir().mkpath(work)) {
        *error = QStringLiteral("cannot create ") + work;
        return false;
    }
    QDir dir(work);
    // Every file goes, hidden and system ones too, and the first one that cannot be removed fails
    // preparation.
    for (const QString& left : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!dir.remove(left)) {
            *error = QStringLiteral("cannot remove the work file ") + dir.filePath(left);
            return false;
        }
        m_log.write(QStringLiteral("removed a work file left by an earlier run: ") + left);
    }
    return true;
}

QString BackupJobs::spaceRefusal(const QString& database) const {
    // Firebird's backup, the restored copy and the packed file side by side, about three times
    // the database, and a margin for everything else on the disk.
    const qint64 needed = 3 * QFileInfo(database).size() + 64ll * 1024 * 1024;
    QStorageInfo disk(m_settings.workFolder());
    disk.refresh();
    const qint64 available = disk.bytesAvailable();
    // A negative figure means the free space is unknown, and that is not refused. For example, a
    // 100 MB database needs 300 + 64 = 364 MB.
    if (available < 0 || available >= needed) return {};
    return QStringLiteral("服务器磁盘空间不足：需要约%1 MB，可用%2 MB。")
        .arg(needed / (1024 * 1024))
        .arg(available / (1024 * 1024));
}

QString BackupJobs::uniqueBackupName(const QString& name) {
    const QString base = m_settings.backupFolder + name + QLatin1Char('_') + stamp();
    QString file = base + QStringLiteral(".fbz");
    // Reserved names cover backups still being written, whose files may not exist yet; a clash
    // gets _2, _3 and so on.
    for (int n = 2; m_reservedNames.contains(file) || QFileInfo::exists(file); ++n)
        file = base + QStringLiteral("_%1.fbz").arg(n);
    m_reservedNames.insert(file);
    return file;
}

QString BackupJobs::newWorkPrefix(const QString& name) {
    const QString prefix =
        m_settings.workFolder() + name + QLatin1Char('_') + stamp() + QStringLiteral("_%1").arg(++m_sequence);
    m_activePrefixes.insert(prefix);
    return prefix;
}

void BackupJobs::removeWork(const QString& prefix) {
    const backup::SnapshotFiles f = backup::snapshotFiles(prefix);
    // A kept backup lives under its own name in the backup folder and is not among these files.
    for (const QString& file : {f.fbk, f.fdb, f.packed, prefix + QStringLiteral(".fbz")})
        if (QFileInfo::exists(file) && !QFile::remove(file))
            m_log.write(QStringLiteral("cannot remove the work file ") + file);
    m_activePrefixes.remove(prefix);
}

void BackupJobs::start(const QString& name, const QString& database, bool keep, QObject* receiver,
                       std::function<void(const JobResult&)> done) {
    const QString prefix = newWorkPrefix(name);
    const QString target = keep ? uniqueBackupName(name) : prefix + QStringLiteral(".fbz");
    QPointer<QObject> to(receiver);
    // Runs on a pool thread; the receiver is held as a QPointer so that its deletion can be
    // noticed later.
    m_pool.start([this, name, database, keep, prefix, target, to, done] {
        JobResult r;
        // A job that starts after the cancel flag is set makes no snapshot and reports
        // cancellation.
        if (!m_cancel.load()) {
            r.ok = backup::snapshotPacked(m_settings.firebird, database, prefix, target, &r.error, &m_cancel);
            if (r.ok) r.file = target;
            if (r.ok && keep) prune(name);
        } else {
            r.error = QStringLiteral("备份已取消。");
        }
        // The result is handed back to this object's thread, where the name and prefix sets are
        // changed.
        QMetaObject::invokeMethod(
            this,
            [this, keep, prefix, target, to, done, r] {
                m_reservedNames.remove(target);
                // Work files go once a kept backup ends or any job fails. A successful DBK keeps
                // prefix + .fbz for release(); if its receiver is gone, the file is released here
                // and done is not called.
                if (keep || !r.ok) {
                    removeWork(prefix);
                } else if (!to) {
                    release(target);
                    return;
                }
                if (to) done(r);
            },
            Qt::QueuedConnection);
    });
}

void BackupJobs::release(const QString& file) {
    // A DBK file is prefix + ".fbz", so dropping four characters gives the prefix back.
    removeWork(file.chopped(4)); // prefix + ".fbz"
}

bool BackupJobs::stopAll(int waitMs) {
    m_cancel.store(true);
    m_pool.clear();
    // Iterates over a copy, since removeWork takes each prefix out of the set.
    for (const QString& prefix : QSet<QString>(m_activePrefixes))
        removeWork(prefix);
    const bool ended = m_pool.waitForDone(waitMs);
    // A snapshot that ended after the files were removed may have written its last one.
    QDir work(m_settings.workFolder());
    // Leftovers are removed without checking or logging the result.
    for (const QString& left : work.entryList(QDir::Files | QDir::Hidden | QDir::System))
        work.remove(left);
    return ended;
}

QStringList BackupJobs::backupsOf(const QString& name) const {
    const QRegularExpression mine(QLatin1Char('^') + QRegularExpression::escape(name) +
                                  QStringLiteral("_\\d{8}_\\d{6}_\\d{3}(_\\d+)?\\.fbz$"));
    QStringList files;
    for (const QString& f : QDir(m_settings.backupFolder).entryList(QDir::Files, QDir::Name | QDir::Reversed))
        if (mine.match(f).hasMatch()) files << f;
    return files;
}

void BackupJobs::prune(const QString& name) const {
    const QStringList files = backupsOf(name);
    // The first keepBackups entries, the newest, stay: with 3 kept and 5 files, the two oldest are
    // removed.
    for (int i = m_settings.keepBackups; i < files.size(); ++i) {
        const QString old = m_settings.backupFolder + files[i];
        if (QFile::remove(old))
            m_log.write(QStringLiteral("removed an old backup: ") + old);
        else
            m_log.write(QStringLiteral("cannot remove an old backup: ") + old);
    }
}

} // namespace cl::server

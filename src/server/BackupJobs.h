#pragma once
// The snapshots the service makes ("bak", "DBK" and the daily backup): run on a bounded pool of
// threads, each with work files of its own in the work folder, named after the account set plus
// a unique part.
// Everything but the snapshot itself runs on the event loop's thread.
#include "server/ServiceSettings.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>

namespace cl::server {

class Log;

struct JobResult {
    bool ok = false;
    QString file;  // the packed snapshot when ok
    QString error; // why not
};

class BackupJobs : public QObject {
    Q_OBJECT
public:
    BackupJobs(const Settings& settings, Log& log);
    ~BackupJobs() override;

    // Creates the work folder and removes what a killed run left in it. False with the reason.
    bool prepare(QString* error);

    // Why a snapshot of `database` cannot be made now (free space short), or empty.
    QString spaceRefusal(const QString& database) const;

    // Starts a snapshot of account set `name` (file `database`). "bak" and the daily backup
    // (`keep` true) leave it in the backup folder under a new name and prune that set's old
    // backups; "DBK" leaves it in the work folder until release(). `done` runs on this thread unless
    // `receiver` is gone by then (a "DBK" file is then released at once).
    void start(const QString& name, const QString& database, bool keep, QObject* receiver,
               std::function<void(const JobResult&)> done);
    // Removes a delivered "DBK" file.
    void release(const QString& file);

    // Shutting down: running snapshots stop within about a second, waiting ones never start,
    // and every work file is removed now. True when all threads ended within `waitMs`.
    bool stopAll(int waitMs);

    // The "bak" files of `name` in the backup folder, newest first.
    QStringList backupsOf(const QString& name) const;

private:
    QString uniqueBackupName(const QString& name);
    QString newWorkPrefix(const QString& name);
    void removeWork(const QString& prefix);
    void prune(const QString& name) const;

    const Settings& m_settings;
    Log& m_log;
    QThreadPool m_pool;
    std::atomic<bool> m_cancel{false};
    QSet<QString> m_activePrefixes; // work files in use, by prefix
    QSet<QString> m_reservedNames;  // "bak" files being made
    quint64 m_sequence = 0;
};

} // namespace cl::server

#pragma once
// The nightly backup of the service: at DailyBackup every account set in the data folder gets a
// snapshot as "bak" makes one (through the Firebird server, checked, packed, pruned to
// KeepBackups), MaxBackups at a time on the snapshot pool. Each result is logged. The failures of
// the last run are kept in the backup folder's status file, so that they survive a restart, and
// are told to an admin logging in ("bst" + name, see ServiceConnection.h).
#include "server/ServiceSettings.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

namespace cl::server {

class BackupJobs;
class Log;
struct JobResult;

class BackupSchedule : public QObject {
    Q_OBJECT
public:
    BackupSchedule(const Settings& settings, Log& log, BackupJobs& jobs);

    // Reads the last run's failures and, when DailyBackup is set, waits for its time.
    void start();

    // For an admin of account set `name`: "上次自动备份失败：" and what failed, or empty when
    // the last run backed it up (or there was none).
    QString notice(const QString& name) const;

    // The account sets of the data folder: every "*.FDB" file (any case) but the catalogue and
    // the template, by name without the extension, with their file names.
    static QMap<QString, QString> accountSets(const QString& dataFolder, QString* error);

    // The status file: one line per failure, name (or "*" for the whole run), a tab, the text.
    QString statusFile() const { return m_settings.backupFolder + QStringLiteral(".scheduled-backup"); }

private:
    void arm();
    void tick();
    void run();
    void done(const QString& name, const JobResult& result);
    void fail(const QString& name, const QString& why);
    void finish();
    void saveStatus();

    const Settings& m_settings;
    Log& m_log;
    BackupJobs& m_jobs;
    QTimer m_timer;
    QDateTime m_due;                   // the next run
    QDateTime m_started;               // of the run under way
    int m_pending = 0;                 // its snapshots not finished yet
    int m_sets = 0;                    // its account sets
    QMap<QString, QString> m_current;  // its failures so far
    QMap<QString, QString> m_failures; // of the last finished run
};

} // namespace cl::server

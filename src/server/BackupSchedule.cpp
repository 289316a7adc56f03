/*
 * Runs the daily backup of every account set at a set time of day and remembers the failures of
 * the last run. start loads those failures from the status file and arms a single-shot timer; tick
 * calls run when the time is due. run starts one kept snapshot per set and counts the ones
 * pending. Each refusal and each failed job adds an entry to m_current; when the count drops back
 * to zero, finish makes that map the current failures and writes it out. The status file has one
 * line per failure, key and text split by a tab, with "*" as the key for a failure of the whole
 * run.
 */
#include "server/BackupSchedule.h"

#include "core/AccountSetName.h"
#include "data/ProgramDir.h"
#include "data/driver/EngineErrors.h"
#include "server/BackupJobs.h"
#include "server/ServiceLog.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace cl::server {

namespace {

const QString kAll = QStringLiteral("*");

// Failure text is kept to one line with no tabs, since the status file uses newlines and tabs as
// separators.
QString oneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).trimmed();
}

// The first moment after `now` at `time` of day.
QDateTime nextAt(const QTime& time, const QDateTime& now) {
    // A time of day already reached, or reached exactly now, moves to tomorrow: with 02:00 set and
    // now 03:00, the next run is tomorrow at 02:00.
    QDateTime at(now.date(), time);
    if (at <= now) at = QDateTime(now.date().addDays(1), time);
    return at;
}

} // namespace

BackupSchedule::BackupSchedule(const Settings& settings, Log& log, BackupJobs& jobs)
    : m_settings(settings), m_log(log), m_jobs(jobs) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &BackupSchedule::tick);
}

void BackupSchedule::start() {
    QFile status(statusFile());
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString& line :
             QString::fromUtf8(status.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int tab = line.indexOf(QLatin1Char('\t'));
            // A line with no tab, or starting with one, is skipped; everything after the first tab
            // is kept whole.
            if (tab > 0) m_failures.insert(line.left(tab), line.mid(tab + 1));
        }
    }
    // Failures are loaded even when no daily time is set, so notice still reports the last run.
    if (!m_settings.dailyBackup.isValid()) return;
    m_due = nextAt(m_settings.dailyBackup, QDateTime::currentDateTime());
    m_log.write(QStringLiteral("daily backup at %1, next %2")
                    .arg(m_settings.dailyBackup.toString(QStringLiteral("HH:mm:ss")),
                         m_due.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    arm();
}

QString BackupSchedule::notice(const QString& name) const {
    // A failure of the whole run comes before the set's own.
    const QString why = m_failures.value(kAll, m_failures.value(name));
    return why.isEmpty() ? QString() : QStringLiteral("上次自动备份失败：") + why;
}

QMap<QString, QString> BackupSchedule::accountSets(const QString& dataFolder, QString* error) {
    QMap<QString, QString> sets;
    QDir dir(dataFolder);
    if (!dir.exists() || !dir.isReadable()) {
        *error = QStringLiteral("数据文件夹不存在或不能读取：") + dataFolder;
        return sets;
    }
    // Catalogue names are compared in lower case, like the file names, so a difference in case
    // does not let one through.
    QStringList reserved = ProgramDir::catalogueNames();
    for (QString& n : reserved)
        n = n.toLower();
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
        if (!file.endsWith(QLatin1String(".fdb"), Qt::CaseInsensitive)) continue;
        if (reserved.contains(file.toLower()) || isBuiltInName(file)) continue;
        const QString name = file.chopped(4);
        // The map goes from name to file name and is sorted by name.
        if (isSafeFileName(name)) sets.insert(name, file);
    }
    return sets;
}

void BackupSchedule::arm() {
    // Never more than a minute at a time: a suspended host or a changed clock is noticed.
    const qint64 ms = QDateTime::currentDateTime().msecsTo(m_due);
    // Clamped to 0–60000 ms: a due time 5 hours away is waited for one minute at a time, and a
    // time already past fires at once.
    m_timer.start(int(std::clamp<qint64>(ms, 0, 60000)));
}

void BackupSchedule::tick() {
    const QDateTime now = QDateTime::currentDateTime();
    // Whether it runs or not, tick always re-arms the timer below.
    if (now >= m_due) {
        m_due = nextAt(m_settings.dailyBackup, now);
        run();
    }
    arm();
}

void BackupSchedule::run() {
    // A new run while jobs of the previous one are pending is skipped, and m_current and m_started
    // are left to that run.
    if (m_pending > 0) {
        m_log.write(QStringLiteral("daily backup skipped: the previous one is still running"));
        return;
    }
    m_started = QDateTime::currentDateTime();
    m_current.clear();
    QString error;
    const QMap<QString, QString> sets = accountSets(m_settings.dataFolder, &error);
    m_sets = sets.size();
    m_log.write(QStringLiteral("daily backup started: %1 account set(s)").arg(m_sets));
    // A folder error is recorded, and the loop then runs over an empty map.
    if (!error.isEmpty()) fail(kAll, error);
    for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
        const QString name = it.key();
        const QString database = m_settings.dataFolder + it.value();
        const QString refusal = m_jobs.spaceRefusal(database);
        if (!refusal.isEmpty()) {
            fail(name, refusal);
            continue;
        }
        ++m_pending;
        m_jobs.start(name, database, true, this, [this, name](const JobResult& r) { done(name, r); });
    }
    // When no job was started (no sets, or all refused for space), the run finishes at once.
    if (m_pending == 0) finish();
}

void BackupSchedule::done(const QString& name, const JobResult& result) {
    if (result.ok)
        m_log.write(QStringLiteral("daily backup ") + name + QStringLiteral(" -> ") + result.file);
    else
        fail(name, db::adviseEngineError(result.error, db::EngineSite::Service));
    // finish comes with whichever job completes last, in any order.
    if (--m_pending == 0) finish();
}

void BackupSchedule::fail(const QString& name, const QString& why) {
    const QString when = m_started.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // Entries carry the run's start time, not the time of the failure.
    const QString text = name == kAll ? when + QLatin1Char(' ') + oneLine(why)
                                      : QStringLiteral("%1 账套“%2”：%3").arg(when, name, oneLine(why));
    m_log.write(QStringLiteral("daily backup ") + name + QStringLiteral(" failed: ") + oneLine(why));
    m_current.insert(name, text);
}

void BackupSchedule::finish() {
    // Replaces rather than merges, so a set that succeeded this time loses its old failure.
    m_failures = m_current;
    m_log.write(QStringLiteral("daily backup finished: %1 account set(s), %2 failure(s)")
                    .arg(m_sets)
                    .arg(m_failures.size()));
    saveStatus();
}

void BackupSchedule::saveStatus() {
    // With no failures, the status file is removed so that a restart loads none.
    if (m_failures.isEmpty()) {
        if (QFile::exists(statusFile()) && !QFile::remove(statusFile()))
            m_log.write(QStringLiteral("cannot remove ") + statusFile());
        return;
    }
    QSaveFile f(statusFile());
    QByteArray text;
    for (auto it = m_failures.cbegin(); it != m_failures.cend(); ++it)
        text += (it.key() + QLatin1Char('\t') + it.value() + QLatin1Char('\n')).toUtf8();
    // QSaveFile replaces the file only on commit, so a failed write leaves the previous status in
    // place.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
        m_log.write(QStringLiteral("cannot write ") + statusFile() + QStringLiteral(": ") + f.errorString());
}

} // namespace cl::server

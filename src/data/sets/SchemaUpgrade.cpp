/*
 * Decides, when an account set is opened, whether it is upgraded, refused or left alone, and takes
 * the packed backup that comes before a local upgrade. openAccountSet() checks for ZLCOMPANY and
 * reads the status. It refuses newer sets, and for non-local sessions sets that are behind;
 * otherwise it runs upgrade() with backupLocal() as the before-write hook, so the backup exists
 * before the first change. A DbError on that path is rewrapped as Refused, with the backup's path
 * added when one was made.
 */
#include "data/sets/SchemaUpgrade.h"

#include "data/sets/DbUser.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace cl::schema {

QString newerText(const QString& name, int version, int latest) {
    return QStringLiteral("账套由较新版本的程序创建，本程序不能打开：账套“%1”的数据库版本是%2，本程序只支持到版本%3。"
                          "请安装新版本的程序。")
        .arg(name)
        .arg(version)
        .arg(latest);
}

QString behindOnServerText(const QString& name, int version, int latest) {
    return QStringLiteral("账套需要在服务器上升级：账套“%1”的数据库版本是%2，本程序需要版本%3。"
                          "请在服务器上以SYSDBA执行 chenglan-admin upgrade %1（或 upgrade --all 升级全部账套），"
                          "然后再登录。")
        .arg(name)
        .arg(version)
        .arg(latest);
}

QString backupFileName(const QString& folder, const QString& name, int version, const QDateTime& now) {
    // The timestamp to the second keeps backups of the same set and version apart. For set A at
    // version 1 the name is A_升级前_v1_ followed by the date and time and .fbz.
    return QDir(folder).filePath(QStringLiteral("%1_升级前_v%2_%3.fbz")
                                     .arg(name)
                                     .arg(version)
                                     .arg(now.toString(QStringLiteral("yyyyMMdd_hhmmss"))));
}

QString backupLocal(db::Connection& conn, const QString& name, const QString& folder, int version) {
    // Checked before anything is touched, because the copy closes this connection's attachment to
    // the file.
    if (backup::otherAttachments(conn) > 0)
        throw db::DbError(QStringLiteral("账套需要升级，但正被其他连接使用，现在不能备份。请关闭其他使用该账套的程序后再打开。"));
    QDir().mkpath(folder);
    const QString fbz = backupFileName(folder, name, version, QDateTime::currentDateTime());
    // Drops the four characters of ".fbz" and adds ".copy.fdb", so the raw copy sits beside the
    // final file.
    const QString copy = fbz.left(fbz.size() - 4) + QStringLiteral(".copy.fdb");
    const QString source = conn.params().database;
    QString why;
    bool copied;
    {
        // The pause closes conn for the copy and resume opens it again. If reopening fails, the
        // copy is removed and an error is thrown even when the copy succeeded.
        backup::ConnectionPause pause(conn);
        copied = backup::copyNew(source, copy, &why);
        QString reopen;
        if (!pause.resume(&reopen)) {
            QFile::remove(copy);
            throw db::DbError(QStringLiteral("连接到账套文件失败。") + reopen);
        }
    }
    // Packing runs only after a good copy. The raw copy is removed either way, and why holds the
    // message of whichever step failed.
    const bool packed = copied && backup::packVerified(copy, fbz, &why);
    QFile::remove(copy);
    if (!packed) throw db::DbError(QStringLiteral("升级前的备份失败：") + why);
    return fbz;
}

QString backupOnServer(const backup::ServiceParams& params, const QString& database, const QString& name,
                       const QString& folder, int version) {
    QDir().mkpath(folder);
    const QString fbz = backupFileName(folder, name, version, QDateTime::currentDateTime());
    // A fresh UUID name for each call, inside the backup folder.
    const QString work = QDir(folder).filePath(QStringLiteral(".upgrade-") +
                                               QUuid::createUuid().toString(QUuid::WithoutBraces));
    QString why;
    if (!backup::snapshotPacked(params, database, work, fbz, &why))
        throw db::DbError(QStringLiteral("升级前的备份失败：") + why);
    return fbz;
}

Result openAccountSet(db::Connection& conn, const QString& name, bool local, const QString& backupFolder) {
    Result r;
    try {
        // A file that is no account set at all (a catalogue registered as one, say) is left to
        // the loading that follows, which names what it lacks; it is never upgraded.
        if (db::Query::scalar(conn, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                                                   "'ZLCOMPANY'"))
                .isNull())
            return r;
        r.before = status(conn, Target::AccountSet);
        if (r.before.newer()) throw Refused(newerText(name, r.before.version, r.before.latest));
        if (!r.before.behind()) return r;
        // A non-local session writes nothing. A set that is behind, even one that is only
        // unrecorded, is refused with the server command.
        if (!local) throw Refused(behindOnServerText(name, r.before.version, r.before.latest));
        upgrade(conn, Target::AccountSet,
                [&](const Status& s) { r.backup = backupLocal(conn, name, backupFolder, s.version); });
    } catch (const Refused&) {
        throw;
    } catch (const db::DbError& e) {
        QString text = QStringLiteral("账套升级失败：") + e.message();
        if (!r.backup.isEmpty()) text += QStringLiteral("\n升级前的备份：") + QDir::toNativeSeparators(r.backup);
        throw Refused(text, e.sqlCode(), e.gdsCode());
    }
    return r;
}

QStringList regrantUsers(db::Connection& conn) {
    // Each user holding privileges on BUSBILL, other than SYSDBA and PUBLIC, is granted the set
    // again. Names that isAcceptableName rejects are skipped and left out of the result.
    QStringList users;
    const db::RowSet rs = db::Query::select(
        conn, QStringLiteral("SELECT DISTINCT TRIM(RDB$USER) FROM RDB$USER_PRIVILEGES WHERE RDB$USER_TYPE = 8 "
                             "AND RDB$RELATION_NAME = 'BUSBILL' AND RDB$USER NOT IN ('SYSDBA', 'PUBLIC')"));
    for (const auto& row : rs.rows) {
        const QString user = row.value(0).toString();
        if (!dbuser::isAcceptableName(user)) continue;
        dbuser::grantAccountSet(conn, user);
        users << user;
    }
    return users;
}

} // namespace cl::schema

/*
 * Checks, packs, copies and restores account-set database files, and runs the backups a session
 * asks for. A file counts as an account set only when it opens and holds three known tables; every
 * packed backup and every restore candidate passes that test before it replaces anything. Restores
 * build the new file under a temporary name beside the target, check it, and only then let the
 * caller close its connection (the `release` callback, usually a ConnectionPause) before the file
 * is swapped in. LAN and cloud sessions talk to a backup service through ServiceClient instead of
 * copying files locally, choosing the path by the stored database type.
 */
#include "data/sets/Backup.h"

#include "data/driver/EngineErrors.h"

#include "core/AccountSetName.h"
#include "core/Fbz.h"
#include "core/Prompter.h"
#include "core/ServiceKey.h"
#include "core/SysSet.h"
#include "core/TextCodec.h"
#include "data/sets/BackupCandidate.h"
#include "data/sets/DirServiceClient.h"
#include "data/UnitDm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace cl::backup {

namespace {

// Stores the text only when the caller asked for it and always returns false, so a check can
// report and fail in one return statement.
bool setError(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// A name beside `path` that no file has yet: path + "." + tag + random digits.
QString freshName(const QString& path, const QString& tag) {
    // Draws new digits until the name is free. For example, "shop.fbz" with tag "part" gives
    // "shop.fbz.part" followed by a number from 0 to 99999999.
    for (;;) {
        const QString candidate =
            QStringLiteral("%1.%2%3").arg(path, tag).arg(QRandomGenerator::global()->bounded(100000000u));
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

} // namespace

// Counts which of ZLSPINFO, ZLEMPLOYEE and BUSBILL exist in RDB$RELATIONS, and only a count of 3
// passes. A failure to open or query becomes an "cannot be opened as an account set" message
// carrying the engine's text.
bool isAccountSet(const db::ConnectParams& params, QString* error) {
    try {
        db::Connection conn;
        conn.open(params);
        const QVariant n = db::Query::scalar(
            conn, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE "
                                 "RDB$RELATION_NAME IN ('ZLSPINFO', 'ZLEMPLOYEE', 'BUSBILL')"));
        conn.close();
        if (n.toInt() != 3) return setError(error, QStringLiteral("该文件不是本软件的账套文件。"));
        return true;
    } catch (const db::DbError& e) {
        return setError(error, QStringLiteral("该文件不能作为账套打开：") + e.message());
    }
}

// The local-file form of isAccountSet: default connection parameters with only the database path
// set.
bool isAccountSetFile(const QString& fdb, QString* error) {
    db::ConnectParams p;
    p.database = fdb;
    return isAccountSet(p, error);
}

// Packs into a fresh temporary name beside `fbz` and then moves it over `fbz`, so an existing
// packed file is only ever replaced by a finished pack. The temporary is removed when the move
// fails.
bool packVerified(const QString& fdb, const QString& fbz, QString* error) {
    if (!isAccountSetFile(fdb, error)) return false;
    const QString temp = freshName(fbz, QStringLiteral("part"));
    if (!fbz::packFile(fdb, temp, error)) return false;
    if (!replaceFile(temp, fbz, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

// Counts user attachments (system flag 0) other than this connection; callers read any count above
// 0 as another user holding the database.
int otherAttachments(db::Connection& conn) {
    return db::Query::scalar(conn,
                             QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                                            "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"))
        .toInt();
}

// Remembers the parameters and whether the connection was open, then closes it. The destructor
// reopens it unless resume() already ran.
ConnectionPause::ConnectionPause(db::Connection& conn)
    : m_conn(conn), m_params(conn.params()), m_wasOpen(conn.isOpen()) {
    m_conn.close();
}

ConnectionPause::~ConnectionPause() {
    if (!m_resumed) resume();
}

// Marks itself resumed before trying, so the destructor never makes a second attempt, even after a
// failed reopen. A connection that was closed to begin with stays closed.
bool ConnectionPause::resume(QString* error) {
    m_resumed = true;
    if (!m_wasOpen || m_conn.isOpen()) return true;
    try {
        m_conn.open(m_params);
        return true;
    } catch (const db::DbError& e) {
        return setError(error, e.message());
    }
}

// A target that already exists is refused with its path, so no backup copy ever overwrites a file.
bool copyNew(const QString& source, const QString& target, QString* error) {
    if (QFileInfo::exists(target)) return setError(error, QStringLiteral("文件已存在：") + target);
    QFile in(source);
    if (!in.copy(target)) return setError(error, in.errorString());
    return true;
}

// `failure` may be null; the dummy lets every step assign it unconditionally. `own` is the
// caller's connection, so the first in-use check does not count it against the caller.
bool restoreAccountSet(const QString& source, const QString& target, const std::function<void()>& release,
                       RestoreFailure* failure, QString* error, db::Connection* own) {
    RestoreFailure dummy;
    if (!failure) failure = &dummy;
    *failure = RestoreFailure::None;
    const QString folder = QFileInfo(target).absolutePath();
    removeRestoreLeftovers(folder);
    QString refusal = inUseRefusal(target, own);
    if (!refusal.isEmpty()) {
        *failure = RestoreFailure::InUse;
        return setError(error, refusal);
    }
    // The process id in the name tells a later restore whether its writer is still running.
    const QString temp = freshName(target, QStringLiteral("restore%1_").arg(QCoreApplication::applicationPid()));
    // Removes the temporary file on every return. After a successful replace, nothing is left
    // under that name to remove.
    struct Cleanup {
        QString file;
        ~Cleanup() { QFile::remove(file); }
    } cleanup{temp};
    // Only the suffix decides, without regard to case: "a.FBZ" is unpacked, and any other name is
    // copied byte for byte.
    const bool packed = QFileInfo(source).suffix().toLower() == QLatin1String("fbz");
    if (packed) {
        if (!fbz::unpackFile(source, temp, error)) {
            *failure = RestoreFailure::Unpack;
            return false;
        }
    } else {
        QFile in(source);
        if (!in.copy(temp)) {
            *failure = RestoreFailure::Replace;
            return setError(error, in.errorString());
        }
    }
    // The candidate must be whole and sound before anything is replaced.
    if (!sizeMatchesHeader(temp, error) || !isAccountSetFile(temp, error)) {
        *failure = RestoreFailure::NotAccountSet;
        return false;
    }
    try {
        // A deeper check of the candidate through the service interface; its error is reported as
        // NotAccountSet.
        serviceValidate(temp);
    } catch (const db::DbError& e) {
        *failure = RestoreFailure::NotAccountSet;
        return setError(error, e.message());
    }
    // The candidate takes the target's mode and owner and is flushed to disk before the swap, so
    // the restored file keeps the target's permissions.
    if (!copyModeAndOwner(target, temp, error) || !syncFile(temp, error)) {
        *failure = RestoreFailure::Replace;
        return false;
    }
    // The caller's own connection is closed only here, after every check on the candidate has
    // passed, so a bad backup never disconnects the session. The check below therefore passes no
    // connection to exclude.
    if (release) release();
    // Somebody may have attached while the candidate was checked.
    refusal = inUseRefusal(target, nullptr);
    if (!refusal.isEmpty()) {
        *failure = RestoreFailure::InUse;
        return setError(error, refusal);
    }
    if (!replaceFile(temp, target, error)) {
        *failure = RestoreFailure::Replace;
        return false;
    }
    // Syncs the folder as well, so the rename itself reaches the disk.
    syncFolder(folder);
    return true;
}

// -------------------------------------------------------------------------------------- client

namespace {
// One request of the service about an account set ("bak", "bst"): its one-line answer.
QString askService(const QString& verb, const QString& host, quint16 port, const QByteArray& key,
                   const QString& name, int timeoutMs) {
    // One connection per request. The request text is the verb joined to the name, so "bak" and
    // "shop" send "bakshop", and the single reply line is decoded as UTF-8.
    db::ServiceClient client(host, port, timeoutMs);
    const QByteArray reply = client.request(verb + name, key);
    client.close();
    return QString::fromUtf8(reply);
}
} // namespace

QString requestServerBackup(const QString& host, quint16 port, const QByteArray& key, const QString& name,
                            int timeoutMs) {
    return askService(QStringLiteral("bak"), host, port, key, name, timeoutMs);
}

QString requestBackupNotice(const QString& host, quint16 port, const QByteArray& key, const QString& name,
                            int timeoutMs) {
    return askService(QStringLiteral("bst"), host, port, key, name, timeoutMs);
}

void downloadBackup(const QString& host, quint16 port, const QByteArray& key, const QString& name,
                    QIODevice& out, const std::function<void(qint64, qint64)>& progress, int timeoutMs) {
    // The limit holds for each step (the service's snapshot, each chunk), not for the whole
    // download, so a large account set on a slow line is not cut off.
    db::ServiceClient client(host, port, timeoutMs);
    // The service first answers with the backup's size in bytes. Anything that is not a positive
    // number is its message instead, and becomes the failure text; a blank line gets a default
    // text.
    const QByteArray sizeLine = client.request(QStringLiteral("DBK") + name, key);
    bool ok = false;
    const qint64 total = sizeLine.toLongLong(&ok);
    if (!ok || total <= 0)
        client.fail(QString::fromUtf8(sizeLine).trimmed().isEmpty() ? QStringLiteral("服务器没有返回备份文件的大小。")
                                                                    : QString::fromUtf8(sizeLine));
    qint64 received = 0;
    if (progress) progress(0, total);
    // Each round sends the count of bytes received so far as the offset and reads at most
    // DownloadChunk bytes, until `total` is reached; "END" then closes the exchange.
    while (received < total) {
        client.restartDeadline(timeoutMs);
        client.writeLine(QByteArray::number(received));
        client.readExactly(qMin(total - received, DownloadChunk), [&](const QByteArray& part) {
            // A short write to `out` ends the download with the device's error.
            if (out.write(part) != part.size()) client.fail(QStringLiteral("写入文件失败：") + out.errorString());
            received += part.size();
        });
        if (progress) progress(received, total);
    }
    client.writeLine(QByteArrayLiteral("END"));
    client.close();
}

// ------------------------------------------------------------------------------------- session

BackupNames menuBackupNames(const QString& chosen) {
    // "D:/bak/shop" gives copy "D:/bak/shop.FDB" and packed "D:/bak/shop.fbz"; "shop.fdb" is kept
    // as the copy and gives "shop.fbz".
    BackupNames n;
    n.copy = chosen;
    if (!chosen.toLower().contains(QLatin1String(".fdb"))) n.copy += QStringLiteral(".FDB");
    n.packed = n.copy.left(n.copy.size() - 4) + QStringLiteral(".fbz");
    return n;
}

namespace {

const QString kAdminOnly = QStringLiteral("请使用admin管理员帐号备份。");

quint16 servicePort(Tdm& dm, const SessionOptions& options) {
    // A nonzero port in the options overrides the stored setting.
    return options.servicePort ? options.servicePort : dm.settings().servicePort;
}

QByteArray serviceKey(Tdm& dm) {
    return servicekey::fromStored(dm.settings().serviceKey);
}

// The backup folder setting, trimmed, without a trailing separator.
QString autoDir(Tdm& dm) {
    QString d = dm.settings().autoDir.trimmed();
    // "D:\bak\\" becomes "D:\bak". The size check keeps a lone "/" as it is.
    while (d.size() > 1 && (d.endsWith('/') || d.endsWith('\\')))
        d.chop(1);
    return d;
}

// Copies the session's account set, closed for the copy, to `copy` (not overwriting) and checks
// that nothing else holds it open. Reopens the connection before returning.
bool copyClosed(Tdm& dm, const QString& source, const QString& copy, QString* error) {
    // Attachments can only be counted over an open connection. A monitoring failure does not stop
    // the backup.
    if (dm.conn().isOpen()) {
        try {
            if (otherAttachments(dm.conn()) > 0)
                return setError(error, QStringLiteral("账套正被其他连接使用，现在不能得到一致的备份。"));
        } catch (const db::DbError&) {
            // Monitoring unavailable: go on, the copy is still checked below.
        }
    }
    // The pause closes the connection for the file copy, and its destructor reopens it when this
    // function returns.
    ConnectionPause pause(dm.conn());
    return copyNew(source, copy, error);
}

void cloudDownload(Tdm& dm, const QDateTime& now, const SessionOptions& options) {
    if (dm.userCode != QLatin1String("admin")) {
        ShowInfoMsg(kAdminOnly);
        return;
    }
    const QString dir = autoDir(dm);
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        ShowInfoMsg(QStringLiteral("备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"));
        return;
    }
    // The name has the form DBK_<set>_Dbak<yyyyMMddhhmmss>.fbz inside the backup folder.
    const QString file = dir + QLatin1Char('/') + QStringLiteral("DBK_") + dm.accountSetName +
                         QStringLiteral("_Dbak") + now.toString(QStringLiteral("yyyyMMddhhmmss")) +
                         QStringLiteral(".fbz");
    if (options.showProgress) options.showProgress(true);
    // The download goes to a "part" name, and only a checked download is moved to `file`. Every
    // failure removes the part and hides the progress display again.
    const QString part = freshName(file, QStringLiteral("part"));
    try {
        const CloudKey key = decodeCloudKey(dm.settings().ukey);
        if (!key.ok) throw db::DbError(key.error);
        {
            QFile out(part);
            if (!out.open(QIODevice::WriteOnly)) throw db::DbError(out.errorString());
            downloadBackup(key.host, servicePort(dm, options), serviceKey(dm), dm.accountSetName, out,
                           options.progress);
            if (!out.flush()) throw db::DbError(out.errorString());
        }
        // The download is kept packed, so it can be restored; it is checked by unpacking it and
        // opening the result before it is reported as saved.
        const QString check = freshName(file, QStringLiteral("check"));
        QString why;
        const bool good = fbz::unpackFile(part, check, &why) && isAccountSetFile(check, &why);
        QFile::remove(check);
        if (!good) throw db::DbError(why);
        if (!replaceFile(part, file, &why)) throw db::DbError(why);
        if (options.showProgress) options.showProgress(false);
        ShowInfoMsg(QStringLiteral("数据已成功下载至：") + QDir::toNativeSeparators(file));
    } catch (const db::DbError& e) {
        QFile::remove(part);
        if (options.showProgress) options.showProgress(false);
        ShowErrorMsg(db::adviseServiceError(e.message()));
    }
}

} // namespace

// Only admin may ask. The reply is always shown, but only the success prefix counts as a backup
// made.
bool serverBackup(Tdm& dm, const SessionOptions& options) {
    if (dm.userCode != QLatin1String("admin")) {
        ShowInfoMsg(kAdminOnly);
        return false;
    }
    try {
        const QString reply =
            requestServerBackup(dm.settings().serverIP.trimmed(), servicePort(dm, options), serviceKey(dm),
                                dm.accountSetName);
        ShowInfoMsg(reply);
        // The service answers every request with one line; only this one says a backup was made
        // (a refusal or failure starts with "备份失败：").
        return reply.startsWith(QStringLiteral("账套已成功备份至服务器："));
    } catch (const db::DbError& e) {
        prompter().message(MsgKind::Notice, db::adviseServiceError(e.message()), QString());
        return false;
    }
}

QString dailyBackupNotice(Tdm& dm, const SessionOptions& options) {
    // Only a LAN admin gets the notice. Connection errors are dropped, so starting the session
    // never fails on this notice.
    if (dm.settings().dbType != sysset::DbTypeLan || dm.userCode != QLatin1String("admin")) return {};
    const QString prefix = QStringLiteral("上次自动备份失败：");
    try {
        const QString reply = requestBackupNotice(dm.settings().serverIP.trimmed(), servicePort(dm, options),
                                                  serviceKey(dm), dm.accountSetName);
        // A refusal (address not allowed, no key) or an older service says nothing to the admin.
        return reply.startsWith(prefix) ? reply : QString();
    } catch (const db::DbError&) {
        return {};
    }
}

// LAN and cloud sessions hand off to the service. Local backups go to the program's backup folder,
// or to the configured folder when one is set; a configured folder that is missing stops the
// backup rather than falling back.
void exitBackup(Tdm& dm, const QDateTime& now, const SessionOptions& options) {
    switch (dm.settings().dbType) {
    case sysset::DbTypeLan:
        serverBackup(dm, options);
        return;
    case sysset::DbTypeCloud:
        cloudDownload(dm, now, options);
        return;
    default:
        break;
    }
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd hh_mm_ss"));
    QString target = dm.programDir().backupDir() + QLatin1Char('/') + stamp + QStringLiteral(".FDB");
    const QString dir = autoDir(dm);
    if (!dir.isEmpty()) {
        if (!QFileInfo(dir).isDir()) {
            ShowInfoMsg(QStringLiteral("指定的备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"));
            return;
        }
        target = dir + QLatin1Char('/') + stamp + QStringLiteral(".FDB");
    }
    const QString source = dm.programDir().accountSetFile(dm.accountSetName);
    QString why;
    if (!copyClosed(dm, source, target, &why)) {
        ShowWarnMsg(QStringLiteral("本次备份不成功，请在系统管理页面手工备份数据。"));
        return;
    }
    // The target always ends in ".FDB", so dropping four characters turns "<stamp>.FDB" into
    // "<stamp>.fbz".
    const QString packed = target.left(target.size() - 4) + QStringLiteral(".fbz");
    if (packVerified(target, packed, &why))
        ShowInfoMsg(QStringLiteral("数据已成功备份至：") + QDir::toNativeSeparators(packed));
    else
        ShowErrorMsg(QStringLiteral("备份失败。") + why);
    // The unpacked copy is removed whether or not packing succeeded; only the .fbz remains.
    QFile::remove(target);
}

bool menuBackup(Tdm& dm, const SessionOptions& options) {
    const int type = dm.settings().dbType;
    // A cloud session has no menu backup and reports nothing made.
    if (type == sysset::DbTypeLan) return serverBackup(dm, options);
    if (type == sysset::DbTypeCloud) return false;
    const QString source = dm.programDir().accountSetFile(dm.accountSetName);
    // The name is checked as a plain file name before it is used as a path.
    if (!isSafeFileName(dm.accountSetName) || !QFileInfo::exists(source)) {
        ShowErrorMsg(QStringLiteral("源数据文件已经不存在，备份数据失败"));
        return false;
    }
    const QString chosen = prompter()
                               .saveFile(QStringLiteral("备份当前帐套"), dm.programDir().backupDir(),
                                         QStringLiteral("澄岚软件账套文件 (*.fbz)"))
                               .trimmed();
    if (chosen.isEmpty()) return false;
    const BackupNames names = menuBackupNames(chosen);
    QString why;
    // Every failure of copyClosed (another attachment, an existing file, a copy error) gets the
    // same message.
    if (!copyClosed(dm, source, names.copy, &why)) {
        ShowErrorMsg(QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。"));
        return false;
    }
    const bool made = packVerified(names.copy, names.packed, &why);
    if (made)
        ShowInfoMsg(QStringLiteral("已成功备份当前账套。"));
    else
        ShowErrorMsg(QStringLiteral("备份失败。") + why);
    QFile::remove(names.copy);
    return made;
}

QString exitBackupQuestion(const QString& accountSet) {
    return QStringLiteral("确定要备份账套“%1”后退出吗？").arg(accountSet);
}

QString restoreQuestion(const QString& accountSet, const QString& file) {
    // The file path is shown with native separators, before the account-set name.
    return QStringLiteral("确定要用备份文件“%1”恢复账套“%2”吗？该账套现有的数据将被替换，不能撤销。")
        .arg(QDir::toNativeSeparators(file), accountSet);
}

void menuRestore(Tdm& dm) {
    // Only a local account set is restored here.
    if (dm.settings().dbType != sysset::DbTypeLocal) {
        ShowWarnMsg(QStringLiteral("提示：网络版请在服务器端的帐套管理程序中恢复帐套信息。"));
        return;
    }
    {
        // The connection stays open while the user chooses and the file is prepared; it is closed
        // only for the replacement.
        const QString chosen = prompter()
                                   .openFile(QStringLiteral("恢复当前帐套文件"), dm.programDir().backupDir(),
                                             QStringLiteral("澄岚软件账套文件 (*.fdb *.fbz)"))
                                   .trimmed();
        if (!chosen.isEmpty()) {
            if (!QFileInfo::exists(chosen)) {
                ShowErrorMsg(QStringLiteral("源文件不存在。"));
            } else if (AskYesNo(restoreQuestion(dm.accountSetName, chosen))) {
                const QString target = dm.programDir().accountSetFile(dm.accountSetName);
                // The release callback fills `closed`, so the connection closes only at the point
                // restoreAccountSet chooses. The reset destroys the pause, which reopens the
                // connection.
                std::unique_ptr<ConnectionPause> closed;
                RestoreFailure failure;
                QString why;
                const bool ok =
                    isSafeFileName(dm.accountSetName) &&
                    restoreAccountSet(
                        chosen, target, [&] { closed = std::make_unique<ConnectionPause>(dm.conn()); },
                        &failure, &why, &dm.conn());
                closed.reset(); // reconnect in every case
                if (ok)
                    ShowInfoMsg(QStringLiteral("数据恢复成功，请重新启动本软件。"));
                else if (failure == RestoreFailure::Unpack)
                    ShowErrorMsg(QStringLiteral("恢复失败。"));
                else if (failure == RestoreFailure::NotAccountSet || failure == RestoreFailure::InUse)
                    ShowErrorMsg(QStringLiteral("恢复失败。") + why);
                else
                    ShowErrorMsg(QStringLiteral("数据恢复失败，可能数据文件已经被占用，请稍后再试。"));
            }
        }
    }
    // The log line is written on every path past the type check, including a cancelled choice or a
    // declined question.
    dm.WriteLog(QStringLiteral("执行账套恢复操作"));
}

} // namespace cl::backup

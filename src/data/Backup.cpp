/*
 * Backs up and restores account-set database files. A file counts as an account set only when it
 * opens as a Firebird database and has three known tables. A file is never written in place: it is
 * built under a fresh temporary name beside the target, checked, and then renamed over the target.
 * Server snapshots go through the Firebird service manager (a backup, then a restore into a work
 * folder) before packing into an .fbz archive. Cloud copies arrive in chunks over a line protocol.
 * The session entry points pick the path by the configured database type, and they close the
 * session's connection, through ConnectionPause, only around the copy or the replacement.
 */
#include "data/Backup.h"

#include "data/EngineErrors.h"

#include "core/AccountSetName.h"
#include "core/Fbz.h"
#include "core/Prompter.h"
#include "core/SysSet.h"
#include "core/TextCodec.h"
#include "data/DirServiceClient.h"
#include "data/UnitDm.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <filesystem>
#include <ibase.h>

namespace cl::backup {

namespace {

// Returns false so that a caller can write `return setError(...)`. A null error pointer drops the
// text.
bool setError(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// A name beside `path` that no file has yet: path + "." + tag + random digits.
QString freshName(const QString& path, const QString& tag) {
    // Draws candidates in the range 0 to 99999999 until one names no existing file. For example,
    // path "a.fbz" with tag "part" may give "a.fbz.part4711".
    for (;;) {
        const QString candidate =
            QStringLiteral("%1.%2%3").arg(path, tag).arg(QRandomGenerator::global()->bounded(100000000u));
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

// Replaces `target` by `source` in one step (the old file stays until the rename succeeds).
bool replaceFile(const QString& source, const QString& target, QString* error) {
    // Uses the error_code overload, so a failure comes back as text and not as an exception. The
    // paths go through UTF-16 so that non-ASCII names keep their characters.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(source.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), ec);
    if (ec) return setError(error, QString::fromLocal8Bit(ec.message().c_str()));
    return true;
}

} // namespace

// Opens a real connection, so a file that cannot be attached fails with the engine's message. Any
// DbError, whether from opening or from the query, becomes the "cannot be opened" text.
bool isAccountSet(const db::ConnectParams& params, QString* error) {
    try {
        db::Connection conn;
        conn.open(params);
        // Each relation name appears once in RDB$RELATIONS, so a count of exactly 3 means that all
        // three tables exist.
        const QVariant n = db::Query::scalar(
            conn, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE "
                                 "RDB$RELATION_NAME IN ('ZLSPINFO', 'ZLEMPLOYEE', 'BUSBILL')"));
        // Closes explicitly so the file is released before the result is returned. On an exception
        // the Connection destructor closes it instead.
        conn.close();
        if (n.toInt() != 3) return setError(error, QStringLiteral("该文件不是本软件的账套文件。"));
        return true;
    } catch (const db::DbError& e) {
        return setError(error, QStringLiteral("该文件不能作为账套打开：") + e.message());
    }
}

bool isAccountSetFile(const QString& fdb, QString* error) {
    // Only the path is set. With no server, attachString() yields the bare file path.
    db::ConnectParams p;
    p.database = fdb;
    return isAccountSet(p, error);
}

bool packVerified(const QString& fdb, const QString& fbz, QString* error) {
    // Checks the source first, so a file that is not an account set never reaches the archive.
    if (!isAccountSetFile(fdb, error)) return false;
    // Packs under a fresh ".part" name beside fbz. An existing archive is replaced only by the
    // rename, after packing has fully succeeded.
    const QString temp = freshName(fbz, QStringLiteral("part"));
    if (!fbz::packFile(fdb, temp, error)) return false;
    if (!replaceFile(temp, fbz, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

// Counts user attachments other than this one; MON$SYSTEM_FLAG = 0 leaves out the engine's own
// attachments. Query::scalar throws DbError when the monitoring query fails, and copyClosed
// catches it.
int otherAttachments(db::Connection& conn) {
    return db::Query::scalar(conn,
                             QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                                            "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"))
        .toInt();
}

ConnectionPause::ConnectionPause(db::Connection& conn)
    : m_conn(conn), m_params(conn.params()), m_wasOpen(conn.isOpen()) {
    m_conn.close();
}

ConnectionPause::~ConnectionPause() {
    // Errors from this implicit reopen are dropped, since no error pointer is passed.
    if (!m_resumed) resume();
}

bool ConnectionPause::resume(QString* error) {
    // Set first, so that the destructor does not try again after an explicit resume has failed.
    m_resumed = true;
    // Nothing to do when the connection was closed at pause time, or when something else has
    // already reopened it.
    if (!m_wasOpen || m_conn.isOpen()) return true;
    try {
        m_conn.open(m_params);
        return true;
    } catch (const db::DbError& e) {
        return setError(error, e.message());
    }
}

bool copyNew(const QString& source, const QString& target, QString* error) {
    // Refuses an existing target rather than overwriting it; the copy is never allowed to replace
    // a file.
    if (QFileInfo::exists(target)) return setError(error, QStringLiteral("文件已存在：") + target);
    QFile in(source);
    if (!in.copy(target)) return setError(error, in.errorString());
    return true;
}

// Prepares the source as a temporary file beside target: it unpacks an .fbz, or copies any other
// file. It then verifies that the temporary file is an account set, calls release, and renames the
// file over target. release runs only after the check, so a bad file never costs the session its
// connection. *failure names the stage that failed.
bool restoreAccountSet(const QString& source, const QString& target, const std::function<void()>& release,
                       RestoreFailure* failure, QString* error) {
    // Lets the rest of the function write *failure without testing the pointer each time.
    RestoreFailure dummy;
    if (!failure) failure = &dummy;
    *failure = RestoreFailure::None;
    const QString temp = freshName(target, QStringLiteral("restore"));
    // Chooses by extension, ignoring case: "x.FBZ" is unpacked, while "x.fdb" or any other name is
    // copied as it is.
    const bool packed = QFileInfo(source).suffix().toLower() == QLatin1String("fbz");
    if (packed) {
        if (!fbz::unpackFile(source, temp, error)) {
            QFile::remove(temp);
            *failure = RestoreFailure::Unpack;
            return false;
        }
    } else {
        QFile in(source);
        if (!in.copy(temp)) {
            QFile::remove(temp);
            *failure = RestoreFailure::Replace;
            return setError(error, in.errorString());
        }
    }
    if (!isAccountSetFile(temp, error)) {
        QFile::remove(temp);
        *failure = RestoreFailure::NotAccountSet;
        return false;
    }
    // Called once the replacement is certain to be attempted, so that whatever holds target open
    // can let it go before the rename.
    if (release) release();
    if (!replaceFile(temp, target, error)) {
        QFile::remove(temp);
        *failure = RestoreFailure::Replace;
        return false;
    }
    return true;
}

// ------------------------------------------------------------------------------------ services

namespace {

// fb_interpret moves p through the status vector and yields one message per call until it returns
// 0. The messages are joined by newlines, and each is limited to the 1024-byte buffer.
QString statusText(const ISC_STATUS* status) {
    QStringList parts;
    const ISC_STATUS* p = status;
    char buf[1024];
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        parts << QString::fromUtf8(buf);
    return parts.join('\n');
}

// In a Firebird status vector, status[0] == 1 marks an error vector and status[1] holds the first
// error code, where 0 means success. The SQL code and that GDS code are carried in the exception.
void check(const ISC_STATUS* status) {
    if (status[0] == 1 && status[1] != 0)
        throw db::DbError(statusText(status), isc_sqlcode(status), status[1]);
}

// Service-parameter string: tag, 2-byte little-endian length, then the bytes. For example, value
// "ab" becomes tag, 0x02, 0x00, 'a', 'b'.
void appendString(QByteArray& b, char tag, const QByteArray& value) {
    b.append(tag);
    const quint16 n = quint16(value.size());
    b.append(char(n & 0xFF));
    b.append(char(n >> 8));
    b.append(value);
}

// 4-byte little-endian integer. For example, 0x01020304 becomes 04 03 02 01.
void appendInt(QByteArray& b, char tag, quint32 value) {
    b.append(tag);
    for (int i = 0; i < 4; ++i)
        b.append(char((value >> (8 * i)) & 0xFF));
}

class Service {
public:
    explicit Service(const ServiceParams& p) {
        // An empty server attaches the local service manager; otherwise the name is
        // "host:service_mgr".
        const QByteArray name = p.server.isEmpty() ? QByteArray("service_mgr")
                                                   : (p.server + QStringLiteral(":service_mgr")).toUtf8();
        QByteArray spb;
        spb.append(char(isc_spb_version));
        spb.append(char(isc_spb_current_version));
        const QByteArray user = p.userName.toUtf8(), pwd = p.password.toUtf8();
        spb.append(char(isc_spb_user_name));
        // The user-name and password entries carry one-byte lengths, and the password is left out
        // when it is empty.
        spb.append(char(user.size()));
        spb.append(user);
        if (!pwd.isEmpty()) {
            spb.append(char(isc_spb_password));
            spb.append(char(pwd.size()));
            spb.append(pwd);
        }
        ISC_STATUS_ARRAY status{};
        isc_service_attach(status, ushort(name.size()), name.constData(), &m_handle, ushort(spb.size()),
                           spb.constData());
        // Throwing from the constructor means the destructor never runs for a handle that failed
        // to attach.
        check(status);
    }
    ~Service() {
        ISC_STATUS_ARRAY status{};
        // Detach errors are ignored; the handle is only detached when attach set one.
        if (m_handle) isc_service_detach(status, &m_handle);
    }
    // Starts the action and reads its output to the end; the last lines become the error text
    // when the service reports a failure.
    void run(const QByteArray& request) {
        ISC_STATUS_ARRAY status{};
        // Starts the action on the server. Its progress is read back by the query loop below.
        isc_service_start(status, &m_handle, nullptr, ushort(request.size()), request.constData());
        check(status);
        const char items[] = {isc_info_svc_line};
        char buf[4096];
        for (;;) {
            // Asks for one output line per call. The loop ends when the reply is not a line item
            // or the line is empty.
            isc_service_query(status, &m_handle, nullptr, 0, nullptr, sizeof items, items, sizeof buf, buf);
            check(status);
            if (buf[0] != isc_info_svc_line) break;
            // The line's length is a 2-byte VAX-order (little-endian) integer right after the item
            // tag. The line text itself is not kept.
            const int len = isc_vax_integer(buf + 1, 2);
            if (len == 0) break;
        }
    }

private:
    isc_svc_handle m_handle = 0;
};

} // namespace

void serviceBackup(const ServiceParams& params, const QString& database, const QString& fbk) {
    // Both paths are sent to the service manager, so they must be valid on the server. Service or
    // action failures throw DbError.
    Service svc(params);
    QByteArray req;
    req.append(char(isc_action_svc_backup));
    appendString(req, isc_spb_dbname, database.toUtf8());
    appendString(req, isc_spb_bkp_file, fbk.toUtf8());
    svc.run(req);
}

void serviceRestore(const ServiceParams& params, const QString& fbk, const QString& database) {
    Service svc(params);
    QByteArray req;
    req.append(char(isc_action_svc_restore));
    appendString(req, isc_spb_bkp_file, fbk.toUtf8());
    appendString(req, isc_spb_dbname, database.toUtf8());
    // isc_spb_res_create asks for a new database file to be created for the restore.
    appendInt(req, isc_spb_options, isc_spb_res_create);
    svc.run(req);
}

// A backup followed by a restore gives a consistent copy even while others are attached. The
// restored copy is checked through the same server, then packed and renamed into fbz. The guard
// removes both intermediate files on every exit.
bool snapshotPacked(const ServiceParams& params, const QString& database, const QString& workFolder,
                    const QString& fbz, QString* error) {
    // For example, fbz "D:/x/acct.fbz" and workFolder "/work" give base "/work/acct", so the names
    // look like "/work/acct.fbk123".
    const QString base = QDir(workFolder).filePath(QFileInfo(fbz).completeBaseName());
    const QString fbk = freshName(base, QStringLiteral("fbk"));
    const QString fdb = freshName(base, QStringLiteral("fdb"));
    // Removes both files on every return and on exceptions. Removing a name that was never created
    // just fails quietly.
    struct Cleanup {
        QString a, b;
        ~Cleanup() {
            QFile::remove(a);
            QFile::remove(b);
        }
    } cleanup{fbk, fdb};
    try {
        serviceBackup(params, database, fbk);
        serviceRestore(params, fbk, fdb);
    } catch (const db::DbError& e) {
        return setError(error, e.message());
    }
    db::ConnectParams p;
    p.database = fdb;
    p.server = params.server;
    p.userName = params.userName;
    p.password = params.password;
    // With a server named, the copy is opened over TCP/IP, so the path is read on the server side.
    if (!params.server.isEmpty()) p.protocol = QStringLiteral("TCPIP");
    if (!isAccountSet(p, error)) return false;
    const QString temp = freshName(fbz, QStringLiteral("part"));
    if (!fbz::packFile(fdb, temp, error)) return false;
    if (!replaceFile(temp, fbz, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

// -------------------------------------------------------------------------------------- client

namespace {

// A negative remaining time, including the -1 of a deadline that never expires, becomes 0. A large
// value is clamped to fit the int that the Qt wait calls take.
int remainingMs(const QDeadlineTimer& deadline) {
    const qint64 ms = deadline.remainingTime();
    return ms < 0 ? 0 : int(qMin<qint64>(ms, INT_MAX));
}

[[noreturn]] void fail(QTcpSocket& socket, const QString& text) {
    // abort drops the connection at once, without flushing pending output, before the error is
    // thrown.
    socket.abort();
    throw db::DbError(text);
}

void writeLine(QTcpSocket& socket, const QByteArray& line, const QDeadlineTimer& deadline) {
    socket.write(line + "\r\n");
    // Loops because a single waitForBytesWritten may send only part of the buffer.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(remainingMs(deadline))) fail(socket, socket.errorString());
}

QByteArray readLine(QTcpSocket& socket, const QDeadlineTimer& deadline) {
    // Waits until a whole line is buffered. More than 64 KiB without a line break fails rather
    // than growing without limit.
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > 64 * 1024) fail(socket, QStringLiteral("服务器的回复过长。"));
        if (!socket.waitForReadyRead(remainingMs(deadline))) fail(socket, socket.errorString());
    }
    QByteArray line = socket.readLine();
    // Strips every trailing CR and LF. For example, "123\r\n" becomes "123".
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

QString requestServerBackup(const QString& host, quint16 port, const QString& name, int timeoutMs) {
    // The service answers with one line. sendLine refuses a name that contains a line break.
    return db::sendLine(host, port, QStringLiteral("bak") + name, timeoutMs);
}

// Protocol: the client sends "DBK" plus the name and the server replies with the total size in
// bytes. For each chunk the client sends the offset received so far and reads up to DownloadChunk
// bytes; at the end it sends "END". progress is called first with (0, total), then after each
// chunk. On a throw, out may hold a partial copy.
void downloadBackup(const QString& host, quint16 port, const QString& name, QIODevice& out,
                    const std::function<void(qint64, qint64)>& progress, int timeoutMs) {
    // writeLine does no such check, and a line break would split this into two requests.
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
        throw db::DbError(QStringLiteral("请求中不能包含换行符。"));
    // The limit holds for each step (the service's snapshot, each chunk), not for the whole
    // download, so a large account set on a slow line is not cut off.
    QDeadlineTimer deadline(qMax(timeoutMs, 1));
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(remainingMs(deadline))) fail(socket, socket.errorString());
    writeLine(socket, (QStringLiteral("DBK") + name).toUtf8(), deadline);
    const QByteArray sizeLine = readLine(socket, deadline);
    bool ok = false;
    // A size that is not a number, or is not positive, is treated as the server's error text and
    // shown as it came. An empty line gets a fixed message instead.
    const qint64 total = sizeLine.toLongLong(&ok);
    if (!ok || total <= 0)
        fail(socket, QString::fromUtf8(sizeLine).trimmed().isEmpty()
                         ? QStringLiteral("服务器没有返回备份文件的大小。")
                         : QString::fromUtf8(sizeLine));
    qint64 received = 0;
    if (progress) progress(0, total);
    while (received < total) {
        // The deadline restarts for each chunk, as the comment above says.
        deadline.setRemainingTime(qMax(timeoutMs, 1));
        writeLine(socket, QByteArray::number(received), deadline);
        // The last request asks only for what remains. For example, total 25 with a chunk size of
        // 10 gives requests at offsets 0, 10 and 20 for 10, 10 and 5 bytes.
        qint64 need = qMin(total - received, DownloadChunk);
        while (need > 0) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(remainingMs(deadline)))
                fail(socket, socket.errorString());
            // read may return fewer bytes than need, so the inner loop goes on. It never takes
            // bytes beyond the requested chunk.
            const QByteArray part = socket.read(need);
            if (out.write(part) != part.size())
                fail(socket, QStringLiteral("写入文件失败：") + out.errorString());
            need -= part.size();
            received += part.size();
        }
        if (progress) progress(received, total);
    }
    writeLine(socket, QByteArrayLiteral("END"), deadline);
    socket.disconnectFromHost();
    // Waits at most one second for the peer to finish closing.
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(1000);
}

// ------------------------------------------------------------------------------------- session

BackupNames menuBackupNames(const QString& chosen) {
    // Appends ".FDB" unless ".fdb" occurs anywhere in the name, ignoring case, then replaces the
    // last four characters with ".fbz". For example, "D:/b/acct" gives "D:/b/acct.FDB" and
    // "D:/b/acct.fbz", and "acct.fdb" gives "acct.fdb" and "acct.fbz". "a.fdb.bak" keeps its name,
    // and its last four characters become ".fbz".
    BackupNames n;
    n.copy = chosen;
    if (!chosen.toLower().contains(QLatin1String(".fdb"))) n.copy += QStringLiteral(".FDB");
    n.packed = n.copy.left(n.copy.size() - 4) + QStringLiteral(".fbz");
    return n;
}

namespace {

const QString kAdminOnly = QStringLiteral("请使用admin管理员帐号备份。");

// The backup folder setting, trimmed, without a trailing separator.
QString autoDir(Tdm& dm) {
    QString d = dm.settings().autoDir.trimmed();
    while (d.size() > 1 && (d.endsWith('/') || d.endsWith('\\')))
        d.chop(1);
    return d;
}

// Copies the session's account set, closed for the copy, to `copy` (not overwriting) and checks
// that nothing else holds it open. Reopens the connection before returning.
bool copyClosed(Tdm& dm, const QString& source, const QString& copy, QString* error) {
    // The attachment count needs an open connection, so the check is skipped when the session is
    // already closed.
    if (dm.conn().isOpen()) {
        try {
            if (otherAttachments(dm.conn()) > 0)
                return setError(error, QStringLiteral("账套正被其他连接使用，现在不能得到一致的备份。"));
        } catch (const db::DbError&) {
            // Monitoring unavailable: go on, the copy is still checked below.
        }
    }
    // The pause closes the connection for the copy. Its destructor reopens the connection after
    // copyNew returns, whether or not the copy succeeded.
    ConnectionPause pause(dm.conn());
    return copyNew(source, copy, error);
}

void cloudDownload(Tdm& dm, const QDateTime& now, const SessionOptions& options) {
    // Only the admin user may download. The file goes into the configured backup folder as
    // DBK_<name>_Dbak<timestamp>.fbz.
    if (dm.userCode != QLatin1String("admin")) {
        ShowInfoMsg(kAdminOnly);
        return;
    }
    const QString dir = autoDir(dm);
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        ShowInfoMsg(QStringLiteral("备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"));
        return;
    }
    const QString file = dir + QLatin1Char('/') + QStringLiteral("DBK_") + dm.accountSetName +
                         QStringLiteral("_Dbak") + now.toString(QStringLiteral("yyyyMMddhhmmss")) +
                         QStringLiteral(".fbz");
    if (options.showProgress) options.showProgress(true);
    // The download is written under a ".part" name and renamed to file only after it has been
    // verified. The catch removes the part on every failure.
    const QString part = freshName(file, QStringLiteral("part"));
    try {
        const CloudKey key = decodeCloudKey(dm.settings().ukey);
        // A bad key goes through the same catch as network errors, so progress is hidden and the
        // message passes through adviseServiceError.
        if (!key.ok) throw db::DbError(key.error);
        {
            // The scope closes the QFile before the archive is unpacked and renamed.
            QFile out(part);
            if (!out.open(QIODevice::WriteOnly)) throw db::DbError(out.errorString());
            downloadBackup(key.host, options.servicePort, dm.accountSetName, out, options.progress);
            if (!out.flush()) throw db::DbError(out.errorString());
        }
        // The download is kept packed, so it can be restored; it is checked by unpacking it and
        // opening the result before it is reported as saved.
        const QString check = freshName(file, QStringLiteral("check"));
        QString why;
        // Short-circuits: if unpacking fails, the open is skipped and why holds the unpack error.
        // The check copy is removed either way.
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

bool serverBackup(Tdm& dm, const SessionOptions& options) {
    // Only the admin user may ask for a server backup. The reply is shown to the user unchanged.
    if (dm.userCode != QLatin1String("admin")) {
        ShowInfoMsg(kAdminOnly);
        return false;
    }
    try {
        const QString reply =
            requestServerBackup(dm.settings().serverIP.trimmed(), options.servicePort, dm.accountSetName);
        ShowInfoMsg(reply);
        // The service answers every request with one line; only this one says a backup was made
        // (a refusal or failure starts with "备份失败：").
        return reply.startsWith(QStringLiteral("账套已成功备份至服务器："));
    } catch (const db::DbError& e) {
        // Connection failures are reported through the prompter's notice, after adviseServiceError
        // has reworded the message.
        prompter().message(MsgKind::Notice, db::adviseServiceError(e.message()), QString());
        return false;
    }
}

void exitBackup(Tdm& dm, const QDateTime& now, const SessionOptions& options) {
    // LAN sets back up on the server and cloud sets download a copy. Any other type falls through
    // to the local copy below.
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
    // Underscores replace colons in the time, because colons are not allowed in Windows file
    // names.
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd hh_mm_ss"));
    // The program's backup folder is the default. A configured folder replaces it, but a
    // configured folder that does not exist stops the backup instead of falling back.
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
    // target always ends in ".FDB", so removing four characters leaves the stem for ".fbz".
    const QString packed = target.left(target.size() - 4) + QStringLiteral(".fbz");
    if (packVerified(target, packed, &why))
        ShowInfoMsg(QStringLiteral("数据已成功备份至：") + QDir::toNativeSeparators(packed));
    else
        ShowErrorMsg(QStringLiteral("备份失败。") + why);
    // The uncompressed copy is removed whether or not packing worked, so only the archive remains.
    QFile::remove(target);
}

bool menuBackup(Tdm& dm, const SessionOptions& options) {
    const int type = dm.settings().dbType;
    if (type == sysset::DbTypeLan) return serverBackup(dm, options);
    // Cloud sets have no menu backup. The function returns false without a message.
    if (type == sysset::DbTypeCloud) return false;
    const QString source = dm.programDir().accountSetFile(dm.accountSetName);
    // The account-set name must pass isSafeFileName before it is used to build a path.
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
    // copyClosed refuses an existing copy name, which the message below names as the likely cause.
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

void menuRestore(Tdm& dm) {
    // Only local account sets can be restored here; the other types get a notice and return.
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
            } else {
                const QString target = dm.programDir().accountSetFile(dm.accountSetName);
                // The pause is created inside the release callback, so the connection closes only
                // just before the rename. Holding it in this unique_ptr keeps it alive after the
                // lambda returns.
                std::unique_ptr<ConnectionPause> closed;
                RestoreFailure failure;
                QString why;
                const bool ok =
                    isSafeFileName(dm.accountSetName) &&
                    restoreAccountSet(
                        chosen, target, [&] { closed = std::make_unique<ConnectionPause>(dm.conn()); },
                        &failure, &why);
                // Reopens the connection, if it was open, whether the rename succeeded or not.
                // After a success it opens the restored file.
                closed.reset(); // reconnect in every case
                if (ok)
                    ShowInfoMsg(QStringLiteral("数据恢复成功，请重新启动本软件。"));
                else if (failure == RestoreFailure::Unpack)
                    ShowErrorMsg(QStringLiteral("恢复失败。"));
                else if (failure == RestoreFailure::NotAccountSet)
                    ShowErrorMsg(QStringLiteral("恢复失败。") + why);
                else
                    ShowErrorMsg(QStringLiteral("数据恢复失败，可能数据文件已经被占用，请稍后再试。"));
            }
        }
    }
    // Logged after cancellation and after every restore outcome; only the early return for
    // non-local sets skips it.
    dm.WriteLog(QStringLiteral("执行账套恢复操作"));
}

} // namespace cl::backup

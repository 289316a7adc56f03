/*
 * Builds Firebird services requests as tagged byte buffers and runs them through Service, which
 * attaches to the service manager, starts one action and drains its text output. serviceBackup,
 * serviceRestore and serviceValidate each use their own Service; snapshotPacked chains backup,
 * restore, account-set check, packing and rename, with a guard object that removes the work files
 * on every return path.
 */
#include "data/sets/Backup.h"

#include "core/Fbz.h"
#include "data/driver/FbStatus.h"
#include "data/sets/BackupCandidate.h"

#include <QFile>

// Firebird's services interface: online backup, restore into a new file, full validation, and
// the consistent packed snapshot made of the first two.
namespace cl::backup {

using db::fb::check;

namespace {

bool setError(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// A string item is its tag, a two-byte little-endian length and the bytes.
void appendString(QByteArray& b, char tag, const QByteArray& value) {
    b.append(tag);
    const quint16 n = quint16(value.size());
    b.append(char(n & 0xFF));
    b.append(char(n >> 8));
    b.append(value);
}

// An integer item is its tag followed by four little-endian bytes.
void appendInt(QByteArray& b, char tag, quint32 value) {
    b.append(tag);
    for (int i = 0; i < 4; ++i)
        b.append(char((value >> (8 * i)) & 0xFF));
}

class Service {
public:
    explicit Service(const ServiceParams& p) {
        // An empty server attaches the embedded engine's service manager; otherwise the name is
        // the server followed by ":service_mgr".
        const QByteArray name = p.server.isEmpty() ? QByteArray("service_mgr")
                                                   : (p.server + QStringLiteral(":service_mgr")).toUtf8();
        QByteArray spb;
        spb.append(char(isc_spb_version));
        spb.append(char(isc_spb_current_version));
        const QByteArray user = p.userName.toUtf8(), pwd = p.password.toUtf8();
        spb.append(char(isc_spb_user_name));
        // User name and password lengths are written in one byte each; the password item is left
        // out when it is empty.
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
        check(status);
    }
    ~Service() {
        ISC_STATUS_ARRAY status{};
        // Detaches only when the attach produced a handle.
        if (m_handle) isc_service_detach(status, &m_handle);
    }
    // Starts the action and reads its output to the end. The output is asked for with a
    // timeout of one second, so a cancelled run is left within about a second: the service is
    // then detached (the Firebird server stops the action at its next output line) and Cancelled
    // is thrown.
    // Returns what the action wrote to its output.
    QByteArray run(const QByteArray& request, const std::atomic<bool>* cancel) {
        QByteArray output;
        ISC_STATUS_ARRAY status{};
        isc_service_start(status, &m_handle, nullptr, ushort(request.size()), request.constData());
        check(status);
        const char send[] = {isc_info_svc_timeout, 4, 0, 1, 0, 0, 0}; // tag, length 4, 1 second
        const char items[] = {isc_info_svc_line};
        char buf[4096];
        for (;;) {
            // The flag is tested before every query, so a cancelled run ends after at most one
            // more one-second wait.
            if (cancel && cancel->load()) throw Cancelled();
            isc_service_query(status, &m_handle, nullptr, sizeof send, send, sizeof items, items, sizeof buf, buf);
            check(status);
            // Anything other than a line item in the reply ends the read.
            if (buf[0] != isc_info_svc_line) break;
            const int len = isc_vax_integer(buf + 1, 2);
            // A length that would run past the buffer also ends the read.
            if (len < 0 || len > int(sizeof buf) - 4) break;
            output.append(buf + 3, len);
            const char after = buf[3 + len];
            // An empty line followed by the timeout or not-ready tag means the action is still
            // running without new output, so the loop asks again; an empty line followed by
            // anything else means the output has ended.
            if (len == 0 && after != isc_info_svc_timeout && after != isc_info_data_not_ready) break;
        }
        return output;
    }

private:
    isc_svc_handle m_handle = 0;
};

} // namespace

void serviceBackup(const ServiceParams& params, const QString& database, const QString& fbk,
                   const std::atomic<bool>* cancel) {
    Service svc(params);
    QByteArray req;
    req.append(char(isc_action_svc_backup));
    appendString(req, isc_spb_dbname, database.toUtf8());
    appendString(req, isc_spb_bkp_file, fbk.toUtf8());
    // Verbose output gives run lines to read while the backup proceeds.
    req.append(char(isc_spb_verbose));
    svc.run(req, cancel);
}

void serviceRestore(const ServiceParams& params, const QString& fbk, const QString& database,
                    const std::atomic<bool>* cancel) {
    Service svc(params);
    QByteArray req;
    req.append(char(isc_action_svc_restore));
    appendString(req, isc_spb_bkp_file, fbk.toUtf8());
    appendString(req, isc_spb_dbname, database.toUtf8());
    // The create option makes the restore build a new database file rather than replacing one.
    appendInt(req, isc_spb_options, isc_spb_res_create);
    req.append(char(isc_spb_verbose));
    svc.run(req, cancel);
}

void serviceValidate(const QString& database) {
    const QString found = QStringLiteral("数据库校验发现错误。");
    QByteArray report;
    try {
        // Default parameters: the embedded engine with SYSDBA and no password, which is why the
        // file must be closed and local.
        Service svc(ServiceParams{});
        QByteArray req;
        req.append(char(isc_action_svc_repair));
        appendString(req, isc_spb_dbname, database.toUtf8());
        appendInt(req, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full);
        report = svc.run(req, nullptr);
    } catch (const db::DbError& e) {
        // Engine errors keep their codes but gain the prefix, so callers see every failure as an
        // error found by validation.
        throw db::DbError(found + e.message().simplified(), e.sqlCode(), e.gdsCode());
    }
    // A sound database gives no output; any report is an error found.
    if (!report.isEmpty()) throw db::DbError(found + QString::fromUtf8(report).simplified());
}

bool snapshotPacked(const ServiceParams& params, const QString& database, const QString& workPrefix,
                    const QString& fbz, QString* error, const std::atomic<bool>* cancel) {
    const SnapshotFiles work = snapshotFiles(workPrefix);
    // The destructor removes all three work files on every return, including after a successful
    // rename, when the packed file is already gone.
    struct Cleanup {
        SnapshotFiles files;
        ~Cleanup() {
            QFile::remove(files.fbk);
            QFile::remove(files.fdb);
            QFile::remove(files.packed);
        }
    } cleanup{work};
    try {
        serviceBackup(params, database, work.fbk, cancel);
        serviceRestore(params, work.fbk, work.fdb, cancel);
    } catch (const Cancelled&) {
        return setError(error, QStringLiteral("备份已取消。"));
    } catch (const db::DbError& e) {
        return setError(error, e.message());
    }
    // The backup file is removed as soon as the restore is done; a failed removal fails the
    // snapshot.
    if (!QFile::remove(work.fbk)) return setError(error, QStringLiteral("不能删除临时文件：") + work.fbk);
    db::ConnectParams p;
    p.database = work.fdb;
    p.server = params.server;
    p.userName = params.userName;
    p.password = params.password;
    // A database held by a server is opened over TCP/IP with the same credentials the services
    // used.
    if (!params.server.isEmpty()) p.protocol = QStringLiteral("TCPIP");
    if (!isAccountSet(p, error)) return false;
    // The account-set check and packing take no cancel flag, so the flag is tested between the
    // steps instead.
    if (cancel && cancel->load()) return setError(error, QStringLiteral("备份已取消。"));
    if (!fbz::packFile(work.fdb, work.packed, error)) return false;
    if (cancel && cancel->load()) return setError(error, QStringLiteral("备份已取消。"));
    // The packed work file becomes `fbz` by rename only after it is complete, so an existing `fbz`
    // is never left half written.
    return replaceFile(work.packed, fbz, error);
}

SnapshotFiles snapshotFiles(const QString& workPrefix) {
    return {workPrefix + QStringLiteral(".fbk"), workPrefix + QStringLiteral(".fdb"),
            workPrefix + QStringLiteral(".fbz.part")};
}

} // namespace cl::backup

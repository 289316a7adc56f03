#pragma once
// Backup and restore of account sets, shared by the exit dialog, the menu, chenglan-admin and
// chenglan-server.
//
// Every backup is consistent and checked: a local file is copied only while no attachment has it
// open (the session connection is closed for the copy and opened again afterwards), a database
// held by a Firebird server is copied through the server's own backup (services interface) and
// restored into a fresh file; the copy is opened and must hold the program's tables before it is
// packed and reported as made.
//
// A restore never writes over the account set in place: it unpacks or copies into a temporary
// file in the account set's folder, checks that it opens as an account set, and only then renames
// it over the old file in one step. Until that rename the old file is untouched.
#include "data/driver/FbDatabase.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>

class QIODevice;

namespace cl {
class Tdm;
}

namespace cl::backup {

// Bytes per chunk of a backup download ("DBK"); client and service agree on it.
inline constexpr qint64 DownloadChunk = 64 * 1024;

// Opens the database and checks that it holds the program's tables; false with the reason.
bool isAccountSet(const db::ConnectParams& params, QString* error = nullptr);
bool isAccountSetFile(const QString& fdb, QString* error = nullptr);

// Packs the closed database file `fdb` into `fbz` after checking that it opens as an account
// set. The packed file is written under a temporary name beside `fbz` and renamed into place,
// so an existing `fbz` is replaced only by a complete file.
bool packVerified(const QString& fdb, const QString& fbz, QString* error = nullptr);

// Number of attachments to the connection's database other than its own (user attachments only).
int otherAttachments(db::Connection& conn);

// Closes a connection for a file-level operation and opens it again with the same parameters.
class ConnectionPause {
public:
    explicit ConnectionPause(db::Connection& conn);
    ~ConnectionPause(); // reopens if resume() was not called; errors are swallowed there
    // Reopens now; false with the reason when the database cannot be opened.
    bool resume(QString* error = nullptr);
    ConnectionPause(const ConnectionPause&) = delete;
    ConnectionPause& operator=(const ConnectionPause&) = delete;

private:
    db::Connection& m_conn;
    db::ConnectParams m_params;
    bool m_wasOpen;
    bool m_resumed = false;
};

// Copies `source` (a closed database file) to `target`, refusing to overwrite an existing file.
bool copyNew(const QString& source, const QString& target, QString* error = nullptr);

enum class RestoreFailure { None, InUse, Unpack, NotAccountSet, Replace };

// Restores `source` (".fbz" packed, anything else a database file) over `target`:
// - refused while the account set is in use (`own`, when given, is the caller's connection to it
//   and does not count), checked again just before the replacement;
// - the candidate is unpacked or copied into a temporary file beside the target, and must match
//   its own header in size, open as an account set and pass the engine's full validation;
// - it takes the target's mode and owner, is written to disk and renamed over the target in one
//   step. `release` runs just before that (the caller closes its connection there).
// Temporary files of an earlier, killed restore in the target's folder are removed first. On
// failure the target is unchanged, no temporary file is left and *failure says which step failed.
bool restoreAccountSet(const QString& source, const QString& target, const std::function<void()>& release,
                       RestoreFailure* failure, QString* error = nullptr, db::Connection* own = nullptr);

// --------------------------------------------------------------------- Firebird's services interface

struct ServiceParams {
    QString server; // "host/port"; empty for the embedded engine
    QString userName = QStringLiteral("SYSDBA");
    QString password;
};

// Thrown by a services action that was cancelled through its flag.
struct Cancelled {};

// Firebird's own online backup of `database` (as the server names it) into `fbk`, and the
// restore of such a file into a new database `database`. Throw db::DbError, or Cancelled when
// `cancel` is set while they run (they notice it within about a second).
void serviceBackup(const ServiceParams& params, const QString& database, const QString& fbk,
                   const std::atomic<bool>* cancel = nullptr);
void serviceRestore(const ServiceParams& params, const QString& fbk, const QString& database,
                    const std::atomic<bool>* cancel = nullptr);

// The engine's full validation of a closed local database file (the embedded engine needs it
// to itself). Throws db::DbError when it finds anything wrong.
void serviceValidate(const QString& database);

// The work files of a snapshot: workPrefix + ".fbk", ".fdb" and ".fbz.part".
struct SnapshotFiles {
    QString fbk, fdb, packed;
};
SnapshotFiles snapshotFiles(const QString& workPrefix);

// A consistent packed copy of a database in use: Firebird's backup into a work file, restored
// into a fresh database, checked to open as an account set and packed; the packed file is then
// renamed to `fbz` (same file system as the work files). The work files (snapshotFiles) are
// removed in every case. The Firebird server must be able to write the work files' folder.
// A set `cancel` ends it early with false.
bool snapshotPacked(const ServiceParams& params, const QString& database, const QString& workPrefix,
                    const QString& fbz, QString* error = nullptr, const std::atomic<bool>* cancel = nullptr);

// --------------------------------------------------------------------------- the service's client

// The requests below prove the service's key (`key`: the derived key, see core/ServiceKey.h).

// "bak" + name: asks the service to make a backup on the server; returns its message line.
// Throws db::DbError with the network error text.
QString requestServerBackup(const QString& host, quint16 port, const QByteArray& key, const QString& name,
                            int timeoutMs = 600000);

// "bst" + name: the service's notice for an admin of that account set ("上次自动备份失败：..."),
// or the empty line when there is none; a refusal comes back as its line. Throws db::DbError.
QString requestBackupNotice(const QString& host, quint16 port, const QByteArray& key, const QString& name,
                            int timeoutMs = 3000);

// "DBK" + name: downloads the packed backup into `out`: reads the size line, then asks for each
// chunk by the number of bytes received so far, and ends with "END". `progress(received, total)`
// is called after each chunk. A reply line that is not a size is the service's refusal and is
// thrown as the error text. Throws db::DbError.
void downloadBackup(const QString& host, quint16 port, const QByteArray& key, const QString& name,
                    QIODevice& out,
                    const std::function<void(qint64 received, qint64 total)>& progress,
                    int timeoutMs = 600000);

// ------------------------------------------------------------------------- the session's operations

// Names for a menu backup: the database copy (".FDB" appended unless the lower-case name
// contains ".fdb") and the packed file (the copy's name without its last four characters + ".fbz").
struct BackupNames {
    QString copy;
    QString packed;
};
BackupNames menuBackupNames(const QString& chosen);

// Where the session's operations reach the directory service, and what the exit dialog shows
// while a download runs.
struct SessionOptions {
    quint16 servicePort = 0; // 0: [Servercfg] ServicePort of the session's settings
    std::function<void(bool visible)> showProgress;
    std::function<void(qint64 received, qint64 total)> progress;
};

// The backup offered when the program closes, for the session's mode. Messages go through the
// prompt seam; nothing here blocks the exit.
void exitBackup(Tdm& dm, const QDateTime& now, const SessionOptions& options = {});
// "备份当前账套": true only when a backup was made and checked (local: the packed copy opened
// as an account set; LAN: the service reported the backup as made). A cancelled file dialog, a
// refusal, a failure and cloud mode (which has no menu backup) give false. "恢复旧的账套".
bool menuBackup(Tdm& dm, const SessionOptions& options = {});
// "恢复旧的账套" asks restoreQuestion before anything is replaced.
void menuRestore(Tdm& dm);
QString restoreQuestion(const QString& accountSet, const QString& file);
// The question of "备份退出", naming the account set.
QString exitBackupQuestion(const QString& accountSet);

// The server-side backup of LAN mode, asked for through the service (admin only). True only when
// the request completed and the service reported the backup as made.
bool serverBackup(Tdm& dm, const SessionOptions& options);

// For the admin logging in to an account set of LAN mode: the service's word that its last
// daily backup failed ("上次自动备份失败：..." with when and why), else empty: nothing to report,
// another operator or mode, or no answer from the service within a few seconds (the login goes
// on without it).
QString dailyBackupNotice(Tdm& dm, const SessionOptions& options = {});

} // namespace cl::backup

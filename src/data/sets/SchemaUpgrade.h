#pragma once
// Upgrading account sets to the program's schema (SchemaChanges.h) where they are opened:
// - the program in local mode upgrades the set it opens, after a packed backup of it into the
//   Backup folder;
// - a LAN client's database user may not change the schema: a set that is behind is refused with
//   the command that upgrades it on the server host (`chenglan-admin upgrade`), which runs as
//   SYSDBA and backs the set up through the Firebird server first;
// - a set of a newer program is refused by both, before anything is written.
#include "data/sets/Backup.h"
#include "data/sets/SchemaChanges.h"

#include <QDateTime>

namespace cl::schema {

// A set the session must not open: the message says why and what to do.
class Refused : public db::DbError {
public:
    using db::DbError::DbError;
};

QString newerText(const QString& name, int version, int latest);
QString behindOnServerText(const QString& name, int version, int latest);

// The backup taken before an upgrade: NAME_升级前_v<version>_yyyyMMdd_hhmmss.fbz in `folder` (the
// service's pruning of its own backups leaves these alone).
QString backupFileName(const QString& folder, const QString& name, int version, const QDateTime& now);

// The packed, checked backup of the local set open on `conn` (closed for the copy and opened
// again); refused while another attachment has the set. Returns the file; throws db::DbError.
QString backupLocal(db::Connection& conn, const QString& name, const QString& folder, int version);
// The same through the Firebird server's own backup of `database` (the path as the server names
// it); the server writes its work files in `folder`.
QString backupOnServer(const backup::ServiceParams& params, const QString& database, const QString& name,
                       const QString& folder, int version);

struct Result {
    Status before;
    QString backup; // empty when nothing was written
};

// What a session does with the set it opens, before reading it: see the top. `local`: the set
// is a file of the embedded engine. Throws Refused with the message for the user.
Result openAccountSet(db::Connection& conn, const QString& name, bool local, const QString& backupFolder);

// Grants the new tables, procedures and generators of an upgraded set to every database user
// (other than SYSDBA) that has rights on its bills already: the LAN clients' user keeps reaching
// the whole set. Returns the users.
QStringList regrantUsers(db::Connection& conn);

} // namespace cl::schema

#pragma once
// Builds the account-set template and the catalogue from the SQL scripts compiled into the
// program (db/*.sql). A file is built under a temporary name and renamed when complete, so a
// failure never leaves a half-built database behind.
#include "data/ProgramDir.h"

#include "data/driver/FbDatabase.h"
#include "data/sets/SchemaChanges.h"

#include <QStringList>
#include <functional>

namespace cl {

// Statements of one script: whole-line "--" comments dropped, statements end with ';' at a line end,
// or, given `endLine`, at a line holding only it (for procedure bodies, which hold ';').
QStringList splitSqlScript(const QString& script, const QString& endLine = {});

// Creates `file` (which must not exist), runs the scripts (resource paths) in order, then
// `fill` (rows made by the program rather than by a script).
void buildDatabase(const QString& file, const QStringList& scripts,
                   const std::function<void(db::Connection&)>& fill = {});
// The account-set template: the schema scripts, then the shipped print templates.
void buildTemplate(const QString& file);
void buildCatalogue(const QString& file);

// Brings an existing template or catalogue file to the program's schema (no backup: neither holds
// a shop's bills). One made by a newer program is refused with a message naming both versions.
void upgradeDataFile(const QString& file, schema::Target target);

// Builds data/ziZido.FDB and data/MUTILDB.FDB when missing and upgrades them when older; returns
// the files it built. Throws db::DbError when a build or an upgrade fails.
QStringList ensureDataFiles(const ProgramDir& dir);

} // namespace cl

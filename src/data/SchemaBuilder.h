#pragma once
// Builds the account-set template and the catalogue from the SQL scripts compiled into the
// program (db/*.sql). A file is built under a temporary name and renamed when complete, so a
// failure never leaves a half-built database behind.
#include "data/ProgramDir.h"

#include <QStringList>

namespace cl {

// Statements of one script: whole-line "--" comments dropped, statements end with ';' at a line end.
QStringList splitSqlScript(const QString& script);

// Creates `file` (which must not exist) and runs the scripts (resource paths) in order.
void buildDatabase(const QString& file, const QStringList& scripts);
void buildTemplate(const QString& file);
void buildCatalogue(const QString& file);

// Builds data/ziZido.FDB and data/MUTILDB.FDB when missing; returns the files it built.
// Throws db::DbError when a build fails.
QStringList ensureDataFiles(const ProgramDir& dir);

} // namespace cl

#pragma once
// The database login of the shop's computers in LAN mode: a Firebird user of its own, not SYSDBA,
// with rights on the account sets only. The administrator (SYSDBA) creates it on the server and
// grants it, through connections made with the administrator's login:
//
//     createOrAlterUser(catalogue, "CHENGLAN", password);   // the server's security database
//     grantCatalogueRead(catalogue, "CHENGLAN");            // the list of account sets, read only
//     grantAccountSet(accountSet, "CHENGLAN");              // each set and the template
//
// Grants live in the database file, so a set copied from the granted template carries them.
#include "data/driver/FbDatabase.h"

#include <QString>

namespace cl::dbuser {

// The user the server-host steps create when no other name is given.
inline const QString DefaultName = QStringLiteral("CHENGLAN");

// A plain identifier (a letter, then letters, digits or '_', at most 31) that is not SYSDBA.
// Refused names never reach a statement.
bool isAcceptableName(const QString& name);

// Creates the user, or gives an existing one the new password (Srp, the server's user manager).
// Throws db::DbError; the name must be acceptable.
void createOrAlterUser(db::Connection& conn, const QString& name, const QString& password);
// SELECT on the catalogue's list of account sets, nothing else.
void grantCatalogueRead(db::Connection& conn, const QString& name);
// All rights on every table and view of the account set (or the template), USAGE on its
// generators, EXECUTE on its procedures and functions. Returns the number of grants made.
int grantAccountSet(db::Connection& conn, const QString& name);

} // namespace cl::dbuser

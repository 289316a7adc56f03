#pragma once
// The schema version of account sets and of the catalogue, and the ordered list of changes that
// brings an older database to the program's own schema.
//
// Each database keeps a row per change applied in SCHEMAVERSION (db/schema_version.sql): its
// number, when it was applied and what it did; the version is the greatest number. A database
// made before that table is at version 1 (the schema of that time), plus every later change it
// is found to have already (the day and year totals were installed by looking for them): those
// are recorded, not redone.
//
// A change runs in one transaction together with its row where the engine allows it (DDL that
// no later statement of the same change uses); otherwise it commits its own steps and is written
// so that it finishes what an interrupted run began, and its row follows.
#include "data/driver/FbDatabase.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace cl::schema {

enum class Target { AccountSet, Catalogue };

struct Change {
    int number = 0;
    QString note;
    // DDL and DML run in one transaction with the change's row.
    QStringList statements;
    // Or work that commits its own steps (then `statements` is empty).
    std::function<void(db::Connection&)> run;
    // Whether a database without the version table has it already. Null: only a change that was
    // there before versions were recorded has one; version 1 always counts as there.
    std::function<bool(db::Connection&)> present;
};

// The program's changes of the target, numbered 1, 2, ... without gaps.
const QVector<Change>& changes(Target target);
// The version the program brings a database to: the last change's number.
int latest(Target target);

struct Status {
    int version = 0;        // what the database has (recorded, or found when unrecorded)
    int latest = 0;         // what this program brings it to
    bool recorded = false;  // the version table exists and has rows
    bool newer() const { return version > latest; }
    // Anything to write: a change missing, or the version not yet recorded.
    bool behind() const { return version < latest || !recorded; }
};

// Reads the database's version without writing anything.
Status status(db::Connection& conn, Target target);

// Thrown when a database was made by a newer program: nothing was written.
class Newer : public db::DbError {
public:
    Newer(const QString& message, int version, int latest) : db::DbError(message), version(version), latest(latest) {}
    int version, latest;
};

// Brings the database to latest(target): refuses one of a newer program (throws Newer, writing
// nothing), else, when anything is to be written, calls `beforeWrite(status)` first (the caller
// takes its backup there; it may close and reopen `conn`, and throws to stop), records what an
// unrecorded database has already and applies every missing change in order. Returns the
// status it found. Throws db::DbError when a change fails; the changes before it stay recorded.
Status upgrade(db::Connection& conn, Target target,
               const std::function<void(const Status&)>& beforeWrite = {});

} // namespace cl::schema

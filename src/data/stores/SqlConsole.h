#pragma once
// The SQL console's work on the account-set database, apart from its window.
//
//   - The command is passed line by line as typed: blank lines are dropped, the others keep their
//     line breaks, so a "--" comment ends at its line and never swallows the next one.
//   - A command with a ":name" parameter is refused: the console has no values to bind, and the
//     parameter would otherwise stop the statement or stand for a silent NULL.
//   - Query mode runs only statements that return rows, in a read-only transaction.
//   - Update mode runs the statement in a unit of work, tells the caller how many rows it
//     changed and commits only when the caller agrees; the statement goes to the operation log
//     inside the same unit, so the log holds only what was committed.
//   - A statement whose changes would stay whatever the answer (an autonomous transaction, a
//     statement on an external connection, a generator step, a routine or trigger that runs an
//     autonomous transaction) is not run before the caller has agreed to exactly that; the
//     transaction statements (COMMIT, ROLLBACK, SET TRANSACTION, ...) are refused, since the
//     console owns the transaction. Query mode refuses all of these.
#include "data/driver/FbDatabase.h"

#include <QString>
#include <functional>

namespace cl {

class Tdm;

// A console command that cannot run; `text` is the message for the user.
class SqlConsoleRefusal : public std::runtime_error {
public:
    explicit SqlConsoleRefusal(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

class SqlConsole {
public:
    explicit SqlConsole(Tdm& dm);

    // The statement as it goes to the database: the non-blank lines of `typed`, each as typed,
    // joined with line breaks, trimmed at both ends.
    static QString statementText(const QString& typed);
    // The names of the ":name" parameters the statement would need (upper case, each once);
    // strings, comments and procedural bodies do not count.
    static QStringList parameterNames(const QString& statement);

    // Why the statement's changes would be kept even if its transaction were rolled back (the
    // user's words), or an empty text. Looks at the statement's own words (strings and comments
    // left out) and at the stored procedures, functions and triggers it can reach.
    QString selfCommitReason(const QString& statement);
    // The transaction statement the text is (COMMIT, ROLLBACK, SET TRANSACTION, SAVEPOINT,
    // RELEASE), upper case, or an empty text.
    static QString transactionStatement(const QString& statement);

    // Query mode. Throws SqlConsoleRefusal for an empty command, a parameter, a statement that
    // is not a query or one that would commit on its own; db::DbError when the database refuses it.
    db::RowSet query(const QString& typed);

    struct UpdateResult {
        int rows = 0;           // rows the statement changed
        bool ran = false;       // false: declined before it ran (a statement that commits on its own)
        bool committed = false; // false: the caller declined and everything was rolled back
    };
    // Update mode: runs the statement in a unit of work, asks confirm(rows) and commits only when
    // it answers true (the log entry commits with it). Throws like query(); a database failure
    // rolls everything back.
    //
    // A statement that commits on its own (selfCommitReason) is put to confirmSelfCommit(reason)
    // before it runs: false (or no function) runs nothing; true runs and commits it without the
    // question of confirm, since its changes cannot be taken back anyway.
    UpdateResult update(const QString& typed, const std::function<bool(int rows)>& confirm,
                        const std::function<bool(const QString& reason)>& confirmSelfCommit = {});

    // The text of a script file: UTF-8 (with or without a byte-order mark), else GBK. False with
    // *error set when the file cannot be read or is neither.
    static bool loadScript(const QString& path, QString* text, QString* error);

    // The operation-log text of an update (cut to the log column's length).
    static QString logText(const QString& statement);

private:
    QString checked(const QString& typed) const;
    // Names of the procedures, functions and tables (by their triggers) whose stored source runs
    // an autonomous transaction or an external statement.
    QStringList selfCommittingRoutines();
    Tdm& m_dm;
};

} // namespace cl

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
#include "data/FbDatabase.h"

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

    // Query mode. Throws SqlConsoleRefusal for an empty command, a parameter or a statement that
    // is not a query, db::DbError when the database refuses it.
    db::RowSet query(const QString& typed);

    struct UpdateResult {
        int rows = 0;           // rows the statement changed
        bool committed = false; // false: the caller declined and everything was rolled back
    };
    // Update mode: runs the statement in a unit of work, asks confirm(rows) and commits only when
    // it answers true (the log entry commits with it). Throws like query(); a database failure
    // rolls everything back.
    UpdateResult update(const QString& typed, const std::function<bool(int rows)>& confirm);

    // The text of a script file: UTF-8 (with or without a byte-order mark), else GBK. False with
    // *error set when the file cannot be read or is neither.
    static bool loadScript(const QString& path, QString* text, QString* error);

    // The operation-log text of an update (cut to the log column's length).
    static QString logText(const QString& statement);

private:
    QString checked(const QString& typed) const;
    Tdm& m_dm;
};

} // namespace cl

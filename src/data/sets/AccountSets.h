#pragma once
// The catalogue of account sets and the rules for creating, deleting and re-protecting them.
// Windows and the administration command share these rules; prompts stay with the callers.
#include "core/Outcome.h"
#include "data/driver/FbDatabase.h"
#include "data/ProgramDir.h"

#include <QDate>
#include <QVector>

namespace cl {

enum class DbType { Local = 326, Lan = 929, Cloud = 912 };

// The longest note the catalogue keeps (DBNOTE VARCHAR(1000)).
inline constexpr int MaxAccountSetNoteLength = 1000;
bool isKnownDbType(int value);

struct AccountSetRow {
    int id = 0;
    QString name;
    QString password; // stored form: a salted hash, or plain text written by another tool
    QDate date;
    QString note;
};

class AccountSetCatalogue {
public:
    // Local mode: the catalogue file of the program directory.
    void openLocal(const ProgramDir& dir);
    // LAN and cloud mode: the catalogue in the server's data folder, "Mutildb.FDB" or, when the
    // server has no file of that name, "MUTILDB.FDB" (ProgramDir::catalogueNames()). A failure
    // throws the first name's error.
    void openRemote(const db::ConnectParams& server, const QString& serverFolder);
    bool isOpen() const { return m_conn.isOpen(); }
    void close() { m_conn.close(); }

    // All rows (local, LAN), or in cloud mode only those of the customer holding the key
    // (the undecoded key text, bound as a parameter).
    QVector<AccountSetRow> list(const QString& cloudKey = {});
    db::Connection& connection() { return m_conn; }

    // New account set: the checks and messages of the new-account-set window, then the copy of
    // the template and the catalogue row. name and note are trimmed here.
    Outcome create(const ProgramDir& dir, const QString& name, const QString& note);
    // Checks before the delete question; Ok when the delete may be asked for.
    Outcome checkDelete(const ProgramDir& dir, const AccountSetRow* row) const;
    // Deletes the file, then the catalogue row; the password answer is checked first.
    Outcome remove(const ProgramDir& dir, const AccountSetRow& row, const QString& passwordAnswer);
    // Checks before the password questions; Ok when they may be asked.
    Outcome checkChangePassword(const ProgramDir& dir, const AccountSetRow* row) const;
    Outcome changePassword(const AccountSetRow& row, const QString& oldPwd, const QString& newPwd,
                           const QString& repeatPwd);

private:
    db::Connection m_conn;
};

} // namespace cl

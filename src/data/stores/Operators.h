#pragma once
// Operators (ZlUserInfo) and their module rights (ZlUserModule): login, password and recovery
// question changes, the operator manager's rules and its writes. No widgets: the windows gather
// input, call these functions and show what they return.
//
// Passwords and recovery answers are kept as salted hashes (core/PasswordHash). A value stored
// before hashing was introduced is plain text: it is still accepted by plain comparison and is
// replaced by a hash as soon as it has been matched once.
#include "data/driver/FbDatabase.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace cl {

// The ten recovery questions offered by the windows (the user may type another one).
const QStringList& recoveryQuestions();

// Use states of an operator as the operator dialog shows them.
// The longest password an operator can have: what the login box takes, and so what every box
// that sets a password takes.
inline constexpr int MaxPasswordLength = 20;

inline const QString StateInUse = QStringLiteral("使用");
inline const QString StateDisabled = QStringLiteral("停用");

struct OperatorInfo {
    QString code;
    QString name;
    QString note;
    QString question;
    int useState = 1;
};

// The input of the operator dialog.
struct OperatorInput {
    QString code;
    QString name;
    QString password1;
    QString password2;
    QString state; // StateInUse, StateDisabled or empty
    QString question;
    QString answer;
    QString note;
};

// A refused input: the warning text and the field the dialog puts the focus on.
struct OperatorRefusal {
    enum Field { None, Code, Name, Question, Answer, Password, State };
    QString text;
    Field field = None;
    bool refused() const { return !text.isEmpty(); }
};

// One node of an operator's rights tree: a ZlUserModule row with the index of its parent node
// in the same vector (-1 for a top node).
struct RightsNode {
    int mainKey = 0;
    int upKey = 0;
    QString text; // ModuleChName
    bool granted = false;
    int parent = -1;
};

// A grant to save: the module key and whether it is granted.
struct RightsGrant {
    int mainKey = 0;
    bool granted = false;
};

class OperatorStore {
public:
    explicit OperatorStore(db::Connection& conn) : m_conn(conn) {}

    // ---- login and own account

    // Names of the operators in use, for the login list.
    QStringList loginNames();

    struct LoginResult {
        bool ok = false;
        QString code; // USERCODE of the matching row, trimmed
    };
    // Finds the operators in use with this name (trimmed) and checks the password (trimmed)
    // against each; the first that matches logs in. The result does not tell an unknown name
    // from a wrong password.
    LoginResult login(const QString& name, const QString& password);

    // The recovery question stored for a name (trimmed), or empty when there is none.
    QString questionOf(const QString& name);
    // True when an operator of this name has this recovery question and answer (all trimmed).
    // Returns that operator's code in `code`. Never reveals which of the three was wrong.
    bool checkRecovery(const QString& name, const QString& question, const QString& answer,
                       QString* code = nullptr);
    // Stores a new password (hashed) for the operator.
    void setPassword(const QString& code, const QString& newPassword);
    // Checks the operator's password, recovery question and answer; on success stores the new
    // question and answer (hashed). Returns false, changing nothing, when any of them is wrong.
    bool changeRecovery(const QString& code, const QString& password, const QString& oldQuestion,
                        const QString& oldAnswer, const QString& newQuestion, const QString& newAnswer);
    // The stored recovery question of the operator with this code.
    QString questionOfCode(const QString& code);

    // ---- operator manager

    // Every operator, ordered by code, for the manager's grid.
    QVector<OperatorInfo> operators();
    // One operator by code; false when there is none.
    bool find(const QString& code, OperatorInfo& info);
    bool codeExists(const QString& code);

    // The operator dialog's checks, in their order. isNew: adding an operator.
    OperatorRefusal validate(const OperatorInput& in, bool isNew);
    // Adds the operator and a copy of every ZlFunModule row (nothing granted) in one transaction.
    // Throws db::DbError after rolling back. The input is assumed validated.
    void add(const OperatorInput& in);
    // Replaces name, state and note; an empty password, question or answer keeps the stored one.
    void update(const OperatorInput& in);
    // Deletes the operator and its rights in one transaction; throws after rolling back.
    void remove(const QString& code);

    // The operator's rights as a tree: rows ordered by UpKey; a row whose parent node has not
    // been made is left out.
    QVector<RightsNode> rightsTree(const QString& code);
    // Saves CanPop for every grant in one transaction; throws after rolling back.
    void saveRights(const QString& code, const QVector<RightsGrant>& grants);

private:
    db::Connection& m_conn;
};

// Warnings that stop the operator manager's buttons; empty when the button may go on.
// sessionCode: the logged-in operator; selectedCode: the grid's current operator.
namespace manager_rules {
QString refuseEdit(const QString& sessionCode, const QString& selectedCode, bool hasRow);
QString refuseDelete(const QString& sessionCode, const QString& selectedCode, bool hasRow);
QString refuseSaveRights(const QString& sessionCode, const QString& selectedCode);
QString refuseCheckAll(const QString& sessionCode, const QString& selectedCode);
QString refuseClearAll(const QString& sessionCode, const QString& selectedCode);
} // namespace manager_rules

} // namespace cl

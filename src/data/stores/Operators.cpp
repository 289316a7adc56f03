/*
 * Operator accounts in ZlUserInfo and their module rights in ZlUserModule. Covered are the login
 * list and login check, password recovery by question and answer, the operator manager's add,
 * update, delete and rights edits, and the refusal rules the manager window checks before acting.
 * Passwords and recovery answers are written hashed. A stored value not yet hashed is replaced by
 * its hash when it first matches (passwords at login, answers at recovery). add gives the new
 * operator one rights row per ZlFunModule module with CanPop 0, which rightsTree reads and
 * saveRights changes.
 */
#include "data/stores/Operators.h"

#include "core/PasswordHash.h"
#include "data/stores/UserRights.h"

#include <QHash>

namespace cl {

namespace {

// Trimmed text of a column value; a NULL column gives empty text.
QString text(const QVariant& v) {
    return v.toString().trimmed();
}

bool sameCode(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Recovery answers: hashed like passwords; an empty answer stays empty (no recovery possible).
QString storedAnswer(const QString& answer) {
    const QString a = answer.trimmed();
    return a.isEmpty() ? QString() : hashPassword(a);
}

} // namespace

// A fixed list of ten questions, built once on first use.
const QStringList& recoveryQuestions() {
    static const QStringList questions{
        QStringLiteral("我最爱的人是谁"),     QStringLiteral("我爸爸的名字是什么"),
        QStringLiteral("我妈妈的名字是什么"), QStringLiteral("我的家乡在那里"),
        QStringLiteral("我的生日是多少"),     QStringLiteral("我小学的名字是什么"),
        QStringLiteral("我大学的名字是什么"), QStringLiteral("我配偶的名字是什么"),
        QStringLiteral("我的小学老师是谁"),   QStringLiteral("我的中学老师是谁")};
    return questions;
}

// ------------------------------------------------------------------------------ login, own account

QStringList OperatorStore::loginNames() {
    // Only in-use operators (UseState=1), by code. Names are trimmed, blanks and repeats dropped,
    // first occurrence kept.
    const db::RowSet rs = db::Query::select(
        m_conn, QStringLiteral("SELECT UserName FROM ZlUserInfo where UseState=1 ORDER BY UserCode"));
    QStringList names;
    for (const auto& r : rs.rows) {
        const QString n = text(r[0]);
        if (!n.isEmpty() && !names.contains(n)) names << n;
    }
    return names;
}

OperatorStore::LoginResult OperatorStore::login(const QString& name, const QString& password) {
    LoginResult result;
    const QString n = name.trimmed();
    // A blank name gives ok false without a query.
    if (n.isEmpty()) return result;
    const db::RowSet rs = db::Query::select(
        m_conn,
        QStringLiteral("SELECT UserCode, UserPassWord FROM ZlUserInfo WHERE UserName=:sName AND UseState=1"),
        {{QStringLiteral("sName"), n}});
    // Several in-use rows may share a name; the first whose stored password verifies wins and
    // gives its code.
    for (const auto& r : rs.rows) {
        const QString stored = text(r[1]);
        if (!verifyPassword(password, stored)) continue;
        result.ok = true;
        result.code = text(r[0]);
        if (!isHashed(stored)) {
            // A password from before hashing: replace it now that it has been matched. The login
            // stands even when this write fails; the next login tries again.
            try {
                // setPassword hashes and writes by code; it throws when no row has the code.
                setPassword(result.code, password);
            } catch (const db::DbError&) {
            }
        }
        return result;
    }
    return result;
}

QString OperatorStore::questionOf(const QString& name) {
    const db::RowSet rs =
        db::Query::select(m_conn, QStringLiteral("SELECT UserWenTi FROM ZlUserInfo WHERE UserName=:sCode"),
                          {{QStringLiteral("sCode"), name.trimmed()}});
    // No row for the name gives empty text; with several rows, the first row's question is used.
    return rs.rows.isEmpty() ? QString() : text(rs.rows.first()[0]);
}

QString OperatorStore::questionOfCode(const QString& code) {
    const db::RowSet rs =
        db::Query::select(m_conn, QStringLiteral("SELECT UserWenTi FROM ZlUserInfo WHERE UserCode=:sCode"),
                          {{QStringLiteral("sCode"), code.trimmed()}});
    return rs.rows.isEmpty() ? QString() : text(rs.rows.first()[0]);
}

bool OperatorStore::checkRecovery(const QString& name, const QString& question, const QString& answer,
                                  QString* code) {
    // Name, question and answer are all trimmed and must be non-blank, else false.
    const QString n = name.trimmed(), q = question.trimmed(), a = answer.trimmed();
    if (n.isEmpty() || q.isEmpty() || a.isEmpty()) return false;
    const db::RowSet rs = db::Query::select(
        m_conn, QStringLiteral("SELECT UserCode, UserWenTi, UserDaan FROM ZlUserInfo WHERE UserName=:sCode"),
        {{QStringLiteral("sCode"), n}});
    for (const auto& r : rs.rows) {
        const QString stored = text(r[2]);
        // The question must equal the stored one exactly after trimming, case included, and a row
        // with no stored answer never matches.
        if (text(r[1]) != q || stored.isEmpty() || !verifyPassword(a, stored)) continue;
        const QString c = text(r[0]);
        // This rewrite is not caught here, so its DbError reaches the caller instead of a true
        // result.
        if (!isHashed(stored)) {
            db::Query up(m_conn);
            up.exec(QStringLiteral("UPDATE ZlUserInfo SET UserDaan=:sDaan WHERE UserCode=:sCode"),
                    {{QStringLiteral("sDaan"), hashPassword(a)}, {QStringLiteral("sCode"), c}});
        }
        if (code) *code = c;
        return true;
    }
    return false;
}

void OperatorStore::setPassword(const QString& code, const QString& newPassword) {
    db::Query q(m_conn);
    // The password is hashed as given, without trimming.
    const int n = q.exec(
        QStringLiteral("UPDATE ZlUserInfo SET UserPassWord=:sPWD WHERE UserCode=:sCode"),
        {{QStringLiteral("sPWD"), hashPassword(newPassword)}, {QStringLiteral("sCode"), code.trimmed()}});
    if (n == 0) throw db::DbError(QStringLiteral("操作员不存在。"));
}

bool OperatorStore::changeRecovery(const QString& code, const QString& password, const QString& oldQuestion,
                                   const QString& oldAnswer, const QString& newQuestion,
                                   const QString& newAnswer) {
    const db::RowSet rs = db::Query::select(
        m_conn,
        QStringLiteral("SELECT UserPassWord, UserWenTi, UserDaan FROM ZlUserInfo WHERE UserCode=:sCode"),
        {{QStringLiteral("sCode"), code.trimmed()}});
    // Exactly one row is required; zero rows give false.
    if (rs.rows.size() != 1) return false;
    const auto& r = rs.rows.first();
    // Password, old question (trimmed, exact) and old answer must all match before anything is
    // written. A blank new answer stores empty text, after which checkRecovery cannot succeed.
    if (!verifyPassword(password, text(r[0])) || text(r[1]) != oldQuestion.trimmed() ||
        !verifyPassword(oldAnswer, text(r[2])))
        return false;
    db::Query q(m_conn);
    q.exec(QStringLiteral("UPDATE ZlUserInfo SET UserWenTi=:sWenTi, UserDaan=:sDaan WHERE UserCode=:sCode"),
           {{QStringLiteral("sWenTi"), newQuestion.trimmed()},
            {QStringLiteral("sDaan"), storedAnswer(newAnswer)},
            {QStringLiteral("sCode"), code.trimmed()}});
    return true;
}

// ------------------------------------------------------------------------------ operator manager

QVector<OperatorInfo> OperatorStore::operators() {
    const db::RowSet rs = db::Query::select(
        m_conn,
        QStringLiteral(
            "SELECT UserCode, UserName, UserNote, UserWenTi, UseState FROM ZlUserInfo ORDER BY UserCode"));
    QVector<OperatorInfo> list;
    list.reserve(rs.rows.size());
    for (const auto& r : rs.rows)
        list.append({text(r[0]), text(r[1]), text(r[2]), text(r[3]), r[4].isNull() ? 0 : r[4].toInt()});
    return list;
}

bool OperatorStore::find(const QString& code, OperatorInfo& info) {
    const db::RowSet rs = db::Query::select(
        m_conn,
        QStringLiteral(
            "SELECT UserCode, UserName, UserNote, UserWenTi, UseState FROM ZlUserInfo WHERE UserCode=:sCode"),
        {{QStringLiteral("sCode"), code.trimmed()}});
    // info is left untouched when no row has the code.
    if (rs.rows.isEmpty()) return false;
    const auto& r = rs.rows.first();
    info = {text(r[0]), text(r[1]), text(r[2]), text(r[3]), r[4].isNull() ? 0 : r[4].toInt()};
    return true;
}

bool OperatorStore::codeExists(const QString& code) {
    return db::Query::scalar(m_conn, QStringLiteral("SELECT COUNT(*) FROM ZLUserInfo WHERE USERCODE=:sCode"),
                             {{QStringLiteral("sCode"), code.trimmed()}})
               .toInt() > 0;
}

// Checks run in a fixed order, and the first failure is returned with the field to focus. Question
// and answer are required only for a new operator. The passwords are compared trimmed, so two
// blanks pass. All checks passing gives an empty refusal.
OperatorRefusal OperatorStore::validate(const OperatorInput& in, bool isNew) {
    using F = OperatorRefusal;
    const QString code = in.code.trimmed(), name = in.name.trimmed(), state = in.state.trimmed();
    if (code.isEmpty()) return {QStringLiteral("操作员编码不能为空。"), F::Code};
    if (name.isEmpty()) return {QStringLiteral("请选择操作员。"), F::Name};
    if (isNew && in.question.trimmed().isEmpty())
        return {QStringLiteral("请输入密码提示问题，用于找回密码。"), F::Question};
    if (isNew && in.answer.trimmed().isEmpty())
        return {QStringLiteral("请输入密码提示问题的回答，用于找回密码。"), F::Answer};
    if (in.password1.trimmed() != in.password2.trimmed())
        return {QStringLiteral("两次输入的用户密码不一致，请重新输入。"), F::Password};
    if (state.isEmpty()) return {QStringLiteral("请选择该用户的状态。"), F::State};
    // The admin code can be edited but never disabled.
    if (state == StateDisabled && isAdminCode(code))
        return {QStringLiteral("系统内置帐号，不能停用。"), F::State};
    if (isNew && codeExists(code))
        return {QStringLiteral("该操作员的编号已经存在，请选择其它职员作为操作员。"), F::Name};
    // A new operator may not take the admin code or the name "管理员".
    if (isNew && (isAdminCode(code) || name == QStringLiteral("管理员")))
        return {QStringLiteral("该名称为内置管理员账号，不能添加，请重新选择。"), F::Name};
    return {};
}

void OperatorStore::add(const OperatorInput& in) {
    const QString code = in.code.trimmed();
    // The account row and its rights rows share one unit of work, and the commit comes only after
    // both are written.
    db::UnitOfWork tr(m_conn);
    db::Query ins(m_conn);
    ins.exec(
        QStringLiteral("INSERT INTO ZlUserInfo(UserCode, UserName, UserPassWord, UseState, UserWenTi, "
                       "UserDaan, UserNote) VALUES(:sCode, :sName, :sPWD, :iState, :sWenTi, :sDaan, :sNote)"),
        {{QStringLiteral("sCode"), code},
         {QStringLiteral("sName"), in.name.trimmed()},
         {QStringLiteral("sPWD"), hashPassword(in.password1)},
         {QStringLiteral("iState"), in.state.trimmed() == StateInUse ? 1 : 0},
         {QStringLiteral("sWenTi"), in.question.trimmed()},
         {QStringLiteral("sDaan"), storedAnswer(in.answer)},
         {QStringLiteral("sNote"), in.note.trimmed()}});

    db::Query modules(m_conn);
    modules.exec(
        QStringLiteral("SELECT MainKey, UpKey, ModuleEnName, ModuleChName, IfForm FROM ZlFunModule"));
    const db::RowSet rs = modules.fetchAll();
    modules.close();
    QVector<QVector<QVariant>> rows;
    rows.reserve(rs.rows.size());
    for (const auto& r : rs.rows)
        rows.append({code, r[0], r[1], r[2], r[3], r[4], 0});
    // With no modules, the batch is skipped and the operator gets no rights rows.
    if (!rows.isEmpty()) {
        db::Query batch(m_conn);
        batch.prepare(
            QStringLiteral("INSERT INTO ZlUserModule(UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, "
                           "IfForm, CanPop)VALUES(:P1, :P2, :P3, :P4, :P5, :P6, :P7)"));
        batch.execBatch(rows);
    }
    tr.commit();
}

void OperatorStore::update(const OperatorInput& in) {
    // The SET list grows only for non-blank password, question or answer; a blank one keeps the
    // stored value. For example, only password1 set gives "… UserNote=:sNote, UserPassWord=:sPWD
    // WHERE UserCode=:sCode". The code itself is never changed here.
    QString sql = QStringLiteral("UPDATE ZlUserInfo SET UserName=:sName, UseState=:iState, UserNote=:sNote");
    QVariantMap params{{QStringLiteral("sName"), in.name.trimmed()},
                       {QStringLiteral("iState"), in.state.trimmed() == StateInUse ? 1 : 0},
                       {QStringLiteral("sNote"), in.note.trimmed()},
                       {QStringLiteral("sCode"), in.code.trimmed()}};
    if (!in.password1.trimmed().isEmpty()) {
        sql += QStringLiteral(", UserPassWord=:sPWD");
        params.insert(QStringLiteral("sPWD"), hashPassword(in.password1));
    }
    if (!in.question.trimmed().isEmpty()) {
        sql += QStringLiteral(", UserWenTi=:sWenTi");
        params.insert(QStringLiteral("sWenTi"), in.question.trimmed());
    }
    if (!in.answer.trimmed().isEmpty()) {
        sql += QStringLiteral(", UserDaan=:sDaan");
        params.insert(QStringLiteral("sDaan"), storedAnswer(in.answer));
    }
    sql += QStringLiteral(" WHERE UserCode=:sCode");
    db::Query q(m_conn);
    if (q.exec(sql, params) == 0) throw db::DbError(QStringLiteral("操作员不存在。"));
}

void OperatorStore::remove(const QString& code) {
    // Rights rows go first, then the account, in one unit of work. An unknown code deletes nothing
    // and raises no error.
    db::UnitOfWork tr(m_conn);
    const QVariantMap p{{QStringLiteral("sUserCode"), code.trimmed()}};
    db::Query rights(m_conn);
    rights.exec(QStringLiteral("DELETE FROM ZlUserModule WHERE UserCode=:sUserCode"), p);
    db::Query info(m_conn);
    info.exec(QStringLiteral("DELETE FROM ZlUserInfo WHERE UserCode=:sUserCode"), p);
    tr.commit();
}

QVector<RightsNode> OperatorStore::rightsTree(const QString& code) {
    // Ordered by UpKey, then MainKey, so a parent is made before its children only if its own
    // UpKey sorts lower.
    const db::RowSet rs = db::Query::select(
        m_conn,
        QStringLiteral("SELECT MainKey, UpKey, ModuleChName, CanPop FROM ZlUserModule WHERE UserCode=:sCode "
                       "ORDER BY UpKey, MainKey"),
        {{QStringLiteral("sCode"), code.trimmed()}});
    QVector<RightsNode> nodes;
    QHash<int, int> made; // MainKey -> node index
    for (const auto& r : rs.rows) {
        RightsNode node;
        node.mainKey = r[0].toInt();
        node.upKey = r[1].isNull() ? 0 : r[1].toInt();
        node.text = text(r[2]);
        // Only CanPop 1 counts as granted; NULL or other values do not.
        node.granted = r[3].toInt() == 1;
        if (node.upKey != 0) {
            const auto parent = made.constFind(node.upKey);
            // A child whose parent is not made yet is dropped, with its subtree. For rows (1,
            // UpKey 0), (10, UpKey 1) and (100, UpKey 10), all are kept, and node.parent holds the
            // parent's index in nodes.
            if (parent == made.constEnd()) continue;
            node.parent = parent.value();
        }
        made.insert(node.mainKey, nodes.size());
        nodes.append(node);
    }
    return nodes;
}

void OperatorStore::saveRights(const QString& code, const QVector<RightsGrant>& grants) {
    // No grants: nothing is written.
    if (grants.isEmpty()) return;
    QVector<QVector<QVariant>> rows;
    rows.reserve(grants.size());
    for (const RightsGrant& g : grants)
        rows.append({g.granted ? 1 : 0, g.mainKey, code.trimmed()});
    db::UnitOfWork tr(m_conn);
    db::Query q(m_conn);
    q.prepare(QStringLiteral("UPDATE ZLUserModule SET CANPOP=:p1 WHERE MAINKEY=:P2 AND USERCODE=:P3"));
    q.execBatch(rows);
    tr.commit();
}

// ------------------------------------------------------------------------------ manager rules

namespace manager_rules {

// The admin may edit anyone, others only their own row (codes compared trimmed, ignoring case).
// Empty text means allowed.
QString refuseEdit(const QString& sessionCode, const QString& selectedCode, bool hasRow) {
    if (!hasRow) return QStringLiteral("请选中表格中的操作员。");
    if (!isAdminCode(sessionCode) && !sameCode(sessionCode, selectedCode))
        return QStringLiteral("您不是系统管理员，不能修改其它操作员信息。");
    return {};
}

// Refusals in order: no row, session not admin, admin target, then the session's own account.
QString refuseDelete(const QString& sessionCode, const QString& selectedCode, bool hasRow) {
    if (!hasRow) return QStringLiteral("请选择一个操作员。");
    if (!isAdminCode(sessionCode))
        return QStringLiteral("不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。");
    if (isAdminCode(selectedCode)) return QStringLiteral("系统内置的管理员帐号不能删除。");
    if (sameCode(sessionCode, selectedCode)) return QStringLiteral("该操作员目前正在使用中。不能删除。");
    return {};
}

QString refuseSaveRights(const QString& sessionCode, const QString& selectedCode) {
    // An admin target is refused even for an admin session, before the ownership rule.
    if (isAdminCode(selectedCode)) return QStringLiteral("当前选中的为系统管理员，不能更改权限。");
    if (!isAdminCode(sessionCode) && !sameCode(sessionCode, selectedCode))
        return QStringLiteral("您不是系统管理员，不能修改其它操作员信息，请联系管理员来操作。");
    return {};
}

QString refuseCheckAll(const QString& sessionCode, const QString& selectedCode) {
    // Here the ownership rule comes before the admin-target refusal, the reverse of
    // refuseSaveRights.
    if (!isAdminCode(sessionCode) && !sameCode(sessionCode, selectedCode))
        return QStringLiteral("您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。");
    if (isAdminCode(selectedCode))
        return QStringLiteral("当前选中的为系统管理员，具有最高权限，不需再执行此操作。");
    return {};
}

QString refuseClearAll(const QString& sessionCode, const QString& selectedCode) {
    // Same order as refuseCheckAll: ownership first, then the admin target.
    if (!isAdminCode(sessionCode) && !sameCode(sessionCode, selectedCode))
        return QStringLiteral("您不是管理员，不能更改其它操作员信息，请联系管理员来操作。");
    if (isAdminCode(selectedCode)) return QStringLiteral("系统管理员为内置账号，不能修改权限。");
    return {};
}

} // namespace manager_rules

} // namespace cl

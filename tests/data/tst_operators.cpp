// Operators and their rights on a real account set: login, recovery, own-account changes, the
// operator manager's writes and rules, and the rights rules end to end.
#include "core/PasswordHash.h"
#include "core/ScriptedPrompter.h"
#include "data/stores/Operators.h"
#include "data/UnitDm.h"
#include "support/Session.h"

#include <QtTest>

using namespace cl;

namespace {

// Name of the account set that each test's session opens; init builds a fresh session on it before
// every test function.
const QString kSet = QStringLiteral("操作员账套");

// A row as data from before hashing would hold it: password and answer in plain text.
void insertOperator(Tdm& dm, const QString& code, const QString& name, const QString& pwd, int state = 1,
                    const QString& question = {}, const QString& answer = {}) {
    // Writes straight into ZlUserInfo and skips the store, so password and answer land in plain
    // text. The default state 1 is the in-use value; login_data passes 0 for an operator who must
    // be refused.
    db::Query q(dm.conn());
    q.exec("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState, UserWenTi, UserDaan) "
           "VALUES (:c, :n, :p, :s, :q, :a)",
           {{"c", code}, {"n", name}, {"p", pwd}, {"s", state}, {"q", question}, {"a", answer}});
}

// Reads one column of one operator as a trimmed string, so comparisons ignore blanks around the
// stored value. The column name is joined into the SQL text, so callers pass only fixed column
// names from this file.
QString column(Tdm& dm, const QString& col, const QString& code) {
    return db::Query::scalar(dm.conn(), "SELECT " + col + " FROM ZlUserInfo WHERE UserCode=:c", {{"c", code}})
        .toString()
        .trimmed();
}

// Runs a scalar query and returns it as an int. The tests use it for COUNT(*) checks on ZlUserInfo
// and ZlUserModule.
int count(Tdm& dm, const QString& sql, const QVariantMap& p = {}) {
    return db::Query::scalar(dm.conn(), sql, p).toInt();
}

// Builds input that passes every check in validate: matching passwords, in-use state, the first
// recovery question and an answer. The note has blanks on both sides so that
// newOperatorGetsEveryModuleUngranted can check that add trims it.
OperatorInput newInput(const QString& code, const QString& name, const QString& pwd = "pw1") {
    OperatorInput in;
    in.code = code;
    in.name = name;
    in.password1 = in.password2 = pwd;
    in.state = StateInUse;
    in.question = recoveryQuestions().at(0);
    in.answer = "小红";
    in.note = " 仓库 ";
    return in;
}

} // namespace

// Each test function gets a new session and prompter from init and loses both in cleanup, so rows
// inserted by one test never reach the next.
class TstOperators : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPrompter> prompts;
    // Owns the database for the current test; dm() and store() both reach it, so they are only
    // valid between init and cleanup.
    std::unique_ptr<cltest::Session> session;
    Tdm& dm() { return session->dm(); }
    // Builds a new OperatorStore on every call over the same connection. The tests therefore see
    // only what the store wrote to the database, never state kept inside one store object.
    OperatorStore store() { return OperatorStore(dm().conn()); }

private Q_SLOTS:
    // The prompter is created before the session. QVERIFY2 stops the test at once with the
    // connection's message if the account set could not be opened.
    void init() {
        prompts.reset(new ScriptedPrompter);
        session = std::make_unique<cltest::Session>(kSet);
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
    }
    // Tears down in the reverse order of init: the session first, then the prompter.
    void cleanup() {
        session.reset();
        prompts.reset();
    }

    // An empty code means the login must be refused. Blanks around the name and the password are
    // ignored, but case is not: "abc  " logs in as u1 while "ABC" fails. The built-in admin has an
    // empty password, so typing "x" fails.
    void login_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code"); // empty: refused

        QTest::newRow("admin without password") << "admin"
                                                << ""
                                                << "admin";
        QTest::newRow("admin, blanks typed") << " admin "
                                             << "  "
                                             << "admin";
        QTest::newRow("admin, a password typed") << "admin"
                                                 << "x"
                                                 << "";
        QTest::newRow("plain password, trailing blanks") << "张三"
                                                         << "abc  "
                                                         << "u1";
        QTest::newRow("plain password, other case") << "张三"
                                                    << "ABC"
                                                    << "";
        QTest::newRow("wrong password") << "张三"
                                        << "abd"
                                        << "";
        QTest::newRow("disabled, right password") << "李四"
                                                  << "secret"
                                                  << "";
        QTest::newRow("unknown name") << "王五"
                                      << ""
                                      << "";
        QTest::newRow("empty name") << ""
                                    << ""
                                    << "";
        // Two operators share one name, and the password chooses between them: "other" logs in as
        // u3, not as the first row u1.
        QTest::newRow("same name, second password") << "张三"
                                                    << "other"
                                                    << "u3";
    }
    // Seeds two in-use operators with the same name and one disabled operator, then checks both
    // login and loginNames. The expected list shows that loginNames leaves out the disabled
    // operator, lists the shared name once and puts admin first.
    void login() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, code);
        insertOperator(dm(), "u1", "张三", "abc");
        insertOperator(dm(), "u2", "李四", "secret", 0);
        insertOperator(dm(), "u3", "张三", "other");
        const OperatorStore::LoginResult r = store().login(name, password);
        QCOMPARE(r.ok, !code.isEmpty());
        QCOMPARE(r.code, code);
        QCOMPARE(store().loginNames(), QStringList({"admin", "张三"}));
    }

    // The first successful login replaces the plain password with a hash. Before that, a failed
    // attempt leaves the plain text as it was.
    void plainPasswordIsHashedAtItsFirstLogin() {
        insertOperator(dm(), "u1", "张三", "abc");
        QVERIFY(!store().login("张三", "abd").ok);
        QCOMPARE(column(dm(), "UserPassWord", "u1"), QString("abc")); // a failure changes nothing
        QVERIFY(store().login("张三", "abc").ok);
        const QString stored = column(dm(), "UserPassWord", "u1");
        QVERIFY(isHashed(stored));
        QVERIFY(!stored.contains("abc"));
        // The hashed password still matches with a leading blank, so input is trimmed before it is
        // hashed, just as before hashing.
        QVERIFY(store().login("张三", " abc").ok);
        QVERIFY(!store().login("张三", "abd").ok);
        // The built-in administrator's empty password as well.
        QVERIFY(store().login("admin", "").ok);
        QVERIFY(isHashed(column(dm(), "UserPassWord", "admin")));
        QVERIFY(store().login("admin", "").ok);
        QVERIFY(!store().login("admin", "admin").ok);
    }

    // Seeds u1 with question 3 and a plain answer. Recovery must hand back only the operator code,
    // and setPassword must then replace the password.
    void recoverySetsANewPasswordAndNeverRevealsTheOld() {
        const QString q = recoveryQuestions().at(3);
        insertOperator(dm(), "u1", "张三", "old", 1, q, "北京");
        QString code;
        // Every wrong part fails the same way.
        QVERIFY(!store().checkRecovery("张三", q, "上海", &code));
        QVERIFY(!store().checkRecovery("张三", recoveryQuestions().at(4), "北京", &code));
        QVERIFY(!store().checkRecovery("张四", q, "北京", &code));
        QVERIFY(!store().checkRecovery("张三", q, "", &code));
        QVERIFY(code.isEmpty());
        // Failed checks also leave the plain answer in place; only a successful check converts it.
        QCOMPARE(column(dm(), "UserDaan", "u1"), QString("北京"));

        // Name, question and answer are all trimmed before matching. The first success sets code
        // to "u1" and replaces the plain answer with a hash.
        QVERIFY(store().checkRecovery(" 张三 ", q + " ", " 北京", &code));
        QCOMPARE(code, QString("u1"));
        QVERIFY(isHashed(column(dm(), "UserDaan", "u1"))); // the plain answer is replaced
        // These later checks run against the hashed answer. They are called without the
        // out-parameter, so that argument may be left off.
        QVERIFY(store().checkRecovery("张三", q, "北京"));
        QVERIFY(!store().checkRecovery("张三", q, "南京"));

        // The new password is stored hashed. The old one stops working and the stored text does
        // not contain the new one.
        store().setPassword(code, "new1");
        QVERIFY(!store().login("张三", "old").ok);
        QVERIFY(store().login("张三", "new1").ok);
        QVERIFY(!column(dm(), "UserPassWord", "u1").contains("new1"));
        // An operator without a question cannot be recovered with empty input.
        QVERIFY(!store().checkRecovery("admin", "", ""));
        // setPassword on a code with no row throws db::DbError instead of doing nothing.
        QVERIFY_THROWS_EXCEPTION(db::DbError, store().setPassword("nobody", "x"));
    }

    // changeRecovery needs the current password, question and answer all to be right before it
    // writes the new question and answer.
    void changeRecoveryNeedsPasswordQuestionAndAnswer() {
        const QString q = recoveryQuestions().at(0), q2 = recoveryQuestions().at(9);
        insertOperator(dm(), "u1", "张三", "pw", 1, q, "a1");
        struct Case {
            const char* pwd;
            QString question;
            const char* answer;
        };
        // Each case gets exactly one part wrong: the password, the old question or the old answer.
        // After each refusal the stored question is still q.
        for (const Case& c : {Case{"px", q, "a1"}, Case{"pw", q2, "a1"}, Case{"pw", q, "a2"}}) {
            QVERIFY(!store().changeRecovery("u1", c.pwd, c.question, c.answer, q2, "b2"));
            QCOMPARE(column(dm(), "UserWenTi", "u1"), q);
        }
        // All inputs are trimmed. On success the question becomes q2 and the new answer is stored
        // hashed, ready for checkRecovery.
        QVERIFY(store().changeRecovery("u1", " pw ", q, "a1", q2 + " ", " b2 "));
        QCOMPARE(column(dm(), "UserWenTi", "u1"), q2);
        QVERIFY(isHashed(column(dm(), "UserDaan", "u1")));
        QVERIFY(store().checkRecovery("张三", q2, "b2"));
        // The administrator of a new account set has no question yet: empty old values set the first.
        QVERIFY(store().changeRecovery("admin", "", "", "", q, "c3"));
        QVERIFY(store().checkRecovery("admin", q, "c3"));
    }

    // Every row breaks one rule while passing all rules checked before it, so the expected message
    // pins down the order of the checks. An empty message means validate accepts the input.
    void operatorDialogChecksInOrder_data() {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pwd2");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");

        const QString q = recoveryQuestions().at(0);
        QTest::newRow("no code") << true << " "
                                 << ""
                                 << "pw1"
                                 << ""
                                 << ""
                                 << ""
                                 << "操作员编码不能为空。";
        // The name is blank and the passwords differ ("pw1" against "x"), yet the name message
        // comes back, so the name is checked before the passwords.
        QTest::newRow("no name") << true << "e1"
                                 << " "
                                 << "x"
                                 << ""
                                 << ""
                                 << ""
                                 << "请选择操作员。";
        QTest::newRow("new, no question") << true << "e1"
                                          << "赵"
                                          << "x"
                                          << ""
                                          << ""
                                          << ""
                                          << "请输入密码提示问题，用于找回密码。";
        QTest::newRow("new, no answer") << true << "e1"
                                        << "赵"
                                        << "x"
                                        << "" << q << " "
                                        << "请输入密码提示问题的回答，用于找回密码。";
        QTest::newRow("passwords differ") << true << "e1"
                                          << "赵"
                                          << "x"
                                          << "" << q << "a"
                                          << "两次输入的用户密码不一致，请重新输入。";
        // An edit with no question and no answer gets past those checks and stops at the
        // passwords, so question and answer are only required for a new operator.
        QTest::newRow("edit, no question: passwords differ") << false << "e1"
                                                             << "赵"
                                                             << "x"
                                                             << ""
                                                             << ""
                                                             << ""
                                                             << "两次输入的用户密码不一致，请重新输入。";
        // "pw1 " matches "pw1", so the passwords are compared after trimming; the empty state is
        // what fails here.
        QTest::newRow("no state") << true << "e1"
                                  << "赵"
                                  << "pw1 "
                                  << "" << q << "a"
                                  << "请选择该用户的状态。";
        // In an edit, the code "ADMIN" is treated as the built-in admin, so the code is matched
        // without regard to case when disabling is refused.
        QTest::newRow("admin disabled") << false << "ADMIN"
                                        << "admin"
                                        << "pw1" << StateDisabled << ""
                                        << ""
                                        << "系统内置帐号，不能停用。";
        QTest::newRow("code taken") << true << "u1"
                                    << "赵"
                                    << "pw1" << StateInUse << q << "a"
                                    << "该操作员的编号已经存在，请选择其它职员作为操作员。";
        // A new operator may take neither the admin code, in any case, nor the reserved name; both
        // rows get the same refusal.
        QTest::newRow("employee ADMIN") << true << "ADMIN"
                                        << "赵"
                                        << "pw1" << StateInUse << q << "a"
                                        << "该名称为内置管理员账号，不能添加，请重新选择。";
        QTest::newRow("name 管理员") << true << "e1"
                                     << "管理员"
                                     << "pw1" << StateInUse << q << "a"
                                     << "该名称为内置管理员账号，不能添加，请重新选择。";
        QTest::newRow("new ok") << true << "e1"
                                << "赵"
                                << "pw1" << StateInUse << q << "a"
                                << "";
        QTest::newRow("edit ok") << false << "u1"
                                 << "赵"
                                 << "pw1" << StateDisabled << ""
                                 << ""
                                 << "";
    }
    // OperatorInput is filled in member order: code, name, password1, password2, state, question,
    // answer, note. password1 is always "pw1" here, and u1 already exists so that the "code taken"
    // row can fail.
    void operatorDialogChecksInOrder() {
        QFETCH(bool, isNew);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, pwd2);
        QFETCH(QString, state);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        insertOperator(dm(), "u1", "张三", "abc");
        OperatorInput in{code, name, "pw1", pwd2, state, question, answer, {}};
        QCOMPARE(store().validate(in, isNew).text, message);
    }

    // add must write one ZlUserModule row for each ZlFunModule row, every one with CanPop 0, and
    // the join on all four key columns must match each copied row. A module table of more than 50
    // rows keeps the check from passing on a near-empty table.
    void newOperatorGetsEveryModuleUngranted() {
        const int modules = count(dm(), "SELECT COUNT(*) FROM ZlFunModule");
        QVERIFY(modules > 50);
        // Code and name with blanks around them are stored trimmed, and find then returns the
        // trimmed note and useState 1.
        store().add(newInput(" e1 ", " 赵六 "));
        QCOMPARE(count(dm(), "SELECT COUNT(*) FROM ZlUserModule WHERE UserCode='e1'"), modules);
        QCOMPARE(count(dm(), "SELECT COUNT(*) FROM ZlUserModule WHERE UserCode='e1' AND CanPop<>0"), 0);
        QCOMPARE(count(dm(), "SELECT COUNT(*) FROM ZlUserModule m JOIN ZlFunModule f ON f.MainKey=m.MainKey "
                             "AND f.UpKey=m.UpKey AND f.ModuleEnName=m.ModuleEnName AND f.IfForm=m.IfForm "
                             "WHERE m.UserCode='e1'"),
                 modules);
        OperatorInfo info;
        QVERIFY(store().find("e1", info));
        QCOMPARE(info.name, QString("赵六"));
        QCOMPARE(info.note, QString("仓库"));
        QCOMPARE(info.useState, 1);
        QVERIFY(isHashed(column(dm(), "UserPassWord", "e1")));
        QVERIFY(isHashed(column(dm(), "UserDaan", "e1")));
        QCOMPARE(store().login("赵六", "pw1").code, QString("e1"));

        // A failure in the module copy leaves no operator behind.
        db::Query(dm().conn())
            .exec("INSERT INTO ZlUserModule (UserCode, MainKey, CanPop) VALUES ('e2', 201, 0)");
        // The ZlUserModule row seeded for e2 just above makes the module copy fail. add throws and
        // leaves no ZlUserInfo row, so the operator insert and the copy succeed or fail together;
        // the seeded row itself stays.
        QVERIFY_THROWS_EXCEPTION(db::DbError, store().add(newInput("e2", "钱七")));
        QCOMPARE(count(dm(), "SELECT COUNT(*) FROM ZlUserInfo WHERE UserCode='e2'"), 0);
        QCOMPARE(count(dm(), "SELECT COUNT(*) FROM ZlUserModule WHERE UserCode='e2'"), 1);
    }

    // update keeps the stored password when both password fields are empty and keeps the question
    // when question and answer are empty. Name, state and note are always written, and
    // StateDisabled reads back as useState 0.
    void editKeepsWhatIsLeftEmpty() {
        store().add(newInput("e1", "赵六"));
        const QString hashBefore = column(dm(), "UserPassWord", "e1");
        OperatorInput in{"e1", "赵小六", "", "", StateDisabled, "", "", "新说明"};
        store().update(in);
        OperatorInfo info;
        QVERIFY(store().find("e1", info));
        QCOMPARE(info.name, QString("赵小六"));
        QCOMPARE(info.useState, 0);
        QCOMPARE(info.note, QString("新说明"));
        QCOMPARE(info.question, recoveryQuestions().at(0));
        QCOMPARE(column(dm(), "UserPassWord", "e1"), hashBefore);
        in = {"e1", "赵小六", "pw2", "pw2", StateInUse, recoveryQuestions().at(2), "新答案", ""};
        // Filled password and recovery fields replace the old ones, and the new values work for
        // login and recovery.
        store().update(in);
        QVERIFY(store().login("赵小六", "pw2").ok);
        QVERIFY(store().checkRecovery("赵小六", recoveryQuestions().at(2), "新答案"));
    }

    // remove deletes the operator together with all of that operator's rights rows, while another
    // operator's rows stay.
    void removeTakesRightsAlong() {
        store().add(newInput("e1", "赵六"));
        store().add(newInput("e2", "钱七"));
        store().remove("e1");
        QCOMPARE(count(dm(), "SELECT COUNT(*) FROM ZlUserInfo WHERE UserCode='e1'"), 0);
        QCOMPARE(count(dm(), "SELECT COUNT(*) FROM ZlUserModule WHERE UserCode='e1'"), 0);
        QVERIFY(count(dm(), "SELECT COUNT(*) FROM ZlUserModule WHERE UserCode='e2'") > 0);
    }

    // rightsTree returns one node per ZlFunModule row, all ungranted for a new operator. parent is
    // an index into the same vector, -1 for a root with upKey 0. An extra row whose parent key is
    // missing is left out, so the size still equals the module count.
    void rightsTreeAndSave() {
        store().add(newInput("e1", "赵六"));
        // A row whose parent is missing is left out of the tree.
        db::Query(dm().conn())
            .exec("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleChName, CanPop) "
                  "VALUES ('e1', 99901, 999, '孤儿', 1)");
        QVector<RightsNode> tree = store().rightsTree("e1");
        QCOMPARE(tree.size(), count(dm(), "SELECT COUNT(*) FROM ZlFunModule"));
        // Maps each mainKey to its position in the tree. The positions are reused after the tree
        // is rebuilt, so rightsTree must return the same order on each call.
        QHash<int, int> index;
        for (int i = 0; i < tree.size(); ++i) {
            index.insert(tree[i].mainKey, i);
            QVERIFY(!tree[i].granted);
            if (tree[i].upKey == 0)
                QCOMPARE(tree[i].parent, -1);
            else
                QCOMPARE(tree[tree[i].parent].mainKey, tree[i].upKey);
        }
        QVERIFY(!index.contains(99901));
        QCOMPARE(tree[index[201]].text, QString("商品资料管理"));

        // saveRights writes only the keys it is given. Granting 201 and its child 20101 does not
        // touch the parent 2, and admin's rows stay fully granted.
        store().saveRights("e1", {{201, true}, {20101, true}, {20102, false}});
        tree = store().rightsTree("e1");
        QVERIFY(tree[index[201]].granted);
        QVERIFY(tree[index[20101]].granted);
        QVERIFY(!tree[index[20102]].granted);
        QVERIFY(!tree[index[2]].granted); // nothing cascades
        // Another operator's rights are untouched.
        QCOMPARE(count(dm(), "SELECT COUNT(*) FROM ZlUserModule WHERE UserCode='admin' AND CanPop=0"), 0);
    }

    // Takes the children of the mmViewStock window as its controls and checks how UserRights turns
    // grants into menu and control state.
    void rightsRulesEndToEnd() {
        store().add(newInput("e1", "赵六"));
        const int viewStock =
            db::Query::scalar(dm().conn(), "SELECT MainKey FROM ZlFunModule WHERE ModuleEnName='mmViewStock'")
                .toInt();
        QVERIFY(viewStock > 0);
        QStringList controls;
        QVector<RightsGrant> controlGrants;
        // Each child row of the window counts as a control; its trimmed English name is what
        // deniedControls should return.
        for (const auto& r :
             db::Query::select(dm().conn(), "SELECT MainKey, ModuleEnName FROM ZlFunModule WHERE UpKey=:k",
                               {{"k", viewStock}})
                 .rows) {
            controls << r[1].toString().trimmed();
            controlGrants.append({r[0].toInt(), true});
        }
        QVERIFY(!controls.isEmpty());

        UserRights rights;
        rights.load(dm().conn(), "e1");
        // A known entry that is not granted gives false, and an unknown entry gives an empty
        // optional. Entry names are matched without regard to case.
        QCOMPARE(rights.menuEntryEnabled("mmViewStock"), std::optional<bool>(false));
        QCOMPARE(rights.menuEntryEnabled("MMVIEWSTOCK"), std::optional<bool>(false));
        QCOMPARE(rights.menuEntryEnabled("mmNoSuchEntry"), std::optional<bool>());

        // The window's controls without the window: the menu entry stays disabled.
        store().saveRights("e1", controlGrants);
        // UserRights keeps what it loaded, so it has to load again after each save to see the new
        // grants.
        rights.load(dm().conn(), "e1");
        // Granting the controls alone does not enable the window's menu entry, and then no control
        // is reported as denied.
        QCOMPARE(rights.menuEntryEnabled("mmViewStock"), std::optional<bool>(false));
        QVERIFY(rights.deniedControls("mmViewStock").isEmpty());

        // The window without its controls: the entry is enabled and every control denied.
        QVector<RightsGrant> revoke;
        // Each control is revoked and the window itself granted, so the entry turns on and every
        // one of its controls comes back as denied.
        for (RightsGrant g : controlGrants)
            revoke.append({g.mainKey, false});
        revoke.append({viewStock, true});
        store().saveRights("e1", revoke);
        rights.load(dm().conn(), "e1");
        QCOMPARE(rights.menuEntryEnabled("mmViewStock"), std::optional<bool>(true));
        // The window name is passed in lower case on purpose; the sorted lists must match exactly.
        QStringList denied = rights.deniedControls("mmviewstock");
        denied.sort();
        controls.sort();
        QCOMPARE(denied, controls);

        // The administrator is never restricted, whatever his rows say.
        db::Query(dm().conn()).exec("UPDATE ZlUserModule SET CanPop=0 WHERE UserCode='admin'");
        // The code "Admin" is recognised as the administrator in any case. Even with every CanPop
        // set to 0 nothing is restricted: menuEntryEnabled gives an empty optional and no control
        // is denied.
        rights.load(dm().conn(), "Admin");
        QCOMPARE(rights.menuEntryEnabled("mmViewStock"), std::optional<bool>());
        QVERIFY(rights.deniedControls("mmViewStock").isEmpty());
    }

    // Each row names a manager button, the logged-in code, the selected code and whether a row is
    // selected; an empty message means the action is allowed. Mixed case such as "U1", "ADMIN" and
    // "Admin" shows that codes are compared without regard to case.
    void managerRules_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QString>("message");

        QTest::newRow("edit, no row") << "edit"
                                      << "admin"
                                      << "" << false << "请选中表格中的操作员。";
        QTest::newRow("edit other") << "edit"
                                    << "u1"
                                    << "u2" << true << "您不是系统管理员，不能修改其它操作员信息。";
        QTest::newRow("edit self") << "edit"
                                   << "u1"
                                   << "U1" << true << "";
        QTest::newRow("edit as admin") << "edit"
                                       << "ADMIN"
                                       << "u2" << true << "";
        QTest::newRow("delete, no row") << "delete"
                                        << "admin"
                                        << "" << false << "请选择一个操作员。";
        QTest::newRow("delete, not admin")
            << "delete"
            << "u1"
            << "u1" << true << "不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。";
        QTest::newRow("delete admin") << "delete"
                                      << "admin"
                                      << "Admin" << true << "系统内置的管理员帐号不能删除。";
        QTest::newRow("delete other") << "delete"
                                      << "admin"
                                      << "u2" << true << "";
        QTest::newRow("save admin's") << "save"
                                      << "admin"
                                      << "admin" << true << "当前选中的为系统管理员，不能更改权限。";
        QTest::newRow("save other") << "save"
                                    << "u1"
                                    << "u2" << true
                                    << "您不是系统管理员，不能修改其它操作员信息，请联系管理员来操作。";
        QTest::newRow("save own") << "save"
                                  << "u1"
                                  << "u1" << true << "";
        QTest::newRow("check all other")
            << "checkAll"
            << "u1"
            << "admin" << true << "您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。";
        QTest::newRow("check all admin")
            << "checkAll"
            << "admin"
            << "admin" << true << "当前选中的为系统管理员，具有最高权限，不需再执行此操作。";
        QTest::newRow("clear all other")
            << "clearAll"
            << "u1"
            << "u2" << true << "您不是管理员，不能更改其它操作员信息，请联系管理员来操作。";
        QTest::newRow("clear all admin") << "clearAll"
                                         << "admin"
                                         << "ADMIN" << true << "系统管理员为内置账号，不能修改权限。";
        QTest::newRow("clear all own") << "clearAll"
                                       << "u1"
                                       << "u1" << true << "";
    }
    // Sends each row to its rule: edit and delete also take hasRow, and any button other than the
    // first four goes to refuseClearAll.
    void managerRules() {
        QFETCH(QString, button);
        QFETCH(QString, session);
        QFETCH(QString, selected);
        QFETCH(bool, hasRow);
        QFETCH(QString, message);
        using namespace manager_rules;
        const QString got = button == "edit"       ? refuseEdit(session, selected, hasRow)
                            : button == "delete"   ? refuseDelete(session, selected, hasRow)
                            : button == "save"     ? refuseSaveRights(session, selected)
                            : button == "checkAll" ? refuseCheckAll(session, selected)
                                                   : refuseClearAll(session, selected);
        QCOMPARE(got, message);
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TstOperators)
#include "tst_operators.moc"

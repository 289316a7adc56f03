// The login, recovery, own-account and lock windows, the operator manager page and the two
// rights helpers, on a real account set with every prompt scripted.
#include "app/admin/Unit_EditUser.h"
#include "app/admin/Unit_UserManager.h"
#include "app/forms/base/RightsApply.h"
#include "app/shell/Unit_GetPassWord.h"
#include "app/shell/Unit_LockSys.h"
#include "app/shell/Unit_Login.h"
#include "app/shell/Unit_ModUserPwd.h"
#include "app/shell/Unit_ModWenTi.h"
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "data/stores/Operators.h"
#include "data/UnitDm.h"
#include "support/ModalScript.h"
#include "support/ProgramFixture.h"
#include "ui/ModalRunner.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

using cl::ScriptedPrompter;
using Kind = ScriptedPrompter::Kind;

namespace {

// Name of the account set that the fixture creates in init and that the data module then connects
// to.
const QString kSet = QStringLiteral("登陆账套");
// The fourth fixed recovery question, stored as u1's question by init.
const QString kQuestion = cl::recoveryQuestions().at(3);

// Writes a row straight into `ZlUserInfo`, not through `OperatorStore`, with an empty note. With
// state 0 the operator is not offered in the login name box, as u2 shows in `loginRefusals`.
void insertOperator(cl::Tdm& dm, const QString& code, const QString& name, const QString& pwd, int state = 1,
                    const QString& question = {}, const QString& answer = {}) {
    cl::db::Query q(dm.conn());
    q.exec(
        "INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState, UserWenTi, UserDaan, UserNote) "
        "VALUES (:c, :n, :p, :s, :q, :a, '')",
        {{"c", code}, {"n", name}, {"p", pwd}, {"s", state}, {"q", question}, {"a", answer}});
}

// Sets the session fields and loads that operator's rights. Windows built afterwards with no
// arguments read the current operator from the data module registered by `setDm` in init.
void setSession(cl::Tdm& dm, const QString& code, const QString& name, const QString& pwd) {
    dm.userCode = code;
    dm.userName = name;
    dm.userPwd = pwd;
    dm.rights.load(dm.conn(), code);
}

// Linear search of the user grid's code column; returns -1 when no row holds the code, which the
// delete checks rely on.
int rowOf(const TfrmUserManager& page, const QString& code) {
    for (int r = 0; r < page.grdUser->rowCount(); ++r)
        if (page.grdUser->item(r, TfrmUserManager::ColCode)->text() == code) return r;
    return -1;
}

// Collects every item of the tree at any depth, in the iterator's order.
QList<QTreeWidgetItem*> allItems(QTreeWidget* tree) {
    QList<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        items << *it;
    return items;
}

// Keys as a user types them: to whatever has the focus.
void typeAtFocus(const QString& text) {
    // Sends the keys to whatever widget has the focus at the moment of the call, so after an Enter
    // the text lands where the dialog moved the focus. The window must be active, as `showActive`
    // ensures.
    QTest::keyClicks(QApplication::focusWidget(), text);
}
void enterAtFocus() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// Runs a single-value SQL query on the session connection and returns it as an int.
int count(cl::Tdm& dm, const QString& sql) {
    return cl::db::Query::scalar(dm.conn(), sql).toInt();
}

} // namespace

// Each test gets a fresh program folder with one account set, a new connected data module, and two
// operators. u1 is in use with a recovery question and answer; u2 is disabled.
class TstLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPrompter> prompts;
    // Owns the program folder; the data module below works inside it, so it must outlive the
    // module.
    std::unique_ptr<cltest::ProgramFixture> fx;
    std::unique_ptr<cl::Tdm> dm;

private Q_SLOTS:
    // The prompter comes first so nothing set up here can raise a real message. The account set
    // must exist before `connect` opens it.
    void init() {
        prompts.reset(new ScriptedPrompter);
        fx.reset(new cltest::ProgramFixture);
        fx->addAccountSet(kSet);
        dm.reset(new cl::Tdm(fx->dir()));
        // A failed connection fails the test with the outcome's message.
        const cl::ConnectOutcome o = dm->connect(326, kSet, {});
        QVERIFY2(o.ok(), qPrintable(o.message));
        cl::setDm(dm.get());
        insertOperator(*dm, "u1", "张三", "abc", 1, kQuestion, "北京");
        insertOperator(*dm, "u2", "李四", "secret", 0);
        // Drops anything recorded during setup, so each test sees only its own prompts.
        prompts->clear();
    }
    void cleanup() {
        // Every prompt in a test must have been scripted, and every queued answer or input
        // consumed. The data module is then released before the fixture that owns its folder, and
        // the prompter last.
        QCOMPARE(prompts->unscriptedCount(), 0);
        QCOMPARE(prompts->pendingScripts(), 0);
        dm.reset();
        fx.reset();
        prompts.reset();
    }

    void loginRefusals() {
        TfrmLogin frm(*dm);
        QCOMPARE(frm.cbbName->currentText(), QString("admin")); // LastLoginUser of a first run
        QCOMPARE(frm.edtPassWord->echoMode(), QLineEdit::Password);
        QCOMPARE(frm.edtPassWord->maxLength(), 20);

        // Typing in the name box does not change the name.
        QTest::keyClicks(frm.cbbName, "zz");
        // The name box takes no typed text, so the remembered name stays.
        QCOMPARE(frm.cbbName->currentText(), QString("admin"));

        // Fills the box with the operators in use, admin and u1, which is the count of 2 checked
        // later.
        frm.loadNames();
        frm.cbbName->setCurrentIndex(frm.cbbName->findText("李四"));
        QCOMPARE(frm.cbbName->currentIndex(), -1); // disabled operators are not listed
        frm.cbbName->setCurrentIndex(frm.cbbName->findText("张三"));
        // A password wrong by one letter: the refusal is an info message, the password is selected
        // for retyping, and the progress text is shown and then hidden again.
        frm.edtPassWord->setText("abd");
        frm.btnLogin->click();
        QCOMPARE(prompts->last().kind, Kind::Info);
        QCOMPARE(prompts->last().text, QString("操作员或密码不正确。"));
        QCOMPARE(prompts->last().title, QString("友情提示"));
        QCOMPARE(frm.edtPassWord->selectedText(), QString("abd"));
        QVERIFY(prompts->progressTexts().contains("正在登入系统..."));
        QVERIFY(!prompts->progressVisible());
        QVERIFY(!frm.CanLogin());
        // A refused login leaves every session field empty.
        QVERIFY(dm->userName.isEmpty() && dm->userCode.isEmpty() && dm->userPwd.isEmpty());

        // With the box emptied, login refuses with the empty-name message and reloads the list.
        frm.cbbName->clear();
        frm.btnLogin->click();
        QCOMPARE(prompts->last().text, QString("操作员名称不能为空。"));
        QCOMPARE(frm.cbbName->count(), 2); // the list was loaded to choose from
        QVERIFY(!frm.CanLogin());
    }

    void loginSetsSessionAndRemembersName() {
        TfrmLogin frm(*dm);
        frm.loadNames();
        frm.cbbName->setCurrentIndex(frm.cbbName->findText("张三"));
        // Blanks around the password are trimmed before the check, and the session stores the
        // trimmed "abc".
        frm.edtPassWord->setText(" abc ");
        QTest::keyClick(frm.edtPassWord, Qt::Key_Return); // Enter presses "登 陆(&L)"
        QVERIFY(frm.CanLogin());
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        QCOMPARE(dm->userName, QString("张三"));
        QCOMPARE(dm->userCode, QString("u1"));
        QCOMPARE(dm->userPwd, QString("abc"));
        // The name is remembered both in the loaded settings and in the ini file, and the next
        // login window preselects it.
        QCOMPARE(dm->settings().lastLoginUser, QString("张三"));
        cl::IniFile ini(fx->dir().iniFile());
        QCOMPARE(ini.readString(cl::sysset::SectionSys, cl::sysset::LastLoginUser), QString("张三"));
        QCOMPARE(prompts->messages().size(), 0);

        TfrmLogin again(*dm);
        QCOMPARE(again.cbbName->currentText(), QString("张三"));
    }

    // The recovery window is opened modally from the login window and driven by the script below.
    // The script returns 1 to 5 for the step that went wrong, or the window's result on success.
    void recoverySetsANewPassword() {
        TfrmLogin login(*dm);
        int runs = 0, outcome = -1;
        auto script = [&](TfrmGetPassWord& frm) -> int {
            ++runs;
            // 5 means the window had the wrong title.
            if (frm.windowTitle() != "找回密码") return 5;
            // Empty fields, in order.
            const QList<std::pair<QLineEdit*, QString>> order{{frm.edtUserCode, "请输入操作员。"},
                                                              {frm.edtWen, "请输入密码提示问题。"},
                                                              {frm.edtTi, "请输入密码提示答案。"}};
            // Each pass clicks OK while the current field is still empty, expects that field's
            // message, then fills it. The name gets blanks around it so the later lookup must trim
            // it.
            for (const auto& [edit, message] : order) {
                frm.btnOK->click();
                if (prompts->last().text != message) return 1;
                edit->setText(edit == frm.edtUserCode ? " 张三 " : "x");
            }
            // Enter in the name fills the question.
            frm.edtWen->clear();
            QTest::keyClick(frm.edtUserCode, Qt::Key_Return);
            if (frm.edtWen->text() != kQuestion) return 2;

            // A wrong answer is refused with the failure message.
            frm.edtTi->setText("上海");
            frm.btnOK->click();
            if (prompts->last().text != "密码找回失败，请正确填入您的信息。") return 3;

            frm.edtTi->setText("北京");
            // The two queued inputs answer the new-password prompt and its repeat. Differing
            // values are refused and the dialog stays open with result 0.
            prompts->pushInput("n1");
            prompts->pushInput("n2");
            frm.btnOK->click();
            if (prompts->last().text != "两次输入的新密码不一致，请重新输入。" || frm.result() != 0) return 4;

            // The repeat has blanks around it and is still accepted, so both inputs are trimmed
            // before they are compared.
            prompts->pushInput("Neu9");
            prompts->pushInput(" Neu9 ");
            QTest::keyClick(frm.edtTi, Qt::Key_Return); // Enter in the answer submits
            return frm.result();
        };
        cltest::ModalScript<TfrmGetPassWord> windows;
        // `outcome` keeps the script's return value, so a failing step number shows up in the
        // comparison.
        windows.on<TfrmGetPassWord>() = [&](TfrmGetPassWord& frm) { return outcome = script(frm); };
        cl::ScopedDialogRunner runner(windows.runner());
        login.getPassWordClick();
        QCOMPARE(runs, 1);
        QCOMPARE(outcome, int(QDialog::Accepted));
        const ScriptedPrompter::Entry done = prompts->last();
        QCOMPARE(done.kind, Kind::Info);
        QCOMPARE(done.text, QString("恭喜您！密码已找回成功，请记住您的新密码。"));
        // No message may reveal the old password.
        for (const auto& e : prompts->messages())
            QVERIFY2(!e.text.contains("abc"), qPrintable(e.text));
        // Keeps only the input prompts: two pairs of new-password entries, four in all, and the
        // first is marked as a password input.
        const QList<ScriptedPrompter::Entry> inputs = [&] {
            QList<ScriptedPrompter::Entry> l;
            for (const auto& e : prompts->entries())
                if (e.kind == Kind::Input) l << e;
            return l;
        }();
        QCOMPARE(inputs.size(), 4);
        QVERIFY(inputs.first().password);

        // After recovery only the new password logs in.
        cl::OperatorStore store(dm->conn());
        QVERIFY(!store.login("张三", "abc").ok);
        QVERIFY(store.login("张三", "Neu9").ok);
    }

    void changePasswordThenLockScreen() {
        setSession(*dm, "u1", "张三", "abc");
        TfrmModPWD frm;
        QCOMPARE(frm.windowTitle(), QString("修改当前用户密码"));
        QCOMPARE(frm.edtUserName->text(), QString("张三"));
        QVERIFY(frm.edtUserName->isReadOnly());

        // An old password wrong by one letter is refused.
        frm.edtOldPwd->setText("abd");
        frm.btnSave->click();
        QCOMPARE(prompts->last().text, QString("旧密码不正确。"));
        // The leading blank on the old password is trimmed. The two new passwords differ only in
        // case, which counts as a mismatch and selects the repeat for retyping.
        frm.edtOldPwd->setText(" abc");
        frm.edtNewPwd->setText("XyZ");
        frm.edtNewPwd2->setText("xyz");
        frm.btnSave->click();
        QCOMPARE(prompts->last().text, QString("两次输入的新密码不一致，请重新输入。"));
        QCOMPARE(frm.edtNewPwd2->selectedText(), QString("xyz"));
        // The trailing blank is trimmed, so "XyZ " matches "XyZ", and the session password becomes
        // the new one.
        frm.edtNewPwd2->setText("XyZ ");
        frm.btnSave->click();
        QCOMPARE(prompts->last().kind, Kind::Info);
        QCOMPARE(prompts->last().text, QString("已成功修改当前用户密码，请您记住新密码。"));
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        QCOMPARE(dm->userPwd, QString("XyZ"));
        QVERIFY(cl::OperatorStore(dm->conn()).login("张三", "XyZ").ok);

        // The next change needs the new password as the old one.
        TfrmModPWD next;
        // The former password "abc" no longer counts as the old one.
        next.edtOldPwd->setText("abc");
        next.btnSave->click();
        QCOMPARE(prompts->last().text, QString("旧密码不正确。"));

        // The lock window has no close button. `close()` and Escape are each refused with a
        // warning, and the window stays visible.
        TfrmLockSys lock;
        QCOMPARE(lock.windowTitle(), QString("系统锁定"));
        QVERIFY(!(lock.windowFlags() & Qt::WindowCloseButtonHint));
        lock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lock));
        // Cleared first, so the two warnings are the only entries compared.
        prompts->clear();
        lock.close();
        QTest::keyClick(&lock, Qt::Key_Escape);
        QVERIFY(lock.isVisible());
        QCOMPARE(prompts->texts(Kind::Warn),
                 QStringList({"请输入正确的密码解锁。", "请输入正确的密码解锁。"}));

        // "abc" is the replaced password, and blanks around "xyz" are not trimmed here, unlike in
        // the other windows, so all three tries fail. Each leaves the text selected for retyping.
        for (const QString& wrong : {QString("abc"), QString("xyz "), QString(" xyz")}) {
            lock.edtPassWord->setText(wrong);
            lock.btnUnlock->click();
            QCOMPARE(prompts->last().text, QString("当前用户密码错误，不能解锁，请输入正确的密码！"));
            QCOMPARE(lock.edtPassWord->selectedText(), wrong);
            QVERIFY(lock.isVisible());
        }
        lock.edtPassWord->setText("xyz"); // without regard to case
        // Enter in the password field presses unlock.
        QTest::keyClick(lock.edtPassWord, Qt::Key_Return);
        QVERIFY(lock.unlocked());
        QVERIFY(!lock.isVisible());
        QCOMPARE(lock.result(), int(QDialog::Accepted));
    }

    // Exit asks first: no keeps the window and the connection open. Yes sets `exitRequested`,
    // hides the window and closes the database connection.
    void lockScreenLeavesTheProgram() {
        setSession(*dm, "u1", "张三", "abc");
        TfrmLockSys lock;
        lock.show();
        prompts->pushAnswer(false);
        lock.btnExit->click();
        QVERIFY(lock.isVisible());
        QVERIFY(dm->conn().isOpen());
        prompts->pushAnswer(true);
        lock.btnExit->click();
        QCOMPARE(prompts->last().text, QString("退出系统吗？"));
        QCOMPARE(prompts->last().kind, Kind::Question);
        QVERIFY(lock.exitRequested());
        QVERIFY(!lock.unlocked());
        QVERIFY(!lock.isVisible());
        QVERIFY(!dm->conn().isOpen());
    }

    // The old answer is checked together with the password. The first answer differs from the one
    // stored in init, so the change is refused with result 0. Then only the new question and
    // answer pass `checkRecovery`.
    void changeRecoveryQuestion() {
        setSession(*dm, "u1", "张三", "abc");
        TfrmModWenTi frm;
        QCOMPARE(frm.windowTitle(), QString("修改当前操作员的密码提示问题"));
        QCOMPARE(frm.cbbOldWenTi->currentText(), kQuestion);
        QCOMPARE(frm.cbbNewWenTi->count(), 10);
        frm.edtPassWord->setText("abc");
        frm.edtOldDaan->setText("上海");
        frm.cbbNewWenTi->setCurrentIndex(0);
        frm.edtNewDaan->setText("小红");
        frm.btnOK->click();
        QCOMPARE(prompts->last().text, QString("密码或密码提示问题错误，请重新输入。"));
        QCOMPARE(frm.result(), 0);
        frm.edtOldDaan->setText("北京");
        frm.btnOK->click();
        QCOMPARE(prompts->last().kind, Kind::Notice);
        QCOMPARE(prompts->last().text, QString("新的密码提示问题修改成功，请您记住新的内容。"));
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        cl::OperatorStore store(dm->conn());
        QVERIFY(store.checkRecovery("张三", cl::recoveryQuestions().at(0), "小红"));
        QVERIFY(!store.checkRecovery("张三", kQuestion, "北京"));
    }

    // Enter moves on to the next field in the own-password, recovery-question, recovery and
    // operator dialogs, so that typing after it lands in the next box, not the same one.
    void enterMovesToTheNextField() {
        setSession(*dm, "u1", "张三", "abc");
        // Shows, activates and focuses the first field. Returns true only when the window became
        // active with that field focused, so `typeAtFocus` has a target.
        auto showActive = [](QWidget& w, QWidget* first) {
            w.show();
            QApplication::setActiveWindow(&w);
            first->setFocus();
            return QTest::qWaitForWindowActive(&w) && QApplication::focusWidget() == first;
        };
        {
            // Enter moves from old password to new password to repeat, then to the save button,
            // and no prompt appears.
            TfrmModPWD frm;
            QVERIFY(showActive(frm, frm.edtOldPwd));
            typeAtFocus("abc");
            enterAtFocus();
            typeAtFocus("new1");
            enterAtFocus();
            typeAtFocus("new2");
            QCOMPARE(frm.edtOldPwd->text(), QString("abc"));
            QCOMPARE(frm.edtNewPwd->text(), QString("new1"));
            QCOMPARE(frm.edtNewPwd2->text(), QString("new2"));
            enterAtFocus(); // on to the save button; nothing is saved by Enter in a field
            QCOMPARE(QApplication::focusWidget(), frm.btnSave);
            QVERIFY(prompts->entries().isEmpty());
        }
        {
            // Enter goes from the password to the old-question box, then to the old-answer field.
            TfrmModWenTi frm;
            QVERIFY(showActive(frm, frm.edtPassWord));
            typeAtFocus("abc");
            enterAtFocus();
            QCOMPARE(QApplication::focusWidget(), frm.cbbOldWenTi);
            enterAtFocus();
            typeAtFocus("old");
            QCOMPARE(frm.edtOldDaan->text(), QString("old"));
            QCOMPARE(frm.edtPassWord->text(), QString("abc"));
        }
        {
            // Enter moves from question to answer. In the name field it fills the question and
            // jumps to the answer, where Enter submits; the failure message is then cleared so the
            // next block starts with no entries.
            TfrmGetPassWord frm(dm->conn());
            QVERIFY(showActive(frm, frm.edtWen));
            typeAtFocus("q");
            enterAtFocus();
            typeAtFocus("a");
            QCOMPARE(frm.edtWen->text(), QString("q"));
            QCOMPARE(frm.edtTi->text(), QString("a"));
            // The name still jumps to the answer, and Enter in the answer still submits.
            frm.edtUserCode->setFocus();
            frm.edtUserCode->setText("张三");
            enterAtFocus();
            QCOMPARE(QApplication::focusWidget(), frm.edtTi);
            QCOMPARE(frm.edtWen->text(), kQuestion);
            enterAtFocus();
            QCOMPARE(prompts->last().text, QString("密码找回失败，请正确填入您的信息。"));
            prompts->clear();
        }
        {
            // As administrator, Enter moves from the first password to the second and then to the
            // state box.
            setSession(*dm, "admin", "admin", "");
            TfrmEditUser frm;
            QVERIFY(showActive(frm, frm.edtPwd1));
            typeAtFocus("pw1");
            enterAtFocus();
            typeAtFocus("pw2");
            enterAtFocus();
            QCOMPARE(frm.edtPwd1->text(), QString("pw1"));
            QCOMPARE(frm.edtPwd2->text(), QString("pw2"));
            QCOMPARE(QApplication::focusWidget(), frm.cbbState);
            QVERIFY(prompts->entries().isEmpty()); // Enter is no refused password character
        }
    }

    void operatorDialog() {
        setSession(*dm, "admin", "admin", "");
        TfrmEditUser frm;
        QCOMPARE(frm.windowTitle(), QString("新增操作员"));
        QCOMPARE(frm.cbbState->currentText(), QString("使用"));
        // The blank is refused with one warning while the other characters are kept: "a b~C.9"
        // becomes "ab~C.9".
        QTest::keyClicks(frm.edtPwd1, "a b~C.9");
        QCOMPARE(frm.edtPwd1->text(), QString("ab~C.9"));
        QCOMPARE(prompts->texts(Kind::Warn), QStringList({"非法的密码字符。"}));
        // The state box takes no typed text.
        QTest::keyClicks(frm.cbbState, "x");
        QCOMPARE(frm.cbbState->currentText(), QString("使用"));

        // An employee with the administrator's code in other case.
        frm.setEmployee(" ADMIN ", " 管理者 ");
        // `setEmployee` trims both the code and the name.
        QCOMPARE(frm.userCode(), QString("ADMIN"));
        QCOMPARE(frm.edtEmp->text(), QString("管理者"));
        frm.edtPwd2->setText("ab~C.9");
        frm.cbbWenTi->setCurrentIndex(1);
        frm.edtDaan->setText("x");
        // The built-in administrator check ignores case, so "ADMIN" is refused and the dialog
        // stays open.
        frm.btnSave->click();
        QCOMPARE(prompts->last().text, QString("该名称为内置管理员账号，不能添加，请重新选择。"));
        QCOMPARE(frm.result(), 0);

        // With a new employee, the same password, question and answer save, and the operator logs
        // in under the employee's name.
        frm.setEmployee("E01", "孙八");
        frm.btnSave->click();
        QCOMPARE(prompts->last().kind, Kind::Notice);
        QCOMPARE(prompts->last().text, QString("添加操作员成功，请返回操作员管理界面分配权限。"));
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        QVERIFY(cl::OperatorStore(dm->conn()).login("孙八", "ab~C.9").ok);

        TfrmEditUser edit;
        // Loads an existing operator by code, returns true when found, and switches the title to
        // editing.
        QVERIFY(edit.setEdit("E01"));
        QCOMPARE(edit.windowTitle(), QString("修改操作员"));
        QCOMPARE(edit.edtEmp->text(), QString("孙八"));
        QVERIFY(edit.edtPwd1->text().isEmpty()); // a hash is never shown
        edit.setEmployee("E99", "孙小八");       // changes the name only
        QCOMPARE(edit.userCode(), QString("E01"));
        // Index 1 of the state box is stored as `useState` 0, as checked below.
        edit.cbbState->setCurrentIndex(1);
        edit.edtNote->setPlainText("调岗");
        edit.btnSave->click();
        QCOMPARE(prompts->last().text, QString("修改用户成功，请您记住该用户的新信息。"));
        cl::OperatorInfo info;
        QVERIFY(cl::OperatorStore(dm->conn()).find("E01", info));
        QCOMPARE(info.name, QString("孙小八"));
        QCOMPARE(info.useState, 0);
        QCOMPARE(info.note, QString("调岗"));
    }

    void userManagerAsAdministrator() {
        setSession(*dm, "admin", "admin", "");
        TfrmUserManager page;
        QCOMPARE(page.windowTitle(), QString("操作员权限管理"));
        QCOMPARE(page.btnAdd->text(), QString("      新建      "));
        // Three rows: admin plus the two operators from init. The rights tree starts on admin.
        QCOMPARE(page.grdUser->rowCount(), 3);
        QCOMPARE(page.treeCode(), QString("admin"));

        QStringList runs;
        cltest::ModalScript<TfrmEditUser> script;
        // Records an empty entry for a new operator and the code when editing. For a new one it
        // fills employee, question and answer, leaving the passwords empty, then saves.
        script.on<TfrmEditUser>() = [&](TfrmEditUser& frm) {
            runs << (frm.isNew() ? QString() : frm.userCode());
            if (frm.isNew()) {
                frm.setEmployee("E01", "孙八");
                frm.cbbWenTi->setCurrentIndex(0);
                frm.edtDaan->setText("a");
            }
            frm.btnSave->click();
            return frm.result();
        };
        cl::ScopedDialogRunner runner(script.runner());
        page.btnAdd->click();
        QCOMPARE(runs, QStringList({""}));
        const int row = rowOf(page, "E01");
        QVERIFY(row >= 0);
        // A new operator is saved in use, shown as "1" in the state column.
        QCOMPARE(page.grdUser->item(row, TfrmUserManager::ColState)->text(), QString("1"));

        // The tree follows the current row; checks do not cascade.
        page.grdUser->setCurrentCell(row, 1);
        // Selecting the row switches the tree to that operator.
        QCOMPARE(page.treeCode(), QString("E01"));
        const QList<QTreeWidgetItem*> items = allItems(page.tvRights);
        // One tree item per `ZlFunModule` row, all unchecked for a new operator.
        QCOMPARE(items.size(), count(*dm, "SELECT COUNT(*) FROM ZlFunModule"));
        for (QTreeWidgetItem* it : items)
            QCOMPARE(it->checkState(0), Qt::Unchecked);
        QTreeWidgetItem* top = page.tvRights->topLevelItem(0);
        // Checking a parent leaves its first child unchecked.
        top->setCheckState(0, Qt::Checked);
        QCOMPARE(top->child(0)->checkState(0), Qt::Unchecked);

        page.btnSelectAll->click();
        for (QTreeWidgetItem* it : allItems(page.tvRights))
            QCOMPARE(it->checkState(0), Qt::Checked);
        // After clearing all, only the top item is checked, so the confirmed save stores exactly
        // one `CanPop=1` row for E01.
        page.btnClearAll->click();
        top->setCheckState(0, Qt::Checked);
        prompts->pushAnswer(true);
        page.btnSaveRight->click();
        QCOMPARE(prompts->texts(Kind::Question).last(), QString("确定要更改操作员：孙八 的权限吗？"));
        QCOMPARE(prompts->last().text,
                 QString("操作员权限已分配成功，该操作员在下次登陆系统后设置方可生效。"));
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM ZlUserModule WHERE UserCode='E01' AND CanPop=1"), 1);

        // Administrator's own row: rights cannot change, nor can he be deleted.
        page.grdUser->setCurrentCell(rowOf(page, "admin"), 0);
        // One warning per button, in click order: save rights, select all, clear all, delete.
        for (QPushButton* b : {page.btnSaveRight, page.btnSelectAll, page.btnClearAll, page.btnDel})
            b->click();
        QCOMPARE(prompts->texts(Kind::Warn).mid(0, 4),
                 QStringList({"当前选中的为系统管理员，不能更改权限。",
                              "当前选中的为系统管理员，具有最高权限，不需再执行此操作。",
                              "系统管理员为内置账号，不能修改权限。", "系统内置的管理员帐号不能删除。"}));

        // Edit (double-click works the same), then delete.
        page.grdUser->setCurrentCell(rowOf(page, "u2"), 0);
        // Editing u2 runs the dialog, which the script saves unchanged.
        page.btnMod->click();
        QCOMPARE(runs.last(), QString("u2"));
        page.grdUser->setCurrentCell(rowOf(page, "E01"), 0);
        // No to the delete question keeps the row. Yes removes the operator, its grid row and all
        // of its `ZlUserModule` rows.
        prompts->pushAnswer(false);
        page.btnDel->click();
        QVERIFY(rowOf(page, "E01") >= 0);
        prompts->pushAnswer(true);
        page.btnDel->click();
        QCOMPARE(prompts->texts(Kind::Question).last(), QString("确定要从系统中删除操作员：孙八 吗？"));
        QCOMPARE(prompts->messages().last().kind, Kind::Notice);
        QCOMPARE(prompts->messages().last().text, QString("已成功删除该操作员。"));
        QCOMPARE(rowOf(page, "E01"), -1);
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM ZlUserModule WHERE UserCode='E01'"), 0);
    }

    void userManagerAsOperator() {
        // A third operator, added through the store so that the operator can check another user's
        // row.
        cl::OperatorStore(dm->conn()).add({"u3", "王五", "p", "p", cl::StateInUse, kQuestion, "a", ""});
        setSession(*dm, "U1", "张三", "abc"); // codes compare without regard to case
        TfrmUserManager page;
        QStringList runs;
        cltest::ModalScript<TfrmEditUser> windows;
        windows.on<TfrmEditUser>() = [&](TfrmEditUser& frm) {
            runs << frm.userCode();
            return int(QDialog::Rejected);
        };
        cl::ScopedDialogRunner runner(windows.runner());
        // On another operator's row each of the five buttons refuses with its own warning, and no
        // edit dialog opens.
        page.grdUser->setCurrentCell(rowOf(page, "u3"), 0);
        page.btnMod->click();
        page.btnDel->click();
        page.btnSaveRight->click();
        page.btnSelectAll->click();
        page.btnClearAll->click();
        QCOMPARE(prompts->texts(Kind::Warn),
                 QStringList({"您不是系统管理员，不能修改其它操作员信息。",
                              "不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。",
                              "您不是系统管理员，不能修改其它操作员信息，请联系管理员来操作。",
                              "您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。",
                              "您不是管理员，不能更改其它操作员信息，请联系管理员来操作。"}));
        QVERIFY(runs.isEmpty());

        // On his own row, since "U1" matches "u1", he may edit and save his own rights without any
        // warning.
        page.grdUser->setCurrentCell(rowOf(page, "u1"), 0);
        page.btnMod->click();
        QCOMPARE(runs, QStringList({"u1"}));
        prompts->clear();
        page.btnSelectAll->click();
        prompts->pushAnswer(true);
        page.btnSaveRight->click();
        QCOMPARE(prompts->texts(Kind::Warn), QStringList());
        QCOMPARE(prompts->last().kind, Kind::Notice);
    }

    void moduleIfTrueDisablesDeniedControls() {
        cl::OperatorStore store(dm->conn());
        store.add({"e1", "赵六", "p", "p", cl::StateInUse, kQuestion, "a", ""});
        store.saveRights("e1", {{201, true}, {20102, true}}); // mmSpInfo with btnMod only

        // Controls tied to a denied right are disabled and granted ones stay enabled, matched by
        // object name without regard to case, as `BTNMOD` and `btndel` show. `btnOther` stays
        // enabled.
        QWidget window;
        auto* btnAdd = new QPushButton("新增", &window);
        btnAdd->setObjectName("btnAdd");
        auto* btnMod = new QPushButton("修改", &window);
        btnMod->setObjectName("BTNMOD");
        auto* other = new QPushButton("其它", &window);
        other->setObjectName("btnOther");
        auto* actDel = new QAction("删除", &window);
        actDel->setObjectName("btndel");
        auto* actPrint = new QAction("打印", nullptr);
        actPrint->setObjectName("btnPrint");
        // `actPrint` has no parent and is only added to the window, so the test deletes it at the
        // end.
        window.addAction(actPrint); // an action the window uses but does not own
        auto reset = [&] {
            for (QWidget* w :
                 {static_cast<QWidget*>(btnAdd), static_cast<QWidget*>(btnMod), static_cast<QWidget*>(other)})
                w->setEnabled(true);
            actDel->setEnabled(true);
            actPrint->setEnabled(true);
        };

        // For the administrator everything stays enabled.
        setSession(*dm, "admin", "admin", "");
        ModuleIfTrue(*dm, "mmSpInfo", &window);
        QVERIFY(btnAdd->isEnabled() && actDel->isEnabled() && actPrint->isEnabled());

        // Rights not yet read for this session are read rather than ignored.
        dm->userCode = "e1";
        // Emptying the rights while changing the code makes `ModuleIfTrue` read e1's rights
        // itself.
        dm->rights = cl::UserRights();
        // The module name's case is ignored as well.
        ModuleIfTrue(*dm, "MMSPINFO", &window);
        QVERIFY(!btnAdd->isEnabled());
        QVERIFY(btnMod->isEnabled());
        QVERIFY(other->isEnabled());
        QVERIFY(!actDel->isEnabled());
        QVERIFY(!actPrint->isEnabled());

        // After re-enabling everything, an unknown window name changes nothing.
        reset();
        ModuleIfTrue(*dm, "mmNoSuchWindow", &window);
        QVERIFY(btnAdd->isEnabled());
        delete actPrint;
    }

    void menuPopAppliesMenuRights() {
        cl::OperatorStore store(dm->conn());
        store.add({"e1", "赵六", "p", "p", cl::StateInUse, kQuestion, "a", ""});
        store.saveRights("e1", {{201, true}});

        QMenuBar bar;
        QMenu* base = bar.addMenu("基础资料");
        QAction* sp = base->addAction("商品资料管理");
        sp->setObjectName("MMSPINFO");
        // Starts disabled. For the administrator `MenuPop` leaves every entry as it was, so this
        // stays disabled and `stock` stays enabled.
        sp->setEnabled(false);
        QAction* stock = base->addAction("库存查看");
        stock->setObjectName("mmViewStock");
        base->addSeparator();
        QAction* lockSys = base->addAction("锁定系统");
        lockSys->setObjectName("mmLockSys");
        QAction* designedOff = base->addAction("帮助");
        designedOff->setObjectName("mmHelp");
        designedOff->setEnabled(false);
        QMenu* sub = base->addMenu("操作员");
        sub->setObjectName("mmOperMan");
        // The submenu is matched through the menu's object name, not its action's.
        sub->menuAction()->setEnabled(true);

        setSession(*dm, "admin", "admin", "");
        MenuPop(*dm, &bar);
        QVERIFY(!sp->isEnabled() && stock->isEnabled());

        // Only the code changes, so `MenuPop` must read e1's rights itself, as the final `isAdmin`
        // check confirms.
        dm->userCode = "e1";
        MenuPop(*dm, &bar);
        QVERIFY(sp->isEnabled());
        QVERIFY(!stock->isEnabled());
        QVERIFY(!sub->menuAction()->isEnabled()); // a drop-down entry known by its menu's name
        QVERIFY(lockSys->isEnabled());            // no row: as designed
        // An entry that was disabled beforehand stays disabled.
        QVERIFY(!designedOff->isEnabled());
        QVERIFY(!dm->rights.isAdmin());
    }
};

// Creates the application object and runs every private slot as a test. The `.moc` include is
// needed for the `Q_OBJECT` class defined in this `.cpp`.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"

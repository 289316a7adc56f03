// The exit dialog and the two menu commands, worked as a user would through the close check and
// the registry, with the dialog run by a test runner so nothing waits on a modal window.
#include "app/forms/base/PageRegistry.h"
#include "app/shell/ApplicationPages.h"
#include "app/shell/Unit_Close.h"
#include "core/Fbz.h"
#include "core/ScriptedPrompter.h"
#include "support/ModalScript.h"
#include "support/Session.h"
#include "ui/ModalRunner.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace cl;

// Each slot opens a session of its own on the account set it names.
class TstClose : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Checks the exit dialog's frame and texts. Once shown, the backup label and progress bar are
    // hidden.
    void layout() {
        cltest::Session s(QStringLiteral("关闭"));
        TfrmClose frm(s.dm());
        QVERIFY(frm.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(frm.btnExit->text(), QStringLiteral("直接退出"));
        QCOMPARE(frm.btnBackupExit->text(), QStringLiteral("备份退出"));
        QCOMPARE(frm.btnClose->text(), QStringLiteral("X"));
        QCOMPARE(frm.lbBackup->text(), QStringLiteral("正在备份...请不要执行任何操作"));
        frm.show();
        QVERIFY(frm.lbBackup->isHidden());
        QVERIFY(frm.pbBackup->isHidden());
    }

    // The close check answers what the user chose; only "备份退出" makes a backup, after a
    // question naming the account set (answered no, the dialog stays and nothing is backed up),
    // and a failed backup still lets the program end.
    void closeCheck_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("autoDirExists");
        QTest::addColumn<bool>("mayClose");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("asked");
        QTest::newRow("X") << "btnClose" << true << false << QString() << false;
        QTest::newRow("直接退出") << "btnExit" << true << true << QString() << false;
        QTest::newRow("备份退出") << "btnBackupExit" << true << true << QStringLiteral("数据已成功备份至：") << true;
        QTest::newRow("备份退出, folder missing")
            << "btnBackupExit" << false << true << QStringLiteral("指定的备份目录不存在") << true;
        // The question about the backup is answered no: the check returns false and no file is
        // written.
        QTest::newRow("备份退出, answered no") << "btnBackupExit" << true << false << QString() << true;
    }
    void closeCheck() {
        QFETCH(QString, button);
        QFETCH(bool, autoDirExists);
        QFETCH(bool, mayClose);
        QFETCH(QString, message);
        QFETCH(bool, asked);
        cltest::Session s(QStringLiteral("关闭"));
        QTemporaryDir autoDir;
        // The backup folder is either an existing temporary folder or a path inside it that does
        // not exist.
        s.dm().settings().autoDir = autoDirExists ? autoDir.path() : autoDir.filePath("missing");
        ScriptedPrompter prompts;
        // The question is answered yes exactly when the row expects a message, so only the
        // "answered no" row refuses.
        prompts.pushAnswer(!message.isEmpty());
        // Sets the registry's close check that shows TfrmClose; it is reset after use so later
        // tests do not run it.
        installExitDialog();
        int shown = 0;
        cltest::ModalScript<TfrmClose> script;
        script.on<TfrmClose>() = [&](TfrmClose& d) {
            ++shown;
            d.findChild<QPushButton*>(button)->click();
            return d.result();
        };
        ScopedDialogRunner runner(script.runner());
        QWidget main;
        QCOMPARE(PageRegistry::instance().closeCheck()(&main), mayClose);
        PageRegistry::instance().setCloseCheck({});
        QCOMPARE(shown, 1);
        // One question when asked, plus one message when a backup was tried.
        QCOMPARE(prompts.messages().size(), int(asked) + int(!message.isEmpty()));
        if (asked) {
            QCOMPARE(prompts.messages().first().kind, ScriptedPrompter::Kind::Question);
            QCOMPARE(prompts.messages().first().text, QStringLiteral("确定要备份账套“关闭”后退出吗？"));
        }
        if (!message.isEmpty())
            QVERIFY2(prompts.last().text.startsWith(message), qPrintable(prompts.last().text));
        // A file appears only when the backup went into an existing folder.
        QCOMPARE(QDir(autoDir.path()).entryList(QDir::Files).size(),
                 autoDirExists && !message.isEmpty() ? 1 : 0);
        // The session stays open whichever way the dialog ended.
        QVERIFY(s.dm().conn().isOpen());
    }

    // "备份当前账套" and "恢复旧的账套" are registered under their menu names.
    void menuCommands() {
        // Registers the application's menu commands, mmBackup and mmRest among them.
        ensureApplicationPages();
        cltest::Session s(QStringLiteral("菜单"));
        s.exec("INSERT INTO TABLE_EX2 (FIELD02, FIELD04) VALUES ('t', 'menu row')");
        QTemporaryDir out;
        ScriptedPrompter prompts;
        // Answers the file dialog with monday.fdb; the backup is written beside it as monday.fbz.
        prompts.pushFile(out.filePath("monday.fdb"));
        const PageRegistry::Action backup = PageRegistry::instance().named(QStringLiteral("mmBackup")).action;
        QVERIFY(backup);
        backup(nullptr);
        QCOMPARE(prompts.last().text, QStringLiteral("已成功备份当前账套。"));
        QVERIFY(QFile::exists(out.filePath("monday.fbz")));

        // The row is deleted so that the restore's return of it can be seen.
        s.exec("DELETE FROM TABLE_EX2 WHERE FIELD04 = 'menu row'");
        prompts.pushFile(out.filePath("monday.fbz"));
        // Confirms the restore question.
        prompts.pushAnswer(true);
        const PageRegistry::Action restore = PageRegistry::instance().named(QStringLiteral("mmRest")).action;
        QVERIFY(restore);
        restore(nullptr);
        QCOMPARE(prompts.last().text, QStringLiteral("数据恢复成功，请重新启动本软件。"));
        QCOMPARE(s.count("SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD04 = 'menu row'"), 1);
    }
};

QTEST_MAIN(TstClose)
#include "tst_close.moc"

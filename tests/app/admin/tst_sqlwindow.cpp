// The SQL console window on a real account set, worked as a user does: the command typed, the
// kind chosen and the buttons pressed from the keyboard; questions answered through the prompter.
#include "app/admin/AdminPages.h"
#include "app/admin/Unit_SQL.h"
#include "app/forms/base/PageRegistry.h"
#include "core/ScriptedPrompter.h"
#include "support/WindowTest.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using Kind = cl::ScriptedPrompter::Kind;

namespace {

// The widget that keyboard input goes to, or null when no window of the application has focus.
QWidget* focused() {
    return QApplication::focusWidget();
}

// Keys go to whatever has focus, the way a user's keys do, so every test that presses keys shows
// its window active first.
void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(focused(), Qt::Key(key), mods);
}

// Activating the window is not immediate, so the wait returns false when the window never becomes
// active.
bool showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

} // namespace

// Each test runs against the session, scripted prompter and dialog hook of the WindowTest base,
// opened in init and closed in cleanup.
class TstSqlWindow : public QObject, cltest::WindowTest<TfrmSQL> {
    Q_OBJECT

    int types() { return session->count(QStringLiteral("SELECT COUNT(*) FROM ZLTYPE WHERE \"TYPE\" = 77")); }
    // TABLE_EX2 holds the operation log; committed changes add a row and queries add none.
    int logRows() { return session->count(QStringLiteral("SELECT COUNT(*) FROM TABLE_EX2")); }

private Q_SLOTS:
    void initTestCase() { cl::registerAdminPages(cl::PageRegistry::instance()); }
    // A fresh account set for every test: the commands change it.
    void init() {
        QVERIFY(openSession(QStringLiteral("控制台窗口")));
        beginTest(QStringLiteral("admin"));
        // The names are bound to the :n parameter, which adds three rows of TYPE 77, so types()
        // starts each test at 3.
        for (const char* name : {"甲", "乙", "丙"})
            session->exec(QStringLiteral("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES (:n, 77)"),
                    {{"n", QString::fromUtf8(name)}});
    }
    void cleanup() { closeSession(); }

    // From the menu entry: the command typed, Tab out of the command field to the kind, Space on
    // "查询命令", Tab on to "执行" and Enter; then Tab on to "退出" and Enter.
    void queryFromTheMenuByKeyboard() {
        QStringList steps;
        int rowsShown = -1;
        bool gridClosed = false;
        // The hook runs in place of the window's modal run when the menu action opens it. Its
        // return value stands for the dialog result, and negative values mark a window that never
        // became active.
        dialogs->on<TfrmSQL>() = [&](TfrmSQL& frm) {
            frm.resize(1024, 768);
            if (!showActive(frm)) return -1;
            steps << QStringLiteral("start:") + (focused() ? focused()->objectName() : QString());
            QTest::keyClicks(frm.mmSQL, QStringLiteral("SELECT TYPENAME, \"TYPE\""));
            // Return inside the command field starts a new line of the command instead of pressing
            // a button.
            press(Qt::Key_Return); // a new line of the command
            QTest::keyClicks(frm.mmSQL, QStringLiteral("FROM ZLTYPE WHERE \"TYPE\" = 77 ORDER BY ID"));
            // Tab moves focus out of the command field instead of being typed into it.
            press(Qt::Key_Tab);
            steps << focused()->objectName();
            press(Qt::Key_Space);
            steps << focused()->objectName() + (frm.rbQuery->isChecked() ? ":checked" : "");
            // The walk to the run button stops after five presses, so a broken tab order fails the
            // comparison below instead of looping forever.
            int tabs = 0;
            while (focused() != frm.btnExec && tabs < 5) {
                press(Qt::Key_Tab);
                ++tabs;
            }
            steps << focused()->objectName();
            // Enter on the focused run button runs the query, and focus stays on the button, which
            // is the fifth recorded step.
            press(Qt::Key_Return);
            rowsShown = frm.DBGrid1->dataModel()->rowCount();
            steps << focused()->objectName();
            // Three tab stops on from the run button reach the exit button in this window's order.
            for (int i = 0; i < 3; ++i)
                press(Qt::Key_Tab);
            steps << focused()->objectName();
            press(Qt::Key_Return);
            gridClosed = !frm.DBGrid1->isOpen();
            return frm.result();
        };
        // The menu entry is opened through the page registry, so its right check and window title
        // are covered as well.
        cl::PageRegistry::instance().named(QStringLiteral("mmSQL")).action(nullptr);

        QCOMPARE(dialogs->opened, QStringList{QStringLiteral("TfrmSQL:SQL脚本维护工具")});
        QCOMPARE(steps,
                 (QStringList{"start:mmSQL", "rbQuery", "rbQuery:checked", "btnExec", "btnExec", "btnExit"}));
        QCOMPARE(rowsShown, 3);
        QVERIFY(gridClosed);
        // A successful query shows no message at all. The rows in the grid are the only result.
        QCOMPARE(prompts->messages().size(), 0);
        QCOMPARE(types(), 3);
        QCOMPARE(logRows(), 0);
    }

    // The command starts with a comment line and holds an empty line, and it must still run as one
    // query.
    void queryResultFillsTheGrid() {
        TfrmSQL frm;
        frm.rbQuery->setChecked(true);
        frm.mmSQL->setPlainText(
            QStringLiteral("-- 类型\nSELECT TYPENAME, \"TYPE\"\n\nFROM ZLTYPE\nWHERE \"TYPE\" = 77 "
                           "ORDER BY ID"));
        frm.btnExec->click();
        QCOMPARE(prompts->messages().size(), 0);
        const cl::DataGridModel* m = frm.DBGrid1->dataModel();
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->columnCount(), 2);
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("甲"));
        QCOMPARE(m->index(2, 0).data().toString(), QStringLiteral("丙"));
        // Every column is at least as wide as its content.
        QVERIFY(frm.DBGrid1->columnWidth(0) >= 20);
    }

    // Update mode shows the number of rows changed and commits only on yes; the log holds only
    // what was committed.
    void updateCommitsOnlyOnYes() {
        TfrmSQL frm;
        // Update mode is the one chosen when the window opens.
        QVERIFY(frm.rbUpdate->isChecked());
        const QString sql =
            QStringLiteral("UPDATE ZLTYPE SET TYPENAME = TYPENAME || '改'\n\nWHERE \"TYPE\" = 77");
        frm.mmSQL->setPlainText(sql);

        // Answering no rolls the change back. The closing message is still Info, but not the
        // success text.
        prompts->pushAnswer(false);
        frm.btnExec->click();
        QCOMPARE(prompts->count(Kind::Question), 1);
        const QString question = prompts->texts(Kind::Question).first();
        QVERIFY2(question.contains(QStringLiteral("3 行")) && question.endsWith(QStringLiteral("确认提交？")),
                 qPrintable(question));
        QCOMPARE(prompts->last().kind, Kind::Info);
        QVERIFY(prompts->last().text != QStringLiteral("更新成功。"));
        QCOMPARE(session->count(QStringLiteral("SELECT COUNT(*) FROM ZLTYPE WHERE TYPENAME LIKE '%改'")), 0);
        QCOMPARE(logRows(), 0);
        // The command text survives the rollback, so it can be run again.
        QCOMPARE(frm.mmSQL->toPlainText(), sql);

        // The prompter is emptied so that the second run's counts and last message stand alone.
        prompts->clear();
        prompts->pushAnswer(true);
        frm.btnExec->click();
        QCOMPARE(prompts->last().text, QStringLiteral("更新成功。"));
        QCOMPARE(session->count(QStringLiteral("SELECT COUNT(*) FROM ZLTYPE WHERE TYPENAME LIKE '%改'")), 3);
        QCOMPARE(logRows(), 1);
        const QString log = session->text(QStringLiteral("SELECT FIELD04 FROM TABLE_EX2"));
        // The log row holds the statement that was committed.
        QVERIFY2(log.contains(QStringLiteral("UPDATE ZLTYPE")), qPrintable(log));
        QCOMPARE(prompts->unscriptedCount(), 0);
    }

    // A block in an autonomous transaction is asked about before it runs: No leaves the rows and
    // says the command did not run.
    void autonomousBlockAskedFirst() {
        TfrmSQL frm;
        frm.mmSQL->setPlainText(QStringLiteral("EXECUTE BLOCK AS BEGIN IN AUTONOMOUS TRANSACTION DO\n"
                                               "DELETE FROM ZLTYPE WHERE \"TYPE\" = 77; END"));
        // This answers the transaction question before the block runs, not a commit question after
        // it.
        prompts->pushAnswer(false);
        frm.btnExec->click();
        QCOMPARE(prompts->count(Kind::Question), 1);
        QVERIFY2(prompts->texts(Kind::Question).first().contains(QStringLiteral("自治事务")),
                 qPrintable(prompts->texts(Kind::Question).first()));
        QCOMPARE(prompts->last().text, QStringLiteral("已取消，命令没有执行。"));
        QCOMPARE(types(), 3);
        prompts->clear();
        // Yes runs the block, which deletes all three rows of TYPE 77, so types() drops from 3 to
        // 0.
        prompts->pushAnswer(true);
        frm.btnExec->click();
        QCOMPARE(prompts->count(Kind::Question), 1);
        QCOMPARE(prompts->last().text, QStringLiteral("更新成功。"));
        QCOMPARE(types(), 0);
    }

    // A comment line ends at its line: the WHERE below it still applies.
    void commentLineKeepsTheWhere() {
        TfrmSQL frm;
        frm.mmSQL->setPlainText(QStringLiteral(
            "DELETE FROM ZLTYPE\n-- only the first one\n\nWHERE \"TYPE\" = 77 AND TYPENAME = '甲'"));
        prompts->pushAnswer(true);
        frm.btnExec->click();
        QVERIFY2(prompts->texts(Kind::Question).value(0).contains(QStringLiteral("1 行")),
                 qPrintable(prompts->texts(Kind::Question).value(0)));
        QCOMPARE(prompts->last().text, QStringLiteral("更新成功。"));
        QCOMPARE(types(), 2);
        QCOMPARE(session->count(QStringLiteral("SELECT COUNT(*) FROM ZLTYPE WHERE TYPENAME = '甲'")), 0);
    }

    // Commands that cannot run: a warning, nothing changed, the text kept.
    void refusedCommands_data() {
        QTest::addColumn<bool>("query");
        QTest::addColumn<QString>("command");
        // An empty start matches any text, so those rows only check that a warning came.
        QTest::addColumn<QString>("warning"); // the start of the warning
        QTest::newRow("empty update") << false << " \n\t\n"
                                      << "SQL命令不能为空。";
        QTest::newRow("empty query") << true << ""
                                     << "SQL命令不能为空。";
        QTest::newRow("change in query mode") << true << "DELETE FROM ZLTYPE"
                                              << "";
        QTest::newRow("parameter") << false << "DELETE FROM ZLTYPE WHERE TYPENAME = :name"
                                   << "";
        QTest::newRow("query fails") << true << "SELECT * FROM NO_SUCH_TABLE"
                                     << "查询失败：";
        QTest::newRow("update fails") << false << "DELETE FROM NO_SUCH_TABLE"
                                      << "更新失败：";
    }
    void refusedCommands() {
        QFETCH(bool, query);
        QFETCH(QString, command);
        QFETCH(QString, warning);
        TfrmSQL frm;
        QVERIFY(showActive(frm));
        (query ? frm.rbQuery : frm.rbUpdate)->setChecked(true);
        frm.mmSQL->setPlainText(command);
        // Focus is put on the run button so that the return of focus to the command field after an
        // empty command can be seen.
        frm.btnExec->setFocus();
        frm.btnExec->click();
        QCOMPARE(prompts->count(Kind::Question), 0);
        QCOMPARE(prompts->messages().size(), 1);
        QCOMPARE(prompts->last().kind, Kind::Warn);
        QVERIFY2(prompts->last().text.startsWith(warning), qPrintable(prompts->last().text));
        // The warning must add detail after the expected start, unless that start is already a
        // whole sentence ending in "。".
        QVERIFY(prompts->last().text.size() > warning.size() || warning.endsWith(QStringLiteral("。")));
        QCOMPARE(frm.mmSQL->toPlainText(), command);
        QCOMPARE(types(), 3);
        QCOMPARE(logRows(), 0);
        if (command.trimmed().isEmpty()) QCOMPARE(focused(), frm.mmSQL);
    }

    // A script file replaces the command (GBK as well as UTF-8); "清空命令" empties it.
    void loadAndClear() {
        QTemporaryDir dir;
        const QString text = QStringLiteral("SELECT * FROM ZLTYPE\nWHERE TYPENAME = '甲'");
        const QString path = dir.filePath(QStringLiteral("脚本.sql"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // GB18030, a superset of GBK, writes the Chinese text in bytes that are not UTF-8, so
            // loading has to recognise that encoding.
            QStringEncoder gbk("GB18030");
            QVERIFY(gbk.isValid());
            f.write(gbk.encode(text));
        }
        TfrmSQL frm;
        QVERIFY(showActive(frm));
        frm.mmSQL->setPlainText(QStringLiteral("old"));
        // An empty path is the answer of a cancelled file dialog.
        prompts->pushFile(QString()); // cancelled: the command stays
        frm.btnLoad->click();
        QCOMPARE(frm.mmSQL->toPlainText(), QStringLiteral("old"));
        prompts->pushFile(path);
        frm.btnLoad->click();
        QCOMPARE(prompts->last().kind, Kind::OpenFile);
        QVERIFY(prompts->last().filter.contains(QStringLiteral("*.sql")));
        QVERIFY(prompts->last().filter.contains(QStringLiteral("*.txt")));
        QCOMPARE(frm.mmSQL->toPlainText(), text);

        frm.btnClear->setFocus();
        // Enter on the focused button clicks it, and the empty command field then takes focus.
        press(Qt::Key_Return);
        QCOMPARE(frm.mmSQL->toPlainText(), QString());
        QCOMPARE(focused(), frm.mmSQL);
    }

    // The window follows the operator's right to it.
    void withoutTheRightNothingOpens() {
        session->dm().userCode = QStringLiteral("u01");
        // The operator is given the rights row shown for mmSQL. The action then refuses with the
        // rights warning and opens no window.
        session->dm().rights.setRows(QStringLiteral("u01"), {{9, 1, QStringLiteral("mmSQL"), false, true}});
        cl::PageRegistry::instance().named(QStringLiteral("mmSQL")).action(nullptr);
        QVERIFY(dialogs->opened.isEmpty());
        QCOMPARE(prompts->last().kind, Kind::Warn);
        QCOMPARE(prompts->last().text, QStringLiteral("您没有使用该功能的权限。"));
    }
};

// QTEST_MAIN creates the QApplication the windows need before any test slot runs.
QTEST_MAIN(TstSqlWindow)
#include "tst_sqlwindow.moc"

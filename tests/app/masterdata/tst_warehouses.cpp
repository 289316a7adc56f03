// Warehouses, type lists and the class dialog on a real account set, driven through their
// windows: the menu entries that open them, add / edit / delete with every message, the rename
// that reaches bills and stock, the default warehouse, rights on the tool bar and its menu, the
// type-list window with its dialog, and the class dialog.
#include "app/forms/base/ClassTree.h"
#include "app/shell/UnitMain.h"
#include "app/forms/base/Unit_ClassSelect.h"
#include "app/masterdata/Unit_EditCkInfo.h"
#include "app/masterdata/Unit_EditType.h"
#include "app/masterdata/Unit_KgPinPaiColor.h"
#include "app/masterdata/Unit_ZlCkInfo.h"
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "data/UnitDm.h"
#include "support/PageHelpers.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

using namespace cl;
using Kind = ScriptedPrompter::Kind;

namespace {

// Name of the account set that initTestCase opens. Every test in the class works on this one
// database, so init empties the tables the tests write to before each of them runs.
const QString kSet = QStringLiteral("仓库窗口账套");

// The session, the prompter and the modal windows of each test: one handler per window class.
using Fixture = cltest::WindowTest<TfrmEditCkInfo, TfrmGroup, TfrmEditType, TfrmClassSelect>;

using cltest::listed;
using cltest::nodeNamed;
using cltest::selectRow;

} // namespace

// The fixture is inherited, so session, prompts and dialogs are members here. A test installs a
// handler with dialogs->on<T>() before the click that opens a T. dialogs->opened records a
// "Class:title" entry for every window opened, and the later counts rely on those entries.
class TstWarehouses : public QObject, Fixture {
    Q_OBJECT

    void exec(const QString& sql, const QVariantMap& params = {}) { session->exec(sql, params); }
    // Passes the statement and its bound values to the session and returns an integer. Every call
    // in this class is a SELECT COUNT(*).
    int count(const QString& sql, const QVariantMap& params = {}) { return session->count(sql, params); }
    // Inserts one active warehouse with a fixed address 西街, phone and note, and 老王 as the default
    // storekeeper. The name and storekeeper are bound as parameters, so a quote in a name needs no
    // escaping. Later checks depend on both fixed values: the unsaved-change test types 西街 back,
    // and the edit of 乙仓 expects 老王.
    void addWarehouse(const QString& name, const QString& man = QStringLiteral("老王")) {
        exec("INSERT INTO ZLCKINFO (CKNAME, CKMAN, ADDR, CKPHONE, CKSTATE, CKNOTE) VALUES (:n, :m, '西街', "
             "'555', "
             "TRUE, '无')",
             {{"n", name}, {"m", man}});
    }
    // Builds the warehouse page as a top-level window, sizes it and shows it, so that isVisibleTo
    // and the focus checks give real answers. The unique_ptr deletes the page when the test
    // returns.
    std::unique_ptr<TfrmZlCkInfo> shownPage() {
        auto page = std::make_unique<TfrmZlCkInfo>();
        page->resize(1000, 560);
        page->show();
        return page;
    }
    // Collects the texts of the prompts recorded as messages, in the order they were shown.
    QStringList messageTexts() const { return cltest::messageTexts(*prompts); }

private Q_SLOTS:
    // The account set is opened once for the whole class. A failed QVERIFY in initTestCase stops
    // every test from running.
    void initTestCase() { QVERIFY(openSession(kSet)); }
    void cleanupTestCase() { closeSession(); }
    // Clears the default-warehouse setting and the tables that tests fill, so a default or a row
    // left by one test cannot change the next one. Dropping the saved grid layouts lets each grid
    // open with its built-in columns.
    void init() {
        beginTest();
        session->dm().settings().defaultCK.clear();
        for (const char* t :
             {"ZLCKINFO", "BUSBILL", "PDBILL", "DBBILL", "STOCKINFO", "ZLSPCLASS", "ZLSPINFO"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        forgetGridLayouts();
    }
    // The check runs after endTest, so a prompt the test did not script makes the test that raised
    // it fail, not a later one.
    void cleanup() {
        endTest();
        QCOMPARE(prompts->unscriptedCount(), 0);
    }

    // The menu entries open the warehouse page and the seven type lists.
    void menuEntriesOpenTheWindows() {
        // One main window per test. runMenuEntry runs a menu entry by its object name. The
        // warehouse page opens as a tab, so it needs no dialog handler and can be reached through
        // main.page.
        TfrmMain main;
        main.runMenuEntry(QStringLiteral("mmCkInfo"));
        auto* page = qobject_cast<TfrmZlCkInfo*>(main.page(QStringLiteral("mmCkInfo")));
        QVERIFY(page);
        QCOMPARE(main.MainPage->tabText(main.MainPage->indexOf(page)), QStringLiteral("仓库设置"));
        QCOMPARE(prompts->messages().size(), 0);

        // Each tuple holds the menu entry's object name, the number the list window receives in
        // FTableType, and the window's expected title. The row count must equal the ZLTYPE rows of
        // that TYPE, so each window lists its own kind only.
        const QList<std::tuple<QString, int, QString>> lists = {
            {"mmColor", 1, "商品颜色管理"},     {"mmPinPai", 2, "商品品牌管理"},
            {"mmSpKG", 3, "规格型号管理"},      {"mmDW", 6, "计量单位管理"},
            {"mmMoneyType", 7, "结算方式管理"}, {"mmOutType", 11, "出库类型管理"},
            {"mmInType", 10, "入库类型管理"}};
        for (const auto& [entry, kind, title] : lists) {
            // Both values are reset to -1 on every pass, so an entry that opens no TfrmGroup fails
            // the comparisons instead of passing with the values from the previous entry.
            int shownKind = -1, rows = -1;
            dialogs->on<TfrmGroup>() = [&](TfrmGroup& g) {
                shownKind = g.FTableType;
                rows = g.DBGrid->dataModel()->rowCount();
                return 0;
            };
            main.runMenuEntry(entry);
            QCOMPARE(shownKind, kind);
            // The entry for the most recently opened window checks the title that the list window
            // carried while it was open.
            QCOMPARE(dialogs->opened.last(), QStringLiteral("TfrmGroup:") + title);
            QCOMPARE(rows, count("SELECT COUNT(*) FROM ZLTYPE WHERE \"TYPE\"=:k", {{"k", kind}}));
        }
        QCOMPARE(prompts->messages().size(), 0);
        // Closing the page also removes it from the main window's pages, so the lookup by menu
        // name returns null.
        page->close();
        QVERIFY(!main.page(QStringLiteral("mmCkInfo")));
    }

    // Covers add and edit through the dialog. 乙仓 is inserted first so the duplicate-name check has
    // an existing row to match.
    void addValidateAndEdit() {
        addWarehouse(QStringLiteral("乙仓"));
        auto page = shownPage();
        QCOMPARE(page->windowTitle(), QStringLiteral("仓库设置"));
        // The warehouse page keeps its class button hidden.
        QVERIFY(!page->btnClass->isVisibleTo(page.get()));
        QStringList titles;
        for (int c = 0; c < page->DBGrid->dataModel()->columnCount(); ++c)
            titles << page->DBGrid->caption(c);
        // The grid captions are collected from every column, so the order of the columns does not
        // matter for this check.
        for (const char* t : {"仓库名称", "所在位置", "仓库员", "联系电话", "使用状态", "备注说明",
                              "录入时间", "最后修改时间", "操作员"})
            QVERIFY2(titles.contains(QString::fromUtf8(t)), t);

        // checked is set only on the last line of the inner lambda. A failing QCOMPARE returns
        // from that lambda early, the handler still closes the dialog and returns, and
        // QVERIFY(checked) below reports the failure. The same pattern is used in the handlers
        // that follow.
        bool checked = false;
        dialogs->on<TfrmEditCkInfo>() = [&](TfrmEditCkInfo& d) {
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
                QCOMPARE(d.FOpt, otAdd);
                QVERIFY(d.edtCode->isEnabled());
                QVERIFY(!d.btnEditCode->isVisibleTo(&d));
                QCOMPARE(d.cbbState->currentText(), QStringLiteral("启用"));
                d.show();
                QCOMPARE(d.lbCode->text(), QStringLiteral("仓库名称"));
                // The checks, in order, each with its message.
                const QList<std::tuple<QString, QString, QString>> refused = {
                    {"", "张三", "仓库名称不能为空。"},
                    {"一号仓'A", "  ", "仓管员不能为空。"},
                    {" 乙仓 ", "张三", "已存在该仓库名称，请重新输入一个。"}};
                // The refusals come in order, each with its own message: an empty name; a
                // storekeeper of spaces only, refused even though the name is filled; and " 乙仓 ",
                // which after trimming equals the existing 乙仓.
                for (const auto& [name, man, text] : refused) {
                    d.edtCode->setText(name);
                    d.edtMan->setText(man);
                    d.btnSave->click();
                    QCOMPARE(prompts->last().kind, Kind::Warn);
                    QCOMPARE(prompts->last().text, text);
                }
                // None of the three refused saves wrote a row, so only 乙仓 remains.
                QCOMPARE(count("SELECT COUNT(*) FROM ZLCKINFO"), 1);

                // Replaces the employee picker so the right button on the storekeeper box does not
                // open a real window. The picker returns " 张三 " with spaces, and the box shows it
                // trimmed. Only the name is shown; the code E01 is not.
                d.setEmployeePicker([](QWidget*, QString& code, QString& name) {
                    code = "E01";
                    name = QStringLiteral(" 张三 ");
                    return true;
                });
                d.edtMan->clear();
                Q_EMIT d.edtMan->rightButtonClick();
                QCOMPARE(d.edtMan->text(), QStringLiteral("张三"));
                // A name with surrounding spaces and a quote is saved as 一号仓'A: trimmed, with the
                // quote kept, as the sorted list below confirms.
                d.edtCode->setText(QStringLiteral(" 一号仓'A "));
                d.edtAddr->setText(QStringLiteral("东路"));
                // A save with the default box checked writes the session's defaultCK and also the
                // ini file's SysSet/DefaultCK, which is checked after the dialog returns.
                d.btnDefault->setChecked(true);
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("保存成功，可继续录入下笔记录。"));
                // Ready for the next one: the storekeeper and the state stay.
                QCOMPARE(d.edtCode->text(), QString());
                QCOMPARE(d.edtAddr->text(), QString());
                QCOMPARE(d.edtMan->text(), QStringLiteral("张三"));
                QVERIFY(!d.btnDefault->isChecked());
                QCOMPARE(session->dm().settings().defaultCK, QStringLiteral("一号仓'A"));

                // The third record is saved as 停用, so its CKSTATE is FALSE. The count query after
                // the dialog also checks the operator name and that the input and last-change
                // times are equal on a new row.
                d.edtCode->setText(QStringLiteral("停用仓"));
                d.cbbState->setCurrentText(QStringLiteral("停用"));
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("保存成功，可继续录入下笔记录。"));
                checked = true;
            }();
            // In add mode the dialog stays open after each save, so the handler has to close it.
            d.close();
            return 0;
        };
        page->btnAdd->click();
        QVERIFY(checked);
        QCOMPARE(IniFile(session->program().dir().iniFile()).readString("SysSet", "DefaultCK"),
                 QStringLiteral("一号仓'A"));
        // The names are sorted here because the grid's order is not what this check is about.
        QStringList names = listed(page->DBGrid, "CKNAME");
        names.sort();
        QCOMPARE(names, (QStringList{"一号仓'A", "乙仓", "停用仓"}));
        QCOMPARE(
            count("SELECT COUNT(*) FROM ZLCKINFO WHERE CKNAME='停用仓' AND CKSTATE=FALSE AND CKMAN='张三' "
                  "AND OPERMAN='管理员' AND INPUTDATE=LASTDATE AND ADDR=''"),
            1);

        // Edit: the row's values, the default box, and the rename button.
        QVERIFY(selectRow(page->DBGrid, "CKNAME", QStringLiteral("一号仓'A")));
        // In edit mode a save closes the dialog itself. The handler returns its result, and
        // afterwards the page still has the edited row current, showing the trimmed address 北路 and
        // the state as false.
        checked = false;
        dialogs->on<TfrmEditCkInfo>() = [&](TfrmEditCkInfo& d) {
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("修改记录"));
                QCOMPARE(d.FOpt, otEdit);
                // During an edit the name cannot be typed; it changes only through the rename
                // button, which appears only in edit mode.
                QVERIFY(!d.edtCode->isEnabled());
                QVERIFY(d.btnEditCode->isVisibleTo(&d));
                // The box starts checked because this warehouse is the current default setting.
                QVERIFY(d.btnDefault->isChecked());
                QCOMPARE(d.edtCode->text(), QStringLiteral("一号仓'A"));
                QCOMPARE(d.edtAddr->text(), QStringLiteral("东路"));
                QCOMPARE(d.cbbState->currentText(), QStringLiteral("启用"));
                d.edtAddr->setText(QStringLiteral(" 北路 "));
                d.cbbState->setCurrentText(QStringLiteral("停用"));
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("保存成功，即将关闭该窗口。"));
                checked = true;
            }();
            return d.result();
        };
        page->btnMod->click();
        QVERIFY(checked);
        QCOMPARE(page->currentName(), QStringLiteral("一号仓'A"));
        const int row = page->DBGrid->currentRow();
        QCOMPARE(page->DBGrid->dataModel()->value(row, "ADDR").toString(), QStringLiteral("北路"));
        QCOMPARE(page->DBGrid->dataModel()->value(row, "CKSTATE").toBool(), false);

        QVERIFY(selectRow(page->DBGrid, "CKNAME", QStringLiteral("乙仓")));
        dialogs->on<TfrmEditCkInfo>() = [&](TfrmEditCkInfo& d) {
            // 乙仓 is not the default and keeps the storekeeper it was inserted with. The handler
            // returns without saving.
            checked = !d.btnDefault->isChecked() && d.edtMan->text() == QStringLiteral("老王");
            return 0;
        };
        page->btnMod->click();
        QVERIFY(checked);

        // With no warehouses: edit and delete say so.
        exec("DELETE FROM ZLCKINFO");
        // The refresh empties the grid. Clearing the prompts leaves only the two messages that
        // follow.
        page->btnRefresh->click();
        prompts->clear();
        page->btnMod->click();
        page->btnDel->click();
        QCOMPARE(messageTexts(), (QStringList{"当前没有仓库信息。", "当前没有仓库信息。"}));
        // Three dialogs in total: the add and the two edits. The edit and delete with an empty
        // list opened none.
        QCOMPARE(dialogs->opened.size(), 3);
    }

    // The edit dialog with a change asks before it closes (关闭, Esc, the title bar alike): 取消
    // stays, 否 lets the change go, 是 saves it; a value typed and put back asks nothing.
    void editDialogAsksBeforeAChangeIsLost() {
        addWarehouse(QStringLiteral("乙仓"));
        auto page = shownPage();
        QVERIFY(selectRow(page->DBGrid, "CKNAME", QStringLiteral("乙仓")));
        // Reads the stored address, trimmed, after the dialogs have run.
        const auto addr = [&] {
            return session->text("SELECT ADDR FROM ZLCKINFO WHERE CKNAME=:n", {{"n", QStringLiteral("乙仓")}})
                .trimmed();
        };
        // Counts the handler's calls. Each of the three clicks on 修改 opens a new dialog, and the
        // branch taken depends on the count.
        int run = 0;
        dialogs->on<TfrmEditCkInfo>() = [&](TfrmEditCkInfo& d) {
            d.show();
            ++run;
            // First run: the address is changed and then set back to the loaded 西街, so closing
            // asks nothing. The check compares values, not whether an edit happened.
            if (run == 1) {
                // Typed and put back: no change.
                d.edtAddr->setText(QStringLiteral("北路"));
                d.edtAddr->setText(QStringLiteral("西街"));
                d.btnClose->click();
                [&] { QVERIFY(!d.isVisible()); }();
                return d.result();
            }
            d.edtAddr->setText(QStringLiteral("北路"));
            // Second run: 取消 on Esc keeps the dialog open, and 否 on close lets it go without
            // saving. That is two questions. The third run answers 是 to a single question, which
            // makes three in all.
            if (run == 2) {
                prompts->pushChoice(Choice::Cancel);
                QTest::keyClick(&d, Qt::Key_Escape);
                [&] { QVERIFY(d.isVisible()); }();
                prompts->pushChoice(Choice::No);
                d.close();
            } else {
                // 是 saves before the dialog closes, so the address becomes 北路 and the save message
                // is the last one shown.
                prompts->pushChoice(Choice::Yes);
                d.btnClose->click();
            }
            [&] { QVERIFY(!d.isVisible()); }();
            return d.result();
        };
        for (int i = 0; i < 3; ++i)
            page->btnMod->click();
        QCOMPARE(run, 3);
        QCOMPARE(prompts->texts(Kind::Question), QStringList(3, TfrmBaseBaseInfoInput::UnsavedText));
        QCOMPARE(addr(), QStringLiteral("北路"));
        QCOMPARE(messageTexts().last(), QStringLiteral("保存成功，即将关闭该窗口。"));
    }

    // A warehouse named only as the receiving side of one transfer cannot be deleted.
    void deleteOnlyWhenUnused() {
        // 收货仓 appears in one transfer only, as the receiving warehouse; 空仓 appears nowhere. The
        // transfer's other side names a warehouse that has no row.
        addWarehouse(QStringLiteral("收货仓"));
        addWarehouse(QStringLiteral("空仓"));
        exec("INSERT INTO DBBILL (BILLCODE, INCK, OUTCK) VALUES ('DB.20240101-00001', '收货仓', '别处')");
        auto page = shownPage();
        QVERIFY(selectRow(page->DBGrid, "CKNAME", QStringLiteral("收货仓")));
        prompts->clear();
        // A warehouse in use is refused with a message, without asking first, and both rows
        // remain.
        page->btnDel->click();
        QCOMPARE(messageTexts(), QStringList{"该仓库已使用，不有删除"});
        QCOMPARE(count("SELECT COUNT(*) FROM ZLCKINFO"), 2);

        QVERIFY(selectRow(page->DBGrid, "CKNAME", QStringLiteral("空仓")));
        // The answer 否 to the question deletes nothing. The pop-up item N3 then deletes just as
        // the button does, once the answer is 是.
        prompts->pushAnswer(false);
        page->btnDel->click();
        QCOMPARE(prompts->last().text, QStringLiteral("是否真的要删除该仓库资料。"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLCKINFO"), 2);
        prompts->pushAnswer(true);
        page->N3->trigger();
        QCOMPARE(count("SELECT COUNT(*) FROM ZLCKINFO"), 1);
        QCOMPARE(listed(page->DBGrid, "CKNAME"), QStringList{"收货仓"});
    }

    // 旧仓 is named in a business bill, a stock-taking bill, both sides of two transfers and the
    // stock table, and it is the default warehouse. 别仓 is the taken name and the other side of the
    // transfers.
    void renameReachesBillsAndStock() {
        addWarehouse(QStringLiteral("旧仓"));
        addWarehouse(QStringLiteral("别仓"));
        exec("INSERT INTO BUSBILL (BILLCODE, CKNAME) VALUES ('RK.1', '旧仓')");
        exec("INSERT INTO PDBILL (BILLCODE, CKNAME) VALUES ('PD.1', '旧仓')");
        exec("INSERT INTO DBBILL (BILLCODE, INCK, OUTCK) VALUES ('DB.1', '旧仓', '别仓')");
        exec("INSERT INTO DBBILL (BILLCODE, INCK, OUTCK) VALUES ('DB.2', '别仓', '旧仓')");
        exec("INSERT INTO STOCKINFO (CKNAME, SPCODE) VALUES ('旧仓', 'S1')");
        session->dm().settings().defaultCK = QStringLiteral("旧仓");
        auto page = shownPage();
        QVERIFY(selectRow(page->DBGrid, "CKNAME", QStringLiteral("旧仓")));
        bool closed = false;
        dialogs->on<TfrmEditCkInfo>() = [&](TfrmEditCkInfo& d) {
            [&] {
                // A taken name is refused before anything is written; a blank one does nothing.
                prompts->pushInput(QStringLiteral(" 别仓 "));
                d.btnEditCode->click();
                QCOMPARE(prompts->last().kind, Kind::Warn);
                QCOMPARE(prompts->last().text, QStringLiteral("系统已存在该名称，请输入另一个。"));
                QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE CKNAME='旧仓'"), 1);
                // An input of spaces only leaves things as they were: the last prompt is still the
                // input prompt itself, so nothing was shown after it.
                prompts->pushInput(QStringLiteral("   "));
                d.btnEditCode->click();
                QCOMPARE(prompts->last().kind, Kind::Input);
                QCOMPARE(prompts->last().title, QStringLiteral("名称修改"));
                QCOMPARE(prompts->last().text, QStringLiteral("请输入一个新的名称"));
                // The new name is stored trimmed with its quote. The dialog's name box takes the
                // new name, and the dialog ends accepted after the rename.
                prompts->pushInput(QStringLiteral(" 新仓'B "));
                d.btnEditCode->click();
                QCOMPARE(prompts->last().text,
                         QStringLiteral("名称修改成功，刷新仓库资料窗口将会看到已修改的名称。"));
                QCOMPARE(d.edtCode->text(), QStringLiteral("新仓'B"));
                closed = d.result() == QDialog::Accepted;
            }();
            return d.result();
        };
        page->btnMod->click();
        QVERIFY(closed);
        // For each table and column, one row carries the new name and none the old. DB.1 names 旧仓
        // as INCK and DB.2 as OUTCK, so both DBBILL checks count exactly 1.
        for (const char* sql :
             {"SELECT COUNT(*) FROM BUSBILL WHERE CKNAME=:n", "SELECT COUNT(*) FROM PDBILL WHERE CKNAME=:n",
              "SELECT COUNT(*) FROM DBBILL WHERE INCK=:n", "SELECT COUNT(*) FROM DBBILL WHERE OUTCK=:n",
              "SELECT COUNT(*) FROM STOCKINFO WHERE CKNAME=:n",
              "SELECT COUNT(*) FROM ZLCKINFO WHERE CKNAME=:n"}) {
            QCOMPARE(count(QString::fromLatin1(sql), {{"n", QStringLiteral("新仓'B")}}), 1);
            QCOMPARE(count(QString::fromLatin1(sql), {{"n", QStringLiteral("旧仓")}}), 0);
        }
        // The rename changed only 旧仓: each transfer still names 别仓 once, which gives 2.
        QCOMPARE(count("SELECT COUNT(*) FROM DBBILL WHERE INCK='别仓' OR OUTCK='别仓'"), 2);
        QCOMPARE(page->currentName(), QStringLiteral("新仓'B"));
        QCOMPARE(session->dm().settings().defaultCK, QStringLiteral("旧仓")); // the setting is left alone
    }

    // Rights disable tool bar buttons; their pop-up items and short cuts follow.
    void rightsGovernButtonsMenuAndShortcuts() {
        // The rights rows for u01 are set before the page is built. With these rows, 新增 and 删除 end
        // up disabled and 修改 enabled.
        addWarehouse(QStringLiteral("甲仓"));
        session->dm().userCode = QStringLiteral("u01");
        session->dm().userName = QStringLiteral("操作员一");
        session->dm().rights.setRows(QStringLiteral("u01"),
                                     {{204, 2, QStringLiteral("mmCkInfo"), true, true},
                                      {20401, 204, QStringLiteral("btnAdd"), false, false},
                                      {20402, 204, QStringLiteral("btnMod"), true, false},
                                      {20403, 204, QStringLiteral("btnDel"), false, false}});
        auto page = shownPage();
        // The page is made the active window and the test waits for it, so that the Ctrl short
        // cuts sent to the grid reach the page's actions.
        QApplication::setActiveWindow(page.get());
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        QVERIFY(!page->btnAdd->isEnabled());
        QVERIFY(!page->btnDel->isEnabled());
        QVERIFY(page->btnMod->isEnabled());
        page->DBGrid->setFocus();
        // The add and delete short cuts and the pop-up items N1 and N3 are all refused without a
        // word: no window opens and no message is shown.
        QTest::keyClick(page->DBGrid, Qt::Key_A, Qt::ControlModifier);
        page->N1->trigger();
        QTest::keyClick(page->DBGrid, Qt::Key_D, Qt::ControlModifier);
        page->N3->trigger();
        QCOMPARE(dialogs->opened.size(), 0);
        QCOMPARE(prompts->messages().size(), 0);
        dialogs->on<TfrmEditCkInfo>() = [](TfrmEditCkInfo&) { return 0; }; // the allowed change opens it
        // Ctrl+M is still allowed and opens the edit dialog for the one warehouse.
        QTest::keyClick(page->DBGrid, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(dialogs->opened, QStringList{"TfrmEditCkInfo:修改记录"});
    }

    void typeListWindow() {
        // Types 3 and 9 are emptied so those lists start empty later in the test. Product S1 uses
        // the unit 个, which is deleted below.
        exec("DELETE FROM ZLTYPE WHERE \"TYPE\" IN (3, 9)");
        exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPDW) VALUES ('S1', '螺丝', '个')");
        QString afterAdd, afterEdit;
        int types = 0;
        // One handler serves both modes and branches on FOpt. types counts the calls: one add and
        // one edit make 2.
        dialogs->on<TfrmEditType>() = [&](TfrmEditType& d) {
            ++types;
            [&] {
                QVERIFY(!d.edtCode->isVisibleTo(&d));
                QCOMPARE(d.lbName->text(), QStringLiteral("输入名称"));
                if (d.FOpt == otAdd) {
                    QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
                    // FType is the number passed to Pick below, the same list whose window title
                    // is 计量单位管理.
                    QCOMPARE(d.FType, 6);
                    d.btnSave->click();
                    QCOMPARE(prompts->last().text, QStringLiteral("名称不能为空。"));
                    d.edtName->setText(QStringLiteral(" 米 "));
                    d.btnSave->click();
                    QCOMPARE(prompts->last().text, QStringLiteral("保存成功，可继续录入下笔记录。"));
                    QCOMPARE(d.edtName->text(), QString());
                    // A second 米 is also saved, so the list afterwards holds 米 twice.
                    d.edtName->setText(QStringLiteral("米")); // duplicates are accepted
                    d.btnSave->click();
                    // The add dialog stays open after each save, so it is closed here.
                    d.close();
                } else {
                    QCOMPARE(d.windowTitle(), QStringLiteral("修改记录"));
                    QCOMPARE(d.edtName->text(), QStringLiteral("米"));
                    d.edtName->setText(QStringLiteral("厘米"));
                    d.btnSave->click();
                    QCOMPARE(prompts->last().text, QStringLiteral("保存成功，即将关闭该窗口。"));
                }
            }();
            return 0;
        };
        // The list window hides its ID and TYPE columns and shows the name column under 名称.
        dialogs->on<TfrmGroup>() = [&](TfrmGroup& g) {
            [&] {
                QCOMPARE(g.windowTitle(), QStringLiteral("计量单位管理"));
                QCOMPARE(g.DBGrid->caption(g.DBGrid->columnOf("TYPENAME")), QStringLiteral("名称"));
                QVERIFY(!g.DBGrid->isColumnVisible(g.DBGrid->columnOf("ID")));
                QVERIFY(!g.DBGrid->isColumnVisible(g.DBGrid->columnOf("TYPE")));
                g.btnAdd->click();
                // The two new 米 rows appear after the six existing units. The edit renames the
                // first 米 to 厘米 in the same place, which gives …,厘米,米.
                afterAdd = listed(g.DBGrid, "TYPENAME").join(',');
                QVERIFY(selectRow(g.DBGrid, "TYPENAME", QStringLiteral("米")));
                g.btnMod->click();
                afterEdit = listed(g.DBGrid, "TYPENAME").join(',');
                // A name still carried by a product can be deleted; the product keeps it.
                QVERIFY(selectRow(g.DBGrid, "TYPENAME", QStringLiteral("个")));
                // 个 is deleted after the question even though S1 still uses it. S1 keeps 个 as its
                // unit, as the count after Pick shows.
                prompts->pushAnswer(true);
                g.btnDel->click();
                QCOMPARE(prompts->last().text, QStringLiteral("确定要删除选中的项目吗？"));
                QVERIFY(!listed(g.DBGrid, "TYPENAME").contains(QStringLiteral("个")));
                QVERIFY(selectRow(g.DBGrid, "TYPENAME", QStringLiteral("箱")));
                // BitBtn1 chooses the selected row, so Pick returns 箱.
                g.BitBtn1->click();
            }();
            return 0;
        };
        QCOMPARE(TfrmGroup::Pick(nullptr, 6), QStringLiteral("箱"));
        QCOMPARE(types, 2);
        QCOMPARE(afterAdd, QStringLiteral("个,件,箱,台,套,千克,米,米"));
        QCOMPARE(afterEdit, QStringLiteral("个,件,箱,台,套,千克,厘米,米"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPDW='个'"), 1);

        // An empty name is not chosen; closing without a choice leaves nothing.
        exec("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('', 3)");
        dialogs->on<TfrmGroup>() = [&](TfrmGroup& g) {
            g.DBGrid->selectRow(0);
            g.BitBtn1->click();
            QTest::mouseDClick(g.DBGrid->viewport(), Qt::LeftButton);
            g.close();
            return 0;
        };
        QCOMPARE(TfrmGroup::Pick(nullptr, 3), QString());

        // Nothing to modify in an empty list.
        prompts->clear();
        // Type 9 was emptied at the start. 修改 reports that there is no data, and Pick returns
        // empty.
        dialogs->on<TfrmGroup>() = [&](TfrmGroup& g) {
            g.btnMod->click();
            return 0;
        };
        QCOMPARE(TfrmGroup::Pick(nullptr, 9), QString());
        QCOMPARE(messageTexts(), QStringList{"当前没有数据。"});
    }

    void classDialog() {
        // The tree is 五金 (1) > 工具 (2), plus 电器 (3), and the product 锤子 uses 工具.
        exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '五金')");
        exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (2, 1, '工具')");
        exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (3, 0, '电器')");
        exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID) VALUES ('S1', '锤子', 2)");
        // The identity restarts at 10 because the rows above were inserted with explicit IDs. The
        // class added through the dialog then takes an ID that does not collide with them.
        exec("ALTER TABLE ZLSPCLASS ALTER COLUMN ID RESTART WITH 10");
        dialogs->on<TfrmClassSelect>() = [&](TfrmClassSelect& d) {
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("选择"));
                // The dialog opens with the tree root current. Choosing the root is refused with a
                // notice, and GetClass stays empty.
                QVERIFY(IsClassTreeRoot(d.tvClass->currentItem()));
                d.btnYes->click();
                QCOMPARE(prompts->last().kind, Kind::Notice);
                QCOMPARE(prompts->last().text, QStringLiteral("最顶级类别为系统默认，不能选择。"));
                QCOMPARE(d.GetClass(), QString());

                // A sibling of 五金, added at the top; the selection stays on 五金.
                d.tvClass->setCurrentItem(nodeNamed(d.tvClass, QStringLiteral("五金")));
                prompts->pushInput(QStringLiteral("建材"));
                d.btnRootAdd->click();
                QTreeWidgetItem* added = nodeNamed(d.tvClass, QStringLiteral("建材"));
                QVERIFY(added && IsClassTreeRoot(added->parent()));
                QCOMPARE(d.tvClass->currentItem()->text(0), QStringLiteral("五金"));
                // A class in use by a product is kept; an unused one goes after the question.
                d.tvClass->setCurrentItem(nodeNamed(d.tvClass, QStringLiteral("工具")));
                // For 工具 the question is still asked, and even after 是 the class stays in the tree
                // because 锤子 uses it. For 电器, 否 keeps it and 是 removes it.
                prompts->pushAnswer(true);
                d.btnNo->click();
                QCOMPARE(prompts->texts(Kind::Question).last(), QStringLiteral("是否删除当前选中的类别？"));
                QVERIFY(nodeNamed(d.tvClass, QStringLiteral("工具")));
                d.tvClass->setCurrentItem(nodeNamed(d.tvClass, QStringLiteral("电器")));
                prompts->pushAnswer(false);
                d.btnNo->click();
                QVERIFY(nodeNamed(d.tvClass, QStringLiteral("电器")));
                prompts->pushAnswer(true);
                d.btnNo->click();
                QVERIFY(!nodeNamed(d.tvClass, QStringLiteral("电器")));

                d.tvClass->setCurrentItem(nodeNamed(d.tvClass, QStringLiteral("工具")));
                d.btnYes->click();
            }();
            return 0;
        };
        // Pick returns the chosen class as "ID)name": 工具 has ID 2, so the result is "2)工具".
        QCOMPARE(TfrmClassSelect::Pick(nullptr, QStringLiteral("ZlSpClass")), QStringLiteral("2)工具"));
        // 建材 was saved with PARENTID 0, that is, at the top level.
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPCLASS WHERE CLASSNAME='建材' AND PARENTID=0"), 1);

        // Closed without a choice: empty. An unknown table deletes nothing and asks nothing.
        dialogs->on<TfrmClassSelect>() = [&](TfrmClassSelect& d) {
            d.close();
            return 0;
        };
        QCOMPARE(TfrmClassSelect::Pick(nullptr, QStringLiteral("ZlCustomClass")), QString());
        // A dialog built for a table name with no known master table. Clicking delete on it must
        // neither ask a question nor delete anything.
        TfrmClassSelect other;
        other.FTableName = QStringLiteral("ZlOther");
        other.btnNo->click();
        QCOMPARE(prompts->unscriptedCount(), 0);
        // The lookup ignores case ("ZLSPCLASS" and "zlcustomclass" both map), and an unknown name
        // gives an empty string.
        const QList<QPair<QString, QString>> masters = {{"ZLSPCLASS", "ZlSpInfo"},
                                                        {"zlcustomclass", "ZlCustom"},
                                                        {"ZlEmployeeClass", "ZlEmployee"},
                                                        {"x", ""}};
        for (const auto& [table, master] : masters)
            QCOMPARE(TfrmClassSelect::masterTableOf(table), master);
    }
};

// QTEST_MAIN builds the application and runs every private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(TstWarehouses)
#include "tst_warehouses.moc"

// The partner and employee pages and their dialogs on a real account set, driven through their
// windows: the menu and home-page entries that open them, the class trees, the search bar, add
// with automatic codes, the checks in order, edit, the partner code change, delete with the
// partner in-use check, the default handler and pinyin initials.
#include "app/forms/base/ClassTree.h"
#include "app/forms/base/Unit_ClassSelect.h"
#include "app/masterdata/MasterDataPages.h"
#include "app/masterdata/Unit_EditCustom.h"
#include "app/masterdata/Unit_EditEmployee.h"
#include "app/masterdata/Unit_ZlCustom.h"
#include "app/masterdata/Unit_ZlEmployee.h"
#include "app/shell/UnitMain.h"
#include "app/shell/Unit_UI.h"
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "data/UnitDm.h"
#include "support/PageHelpers.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

using namespace cl;
using Kind = ScriptedPrompter::Kind;

namespace {

// One account set serves every test of this class: it is opened once in initTestCase, and init
// empties and refills its tables before each test.
const QString kSet = QStringLiteral("往来单位窗口账套");

// The session, the prompter and the modal windows of each test: one handler per window class.
using Fixture = cltest::WindowTest<TfrmEditCustom, TfrmEditEmployee, TfrmClassSelect>;

using cltest::listed;
using cltest::nodeNamed;
using cltest::selectRow;

// The visible column titles of a grid, left to right.
QStringList shownTitles(const DataGrid* grid) {
    // Keyed by visual position, not model column, so columns the view has moved still come out in
    // display order. Hidden columns are skipped, so a hidden column leaves no gap.
    QMap<int, QString> byPosition;
    for (int c = 0; c < grid->dataModel()->columnCount(); ++c)
        if (grid->isColumnVisible(c)) byPosition.insert(grid->visualPosition(c), grid->caption(c));
    // QMap::values() returns values in ascending key order, which here is left to right on screen.
    return byPosition.values();
}

// A class dialog handler that chooses the class with this name.
std::function<int(TfrmClassSelect&)> choose(const QString& name) {
    // The name is captured by value because the handler is stored and runs later, after this call
    // has returned. If no node has that name, the current item is left as it is and Yes is still
    // pressed. The dialog's result is returned so the runner sees whether the choice was accepted.
    return [name](TfrmClassSelect& d) {
        if (QTreeWidgetItem* node = nodeNamed(d.tvClass, name)) d.tvClass->setCurrentItem(node);
        d.btnYesClick();
        return d.result();
    };
}

} // namespace

// The session, prompts and dialogs members used throughout come from the Fixture base, as do
// openSession, beginTest, endTest and closeSession. Each modal dialog is handled by the function
// set in dialogs->on<T>() for its class.
class TstPartnersUi : public QObject, Fixture {
    Q_OBJECT

    void exec(const QString& sql, const QVariantMap& params = {}) { session->exec(sql, params); }
    // count and text forward to the session with named parameters, so the SQL may use :name
    // placeholders as exec does.
    int count(const QString& sql, const QVariantMap& params = {}) { return session->count(sql, params); }
    QString text(const QString& sql, const QVariantMap& params = {}) { return session->text(sql, params); }
    // Explicit IDs let tests write classes as "ID)name", e.g. "2)华东批发", the form the edit dialogs'
    // class box holds. The table name is spliced in with arg because it cannot be bound; the
    // values are bound.
    void addClass(const char* table, int id, int parent, const QString& name) {
        exec(QStringLiteral("INSERT INTO %1 (ID, PARENTID, CLASSNAME) VALUES (:i, :p, :n)")
                 .arg(QLatin1String(table)),
             {{"i", id}, {"p", parent}, {"n", name}});
    }
    // Every partner gets the same address, contact, receivable 12.5, payable 3, and equal
    // INPUTDATE and LASTDATE. The edit test relies on these to check that amounts and creation
    // time survive a save while LASTDATE moves. state false makes a disabled partner, which the
    // grid shows grey.
    void addPartner(const QString& code, const QString& name, int classId, bool state = true) {
        exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CLASSID, CUSSTATE, CUSADDR, CUSMAN, YSMONEY, YFMONEY, "
             "INPUTDATE, LASTDATE) VALUES (:c, :n, :k, :s, '南京路1号', '王经理', 12.5, 3, '2024-01-02 "
             "03:04:05', "
             "'2024-01-02 03:04:05')",
             {{"c", code}, {"n", name}, {"k", classId}, {"s", state}});
    }
    // Sex 女性, in-date 2023-03-15 and the phone are fixed so the edit test can read them back from
    // the dialog. state false gives a departed employee.
    void addEmployee(const QString& code, const QString& name, int classId, bool state = true) {
        exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSEX, CLASSID, EMPSTATE, EMPINDATE, EMPPHONE) "
             "VALUES "
             "(:c, :n, '女性', :k, :s, '2023-03-15', '13800000000')",
             {{"c", code}, {"n", name}, {"k", classId}, {"s", state}});
    }
    // The page is sized and shown so that visibility checks such as isVisibleTo and the grid's
    // layout behave as on screen. The unique_ptr closes the page when the test ends.
    template <class Page> std::unique_ptr<Page> shownPage() {
        auto page = std::make_unique<Page>();
        page->resize(1100, 600);
        page->show();
        return page;
    }
    // Only the message texts the prompter recorded, in order, so a test can assert the exact
    // sequence of messages.
    QStringList messageTexts() const { return cltest::messageTexts(*prompts); }

private Q_SLOTS:
    // A failure to open the session fails the whole class before any test runs.
    void initTestCase() { QVERIFY(openSession(kSet)); }
    void cleanupTestCase() { closeSession(); }
    // beginTest runs first, then settings the tests change are reset: partnerAddWithAutoCode turns
    // automatic partner codes off, and the employee tests set the default handler. Bills are
    // cleared too, so the in-use checks see only what each test inserts.
    void init() {
        beginTest();
        session->dm().settings().defaultEmp.clear();
        session->dm().settings().autoCusCode = true;
        session->dm().settings().autoEmpCode = true;
        for (const char* t : {"ZLCUSTOM", "ZLEMPLOYEE", "ZLCUSTOMCLASS", "ZLEMPLOYEECLASS", "BUSBILL"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // Class 2 sits under class 1 in both trees. The tests rely on this: picking a parent class
        // lists its sub-class's records as well.
        addClass("ZLCUSTOMCLASS", 1, 0, QStringLiteral("批发客户"));
        addClass("ZLCUSTOMCLASS", 2, 1, QStringLiteral("华东批发"));
        addClass("ZLCUSTOMCLASS", 3, 0, QStringLiteral("供应商"));
        addClass("ZLEMPLOYEECLASS", 1, 0, QStringLiteral("销售部"));
        addClass("ZLEMPLOYEECLASS", 2, 1, QStringLiteral("华东组"));
        addClass("ZLEMPLOYEECLASS", 3, 0, QStringLiteral("仓储部"));
        // Stored grid layouts are dropped so one test's column arrangement cannot change the
        // titles and order another test expects.
        forgetGridLayouts();
    }
    // Any prompt a test did not script counts as unscripted, so an unexpected message box fails
    // the test here, after endTest.
    void cleanup() {
        endTest();
        QCOMPARE(prompts->unscriptedCount(), 0);
    }

    // The main menu and the home page open the two pages, each once.
    void entriesOpenThePages() {
        // Each test that opens the main window builds its own TfrmMain.
        TfrmMain main;
        main.runMenuEntry(QStringLiteral("mmCustom"));
        main.runMenuEntry(QStringLiteral("mmEmp"));
        // main.page returns the widget a menu entry opened. The cast checks that each entry opened
        // the right page class.
        auto* cus = qobject_cast<TfrmZlCustom*>(main.page(QStringLiteral("mmCustom")));
        auto* emp = qobject_cast<TfrmZlEmployee*>(main.page(QStringLiteral("mmEmp")));
        QVERIFY(cus);
        QVERIFY(emp);
        QCOMPARE(main.MainPage->tabText(main.MainPage->indexOf(cus)), QStringLiteral("往来单位资料管理"));
        QCOMPARE(main.MainPage->tabText(main.MainPage->indexOf(emp)), QStringLiteral("员工资料管理"));
        // The tab count is taken after both pages are open. The four home-page buttons must reuse
        // those tabs, not add new ones.
        const int tabs = main.MainPage->count();
        for (const char* button : {"btnQuickCustom", "btnBaseCustom", "btnQuickEmp", "btnBaseEmp"})
            main.homePage()->findChild<QToolButton*>(QLatin1String(button))->click();
        QCOMPARE(main.MainPage->count(), tabs);
        QCOMPARE(main.page(QStringLiteral("mmCustom")), cus);
        QCOMPARE(prompts->messages().size(), 0);
    }

    // Columns, grey rows, the class tree with its sub-classes and the search bar.
    void partnerListTreeAndSearch() {
        // Partner K00003 is in class 1 and disabled. Its name holds an apostrophe, so the name
        // search below also checks that the quote reaches the query intact.
        addPartner("K00001", QStringLiteral("华东五金"), 2);
        addPartner("K00002", QStringLiteral("远方供应"), 3);
        addPartner("K00003", QStringLiteral("O'Neil 贸易"), 1, false);
        exec("UPDATE ZLCUSTOM SET IMCODE='ONMY' WHERE CUSCODE='K00003'");
        auto page = shownPage<TfrmZlCustom>();
        QCOMPARE(page->windowTitle(), QStringLiteral("往来单位资料管理"));
        QVERIFY(page->btnPrint->isVisibleTo(page.get()));
        QCOMPARE(page->btnPrint->text(), QStringLiteral("导入"));
        QVERIFY(!page->btnView->isVisibleTo(page.get()));
        QCOMPARE(page->tvClass->toolTip(), QStringLiteral("右键可进行类别的操作：新增、修改等"));
        QCOMPARE(shownTitles(page->DBGrid),
                 (QStringList{"编码", "名称", "联系地址", "联系电话", "电子邮箱", "公司网址", "传真号码",
                              "备注说明", "开户行名称", "开户账号", "税号", "状态", "录入时间",
                              "最后修改时间", "操作员", "联系人", "拼音简码"}));
        QCOMPARE(listed(page->DBGrid, "CUSCODE"), (QStringList{"K00001", "K00002", "K00003"}));
        // Row 2 is K00003, since rows are listed by code. Disabled rows are painted (128,128,128);
        // enabled rows set no foreground colour, so the variant is invalid.
        const QModelIndex disabled = page->DBGrid->dataModel()->index(2, 0);
        QCOMPARE(disabled.data(Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
        QVERIFY(!page->DBGrid->dataModel()->index(0, 0).data(Qt::ForegroundRole).value<QColor>().isValid());

        // A class lists itself and its sub-classes; the root lists all.
        QCOMPARE(page->tvClass->topLevelItem(0)->text(0), QStringLiteral("所有类别"));
        // 批发客户 (1) includes its sub-class 华东批发 (2): K00001 (class 2) and K00003 (class 1) are
        // listed. 供应商 (3) has no sub-class.
        page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("批发客户")));
        QCOMPARE(listed(page->DBGrid, "CUSCODE"), (QStringList{"K00001", "K00003"}));
        page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("供应商")));
        QCOMPARE(listed(page->DBGrid, "CUSCODE"), QStringList{"K00002"});
        // Refreshing the tree returns to its root, which lists every partner again, so the count
        // is 3.
        page->TreeRefresh->trigger(); // "刷新类别": the tree again from its root
        QVERIFY(IsClassTreeRoot(page->tvClass->currentItem()));
        QCOMPARE(page->DBGrid->dataModel()->rowCount(), 3);

        // The search fields in order; keys are bound, pinyin initials are sought in upper case.
        page->refillFields();
        QStringList captions;
        for (int i = 0; i < page->cbbField->count(); ++i)
            captions << page->cbbField->itemText(i);
        QCOMPARE(captions,
                 (QStringList{"编码", "名称", "联系人", "联系地址", "联系电话", "电子邮箱", "公司网址",
                              "传真号码", "开户行", "帐号", "税号", "拼音简码", "备注说明"}));
        // Each row gives field, key, exact flag and expected codes. Checking cbxLike means an
        // exact match: "K0000" exactly finds nothing, while unchecked it matches all three codes.
        // "onmy" finds IMCODE 'ONMY' because the key is upper-cased.
        const QList<std::tuple<QString, QString, bool, QStringList>> searches = {
            {"名称", "O'Neil", false, {"K00003"}},
            {"拼音简码", "onmy", true, {"K00003"}},
            {"编码", "K0000", true, {}},
            {"编码", "K0000", false, {"K00001", "K00002", "K00003"}},
        };
        for (const auto& [field, key, exact, codes] : searches) {
            page->cbbField->setCurrentIndex(page->cbbField->findText(field));
            page->edtKey->setText(key);
            page->cbxLike->setChecked(exact);
            page->btnSearch->click();
            QCOMPARE(listed(page->DBGrid, "CUSCODE"), codes);
        }
        // A condition handed in with its bound values.
        page->RefreshRecord(QStringLiteral(" WHERE CUSNAME = :p1"), {{"p1", QStringLiteral("O'Neil 贸易")}});
        QCOMPARE(listed(page->DBGrid, "CUSCODE"), QStringList{"K00003"});
        QCOMPARE(prompts->messages().size(), 0);
    }

    // Add with the automatic code "K", the class picker, the pinyin initials and the question
    // before saving a disabled partner.
    void partnerAddWithAutoCode() {
        addPartner("K00001", QStringLiteral("华东五金"), 2);
        auto page = shownPage<TfrmZlCustom>();
        bool checked = false;
        dialogs->on<TfrmEditCustom>() = [&](TfrmEditCustom& d) {
            // QCOMPARE and QVERIFY return from the function they fail in. Running the checks in an
            // inner lambda means a failure still reaches d.close() and ends the modal dialog. The
            // checked flag shows the checks all ran.
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
                QVERIFY(d.btnAutoCode->isChecked());
                QVERIFY(!d.edtCode->isEnabled());
                // K00001 exists, so the automatic code is K00002.
                QCOMPARE(d.edtCode->text(), QStringLiteral("K00002"));
                QVERIFY(!d.btnEditCode->isVisibleTo(&d));
                QCOMPARE(d.cbbState->currentText(), QStringLiteral("启用"));
                d.show();
                QCOMPARE(d.lbCode->text(), QStringLiteral("编码"));
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("名称不能为空。"));
                d.edtName->setText(QStringLiteral(" 张三商店 "));
                // The pinyin initials follow the name as it is typed, using the name without its
                // surrounding spaces.
                QCOMPARE(d.edtIMCode->text(), QStringLiteral("ZSSD"));
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("所属分类不能为空。"));
                // The class dialog handler must be set before the right button is clicked, because
                // the click opens that dialog modally.
                dialogs->on<TfrmClassSelect>() = choose(QStringLiteral("华东批发"));
                Q_EMIT d.edtClass->rightButtonClick();
                QCOMPARE(d.edtClass->text(), QStringLiteral("2)华东批发"));
                d.edtAddr->setText(QStringLiteral("人民路'8号"));
                d.cbbState->setCurrentText(QStringLiteral("停用"));
                // The question about saving a disabled partner is answered No. Nothing is written,
                // so the count stays 1.
                prompts->pushAnswer(false);
                d.btnSave->click();
                QCOMPARE(prompts->last().kind, Kind::Question);
                QCOMPARE(prompts->last().text,
                         QStringLiteral("是否要停用该信息？停用后在业务单据中将不能使用本信息，继续吗？"));
                QCOMPARE(count("SELECT COUNT(*) FROM ZLCUSTOM"), 1);
                prompts->pushAnswer(true);
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("保存成功，可继续录入下笔记录。"));
                // After a save in add mode the form is cleared and the next automatic code,
                // K00003, is drawn.
                QCOMPARE(d.edtCode->text(), QStringLiteral("K00003")); // the next one is ready
                QCOMPARE(d.edtName->text(), QString());
                // Automatic codes off: the code is typed.
                d.btnAutoCode->click();
                QVERIFY(d.edtCode->isEnabled());
                QCOMPARE(d.edtCode->text(), QString());
                checked = true;
            }();
            d.close();
            return 0;
        };
        page->btnAdd->click();
        QVERIFY(checked);
        QVERIFY(!session->dm().settings().autoCusCode);
        QCOMPARE(IniFile(session->program().dir().iniFile()).readString("SysSet", "AutoCusCode"),
                 QStringLiteral("0"));
        // The saved row has the name trimmed, class 2, the disabled state, zero amounts, the
        // initials, the signed-in operator 管理员 and equal creation and modification times. The
        // apostrophe in the address is stored as typed.
        QCOMPARE(
            count("SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSCODE='K00002' AND CUSNAME='张三商店' AND CLASSID=2 "
                  "AND CUSSTATE=FALSE AND YSMONEY=0 AND YFMONEY=0 AND IMCODE='ZSSD' AND OPERMAN='管理员' "
                  "AND CUSADDR='人民路''8号' AND INPUTDATE=LASTDATE"),
            1);
        QCOMPARE(listed(page->DBGrid, "CUSCODE"), (QStringList{"K00001", "K00002"}));
    }

    // A partner saved into another class is listed at once (the add dialog still open) and stays
    // listed under the class shown until the user lists afresh; so does an employee moved to
    // another department.
    void savedRecordsStayListed() {
        addPartner("K00001", QStringLiteral("远方供应"), 3);
        session->dm().settings().autoCusCode = false;
        auto page = shownPage<TfrmZlCustom>();
        page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("供应商")));
        QCOMPARE(listed(page->DBGrid, "CUSCODE"), QStringList{"K00001"});
        QStringList whileOpen;
        // Both partners go into class 2 while the page shows class 3. Each save adds the row to
        // the current list, so they appear before the dialog closes.
        dialogs->on<TfrmEditCustom>() = [&](TfrmEditCustom& d) {
            for (const char* code : {"K7", "K8"}) {
                d.edtCode->setText(QLatin1String(code));
                d.edtName->setText(QStringLiteral("新客户") + QLatin1String(code));
                d.edtClass->setText(QStringLiteral("2)华东批发"));
                d.btnSave->click();
            }
            whileOpen = listed(page->DBGrid, "CUSCODE");
            d.close();
            return 0;
        };
        page->btnAdd->click();
        QCOMPARE(whileOpen, (QStringList{"K00001", "K7", "K8"}));
        QCOMPARE(listed(page->DBGrid, "CUSCODE"), (QStringList{"K00001", "K7", "K8"}));
        // The current row is the last partner saved.
        QCOMPARE(page->DBGrid->dataModel()->value(page->DBGrid->currentRow(), "CUSCODE").toString(),
                 QStringLiteral("K8"));
        page->btnRefresh->click(); // lists every partner afresh
        QCOMPARE(listed(page->DBGrid, "CUSCODE"), (QStringList{"K00001", "K7", "K8"}));
        // Moving to the root and back re-queries class 3, and only then do K7 and K8, which belong
        // to class 2, drop out.
        page->tvClass->setCurrentItem(page->tvClass->topLevelItem(0));
        page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("供应商")));
        QCOMPARE(listed(page->DBGrid, "CUSCODE"), QStringList{"K00001"});

        addEmployee("E1", QStringLiteral("张三"), 1);
        addEmployee("E2", QStringLiteral("李四"), 1);
        auto employees = shownPage<TfrmZlEmployee>();
        employees->tvClass->setCurrentItem(nodeNamed(employees->tvClass, QStringLiteral("销售部")));
        QVERIFY(selectRow(employees->DBGrid, "EMPCODE", "E2"));
        // An edit dialog reports its result, Accepted after a successful save, back to the page.
        dialogs->on<TfrmEditEmployee>() = [&](TfrmEditEmployee& d) {
            d.edtClass->setText(QStringLiteral("3)仓储部"));
            d.btnSave->click();
            return d.result();
        };
        employees->btnMod->click();
        QCOMPARE(count("SELECT COUNT(*) FROM ZLEMPLOYEE WHERE EMPCODE='E2' AND CLASSID=3"), 1);
        // E2 now has CLASSID 3 but stays listed under 销售部 and remains the current row.
        QCOMPARE(listed(employees->DBGrid, "EMPCODE"), (QStringList{"E1", "E2"}));
        QCOMPARE(employees->currentCode(), QStringLiteral("E2"));
        // Going via another department forces a fresh query of 销售部, which no longer holds E2.
        employees->tvClass->setCurrentItem(nodeNamed(employees->tvClass, QStringLiteral("华东组")));
        employees->tvClass->setCurrentItem(nodeNamed(employees->tvClass, QStringLiteral("销售部")));
        QCOMPARE(listed(employees->DBGrid, "EMPCODE"), QStringList{"E1"});
    }

    // The checks in order; a code that exists is refused with the unique-code message and
    // selected; nothing is written.
    void partnerChecksAndDuplicateCode() {
        session->dm().settings().autoCusCode = false;
        addPartner("K00001", QStringLiteral("华东五金"), 2);
        auto page = shownPage<TfrmZlCustom>();
        bool checked = false;
        dialogs->on<TfrmEditCustom>() = [&](TfrmEditCustom& d) {
            [&] {
                QVERIFY(!d.btnAutoCode->isChecked());
                QVERIFY(d.edtCode->isEnabled());
                // Each row fills every field, so exactly one check fails. Rows are ordered code,
                // name, state, class, then a duplicate code, so each message shows the checks run
                // in that order.
                const QList<std::tuple<QString, QString, QString, QString, QString>> refused = {
                    {"  ", "甲", "启用", "1)批发客户", "编码不能为空。"},
                    {"K7", " ", "启用", "1)批发客户", "名称不能为空。"},
                    {"K7", "甲", "", "1)批发客户", "使用状态不能为空。"},
                    {"K7", "甲", "启用", "", "所属分类不能为空。"},
                    {" K00001 ", "甲", "启用", "1)批发客户", "系统已存在相同的编码，请重新录入。"},
                };
                // The state is set by findText. An empty state text gives index -1, which leaves
                // the combo with no current item.
                for (const auto& [code, name, state, cls, message] : refused) {
                    d.edtCode->setText(code);
                    d.edtName->setText(name);
                    d.cbbState->setCurrentIndex(d.cbbState->findText(state));
                    d.edtClass->setText(cls);
                    d.btnSave->click();
                    QCOMPARE(prompts->last().kind, Kind::Warn);
                    QCOMPARE(prompts->last().text, message);
                }
                // The duplicate check trims " K00001 " before looking it up, but the untrimmed
                // text stays selected in the box for retyping.
                QCOMPARE(d.edtCode->selectedText(), QStringLiteral(" K00001 "));
                QCOMPARE(count("SELECT COUNT(*) FROM ZLCUSTOM"), 1);
                // A second partner of the same name is fine.
                d.edtCode->setText(QStringLiteral("K'9"));
                d.edtName->setText(QStringLiteral("华东五金"));
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("保存成功，可继续录入下笔记录。"));
                // With automatic codes off, the code box is emptied after a save, not refilled.
                QCOMPARE(d.edtCode->text(), QString());
                checked = true;
            }();
            d.close();
            return 0;
        };
        page->btnAdd->click();
        QVERIFY(checked);
        QCOMPARE(count("SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSNAME='华东五金'"), 2);
    }

    // With automatic codes the code box is locked: when another user saves the code shown
    // meanwhile, saving draws the next free code instead of refusing one that cannot be changed.
    void automaticCodeTakenMeanwhileIsDrawnAgain() {
        bool partnerDone = false, employeeDone = false;
        dialogs->on<TfrmEditCustom>() = [&](TfrmEditCustom& d) {
            [&] {
                QCOMPARE(d.edtCode->text(), QStringLiteral("K00001"));
                // A row with the shown code is inserted while the dialog is open, as another
                // user's save would be. The locked code cannot be retyped, so the save must draw
                // K00002 itself.
                addPartner("K00001", QStringLiteral("别人的"), 1);
                d.edtName->setText(QStringLiteral("甲"));
                d.edtClass->setText(QStringLiteral("1)批发客户"));
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("保存成功，可继续录入下笔记录。"));
                partnerDone = true;
            }();
            d.close();
            return 0;
        };
        dialogs->on<TfrmEditEmployee>() = [&](TfrmEditEmployee& d) {
            [&] {
                QCOMPARE(d.edtCode->text(), QStringLiteral("E00001"));
                // Same for employees: E00001 is taken meanwhile, so the save stores E00002.
                addEmployee("E00001", QStringLiteral("别人的"), 1);
                d.edtName->setText(QStringLiteral("乙"));
                d.edtClass->setText(QStringLiteral("1)销售部"));
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("保存成功，可继续录入下笔记录。"));
                employeeDone = true;
            }();
            d.close();
            return 0;
        };
        shownPage<TfrmZlCustom>()->btnAdd->click();
        shownPage<TfrmZlEmployee>()->btnAdd->click();
        QVERIFY(partnerDone && employeeDone);
        QCOMPARE(text("SELECT CUSCODE FROM ZLCUSTOM WHERE CUSNAME='甲'"), QStringLiteral("K00002"));
        QCOMPARE(text("SELECT EMPCODE FROM ZLEMPLOYEE WHERE EMPNAME='乙'"), QStringLiteral("E00002"));
    }

    // Edit keeps the amounts and the creation time; the code change reaches the bills and is
    // refused for a code that exists.
    void partnerEditAndCodeChange() {
        addPartner("K00001", QStringLiteral("华东五金"), 2);
        addPartner("K00002", QStringLiteral("远方供应"), 3);
        // The bill copies the partner's name. After the partner is renamed, the bill keeps the old
        // name; only a code change reaches bills.
        exec("INSERT INTO BUSBILL (BILLCODE, CUSCODE, CUSNAME) VALUES ('CK.1', 'K00001', '华东五金')");
        auto page = shownPage<TfrmZlCustom>();
        QVERIFY(selectRow(page->DBGrid, "CUSCODE", "K00001"));
        bool checked = false;
        dialogs->on<TfrmEditCustom>() = [&](TfrmEditCustom& d) {
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("修改记录"));
                // In edit mode the partner code box and the automatic switch are locked. Codes
                // change only through btnEditCode.
                QVERIFY(!d.edtCode->isEnabled());
                QVERIFY(!d.btnAutoCode->isEnabled());
                QVERIFY(d.btnEditCode->isVisibleTo(&d));
                QCOMPARE(d.edtCode->text(), QStringLiteral("K00001"));
                QCOMPARE(d.edtName->text(), QStringLiteral("华东五金"));
                QCOMPARE(d.edtClass->text(), QStringLiteral("2)华东批发"));
                QCOMPARE(d.edtMan->text(), QStringLiteral("王经理"));
                QCOMPARE(d.cbbState->currentText(), QStringLiteral("启用"));
                d.edtName->setText(QStringLiteral("华东五金商店"));
                d.edtPhone->setText(QStringLiteral(" 021-1234 "));
                d.btnSave->click();
                // In edit mode a successful save closes the dialog as Accepted.
                QCOMPARE(prompts->last().text, QStringLiteral("保存成功，即将关闭该窗口。"));
                checked = d.result() == QDialog::Accepted;
            }();
            return d.result();
        };
        page->btnMod->click();
        QVERIFY(checked);
        QCOMPARE(
            count("SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSCODE='K00001' AND CUSNAME='华东五金商店' AND "
                  "CUSPHONE='021-1234' AND YSMONEY=12.5 AND YFMONEY=3 AND INPUTDATE='2024-01-02 03:04:05' "
                  "AND LASTDATE<>INPUTDATE AND IMCODE='HDWJSD'"),
            1);
        QCOMPARE(text("SELECT CUSNAME FROM BUSBILL"), QStringLiteral("华东五金")); // bills keep theirs

        checked = false;
        dialogs->on<TfrmEditCustom>() = [&](TfrmEditCustom& d) {
            [&] {
                // The input " K00002 " is trimmed and refused because K00002 exists; nothing
                // changes.
                prompts->pushInput(QStringLiteral(" K00002 "));
                d.btnEditCode->click();
                QCOMPARE(prompts->last().text, QStringLiteral("系统已存在该编码，请输入另一个。"));
                // Cancelling the code prompt leaves the bill still under K00001.
                prompts->pushInputCancel();
                d.btnEditCode->click();
                QCOMPARE(prompts->last().kind, Kind::Input);
                QCOMPARE(prompts->last().title, QStringLiteral("编码修改"));
                QCOMPARE(prompts->last().text, QStringLiteral("请输入一个新的编码"));
                QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE CUSCODE='K00001'"), 1);
                // " K'77 " is trimmed and applied to the partner and to the bills naming it. The
                // SQL below doubles the quote to match it.
                prompts->pushInput(QStringLiteral(" K'77 "));
                d.btnEditCode->click();
                QCOMPARE(prompts->last().kind, Kind::Info);
                QCOMPARE(prompts->last().text,
                         QStringLiteral("编码修改成功，刷新往来单位资料窗口将会看到已修改的编码。"));
                checked = d.result() == QDialog::Accepted;
            }();
            return d.result();
        };
        page->btnMod->click();
        QVERIFY(checked);
        QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE CUSCODE='K''77'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSCODE='K''77'"), 1);
        // The page's current row follows the partner to its new code.
        QCOMPARE(page->currentCode(), QStringLiteral("K'77"));
    }

    // A partner a bill header names cannot be deleted; another can, after the question.
    void partnerDeleteRefusedWhenInUse() {
        addPartner("K00001", QStringLiteral("华东五金"), 2);
        addPartner("K00002", QStringLiteral("远方供应"), 3);
        exec("INSERT INTO BUSBILL (BILLCODE, CUSCODE) VALUES ('RK.1', 'K00001')");
        auto page = shownPage<TfrmZlCustom>();
        QVERIFY(selectRow(page->DBGrid, "CUSCODE", "K00001"));
        page->btnDel->click();
        // An in-use partner is refused with this single warning; no delete question is asked
        // first.
        QCOMPARE(messageTexts(), QStringList{"该往来单位已经开始使用，不能删除，如不使用请修改为停用状态。"});
        QCOMPARE(prompts->last().kind, Kind::Warn);

        QVERIFY(selectRow(page->DBGrid, "CUSCODE", "K00002"));
        // The question is answered No, so both partners remain.
        prompts->pushAnswer(false);
        page->btnDel->click();
        QCOMPARE(prompts->last().text, QStringLiteral("是否真的要删除当前选中的信息。"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLCUSTOM"), 2);
        prompts->pushAnswer(true);
        // N3 deletes like btnDel: with the answer Yes, K00002 goes.
        page->N3->trigger();
        QCOMPARE(listed(page->DBGrid, "CUSCODE"), QStringList{"K00001"});

        // Empty list: each operation says so.
        exec("DELETE FROM ZLCUSTOM");
        // After the refresh the grid is empty. Each operation then gives its own "no record"
        // message, and no edit dialog opens.
        page->btnRefresh->click();
        prompts->clear();
        page->btnMod->click();
        page->btnDel->click();
        page->N9->trigger();
        QCOMPARE(messageTexts(),
                 (QStringList{"当前没有往来单位资料记录。", "当前没有记录。", "当前没有往来单位记录。"}));
        QCOMPARE(dialogs->opened.size(), 0);
    }

    // "生成拼音简码" writes the initials of every partner listed; "导入" says when the import
    // window is not there and lists all partners again.
    void partnerPinyinAndImport() {
        addPartner("K00001", QStringLiteral("华东五金"), 2);
        addPartner("K00002", QStringLiteral("远方供应"), 3);
        auto page = shownPage<TfrmZlCustom>();
        page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("供应商")));
        // Initials are written only for the partners listed, here class 3. K00001 in class 2 keeps
        // a null IMCODE, read through COALESCE as an empty string.
        page->N9->trigger();
        QCOMPARE(prompts->last().text, QStringLiteral("生成拼音简码成功。刷新后可看到效果"));
        QCOMPARE(text("SELECT IMCODE FROM ZLCUSTOM WHERE CUSCODE='K00002'"), QStringLiteral("YFGY"));
        QCOMPARE(text("SELECT COALESCE(IMCODE, '') FROM ZLCUSTOM WHERE CUSCODE='K00001'"), QString());

        QString ran;
        {
            ScopedRegistration import(PartnerImportWindow,
                                      PageRegistry::Action([&](QWidget* w) { ran = w->objectName(); }));
            page->btnPrint->click();
        }
        QCOMPARE(ran, QStringLiteral("frmZlCustom"));
        // After the import action the page lists every partner again, 2 rows, not just class 3.
        QCOMPARE(page->DBGrid->dataModel()->rowCount(), 2);
        {
            // A registration without an action means the import window is not available, and the
            // click reports that the form cannot be opened.
            ScopedRegistration none(PartnerImportWindow);
            page->btnPrint->click();
        }
        QCOMPARE(prompts->last().text, QStringLiteral("打开窗体失败。该功能尚未提供。"));
    }

    // Add with the automatic number "E", the department, today's date and the default handler.
    void employeeAddDefaultAndDepartment() {
        addEmployee("E00001", QStringLiteral("王五"), 3);
        auto page = shownPage<TfrmZlEmployee>();
        QCOMPARE(page->windowTitle(), QStringLiteral("员工资料管理"));
        QCOMPARE(shownTitles(page->DBGrid),
                 (QStringList{"工号", "姓名", "性别", "联系电话", "联系地址", "入职日期", "备注说明",
                              "在职状态", "操作员", "拼音简码", "录入时间", "最后修改时间"}));
        bool checked = false;
        dialogs->on<TfrmEditEmployee>() = [&](TfrmEditEmployee& d) {
            [&] {
                QVERIFY(d.btnAutoCode->isChecked());
                QVERIFY(!d.btnDefault->isChecked());
                // E00001 exists, so the automatic number is E00002. A new employee defaults to 男性,
                // 在职 and today's date.
                QCOMPARE(d.edtCode->text(), QStringLiteral("E00002"));
                QCOMPARE(d.cbbSex->currentText(), QStringLiteral("男性"));
                QCOMPARE(d.cbbState->currentText(), QStringLiteral("在职"));
                QCOMPARE(d.dDate->date(), QDate::currentDate());
                d.show();
                // The code label takes the grid's title for the code column, set once the dialog
                // is shown.
                QCOMPARE(d.lbCode->text(), QStringLiteral("工号")); // the grid's title
                d.edtName->setText(QStringLiteral("李四"));
                d.btnSave->click();
                // With the name given, the missing class is the next check. The employee dialog
                // words it differently from the partner dialog.
                QCOMPARE(prompts->last().text, QStringLiteral("请选择所属分类。"));
                dialogs->on<TfrmClassSelect>() = choose(QStringLiteral("华东组"));
                Q_EMIT d.edtClass->rightButtonClick();
                QCOMPARE(d.edtClass->text(), QStringLiteral("2)华东组"));
                // The note is stored trimmed of surrounding spaces and the newline, as '新人'.
                d.mmNote->setPlainText(QStringLiteral("  新人\n  "));
                d.btnDefault->setChecked(true);
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("保存成功，可继续录入下笔记录。"));
                // The default-handler box is cleared after each save in add mode, so the next
                // employee does not also become the default.
                QVERIFY(!d.btnDefault->isChecked());
                QCOMPARE(d.edtCode->text(), QStringLiteral("E00003"));
                // The next one without the box leaves the default handler alone.
                d.edtName->setText(QStringLiteral("赵六"));
                d.cbbSex->setCurrentText(QStringLiteral("女性"));
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("保存成功，可继续录入下笔记录。"));
                checked = true;
            }();
            d.close();
            return 0;
        };
        page->btnAdd->click();
        QVERIFY(checked);
        // Saving with the box checked sets the default handler to the employee's name in the
        // settings and in the ini file.
        QCOMPARE(session->dm().settings().defaultEmp, QStringLiteral("李四"));
        QCOMPARE(IniFile(session->program().dir().iniFile()).readString("SysSet", "DefaultEmp"),
                 QStringLiteral("李四"));
        QCOMPARE(
            count("SELECT COUNT(*) FROM ZLEMPLOYEE WHERE EMPCODE='E00002' AND EMPNAME='李四' AND CLASSID=2 "
                  "AND EMPSEX='男性' AND EMPSTATE=TRUE AND EMPINDATE=CURRENT_DATE AND EMPNOTE='新人' AND "
                  "IMCODE='LS' AND OPERMAN='管理员'"),
            1);
        QCOMPARE(
            count("SELECT COUNT(*) FROM ZLEMPLOYEE WHERE EMPCODE='E00003' AND EMPSEX='女性' AND CLASSID=2"),
            1);

        // The department tree: 销售部 holds its 华东组 too; 仓储部 only its own.
        page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("销售部")));
        // 销售部 lists its 华东组 members E00002 and E00003; 仓储部 lists only E00001.
        QCOMPARE(listed(page->DBGrid, "EMPCODE"), (QStringList{"E00002", "E00003"}));
        page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("仓储部")));
        QCOMPARE(listed(page->DBGrid, "EMPCODE"), QStringList{"E00001"});
    }

    // The checks of the employee dialog, in order.
    void employeeChecks() {
        addEmployee("E00001", QStringLiteral("王五"), 3);
        session->dm().settings().autoEmpCode = false;
        auto page = shownPage<TfrmZlEmployee>();
        bool checked = false;
        dialogs->on<TfrmEditEmployee>() = [&](TfrmEditEmployee& d) {
            [&] {
                // Each row breaks exactly one rule, in the order code, name, sex, class, state,
                // duplicate number. An empty combo text selects index -1, leaving no choice.
                const QList<std::tuple<QString, QString, QString, QString, QString, QString>> refused = {
                    {"", "甲", "男性", "1)销售部", "在职", "工号不能为空。"},
                    {"E7", "", "男性", "1)销售部", "在职", "姓名不能为空。"},
                    {"E7", "甲", "", "1)销售部", "在职", "请选择性别。"},
                    {"E7", "甲", "男性", "", "在职", "请选择所属分类。"},
                    {"E7", "甲", "男性", "1)销售部", "", "请选择职员状态。"},
                    {"E00001", "甲", "男性", "1)销售部", "在职", "系统已存在相同的工号。"},
                };
                for (const auto& [code, name, sex, cls, state, message] : refused) {
                    d.edtCode->setText(code);
                    d.edtName->setText(name);
                    d.cbbSex->setCurrentIndex(d.cbbSex->findText(sex));
                    d.edtClass->setText(cls);
                    d.cbbState->setCurrentIndex(d.cbbState->findText(state));
                    d.btnSave->click();
                    QCOMPARE(prompts->last().kind, Kind::Warn);
                    QCOMPARE(prompts->last().text, message);
                }
                // The existing number is left selected in the code box for retyping.
                QCOMPARE(d.edtCode->selectedText(), QStringLiteral("E00001"));
                checked = true;
            }();
            d.close();
            return 0;
        };
        page->btnAdd->click();
        QVERIFY(checked);
        QCOMPARE(count("SELECT COUNT(*) FROM ZLEMPLOYEE"), 1);
    }

    // Edit: the department as "ID)name", the number changed by typing (refused when it exists),
    // the default handler following a renamed employee only while the box is checked.
    void employeeEditRenumberAndDefault() {
        addEmployee("E1", QStringLiteral("张三"), 1);
        addEmployee("E2", QStringLiteral("王五"), 3, false);
        session->dm().settings().defaultEmp = QStringLiteral("张三");
        auto page = shownPage<TfrmZlEmployee>();
        // E2 is disabled (state false) and listed second, so row 1 is grey.
        QCOMPARE(page->DBGrid->dataModel()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(128, 128, 128));
        // The state is sought by its words.
        page->refillFields();
        // The state column is searched by its words: 离职 finds the disabled employee.
        page->cbbField->setCurrentIndex(page->cbbField->findText(QStringLiteral("职员状态")));
        page->edtKey->setText(QStringLiteral("离职"));
        page->btnSearch->click();
        QCOMPARE(listed(page->DBGrid, "EMPCODE"), QStringList{"E2"});
        page->btnRefresh->click();
        QVERIFY(selectRow(page->DBGrid, "EMPCODE", "E1"));
        bool checked = false;
        dialogs->on<TfrmEditEmployee>() = [&](TfrmEditEmployee& d) {
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("修改记录"));
                // Unlike partners, an employee's number is edited by typing in the box during
                // edit.
                QVERIFY(d.edtCode->isEnabled());
                QVERIFY(!d.btnAutoCode->isEnabled());
                // The box starts checked because the default handler equals this employee's name,
                // 张三.
                QVERIFY(d.btnDefault->isChecked());
                QCOMPARE(d.edtClass->text(), QStringLiteral("1)销售部"));
                QCOMPARE(d.cbbSex->currentText(), QStringLiteral("女性"));
                QCOMPARE(d.dDate->date(), QDate(2023, 3, 15));
                QCOMPARE(d.edtPhone->text(), QStringLiteral("13800000000"));
                d.edtCode->setText(QStringLiteral("E2"));
                d.btnSave->click();
                QCOMPARE(prompts->last().kind, Kind::Warn);
                QCOMPARE(prompts->last().text, QStringLiteral("系统已存在相同工号，请重新输入。"));
                // A refused save leaves the dialog open (result Rejected) and the stored row
                // unchanged.
                QCOMPARE(d.result(), int(QDialog::Rejected)); // still open
                QCOMPARE(count("SELECT COUNT(*) FROM ZLEMPLOYEE WHERE EMPCODE='E1' AND EMPNAME='张三'"), 1);
                // The new number is stored trimmed, as E9, with the name changed and the in-date
                // and initials following.
                d.edtCode->setText(QStringLiteral(" E9 "));
                d.edtName->setText(QStringLiteral("张三丰"));
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("保存成功，即将关闭该窗口。"));
                checked = d.result() == QDialog::Accepted;
            }();
            return d.result();
        };
        page->btnMod->click();
        QVERIFY(checked);
        // With the box checked, the default handler follows the rename in both the settings and
        // the ini file.
        QCOMPARE(session->dm().settings().defaultEmp, QStringLiteral("张三丰"));
        QCOMPARE(IniFile(session->program().dir().iniFile()).readString("SysSet", "DefaultEmp"),
                 QStringLiteral("张三丰"));
        QCOMPARE(page->currentCode(), QStringLiteral("E9"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLEMPLOYEE WHERE EMPCODE='E9' AND EMPNAME='张三丰' AND "
                       "EMPINDATE='2023-03-15' AND IMCODE='ZSF'"),
                 1);

        // Unchecked: the setting keeps the old name.
        dialogs->on<TfrmEditEmployee>() = [&](TfrmEditEmployee& d) {
            // The box is checked again because the default is now 张三丰, this employee's name.
            // Unchecking it before saving leaves the setting alone.
            checked = d.btnDefault->isChecked();
            d.btnDefault->setChecked(false);
            d.edtName->setText(QStringLiteral("张三"));
            d.btnSave->click();
            return d.result();
        };
        page->btnMod->click();
        QVERIFY(checked);
        QCOMPARE(session->dm().settings().defaultEmp, QStringLiteral("张三丰"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLEMPLOYEE WHERE EMPCODE='E9' AND EMPNAME='张三'"), 1);
    }

    // An employee named as handler on bills can be deleted; the bills keep the name.
    void employeeDeleteWithoutUseCheck() {
        addEmployee("E1", QStringLiteral("张三"), 1);
        addEmployee("E2", QStringLiteral("王五"), 3);
        exec("INSERT INTO BUSBILL (BILLCODE, BILLMAN) VALUES ('CK.1', '张三')");
        auto page = shownPage<TfrmZlEmployee>();
        QVERIFY(selectRow(page->DBGrid, "EMPCODE", "E1"));
        // Deleting an employee asks only this question: bills naming the employee as handler do
        // not block the delete and keep the name.
        prompts->pushAnswer(true);
        page->btnDel->click();
        QCOMPARE(messageTexts(), QStringList{"是否真的要删除该员工资料。"});
        QCOMPARE(listed(page->DBGrid, "EMPCODE"), QStringList{"E2"});
        // The current row moves to the remaining employee.
        QCOMPARE(page->currentCode(), QStringLiteral("E2"));
        QCOMPARE(text("SELECT BILLMAN FROM BUSBILL"), QStringLiteral("张三"));

        page->N9->trigger();
        // The employee page's initials message differs in wording from the partner page's.
        QCOMPARE(prompts->last().text, QStringLiteral("生成拼音简码成功。刷新数据后可看到效果"));
        QCOMPARE(text("SELECT IMCODE FROM ZLEMPLOYEE WHERE EMPCODE='E2'"), QStringLiteral("WW"));

        exec("DELETE FROM ZLEMPLOYEE");
        page->btnRefresh->click();
        prompts->clear();
        page->btnMod->click();
        page->btnDel->click();
        page->N9->trigger();
        // Empty list: edit, delete and initials each say there is no record, with the initials
        // action using its own wording.
        QCOMPARE(messageTexts(),
                 (QStringList{"当前没有员工记录。", "当前没有员工记录。", "当前没有职员记录。"}));
    }

    // The pages' tool bar follows the rights of their own modules.
    void rightsByModule() {
        addPartner("K00001", QStringLiteral("华东五金"), 2);
        addEmployee("E1", QStringLiteral("张三"), 1);
        // A non-admin user, so the rights rows below decide the tool bar.
        session->dm().userCode = QStringLiteral("u01");
        session->dm().userName = QStringLiteral("操作员一");
        // Each row gives an id, a parent id, a module or control name and two flags. btnDel is off
        // under the partner module only, and btnAdd under the employee module only; the controls
        // left enabled below show that the rights do not cross pages.
        session->dm().rights.setRows(QStringLiteral("u01"),
                                     {{201, 2, QStringLiteral("mmCustom"), true, true},
                                      {20101, 201, QStringLiteral("btnDel"), false, false},
                                      {202, 2, QStringLiteral("mmEmp"), true, true},
                                      {20201, 202, QStringLiteral("btnAdd"), false, false}});
        auto cus = shownPage<TfrmZlCustom>();
        auto emp = shownPage<TfrmZlEmployee>();
        QVERIFY(!cus->btnDel->isEnabled());
        QVERIFY(cus->btnAdd->isEnabled());
        QVERIFY(emp->btnDel->isEnabled());
        QVERIFY(!emp->btnAdd->isEnabled());
        // The menu actions do nothing under these rights: no message is shown and no dialog opens.
        cus->N3->trigger();
        emp->N1->trigger();
        QCOMPARE(prompts->messages().size(), 0);
        QCOMPARE(dialogs->opened.size(), 0);
    }
};

// The Q_OBJECT class is declared in this .cpp, so the generated .moc file must be included after
// QTEST_MAIN.
QTEST_MAIN(TstPartnersUi)
#include "tst_partners_ui.moc"

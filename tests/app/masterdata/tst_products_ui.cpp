// The product page and the product dialog on a real account set, driven through their windows:
// the menu and home-page entries, the class tree, the search and the disabled filter, adding with
// automatic codes and the checks of the dialog, editing (stock rows follow), the code change
// across bills and stock, deletes (one and many), the batch operations in both modes and the
// pinyin initials.
#include "app/forms/base/ClassTree.h"
#include "app/forms/base/GridSupport.h"
#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/Unit_ClassSelect.h"
#include "app/forms/base/Unit_SetColVisible.h"
#include "app/masterdata/MasterDataPages.h"
#include "app/masterdata/Unit_EditSp.h"
#include "app/masterdata/Unit_KgPinPaiColor.h"
#include "app/masterdata/Unit_ZlSp.h"
#include "app/printing/PrintActions.h"
#include "app/shell/UnitMain.h"
#include "app/shell/Unit_UI.h"
#include "core/IMCode.h"
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"
#include "support/PageHelpers.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

using namespace cl;
using Kind = ScriptedPrompter::Kind;

namespace {

// The account set is opened once for the whole run in initTestCase. Each test then empties and
// reseeds its tables in init instead of opening a fresh set.
const QString kSet = QStringLiteral("商品窗口账套");

// The session, the prompter and the modal windows of each test: one handler per window class.
using Fixture = cltest::WindowTest<TfrmEditSp, TfrmGroup, TfrmClassSelect, TfrmSetCol>;

// Returns the grid's values of one field in display order, through the shared helper. Defaulting
// to SPCODE lets most assertions compare plain lists of product codes.
QStringList listed(const DataGrid* grid, const QString& field = QStringLiteral("SPCODE")) {
    return cltest::listed(grid, field);
}

// Gives the display row of a product code, or -1 when the grid does not list it, because
// QStringList::indexOf returns -1 on a miss.
int rowOf(const DataGrid* grid, const QString& code) {
    return listed(grid).indexOf(code);
}

using cltest::nodeNamed;

// A class dialog handler that chooses the named class.
std::function<int(TfrmClassSelect&)> choose(const QString& name) {
    // The name is captured by value, so the handler stays valid after choose returns. The handler
    // makes the node that nodeNamed finds current, presses the confirm button and returns 0 as its
    // result.
    return [name](TfrmClassSelect& d) {
        d.tvClass->setCurrentItem(nodeNamed(d.tvClass, name));
        d.btnYes->click();
        return 0;
    };
}

} // namespace

// Fixture provides session, prompts and dialogs. A test scripts prompt answers and dialog handlers
// before the click that opens the window, because only the scripted handler can drive a modal
// window while the click is still running.
class TstProductsUi : public QObject, Fixture {
    Q_OBJECT

    void exec(const QString& sql, const QVariantMap& params = {}) { session->exec(sql, params); }
    // These forward to the session so test bodies read as plain SQL. Parameters bind by name, such
    // as :c in the queries below.
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) {
        return session->scalar(sql, params);
    }
    int count(const QString& sql, const QVariantMap& params = {}) { return session->count(sql, params); }
    // Inserts a class row directly. Parent 0 makes a top-level class, as init does for 五金 and 电料.
    void addClass(int id, int parent, const QString& name) {
        exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (:i, :p, :n)",
             {{"i", id}, {"p", parent}, {"n", name}});
    }
    void addProduct(const QString& code, const QString& name, int classId = 1, bool state = true,
                    const QString& model = {}) {
        // Seeds fixed prices 1.5 and 2.25, limits 0, the unit 个, and equal input and last dates.
        // Later checks rely on these to see an edit (LASTDATE<>INPUTDATE) and the grid's display
        // of 2.25 and 0. classId defaults to 1 (五金), state true means in use, and model fills
        // SPKG.
        exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPSTATE, SPKG, SPDW, SPHI, SPLOW, SPINPRICE, "
             "SPOUTPRICE, INPUTDATE, LASTDATE, OPERMAN) VALUES (:c, :n, :k, :s, :g, '个', 0, 0, 1.5, 2.25, "
             "'2024-01-02 03:04:05', '2024-01-02 03:04:05', '旧人')",
             {{"c", code}, {"n", name}, {"k", classId}, {"s", state}, {"g", model}});
    }
    void addStock(const QString& ck, const QString& code) {
        // The stock row carries stale name, model and unit values. An edit of the product then
        // shows whether stock rows follow it, and the row alone makes the product count as in use
        // when deleting.
        exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPKG, SPDW) VALUES (:ck, :c, '旧名', '旧规格', "
             "'旧单位')",
             {{"ck", ck}, {"c", code}});
    }
    std::unique_ptr<TfrmZlSp> shownPage() {
        // The page is standalone, sized so its bars and grid lay out, and shown so that filling on
        // show runs. It is returned as unique_ptr so a test can close it and build another to
        // check the saved layout.
        auto page = std::make_unique<TfrmZlSp>();
        page->resize(1100, 600);
        page->show();
        return page;
    }
    // Lists the texts of all messages recorded so far, in order. Tests compare the whole list, so
    // they clear the prompter first when only later messages matter.
    QStringList messageTexts() const { return cltest::messageTexts(*prompts); }
    QString hiOf(const QString& code) {
        // Reads the upper stock limit and formats it as Decimal text. The batch test expects four
        // decimals, for example 12.5000 after entering 12.5.
        return scalar("SELECT SPHI FROM ZLSPINFO WHERE SPCODE=:c", {{"c", code}}).value<Decimal>().toString();
    }

private Q_SLOTS:
    // If the set cannot be opened, every test fails here rather than somewhere inside a page.
    void initTestCase() { QVERIFY(openSession(kSet)); }
    void cleanupTestCase() { closeSession(); }
    void init() {
        beginTest();
        // Settings changed by earlier tests are put back in memory: automatic codes, the duplicate
        // name and model checks, and the disabled filter. This way each test starts from the same
        // state whatever order they run in.
        SysSettings& s = session->dm().settings();
        s.autoSpCode = false;
        s.sameSpName = false;
        s.sameSpKg = false;
        s.spState = false;
        // The grid checks in entriesOpenThePage expect 2.25 and 0 to display as those texts under
        // these two formats.
        s.priceSet = QStringLiteral("0.00");
        s.countSet = QStringLiteral("0.");
        // The bill detail tables are emptied too, because codeChangeMovesEveryReference writes
        // SPCODE references into them.
        for (const char* t : {"BUSBILL_2", "DBBILL_2", "PDBILL_2", "STOCKINFO", "ZLSPCLASS", "ZLSPINFO"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // Without this, column widths and visibility saved when one test closes a page would carry
        // into the next test's grid.
        forgetGridLayouts();
        // 五金 > 扳手 > 活动扳手, 电料
        addClass(1, 0, QStringLiteral("五金"));
        addClass(2, 1, QStringLiteral("扳手"));
        addClass(3, 2, QStringLiteral("活动扳手"));
        // Tree seeded: 五金(1) holds 扳手(2), which holds 活动扳手(3), and 电料(4) sits at the top beside
        // 五金. Tests use these ids in addProduct.
        addClass(4, 0, QStringLiteral("电料"));
    }
    void cleanup() {
        endTest();
        // A nonzero count fails the test, so a prompt the test did not script cannot pass
        // unnoticed.
        QCOMPARE(prompts->unscriptedCount(), 0);
    }

    // The page fits a 1024x768 main window whether batch selection is on or off; the class tree
    // keeps its width.
    void pageFits1024WithAndWithoutBatchSelection() {
        addProduct("P1", QStringLiteral("螺丝"));
        TfrmMain main;
        main.resize(1024, 768);
        main.show();
        // Waiting until the window is exposed makes the later width measurements real layout sizes
        // rather than defaults.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.runMenuEntry(QStringLiteral("mmSpInfo"));
        // The page is found by the menu entry's name, the same key that main.page uses again after
        // closing.
        auto* page = qobject_cast<TfrmZlSp*>(main.page(QStringLiteral("mmSpInfo")));
        QVERIFY(page);
        QCoreApplication::processEvents();
        // The tree width is taken once, after pending events have run.
        const int tree = page->tvClass->width();
        // Each click flips batch selection, so the states run true, false, true. After each toggle
        // the main window must stay 1024x768, the tree must keep its width, and each bar must be
        // at least its layout's minimum width.
        for (bool on : {true, false, true}) {
            page->CheckBox1->click();
            QCOMPARE(page->CheckBox1->isChecked(), on);
            QCoreApplication::processEvents();
            QCOMPARE(main.width(), 1024);
            QCOMPARE(main.height(), 768);
            QCOMPARE(page->tvClass->width(), tree);
            // Every control of the bar gets at least the width it needs.
            for (QFrame* bar : {page->Panel2, page->Panel3})
                QVERIFY(bar->width() >= bar->layout()->minimumSize().width());
        }
    }

    // The main menu and the home page open the page; its grid, search fields and tool bar.
    void entriesOpenThePage() {
        addProduct("P1", QStringLiteral("螺丝"));
        TfrmMain main;
        main.show();
        main.runMenuEntry(QStringLiteral("mmSpInfo"));
        auto* page = qobject_cast<TfrmZlSp*>(main.page(QStringLiteral("mmSpInfo")));
        QVERIFY(page);
        QCOMPARE(main.MainPage->tabText(main.MainPage->indexOf(page)), QStringLiteral("商品资料管理"));
        // Closing the page removes it from main's lookup. The home-page button below therefore has
        // to create a new page rather than reuse the old one.
        page->close();
        QVERIFY(!main.page(QStringLiteral("mmSpInfo")));
        main.homePage()->findChild<QToolButton*>(QStringLiteral("btnBaseSpInfo"))->click();
        page = qobject_cast<TfrmZlSp*>(main.page(QStringLiteral("mmSpInfo")));
        QVERIFY(page);
        QCOMPARE(prompts->messages().size(), 0);
        // The tree, filled while the tab was being shown, paints.
        QVERIFY(page->tvClass->updatesEnabled());
        // topLevelItem(0) is the root node. Its two children are the classes with PARENTID 0, 五金
        // and 电料. The subclasses sit deeper.
        QCOMPARE(page->tvClass->topLevelItem(0)->childCount(), 2);

        // Columns as shown, left to right; class ID and spare columns hidden.
        QStringList shown;
        const DataGrid* g = page->DBGrid;
        // Columns are walked by visual position rather than model index, so the expected list is
        // the on-screen order. Hidden columns are skipped.
        for (int pos = 0; pos < g->dataModel()->columnCount(); ++pos)
            for (int c = 0; c < g->dataModel()->columnCount(); ++c)
                if (g->visualPosition(c) == pos && g->isColumnVisible(c)) shown << g->caption(c);
        QCOMPARE(shown, (QStringList{"商品编码", "商品名称", "品牌名称", "商品颜色", "规格型号", "条形码",
                                     "计量单位", "备注说明", "录入时间", "最后修改时间", "操作员", "状态",
                                     "拼音简码", "库存下限", "库存上限", "预设入库价", "预设出库价"}));
        // These two texts come from the prices and limits seeded by addProduct, shown under the
        // formats set in init.
        QCOMPARE(g->dataModel()->displayText(0, g->columnOf("SPOUTPRICE")), QStringLiteral("2.25"));
        QCOMPARE(g->dataModel()->displayText(0, g->columnOf("SPHI")), QStringLiteral("0"));

        // refillFields fills the search field box. Each entry is paired with its field object's
        // FEnName, so both the caption and the field searched are checked.
        page->refillFields();
        QStringList fields;
        for (int i = 0; i < page->cbbField->count(); ++i)
            fields << page->cbbField->itemText(i) + "=" + page->fieldObj(i).FEnName;
        QCOMPARE(fields, (QStringList{"商品编码=SpCode", "商品名称=SpName", "规格型号=SpKg", "计量单位=SpDW",
                                      "品牌名称=SpPinPai", "颜色=SpColor", "条形码=SpSn", "备注说明=SpNote",
                                      "拼音简码=IMCode"}));
        QCOMPARE(page->btnPrint->text(), QStringLiteral("导入"));
        QVERIFY(page->btnPrint->isVisibleTo(page) && page->btnPrint->isEnabled());
        QVERIFY(!page->btnView->isVisibleTo(page));
        QVERIFY(!page->RadioButton1->isVisibleTo(page) && !page->RadioButton2->isVisibleTo(page));
        QCOMPARE(page->N10->title(), QStringLiteral("批量操作"));

        // Import and labels: their windows are registered by name; until then the page says so.
        {
            // Inside this block both window names resolve to no action. Each button then gives the
            // same failure message, and the registrations end when the block ends.
            ScopedRegistration none1(ProductImportWindow);
            ScopedRegistration none2(BarcodeLabelsWindow);
            page->btnPrint->click();
            page->btnPrintBarCode->click();
            QCOMPARE(messageTexts(), QStringList(2, QStringLiteral("打开窗体失败。该功能尚未提供。")));
        }
        int imported = 0;
        // The registered action counts its calls and inserts P2. The grid listing P1 and P2
        // afterwards shows the page relists once the import action returns.
        ScopedRegistration import(ProductImportWindow, PageRegistry::Action([&](QWidget*) {
                                      ++imported;
                                      addProduct("P2", QStringLiteral("导入的"));
                                  }));
        page->btnPrint->click();
        QCOMPARE(imported, 1);
        QCOMPARE(listed(page->DBGrid), (QStringList{"P1", "P2"}));
    }

    // The tree narrows to a class and its descendants; search; the disabled filter persists.
    void classTreeSearchAndDisabledFilter() {
        addProduct("P1", QStringLiteral("五金总类"), 1);
        addProduct("P2", QStringLiteral("扳手"), 2);
        addProduct("P3", QStringLiteral("活动扳手"), 3, false);
        addProduct("P4", QStringLiteral("电线"), 4);
        // Class 0 matches no seeded class, so P5 is listed only under the root. Its apostrophe
        // tests that the search quotes literally.
        addProduct("P5", QStringLiteral("O'Brien扳手"), 0);
        auto page = shownPage();
        // The root is current when the page opens, and it lists every product, including disabled
        // P3.
        QVERIFY(IsClassTreeRoot(page->tvClass->currentItem()));
        QCOMPARE(listed(page->DBGrid), (QStringList{"P1", "P2", "P3", "P4", "P5"}));

        // A class lists itself and its descendants. 五金 gets P1 (class 1), P2 (class 2, under 五金)
        // and P3 (class 3, under 扳手).
        const QList<QPair<QString, QStringList>> nodes = {
            {"五金", {"P1", "P2", "P3"}}, {"扳手", {"P2", "P3"}}, {"活动扳手", {"P3"}}, {"电料", {"P4"}}};
        for (const auto& [name, codes] : nodes) {
            page->tvClass->setCurrentItem(nodeNamed(page->tvClass, name));
            QCOMPARE(listed(page->DBGrid), codes);
        }
        // Disabled rows in grey, the others in the grid's own colour.
        page->tvClass->setCurrentItem(page->tvClass->topLevelItem(0));
        // The root is current again so that both P3 and P2 have rows. The disabled row must be
        // grey RGB 128, and the in-use row sets no foreground, so it keeps the grid's palette.
        const QModelIndex disabled = page->DBGrid->dataModel()->index(rowOf(page->DBGrid, "P3"), 0);
        const QModelIndex inUse = page->DBGrid->dataModel()->index(rowOf(page->DBGrid, "P2"), 0);
        QCOMPARE(disabled.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(128, 128, 128));
        QVERIFY(!inUse.data(Qt::ForegroundRole).isValid());

        // Search: any text, quotes included, is found literally.
        page->refillFields();
        // Index 1 is 商品名称 in the field order checked in entriesOpenThePage.
        page->cbbField->setCurrentIndex(1); // 商品名称
        page->edtKey->setText(QStringLiteral("O'Brien"));
        page->btnSearch->click();
        QCOMPARE(listed(page->DBGrid), QStringList{"P5"});
        page->edtKey->setText(QStringLiteral("扳手"));
        page->btnSearch->click();
        // Matching is by substring. 扳手 occurs in the names of P2, P3 and P5 but not in P1's 五金总类.
        QCOMPARE(listed(page->DBGrid), (QStringList{"P2", "P3", "P5"}));

        // The filter is kept in the settings and lists every product in use.
        page->btnState->click();
        // Turning the filter on hides disabled P3. The flag goes both into the in-memory settings
        // and into the ini's SysSet/SpState as "1".
        QCOMPARE(listed(page->DBGrid), (QStringList{"P1", "P2", "P4", "P5"}));
        QVERIFY(session->dm().settings().spState);
        QCOMPARE(IniFile(session->program().dir().iniFile()).readString("SysSet", "SpState"),
                 QStringLiteral("1"));
        // With the filter on, 扳手's list {P2, P3} shrinks to P2.
        page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("扳手")));
        QCOMPARE(listed(page->DBGrid), QStringList{"P2"});
        // The second page is created while the setting is on. It lists from the root, so it shows
        // every product in use.
        auto second = shownPage(); // a page opened later starts with the filter on
        QVERIFY(second->btnState->isChecked());
        QCOMPARE(listed(second->DBGrid), (QStringList{"P1", "P2", "P4", "P5"}));
        // Turning the filter off lists all five even though 扳手 was current, so the toggle relists
        // without the class restriction. The ini value returns to "0".
        page->btnState->click();
        QCOMPARE(listed(page->DBGrid).size(), 5);
        QCOMPARE(IniFile(session->program().dir().iniFile()).readString("SysSet", "SpState"),
                 QStringLiteral("0"));

        // "刷新商品类别" and the class dialog reload the tree (and so list all).
        addClass(5, 4, QStringLiteral("开关"));
        // Class 5 is added behind the page's back. Only the refresh action makes it appear in the
        // tree.
        page->TreeRefresh->trigger();
        QVERIFY(nodeNamed(page->tvClass, QStringLiteral("开关")));
        // The class dialog is closed without a choice, yet the tree is reloaded afterwards.
        // dialogs->opened records the class name and the title of each window opened.
        dialogs->on<TfrmClassSelect>() = [&](TfrmClassSelect& d) {
            d.close();
            return 0;
        };
        addClass(6, 0, QStringLiteral("建材"));
        page->btnClass->click();
        QVERIFY(nodeNamed(page->tvClass, QStringLiteral("建材")));
        QCOMPARE(dialogs->opened, QStringList{"TfrmClassSelect:选择"});
        QCOMPARE(prompts->messages().size(), 0);
    }

    // Adding: automatic codes drawn again at insert, the checks in order, pickers, SameSpName.
    void addWithAutomaticCodeAndChecks() {
        addProduct("P1", QStringLiteral("螺丝"), 1, true, QStringLiteral("M6"));
        // Automatic codes make the dialog open with a drawn code. sameSpKg makes the model M6,
        // already used by P1, a refusal.
        session->dm().settings().autoSpCode = true;
        session->dm().settings().sameSpKg = true;
        auto page = shownPage();
        bool checked = false;
        dialogs->on<TfrmEditSp>() = [&](TfrmEditSp& d) {
            // The assertions run inside an immediately invoked lambda because QCOMPARE and QVERIFY
            // return from the enclosing function on failure. The handler still closes the dialog
            // and returns, and checked proves that every assertion ran.
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
                QVERIFY(d.btnAutoCode->isChecked());
                QVERIFY(!d.edtCode->isEnabled());
                QCOMPARE(d.edtCode->text(), QStringLiteral("S00001"));
                QVERIFY(!d.btnEditCode->isVisibleTo(&d));
                QCOMPARE(d.cbbState->currentText(), QStringLiteral("启用"));
                // The dialog is shown so that the label and visibility checks apply to a laid-out
                // window.
                d.show();
                QCOMPARE(d.lbCode->text(), QStringLiteral("商品编码"));
                QVERIFY(d.edtIMCode->isReadOnly() && d.cbbCls->isReadOnly());

                // Refusals in their order, nothing written.
                d.btnSave->click();
                // The first refusal is for an empty name. The class check comes only after a name
                // is given.
                QCOMPARE(prompts->last().text, QStringLiteral("商品名称不能为空。"));
                d.edtName->setText(QStringLiteral("活动扳手"));
                // The initials follow the typed name at once: 活动扳手 gives HDBS, which is later
                // stored as IMCODE.
                QCOMPARE(d.edtIMCode->text(), QStringLiteral("HDBS"));
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("该商品所属类别不能为空。"));
                dialogs->on<TfrmClassSelect>() = choose(QStringLiteral("扳手"));
                // The right-button signal opens the class dialog, which choose answers with 扳手.
                // The field then shows it as "2)扳手", the id followed by the name.
                Q_EMIT d.cbbCls->rightButtonClick();
                QCOMPARE(d.cbbCls->text(), QStringLiteral("2)扳手"));
                d.edtKG->setText(QStringLiteral("M6"));
                // The model M6 equals P1's, so with sameSpKg on the save is refused with a
                // warning. The model text is selected for retyping, and the table still holds only
                // P1.
                d.btnSave->click();
                QCOMPARE(prompts->last().kind, Kind::Warn);
                QCOMPARE(prompts->last().text, QStringLiteral("已存在相同商品规格， 不能录入。"));
                QCOMPARE(d.edtKG->selectedText(), QStringLiteral("M6"));
                QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO"), 1);

                // Pickers copy the chosen name; closing the list without a choice keeps the text.
                int titleHeight = 0;
                // The unit picker handler selects the row whose TYPENAME is 箱 and confirms. It
                // also records the height of the list's header.
                dialogs->on<TfrmGroup>() = [&](TfrmGroup& g) {
                    titleHeight = g.DBGrid->horizontalHeader()->height();
                    for (int r = 0; r < g.DBGrid->dataModel()->rowCount(); ++r)
                        if (g.DBGrid->dataModel()->value(r, "TYPENAME").toString() == QStringLiteral("箱"))
                            g.DBGrid->selectRow(r);
                    g.BitBtn1->click();
                    return 0;
                };
                Q_EMIT d.edtDW->rightButtonClick();
                QCOMPARE(d.edtDW->text(), QStringLiteral("箱"));
                QCOMPARE(titleHeight, 23); // the type list's title row
                // The colour picker is closed without a choice, and the colour field stays empty.
                dialogs->on<TfrmGroup>() = [](TfrmGroup& g) {
                    g.close();
                    return 0;
                };
                Q_EMIT d.edtColor->rightButtonClick();
                QCOMPARE(d.edtColor->text(), QString());

                // Another user saves the code shown meanwhile: the code is drawn again on saving
                // (the code box cannot be edited, so refusing the taken code would be a dead end).
                addProduct("S00001", QStringLiteral("别人的"));
                // S00001 is now taken by another insert. Saving draws S00002 instead of refusing.
                // The price 3.456 is stored as 3.4600 under the two-decimal price format.
                d.edtKG->setText(QStringLiteral("M8"));
                d.edtInPrice->setText(QStringLiteral("3.456"));
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("保存成功，可继续录入下笔记录。"));
                QCOMPARE(d.lastInsertedCode(), QStringLiteral("S00002"));
                // Next record: a fresh code, the plain fields emptied, the picked ones kept.
                QCOMPARE(d.edtCode->text(), QStringLiteral("S00003"));
                QCOMPARE(d.edtName->text(), QString());
                QCOMPARE(d.cbbCls->text(), QStringLiteral("2)扳手"));

                // Automatic coding off: a typed code, and an existing one is refused.
                d.btnAutoCode->click();
                // Unticking automatic codes enables and empties the code box. The switch is also
                // persisted, as checked after the dialog closes.
                d.edtKG->clear();
                QVERIFY(d.edtCode->isEnabled());
                QCOMPARE(d.edtCode->text(), QString());
                d.edtCode->setText(QStringLiteral("P1"));
                d.edtName->setText(QStringLiteral("螺丝"));
                d.btnSave->click();
                // P1 already exists, so the uniqueness refusal appears and the code is selected
                // for retyping.
                QCOMPARE(prompts->last().text,
                         QStringLiteral("注：商品编号具有唯一性，不能重复。系统已存在了相同的商品资料编码，"
                                        "请重新录入。"));
                QCOMPARE(d.edtCode->selectedText(), QStringLiteral("P1"));
                // Same names are allowed unless SameSpName asks otherwise.
                d.edtCode->setText(QStringLiteral("P2"));
                // P2 is a new code but repeats P1's name 螺丝. This is refused only while sameSpName
                // is on, and the setting is put back right after.
                session->dm().settings().sameSpName = true;
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("已存在相同商品名称， 不能录入。"));
                session->dm().settings().sameSpName = false;
                // Saving a disabled product asks first; "否" writes nothing.
                d.cbbState->setCurrentText(QStringLiteral("停用"));
                // Saving as disabled asks first. Answering no writes no P2 row, and answering yes
                // saves it as disabled.
                prompts->pushAnswer(false);
                d.btnSave->click();
                QCOMPARE(prompts->last().text,
                         QStringLiteral(
                             "是否真的要停用该商品资料？停用后将不能在业务单据中使用本商品资料，继续吗？"));
                QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE='P2'"), 0);
                prompts->pushAnswer(true);
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("保存成功，可继续录入下笔记录。"));
                checked = true;
            }();
            // The dialog is closed whether or not the assertions passed, so page->btnAdd->click()
            // always returns.
            d.close();
            return 0;
        };
        page->btnAdd->click();
        QVERIFY(checked);
        // The automatic code switch made inside the dialog reached both the settings and the ini.
        QVERIFY(!session->dm().settings().autoSpCode);
        QCOMPARE(IniFile(session->program().dir().iniFile()).readString("SysSet", "AutoSpCode"),
                 QStringLiteral("0"));

        QCOMPARE(listed(page->DBGrid), (QStringList{"P1", "P2", "S00001", "S00002"}));
        // The grid lists all four products sorted by code, and the last saved one, P2, is current.
        QCOMPARE(page->currentCode(), QStringLiteral("P2"));
        const db::RowSet rs =
            db::Query::select(session->dm().conn(), "SELECT * FROM ZLSPINFO WHERE SPCODE='S00002'");
        QCOMPARE(rs.value(0, "SPNAME").toString(), QStringLiteral("活动扳手"));
        QCOMPARE(rs.value(0, "IMCODE").toString(), QStringLiteral("HDBS"));
        QCOMPARE(rs.value(0, "CLASSID").toInt(), 2);
        QCOMPARE(rs.value(0, "SPDW").toString(), QStringLiteral("箱"));
        QCOMPARE(rs.value(0, "SPINPRICE").value<Decimal>().toString(), QStringLiteral("3.4600"));
        // OPERMAN is the signed-in user, not the name seeded by addProduct.
        QCOMPARE(rs.value(0, "OPERMAN").toString(), QStringLiteral("管理员"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE='P2' AND SPSTATE=FALSE AND SPNAME='螺丝'"),
                 1);
    }

    // Editing fills the dialog from the product, labels follow renamed titles, stock rows follow.
    // Saved records are listed at once, also while the add dialog stays open, and stay listed
    // under another class, a search or the disabled filter until the user lists afresh.
    void savedRecordsStayListed() {
        addProduct("P1", QStringLiteral("电线"), 4);
        addProduct("P2", QStringLiteral("螺丝"), 2);
        addProduct("P3", QStringLiteral("开关"), 4);
        auto page = shownPage();
        // Under 电料 only P1 and P3 (class 4) are listed.
        page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("电料")));
        QCOMPARE(listed(page->DBGrid), (QStringList{"P1", "P3"}));

        // Two products into 扳手 in one open add dialog: the list shows each at once.
        QStringList whileOpen[2];
        // Two saves happen inside one open dialog, with a snapshot of the grid after each. A
        // snapshot is emptied if the new code is not current, so a wrong current row fails as a
        // list mismatch.
        dialogs->on<TfrmEditSp>() = [&](TfrmEditSp& d) {
            const QStringList codes{"N1", "N2"};
            for (int i = 0; i < 2; ++i) {
                d.edtCode->setText(codes[i]);
                d.edtName->setText(QStringLiteral("扳手") + QString::number(i));
                d.cbbCls->setText(QStringLiteral("2)扳手"));
                d.btnSave->click();
                whileOpen[i] = listed(page->DBGrid);
                if (page->currentCode() != codes[i]) whileOpen[i].clear();
            }
            d.close();
            return 0;
        };
        page->btnAdd->click();
        QCOMPARE(messageTexts(), QStringList(2, QStringLiteral("保存成功，可继续录入下笔记录。")));
        // N1 is listed under 电料 though its class is 扳手, because a saved record stays until the
        // next fresh listing.
        QCOMPARE(whileOpen[0], (QStringList{"N1", "P1", "P3"}));
        QCOMPARE(whileOpen[1], (QStringList{"N1", "N2", "P1", "P3"}));
        QCOMPARE(listed(page->DBGrid), (QStringList{"N1", "N2", "P1", "P3"}));
        QCOMPARE(page->currentCode(), QStringLiteral("N2"));

        // Edited into another class (and disabled under the filter): still listed and current.
        page->btnState->click(); // a fresh listing: the saved ones go
        // Turning the filter on is a fresh listing from the root. All five are listed, and the
        // records kept from the dialog are no longer special.
        QCOMPARE(listed(page->DBGrid), (QStringList{"N1", "N2", "P1", "P2", "P3"}));
        // Moving to the root and back to 电料 relists it, so N1 and N2 drop out.
        page->tvClass->setCurrentItem(page->tvClass->topLevelItem(0));
        page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("电料")));
        QCOMPARE(listed(page->DBGrid), (QStringList{"P1", "P3"}));
        QVERIFY(TfrmBaseManager::SelectRow(page->DBGrid, "SPCODE", "P3"));
        // P3 is moved to 五金 and disabled, with the disable question answered yes. Returning
        // d.result() reports the accepted dialog to the page.
        dialogs->on<TfrmEditSp>() = [&](TfrmEditSp& d) {
            d.cbbCls->setText(QStringLiteral("1)五金"));
            d.cbbState->setCurrentText(QStringLiteral("停用"));
            prompts->pushAnswer(true);
            d.btnSave->click();
            return d.result();
        };
        page->btnMod->click();
        QCOMPARE(messageTexts().last(), QStringLiteral("保存成功，即将关闭该窗口。"));
        // P3 stays listed and current even though it is now in another class and disabled under
        // the active filter.
        QCOMPARE(listed(page->DBGrid), (QStringList{"P1", "P3"}));
        QCOMPARE(page->currentCode(), QStringLiteral("P3"));

        // Under a search: the new product is listed beside the matches.
        page->refillFields();
        // Searching names for 电 finds only P1 among the 电料 rows. P3 is 开关.
        page->cbbField->setCurrentIndex(1); // 商品名称
        page->edtKey->setText(QStringLiteral("电"));
        page->btnSearch->click();
        QCOMPARE(listed(page->DBGrid), QStringList{"P1"});
        dialogs->on<TfrmEditSp>() = [&](TfrmEditSp& d) {
            d.edtCode->setText(QStringLiteral("N3"));
            d.edtName->setText(QStringLiteral("水管"));
            d.cbbCls->setText(QStringLiteral("1)五金"));
            d.btnSave->click();
            d.close();
            return 0;
        };
        page->btnAdd->click();
        // N3 (水管) does not match 电 but is listed beside P1 because it was just saved.
        QCOMPARE(listed(page->DBGrid), (QStringList{"N3", "P1"}));
        QCOMPARE(page->currentCode(), QStringLiteral("N3"));
        // Deleting another row keeps the saved one.
        QVERIFY(TfrmBaseManager::SelectRow(page->DBGrid, "SPCODE", "P1"));
        // Deleting P1 after a yes leaves N3 listed, so a delete does not trigger a fresh listing.
        prompts->pushAnswer(true);
        page->btnDel->click();
        QCOMPARE(listed(page->DBGrid), QStringList{"N3"});

        // Listing afresh drops what no longer matches.
        page->btnSearch->click();
        // Searching again is a fresh listing. N3 lacks 电 and drops out, and P1 is gone.
        QCOMPARE(listed(page->DBGrid), QStringList());
        page->btnState->click();
        page->tvClass->setCurrentItem(page->tvClass->topLevelItem(0));
        page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("电料")));
        QCOMPARE(listed(page->DBGrid), QStringList());
        page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("五金")));
        // With the filter off, 电料 is empty: P1 was deleted and P3 moved. 五金 lists N1 and N2 (扳手 is
        // under it), N3, P2 (class 2) and P3 (now class 1).
        QCOMPARE(listed(page->DBGrid), (QStringList{"N1", "N2", "N3", "P2", "P3"}));
    }
    // A new account set's first list is empty: the date-and-time columns (text in the table) still
    // get room for a whole value, in the layout saved then and after "恢复默认表格列宽度".
    void dateColumnsFitAWholeDateAndTime() {
        auto page = shownPage();
        page->resize(1024, 768);
        QCOMPARE(page->DBGrid->dataModel()->rowCount(), 0);
        // needed is the pixel width of a full date-and-time text in the grid's font plus the
        // grid's cell padding. It is the least width each date column must get.
        const int needed =
            page->DBGrid->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-13 03:04:05")) +
            DataGrid::CellPadding;
        auto widthOf = [](const DataGrid* g, const char* field) {
            return g->columnWidth(g->columnOf(field));
        };
        for (const char* field : {"INPUTDATE", "LASTDATE"})
            QVERIFY2(widthOf(page->DBGrid, field) >= needed, field);
        // On the first open a plain column is 100 wide. After restoring defaults below it becomes
        // 120.
        QCOMPARE(widthOf(page->DBGrid, "SPNAME"), 100); // plain columns fit their titles as before
        // A screenshot of the page as it opens on a small screen.
        page->grab().save(QDir::temp().filePath(QStringLiteral("chenglan-products-1024x768.png")));

        // The layout saved on closing keeps the widths.
        page->close();
        // Closing saved the layout, so this page reads the widths back from it.
        page = shownPage();
        for (const char* field : {"INPUTDATE", "LASTDATE"})
            QVERIFY2(widthOf(page->DBGrid, field) >= needed, field);
        // Restoring the default widths: 120 pixels, the dates as wide as they need.
        page->DBGrid->setColumnWidth(page->DBGrid->columnOf("INPUTDATE"), 40);
        // INPUTDATE is shrunk to 40 and then the defaults are restored. The date column regains
        // its needed width while plain columns become 120, and a reopened page keeps this.
        page->mmDefault->trigger();
        QVERIFY(widthOf(page->DBGrid, "INPUTDATE") >= needed);
        QCOMPARE(widthOf(page->DBGrid, "SPNAME"), 120);
        page->close();
        page = shownPage();
        QVERIFY(widthOf(page->DBGrid, "INPUTDATE") >= needed);
        // With a row, scrolled to the dates: the whole value shows.
        addProduct("P1", QStringLiteral("螺丝"));
        // The new row needs a refresh to appear. After scrolling to LASTDATE, INPUTDATE must still
        // display the whole seeded value.
        page->resize(1024, 768);
        page->btnRefresh->click();
        page->DBGrid->scrollTo(page->DBGrid->dataModel()->index(0, page->DBGrid->columnOf("LASTDATE")));
        QCOMPARE(page->DBGrid->dataModel()->displayText(0, page->DBGrid->columnOf("INPUTDATE")),
                 QStringLiteral("2024-01-02 03:04:05"));
        // The screenshots go to the temp directory for inspection only. No assertion reads them.
        page->grab().save(QDir::temp().filePath(QStringLiteral("chenglan-products-dates-1024x768.png")));
    }
    void editUpdatesStockRows() {
        addProduct("P1", QStringLiteral("螺丝"), 2, true, QStringLiteral("M6"));
        addProduct("P2", QStringLiteral("螺母"), 1);
        addStock(QStringLiteral("甲仓"), "P1");
        addStock(QStringLiteral("乙仓"), "P1");
        addStock(QStringLiteral("甲仓"), "P2");
        // P2 is already named 螺母. Renaming P1 to 螺母 would be refused if the add-only name check
        // ran on edits, so the successful save proves it does not.
        session->dm().settings().sameSpName = true; // editing never runs the add-only checks
        auto page = shownPage();
        // The grid caption for SPNAME is renamed. The dialog label whose buddy is the name field
        // must show the new caption.
        page->DBGrid->setCaption("SPNAME", QStringLiteral("品名"));
        QVERIFY(TfrmBaseManager::SelectRow(page->DBGrid, "SPCODE", "P1"));
        bool checked = false;
        dialogs->on<TfrmEditSp>() = [&](TfrmEditSp& d) {
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("修改记录"));
                // In edit mode the code and the automatic code switch are locked. Only the
                // separate edit-code button can change the code.
                QVERIFY(!d.edtCode->isEnabled() && !d.btnAutoCode->isEnabled());
                QVERIFY(d.btnEditCode->isVisibleTo(&d));
                d.show();
                QCOMPARE(d.lbCode->text(), QStringLiteral("商品编码"));
                QCOMPARE(d.edtCode->text(), QStringLiteral("P1"));
                QCOMPARE(d.edtName->text(), QStringLiteral("螺丝"));
                QCOMPARE(d.cbbCls->text(), QStringLiteral("2)扳手"));
                QCOMPARE(d.edtOutPrice->text(), QStringLiteral("2.25"));
                QCOMPARE(d.edtHi->text(), QStringLiteral("0"));
                QCOMPARE(d.cbbState->currentText(), QStringLiteral("启用"));
                bool renamed = false;
                for (QLabel* l : d.findChildren<QLabel*>())
                    renamed = renamed || (l->buddy() == d.edtName && l->text() == QStringLiteral("品名"));
                QVERIFY(renamed);

                // The padded name is stored trimmed as 螺母. The cleared upper limit is stored as 0,
                // as the queries below check.
                d.edtName->setText(QStringLiteral(" 螺母 "));
                d.edtKG->setText(QStringLiteral("M8"));
                d.edtDW->setText(QStringLiteral("盒"));
                d.edtSn->setText(QStringLiteral("6901234"));
                d.edtHi->clear();
                d.btnSave->click();
                QCOMPARE(prompts->last().text, QStringLiteral("保存成功，即将关闭该窗口。"));
                checked = d.result() == QDialog::Accepted;
            }();
            return d.result();
        };
        page->btnMod->click();
        QVERIFY(checked);
        // Both stock rows of P1 take the new name, model, unit and barcode. P2's stock row keeps
        // its stale name.
        QCOMPARE(count("SELECT COUNT(*) FROM STOCKINFO WHERE SPCODE='P1' AND SPNAME='螺母' AND SPKG='M8' AND "
                       "SPDW='盒' AND SPSN='6901234'"),
                 2);
        QCOMPARE(count("SELECT COUNT(*) FROM STOCKINFO WHERE SPCODE='P2' AND SPNAME='旧名'"), 1);
        // INPUTDATE keeps the seeded value while LASTDATE moves. OPERMAN becomes the current user.
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE='P1' AND SPNAME='螺母' AND SPHI=0 AND "
                       "INPUTDATE='2024-01-02 03:04:05' AND LASTDATE<>INPUTDATE AND OPERMAN='管理员'"),
                 1);
        QCOMPARE(page->currentCode(), QStringLiteral("P1"));
        // The current row is updated in place, without a refresh.
        QCOMPARE(page->DBGrid->dataModel()->value(page->DBGrid->currentRow(), "SPNAME").toString(),
                 QStringLiteral("螺母"));

        // No products: edit and delete say so.
        exec("DELETE FROM ZLSPINFO");
        // After the table is emptied and the grid refreshed, edit and delete each report that
        // there are no records, with no dialog or question.
        page->btnRefresh->click();
        prompts->clear();
        page->btnMod->click();
        page->btnDel->click();
        QCOMPARE(messageTexts(), QStringList(2, QStringLiteral("当前没有商品记录。")));
    }

    // The code change reaches every bill line and stock row in one go; a taken code is refused
    // before anything is written.
    void codeChangeMovesEveryReference() {
        addProduct("P1", QStringLiteral("螺丝"));
        addProduct("P2", QStringLiteral("螺母"));
        // Each bill detail table gets one line referring to P1, so a moved code must show up in
        // all three.
        for (const char* t : {"BUSBILL_2", "DBBILL_2", "PDBILL_2"})
            exec(QStringLiteral("INSERT INTO %1 (BILLCODE, SH, SPCODE) VALUES ('X.1', 1, 'P1')").arg(t));
        addStock(QStringLiteral("甲仓"), "P1");
        addStock(QStringLiteral("甲仓"), "P2");
        auto page = shownPage();
        QVERIFY(TfrmBaseManager::SelectRow(page->DBGrid, "SPCODE", "P1"));
        const QStringList tables{"BUSBILL_2", "DBBILL_2", "PDBILL_2", "STOCKINFO", "ZLSPINFO"};
        // where(code) counts the rows with that code in each table, in the order of tables, joined
        // by commas. For example, "1,1,1,1,1" means one row in each of the three bill tables, the
        // stock and the products.
        auto where = [&](const QString& code) {
            QStringList n;
            for (const QString& t : tables)
                n << QString::number(count("SELECT COUNT(*) FROM " + t + " WHERE SPCODE=:c", {{"c", code}}));
            return n.join(',');
        };
        bool closed = false;
        dialogs->on<TfrmEditSp>() = [&](TfrmEditSp& d) {
            [&] {
                // The padded " P2 " is trimmed and collides with P2, so a warning appears and no
                // row moves.
                prompts->pushInput(QStringLiteral(" P2 "));
                d.btnEditCode->click();
                QCOMPARE(prompts->last().kind, Kind::Warn);
                QCOMPARE(prompts->last().text, QStringLiteral("系统已存在该编码，请输入另一个。"));
                QCOMPARE(where("P1"), QStringLiteral("1,1,1,1,1"));
                // A blank answer changes nothing and leaves the dialog open. The input prompt is
                // the last entry recorded.
                prompts->pushInput(QStringLiteral("   "));
                d.btnEditCode->click();
                QCOMPARE(prompts->last().kind, Kind::Input);
                QCOMPARE(prompts->last().title, QStringLiteral("编码修改"));
                QCOMPARE(prompts->last().text, QStringLiteral("请输入一个新的编码"));
                QVERIFY(d.result() != QDialog::Accepted);
                // The answer is trimmed to P9'X, quote included. Every reference moves, the code
                // box shows the new code, and the dialog closes as accepted.
                prompts->pushInput(QStringLiteral(" P9'X "));
                d.btnEditCode->click();
                QCOMPARE(prompts->last().kind, Kind::Info);
                QCOMPARE(prompts->last().text,
                         QStringLiteral("编码修改成功，刷新商品资料窗口将会看到已修改的编码。"));
                QCOMPARE(d.edtCode->text(), QStringLiteral("P9'X"));
                closed = d.result() == QDialog::Accepted;
            }();
            return d.result();
        };
        page->btnMod->click();
        QVERIFY(closed);
        QCOMPARE(where("P9'X"), QStringLiteral("1,1,1,1,1"));
        QCOMPARE(where("P1"), QStringLiteral("0,0,0,0,0"));
        // P2 is untouched: its stock row and product row remain, and it has no bill lines.
        QCOMPARE(where("P2"), QStringLiteral("0,0,0,1,1"));
        QCOMPARE(page->currentCode(), QStringLiteral("P9'X"));
    }

    // Delete one (in use: refused) and delete many (the ones in use are reported).
    void deleteOneAndMany() {
        addProduct("P1", QStringLiteral("甲"));
        addProduct("P2", QStringLiteral("乙"));
        addProduct("P3", QStringLiteral("丙"));
        addProduct("P4", QStringLiteral("丁"));
        // P2's only use is this stock row, yet that is enough to refuse its deletion with a
        // warning before any question is asked.
        addStock(QStringLiteral("甲仓"), "P2"); // used by a stock row only
        auto page = shownPage();

        QVERIFY(TfrmBaseManager::SelectRow(page->DBGrid, "SPCODE", "P2"));
        page->btnDel->click();
        QCOMPARE(prompts->last().kind, Kind::Warn);
        QCOMPARE(prompts->last().text,
                 QStringLiteral("该商品已经开始使用，不能删除，如不使用请修改为停用状态。"));
        QVERIFY(TfrmBaseManager::SelectRow(page->DBGrid, "SPCODE", "P4"));
        prompts->pushAnswer(false);
        // Answering no to the delete question keeps all four products.
        page->btnDel->click();
        QCOMPARE(prompts->last().text, QStringLiteral("是否真的要删除当前选中的商品资料。"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO"), 4);
        prompts->pushAnswer(true);
        // N3 (the popup delete) with yes removes P4. The last remaining row, P3, becomes current.
        page->N3->trigger();
        QCOMPARE(listed(page->DBGrid), (QStringList{"P1", "P2", "P3"}));
        QCOMPARE(page->currentCode(), QStringLiteral("P3"));

        // Batch selection: the check boxes, the option buttons and the hint.
        prompts->clear();
        // Turning batch selection on shows a hint, adds row check boxes and reveals the two option
        // buttons.
        page->CheckBox1->click();
        QCOMPARE(messageTexts(),
                 QStringList{"多项选择后可以点击工具条的【更多】按钮执行批量操作菜单或批量删除"});
        QVERIFY(page->DBGrid->hasRowCheckBoxes());
        QVERIFY(page->RadioButton1->isVisibleTo(page.get()) && page->RadioButton2->isVisibleTo(page.get()));
        page->btnDel->click();
        QCOMPARE(prompts->last().text, QStringLiteral("请选择需要删除的商品。"));
        // RadioButton1 checks every listed row, P1, P2 and P3.
        page->RadioButton1->click();
        QCOMPARE(page->checkedCodes(), (QStringList{"P1", "P2", "P3"}));
        prompts->clear();
        prompts->pushAnswer(true);
        // One question covers all checked rows. P2 is skipped and reported as an info message,
        // while P1 and P3 are deleted.
        page->btnDel->click();
        QCOMPARE(messageTexts(), (QStringList{"是否真的要删除当前选中的商品资料。",
                                              "商品编码：P2, 已经在出入库单据中使用，不能删除。"}));
        QCOMPARE(prompts->messages().last().kind, Kind::Info);
        QCOMPARE(listed(page->DBGrid), QStringList{"P2"});
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO"), 1);

        // Turning batch selection off removes the check boxes and hides the option buttons again.
        page->CheckBox1->click();
        QVERIFY(!page->DBGrid->hasRowCheckBoxes());
        QVERIFY(!page->RadioButton1->isVisibleTo(page.get()));
    }

    // The upper limit over the rows listed: only those change; answers that are not numbers
    // change nothing.
    void batchLimitOverTheRowsListed() {
        addProduct("P1", QStringLiteral("甲"), 2);
        addProduct("P2", QStringLiteral("乙"), 3);
        addProduct("P3", QStringLiteral("丙"), 4);
        auto page = shownPage();
        // 扳手 lists P1 (class 2) and P2 (class 3, under it). P3 in 电料 is not listed.
        page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("扳手")));
        QCOMPARE(listed(page->DBGrid), (QStringList{"P1", "P2"}));
        // Row 1 is selected beforehand. After the batch run the current row is back at 0.
        page->DBGrid->selectRow(1);

        prompts->clear();
        // The answer yes is followed by the input " 12.5 ", which is trimmed and written to the
        // listed rows only. P1 and P2 get 12.5000 while P3 keeps 0.0000.
        prompts->pushAnswer(true);
        prompts->pushInput(QStringLiteral(" 12.5 "));
        page->N16->trigger();
        QCOMPARE(messageTexts(), (QStringList{"是否执行批量操作，执行后将对当前表格中的数据进行设置。",
                                              "已设置成功, 请刷新数据"}));
        // Entry 0 is the question and entry 1 is the number input, with its own title and text.
        const auto input = prompts->entries().at(1);
        QCOMPARE(input.kind, Kind::Input);
        QCOMPARE(input.title, QStringLiteral("请输入一个数值"));
        QCOMPARE(input.text, QStringLiteral("请输入一个库存上限数值："));
        QCOMPARE(hiOf("P1"), QStringLiteral("12.5000"));
        QCOMPARE(hiOf("P2"), QStringLiteral("12.5000"));
        QCOMPARE(hiOf("P3"), QStringLiteral("0.0000"));
        QCOMPARE(page->DBGrid->currentRow(), 0);

        // Not a number, blank, cancelled: an error and nothing written. "否": nothing asked more.
        for (const QString& answer : {QStringLiteral("abc"), QStringLiteral("1.2.3"), QStringLiteral(""),
                                      QStringLiteral("-"), QString()}) {
            // Each rejected answer is tried in turn: "abc", "1.2.3", empty, "-" and a cancel. A
            // null QString marks the cancel. Each one ends with the same error and nothing
            // written.
            prompts->clear();
            prompts->pushAnswer(true);
            if (answer.isNull())
                prompts->pushInputCancel();
            else
                prompts->pushInput(answer);
            page->N16->trigger();
            QCOMPARE(prompts->last().kind, Kind::Error);
            QCOMPARE(prompts->last().text, QStringLiteral("请输入一个合法的数值。"));
        }
        prompts->clear();
        // Answering no to N17's question ends the run. Only that question is recorded, and no
        // lower limit changes.
        prompts->pushAnswer(false);
        page->N17->trigger();
        QCOMPARE(prompts->entries().size(), 1);
        QCOMPARE(hiOf("P1"), QStringLiteral("12.5000"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPLOW<>0"), 0);

        // Lower limit over the checked rows only.
        page->CheckBox1->click();
        // In batch mode only row 1 (P2) is checked. A second confirmation is asked, and only P2
        // gets a lower limit of 3.
        page->DBGrid->dataModel()->setChecked(1, true);
        prompts->clear();
        prompts->pushAnswer(true);
        prompts->pushInput(QStringLiteral("3"));
        prompts->pushAnswer(true);
        page->N17->trigger();
        QCOMPARE(prompts->texts(Kind::Input), QStringList{"请输入一个库存下限数值："});
        QCOMPARE(messageTexts(),
                 (QStringList{"是否执行批量操作，执行后将对当前表格中的数据进行设置。",
                              "是否真的要操作当前选中的商品资料。", "修改成功，请点击刷新按钮"}));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPLOW=3"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPLOW=3 AND SPCODE='P2'"), 1);
    }

    // Batch changes follow the page's "修改" right, batch delete its "删除" right; while a menu is
    // open, the items whose button is disabled or hidden show disabled.
    void batchOperationsFollowTheRights() {
        addProduct("P1", QStringLiteral("螺丝"));
        exec("UPDATE ZLSPINFO SET IMCODE=NULL");
        session->dm().userCode = QStringLiteral("u01");
        session->dm().userName = QStringLiteral("操作员一");
        // The user may open the page but has both flags false for btnMod and btnDel. The add
        // button stays enabled.
        session->dm().rights.setRows(QStringLiteral("u01"),
                                     {{101, 1, QStringLiteral("mmSpInfo"), true, true},
                                      {10101, 101, QStringLiteral("btnMod"), false, false},
                                      {10102, 101, QStringLiteral("btnDel"), false, false}});
        auto page = shownPage();
        QVERIFY(!page->btnMod->isEnabled() && !page->btnDel->isEnabled() && page->btnAdd->isEnabled());
        // Every batch action is triggered without the right. There is no message, question or
        // dialog, and P1 stays in use with no initials, so neither N11 nor N9 acted.
        for (QAction* a : {page->N9, page->N11, page->N15, page->N16, page->N17, page->N18, page->N3})
            a->trigger();
        QCOMPARE(messageTexts(), QStringList());
        QCOMPARE(prompts->count(Kind::Question), 0);
        QCOMPARE(dialogs->opened.size(), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPSTATE=TRUE AND IMCODE IS NULL"), 1);

        // While a menu is open, items tied to a disabled or hidden button show disabled. N8 and
        // mmDefault do not depend on those buttons.
        page->MoreMenu->popup(QPoint(0, 0));
        QVERIFY(page->N8->isEnabled() && page->mmDefault->isEnabled());
        for (QAction* a : {page->N9, page->N10->menuAction(), page->N11, page->N18})
            QVERIFY(!a->isEnabled());
        page->MoreMenu->hide();
        page->PopupMenu->popup(QPoint(0, 0));
        QVERIFY(page->N1->isEnabled() && page->N5->isEnabled() && page->N6->isEnabled());
        for (QAction* a : {page->N2, page->N3, page->N4}) // N4: its button is hidden
            QVERIFY(!a->isEnabled());
        page->PopupMenu->hide();

        // With the right the same items act.
        session->signInAs(QStringLiteral("admin"), QStringLiteral("管理员"));
        // Signed in as admin, a new page enables the same items. N9 fills the initials, 螺丝 giving
        // LS.
        auto allowed = shownPage();
        allowed->MoreMenu->popup(QPoint(0, 0));
        QVERIFY(allowed->N9->isEnabled() && allowed->N11->isEnabled());
        allowed->MoreMenu->hide();
        allowed->N9->trigger();
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE IMCODE='LS'"), 1);
    }

    // State and class in both modes, and the pinyin initials.
    void batchStateClassAndInitials() {
        addProduct("P1", QStringLiteral("活动扳手"), 1);
        addProduct("P2", QStringLiteral("电线"), 4);
        addProduct("P3", QStringLiteral("开关"), 4);
        // The initials are cleared so that N9 visibly fills them later.
        exec("UPDATE ZLSPINFO SET IMCODE=NULL");
        auto page = shownPage();

        // All rows listed: disable after the question.
        prompts->pushAnswer(true);
        // With all rows listed, N11 disables all three after one question.
        page->N11->trigger();
        QCOMPARE(prompts->last().text, QStringLiteral("已设置成功, 请刷新数据"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPSTATE=FALSE"), 3);

        // Checked rows: nothing checked says so; then enable the checked one.
        page->CheckBox1->click();
        // In batch mode with nothing checked, N15 only asks for a selection. Once P3 is checked,
        // N15 enables P3 alone.
        prompts->clear();
        page->N15->trigger();
        QCOMPARE(messageTexts(), QStringList{"请选择需要操作的商品。"});
        page->DBGrid->dataModel()->setChecked(rowOf(page->DBGrid, "P3"), true);
        prompts->pushAnswer(true);
        page->N15->trigger();
        QCOMPARE(prompts->last().text, QStringLiteral("修改成功，请点击刷新按钮"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPSTATE=TRUE"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPSTATE=TRUE AND SPCODE='P3'"), 1);

        // Class: chosen first; none chosen does nothing; then the listed rows after the question.
        page->CheckBox1->click();
        // With batch selection off and the class dialog closed unchosen, N18 asks nothing and
        // changes nothing.
        dialogs->on<TfrmClassSelect>() = [](TfrmClassSelect& d) {
            d.close();
            return 0;
        };
        prompts->clear();
        page->N18->trigger();
        QCOMPARE(prompts->entries().size(), 0);
        // Choosing 活动扳手 (id 3) and answering yes moves all three listed products to CLASSID 3.
        dialogs->on<TfrmClassSelect>() = choose(QStringLiteral("活动扳手"));
        prompts->pushAnswer(true);
        page->N18->trigger();
        QCOMPARE(messageTexts(),
                 (QStringList{"是否对当前表格中的商品批量设置分类？", "已设置成功, 请刷新数据"}));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE CLASSID=3"), 3);

        prompts->clear();
        // N9 asks no question, only reports success. 活动扳手 gives HDBS, and all three rows get
        // initials.
        page->N9->trigger();
        QCOMPARE(messageTexts(), QStringList{"生成拼音简码成功, 请刷新数据"});
        QCOMPARE(scalar("SELECT IMCODE FROM ZLSPINFO WHERE SPCODE='P1'").toString(), QString("HDBS"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE IMCODE IS NOT NULL AND IMCODE<>''"), 3);

        // Empty list: every operation says so.
        page->tvClass->setCurrentItem(nodeNamed(page->tvClass, QStringLiteral("电料")));
        // 电料 is empty anyway, since every product moved to class 3, and the table is emptied too.
        // Each of the six actions then reports that there are no records.
        exec("DELETE FROM ZLSPINFO");
        page->btnRefresh->click();
        prompts->clear();
        for (QAction* a : {page->N9, page->N11, page->N15, page->N16, page->N17, page->N18})
            a->trigger();
        QCOMPARE(messageTexts(), QStringList(6, QStringLiteral("当前没有商品记录。")));
    }

    // "表格列设置" lists the page's own columns only: "全选" + save shows neither the class ID nor
    // the spare fields and stores no caption for them, also through a saved layout.
    void columnSettingsOfferThePageColumnsOnly() {
        addProduct("P1", QStringLiteral("螺丝"));
        // These are the page's columns in their designed order. The settings dialog must offer
        // exactly these.
        const QStringList designed = {"SPCODE", "SPNAME", "SPPINPAI",  "SPCOLOR",   "SPKG",      "SPSN",
                                      "SPDW",   "SPNOTE", "INPUTDATE", "LASTDATE",  "OPERMAN",   "SPSTATE",
                                      "IMCODE", "SPLOW",  "SPHI",      "SPINPRICE", "SPOUTPRICE"};
        auto shownFields = [](const DataGrid* grid) {
            QStringList out;
            for (int c = 0; c < grid->dataModel()->columnCount(); ++c)
                if (grid->isColumnVisible(c)) out << grid->fieldName(c).toUpper();
            out.sort();
            return out;
        };
        QStringList sorted = designed;
        sorted.sort();
        // This counts the stored captions for CLASSID and the SPFIELD columns. It is taken before
        // and after the save, so saving must add none.
        const QString spare = "SELECT COUNT(*) FROM SYSFIELDINFO WHERE FTABLENAME='ZLSPINFO' AND "
                              "(FFIELDNAME='CLASSID' OR FFIELDNAME STARTING WITH 'SPFIELD')";
        const int spareCaptions = count(spare);
        auto page = shownPage();
        QStringList offered;
        {
            // The handler reads each offered field from the ColField column, selects all, answers
            // yes to saving and returns 1.
            dialogs->on<TfrmSetCol>() = [&](TfrmSetCol& dlg) {
                for (int i = 0; i < dlg.lView->topLevelItemCount(); ++i)
                    offered << dlg.lView->topLevelItem(i)->text(TfrmSetCol::ColField).toUpper();
                dlg.btnSelectAll->click();
                prompts->pushAnswer(true);
                dlg.btnSave->click();
                return 1;
            };
            page->N8->trigger();
            // The handler is cleared so no later TfrmSetCol is driven by this one.
            dialogs->on<TfrmSetCol>() = nullptr;
        }
        QCOMPARE(offered, designed);
        QCOMPARE(shownFields(page->DBGrid), sorted);
        QCOMPARE(count(spare), spareCaptions);
        // A layout that says otherwise (written by an older version) does not bring them back.
        page->close();
        // Closing wrote the layout file. The ini is then edited to mark CLASSID and SPFIELD1
        // visible, and the reopened grid must still show only the designed columns.
        QVERIFY(QFile::exists(GridLayoutFile(session->dm(), "frmZlSp")));
        {
            IniFile ini(GridLayoutFile(session->dm(), "frmZlSp"));
            ini.writeBool("DBGridParams", "CLASSID.Visible", true);
            ini.writeBool("DBGridParams", "SPFIELD1.Visible", true);
        }
        auto again = shownPage();
        QCOMPARE(shownFields(again->DBGrid), sorted);
    }
};

// QTEST_MAIN builds the application and runs the slots in order. The moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstProductsUi)
#include "tst_products_ui.moc"

// The main window and the home page on a real account set: menu entries by name, page slots and
// the tab strip, rights applied to the menu and followed by the home page, the home tab chosen by
// the settings, and the checks after the first paint. Every prompt and dialog is scripted.
#include "app/admin/AdminPages.h"
#include "app/admin/Unit_UserManager.h"
#include "app/bills/BillPages.h"
#include "app/bills/Unit_SXCHBill.h"
#include "app/forms/base/PageRegistry.h"
#include "app/masterdata/MasterDataPages.h"
#include "app/queries/QueryPages.h"
#include "app/shell/ApplicationPages.h"
#include "app/shell/UnitMain.h"
#include "app/shell/Unit_UI.h"
#include "app/statistics/StatisticsPages.h"
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"
#include "support/ProgramFixture.h"
#include "ui/DataGrid.h"
#include "ui/ModalRunner.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <memory>

using cl::ScriptedPrompter;
using Kind = ScriptedPrompter::Kind;

namespace {

// Name of the only account set the fixture creates; every test runs against it, and status panel 0
// must show it after the fixed label.
const QString kSet = QStringLiteral("主窗口账套");
// Exact error text the home page must give for an entry the operator lacks rights to;
// rightsFollowedByHomePage counts only prompts whose kind, text and title all match.
const QString kRefusal = QStringLiteral("没有该功能的操作权限，请在系统管理-操作员选项分配操作权限。");

// A page that counts how often it was made and can refuse to close.
class TestPage : public QWidget {
public:
    // The title becomes the window title, which the main window shows on its tab;
    // pageSlotsAndTabStrip passes one with surrounding spaces and expects the tab text without
    // them.
    TestPage(const QString& title, bool refuse, QWidget* parent) : QWidget(parent), m_refuse(refuse) {
        setWindowTitle(title);
    }

protected:
    // Ignoring the event keeps the page open, so the strip's double click and "关闭所有页面" can be
    // shown to leave such a page in its tab.
    void closeEvent(QCloseEvent* e) override {
        if (m_refuse)
            e->ignore();
        else
            e->accept();
    }

private:
    // Fixed at construction; one page either always refuses or always accepts.
    bool m_refuse;
};

// Tells a reused page from a new one: `made` rises only when the registry actually calls the
// factory. The factory captures `this`, so each counter is declared before its ScopedRegistration
// and outlives it.
struct PageCounter {
    int made = 0;
    // Each returned factory builds a TestPage under the given parent and bumps `made`; `refuse`
    // defaults to letting the page close.
    cl::PageRegistry::PageFactory factory(const QString& title, bool refuse = false) {
        return [this, title, refuse](QWidget* parent) {
            ++made;
            return new TestPage(title, refuse, parent);
        };
    }
};

// Runs one statement on whatever connection cl::dm() holds, so it can only be used after
// initTestCase has installed the session.
void exec(const QString& sql) {
    cl::db::Query q(cl::dm().conn());
    q.exec(sql);
}

// Labels in strip order from index 0, so one comparison checks both which pages are open and their
// order, e.g. {"软件首页", "出库单据管理"} for the home page plus one bill page.
QStringList tabTexts(QTabWidget* tabs) {
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out << tabs->tabText(i);
    return out;
}

} // namespace

// The fixture, session and global data module live for the whole case; init and cleanup reset the
// operator, settings, prompts, dialog runner and close check around each test function.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::ProgramFixture> fx;
    // Connected to kSet once and installed as the global data module; cleanupTestCase removes it
    // from the global before destroying it.
    std::unique_ptr<cl::Tdm> session;
    // Made fresh in init, so messages(), texts() and counts seen by a test hold only that test's
    // prompts.
    std::unique_ptr<ScriptedPrompter> prompts;
    QList<QDialog*> dialogsRun; // dialogs the windows under test ran (only valid during the run)
    // Titles of every dialog the runner intercepted, in the order they ran; init clears it, so a
    // test can compare the exact sequence.
    QStringList dialogTitles;
    // Chooses the result of each intercepted dialog while it is open; when empty, every dialog is
    // rejected.
    std::function<int(QDialog&)> onDialog;
    // Kept alive as long as the window from makeMain, so its dialogs are intercepted; cleanup
    // drops it before the next test.
    std::unique_ptr<cl::ScopedDialogRunner> runner;

    // Installs a fresh dialog runner before constructing TfrmMain, so dialogs raised during
    // construction or the first paint are captured too. The lambda reads onDialog each time a
    // dialog runs, so it uses the test's current handler and captured locals.
    std::unique_ptr<TfrmMain> makeMain() {
        runner.reset(); // the scopes nest: the old one goes before the new one comes
        runner = std::make_unique<cl::ScopedDialogRunner>([this](QDialog& d) {
            dialogTitles << d.windowTitle();
            return onDialog ? onDialog(d) : int(QDialog::Rejected);
        });
        return std::make_unique<TfrmMain>();
    }

private Q_SLOTS:
    // The local prompter exists only while the account set is created and connected, so any prompt
    // raised during that setup is scripted. QVERIFY2 aborts the whole case with the connect
    // outcome's message if the connection fails.
    void initTestCase() {
        ScriptedPrompter quiet;
        fx = std::make_unique<cltest::ProgramFixture>();
        fx->addAccountSet(kSet);
        session = std::make_unique<cl::Tdm>(fx->dir());
        const cl::ConnectOutcome o = session->connect(cl::sysset::DbTypeLocal, kSet, QString());
        QVERIFY2(o.ok(), qPrintable(o.message));
        // From here cl::dm() is this session, which exec, the main window and every page read.
        cl::setDm(session.get());
    }
    // Reverse order of setup: the global is cleared first so nothing reaches the session once it
    // is freed.
    void cleanupTestCase() {
        cl::setDm(nullptr);
        session.reset();
        fx.reset();
    }
    // Each test starts as the admin operator. Both first-paint checks are off, so no dialog
    // appears after the first paint unless a test turns one on, and the home page opens on tab
    // setting 1.
    void init() {
        prompts = std::make_unique<ScriptedPrompter>();
        cl::Tdm& d = cl::dm();
        d.userCode = QStringLiteral("admin");
        d.userName = QStringLiteral("系统管理员");
        // The same call is repeated at the end of rightsFollowedByHomePage to return the admin to
        // this state.
        d.rights.setRows(d.userCode, {});
        d.settings().helpTip = false;
        d.settings().iShowWarning = false;
        d.settings().iDefaultUI = 1;
        dialogTitles.clear();
        onDialog = nullptr;
    }
    // The close check is cleared here because tests install lambdas that capture their own locals
    // by reference; a later close must not call into a finished test's stack.
    void cleanup() {
        runner.reset();
        cl::PageRegistry::instance().setCloseCheck({});
        prompts.reset();
    }

    // Rights are granted by entry name, so every entry must carry its name exactly.
    void menuEntries_data() {
        // One row per entry: the action's object name and its exact caption.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        const char* const rows[][2] = {
            {"mmSysSet", "系统参数设置"},
            {"mmOperMan", "操作员管理"},
            {"mmModWenTi", "修改密码提示问题"},
            {"mmModPas", "修改我的登陆密码"},
            {"mmBackup", "备份当前账套"},
            {"mmRest", "恢复旧的账套"},
            {"mmSQL", "SQL脚本维护工具"},
            {"mmClean", "清除系统数据"},
            {"mmClose", "关闭所有页面"},
            {"N9", "重启软件"},
            {"mmLock", "锁定系统"},
            {"mmOut", "退出系统"},
            {"mmSpInfo", "商品资料管理"},
            {"mmCustom", "客户资料管理"},
            {"mmEmp", "员工资料管理"},
            {"mmCkInfo", "仓库设置管理"},
            {"mmColor", "商品颜色管理"},
            {"mmPinPai", "商品品牌管理"},
            {"mmSpKG", "规格型号管理"},
            {"mmDW", "计量单位管理"},
            {"mmMoneyType", "结算方式管理"},
            {"mmOutType", "出库类型管理"},
            {"mmInType", "入库类型管理"},
            {"mmCKJH", "入库单据管理"},
            {"mmSXCH", "出库单据管理"},
            {"mmCKPD", "仓库盘点管理"},
            {"mmCKDB", "仓库调货管理"},
            {"mmViewStock", "查看商品库存"},
            {"mmJXCSUM", "进出存汇总表"},
            {"mmJXCDetail", "库存出入明细表"},
            {"mmInOutDetailByUnit", "往来单位出入明细"},
            {"mmSXCHDetail", "出库单明细表"},
            {"mmCKJHDetail", "入库单明细表"},
            {"mmKCPDDetail", "仓库盘点明细表"},
            {"mmCKDBDetail", "仓库调货明细表"},
            {"mmCKCount", "入库单据统计"},
            {"mmXSCount", "出库单据统计"},
            {"mmYs", "应收款项统计"},
            {"mmYf", "应付款项统计"},
            {"mmSpLR", "出库商品利润明细"},
            {"mmBillLR", "整张出库单利润统计"},
            {"mmDaySaleReport", "每日商品出库统计"},
            {"N5", "按整单统计"},
            {"N6", "按商品统计"},
            {"mmMonthSaleReport", "每月商品出库统计"},
            {"N10", "按整单统计"},
            {"N13", "按商品统计"},
            {"mmYearSaleReport", "年终商品出库统计"},
            {"N19", "按整单统计"},
            {"N21", "按商品统计"},
            {"mmkhsum", "按往来单位统计出库"},
            {"mmEmpSum", "按经手人统计出库"},
            {"mmHelp", "操作说明"},
            {"mmAbout", "关于..."},
        };
        // The object name doubles as the row tag. Captions are UTF-8 literals, so repeated
        // captions such as "按整单统计" stay separate rows under different names.
        for (const auto& r : rows)
            QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromUtf8(r[1]);
    }
    void menuEntries() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        auto w = makeMain();
        // Recursive search under the menu bar by object name; only the first match's caption is
        // compared.
        const QList<QAction*> found = w->menuBar()->findChildren<QAction*>(name);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        QCOMPARE(found.first()->text(), caption);
    }

    // The folders register their windows under typed keys; the menu and the rights tables keep the
    // names. Every entry of the menu, other than the shell's own commands, must reach a window by
    // the name it carries.
    void everyEntryReachesAWindow() {
        auto w = makeMain();
        // These commands are handled by the main window itself and have no registry entry.
        const QStringList shellCommands{"mmClose", "N9", "mmOut", "mmHelp", "mmAbout"};
        QStringList unreachable;
        for (QAction* a : w->menuBar()->findChildren<QAction*>()) {
            const QString name = a->objectName();
            // Skips unnamed actions, separators and actions that only open a submenu; the
            // submenu's own entries are still visited by the loop.
            if (name.isEmpty() || a->isSeparator() || a->menu<QMenu*>() || shellCommands.contains(name))
                continue;
            // Every unreachable name is collected before asserting, so one failure lists all of
            // them.
            if (!cl::PageRegistry::instance().named(name)) unreachable << name;
        }
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(QStringLiteral(", "))));
    }

    // Every form module the account set grants rights to has its menu entry under that name.
    void everyRightsModuleHasAnEntry() {
        auto w = makeMain();
        // Only modules marked as forms are expected to have menu entries.
        const cl::db::RowSet rs = cl::db::Query::select(
            cl::dm().conn(), QStringLiteral("SELECT MODULEENNAME FROM ZLFUNMODULE WHERE IFFORM = 1"));
        // The lower bound keeps an empty or truncated table from passing the loop below vacuously.
        QVERIFY(rs.rows.size() >= 40);
        for (const auto& row : rs.rows) {
            // Trimmed so that padding in the stored name does not fail the lookup by object name.
            const QString name = row.value(0).toString().trimmed();
            QVERIFY2(!w->menuBar()->findChildren<QAction*>(name).isEmpty(), qPrintable(name));
        }
    }

    void titleAndStatusPanels() {
        auto w = makeMain();
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("澄岚库存管理软件 ")));
        // The version is the project's (CMakeLists.txt): 1.0.0 shows as 1.0 and 1.0.0.0.
        // A new account set has no company details yet.
        QCOMPARE(w->windowTitle(), QStringLiteral("澄岚库存管理软件 1.0 - 【】"));
        // version2 gives two parts and version4 four, both from the same project version.
        QCOMPARE(TfrmMain::version2(), QStringLiteral("1.0"));
        QCOMPARE(TfrmMain::version4(), QStringLiteral("1.0.0.0"));
        // Panels 0, 1, 4 and 5 are checked; the operator panel shows the code in brackets followed
        // by the name set in init.
        QCOMPARE(w->statusPanel(0)->text(), QStringLiteral("当前帐套：") + kSet);
        QCOMPARE(w->statusPanel(1)->text(), QStringLiteral("操作员：[admin]系统管理员"));
        QCOMPARE(w->statusPanel(4)->text(), QStringLiteral("程序版本：1.0.0.0"));
        // Matches the local database type used to connect in initTestCase.
        QCOMPARE(w->statusPanel(5)->text(), QStringLiteral("单机版"));
        QCOMPARE(w->homePage()->windowTitle(), QStringLiteral("软件首页"));

        // A company name saved in a window of the menu shows in the title at once.
        cl::ScopedRegistration saveName(cl::SysSetEntry, cl::PageRegistry::Action([](QWidget*) {
                                            cl::CompanyInfo c = cl::dm().company();
                                            c.name = QStringLiteral("澄岚商行");
                                            cl::dm().setCompany(c);
                                        }));
        w->runMenuEntry(QStringLiteral("mmSysSet"));
        QCOMPARE(w->windowTitle(), QStringLiteral("澄岚库存管理软件 1.0 - 【澄岚商行】"));
        // Restores an empty company so later tests see the title with empty brackets again.
        cl::dm().setCompany(cl::CompanyInfo());
    }

    // One slot per kind, the strip shown only beside the home page, closing from the strip and
    // the menu, and pages that refuse to close.
    void pageSlotsAndTabStrip() {
        // `stays` builds pages that refuse to close; the other two close normally.
        PageCounter out, in, stays;
        // The title's surrounding spaces are there to show the tab text is trimmed (see the
        // comparison after the second trigger).
        cl::ScopedRegistration r1(cl::OutboundBillEntry, out.factory(QStringLiteral("  出库单据管理 ")));
        cl::ScopedRegistration r2(cl::InboundBillEntry, in.factory(QStringLiteral("入库单据管理")));
        cl::ScopedRegistration r3(cl::StockTakeBillEntry,
                                  stays.factory(QStringLiteral("仓库盘点管理"), true));
        auto w = makeMain();
        // Visibility checks on the strip only mean something once the window is shown.
        w->show();
        QTabBar* strip = w->MainPage->tabBar();
        QCOMPARE(w->MainPage->count(), 1);
        // With only the home page open, the strip is hidden.
        QVERIFY(!strip->isVisible());

        // Triggering the same entry twice must reuse its slot, so the factory runs once.
        w->menuEntry(QStringLiteral("mmSXCH"))->trigger();
        w->menuEntry(QStringLiteral("mmSXCH"))->trigger();
        QCOMPARE(out.made, 1);
        QCOMPARE(tabTexts(w->MainPage), QStringList({"软件首页", "出库单据管理"}));
        QVERIFY(strip->isVisible());

        // The home button reaches the same slot.
        w->homePage()->findChild<QToolButton*>(QStringLiteral("btnStockCKJH"))->click();
        QCOMPARE(in.made, 1);
        QCOMPARE(w->MainPage->currentWidget(), w->page(QStringLiteral("mmCKJH")));
        w->homePage()->findChild<QToolButton*>(QStringLiteral("btnStockSXCH"))->click();
        QCOMPARE(out.made, 1);
        QCOMPARE(w->MainPage->currentWidget(), w->page(QStringLiteral("mmSXCH")));

        // A double click on the strip closes the active page; the tab before it becomes active.
        w->MainPage->setCurrentWidget(w->page(QStringLiteral("mmCKJH")));
        // Tabs are home, outbound, inbound; closing the current inbound tab at index 2 leaves
        // index 1, the outbound page, current.
        QTest::mouseDClick(strip, Qt::LeftButton, {}, strip->tabRect(strip->currentIndex()).center());
        QCOMPARE(tabTexts(w->MainPage), QStringList({"软件首页", "出库单据管理"}));
        QVERIFY(w->page(QStringLiteral("mmCKJH")) == nullptr);
        QCOMPARE(w->MainPage->currentWidget(), w->page(QStringLiteral("mmSXCH")));

        // A page that closes itself frees its slot; asking again makes a new one.
        QPointer<QWidget> first = w->page(QStringLiteral("mmSXCH"));
        first->close();
        QCOMPARE(w->MainPage->count(), 1);
        QVERIFY(!strip->isVisible());
        QTRY_VERIFY(first.isNull());
        // A second factory call proves the freed slot was not kept.
        w->runMenuEntry(QStringLiteral("mmSXCH"));
        QCOMPARE(out.made, 2);

        // "关闭所有页面" leaves the home page and a page that refuses.
        w->runMenuEntry(QStringLiteral("mmCKJH"));
        // Home, outbound, inbound and the refusing stock-take page make four tabs.
        w->runMenuEntry(QStringLiteral("mmCKPD"));
        QCOMPARE(w->MainPage->count(), 4);
        w->menuEntry(QStringLiteral("mmClose"))->trigger();
        QCOMPARE(tabTexts(w->MainPage), QStringList({"软件首页", "仓库盘点管理"}));
        QVERIFY(strip->isVisible());
        // Unlike "关闭所有页面", CloseMPISheet removes the refusing page as well, leaving only the home
        // page and a hidden strip.
        w->CloseMPISheet(w->page(QStringLiteral("mmCKPD")));
        QCOMPARE(w->MainPage->count(), 1);
        QVERIFY(!strip->isVisible());

        // The home page refuses the strip's double click and "关闭所有页面".
        w->menuEntry(QStringLiteral("mmClose"))->trigger();
        // With only the home page left, neither command removes it, and neither shows any message.
        QTest::mouseDClick(strip, Qt::LeftButton);
        QCOMPARE(w->MainPage->count(), 1);
        QCOMPARE(w->MainPage->widget(0), static_cast<QWidget*>(w->homePage()));
        QCOMPARE(prompts->messages().size(), 0);
    }

    // The operator manager is a page of its own kind; its "退出" gives its slot back.
    void operatorManagerPage() {
        auto w = makeMain();
        w->show();
        w->homePage()->findChild<QToolButton*>(QStringLiteral("btnSysOperMan"))->click();
        // The cast confirms the real operator manager page is opened for this entry, not a test
        // page.
        auto* manager = qobject_cast<TfrmUserManager*>(w->page(QStringLiteral("mmOperMan")));
        QVERIFY(manager);
        QCOMPARE(tabTexts(w->MainPage), QStringList({"软件首页", "操作员权限管理"}));
        // Its exit button frees the slot: only the home page remains and page() returns null.
        manager->btnExit->click();
        QCOMPARE(w->MainPage->count(), 1);
        QVERIFY(!w->page(QStringLiteral("mmOperMan")));
        QCOMPARE(prompts->messages().size(), 0);
    }

    // Three rows have no window registered for their entry; the last one's action throws, and its
    // message must be the common prefix followed by the error's own text.
    void entriesWithoutWindowSayWhy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fromHome");
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral("打开窗体失败。该功能尚未提供。");
        QTest::newRow("menu page") << "mmCKDB" << false << missing;
        QTest::newRow("menu dialog") << "mmColor" << false << missing;
        // The home button has no menu entry of its own, so its enabled check uses mmBackup, the
        // entry of the same kind.
        QTest::newRow("home button") << "btnSysBackup" << true << missing;
        QTest::newRow("failing window") << "mmSysSet" << false << QStringLiteral("打开窗体失败。连接已断开");
    }
    void entriesWithoutWindowSayWhy() {
        QFETCH(QString, name);
        QFETCH(bool, fromHome);
        QFETCH(QString, message);
        // A registration with only a key leaves that entry without a window while the scope lasts.
        cl::ScopedRegistration none1(cl::TransferBillEntry), none2(cl::ColorListEntry),
            none3(cl::BackupEntry);
        // Throwing a database error from the action shows that the main window catches it and
        // reports it instead of letting it escape the trigger.
        cl::ScopedRegistration failing(cl::SysSetEntry, cl::PageRegistry::Action([](QWidget*) {
                                           throw cl::db::DbError(QStringLiteral("连接已断开"));
                                       }));
        auto w = makeMain();
        if (fromHome)
            w->homePage()->findChild<QToolButton*>(name)->click();
        else
            w->menuEntry(name)->trigger();
        // Exactly one error prompt, with the common error title, and no tab is added.
        QCOMPARE(prompts->messages().size(), 1);
        QCOMPARE(prompts->last().kind, Kind::Error);
        QCOMPARE(prompts->last().text, message);
        QCOMPARE(prompts->last().title, QStringLiteral("错误提示"));
        QCOMPARE(w->MainPage->count(), 1);
        // A failed open does not disable the entry; it can be tried again.
        QVERIFY(w->menuEntry(fromHome ? QStringLiteral("mmBackup") : name)->isEnabled());
    }

    // An operator's rights disable menu entries; the home page refuses them and runs the others.
    void rightsFollowedByHomePage() {
        cl::Tdm& d = cl::dm();
        // Clears any u01 rows first so the insert below cannot duplicate them.
        exec(QStringLiteral("DELETE FROM ZLUSERMODULE WHERE USERCODE = 'u01'"));
        // Copies every module for u01, with CANPOP 0 for three modules and 1 for all others, so
        // only stock view, receivables and daily sales are refused.
        exec(QStringLiteral(
            "INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, IFFORM, CANPOP) "
            "SELECT 'u01', MAINKEY, UPKEY, MODULEENNAME, IFFORM, "
            "CASE WHEN MODULEENNAME IN ('mmViewStock', 'mmYs', 'mmDaySaleReport') THEN 0 ELSE 1 END "
            "FROM ZLFUNMODULE"));
        // Set before the window is made; the enabled states read straight after construction
        // already reflect u01's rows.
        d.userCode = QStringLiteral("u01");
        PageCounter stock, monthly;
        // Counted factories show that a refused entry never reaches its window (stock.made stays
        // 0) and that an allowed one does.
        cl::ScopedRegistration r1(cl::ViewStockPage, stock.factory(QStringLiteral("库存查看")));
        cl::ScopedRegistration r2(cl::MonthSalePage, monthly.factory(QStringLiteral("每月商品出库统计")));
        auto w = makeMain();
        w->show();
        QVERIFY(!w->menuEntry(QStringLiteral("mmViewStock"))->isEnabled());
        QVERIFY(!w->menuEntry(QStringLiteral("mmDaySaleReport"))->isEnabled());
        QVERIFY(w->menuEntry(QStringLiteral("mmSXCH"))->isEnabled());
        QVERIFY(w->menuEntry(QStringLiteral("mmMonthSaleReport"))->isEnabled());

        TfrmUI* home = w->homePage();
        // Recounts on each call, so it can be compared before and after the allowed report.
        const auto refusals = [&] {
            int n = 0;
            for (const auto& e : prompts->messages())
                if (e.kind == Kind::Error && e.text == kRefusal && e.title == QStringLiteral("错误提示")) ++n;
            return n;
        };
        // Five refused requests: two stock-view buttons, the receivables button and report rows 11
        // and 6, so five refusals are expected and no tab is opened.
        home->findChild<QToolButton*>(QStringLiteral("btnStockViewStock"))->click();
        home->findChild<QToolButton*>(QStringLiteral("btnQuickViewStock"))->click();
        home->findChild<QToolButton*>(QStringLiteral("btnQuickYs"))->click();
        home->runReportRow(11); // 应收款项统计报表
        home->runReportRow(6);  // 每日商品出库统计: the popup stays closed
        QCOMPARE(refusals(), 5);
        QVERIFY(!home->popSale->isVisible());
        QCOMPARE(stock.made, 0);
        QCOMPARE(w->MainPage->count(), 1);

        // An allowed period report offers its two kinds and opens the chosen one.
        const QListWidgetItem* row7 = home->lstReport->item(7);
        QCOMPARE(row7->text(), QStringLiteral("每月商品出库统计"));
        // An allowed period report shows the popup of its two kinds; picking one opens that page
        // and makes its tab current.
        home->runReportRow(7);
        QVERIFY(home->popSale->isVisible());
        home->popSale->findChild<QAction*>(QStringLiteral("popSaleByProduct"))->trigger();
        home->popSale->hide();
        QCOMPARE(monthly.made, 1);
        QCOMPARE(w->MainPage->tabText(w->MainPage->currentIndex()), QStringLiteral("每月商品出库统计"));
        // Still five: the allowed report added no refusal.
        QCOMPARE(refusals(), 5);

        // Restores the admin and removes u01's rows so later tests see the state set up by init.
        d.userCode = QStringLiteral("admin");
        d.rights.setRows(d.userCode, {});
        exec(QStringLiteral("DELETE FROM ZLUSERMODULE WHERE USERCODE = 'u01'"));
    }

    // Settings 0 to 3 choose the four home tabs in order; anything outside that range, below or
    // above, falls back to the same tab as 1.
    void homeTabFromSetting_data() {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("tab");
        QTest::newRow("negative") << -1 << "基础信息";
        QTest::newRow("0") << 0 << "快速入门";
        QTest::newRow("1") << 1 << "基础信息";
        QTest::newRow("2") << 2 << "库存管理";
        QTest::newRow("3") << 3 << "系统管理";
        QTest::newRow("4") << 4 << "基础信息";
        QTest::newRow("7") << 7 << "基础信息";
    }
    void homeTabFromSetting() {
        QFETCH(int, setting);
        QFETCH(QString, tab);
        // Set before the window is made, since the home page's current tab is read right after
        // construction.
        cl::dm().settings().iDefaultUI = setting;
        auto w = makeMain();
        QTabWidget* tabs = w->homePage()->pcUI;
        QCOMPARE(tabs->tabText(tabs->currentIndex()), tab);
    }

    void startTipsOnce_data() {
        QTest::addColumn<bool>("tick");
        QTest::newRow("ticked") << true;
        QTest::newRow("not ticked") << false;
    }
    void startTipsOnce() {
        QFETCH(bool, tick);
        cl::Tdm& d = cl::dm();
        // The file value is forced to true first so the final read can tell whether the window
        // wrote false back; the in-memory flag is turned on as well.
        QVERIFY(d.ini().writeBool(cl::sysset::SectionSys, cl::sysset::HelpTip, true));
        d.settings().helpTip = true;
        QStringList labels;
        // Collects every label the dialog shows, then ticks or clears the check box only if the
        // dialog has the expected one; any other dialog is rejected.
        onDialog = [&](QDialog& dlg) {
            for (const QLabel* l : dlg.findChildren<QLabel*>())
                labels << l->text();
            auto* box = dlg.findChild<QCheckBox*>();
            if (!box || box->text() != QStringLiteral("以后不再提示这个窗口")) return int(QDialog::Rejected);
            box->setChecked(tick);
            return int(QDialog::Accepted);
        };
        auto w = makeMain();
        w->show();
        // The tips dialog comes after the first paint, so the event loop is run until the window
        // reports it.
        QTRY_VERIFY(w->firstPaintDone());
        QCOMPARE(dialogTitles, QStringList({"提示"}));
        for (const char* step : {"第一步：设置好 基础资料", "第二步：录出入库单据", "第三步：自动生成统计表",
                                 "第四步：其它项设置"})
            QVERIFY2(labels.contains(QString::fromUtf8(step)), step);
        // The in-memory flag is cleared either way; the file keeps the opposite of the tick, so a
        // ticked box writes false and an unticked one leaves true.
        QVERIFY(!d.settings().helpTip);
        // A separate IniFile reads the file from disk rather than the session's copy; the default
        // of true only applies if the key is missing.
        cl::IniFile file(fx->dir().iniFile());
        QCOMPARE(file.readBool(cl::sysset::SectionSys, cl::sysset::HelpTip, true), !tick);

        // Later paints and later windows of this run do not show it again.
        w->repaint();
        // A repaint, a direct call to the first-paint step and a second window must all leave the
        // single dialog as it was, because the flag is now off for this run.
        w->afterFirstPaint();
        auto again = makeMain();
        again->show();
        QTRY_VERIFY(again->firstPaintDone());
        QCOMPARE(dialogTitles.size(), 1);
        QCOMPARE(prompts->messages().size(), 0);
    }

    void stockWarningAfterFirstPaint() {
        cl::Tdm& d = cl::dm();
        // Both tables are emptied so S1 is the only product with stock.
        exec(QStringLiteral("DELETE FROM STOCKINFO"));
        exec(QStringLiteral("DELETE FROM ZLSPINFO"));
        // S1 has a lower limit of 10 and SPHI 0; with 12 in stock the first window shows no
        // warning, so this upper limit does not count as exceeded.
        exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPLOW, SPHI) VALUES ('S1', "
                            "'螺丝', TRUE, 10, 0)"));
        exec(QStringLiteral(
            "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES ('主仓', 'S1', '螺丝', 12)"));

        // Nothing outside its limits: no window, and the check is not offered again.
        d.settings().iShowWarning = true;
        {
            auto w = makeMain();
            w->show();
            QTRY_VERIFY(w->firstPaintDone());
            QVERIFY(dialogTitles.isEmpty());
            QVERIFY(!d.settings().iShowWarning);
        }

        // 4 is below the lower limit of 10, so the warning grid must hold exactly one row, S1's.
        exec(QStringLiteral("UPDATE STOCKINFO SET SPQTY = 4 WHERE SPCODE = 'S1'"));
        d.settings().iShowWarning = true;
        int rows = -1;
        QString cell;
        // Reads the grid's row count and column 2 of the first row, which holds the product name.
        onDialog = [&](QDialog& dlg) {
            if (auto* grid = dlg.findChild<cl::DataGrid*>()) {
                rows = grid->dataModel()->rowCount();
                if (rows > 0) cell = grid->dataModel()->displayText(0, 2);
            }
            return int(QDialog::Rejected);
        };
        {
            auto w = makeMain();
            w->show();
            QTRY_VERIFY(w->firstPaintDone());
        }
        QCOMPARE(dialogTitles, QStringList({"库存警报簿"}));
        QCOMPARE(rows, 1);
        QCOMPARE(cell, QStringLiteral("螺丝"));

        // A registered warning window takes the stand-in's place.
        int shown = 0;
        // A registered warning window is used instead of the built-in dialog: its action runs once
        // and dialogTitles gains nothing.
        cl::ScopedRegistration own(cl::StockWarningWindow,
                                   cl::PageRegistry::Action([&](QWidget*) { ++shown; }));
        d.settings().iShowWarning = true;
        {
            auto w = makeMain();
            w->show();
            QTRY_VERIFY(w->firstPaintDone());
        }
        QCOMPARE(shown, 1);
        QCOMPARE(dialogTitles.size(), 1);
        // Empties both tables again for later tests.
        exec(QStringLiteral("DELETE FROM STOCKINFO"));
        exec(QStringLiteral("DELETE FROM ZLSPINFO"));
    }

    // Restart and exit go through the exit check; a refused exit keeps everything open.
    // "操作说明" and the home page's link open the manual shipped in the program's folder; when
    // nothing can show it the user is told where it is.
    void manualShippedAndOpened() {
        // The manual must exist as a file at the path the main window uses and mention each listed
        // topic.
        const QString file = TfrmMain::manualFile();
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        for (const char* topic : {"账套文件管理", "登录", "软件首页", "商品资料管理", "往来单位",
                                  "员工资料管理", "仓库设置管理", "计量单位", "操作员管理", "导出"})
            QVERIFY2(html.contains(QString::fromUtf8(topic)), topic);

        auto w = makeMain();
        // The help entry asks to open the manual's file URL and shows no message when that works.
        w->runMenuEntry(QStringLiteral("mmHelp"));
        QCOMPARE(prompts->texts(Kind::OpenUrl), QStringList{QUrl::fromLocalFile(file).toString()});
        QVERIFY(prompts->messages().isEmpty());

        prompts->clear();
        // When the URL cannot be opened, one attempt is still made, followed by an error whose
        // text contains the path in native separators.
        prompts->setUrlsOpen(false);
        w->runMenuEntry(QStringLiteral("mmHelp"));
        QCOMPARE(prompts->count(Kind::OpenUrl), 1);
        QCOMPARE(prompts->last().kind, Kind::Error);
        QVERIFY2(prompts->last().text.contains(QDir::toNativeSeparators(file)),
                 qPrintable(prompts->last().text));
    }

    void restartAndExit() {
        PageCounter pages;
        cl::ScopedRegistration r(cl::OutboundBillEntry, pages.factory(QStringLiteral("出库单据管理")));
        bool allow = false;
        int asked = 0;
        // Counts how often leaving the program asks the pages; `allow` decides the answer.
        cl::PageRegistry::instance().setCloseCheck([&](QWidget*) {
            ++asked;
            return allow;
        });
        auto w = makeMain();
        w->show();
        w->runMenuEntry(QStringLiteral("mmSXCH"));
        // With the check refusing, restart leaves the window shown, no restart flagged and both
        // tabs open.
        w->menuEntry(QStringLiteral("N9"))->trigger();
        QCOMPARE(asked, 1);
        QVERIFY(w->isVisible());
        QVERIFY(!w->restartRequested());
        QCOMPARE(w->MainPage->count(), 2);

        // Exit goes through the same check and is refused the same way.
        w->menuEntry(QStringLiteral("mmOut"))->trigger();
        QCOMPARE(asked, 2);
        QVERIFY(w->isVisible());

        allow = true;
        // Once allowed, restart hides the window, records the request and closes every page except
        // the home page.
        w->menuEntry(QStringLiteral("N9"))->trigger();
        QCOMPARE(asked, 3);
        QVERIFY(!w->isVisible());
        QVERIFY(w->restartRequested());
        QCOMPARE(w->MainPage->count(), 1); // every page was asked to close; the home page stays
    }

    // A bill with a typed line open over the main window: leaving the program and "关闭所有页面"
    // ask about it first; 取消 keeps everything open (the exit dialog is not even shown), 否
    // lets the program end.
    void unsavedBillStopsTheExit() {
        PageCounter pages;
        cl::ScopedRegistration r(cl::OutboundBillEntry, pages.factory(QStringLiteral("出库单据管理")));
        int asked = 0;
        // Always allows, so any stop comes from the bill's own question; `asked` shows whether the
        // exit got as far as this check.
        cl::PageRegistry::instance().setCloseCheck([&](QWidget*) {
            ++asked;
            return true;
        });
        auto w = makeMain();
        w->show();
        w->runMenuEntry(QStringLiteral("mmSXCH"));
        // The bill is a child of the main window, not a tab; typing a product code on row 0 gives
        // it an unsaved line.
        auto* bill = new TfrmSXCHBill(w.get());
        QVERIFY(bill->openNew());
        bill->show();
        bill->strGrid->setCell(0, 1, QStringLiteral("P1"));

        // Each pushed choice answers one unsaved-bill question. Cancel on "关闭所有页面" keeps the bill
        // and both tabs.
        prompts->pushChoice(cl::Choice::Cancel);
        w->menuEntry(QStringLiteral("mmClose"))->trigger();
        QVERIFY(bill->isVisible());
        QCOMPARE(w->MainPage->count(), 2);

        prompts->pushChoice(cl::Choice::Cancel);
        // close() returns false while the bill's question is cancelled; asked stays 0 because the
        // exit check is never reached.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY(bill->isVisible());
        QCOMPARE(asked, 0);

        // No lets the close go on: the bill is hidden, the exit check runs once and only the home
        // page remains.
        prompts->pushChoice(cl::Choice::No);
        QVERIFY(w->close());
        QVERIFY(!bill->isVisible());
        QCOMPARE(asked, 1);
        QCOMPARE(w->MainPage->count(), 1);
        // Three questions, one per pushed choice, all with the bill's unsaved text; none went
        // unscripted.
        QCOMPARE(prompts->texts(Kind::Question), QStringList(3, TfrmBaseBillForm::UnsavedText));
        QCOMPARE(prompts->unscriptedCount(), 0);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

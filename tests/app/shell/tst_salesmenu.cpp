// The period sales pages reached as an operator reaches them: the two kinds under each period
// entry of the "统计报表" menu, and the home page's report list with its popup, each opening the
// page of its kind in the main window's page strip (once per kind).
#include "app/shell/UnitMain.h"
#include "app/shell/Unit_UI.h"
#include "app/statistics/UnitBaseSaleReport.h"
#include "core/ScriptedPrompter.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QtTest>
#include <memory>

class TestSalesMenu : public QObject, cltest::WindowTest<> {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(openSession(QStringLiteral("销售菜单")));
    }
    void cleanupTestCase() { closeSession(); }
    void init() { beginTest(); }
    void cleanup() { endTest(); }

    void menuAndReportListOpenThePages() {
        TfrmMain w;
        w.show();
        const struct {
            const char* entry;
            const char* className;
            const char* title;
        } entries[] = {
            {"N5", "TfrmDaySaleBill", "每日商品送货统计"},    {"N6", "TfrmDaySale", "每日商品出库统计"},
            {"N10", "TfrmMonthSaleBill", "每月商品送货统计"}, {"N13", "TfrmMonthSale", "每月商品出库统计"},
            {"N19", "TfrmYearSaleBill", "年终销售报表"},      {"N21", "TfrmYearSale", "年终出库报表"}};
        for (const auto& e : entries) {
            w.menuEntry(QLatin1String(e.entry))->trigger();
            QWidget* page = w.MainPage->currentWidget();
            QVERIFY2(page && QLatin1String(page->metaObject()->className()) == QLatin1String(e.className),
                     e.entry);
            QCOMPARE(w.MainPage->tabText(w.MainPage->currentIndex()), QString::fromUtf8(e.title));
        }
        QCOMPARE(w.MainPage->count(), 7); // the home page and six pages

        // The report list: row 6 (daily) by whole bill goes to the open daily whole-bill page,
        // row 8 (yearly) by product to the yearly product page; no page opens twice.
        TfrmUI* home = w.homePage();
        home->runReportRow(6);
        home->popSale->findChild<QAction*>(QStringLiteral("popSaleByBill"))->trigger();
        home->popSale->hide();
        QCOMPARE(QLatin1String(w.MainPage->currentWidget()->metaObject()->className()),
                 QLatin1String("TfrmDaySaleBill"));
        home->runReportRow(8);
        home->popSale->findChild<QAction*>(QStringLiteral("popSaleByProduct"))->trigger();
        home->popSale->hide();
        QCOMPARE(QLatin1String(w.MainPage->currentWidget()->metaObject()->className()),
                 QLatin1String("TfrmYearSale"));
        QCOMPARE(w.MainPage->count(), 7);
        QVERIFY2(prompts->messages().isEmpty(), qPrintable(prompts->messages().value(0).text));
    }
};

QTEST_MAIN(TestSalesMenu)
#include "tst_salesmenu.moc"

// The count, summary, receivable, payable and profit pages are reached the way an operator reaches
// them: from their main-menu entries, from the quick-start buttons "应收款查询", "应付款查询" and
// "查利润", and from the report list of the home page's stock tab; each opens once as its own tab.
#include "app/shell/UnitMain.h"
#include "app/shell/Unit_UI.h"
#include "app/statistics/AccountPageBase.h"
#include "core/ScriptedPrompter.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

class TestAccountEntries : public QObject, cltest::WindowTest<> {
    Q_OBJECT

    static QString currentTab(TfrmMain& w) { return w.MainPage->tabText(w.MainPage->currentIndex()); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(openSession(QStringLiteral("统计入口")));
    }
    void cleanupTestCase() { closeSession(); }
    void init() { beginTest(); }
    void cleanup() { endTest(); }

    void menuEntries_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("tab");
        QTest::newRow("mmXSCount") << "mmXSCount"
                                   << "出库单统计报表";
        QTest::newRow("mmCKCount") << "mmCKCount"
                                   << "入库单统计表";
        QTest::newRow("mmkhsum") << "mmkhsum"
                                 << "按往来单位统计出库";
        QTest::newRow("mmEmpSum") << "mmEmpSum"
                                  << "按经手人统计报表";
        QTest::newRow("mmYs") << "mmYs"
                              << "应收款统计";
        QTest::newRow("mmYf") << "mmYf"
                              << "应付款统计";
        QTest::newRow("mmSpLR") << "mmSpLR"
                                << "商品利润明细";
        QTest::newRow("mmBillLR") << "mmBillLR"
                                  << "整张出库单利润统计";
    }
    void menuEntries() {
        QFETCH(QString, entry);
        QFETCH(QString, tab);
        TfrmMain w;
        w.show();
        w.menuEntry(entry)->trigger();
        QCOMPARE(currentTab(w), tab);
        QVERIFY(qobject_cast<TfrmAccountQueryPage*>(w.page(entry)));
        w.menuEntry(entry)->trigger(); // a second choice only brings it to the front
        QCOMPARE(w.MainPage->count(), 2);
        QVERIFY2(prompts->messages().isEmpty(), qPrintable(prompts->messages().value(0).text));
    }

    void homePage() {
        TfrmMain w;
        w.show();
        TfrmUI* home = w.homePage();
        const std::pair<const char*, const char*> buttons[] = {
            {"btnQuickYs", "应收款统计"}, {"btnQuickYf", "应付款统计"}, {"btnQuickSpLR", "商品利润明细"}};
        for (const auto& [button, tab] : buttons) {
            home->findChild<QToolButton*>(QLatin1String(button))->click();
            QCOMPARE(currentTab(w), QString::fromUtf8(tab));
        }
        const std::pair<int, const char*> rows[] = {{2, "入库单统计表"},       {3, "出库单统计报表"},
                                                    {4, "商品利润明细"},       {5, "整张出库单利润统计"},
                                                    {9, "按往来单位统计出库"}, {10, "按经手人统计报表"},
                                                    {11, "应收款统计"},        {12, "应付款统计"}};
        for (const auto& [row, tab] : rows) {
            home->runReportRow(row);
            QCOMPARE(currentTab(w), QString::fromUtf8(tab));
        }
        QCOMPARE(w.MainPage->count(), 9); // the home page and eight pages, each once
        QVERIFY2(prompts->messages().isEmpty(), qPrintable(prompts->messages().value(0).text));
    }
};

QTEST_MAIN(TestAccountEntries)
#include "tst_accountentries.moc"

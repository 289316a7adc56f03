// The six period sales pages on the sales fixture (support/SalesFixture.h): each opens under its
// menu entry with its range, columns and buttons; filters are set with the keyboard alone
// (check boxes by Space, typed combos, pickers opened with F4, the period list by arrow keys);
// footers and chart bars follow the filters; the class box keeps only a picked class; the
// whole-bill pages follow the rights of their menu entry.
#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/Unit_ClassSelect.h"
#include "app/masterdata/Unit_KgPinPaiColor.h"
#include "app/pickers/Unit_SelectCustom.h"
#include "app/pickers/Unit_SelectEmp.h"
#include "app/pickers/Unit_SelectSp.h"
#include "app/printing/PrintActions.h"
#include "app/statistics/StatisticsPages.h"
#include "app/statistics/Unit_DaySaleReport.h"
#include "app/statistics/Unit_DaySaleReport_Bill.h"
#include "app/statistics/Unit_MoneySaleReport.h"
#include "app/statistics/Unit_MoneySaleReport_Bill.h"
#include "app/statistics/Unit_YearSaleReport.h"
#include "app/statistics/Unit_YearSaleReport_Bill.h"
#include "core/ScriptedPrompter.h"
#include "data/stores/Pickers.h"
#include "data/UnitDm.h"
#include "support/PageHelpers.h"
#include "support/SalesFixture.h"
#include "support/WindowTest.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QHorizontalBarSeries>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QValueAxis>
#include <QtTest>
#include <memory>

using namespace cl;
using Fixture = cltest::WindowTest<TfrmSelectCustom, TfrmSelectEmp, TfrmGroup, TfrmSelectSp, TfrmClassSelect>;

namespace {

// Parses a yyyy-MM-dd literal so the tests can write ranges as text; a malformed literal gives an
// invalid QDate rather than stopping the test.
QDate d(const char* iso) {
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

// A null value prints as "-", so a footer with no sum is told apart from a sum of 0 in the
// compared strings; any other value goes through pickers::plainDecimal.
QString plain(const QVariant& v) {
    return v.isNull() ? QStringLiteral("-") : pickers::plainDecimal(v.value<Decimal>());
}

// The footer sums of the named columns, "a/b/...".
QString footers(const TfrmBaseSaleReport& page, const QStringList& fields) {
    // Each field is looked up by name and its column's footer is read, so fields SPQTY and SPMONEY
    // with sums 7 and 65 give "7/65".
    const DataGridModel* m = page.DBGrid->dataModel();
    QStringList out;
    for (const QString& f : fields)
        out << plain(m->footerValue(m->columnOf(f)));
    return out.join('/');
}

// The bars of the page's chart as drawn, "label=value" where the value is not 0, in time order;
// the first period is the top bar (the last category of a horizontal bar chart).
QStringList drawnBars(const TfrmBaseSaleReport& page) {
    QStringList out;
    // Reads only the first series, its first bar set and the first vertical axis, so the page's
    // chart must be one horizontal bar series with a category axis.
    const QList<QAbstractSeries*> series = page.chartView->chart()->series();
    // A chart with no series gives an empty list, which a test expecting bars then reports as a
    // mismatch.
    if (series.isEmpty()) return out;
    auto* bars = qobject_cast<QHorizontalBarSeries*>(series.first());
    const QBarSet* set = bars->barSets().first();
    auto* axis = qobject_cast<QBarCategoryAxis*>(page.chartView->chart()->axes(Qt::Vertical).first());
    const QStringList categories = axis->categories();
    // These two checks return one explanatory entry instead of bars, so QCOMPARE prints the reason
    // next to the expected list.
    if (categories.size() != set->count() || categories.isEmpty()) return {"bars and periods differ"};
    if (categories.last() != page.chartBars().labels.first()) return {"the first period is not on top"};
    // Walks from the last category down to index 0, turning the chart's bottom-to-top order back
    // into time order; with 31 daily bars of which two are non-zero, two entries come out.
    for (int i = set->count() - 1; i >= 0; --i)
        if (set->at(i) != 0) out << categories.at(i) + '=' + QString::number(set->at(i));
    return out;
}

void setRange(TfrmBaseSaleReport& page, const char* from, const char* to) {
    // Only sets the dates; the query reruns when btnCount is pressed, which the tests do after
    // changing the range or filters.
    page.dDate1->setDate(d(from));
    page.dDate2->setDate(d(to));
}

void press(QWidget* w, Qt::Key key = Qt::Key_Space) {
    // Focus goes to the widget first so the key takes the path a user's key would; Space, the
    // default, toggles a check box or clicks a button.
    w->setFocus();
    QTest::keyClick(w, key);
}

} // namespace

// The fixture provides session, dialogs and prompts; dialogs of the picker types named in Fixture
// are answered by handlers set with dialogs->on<T>() instead of waiting for a user.
class TestSalesPages : public QObject, Fixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(openSession(QStringLiteral("salespages")), qPrintable(session->connected().message));
        // Loads the sales rows from which every expected count and sum below is computed.
        cltest::loadSalesFixture(*session);
        // Two decimals for money: the daily test finds its total 65 written as "65.00" in the
        // chart title.
        session->dm().settings().moneySet = QStringLiteral("0.00");
    }
    void init() { beginTest(); }
    void cleanup() {
        // Any message a test raised and did not clear fails it here, so a test that expects a
        // message, as the print test does, must clear prompts itself.
        endTest();
        QVERIFY2(cltest::messageTexts(*prompts).isEmpty(),
                 qPrintable(cltest::messageTexts(*prompts).join(';')));
    }
    void cleanupTestCase() { closeSession(); }

    void menuEntriesOpenThePages_data() {
        // One row per menu entry: wholeYear means the page opens on January 1 to December 31
        // instead of the current month; printable marks the product pages, which also show the
        // print button, the full filter set, cbbkg and cbbMoneyType; periodList names the period
        // combo, empty when there is none.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("wholeYear");
        QTest::addColumn<bool>("printable");
        QTest::addColumn<bool>("chart");
        QTest::addColumn<QString>("periodList");
        QTest::newRow("N6") << "N6"
                            << "TfrmDaySale"
                            << "每日商品出库统计" << false << true << true << "";
        QTest::newRow("N13") << "N13"
                             << "TfrmMonthSale"
                             << "每月商品出库统计" << false << true << true << "cbbMonth";
        QTest::newRow("N21") << "N21"
                             << "TfrmYearSale"
                             << "年终出库报表" << true << true << false << "cbbYear";
        QTest::newRow("N5") << "N5"
                            << "TfrmDaySaleBill"
                            << "每日商品送货统计" << false << false << true << "";
        QTest::newRow("N10") << "N10"
                             << "TfrmMonthSaleBill"
                             << "每月商品送货统计" << false << false << true << "cbbMonth";
        QTest::newRow("N19") << "N19"
                             << "TfrmYearSaleBill"
                             << "年终销售报表" << true << false << false << "cbbYear";
    }
    void menuEntriesOpenThePages() {
        QFETCH(QString, entry);
        QFETCH(QString, className);
        QFETCH(QString, caption);
        QFETCH(bool, wholeYear);
        QFETCH(bool, printable);
        QFETCH(bool, chart);
        QFETCH(QString, periodList);
        PageRegistry registry;
        // A fresh registry filled only by registerStatisticsPages, so the entry names are looked
        // up among those pages alone.
        registerStatisticsPages(registry);
        // The factory must exist before it is called on the next line; a missing entry stops the
        // row here instead of calling an empty function.
        QVERIFY(bool(registry.named(entry).page));
        // Built with no parent and owned by the unique_ptr, so each row destroys its page before
        // the next row runs.
        std::unique_ptr<QWidget> w(registry.named(entry).page(nullptr));
        auto* page = qobject_cast<TfrmBaseSaleReport*>(w.get());
        QVERIFY(page);
        QCOMPARE(QString::fromLatin1(page->metaObject()->className()), className);
        QCOMPARE(page->windowTitle(), caption);
        // Expected dates come from today: opened on a day in February 2024, a month page must show
        // 2024-02-01 to 2024-02-29 and a year page 2024-01-01 to 2024-12-31.
        const QDate today = QDate::currentDate();
        QCOMPARE(page->dDate1->date(),
                 wholeYear ? QDate(today.year(), 1, 1) : QDate(today.year(), today.month(), 1));
        QCOMPARE(page->dDate2->date(), wholeYear ? QDate(today.year(), 12, 31)
                                                 : QDate(today.year(), today.month(), today.daysInMonth()));
        QVERIFY(page->DBGrid->isOpen()); // the query ran once at opening
        // btnView is both disabled and hidden on all six pages.
        QVERIFY(!page->btnView->isEnabled());
        QVERIFY(page->btnView->isHidden());
        QCOMPARE(!page->btnPrint->isHidden(), printable);
        QCOMPARE(page->chartView != nullptr, chart);
        QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("cbbMonth")) != nullptr,
                 periodList == "cbbMonth");
        QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("cbbYear")) != nullptr, periodList == "cbbYear");
        // The filter pairs: whole-bill pages have partner, handler and audit state only.
        QStringList filters{"Unit", "Man", "Sh"};
        // For the product pages the list grows to eleven filters; each pair is a check box
        // "btn"+name and a combo "cbb"+name, the combo disabled until its box is checked.
        if (printable)
            filters << "MoneyType"
                    << "ShType"
                    << "SpCode"
                    << "SpName"
                    << "PinPai"
                    << "Color"
                    << "Sn"
                    << "Class";
        for (const QString& f : filters) {
            QVERIFY2(page->findChild<QCheckBox*>("btn" + f), qPrintable(f));
            QVERIFY2(page->findChild<QComboBox*>("cbb" + f), qPrintable(f));
            QVERIFY2(!page->findChild<QComboBox*>("cbb" + f)->isEnabled(), qPrintable(f));
        }
        QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("cbbkg")) != nullptr, printable);
        QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("cbbMoneyType")) != nullptr, printable);
    }

    void dailyProductsFootersAndBars() {
        TfrmDaySale page;
        page.show();
        setRange(page, "2024-03-01", "2024-03-31");
        press(page.btnCount);
        const DataGridModel* m = page.DBGrid->dataModel();
        // March 2024 holds three product lines, listed P1, P2, P1, with quantities summing to 7
        // and amounts to 65.
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(cltest::listed(page.DBGrid, "SPCODE"), (QStringList{"P1", "P2", "P1"}));
        QCOMPARE(footers(page, {"SPQTY", "SPMONEY"}), QStringLiteral("7/65"));
        QCOMPARE(page.DBGrid->caption(m->columnOf("DDATE")), QStringLiteral("业务日期"));
        QCOMPARE(page.DBGrid->caption(m->columnOf("SPQTY")), QStringLiteral("总送货数量"));
        QCOMPARE(page.DBGrid->caption(m->columnOf("SPMONEY")), QStringLiteral("商品总金额"));
        // A bar for every day of the range, the empty days at 0.
        QCOMPARE(page.chartBars().labels.size(), 31);
        QCOMPARE(page.chartBars().labels.first(), QStringLiteral("03-01"));
        // Only 1 and 31 March carry amounts, 55 + 10 = 65, the same as the money footer and the
        // figure in the chart title.
        QCOMPARE(drawnBars(page), (QStringList{"03-01=55", "03-31=10"}));
        QVERIFY(page.chartView->chart()->title().contains(QStringLiteral("65.00")));

        // The last amount label, centred on the plot's right edge, is not cut by the chart's edge.
        page.resize(1000, 600);
        // processEvents lets the chart lay out at 1000 by 600 before plotArea and size are
        // measured; without it the old geometry would be read.
        QCoreApplication::processEvents();
        QChart* chart = page.chartView->chart();
        auto* amounts = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).first());
        QVERIFY(amounts);
        QCOMPARE(amounts->max(), 100.0);
        // The axis runs to 100, so "100" is the label at the right end; half of its width must
        // still fit between the plot's right edge and the chart's.
        const qreal half = QFontMetricsF(amounts->labelsFont()).horizontalAdvance(QStringLiteral("100")) / 2;
        QVERIFY2(chart->plotArea().right() + half <= chart->size().width(),
                 qPrintable(QStringLiteral("%1 + %2 > %3")
                                .arg(chart->plotArea().right())
                                .arg(half)
                                .arg(chart->size().width())));
    }

    void filtersByKeyboard() {
        TfrmDaySale page;
        page.show();
        // Makes the page the active window so the key clicks reach the focused combo boxes.
        QApplication::setActiveWindow(&page);
        setRange(page, "2024-03-01", "2024-03-31");

        // Product code typed; audit state chosen by arrow keys (typing is discarded there).
        const TfrmBaseQueryLeftManager::FilterPair code = page.filter("SpCode");
        QVERIFY(!code.combo->isEnabled());
        press(code.box);
        QVERIFY(code.box->isChecked() && code.combo->isEnabled());
        code.combo->setFocus();
        QTest::keyClicks(code.combo, "P1");
        const TfrmBaseQueryLeftManager::FilterPair sh = page.filter("Sh");
        press(sh.box);
        sh.combo->setFocus();
        QTest::keyClicks(sh.combo, "yes");
        // The typed "yes" left no text, so the audit combo accepts no typing; two Down presses
        // then select 已审核.
        QCOMPARE(sh.combo->currentText(), QString());
        QTest::keyClick(sh.combo, Qt::Key_Down);
        QTest::keyClick(sh.combo, Qt::Key_Down);
        QCOMPARE(sh.combo->currentText(), QStringLiteral("已审核"));
        press(page.btnCount);
        // Product P1 and audited bills give 3 and 30, split 20 on 1 March and 10 on 31 March.
        QCOMPARE(footers(page, {"SPQTY", "SPMONEY"}), QStringLiteral("3/30"));
        QCOMPARE(drawnBars(page), (QStringList{"03-01=20", "03-31=10"}));

        // The audit filter off again (both states count); the partner picked with F4.
        press(sh.box);
        const TfrmBaseQueryLeftManager::FilterPair unit = page.filter("Unit");
        press(unit.box);
        // Counts picker openings to prove that F4 opened exactly one dialog; the handler returns 0
        // when K2 is not in the picker's grid and 1 after choosing it.
        int pickers = 0;
        dialogs->on<TfrmSelectCustom>() = [&](TfrmSelectCustom& w) {
            ++pickers;
            if (!cltest::selectRow(w.DBGrid, "CUSCODE", "K2")) return 0;
            w.btnSelectClick();
            return 1;
        };
        press(unit.combo, Qt::Key_F4);
        QCOMPARE(pickers, 1);
        // The combo shows the partner's name, not the code K2 that was chosen.
        QCOMPARE(unit.combo->currentText(), QStringLiteral("乙公司"));
        press(page.btnCount);
        // With P1 and partner K2 and the audit filter off, the sums stay 3/30, but all of it now
        // falls on 1 March.
        QCOMPARE(footers(page, {"SPQTY", "SPMONEY"}), QStringLiteral("3/30"));
        QCOMPARE(drawnBars(page), QStringList{"03-01=30"});

        // A picker closed without a choice leaves the text; a checked filter with a blank text
        // adds nothing.
        dialogs->on<TfrmSelectCustom>() = [&](TfrmSelectCustom&) {
            ++pickers;
            return 0;
        };
        press(unit.combo, Qt::Key_F4);
        // The second F4 did open the picker, so the kept text comes from the dialog closed with 0,
        // not from F4 being ignored.
        QCOMPARE(pickers, 2);
        QCOMPARE(unit.combo->currentText(), QStringLiteral("乙公司"));
        unit.combo->setEditText(QString());
        press(page.btnCount);
        // Only the P1 code filter is left: 6/60, the month's 7/65 less the P2 line's 1 and 5.
        QCOMPARE(footers(page, {"SPQTY", "SPMONEY"}), QStringLiteral("6/60"));
    }

    void classBoxKeepsOnlyAPickedClass() {
        TfrmDaySale page;
        page.show();
        setRange(page, "2024-03-01", "2024-03-31");
        const TfrmBaseQueryLeftManager::FilterPair cls = page.filter("Class");
        press(cls.box);
        cls.combo->setFocus();
        // Typed text, even text shaped like part of a query, leaves the class combo empty: a class
        // can only be picked.
        QTest::keyClicks(cls.combo, "1 OR 1=1)");
        QCOMPARE(cls.combo->currentText(), QString());
        dialogs->on<TfrmClassSelect>() = [](TfrmClassSelect& w) {
            w.tvClass->setCurrentItem(cltest::nodeNamed(w.tvClass, QStringLiteral("热带水果")));
            w.btnYesClick();
            return 1;
        };
        press(cls.combo, Qt::Key_F4);
        // The picked node shows as its id, a parenthesis and its name; pickedClass holds that id,
        // 2.
        QCOMPARE(cls.combo->currentText(), QStringLiteral("2)热带水果"));
        QCOMPARE(page.pickedClass().value_or(-1), 2);
        press(page.btnCount);
        // Class 2 narrows the month to the single P2 line.
        QCOMPARE(cltest::listed(page.DBGrid, "SPCODE"), QStringList{"P2"});
        // Editing the shown class drops it: the filter no longer stands for a picked class.
        QTest::keyClick(cls.combo, Qt::Key_Backspace);
        QVERIFY(!page.pickedClass());
        press(page.btnCount);
        // Without a picked class the filter adds nothing, and the month's three lines come back.
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 3);
    }

    void monthlyPeriodListAndSums() {
        TfrmMonthSale page;
        page.show();
        // The period list by arrow keys: "上月" steps back from the month shown, "下月" forward again.
        const QDate today = QDate::currentDate();
        const QDate thisMonth(today.year(), today.month(), 1);
        page.cbbMonth->setFocus();
        // Each Down moves one item through the period list, and choosing an item rewrites dDate1
        // and dDate2.
        QTest::keyClick(page.cbbMonth, Qt::Key_Down);
        QCOMPARE(page.cbbMonth->currentText(), QStringLiteral("上月"));
        QCOMPARE(page.dDate1->date(), thisMonth.addMonths(-1));
        QTest::keyClick(page.cbbMonth, Qt::Key_Down);
        QCOMPARE(page.cbbMonth->currentText(), QStringLiteral("下月"));
        QCOMPARE(page.dDate1->date(), thisMonth);
        // The end date is the last day of the shown month: from 2024-02-01, adding a month and
        // subtracting a day gives 2024-02-29.
        QCOMPARE(page.dDate2->date(), thisMonth.addMonths(1).addDays(-1));
        // Partner and handler take no typing on this page.
        const TfrmBaseQueryLeftManager::FilterPair man = page.filter("Man");
        press(man.box);
        QTest::keyClicks(man.combo, "zs");
        QCOMPARE(man.combo->currentText(), QString());

        setRange(page, "2024-01-01", "2024-12-31");
        press(page.btnCount);
        // March appears twice, once for each of the two products sold in that month.
        QCOMPARE(cltest::listed(page.DBGrid, "DDATE"),
                 (QStringList{"2024-02", "2024-03", "2024-03", "2024-04"}));
        QCOMPARE(footers(page, {"SPQTY", "SPMONEY"}), QStringLiteral("23/145"));
        QCOMPARE(page.DBGrid->caption(page.DBGrid->dataModel()->columnOf("SPQTY")),
                 QStringLiteral("送货总数量"));
        QCOMPARE(page.chartBars().labels.size(), 12);
        // Twelve month bars, three of them non-zero: 50 + 65 + 30 = 145, the money footer; March's
        // 65 equals the daily page's March total.
        QCOMPARE(drawnBars(page), (QStringList{"2024-02=50", "2024-03=65", "2024-04=30"}));
    }

    void wholeBillPages() {
        TfrmDaySaleBill day;
        day.show();
        setRange(day, "2024-03-01", "2024-03-31");
        press(day.btnCount);
        const DataGridModel* m = day.DBGrid->dataModel();
        QCOMPARE(m->rowCount(), 3);
        // BILLMONEY 113 less YHMONEY 1 gives YSMONEY 112, of which GETEDMONEY is 34.
        QCOMPARE(footers(day, {"BILLMONEY", "YHMONEY", "YSMONEY", "GETEDMONEY"}),
                 QStringLiteral("113/1/112/34"));
        QCOMPARE(day.DBGrid->caption(m->columnOf("DDATE")), QStringLiteral("日期"));
        QCOMPARE(day.DBGrid->caption(m->columnOf("GETEDMONEY")), QStringLiteral("已收总金额"));
        // The bill without lines (15 March) counts.
        QCOMPARE(drawnBars(day), (QStringList{"03-01=55", "03-15=8", "03-31=50"}));

        TfrmMonthSaleBill month;
        month.show();
        setRange(month, "2024-01-01", "2024-12-31");
        press(month.filter("Sh").box);
        month.filter("Sh").combo->setCurrentIndex(0); // 未审核
        press(month.btnCount);
        // Only unaudited bills count: 38 in March, YHMONEY 0, 10 received.
        QCOMPARE(footers(month, {"BILLMONEY", "YHMONEY", "YSMONEY", "GETEDMONEY"}),
                 QStringLiteral("38/0/38/10"));
        QCOMPARE(drawnBars(month), QStringList{"2024-03=38"});

        TfrmYearSaleBill year;
        year.show();
        // The yearly bill page is built without a chart, so chartView is null.
        QVERIFY(!year.chartView);
        year.cbbYear->setFocus();
        QTest::keyClick(year.cbbYear, Qt::Key_Down);
        QTest::keyClick(year.cbbYear, Qt::Key_Down); // 近2年
        // That entry starts the range on January 1 of the previous year.
        QCOMPARE(year.dDate1->date(), QDate(QDate::currentDate().year() - 1, 1, 1));
        setRange(year, "2023-01-01", "2024-12-31");
        press(year.btnCount);
        QCOMPARE(cltest::listed(year.DBGrid, "DDATE"), (QStringList{"2023", "2024"}));
        // Row 1 is 2024 with 193, so 2023 holds the rest of the 243 total, 50.
        QCOMPARE(plain(year.DBGrid->dataModel()->value(1, "BILLMONEY")), QStringLiteral("193"));
        QCOMPARE(footers(year, {"BILLMONEY", "YHMONEY", "YSMONEY", "GETEDMONEY"}),
                 QStringLiteral("243/6/237/159"));
    }

    void wholeBillPagesFollowTheirEntrysRights() {
        session->signInAs(QStringLiteral("u1"), QStringLiteral("只看"));
        // Each rights row gives an id, a parent id, a name and two flags; the button rows hang
        // under menu entries 507 and 509.
        session->dm().rights.setRows(QStringLiteral("u1"), {{507, 5, "mmDaySaleReport", true, true},
                                                            {50706, 507, "btnPrint", false, false},
                                                            {50707, 507, "btnExcel", false, false},
                                                            {509, 5, "mmYearSaleReport", true, true},
                                                            {50907, 509, "btnExcel", true, false}});
        TfrmDaySaleBill day;
        day.show();
        // Both daily pages read entry 507, whose Excel and print rows have both flags false, so
        // their buttons are disabled.
        QVERIFY(!day.btnExcel->isEnabled());
        TfrmDaySale products;
        products.show();
        QVERIFY(!products.btnExcel->isEnabled());
        QVERIFY(!products.btnPrint->isEnabled());
        TfrmYearSaleBill year;
        year.show();
        // The yearly bill page reads entry 509 instead, whose Excel row is true, false, and its
        // button stays enabled.
        QVERIFY(year.btnExcel->isEnabled());
    }

    void printRunsTheListReportOfThePage() {
        TfrmMonthSale page;
        page.show();
        setRange(page, "2024-03-01", "2024-03-31");
        press(page.btnCount);
        QWidget* printed = nullptr;
        {
            // ScopedRegistration points PrintMonthSale at the lambda until the block ends, so the
            // test sees which widget would be printed.
            ScopedRegistration report(PrintMonthSale, [&](QWidget* w) { printed = w; });
            page.btnPrint->click();
        }
        QCOMPARE(printed, static_cast<QWidget*>(&page));
        // An empty result prints nothing.
        setRange(page, "2024-03-02", "2024-03-30");
        press(page.btnCount);
        page.btnPrint->click();
        QCOMPARE(cltest::messageTexts(*prompts), QStringList{"没有数据可打印。"});
        // Cleared here so cleanup, which fails on any leftover message, passes.
        prompts->clear();
    }
};

QTEST_MAIN(TestSalesPages)
#include "tst_salespages.moc"

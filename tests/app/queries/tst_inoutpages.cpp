// The movement reports and the bill line reports worked through their windows on the small
// history of support/InOutFixture.h: pages open on the month of "today" with their footers, the
// audit options re-run the report, filters typed at the keyboard narrow it (and take quotes and
// percent signs literally), the summary's rights follow mmJXCSUM, and a double click in a line
// report opens the bill read-only. Every modal window goes through the test seams.
#include "app/bills/Unit_CKDBBill.h"
#include "app/bills/Unit_CKJHBill.h"
#include "app/forms/base/PageRegistry.h"
#include "app/printing/PrintService.h"
#include "app/printing/Unit_BillReport.h"
#include "app/queries/QueryPages.h"
#include "app/queries/Unit_BillLineReports.h"
#include "app/queries/Unit_InOutReports.h"
#include "data/stores/Pickers.h"
#include "data/UnitDm.h"
#include "support/InOutFixture.h"
#include "support/PageHelpers.h"
#include "support/WindowTest.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace cl;

namespace {

// The fixed "today" handed to every page constructor. The pages open on its month, so the date
// range starts at 1 March 2024 and ends at 31 March 2024, as the first case checks.
const QDate kToday(2024, 3, 15);

// Finds the column by field name, reads its footer as a Decimal and formats it with
// pickers::plainDecimal. The expected strings in the cases ("13", "17", "6") are compared against
// that formatted text, not against the raw number.
QString footer(cl::DataGrid* grid, const char* field) {
    const DataGridModel* m = grid->dataModel();
    return pickers::plainDecimal(m->footerValue(m->columnOf(QLatin1String(field))).value<Decimal>());
}

} // namespace

// The template arguments are the two window types whose modal opening the cases intercept through
// dialogs->on<...>(): the report preview and the inbound bill. bills holds the codes made by
// makeInOutHistory. It is filled once in initTestCase and read by every case.
class TestInOutPages : public QObject, cltest::WindowTest<printing::TfrmBillReport, TfrmCKJHBill> {
    Q_OBJECT
    cltest::InOutBills bills;

    // Ticks a filter's box and types its text at the keyboard.
    void typeFilter(TfrmBaseQueryLeftManager& page, const QString& name, const QString& text) {
        // The box's object name is "btn" followed by the filter name, so "SpCode" looks up
        // btnSpCode.
        QCheckBox* box = page.findChild<QCheckBox*>(QStringLiteral("btn") + name);
        QVERIFY(box);
        // A click toggles the box, so it is clicked only when unticked. Clicking a ticked box
        // would untick it and disable its combo. The point at x=5 and half the height presses the
        // box's left edge.
        if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QVERIFY(box->isChecked());
        TComboBox* combo = page.filter(name).combo;
        QVERIFY(combo->isEnabled());
        combo->setFocus();
        // Selecting all lets the typed text replace whatever an earlier call left. For example,
        // the second "Unit" filter replaces the quote-and-percent text with a single "%".
        combo->lineEdit()->selectAll();
        // QTest::keyClicks is used only when every character is below 128. Any other text takes
        // the input-method branch below.
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii) {
            QTest::keyClicks(combo, text);
        } else {
            // Chinese arrives as an input method's commit.
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(combo->lineEdit(), &commit);
        }
    }

private Q_SLOTS:
    // One session serves the whole run. The history is built once, so every case reads the same
    // bills and footers. init and cleanup wrap each case in beginTest/endTest.
    void initTestCase() {
        QVERIFY(openSession(QStringLiteral("inoutpages")));
        session->signInAs(QStringLiteral("admin"), QStringLiteral("管理员"));
        bills = cltest::makeInOutHistory(session->dm());
    }
    void cleanupTestCase() { closeSession(); }
    void init() { beginTest(); }
    void cleanup() { endTest(); }

    void detailOpensOnTheMonthWithFooterAndOptions() {
        TfrmInOutDetail page(nullptr, kToday);
        page.resize(1024, 768);
        page.show();
        QCOMPARE(page.dDate1->date(), QDate(2024, 3, 1));
        QCOMPARE(page.dDate2->date(), QDate(2024, 3, 31));
        QVERIFY(!page.btnView->isVisible());
        // With the default audit option the month shows 8 lines, and their quantity changes add up
        // to 13.
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 8);
        QCOMPARE(footer(page.DBGrid, "SPQTY"), QStringLiteral("13"));
        QCOMPARE(page.DBGrid->caption(page.DBGrid->columnOf("SPQTY")), QStringLiteral("数量变动"));
        QCOMPARE(page.DBGrid->caption(page.DBGrid->columnOf("STYPE")), QStringLiteral("单据类型"));

        // The third option re-runs the report with the unaudited line included. That gives 9 rows,
        // and the footer rises by 4 to 17.
        QTest::mouseClick(page.RadioButton3, Qt::LeftButton, {}, QPoint(5, page.RadioButton3->height() / 2));
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 9);
        QCOMPARE(footer(page.DBGrid, "SPQTY"), QStringLiteral("17"));
        // The unaudited inbound line is drawn in red.
        DataGridModel* m = page.DBGrid->dataModel();
        // Stays -1 unless a row's trimmed BILLCODE equals bills.rk2, and then the QVERIFY below
        // fails.
        int draft = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->value(r, "BILLCODE").toString().trimmed() == bills.rk2) draft = r;
        QVERIFY(draft >= 0);
        // Only the foreground of the first column is checked, and it must be pure red.
        QCOMPARE(m->data(m->index(draft, 0), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));

        // The second option leaves the unaudited bill alone in the list.
        QTest::mouseClick(page.RadioButton2, Qt::LeftButton, {}, QPoint(5, page.RadioButton2->height() / 2));
        QCOMPARE(cltest::listed(page.DBGrid, "BILLCODE"), QStringList{bills.rk2});
        // Every case ends by checking that no message box was raised, or, where one is expected,
        // exactly which ones.
        QCOMPARE(cltest::messageTexts(*prompts), QStringList());
    }

    void filtersTypedAtTheKeyboard() {
        TfrmInOutDetail page(nullptr, kToday);
        page.show();
        // A ticked filter with nothing in it adds nothing.
        typeFilter(page, "SpCode", QString());
        page.btnCount->click();
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 8);
        typeFilter(page, "SpCode", QStringLiteral("P1"));
        // The warehouse combo takes no typing: its text comes from the list only.
        typeFilter(page, "CK", QStringLiteral("xyz"));
        QCOMPARE(page.filter("CK").combo->currentText(), QString());
        page.btnCount->click();
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 5);
        // The 6 in the footer is the sum of the five P1 lines worked out in the trailing comment.
        QCOMPARE(footer(page.DBGrid, "SPQTY"), QStringLiteral("6")); // 10 - 3 - 2 + 2 - 1
        // setEditText sets the warehouse directly, bypassing the keyboard, so warehouse B narrows
        // the P1 lines to a footer of 2.
        page.filter("CK").combo->setEditText(cltest::kWarehouseB);
        page.btnCount->click();
        QCOMPARE(footer(page.DBGrid, "SPQTY"), QStringLiteral("2"));
        // Unticking the box drops the condition and disables the combo.
        page.filter("CK").box->click();
        QVERIFY(!page.filter("CK").combo->isEnabled());
        // With only the product code condition left, the count returns to the 5 P1 rows.
        page.btnCount->click();
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 5);
        QCOMPARE(cltest::messageTexts(*prompts), QStringList());
    }

    void byPartnerTakesTheTextLiterally() {
        // The by-partner page opens on 5 rows with a money footer of 12.
        TfrmInOutDetailByUnit page(nullptr, kToday);
        page.show();
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 5);
        QCOMPARE(footer(page.DBGrid, "SPMONEY"), QStringLiteral("12"));
        // The text carries a quote and a trailing percent sign. It matches only bills.rk3, so both
        // characters are matched as themselves.
        typeFilter(page, "Unit", QStringLiteral("O'Brien%"));
        page.btnCount->click();
        QCOMPARE(cltest::listed(page.DBGrid, "BILLCODE"), QStringList{bills.rk3});
        // A lone "%" matches no partner and empties the list. The percent sign is not treated as a
        // wildcard.
        typeFilter(page, "Unit", QStringLiteral("%"));
        page.btnCount->click();
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 0);
        // Nothing to print says so and opens no preview.
        page.btnPrint->click();
        QCOMPARE(cltest::messageTexts(*prompts), QStringList{QStringLiteral("没有数据可打印。")});
    }

    // The rows and the period go to the report window of the detail's kind (22), whose default
    // list template lays them out.
    void detailPrintsItsRows() {
        // Registers the printing pages in the global registry, which the print button resolves its
        // report window from, before the page is built.
        printing::registerPrintingPages(PageRegistry::instance());
        TfrmInOutDetail page(nullptr, kToday);
        page.show();
        const int rows = page.DBGrid->dataModel()->rowCount();
        QVERIFY(rows > 0);
        printing::ReportJob seen;
        // Copies the job the report window received and returns 0, so no preview is shown. seen
        // keeps its default values if the window never opens.
        dialogs->on<printing::TfrmBillReport>() = [&](printing::TfrmBillReport& w) {
            seen = w.job();
            return 0;
        };
        page.btnPrint->click();
        // Both the master and the detail sets carry every listed row.
        QCOMPARE(seen.kind, 22);
        QCOMPARE(seen.data.detail.rowCount(), rows);
        QCOMPARE(seen.data.master.rowCount(), rows);
        QCOMPARE(cltest::messageTexts(*prompts), QStringList());
    }

    void summaryFooterIsTheRealStock() {
        // The summary hides its print button and shows a hint label about unaudited bills.
        TfrmInOutSum page(nullptr, kToday);
        page.show();
        QVERIFY(!page.btnPrint->isVisible());
        QCOMPARE(page.lbHint->text(), QStringLiteral("未审核单据不在汇总范围"));
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 4);
        QCOMPARE(footer(page.DBGrid, "NOWQTY"), QStringLiteral("113"));
        // In the footers, 19 less 6 gives the 13 of THISQTY. NOWQTY (113) is a separate figure.
        QCOMPARE(footer(page.DBGrid, "RKQTY"), QStringLiteral("19"));
        QCOMPARE(footer(page.DBGrid, "CKQTY"), QStringLiteral("6"));
        QCOMPARE(footer(page.DBGrid, "THISQTY"), QStringLiteral("13"));
        QCOMPARE(page.DBGrid->caption(page.DBGrid->columnOf("NOWQTY")), QStringLiteral("现有库存数量"));
        // The product name is Chinese, so it goes through the input-method commit path of
        // typeFilter and leaves only P2.
        typeFilter(page, "SpName", QStringLiteral("平垫圈"));
        page.btnCount->click();
        QCOMPARE(cltest::listed(page.DBGrid, "SPCODE"), QStringList{QStringLiteral("P2")});
        QCOMPARE(cltest::messageTexts(*prompts), QStringList());
    }

    // At 1024×768 without a saved layout, the line reports open on the bill, the product and its
    // quantities, and the summary on the product and the period's quantities, none scrolled to.
    void firstScreensShowTheLinesAndQuantities() {
        // Drops saved grid layouts, so the columns in view depend only on the defaults and the
        // window size.
        forgetGridLayouts();
        // Resizes before showing, so the columns in view are measured at 1024×768.
        auto inView = [](TfrmBaseQueryLeftManager& page) {
            page.resize(1024, 768);
            page.show();
            return cltest::columnsInView(page.DBGrid);
        };
        {
            TfrmInOutSum page(nullptr, kToday);
            // The summary's whole visible list is compared. The line reports compare only a
            // leading slice through mid, so further columns that happen to fit do not matter.
            QCOMPARE(inView(page), (QStringList{"SPCODE", "SPNAME", "SPDW", "CKNAME", "RKQTY", "CKQTY",
                                                "THISQTY", "NOWQTY"}));
        }
        const QStringList business = {"BILLCODE", "CUSNAME", "SPCODE", "SPNAME",
                                      "SPQTY",    "SPPRICE", "SPMONEY"};
        {
            TfrmSXCHDetail page(nullptr, kToday);
            QCOMPARE(inView(page).mid(0, business.size()), business);
        }
        {
            TfrmCKJHDetail page(nullptr, kToday);
            QCOMPARE(inView(page).mid(0, business.size()), business);
        }
        {
            TfrmKCPDDetail page(nullptr, kToday);
            QCOMPARE(inView(page).mid(0, 7),
                     (QStringList{"BILLCODE", "CKNAME", "SPCODE", "SPNAME", "SPSYSQTY", "SPPDQTY", "SPQTY"}));
        }
        {
            TfrmCKDBDetail page(nullptr, kToday);
            QCOMPARE(inView(page).mid(0, 7),
                     (QStringList{"BILLCODE", "OUTCK", "INCK", "SPCODE", "SPNAME", "SPQTY", "SPMONEY"}));
        }
        QCOMPARE(cltest::messageTexts(*prompts), QStringList());
    }

    void summaryRightsUnderItsMenuModule() {
        // Signs in as a non-admin user whose rights rows are replaced. The page under mmJXCSUM
        // (306) is allowed, and its child 30607, btnExcel, is denied.
        session->signInAs(QStringLiteral("001"), QStringLiteral("查询员"));
        session->dm().rights.setRows(QStringLiteral("001"), {{306, 3, "mmJXCSUM", true, true},
                                                             {30607, 306, "btnExcel", false, false}});
        {
            TfrmInOutSum page(nullptr, kToday);
            page.show();
            QVERIFY(!page.btnExcel->isEnabled());
            // Only the denied button is disabled. The refresh button stays usable.
            QVERIFY(page.btnRefresh->isEnabled());
        }
        // Restores the admin sign-in and empties its rights rows, so the following cases run with
        // the admin's rights.
        session->signInAs(QStringLiteral("admin"), QStringLiteral("管理员"));
        session->dm().rights.setRows(QStringLiteral("admin"), {});
    }

    void lineReportDoubleClickOpensTheBillReadOnly() {
        TfrmCKJHDetail page(nullptr, kToday);
        page.resize(1024, 768);
        page.show();
        QVERIFY(!page.btnPrint->isVisible());
        // The inbound line report shows 3 lines with quantity and money footers of 18 and 28.
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 3);
        QCOMPARE(footer(page.DBGrid, "SPQTY"), QStringLiteral("18"));
        QCOMPARE(footer(page.DBGrid, "SPMONEY"), QStringLiteral("28"));
        QCOMPARE(page.DBGrid->caption(page.DBGrid->columnOf("SHTYPE")), QStringLiteral("入库类型"));
        QVERIFY(cltest::selectRow(page.DBGrid, "BILLCODE", bills.rk3));
        QStringList opened;
        // Records the mode and code of each bill window the grid opens. Returning 0 closes it at
        // once.
        dialogs->on<TfrmCKJHBill>() = [&](TfrmCKJHBill& bill) {
            opened << QString::number(bill.FOpt()) + '|' + bill.edtCode->text();
            return 0;
        };
        // Center of the BILLCODE cell of the row selectRow made current. Both clicks land there.
        const QRect cell = page.DBGrid->visualRect(
            page.DBGrid->dataModel()->index(page.DBGrid->currentRow(), page.DBGrid->columnOf("BILLCODE")));
        QTest::mouseClick(page.DBGrid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(page.DBGrid->viewport(), Qt::LeftButton, {}, cell.center());
        // Exactly one window opens, in View mode, on bills.rk3.
        QCOMPARE(opened, QStringList{QString::number(int(billform::BillMode::View)) + '|' + bills.rk3});
        QCOMPARE(cltest::messageTexts(*prompts), QStringList());
    }

    void lineReportFiltersAndEmptyView() {
        TfrmCKDBDetail page(nullptr, kToday);
        page.show();
        // The transfer line report has a single line this month.
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 1);
        page.filter("InCK").box->click();
        page.filter("InCK").combo->setEditText(cltest::kWarehouseA);
        page.btnCount->click();
        // Filtering on warehouse A as the receiving warehouse removes that line.
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 0);
        // Viewing with no row raises the "no data to view" message and nothing else.
        page.btnView->click();
        QCOMPARE(cltest::messageTexts(*prompts), QStringList{QStringLiteral("没有数据可查看。")});
        // A class text pasted into the combo reaches the query only as a bound ID.
        TfrmSXCHDetail out(nullptr, kToday);
        out.show();
        QCOMPARE(out.DBGrid->dataModel()->rowCount(), 1);
        out.filter("Class").box->click();
        // The text holds a parenthesis and an OR clause, yet the count stays at the 1 row.
        out.filter("Class").combo->setEditText(QStringLiteral("11) OR 1=1"));
        out.btnCount->click();
        QCOMPARE(out.DBGrid->dataModel()->rowCount(), 1);
        // This class text gives 0 rows.
        out.filter("Class").combo->setEditText(QStringLiteral("2)配件"));
        out.btnCount->click();
        QCOMPARE(out.DBGrid->dataModel()->rowCount(), 0);
        // The stored names of the product's descriptive columns replace the report's own; the
        // line's cost snapshot keeps its own caption, not the product list's preset purchase price.
        QCOMPARE(out.DBGrid->caption(out.DBGrid->columnOf("SPINPRICE")), QStringLiteral("成本价"));
        QCOMPARE(out.DBGrid->caption(out.DBGrid->columnOf("SHTYPE")), QStringLiteral("出库类型"));
    }

    void menuEntriesOpenThePages() {
        // A local registry, so the global instance used by the print case is left untouched.
        PageRegistry registry;
        registerQueryPages(registry);
        const QList<QPair<QString, QString>> pages = {
            {"mmJXCDetail", "库存出入明细报表"}, {"mmInOutDetailByUnit", "往来单位出入库明细"},
            {"mmJXCSUM", "进出存汇总"},          {"mmSXCHDetail", "出库单明细表"},
            {"mmCKJHDetail", "入库单明细表"},    {"mmKCPDDetail", "仓库盘点明细表"},
            {"mmCKDBDetail", "仓库调货明细表"}};
        for (const auto& p : pages) {
            // Every menu name must resolve to a page factory. The name is shown when it does not.
            QVERIFY2(bool(registry.named(p.first).page), qPrintable(p.first));
            // Each page is built with no parent and deleted by the unique_ptr at the end of the
            // iteration.
            std::unique_ptr<QWidget> page(registry.named(p.first).page(nullptr));
            QCOMPARE(page->windowTitle(), p.second);
        }
        QCOMPARE(cltest::messageTexts(*prompts), QStringList());
    }
};

// Runs the private slots in declaration order. The .moc include is needed because the Q_OBJECT
// class lives in this .cpp file.
QTEST_MAIN(TestInOutPages)
#include "tst_inoutpages.moc"

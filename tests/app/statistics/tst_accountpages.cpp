// The count, summary, receivable, payable and profit pages on a real account set with bills in the
// current month (the month the pages open on): each opens under its menu name with the current
// month and audited bills, filters are worked with the keyboard (or the partner picker where
// typing is discarded), the audit options re-run at once, "统计类型" waits for "生成报表", and the
// footers carry the totals worked out by hand:
//   CK1 day 1   audited 甲公司 张三  100 / 10 / 90 / 30     P1 4 40 cost 24, P2 6 60 cost 30
//   CK2 last    audited 甲公司 李四   50 /  0 / 50 / empty  P1 5 50 cost empty
//   CK3 day 1   audited 乙's商行 张三 80 /  8 / 72 / 72     P2 6 60 cost 30, P3 (unlisted) 2 20 cost 12
//   CK4 day 1   draft   甲公司 张三  200 / 0 / 200 / 0      P1 20 200 cost 120
//   RK1 day 1   audited 丁供应 张三  300 / 0 / 300 / 100    P1 30 300
//   RK2 day 1   audited 丁供应 李四  120 / 20 / 100 / empty P2 12 120
#include "app/forms/base/PageRegistry.h"
#include "app/pickers/Unit_SelectCustom.h"
#include "app/printing/PrintActions.h"
#include "app/statistics/StatisticsPages.h"
#include "app/statistics/Unit_KhSum.h"
#include "app/statistics/Unit_SpLR.h"
#include "app/statistics/Unit_XSCount.h"
#include "app/statistics/Unit_YsGetCount.h"
#include "core/ScriptedPrompter.h"
#include "data/UnitDm.h"
#include "support/PageHelpers.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace cl;

namespace {

QDate firstDay() {
    const QDate t = QDate::currentDate();
    return QDate(t.year(), t.month(), 1);
}
QDate lastDay() {
    const QDate t = QDate::currentDate();
    return QDate(t.year(), t.month(), t.daysInMonth());
}

// The footer of a column as "12.34" (its sum with two places), "-" when it has none.
QString footer(const DataGrid* grid, const QString& field) {
    const DataGridModel* m = grid->dataModel();
    const int col = m->columnOf(field);
    if (col < 0) return QStringLiteral("no column ") + field;
    const QVariant v = m->footerValue(col);
    return v.isNull() ? QStringLiteral("-") : v.value<Decimal>().toString(2);
}
QStringList footers(const DataGrid* grid, const QStringList& fields) {
    QStringList out;
    for (const QString& f : fields)
        out << footer(grid, f);
    return out;
}

// Checks a filter's box with the space bar and types into its combo.
void typeFilter(TfrmBaseQueryLeftManager& page, const QString& name, const QString& text) {
    const TfrmBaseQueryLeftManager::FilterPair f = page.filter(name);
    QVERIFY(f.box && f.combo);
    QVERIFY(!f.combo->isEnabled());
    f.box->setFocus();
    QTest::keyClick(f.box, Qt::Key_Space);
    QVERIFY(f.box->isChecked());
    QVERIFY(f.combo->isEnabled());
    f.combo->setFocus();
    // Key by key, each carrying its character (Chinese included).
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, f.combo, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// "生成报表" pressed with the space bar.
void count(TfrmBaseQueryLeftManager& page) {
    page.btnCount->setFocus();
    QTest::keyClick(page.btnCount, Qt::Key_Space);
}


} // namespace

class TestAccountPages : public QObject, cltest::WindowTest<TfrmSelectCustom> {
    Q_OBJECT

    void bill(const char* code, const char* type, const QDate& date, bool audited, const char* cusCode,
              const QString& cusName, const QString& man, const char* billMoney, const char* yh,
              const char* ys, const char* geted, const char* qty) {
        auto money = [](const char* t) {
            return t ? QVariant::fromValue(*Decimal::parse(QLatin1String(t))) : QVariant();
        };
        session->exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, ISSH, CUSCODE, CUSNAME, BILLMAN, "
                      "CKNAME, BILLMONEY, "
                      "YHMONEY, YSMONEY, GETEDMONEY, BILLQTY) VALUES (:c, :t, :d, :sh, :cc, :cn, :m, "
                      "'仓库A', :bm, :yh, :ys, "
                      ":g, :q)",
                      {{"c", code},
                       {"t", type},
                       {"d", date},
                       {"sh", audited},
                       {"cc", cusCode},
                       {"cn", cusName},
                       {"m", man},
                       {"bm", money(billMoney)},
                       {"yh", money(yh)},
                       {"ys", money(ys)},
                       {"g", money(geted)},
                       {"q", money(qty)}});
    }
    void line(const char* code, int sh, const char* sp, const char* qty, const char* amount,
              const char* cost) {
        session->exec(
            "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPQTY, SPPRICE, JK, JKPRICE, SPMONEY, "
            "SPINMONEY) VALUES (:c, :sh, :sp, :sp, :q, 10, 1, 10, :m, :im)",
            {{"c", code},
             {"sh", sh},
             {"sp", sp},
             {"q", QVariant::fromValue(*Decimal::parse(QLatin1String(qty)))},
             {"m", QVariant::fromValue(*Decimal::parse(QLatin1String(amount)))},
             {"im", cost ? QVariant::fromValue(*Decimal::parse(QLatin1String(cost))) : QVariant()}});
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(openSession(QStringLiteral("accountpages")));
        session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('P1', '螺丝', TRUE)");
        session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('P2', '螺母', TRUE)");
        session->exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES ('K1', '甲公司', TRUE)");
        session->exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES ('K2', '乙''s商行', TRUE)");
        const QDate d1 = firstDay(), dN = lastDay();
        bill("CK1", "CK", d1, true, "K1", "甲公司", "张三", "100", "10", "90", "30", "10");
        line("CK1", 1, "P1", "4", "40", "24");
        line("CK1", 2, "P2", "6", "60", "30");
        bill("CK2", "CK", dN, true, "K1", "甲公司", "李四", "50", "0", "50", nullptr, "5");
        line("CK2", 1, "P1", "5", "50", nullptr);
        bill("CK3", "CK", d1, true, "K2", QStringLiteral("乙's商行"), "张三", "80", "8", "72", "72", "8");
        line("CK3", 1, "P2", "6", "60", "30");
        line("CK3", 2, "P3", "2", "20", "12");
        bill("CK4", "CK", d1, false, "K1", "甲公司", "张三", "200", "0", "200", "0", "20");
        line("CK4", 1, "P1", "20", "200", "120");
        bill("RK1", "RK", d1, true, "K4", "丁供应", "张三", "300", "0", "300", "100", "30");
        line("RK1", 1, "P1", "30", "300", "300");
        bill("RK2", "RK", d1, true, "K4", "丁供应", "李四", "120", "20", "100", nullptr, "12");
        line("RK2", 1, "P2", "12", "120", "120");
    }
    void cleanupTestCase() {
        closeSession();
    }
    void init() { beginTest(); }
    void cleanup() {
        const QStringList unexpected = dialogs->unexpected;
        endTest();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(", ")));
    }

    // Every page opens under its menu name on the current month with its caption and rights
    // module; the 7.2-style options start on audited bills; view is hidden everywhere, print
    // where the page has none.
    void pagesOpenUnderTheirMenuNames_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("options");
        QTest::addColumn<bool>("printable");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sum");
        QTest::newRow("mmXSCount") << "mmXSCount"
                                   << "出库单统计报表" << true << false << "出库金额"
                                   << "210.00";
        QTest::newRow("mmCKCount") << "mmCKCount"
                                   << "入库单统计表" << true << false << "入库金额"
                                   << "420.00";
        QTest::newRow("mmkhsum") << "mmkhsum"
                                 << "按往来单位统计出库" << true << true << "YSMONEY"
                                 << "212.00";
        QTest::newRow("mmEmpSum") << "mmEmpSum"
                                  << "按经手人统计报表" << true << true << "BILLQTY"
                                  << "23.00";
        QTest::newRow("mmYs") << "mmYs"
                              << "应收款统计" << false << true << "NOGETMONEY"
                              << "110.00";
        QTest::newRow("mmYf") << "mmYf"
                              << "应付款统计" << false << true << "NOGETMONEY"
                              << "300.00";
        QTest::newRow("mmSpLR") << "mmSpLR"
                                << "商品利润明细" << false << false << "MYMONEY"
                                << "126.00";
        QTest::newRow("mmBillLR") << "mmBillLR"
                                  << "整张出库单利润统计" << false << false << "MYMONEY"
                                  << "116.00";
    }
    void pagesOpenUnderTheirMenuNames() {
        QFETCH(QString, entry);
        QFETCH(QString, caption);
        QFETCH(bool, options);
        QFETCH(bool, printable);
        QFETCH(QString, field);
        QFETCH(QString, sum);
        PageRegistry registry;
        registerAccountPages(registry);
        QVERIFY(bool(registry.named(entry).page));
        std::unique_ptr<QWidget> w(registry.named(entry).page(nullptr));
        auto* page = qobject_cast<TfrmAccountQueryPage*>(w.get());
        QVERIFY(page);
        page->show();
        QCOMPARE(page->windowTitle(), caption);
        QCOMPARE(page->dDate1->date(), firstDay());
        QCOMPARE(page->dDate2->date(), lastDay());
        QCOMPARE(page->rbSh != nullptr, options);
        if (options) QVERIFY(page->rbSh->isChecked());
        QVERIFY(!page->btnView->isVisible());
        QCOMPARE(page->btnPrint->isVisible(), printable);
        QVERIFY(page->DBGrid->isOpen());
        QCOMPARE(footer(page->DBGrid, field), sum);
        QVERIFY2(prompts->messages().isEmpty(), qPrintable(cltest::messageTexts(*prompts).join("; ")));
    }

    // Receivables: the partner comes from the picker (typed keys are discarded); the footers are
    // the partner's activity with the empty received amount of CK2 counted as 0.
    void receivablesByPickedPartner() {
        TfrmYsGetCount page;
        page.show();
        QCOMPARE(footers(page.DBGrid, {"BILLMONEY", "YHMONEY", "YSMONEY", "GETEDMONEY", "NOGETMONEY"}),
                 (QStringList{"230.00", "18.00", "212.00", "102.00", "110.00"}));
        QCOMPARE(page.DBGrid->caption(page.DBGrid->dataModel()->columnOf("NOGETMONEY")),
                 QStringLiteral("未收总金额"));
        typeFilter(page, "Unit", "abc");
        QCOMPARE(page.filter("Unit").combo->currentText(), QString());
        dialogs->on<TfrmSelectCustom>() = [](TfrmSelectCustom& w) {
            cltest::selectRow(w.DBGrid, "CUSCODE", "K1");
            w.btnSelectClick();
            return 1;
        };
        page.filter("Unit").combo->showPopup();
        QCOMPARE(page.filter("Unit").combo->currentText(), QStringLiteral("甲公司"));
        count(page);
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 1);
        QCOMPARE(footers(page.DBGrid, {"BILLMONEY", "YSMONEY", "GETEDMONEY", "NOGETMONEY"}),
                 (QStringList{"150.00", "140.00", "30.00", "110.00"}));
        // A picker closed without a choice keeps the text.
        dialogs->on<TfrmSelectCustom>() = [](TfrmSelectCustom&) { return 0; };
        page.filter("Unit").combo->showPopup();
        QCOMPARE(page.filter("Unit").combo->currentText(), QStringLiteral("甲公司"));
        QCOMPARE(dialogs->opened.size(), 2);
    }

    // Partner summary: a typed partner name with a quote, the audit options re-running at once.
    void partnerSummaryWithKeyboardAndOptions() {
        TfrmKhSum page;
        page.show();
        typeFilter(page, "Unit", QStringLiteral("乙's商行"));
        count(page);
        QCOMPARE(cltest::listed(page.DBGrid, "CUSCODE"), QStringList{"K2"});
        QCOMPARE(footers(page.DBGrid, {"BILLMONEY", "BILLQTY", "YHMONEY", "YSMONEY", "GETEDMONEY"}),
                 (QStringList{"80.00", "8.00", "8.00", "72.00", "72.00"}));
        QTest::keyClick(page.filter("Unit").box, Qt::Key_Space); // filter off again
        QTest::mouseClick(page.rbAllSh, Qt::LeftButton);
        QCOMPARE(footers(page.DBGrid, {"BILLMONEY", "BILLQTY", "YSMONEY"}),
                 (QStringList{"430.00", "43.00", "412.00"}));
        QTest::mouseClick(page.rbNoSh, Qt::LeftButton);
        QCOMPARE(cltest::listed(page.DBGrid, "CUSCODE"), QStringList{"K1"});
        QCOMPARE(footer(page.DBGrid, "BILLMONEY"), QStringLiteral("200.00"));
        QCOMPARE(page.DBGrid->caption(page.DBGrid->dataModel()->columnOf("BILLQTY")),
                 QStringLiteral("送货总数量"));
    }

    // After K1 is renamed 甲公司 -> 甲集团 in the partner list (its bills keep the old name), the
    // picker's choice finds its bills by code, and the new name typed finds them too.
    void renamedPartnerByPickerAndByTypedName() {
        session->exec("UPDATE ZLCUSTOM SET CUSNAME = '甲集团' WHERE CUSCODE = 'K1'");
        {
            TfrmYsGetCount page;
            page.show();
            QVERIFY(page.filter("Unit").box);
            QTest::keyClick(page.filter("Unit").box, Qt::Key_Space);
            dialogs->on<TfrmSelectCustom>() = [](TfrmSelectCustom& w) {
                cltest::selectRow(w.DBGrid, "CUSCODE", "K1");
                w.btnSelectClick();
                return 1;
            };
            page.filter("Unit").combo->showPopup();
            QCOMPARE(page.filter("Unit").combo->currentText(), QStringLiteral("甲集团"));
            count(page);
            QCOMPARE(cltest::listed(page.DBGrid, "CUSNAME"), QStringList{"甲集团"});
            QCOMPARE(footers(page.DBGrid, {"YSMONEY", "NOGETMONEY"}), (QStringList{"140.00", "110.00"}));
        }
        {
            TfrmKhSum page;
            page.show();
            typeFilter(page, "Unit", QStringLiteral("甲集团"));
            count(page);
            QCOMPARE(cltest::listed(page.DBGrid, "CUSCODE"), QStringList{"K1"});
            QCOMPARE(footer(page.DBGrid, "YSMONEY"), QStringLiteral("140.00"));
        }
        session->exec("UPDATE ZLCUSTOM SET CUSNAME = '甲公司' WHERE CUSCODE = 'K1'");
    }

    void handlerSummaryFilteredByTypedName() {
        TfrmEmpSum page;
        page.show();
        typeFilter(page, "Man", QStringLiteral("李四"));
        count(page);
        QCOMPARE(cltest::listed(page.DBGrid, "BILLMAN"), QStringList{"李四"});
        QCOMPARE(footers(page.DBGrid, {"BILLMONEY", "GETEDMONEY", "BILLQTY"}),
                 (QStringList{"50.00", "-", "5.00"}));
    }

    // Line counts: switching the grouping waits for "生成报表", which then changes the columns.
    void lineCountsChangeColumnsOnCount() {
        TfrmXSCount page;
        page.show();
        const DataGridModel* m = page.DBGrid->dataModel();
        QCOMPARE(m->columnOf("单位名称"), 1);
        QCOMPARE(m->rowCount(), 3); // 甲公司 P1, 甲公司 P2, 乙's商行 P2
        page.cbbType->setFocus();
        QTest::keyClick(page.cbbType, Qt::Key_Down);
        QCOMPARE(page.cbbType->currentText(), QStringLiteral("按经手人统计"));
        QCOMPARE(m->columnOf("单位名称"), 1); // not re-run yet
        count(page);
        QCOMPARE(m->columnOf("经手人"), 0);
        QCOMPARE(m->columnOf("单位名称"), -1);
        QCOMPARE(footers(page.DBGrid, {"出库数量", "出库金额"}), (QStringList{"21.00", "210.00"}));
        QCOMPARE(m->footerText(m->columnOf("出库金额")), QStringLiteral("210.00"));
        typeFilter(page, "SpCode", "P1");
        QTest::mouseClick(page.rbAllSh, Qt::LeftButton);
        QCOMPARE(footers(page.DBGrid, {"出库数量", "出库金额"}), (QStringList{"29.00", "290.00"}));
    }

    // The warehouse list of the line counts offers every warehouse, a disabled one too; the warehouse
    // filter then narrows the lines to that warehouse's bills.
    void warehouseListOffersEveryWarehouse() {
        session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('仓库A', TRUE)");
        session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('旧仓库', FALSE)");
        TfrmCKCount page;
        page.show();
        const TfrmBaseQueryLeftManager::FilterPair ck = page.filter("CK");
        QTest::keyClick(ck.box, Qt::Key_Space);
        ck.combo->showPopup();
        ck.combo->hidePopup();
        QStringList items;
        for (int i = 0; i < ck.combo->count(); ++i)
            items << ck.combo->itemText(i);
        items.sort();
        QCOMPARE(items, (QStringList{"仓库A", "旧仓库"}));
        ck.combo->setCurrentIndex(ck.combo->findText("旧仓库"));
        count(page);
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 0);
        ck.combo->setCurrentIndex(ck.combo->findText("仓库A"));
        count(page);
        QCOMPARE(footers(page.DBGrid, {"入库数量", "入库金额"}), (QStringList{"42.00", "420.00"}));
        session->exec("DELETE FROM ZLCKINFO");
    }

    // Profit pages: line profit with a typed handler, bill profit against the cost of all lines.
    void profitPages() {
        TfrmSpLR lines;
        lines.show();
        QCOMPARE(footers(lines.DBGrid, {"SPQTY", "SPMONEY", "SPINMONEY", "MYMONEY"}),
                 (QStringList{"21.00", "210.00", "84.00", "126.00"}));
        typeFilter(lines, "Man", QStringLiteral("李四"));
        count(lines);
        QCOMPARE(footers(lines.DBGrid, {"SPMONEY", "SPINMONEY", "MYMONEY"}),
                 (QStringList{"50.00", "-", "50.00"}));

        TfrmBillLRSum bills;
        bills.show();
        QCOMPARE(cltest::listed(bills.DBGrid, "BILLCODE").size(), 3);
        QCOMPARE(footers(bills.DBGrid, {"BILLMONEY", "YHMONEY", "YSMONEY", "SPINMONEY", "MYMONEY"}),
                 (QStringList{"230.00", "18.00", "212.00", "96.00", "116.00"}));
        // The stored captions of the outbound bills, not the inbound ones of the same table.
        QCOMPARE(bills.DBGrid->caption(bills.DBGrid->dataModel()->columnOf("YSMONEY")),
                 QStringLiteral("应收金额"));
        typeFilter(bills, "Unit", QStringLiteral("乙's商行"));
        count(bills);
        QCOMPARE(cltest::listed(bills.DBGrid, "MYMONEY").size(), 1);
        QCOMPARE(footer(bills.DBGrid, "MYMONEY"), QStringLiteral("30.00"));
    }

    // Print and export on a page without rows say so; print on a page with rows runs the report
    // kind registered for it.
    void printAndExportGuards() {
        TfrmYfGetCount page;
        page.show();
        page.dDate1->setDate(QDate(2000, 1, 1));
        page.dDate2->setDate(QDate(2000, 1, 31));
        count(page);
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 0);
        QTest::mouseClick(page.btnPrint, Qt::LeftButton);
        QTest::mouseClick(page.btnExcel, Qt::LeftButton);
        QCOMPARE(cltest::messageTexts(*prompts), (QStringList{"没有数据可打印。", "没有数据可导出。"}));
        QWidget* printed = nullptr;
        ScopedRegistration report(PrintPayables, [&](QWidget* w) { printed = w; });
        page.dDate1->setDate(firstDay());
        page.dDate2->setDate(lastDay());
        count(page);
        QTest::mouseClick(page.btnPrint, Qt::LeftButton);
        QCOMPARE(printed, &page);
    }
};

QTEST_MAIN(TestAccountPages)
#include "tst_accountpages.moc"

// The stock view and the warning list on a real account set: the list's footer sums, an operator
// without the maintenance rights sees those commands disabled, and the warning list shows exactly
// the rows outside their limits.
#include "app/queries/Unit_ShowStockWarning.h"
#include "app/queries/Unit_ViewStock.h"
#include "data/UnitDm.h"
#include "support/PageHelpers.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

using namespace cl;

class TestStockView : public QObject, cltest::WindowTest<> {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(openSession(QStringLiteral("stockview")));
        session->exec(
            "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPLOW, SPHI) VALUES ('P1', 'a', TRUE, 5, 0)");
        session->exec(
            "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPLOW, SPHI) VALUES ('P2', 'b', TRUE, 0, 10)");
        session->exec(
            "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPLOW, SPHI) VALUES ('P3', 'c', FALSE, 5, 0)");
        session->exec(
            "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPLOW, SPHI) VALUES ('P4', 'd', TRUE, 5, 10)");
        session->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('W1', 'P1', 3, 1)");
        session->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('W1', 'P2', 12, 2)");
        session->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('W2', 'P3', 1, 1)");
        session->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('W2', 'P4', 7, 1.5)");
    }
    void cleanupTestCase() { closeSession(); }
    void init() { beginTest(); }
    void cleanup() { endTest(); }

    void footerSums() {
        TfrmViewStock page;
        page.show();
        QVERIFY(page.DBGrid->isOpen());
        QCOMPARE(page.DBGrid->dataModel()->rowCount(), 4);
        const DataGridModel* m = page.DBGrid->dataModel();
        QCOMPARE(m->footerValue(m->columnOf("SPQTY")).value<Decimal>(), *Decimal::parse("23"));
        QCOMPARE(m->footerValue(m->columnOf("SPMONEY")).value<Decimal>(), *Decimal::parse("38.5"));
        QCOMPARE(page.DBGrid->caption(m->columnOf("SPMONEY")), QStringLiteral("库存金额"));
        const stock::AlertCounts c = page.alertCounts();
        QCOMPARE((QVector<int>{c.negative, c.aboveUpper, c.belowLower}), (QVector<int>{0, 1, 2}));
    }

    // At 1024×768 a page without a saved layout opens on what a shop looks stock up for, all of it
    // in view (a long pinyin code and name take no more room); the columns the user arranged and
    // saved win when the page opens again.
    void firstScreenAtTheSmallestScreen() {
        session->exec("UPDATE ZLSPINFO SET SPNAME = '不锈钢内六角圆柱头螺钉加长型带弹簧垫圈', "
                      "IMCODE = 'BXGNLJYZTLDJCXDTHDQBXGNLJYZTLDJCXDTHDQ' WHERE SPCODE = 'P1'");
        forgetGridLayouts();
        const QStringList first = {"SPCODE", "SPNAME", "SPKG",    "SPDW",
                                   "CKNAME", "SPQTY",  "SPPRICE", "SPMONEY"};
        {
            TfrmViewStock page;
            page.resize(1024, 768);
            page.show();
            QCOMPARE(cltest::columnsInView(page.DBGrid), first);
            const int imCode = page.DBGrid->columnOf("IMCODE");
            QVERIFY(page.DBGrid->columnWidth(imCode) <= TfrmViewStock::OtherColumnsWidth);
            QCOMPARE(page.DBGrid->visualPosition(imCode), first.size() + 3); // after barcode, brand, colour
            // The user puts the pinyin code first and hides the model; closing saves the layout.
            page.DBGrid->moveColumnTo(imCode, 0);
            page.DBGrid->setColumnVisible(page.DBGrid->columnOf("SPKG"), false);
            page.close();
        }
        TfrmViewStock page;
        page.resize(1024, 768);
        page.show();
        const QStringList shown = cltest::columnsInView(page.DBGrid);
        QCOMPARE(shown.value(0), QStringLiteral("IMCODE"));
        QVERIFY(!shown.contains("SPKG"));
        QCOMPARE(shown.mid(1, 3), (QStringList{"SPCODE", "SPNAME", "SPDW"}));
        session->exec("UPDATE ZLSPINFO SET SPNAME = 'a', IMCODE = NULL WHERE SPCODE = 'P1'");
        forgetGridLayouts();
    }

    // The "hide zero" and "in use only" settings narrow the list: W1|P5 has quantity 0, W2|P3's
    // product is not in use.
    void hideZeroAndInUseSettings_data() {
        QTest::addColumn<bool>("hideZero");
        QTest::addColumn<bool>("inUseOnly");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("both off") << false << false
                                  << QStringList{"W1|P1", "W1|P2", "W1|P5", "W2|P3", "W2|P4"};
        QTest::newRow("hide zero") << true << false << QStringList{"W1|P1", "W1|P2", "W2|P3", "W2|P4"};
        QTest::newRow("in use only") << false << true << QStringList{"W1|P1", "W1|P2", "W1|P5", "W2|P4"};
        QTest::newRow("both on") << true << true << QStringList{"W1|P1", "W1|P2", "W2|P4"};
    }
    void hideZeroAndInUseSettings() {
        QFETCH(bool, hideZero);
        QFETCH(bool, inUseOnly);
        QFETCH(QStringList, listed);
        session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('P5', 'e', TRUE)");
        session->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('W1', 'P5', 0, 4)");
        SysSettings& s = session->dm().settings();
        const SysSettings saved = s;
        s.iShowZero = hideZero;
        s.spState = inUseOnly;
        QStringList shown;
        {
            TfrmViewStock page;
            page.show();
            const DataGridModel* m = page.DBGrid->dataModel();
            for (int r = 0; r < m->rowCount(); ++r)
                shown << m->value(r, "CKNAME").toString() + '|' + m->value(r, "SPCODE").toString();
        }
        s = saved;
        session->exec("DELETE FROM STOCKINFO WHERE SPCODE = 'P5'");
        session->exec("DELETE FROM ZLSPINFO WHERE SPCODE = 'P5'");
        shown.sort();
        QCOMPARE(shown, listed);
    }

    // A row whose value does not fit: the list opens, the cell shows the mark and the value
    // footer is left empty rather than summing the other rows only.
    void valueBeyondTheRange() {
        session->exec("UPDATE STOCKINFO SET SPQTY = 100000000, SPPRICE = 10000000 WHERE SPCODE = 'P4'");
        TfrmViewStock page;
        page.show();
        session->exec("UPDATE STOCKINFO SET SPQTY = 7, SPPRICE = 1.5 WHERE SPCODE = 'P4'");
        QVERIFY(page.DBGrid->isOpen());
        const DataGridModel* m = page.DBGrid->dataModel();
        QCOMPARE(m->rowCount(), 4);
        const int money = m->columnOf("SPMONEY");
        QStringList cells;
        for (int r = 0; r < m->rowCount(); ++r)
            cells << m->value(r, "SPCODE").toString() + ' ' + m->displayText(r, money);
        cells.sort();
        QCOMPARE(cells, (QStringList{"P1 3.00", "P2 24.00", "P3 1.00", "P4 超出范围"}));
        QCOMPARE(m->footerText(money), QString());
        QCOMPARE(m->footerValue(m->columnOf("SPQTY")).value<Decimal>(), *Decimal::parse("100000016"));
        // Refreshed once the row is mended: the footer sums again.
        page.RefreshRecord();
        QCOMPARE(m->footerValue(money).value<Decimal>(), *Decimal::parse("38.5"));
    }

    void commandsFollowTheOperatorsRights() {
        session->signInAs(QStringLiteral("001"), QStringLiteral("look only"));
        QVector<RightRow> rows = {{305, 3, "mmViewStock", true, true}};
        int key = 30511;
        for (const char* n : {"N3", "N4", "N5", "N6", "N7", "N8", "N10", "N11"})
            rows.append({key++, 305, QLatin1String(n), false, false});
        session->dm().rights.setRows(QStringLiteral("001"), rows);
        {
            TfrmViewStock page;
            page.show();
            for (QAction* a :
                 {page.N3, page.N4, page.N5, page.N6->menuAction(), page.N7, page.N8, page.N10, page.N11})
                QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
            QVERIFY(page.N1->isEnabled());
            QVERIFY(page.N12->isEnabled());
        }
        session->signInAs(QStringLiteral("admin"), QStringLiteral("admin"));
        session->dm().rights.setRows(QStringLiteral("admin"), {});
        TfrmViewStock page;
        page.show();
        for (QAction* a : {page.N3, page.N4, page.N5, page.N7, page.N8, page.N10, page.N11})
            QVERIFY(a->isEnabled());
    }

    void warningListShowsRowsOutsideTheirLimits() {
        QVERIFY(session->dm().IfShowStockWarning());
        TfrmShowStockWarning list;
        const DataGridModel* m = list.dbgWarning->dataModel();
        QStringList shown;
        for (int r = 0; r < m->rowCount(); ++r)
            shown << m->value(r, "SPCODE").toString();
        shown.sort();
        // P1 below its lower limit, P2 above its upper one; P3 is not in use, P4 within its limits.
        QCOMPARE(shown, (QStringList{"P1", "P2"}));
        QCOMPARE(list.dbgWarning->fieldName(0).toUpper(), QStringLiteral("CKNAME"));
        QCOMPARE(list.dbgWarning->caption(0), QStringLiteral("仓库名称"));
    }
};

QTEST_MAIN(TestStockView)
#include "tst_stockview.moc"

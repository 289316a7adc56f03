// The movement reports and the bill line reports on a small history written by hand (see
// support/InOutFixture.h): the detail's rows and signs under each audit option, the by-partner
// rows and amounts, the summary's in/out/net/now figures with a footer equal to the real stock
// although a product's name changed between bills, the line reports' joins, class and audit
// filters, and filter values taken literally.
#include "core/ScriptedPrompter.h"
#include "data/stores/Pickers.h"
#include "data/UnitDm.h"
#include "data/queries/InOutQueries.h"
#include "data/queries/LineReportQueries.h"
#include "support/InOutFixture.h"
#include "support/Session.h"

#include <QtTest>
#include <memory>

using namespace cl;
using namespace cl::inout;
using cltest::kWarehouseA;
using cltest::kWarehouseB;

namespace {

// The result of Decimal::parse is dereferenced without a check, so every argument must be a
// well-formed decimal literal.
Decimal dec(const char* s) {
    return *Decimal::parse(QString::fromLatin1(s));
}

// Renders a null value as "null" and anything else as plain decimal text, so expected strings can
// tell a missing figure from a zero.
QString num(const QVariant& v) {
    return v.isNull() ? QStringLiteral("null") : pickers::plainDecimal(v.value<Decimal>());
}

} // namespace

// One session and one hand-written bill history are built in initTestCase and shared by every
// test; a test that inserts extra bills deletes them again before it ends.
class TestInOutQueries : public QObject {
    Q_OBJECT
    std::unique_ptr<ScriptedPrompter> prompts;
    // Holds the database connection that every query runs on; it is created in initTestCase and
    // released in cleanupTestCase.
    std::unique_ptr<cltest::Session> session;
    cltest::InOutBills bills;
    // Result rows are translated through this map so expectations use short fixture names. In
    // detailRows an unknown bill becomes "?"; elsewhere it becomes an empty string.
    QHash<QString, QString> names; // bill number -> fixture name

    // Runs the SQL text and the bound parameters that the Select builds against the session's
    // connection.
    db::RowSet run(const db::Select& q) {
        return db::Query::select(session->dm().conn(), q.sql(), q.params());
    }

    // Covers all of March, which holds every fixture bill except rk0. The audit setting stays at
    // the filter's default, which the by-partner test shows leaves out the unaudited rk2.
    MovementFilter march() {
        MovementFilter f;
        f.begin = QDate(2024, 3, 1);
        f.end = QDate(2024, 3, 31);
        return f;
    }
    // Sets the same March period for the line reports.
    linereport::LineFilter marchLines() {
        linereport::LineFilter f;
        f.begin = QDate(2024, 3, 1);
        f.end = QDate(2024, 3, 31);
        return f;
    }

    // "bill|warehouse|type|quantity|code" per row, sorted.
    QStringList detailRows(const db::Select& q) {
        // Bill codes and names are trimmed so padded values compare equal. Any warehouse other
        // than A is written as "B".
        QStringList out;
        const db::RowSet rs = run(q);
        for (int r = 0; r < rs.rows.size(); ++r)
            out << names.value(rs.value(r, "BILLCODE").toString().trimmed(), QStringLiteral("?")) + '|' +
                       (rs.value(r, "CKNAME").toString().trimmed() == kWarehouseA ? "A" : "B") + '|' +
                       rs.value(r, "STYPE").toString() + '|' + num(rs.value(r, "SPQTY")) + '|' +
                       rs.value(r, "SPCODE").toString().trimmed();
        // Sorting makes the comparison independent of the order in which the query returns rows.
        out.sort();
        return out;
    }
    // Recomputes the footer a report would show by adding the column over all rows. Null cells are
    // skipped, so a null figure adds nothing.
    Decimal sumOf(const db::Select& q, const QString& column) {
        Decimal total;
        const db::RowSet rs = run(q);
        for (int r = 0; r < rs.rows.size(); ++r)
            if (!rs.value(r, column).isNull()) total = total + rs.value(r, column).value<Decimal>();
        return total;
    }

private Q_SLOTS:
    // The names map is filled only after makeInOutHistory has returned the bill numbers it keys
    // on.
    void initTestCase() {
        prompts.reset(new ScriptedPrompter);
        session = std::make_unique<cltest::Session>(QStringLiteral("inoutqueries"));
        // If the database cannot be opened, the run stops here and reports the connection's
        // message.
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
        session->signInAs(QStringLiteral("001"), QStringLiteral("张三"));
        bills = cltest::makeInOutHistory(session->dm());
        names = {{bills.rk0, "rk0"}, {bills.rk1, "rk1"}, {bills.ck1, "ck1"}, {bills.db1, "db1"},
                 {bills.pd1, "pd1"}, {bills.rk2, "rk2"}, {bills.rk3, "rk3"}, {bills.rk4, "rk4"}};
    }
    // Releases the session before the prompter, the reverse of the order in which they were
    // created.
    void cleanupTestCase() {
        session.reset();
        prompts.reset();
    }

    // Each audit option is paired with its expected rows and footer. Audited: -1-3-2+2-1+10+5+3 =
    // 13. Unaudited: rk2's 4. All: 13+4 = 17.
    void detailRowsAndSigns_data() {
        QTest::addColumn<int>("audit");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("footer");
        // Outbound, transfer-out and stock-take losses are negative. The transfer db1 yields one
        // row per warehouse with opposite signs, so it adds nothing to the footer.
        const QStringList audited{"ck1|A|出库单|-1|P3",    "ck1|A|出库单|-3|P1",     "db1|A|仓库调货单|-2|P1",
                                  "db1|B|仓库调货单|2|P1", "pd1|A|仓库盘点单|-1|P1", "rk1|A|入库单|10|P1",
                                  "rk3|A|入库单|5|P2",     "rk4|A|入库单|3|P2"};
        QTest::newRow("audited") << int(AuditFilter::Audited) << audited << "13";
        QTest::newRow("unaudited") << int(AuditFilter::Unaudited) << QStringList{"rk2|A|入库单|4|P1"} << "4";
        // The "all" list is audited plus rk2, re-sorted to match detailRows' sorted output.
        QStringList all = audited;
        all << "rk2|A|入库单|4|P1";
        all.sort();
        QTest::newRow("all") << int(AuditFilter::All) << all << "17";
    }
    // The detail query is run twice, once for its rows and once to add up the quantity column as
    // the footer.
    void detailRowsAndSigns() {
        QFETCH(int, audit);
        QFETCH(QStringList, rows);
        QFETCH(QString, footer);
        MovementFilter f = march();
        f.audit = AuditFilter(audit);
        QCOMPARE(detailRows(detailQuery(f)), rows);
        QCOMPARE(pickers::plainDecimal(sumOf(detailQuery(f), "SPQTY")), footer);
    }

    void detailFooterIsNetMovementOfOneProductAndWarehouse() {
        // P1 in A during March: +10 - 3 - 2 - 1 = 4; the stock went from 100 to 104.
        MovementFilter f = march();
        f.spCode = QStringLiteral("P1");
        f.warehouse = kWarehouseA;
        QCOMPARE(sumOf(detailQuery(f), "SPQTY"), dec("4"));
        // Adding the bill-man filter keeps only ck1's and pd1's P1 lines in warehouse A.
        f.billMan = QStringLiteral("李四");
        QCOMPARE(detailRows(detailQuery(f)), (QStringList{"ck1|A|出库单|-3|P1", "pd1|A|仓库盘点单|-1|P1"}));
    }

    // Only inbound and outbound bills carry a partner, so db1 and pd1 are absent. Outbound
    // quantity and money are negative.
    void byPartnerListsInboundAndOutboundOnly() {
        MovementFilter f = march();
        const db::RowSet rs = run(detailByUnitQuery(f));
        QStringList rows;
        for (int r = 0; r < rs.rows.size(); ++r)
            rows << names.value(rs.value(r, "BILLCODE").toString().trimmed()) + '|' +
                        rs.value(r, "CUSNAME").toString() + '|' + rs.value(r, "STYPE").toString() + '|' +
                        num(rs.value(r, "SPQTY")) + '|' + num(rs.value(r, "SPMONEY"));
        rows.sort();
        QCOMPARE(rows, (QStringList{"ck1|乙公司|出库单|-1|-1", "ck1|乙公司|出库单|-3|-15",
                                    "rk1|甲公司|入库单|10|20", "rk3|O'Brien%|入库单|5|5",
                                    "rk4|O'BrienX|入库单|3|3"}));
        // The money footer is -1 - 15 + 20 + 5 + 3 = 12.
        QCOMPARE(sumOf(detailByUnitQuery(f), "SPMONEY"), dec("12"));
        // Switching to All brings in the unaudited rk2, which belongs to the same partner as rk1.
        f.audit = AuditFilter::All;
        f.partner = QStringLiteral("甲公司");
        QCOMPARE(sumOf(detailByUnitQuery(f), "SPQTY"), dec("14")); // rk1 10 + rk2 4
    }

    // Builds one row per product and warehouse, keyed "code|warehouse". RK totals inbound,
    // stock-take and transfer-in. CK totals outbound and transfer-out. Net is RK minus CK. For P1
    // in A: RK = 10 - 1 + 0 = 9 and CK = 3 + 2 = 5, so net = 4.
    void summaryFigures() {
        const db::RowSet rs = run(summaryQuery(march()));
        QMap<QString, QString> rows; // "code|warehouse" -> figures
        for (int r = 0; r < rs.rows.size(); ++r) {
            QStringList figures;
            for (const char* c :
                 {"CKJHQTY", "CKJHMONEY", "SXCHQTY", "SXCHMONEY", "KCPDQTY", "CKDBINQTY", "CKDBINMONEY",
                  "CKDBOUTQTY", "CKDBOUTMONEY", "RKQTY", "RKMONEY", "CKQTY", "CKMONEY", "THISQTY", "NOWQTY"})
                figures << num(rs.value(r, c));
            const QString key = rs.value(r, "SPCODE").toString().trimmed() + '|' +
                                (rs.value(r, "CKNAME").toString().trimmed() == kWarehouseA ? "A" : "B");
            // A product listed twice, for example once under each of P2's two spellings, fails
            // here instead of overwriting the earlier row.
            QVERIFY2(!rows.contains(key), qPrintable("listed twice: " + key));
            rows.insert(key, rs.value(r, "SPNAME").toString() + ' ' + figures.join(' '));
        }
        //                      in  in$  out out$ take dbin dbin$ dbout dbout$ RK RK$ CK CK$ net now
        QCOMPARE(rows.value("P1|A"), QStringLiteral("螺丝 10 20 3 15 -1 0 0 2 4 9 20 5 19 4 104"));
        // B only receives the transfer: 2 in, worth 4. Its current stock of 2 is the whole net.
        QCOMPARE(rows.value("P1|B"), QStringLiteral("螺丝 0 0 0 0 0 2 4 0 0 2 4 0 0 2 2"));
        // Two spellings on the lines, one row: the stock row's name.
        QCOMPARE(rows.value("P2|A"), QStringLiteral("平垫圈 8 8 0 0 0 0 0 0 0 8 8 0 0 8 8"));
        // P3 has no product-list entry, yet its outbound line still appears, with a current stock
        // of -1.
        QCOMPARE(rows.value("P3|A"), QStringLiteral("无档案 0 0 1 1 0 0 0 0 0 0 0 1 1 -1 -1"));
        QCOMPARE(rows.size(), 4);
        // The footer of the current stock equals the real stock.
        QCOMPARE(sumOf(summaryQuery(march()), "NOWQTY"), dec("113"));
        QCOMPARE(session->scalar("SELECT SUM(SPQTY) FROM STOCKINFO").value<Decimal>(), dec("113"));
        // The net footer is 4 + 2 + 8 - 1 = 13, matching the audited detail footer.
        QCOMPARE(sumOf(summaryQuery(march()), "THISQTY"), dec("13"));
    }

    // NOWQTY is the current stock, not the stock at the period's end: February holds only rk0's
    // 100 in, yet the row shows 104.
    void summaryLeavesOutUnauditedAndOtherPeriods() {
        // February holds only rk0; with the period on it the March bills are gone.
        MovementFilter f = march();
        f.begin = QDate(2024, 2, 1);
        f.end = QDate(2024, 2, 29);
        const db::RowSet rs = run(summaryQuery(f));
        QCOMPARE(rs.rows.size(), 1);
        QCOMPARE(num(rs.value(0, "CKJHQTY")), QStringLiteral("100"));
        QCOMPARE(num(rs.value(0, "NOWQTY")), QStringLiteral("104"));
    }

    // P1 has a row in A and a row in B, hence 2. Narrowing to B leaves only its transfer-in of 2.
    // The name filter matches the stock row's name and picks up P2's 5 + 3 inbound.
    void summaryFilters() {
        MovementFilter f = march();
        f.spCode = QStringLiteral("P1");
        QCOMPARE(run(summaryQuery(f)).rows.size(), 2);
        f.warehouse = kWarehouseB;
        QCOMPARE(sumOf(summaryQuery(f), "CKDBINQTY"), dec("2"));
        f = march();
        f.spName = QStringLiteral("平垫圈"); // the stock row's name
        QCOMPARE(sumOf(summaryQuery(f), "RKQTY"), dec("8"));
    }

    // Each row gives filter values and the number of rows expected from the by-partner query and
    // the inbound line report. "%" alone finds nothing, so it is not treated as a wildcard.
    // "O'Brien%" finds rk3's partner but not rk4's.
    void filterValuesAreLiteral_data() {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("spName");
        QTest::addColumn<int>("rows");
        QTest::newRow("quote and percent") << "O'Brien%"
                                           << "" << 1;
        QTest::newRow("other partner") << "O'BrienX"
                                       << "" << 1;
        QTest::newRow("percent alone") << "%"
                                       << "" << 0;
        QTest::newRow("quote trick") << "x' OR '1'='1"
                                     << "" << 0;
        QTest::newRow("name with percent") << ""
                                           << "%" << 0;
        // The name saved on one of P2's lines finds that line only.
        QTest::newRow("old name") << ""
                                  << "垫圈" << 1;
        // The product list's name finds both lines of P2, the one saved as 垫圈 too.
        QTest::newRow("current name") << ""
                                      << "平垫圈" << 2;
    }
    // When no partner is given, the same expectation also holds for the plain detail query.
    void filterValuesAreLiteral() {
        QFETCH(QString, partner);
        QFETCH(QString, spName);
        QFETCH(int, rows);
        MovementFilter f = march();
        f.partner = partner;
        f.spName = spName;
        QCOMPARE(run(detailByUnitQuery(f)).rows.size(), rows);
        linereport::LineFilter l = marchLines();
        l.partner = partner;
        l.spName = spName;
        QCOMPARE(run(linereport::lineReportQuery(BillKind::Inbound, l)).rows.size(), rows);
        if (partner.isEmpty()) {
            f.partner = {};
            QCOMPARE(run(detailQuery(f)).rows.size(), rows);
        }
    }

    // Each row pairs a bill kind, a class text and an audit option with the bills whose lines the
    // line report should list.
    void lineReports_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("classText");
        QTest::addColumn<int>("audit");
        QTest::addColumn<QStringList>("bills");
        const int audited = int(AuditFilter::Audited), all = int(AuditFilter::All);
        // The outbound bill's product missing from the product list is not listed.
        QTest::newRow("outbound") << int(BillKind::Outbound) << "" << audited << QStringList{"ck1"};
        QTest::newRow("inbound audited")
            << int(BillKind::Inbound) << "" << audited << QStringList{"rk1", "rk3", "rk4"};
        QTest::newRow("inbound all") << int(BillKind::Inbound) << "" << all
                                     << QStringList{"rk1", "rk2", "rk3", "rk4"};
        QTest::newRow("inbound unaudited")
            << int(BillKind::Inbound) << "" << int(AuditFilter::Unaudited) << QStringList{"rk2"};
        QTest::newRow("transfer") << int(BillKind::Transfer) << "" << audited << QStringList{"db1"};
        QTest::newRow("stock-take") << int(BillKind::StockTake) << "" << audited << QStringList{"pd1"};
        // A class matches itself only, not its sub-classes.
        QTest::newRow("class itself")
            << int(BillKind::Inbound) << "11)螺丝类" << all << QStringList{"rk1", "rk2"};
        // The class "1)五金" lists nothing, even though the class in the row above lists rk1 and
        // rk2.
        QTest::newRow("parent class") << int(BillKind::Inbound) << "1)五金" << all << QStringList{};
        // Text with no closing parenthesis matches no class and lists nothing.
        QTest::newRow("pasted text") << int(BillKind::Inbound) << "2 OR 1=1" << all << QStringList{};
        // Text after the parenthesis does not stop the match: "2) OR 1=1" lists rk3 and rk4.
        QTest::newRow("pasted after id")
            << int(BillKind::Inbound) << "2) OR 1=1" << all << QStringList{"rk3", "rk4"};
    }
    // Besides the bills listed, this checks that the result's column names, after trimming, are
    // exactly the fields columnsOf gives for the kind, in the same order.
    void lineReports() {
        QFETCH(int, kind);
        QFETCH(QString, classText);
        QFETCH(int, audit);
        QFETCH(QStringList, bills);
        linereport::LineFilter f = marchLines();
        f.classText = classText;
        f.audit = AuditFilter(audit);
        const db::RowSet rs = run(linereport::lineReportQuery(BillKind(kind), f));
        QStringList got;
        for (int r = 0; r < rs.rows.size(); ++r)
            got << names.value(rs.value(r, "BILLCODE").toString().trimmed());
        got.sort();
        QCOMPARE(got, bills);
        // The columns are the report's own, in order.
        QStringList expected, columns;
        for (const auto& c : linereport::columnsOf(BillKind(kind)))
            expected << c.field;
        for (const auto& c : rs.columns)
            columns << c.name.trimmed();
        QCOMPARE(columns, expected);
    }

    void summaryCountsLinesByTheirStockRow() {
        // April holds bills written directly, with codes the bill window never writes: the summary
        // must key them exactly as the stock row's code compares (trailing blanks ignored), take
        // both ends of the period, and leave out what has no stock row without failing.
        const QString a = kWarehouseA;
        // Writes an audited header (ISSH TRUE) in warehouse A with the given bill type and ISO
        // date.
        auto header = [&](const char* code, const char* type, const char* date) {
            session->exec(
                "INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE, ISSH, CKNAME) VALUES (:c, :d, :t, TRUE, :w)",
                {{"c", code}, {"d", QDate::fromString(date, Qt::ISODate)}, {"t", type}, {"w", a}});
        };
        // Writes one bill line; a null QVariant leaves that column null.
        auto line = [&](const char* bill, int sh, const QVariant& code, const QVariant& qty,
                        const QVariant& money) {
            session->exec(
                "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPQTY, SPMONEY) VALUES (:b, :s, :c, :q, :m)",
                {{"b", bill}, {"s", sh}, {"c", code}, {"q", qty}, {"m", money}});
        };
        header("RK.APRIL-1", "RK", "2024-04-01");
        line("RK.APRIL-1", 1, QString("P1" + QString(400, ' ')), "1",
             "2"); // longer than a stock code, blanks only
        line("RK.APRIL-1", 2, "P1 ", "2", "3");
        line("RK.APRIL-1", 3, QString(400, 'L'), "5", "5"); // no stock row can hold it
        // This line has no product code, so it matches no stock row and must be left out.
        line("RK.APRIL-1", 4, QVariant(), "7", "7");
        // The null quantity and money still let P2 appear, with zeros in every April figure.
        line("RK.APRIL-1", 5, "P2", QVariant(), QVariant());
        // Dated on the last day of the period, so the end date must be inclusive.
        header("CK.APRIL-2", "CK", "2024-04-30");
        line("CK.APRIL-2", 1, "P1", "4", "8");
        // Dated the day after the period ends, so it must not count.
        header("RK.MAY-1", "RK", "2024-05-01");
        line("RK.MAY-1", 1, "P1", "100", "100");

        MovementFilter f;
        f.begin = QDate(2024, 4, 1);
        f.end = QDate(2024, 4, 30);
        const db::RowSet rs = run(summaryQuery(f));
        QStringList rows;
        for (int r = 0; r < rs.rows.size(); ++r) {
            QStringList figures{rs.value(r, "SPCODE").toString().trimmed()};
            for (const char* c : {"CKJHQTY", "CKJHMONEY", "SXCHQTY", "SXCHMONEY", "THISQTY", "NOWQTY"})
                figures << num(rs.value(r, c));
            rows << figures.join(' ');
        }
        rows.sort();
        // For P1, in = 1 + 2 = 3 worth 2 + 3 = 5 and out = 4 worth 8, so net = -1. The current
        // stock stays at 104 because these inserts do not touch STOCKINFO.
        QCOMPARE(rows, (QStringList{"P1 3 5 4 8 -1 104", "P2 0 0 0 0 0 8"}));

        // Lines are deleted, then headers, so the tests after this one see the March history
        // unchanged.
        session->exec("DELETE FROM BUSBILL_2 WHERE BILLCODE IN ('RK.APRIL-1', 'CK.APRIL-2', 'RK.MAY-1')");
        session->exec("DELETE FROM BUSBILL WHERE BILLCODE IN ('RK.APRIL-1', 'CK.APRIL-2', 'RK.MAY-1')");
    }

    // Reads the declared character length of STOCKINFO.SPCODE from the Firebird system tables and
    // pins it to the width the summary narrows to.
    void summaryKeyWidthIsTheStockCodeWidth() {
        // The summary narrows the line code to the stock code's width; a wider stock code would
        // make it drop lines that have a stock row.
        QCOMPARE(
            session
                ->scalar("SELECT f.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS r JOIN RDB$FIELDS f "
                         "ON f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE WHERE r.RDB$RELATION_NAME = 'STOCKINFO' "
                         "AND r.RDB$FIELD_NAME = 'SPCODE'")
                .toInt(),
            344);
    }

    // With the money type, bill man, warehouse and product filters all set on inbound lines, two
    // lines remain.
    void lineReportHeaderAndWarehouseFilters() {
        linereport::LineFilter f = marchLines();
        f.audit = AuditFilter::All;
        f.moneyType = QStringLiteral("现金");
        f.billMan = QStringLiteral("张三");
        f.warehouse = kWarehouseA;
        f.spCode = QStringLiteral("P1");
        QCOMPARE(run(linereport::lineReportQuery(BillKind::Inbound, f)).rows.size(), 2);
        linereport::LineFilter t = marchLines();
        // db1 moves from A into B, so an incoming warehouse of B finds its one line.
        t.inCk = kWarehouseB;
        QCOMPARE(run(linereport::lineReportQuery(BillKind::Transfer, t)).rows.size(), 1);
        // Also requiring B as the outgoing warehouse excludes db1, which leaves from A.
        t.outCk = kWarehouseB;
        QCOMPARE(run(linereport::lineReportQuery(BillKind::Transfer, t)).rows.size(), 0);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestInOutQueries)
#include "tst_inoutqueries.moc"

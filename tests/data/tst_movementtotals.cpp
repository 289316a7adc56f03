// The day totals of the bill lines: kept by the triggers through every kind of write (the bill
// store's save, edit, audit, cancel and delete, and plain statements on headers and lines), equal
// to what the lines give (checked by verify and by each page's statement read both ways, row for
// row and in order), installed into a set made without them, refused for a key too long to keep,
// and written by two clients at once with the same new keys.
#include "core/ScriptedPrompter.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "data/driver/AccessPlan.h"
#include "data/queries/AccountQueries.h"
#include "data/queries/InOutQueries.h"
#include "data/queries/LineReportQueries.h"
#include "data/queries/SalesQueries.h"
#include "data/totals/MovementTotals.h"
#include "support/InOutFixture.h"
#include "support/SalesFixture.h"
#include "support/Session.h"

#include <QtTest>
#include <memory>
#include <thread>

using namespace cl;

namespace {

QString cell(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("null");
    if (v.canConvert<Decimal>() && v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

QString describe(const totals::TotalDifference& d) {
    return QStringLiteral("%1 kind %2 sh %3 %4/%5/%6/%7 stored %8 %9 (%10) computed %11 %12 (%13)")
        .arg(d.date.toString(Qt::ISODate))
        .arg(d.kind)
        .arg(d.audit)
        .arg(d.warehouse, d.product, d.partner, d.handler)
        .arg(d.stored ? d.storedQty.toString() : "-", d.stored ? d.storedMoney.toString() : "-")
        .arg(d.storedLines)
        .arg(d.computed ? d.computedQty.toString() : "-", d.computed ? d.computedMoney.toString() : "-")
        .arg(d.computedLines);
}

} // namespace

class TestMovementTotals : public QObject {
    Q_OBJECT
    std::unique_ptr<ScriptedPrompter> prompts;
    std::unique_ptr<cltest::Session> session;
    cltest::InOutBills bills;

    db::Connection& conn() { return session->dm().conn(); }

    // Every row of a statement, each as one line of its values, in the order given.
    QStringList rowsOf(const QString& sql, const QVariantMap& params) {
        QStringList out;
        for (const auto& row : db::Query::select(conn(), sql, params).rows) {
            QStringList values;
            for (const QVariant& v : row)
                values << cell(v);
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList rowsOf(const db::Select& q) { return rowsOf(q.sql(), q.params()); }

    // Fails with the differences when the stored totals are not those of the bills.
    void expectWhole(const char* step) {
        const QVector<totals::TotalDifference> diffs = totals::verify(conn());
        QStringList text;
        for (const auto& d : diffs)
            text << describe(d);
        QVERIFY2(diffs.isEmpty(), qPrintable(QString::fromLatin1(step) + ": " + text.join("; ")));
        QVERIFY2(totals::usable(conn()), step);
    }

    // The same statement over the lines and over the totals gives the same rows in the same order,
    // and the footer of the columns `sums` (when the statement has one from the totals) equals the
    // totals of the rows over the lines.
    template <typename Make>
    void expectSameBothWays(const QString& what, Make make, const QVector<int>& sums = {}) {
        const db::Select overLines = make(false);
        const QStringList lines = rowsOf(overLines);
        const db::Select overTotals = make(true);
        const bool fromTotals = what.contains(QLatin1String("[totals]"));
        QVERIFY2(overTotals.sql().contains(QLatin1String("MOVETOTAL")) ||
                     overTotals.sql().contains(QLatin1String("MOVEYEAR")) || !fromTotals,
                 qPrintable(what + ": the statement does not read the totals"));
        QCOMPARE(rowsOf(overTotals), lines);
        if (sums.isEmpty()) return;
        const std::optional<db::Select> footer = overTotals.footerSelect(sums);
        QVERIFY2(footer.has_value() == fromTotals, qPrintable(what + ": footer"));
        if (!footer) return;
        const QString byLines =
            firstRowOf(overLines.totalsSql(columnCountOf(overLines), sums), overLines.params());
        const QString byTotals = firstRowOf(footer->sql(), footer->params());
        QVERIFY2(byLines == byTotals, qPrintable(what + ": footer " + byLines + " / " + byTotals));
    }

    // The first row of a statement, as rowsOf gives it.
    QString firstRowOf(const QString& sql, const QVariantMap& params) { return rowsOf(sql, params).value(0); }

    int columnCountOf(const db::Select& q) {
        db::Query p(conn());
        p.prepare(q.sql());
        const int n = int(p.columns().size());
        p.close();
        return n;
    }

private Q_SLOTS:
    void initTestCase() {
        prompts.reset(new ScriptedPrompter);
        session = std::make_unique<cltest::Session>(QStringLiteral("movementtotals"));
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
        session->signInAs(QStringLiteral("001"), QStringLiteral("张三"));
        bills = cltest::makeInOutHistory(session->dm());
    }
    void cleanupTestCase() {
        session.reset();
        prompts.reset();
    }

    // The bill store's writes and plain statements on headers and lines, the totals checked after each.
    void triggersFollowEveryWrite() {
        expectWhole("after the fixture");
        bills::BillStore store(session->dm());
        store.audit(BillKind::Inbound, bills.rk2);
        expectWhole("audit");
        store.cancelAudit(BillKind::Inbound, bills.rk2);
        expectWhole("cancel");
        store.cancelAudit(BillKind::Transfer, bills.db1);
        expectWhole("cancel a transfer");
        store.cancelAudit(BillKind::StockTake, bills.pd1);
        expectWhole("cancel a stock-take");

        // Header values the totals are keyed by, changed on a draft.
        const QVariantMap rk2{{"c", bills.rk2}};
        session->exec(
            "UPDATE BUSBILL SET DDATE = '2024-03-20', CUSCODE = 'NEW', BILLMAN = NULL WHERE BILLCODE = :c",
            rk2);
        expectWhole("header moved");
        // Lines: an amount emptied, a code with trailing blanks (the same key), a quantity changed,
        // a line added, one deleted.
        session->exec("UPDATE BUSBILL_2 SET SPMONEY = NULL WHERE BILLCODE = :c", rk2);
        expectWhole("amount emptied");
        session->exec(
            "UPDATE BUSBILL_2 SET SPCODE = SPCODE || '   ', SPQTY = SPQTY + 0.0005 WHERE BILLCODE = :c", rk2);
        expectWhole("code with blanks");
        session->exec(
            "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPQTY, SPMONEY) VALUES (:c, 99, 'P2', 1.125, "
            "-0.0018)",
            rk2);
        expectWhole("line added");
        session->exec("DELETE FROM BUSBILL_2 WHERE BILLCODE = :c AND SH = 99", rk2);
        expectWhole("line deleted");
        session->exec("UPDATE DBBILL_2 SET SPQTY = 7 WHERE BILLCODE = :c", {{"c", bills.db1}});
        session->exec("UPDATE PDBILL SET CKNAME = :w WHERE BILLCODE = :c",
                      {{"c", bills.pd1}, {"w", cltest::kWarehouseB}});
        expectWhole("transfer line and stock-take warehouse");
        session->exec("UPDATE BUSBILL SET ISSH = NULL WHERE BILLCODE = :c", rk2);
        expectWhole("no audit state");

        store.audit(BillKind::Transfer, bills.db1);
        store.audit(BillKind::StockTake, bills.pd1);
        session->exec("UPDATE BUSBILL SET ISSH = FALSE WHERE BILLCODE = :c", rk2);
        store.deleteDraft(BillKind::Inbound, bills.rk2);
        expectWhole("draft deleted");
        // Nothing of the deleted bill is left behind: no row at zero.
        QCOMPARE(session->count("SELECT COUNT(*) FROM MOVETOTAL WHERE LINES = 0"), 0);
        QCOMPARE(session->count("SELECT COUNT(*) FROM MOVEYEAR WHERE LINES = 0"), 0);
    }

    // verify names a stored row that the lines do not give and one they give that is missing;
    // rebuild makes them whole again.
    void verifyFindsDifferencesAndRebuildMends() {
        session->exec("UPDATE MOVETOTAL SET QTY = QTY + 1 WHERE KIND = 2 ROWS 1");
        session->exec("DELETE FROM MOVETOTAL WHERE KIND = 1 ROWS 1");
        session->exec("UPDATE MOVEYEAR SET MONEY = MONEY - 2 WHERE KIND = 1 ROWS 1");
        const QVector<totals::TotalDifference> diffs = totals::verify(conn());
        QCOMPARE(diffs.size(), 3);
        int changed = 0, missing = 0, year = 0;
        for (const auto& d : diffs) {
            if (d.year) {
                ++year;
                QCOMPARE(d.kind, 1);
                QCOMPARE(d.storedMoney + Decimal::fromInt(2), d.computedMoney);
                QVERIFY(!d.date.isValid());
            } else if (d.stored && d.computed) {
                ++changed;
                QCOMPARE(d.kind, 2);
                QCOMPARE(d.storedQty, d.computedQty + Decimal::fromInt(1));
                QCOMPARE(d.warehouse, cltest::kWarehouseA);
            }
            if (!d.stored && d.computed) ++missing;
        }
        QCOMPARE(changed, 1);
        QCOMPARE(missing, 1);
        QCOMPARE(year, 1);
        totals::rebuild(conn());
        expectWhole("rebuilt");
    }

    // Each page's statement read over the lines and over the totals: the same rows in the same
    // order, under every audit scope and the filters the totals can take.
    void pagesGiveTheSameBothWays() {
        inout::MovementFilter m;
        m.begin = QDate(2024, 1, 1);
        m.end = QDate(2024, 12, 31);
        auto summary = [&](const inout::MovementFilter& f, const QString& what) {
            expectSameBothWays(what, [&](bool t) {
                inout::MovementFilter g = f;
                g.fromTotals = t;
                return inout::summaryQuery(g);
            });
        };
        summary(m, "[totals] summary");
        inout::MovementFilter narrowed = m;
        narrowed.spCode = QStringLiteral("P1 ");
        narrowed.warehouse = cltest::kWarehouseA;
        summary(narrowed, "[totals] summary by code and warehouse");
        narrowed = m;
        narrowed.spName = QStringLiteral("平垫圈");
        summary(narrowed, "[totals] summary by the stock row's name");
        narrowed = m;
        narrowed.begin = narrowed.end = QDate(2024, 3, 5);
        summary(narrowed, "[totals] summary of one day");
        // A whole year reads the year totals; the days before and after whole years the day totals.
        inout::MovementFilter year = m;
        year.fromTotals = true;
        QVERIFY(inout::summaryQuery(year).sql().contains(QLatin1String("MOVEYEAR")));
        for (const auto& [from, to] : {std::pair{QDate(2023, 12, 15), QDate(2025, 1, 10)},
                                       std::pair{QDate(2024, 3, 1), QDate(2025, 12, 31)},
                                       std::pair{QDate(2023, 1, 1), QDate(2024, 3, 4)}}) {
            narrowed = m;
            narrowed.begin = from;
            narrowed.end = to;
            summary(narrowed, QStringLiteral("[totals] summary %1 to %2")
                                  .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)));
        }
        narrowed = year;
        narrowed.spCode = QStringLiteral("P1");
        narrowed.warehouse = cltest::kWarehouseB;
        summary(narrowed, "[totals] summary of a year by code and warehouse");

        for (BillKind kind : {BillKind::Inbound, BillKind::Outbound})
            for (auto grouping : {accounts::CountGrouping::ByPartner, accounts::CountGrouping::ByHandler,
                                  accounts::CountGrouping::ByProduct})
                for (auto scope : {accounts::AuditScope::Audited, accounts::AuditScope::Unaudited,
                                   accounts::AuditScope::All})
                    for (int filter = 0; filter < 5; ++filter) {
                        accounts::LineFilter f;
                        if (filter == 1) f.billMan = QStringLiteral("张三");
                        if (filter == 2) f.spCode = QStringLiteral("P2");
                        if (filter == 3) f.ckName = cltest::kWarehouseA, f.classId = 2;
                        if (filter == 4) f.spKg = QStringLiteral("x"); // the lines' texts: read the lines
                        const QString what = QStringLiteral("%1counts kind %2 grouping %3 scope %4 filter %5")
                                                 .arg(filter == 4 ? "" : "[totals] ")
                                                 .arg(int(kind))
                                                 .arg(int(grouping))
                                                 .arg(int(scope))
                                                 .arg(filter);
                        const int qty = (grouping == accounts::CountGrouping::ByPartner   ? 2
                                         : grouping == accounts::CountGrouping::ByHandler ? 1
                                                                                          : 0) +
                                        7;
                        expectSameBothWays(
                            what,
                            [&](bool t) {
                                accounts::LineFilter g = f;
                                g.fromTotals = t;
                                return accounts::lineCountQuery(kind, grouping, {m.begin, m.end}, scope, g);
                            },
                            {qty, qty + 1});
                    }
    }

    // The line reports' footers (line count, quantity and amount) from the totals equal those
    // over the lines, for every kind, audit state and the filters the totals take.
    void lineReportFootersGiveTheSameBothWays() {
        for (BillKind kind : {BillKind::Inbound, BillKind::Outbound, BillKind::Transfer, BillKind::StockTake})
            for (auto audit :
                 {inout::AuditFilter::Audited, inout::AuditFilter::Unaudited, inout::AuditFilter::All})
                for (int filter = 0; filter < 6; ++filter) {
                    linereport::LineFilter f;
                    f.begin = QDate(2024, 1, 1);
                    f.end = QDate(2024, 12, 31);
                    f.audit = audit;
                    if (filter == 1) f.spCode = QStringLiteral("P1");
                    if (filter == 2) f.warehouse = f.inCk = cltest::kWarehouseB;
                    if (filter == 3)
                        f.outCk = f.warehouse = cltest::kWarehouseA, f.classText = QStringLiteral("11)螺丝");
                    if (filter == 4)
                        f.billMan = QStringLiteral("张三"),
                        f.partner = queries::CodeOrText::picked(QStringLiteral("K1"), QString());
                    if (filter == 5) f.classText = QStringLiteral("no class");
                    f.fromTotals = true;
                    const db::Select q = linereport::lineReportQuery(kind, f);
                    QVector<int> sums;
                    const QVector<linereport::ReportColumn>& columns = linereport::columnsOf(kind);
                    for (int i = 0; i < columns.size(); ++i)
                        if (!columns[i].header && (columns[i].field == QLatin1String("SPQTY") ||
                                                   (columns[i].field == QLatin1String("SPMONEY"))))
                            sums << i;
                    const std::optional<db::Select> footer = q.footerSelect(sums);
                    const QString what = QStringLiteral("kind %1 audit %2 filter %3")
                                             .arg(int(kind))
                                             .arg(int(audit))
                                             .arg(filter);
                    const bool expectTotals =
                        !(filter == 4 && (kind == BillKind::Transfer || kind == BillKind::StockTake));
                    QVERIFY2(footer.has_value() == expectTotals, qPrintable(what));
                    if (!footer) continue;
                    const QString byLines = firstRowOf(q.totalsSql(int(columns.size()), sums), q.params());
                    const QString byTotals = firstRowOf(footer->sql(), footer->params());
                    QVERIFY2(byLines == byTotals, qPrintable(what + ": " + byLines + " / " + byTotals));
                }
    }

    // The rows joined to the grouped totals (stock rows, products, partners) are looked up by
    // their keys, never read in full for each row.
    void pagesLookUpWhatTheyJoin() {
        inout::MovementFilter m;
        m.begin = QDate(2024, 1, 1);
        m.end = QDate(2024, 12, 31);
        m.fromTotals = true;
        accounts::LineFilter l;
        l.fromTotals = true;
        sales::SalesFilter s;
        s.from = m.begin;
        s.to = m.end;
        s.fromTotals = true;
        const QVector<db::Select> pages{
            inout::summaryQuery(m),
            accounts::lineCountQuery(BillKind::Outbound, accounts::CountGrouping::ByPartner, {m.begin, m.end},
                                     accounts::AuditScope::Audited, l),
            sales::productSalesQuery(sales::Period::Day, s)};
        for (const db::Select& q : pages) {
            const QString plan = db::accessPlan(conn(), q.sql(), q.params());
            for (const char* table : {"STOCKINFO", "ZLSPINFO", "ZLCUSTOM", "MOVETOTAL", "MOVEKEY"})
                QVERIFY2(
                    !QRegularExpression(QStringLiteral("Table \"%1\" as \"[^\"]*\" Full Scan").arg(table))
                         .match(plan)
                         .hasMatch(),
                    qPrintable(plan));
        }
    }

    // The sales fixture (partners by code, bills without lines, a product no longer listed, a
    // year's turn) read both ways per day, month and year.
    void salesGiveTheSameBothWays() {
        cltest::loadSalesFixture(*session);
        expectWhole("sales fixture");
        for (auto period : {sales::Period::Day, sales::Period::Month, sales::Period::Year})
            for (int filter = 0; filter < 6; ++filter) {
                sales::SalesFilter f;
                f.from = QDate(2023, 12, 1);
                f.to = QDate(2024, 4, 30);
                if (filter == 1) f.audited = true;
                if (filter == 2) f.audited = false;
                if (filter == 3)
                    f.partner = queries::CodeOrText::picked(QStringLiteral("K1"), QStringLiteral("甲公司"));
                if (filter == 4) f.handler = QStringLiteral("李四"), f.classId = 1;
                if (filter == 5) f.partner = QStringLiteral("甲公司"); // typed: read the lines
                expectSameBothWays(QStringLiteral("%1sales period %2 filter %3")
                                       .arg(filter == 5 ? "" : "[totals] ")
                                       .arg(int(period))
                                       .arg(filter),
                                   [&](bool t) {
                                       sales::SalesFilter g = f;
                                       g.fromTotals = t;
                                       return sales::productSalesQuery(period, g);
                                   },
                                   {8, 9});
            }
    }

    // A key text too long to keep, or a sum too large for its column: the line is written all
    // the same, and the totals are left unused until the lines no longer hold it.
    void overlongKeyTurnsTheTotalsOff() {
        const QString bill = session->text("SELECT FIRST 1 BILLCODE FROM BUSBILL WHERE DDATE IS NOT NULL");
        for (int sh : {96, 97})
            session->exec(
                "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPQTY) VALUES (:b, :s, 'BIG', 900000000000000)",
                {{"b", bill}, {"s", sh}});
        QCOMPARE(session->count("SELECT COUNT(*) FROM BUSBILL_2 WHERE SPCODE = 'BIG'"), 2);
        QVERIFY(!totals::usable(conn()));
        totals::rebuild(conn());
        QVERIFY(!totals::usable(conn()));
        session->exec("DELETE FROM BUSBILL_2 WHERE SPCODE = 'BIG'");
        totals::rebuild(conn());
        expectWhole("large sums gone");

        const QString longCode(700, QLatin1Char('X'));
        session->exec(
            "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPQTY) SELECT FIRST 1 BILLCODE, 98, :s, 1 FROM "
            "BUSBILL",
            {{"s", longCode.left(679)}});
        QVERIFY(!totals::usable(conn()));
        session->exec("DELETE FROM BUSBILL_2 WHERE SH = 98");
        QVERIFY(!totals::usable(conn()));
        totals::rebuild(conn());
        expectWhole("long code gone");
    }

    // A set made without the totals (an older one) gets them when it is opened, filled from its
    // bills; a half-made install is finished the same way.
    void installedIntoAnOlderSet() {
        for (const char* t : {"BUSBILL_MOVE", "BUSBILL_2_MOVE", "DBBILL_MOVE", "DBBILL_2_MOVE", "PDBILL_MOVE",
                              "PDBILL_2_MOVE"})
            conn().executeImmediate(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(t)));
        QVERIFY(!totals::usable(conn()));
        session->exec("DELETE FROM MOVETOTAL");
        QVERIFY(totals::prepare(conn()));
        expectWhole("half install finished");
        QVERIFY(session->count("SELECT COUNT(*) FROM MOVETOTAL") > 0);

        for (const char* t : {"BUSBILL_MOVE", "BUSBILL_2_MOVE", "DBBILL_MOVE", "DBBILL_2_MOVE", "PDBILL_MOVE",
                              "PDBILL_2_MOVE"})
            conn().executeImmediate(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(t)));
        for (const char* p : {"MOVE_PDBILL", "MOVE_DBBILL", "MOVE_BUSBILL", "MOVE_BUSKIND", "MOVE_LINE",
                              "MOVE_ADD", "MOVE_KEY"})
            conn().executeImmediate(QStringLiteral("DROP PROCEDURE %1").arg(QLatin1String(p)));
        conn().executeImmediate(QStringLiteral("DROP TABLE MOVETOTAL"));
        conn().executeImmediate(QStringLiteral("DROP TABLE MOVEKEY"));
        conn().executeImmediate(QStringLiteral("DROP SEQUENCE MOVEKEY_ID"));
        QVERIFY(!totals::usable(conn()));
        QString error;
        QVERIFY2(totals::prepare(conn(), &error), qPrintable(error));
        expectWhole("installed");

        // A set with the day totals but not the year totals.
        conn().executeImmediate(QStringLiteral(
            "CREATE OR ALTER PROCEDURE MOVE_ADD (D DATE, KIND SMALLINT, SH SMALLINT, CK INTEGER, SP INTEGER, "
            "CU INTEGER, MAN INTEGER, Q NUMERIC(18, 4), M NUMERIC(18, 4), S INTEGER) AS BEGIN END"));
        conn().executeImmediate(QStringLiteral("DROP TABLE MOVEYEAR"));
        QVERIFY(!totals::usable(conn()));
        QVERIFY(!totals::installed(conn()));
        QVERIFY2(totals::prepare(conn(), &error), qPrintable(error));
        expectWhole("year totals added");
        QVERIFY(session->count("SELECT COUNT(*) FROM MOVEYEAR") > 0);
    }

    // Two clients write lines with the same new product on the same day at once: the second
    // waits for the first one's new total row, adds to it when that commits, and both lines count.
    void twoClientsAddTheSameNewKey() {
        const QString code = QStringLiteral("NEW-TWICE");
        const QString bill = session->text("SELECT FIRST 1 BILLCODE FROM BUSBILL WHERE BILLTYPE = 'CK'");
        const QString insert = QStringLiteral(
            "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPQTY, SPMONEY) VALUES (:b, :s, :c, 2, 3)");
        db::Transaction mine(conn());
        {
            db::Query q(conn(), mine);
            q.exec(insert, {{"b", bill}, {"s", 201}, {"c", code}});
        }
        QString theirError;
        std::thread theirs([&] {
            try {
                db::Connection other;
                other.open(session->dm().conn().params());
                db::Transaction tr(other);
                db::Query q(other, tr);
                q.exec(insert, {{"b", bill}, {"s", 202}, {"c", code}});
                tr.commit();
            } catch (const db::DbError& e) {
                theirError = e.message();
            }
        });
        QThread::msleep(500); // the other client is waiting on this one's row by now
        mine.commit();
        theirs.join();
        QVERIFY2(theirError.isEmpty(), qPrintable(theirError));
        QCOMPARE(session->count("SELECT COUNT(*) FROM MOVEKEY WHERE KTEXT = 'P' || :c", {{"c", code}}), 1);
        QCOMPARE(
            session->text("SELECT SUM(LINES) FROM MOVETOTAL t JOIN MOVEKEY k ON k.ID = t.SP WHERE k.KTEXT = "
                          "'P' || :c",
                          {{"c", code}}),
            QStringLiteral("2"));
        expectWhole("two clients");
    }
};

QTEST_GUILESS_MAIN(TestMovementTotals)
#include "tst_movementtotals.moc"

// The movement, line, sales and account statements at the edges of a period and after a rename.
//
// Outbound bills of one product, audited, one on each edge of March 2024 and one just outside on
// each side; the quantities are powers of two so that any day taken or dropped shows in a sum:
//
//   date        partner        qty   price   amount   cost snapshot       cost amount
//   2024-02-29  K1             1     1       1        4.0000              4
//   2024-03-01  K1             2     10      20       4.0000              8
//   2024-03-31  K1             4     25      100      4.0000              16
//   2024-04-01  K1             8     100     800      4.0000              32
//   2024-03-15  K2             16    1       16       1.2118              19.3888
//
// K1 was saved as "甲公司" and is "甲集团" in the partner list now; P1 was saved as "螺丝" and is
// "螺栓" in the product list now. K2 is "乙公司" on both.
#include "core/ScriptedPrompter.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "data/queries/AccountQueries.h"
#include "data/queries/InOutQueries.h"
#include "data/queries/LineReportQueries.h"
#include "data/queries/SalesQueries.h"
#include "support/Session.h"

#include <QtTest>
#include <functional>
#include <memory>

using namespace cl;
using queries::CodeOrText;

namespace {

Decimal dec(const char* s) {
    return *Decimal::parse(QString::fromLatin1(s));
}

// Inclusive bounds of March 2024, shared by every filter below; the fixture's bills on 29 February
// and 1 April sit one day outside each end, so a bound taken as exclusive or widened by a day
// changes a sum.
const QDate kFrom(2024, 3, 1), kTo(2024, 3, 31);

} // namespace

// One session serves every slot: initTestCase fills the account set once, and each slot builds its
// statements and hands them to check, which runs them all against the same five bills.
class TestReportEdges : public QObject {
    Q_OBJECT
    std::unique_ptr<ScriptedPrompter> prompts;
    // Holds the account set's connection; it is created in initTestCase and released in
    // cleanupTestCase before the prompter.
    std::unique_ptr<cltest::Session> session;

    // Saves and then audits one outbound bill of a single P1 line; the names written on the bill
    // are those at save time, so the renames done later in initTestCase leave these bills holding
    // the old names.
    void outbound(bills::BillStore& store, const QDate& date, const QString& partner, const char* qty,
                  const char* price, const char* cost = "4") {
        // Any partner text other than "K1" becomes K2, so only the two fixture partners can appear
        // on a bill.
        const QString code = partner == QLatin1String("K1") ? QStringLiteral("K1") : QStringLiteral("K2");
        const QString name = code == QLatin1String("K1") ? QStringLiteral("甲公司") : QStringLiteral("乙公司");
        bills::BillLine l;
        l.sh = 1;
        l.spCode = QStringLiteral("P1");
        l.spName = QStringLiteral("螺丝");
        l.spQty = dec(qty);
        l.spPrice = dec(price);
        l.jk = dec("1");
        l.jkPrice = dec(price);
        // The line amount is quantity times price, e.g. 4 × 25 = 100 for 31 March.
        l.spMoney = l.spQty * l.spPrice;
        // The cost is kept on the line as a snapshot; for K2, 16 × 1.2118 = 19.3888, which makes
        // the profit sums show whether all four places are kept.
        l.spInPrice = dec(cost);
        l.spInMoney = l.spQty * l.spInPrice;
        bills::Bill b;
        b.kind = BillKind::Outbound;
        // BILLMONEY and YSMONEY equal the line amount and GETEDMONEY is zero, so each bill's whole
        // amount stays open and the receivables sum equals the sales sum (20 + 100 + 16 = 136 for
        // March).
        b.header = {{"DDATE", date},
                    {"CKNAME", QStringLiteral("一号仓")},
                    {"CUSCODE", code},
                    {"CUSNAME", name},
                    {"BILLMAN", QStringLiteral("张三")},
                    {"BILLMONEY", QVariant::fromValue(l.spMoney)},
                    {"BILLQTY", QVariant::fromValue(l.spQty)},
                    {"YSMONEY", QVariant::fromValue(l.spMoney)},
                    {"GETEDMONEY", QVariant::fromValue(dec("0"))}};
        b.lines = {l};
        // saveNew's result identifies the bill that audit then marks, so every fixture bill falls
        // under AuditScope::Audited.
        store.audit(BillKind::Outbound, store.saveNew(b));
    }

    // The sum of `column` over the statement's rows, four places; "none" when no row has a value.
    QString sumOf(const db::Select& q, const QString& column) {
        // Runs the statement's SQL with its bound parameters on the session's connection.
        const db::RowSet rs = db::Query::select(session->dm().conn(), q.sql(), q.params());
        Decimal total;
        bool any = false;
        for (int r = 0; r < rs.rows.size(); ++r) {
            const QVariant v = rs.value(r, column);
            // Null cells add nothing; a column that is null on every row, or a statement with no
            // rows, gives "none" rather than zero.
            if (v.isNull()) continue;
            total += Decimal::fromVariant(v);
            any = true;
        }
        return any ? total.toString() : QStringLiteral("none");
    }

    // One expectation: a label for the failure message, a factory for the statement, the column to
    // sum, and the expected text.
    struct Case {
        const char* name;
        // The statement is built only when check calls the factory, so lambdas that capture a
        // filter by reference read it as it stands at that moment.
        std::function<db::Select()> query;
        const char* column;
        const char* expected;
    };
    // Collects every mismatch before failing, so one run reports all wrong cases at once instead
    // of stopping at the first.
    void check(const QVector<Case>& cases) {
        QStringList wrong;
        for (const Case& c : cases) {
            const QString got = sumOf(c.query(), QString::fromUtf8(c.column));
            if (got != QLatin1String(c.expected))
                wrong << QStringLiteral("%1: %2, expected %3").arg(QString::fromUtf8(c.name), got, c.expected);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    }

private Q_SLOTS:
    // The warehouse, product and partner rows go in before the bills that name them, and the
    // renames come last so the saved bills keep 甲公司 and 螺丝 while the lists show the new names.
    void initTestCase() {
        prompts.reset(new ScriptedPrompter);
        session = std::make_unique<cltest::Session>(QStringLiteral("reportedges"));
        // Stops the whole test with the connection's message when the account set could not be
        // opened.
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
        session->signInAs(QStringLiteral("001"), QStringLiteral("张三"));
        session->exec("INSERT INTO ZLCKINFO (CKNAME) VALUES ('一号仓')");
        session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('P1', '螺丝', TRUE)");
        session->exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME) VALUES ('K1', '甲公司')");
        session->exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME) VALUES ('K2', '乙公司')");
        // The store writes through the session's data module, so the bills land in the same
        // account set the queries later read.
        bills::BillStore store(session->dm());
        outbound(store, QDate(2024, 2, 29), "K1", "1", "1");
        outbound(store, QDate(2024, 3, 1), "K1", "2", "10");
        outbound(store, QDate(2024, 3, 31), "K1", "4", "25");
        outbound(store, QDate(2024, 4, 1), "K1", "8", "100");
        // Only this bill takes the four-place cost; the others keep the default of 4.
        outbound(store, QDate(2024, 3, 15), "K2", "16", "1", "1.2118");
        session->exec("UPDATE ZLCUSTOM SET CUSNAME = '甲集团' WHERE CUSCODE = 'K1'");
        session->exec("UPDATE ZLSPINFO SET SPNAME = '螺栓' WHERE SPCODE = 'P1'");
    }
    // Releases in the reverse order of creation: session first, then the prompter.
    void cleanupTestCase() {
        session.reset();
        prompts.reset();
    }

    // March takes the bills of its first and last day and none of the days around it: 2 + 4 + 16.
    void periodTakesBothEndDays() {
        // Each query family takes its own filter type, with begin/end or from/to naming its date
        // fields; every one gets the same March bounds.
        inout::MovementFilter m;
        m.begin = kFrom;
        m.end = kTo;
        linereport::LineFilter l;
        l.begin = kFrom;
        l.end = kTo;
        sales::SalesFilter s;
        s.from = kFrom;
        s.to = kTo;
        const accounts::DateRange r{kFrom, kTo};
        // Every fixture bill is audited by outbound(), so the audited scope still sees all five.
        const auto all = accounts::AuditScope::Audited;
        // Movement detail and movement by partner sign outbound figures negative (−2 − 4 − 16 =
        // −22, −20 − 100 − 16 = −136); the summary and the other statements report them positive.
        check({
            {"movement detail", [&] { return inout::detailQuery(m); }, "SPQTY", "-22.0000"},
            {"movement by partner", [&] { return inout::detailByUnitQuery(m); }, "SPMONEY", "-136.0000"},
            {"movement summary", [&] { return inout::summaryQuery(m); }, "SXCHQTY", "22.0000"},
            {"line report", [&] { return linereport::lineReportQuery(BillKind::Outbound, l); }, "SPQTY", "22.0000"},
            {"sales per product", [&] { return sales::productSalesQuery(sales::Period::Day, s); }, "SPMONEY",
             "136.0000"},
            {"sales per bill", [&] { return sales::billSalesQuery(sales::Period::Month, s); }, "BILLMONEY",
             "136.0000"},
            {"line counts", [&] { return accounts::lineCountQuery(BillKind::Outbound, accounts::CountGrouping::ByProduct, r, all, {}); },
             "出库数量", "22.0000"},
            {"partner summary", [&] { return accounts::partnerSummaryQuery(r, all, {}); }, "YSMONEY", "136.0000"},
            {"receivables", [&] { return accounts::openAmountsQuery(BillKind::Outbound, r, {}); }, "NOGETMONEY",
             "136.0000"},
            // Amount less the cost of the four-place snapshot: 20 - 8 + 100 - 16 + 16 - 19.3888.
            {"line profit", [&] { return accounts::lineProfitQuery(r, {}); }, "MYMONEY", "92.6112"},
            {"bill profit", [&] { return accounts::billProfitQuery(r, {}, {}); }, "MYMONEY", "92.6112"},
        });
    }

    // A renamed partner and product are found by the name the selection window offers (by code),
    // by that name typed, and by the name the bills were saved with; another name finds nothing.
    void renamedPartnerAndProduct() {
        const accounts::DateRange r{kFrom, kTo};
        const auto all = accounts::AuditScope::Audited;
        // A picked value carries the code and the current name, as a selection window would fill
        // it.
        const CodeOrText pickedK1 = CodeOrText::picked("K1", "甲集团");
        const CodeOrText pickedP1 = CodeOrText::picked("P1", "螺栓");
        // Each factory copies `who` (and `product`) into the lambda it returns, so the statement
        // built later inside check does not depend on the argument's lifetime; `r` is captured by
        // reference and lives for the whole slot.
        auto receivable = [&](const CodeOrText& who) {
            return [&r, who] { return accounts::openAmountsQuery(BillKind::Outbound, r, who); };
        };
        auto summary = [&](const CodeOrText& who) {
            return [&r, who, all] { return accounts::partnerSummaryQuery(r, all, who); };
        };
        auto counts = [&](const CodeOrText& who, const CodeOrText& product) {
            return [&r, who, product, all] {
                accounts::LineFilter f;
                f.cusName = who;
                f.spName = product;
                return accounts::lineCountQuery(BillKind::Outbound, accounts::CountGrouping::ByPartner, r, all, f);
            };
        };
        auto productSales = [&](const CodeOrText& who, const CodeOrText& product) {
            // Captures only the filter values, because kFrom and kTo are namespace constants.
            return [who, product] {
                sales::SalesFilter f;
                f.from = kFrom;
                f.to = kTo;
                f.partner = who;
                f.spName = product;
                return sales::productSalesQuery(sales::Period::Month, f);
            };
        };
        auto lines = [&](const CodeOrText& who, const CodeOrText& product) {
            return [who, product] {
                linereport::LineFilter f;
                f.begin = kFrom;
                f.end = kTo;
                f.partner = who;
                f.spName = product;
                return linereport::lineReportQuery(BillKind::Outbound, f);
            };
        };
        auto byPartner = [&](const CodeOrText& who, const CodeOrText& product) {
            return [who, product] {
                inout::MovementFilter f;
                f.begin = kFrom;
                f.end = kTo;
                f.partner = who;
                f.spName = product;
                return inout::detailByUnitQuery(f);
            };
        };
        // K1's March bills are 2 and 4 pieces worth 20 + 100 = 120, K2's is 16; a bare string
        // converts to a typed name, and `{}` leaves that field unfiltered, as the 22 for a product
        // with no partner shows.
        check({
            {"receivable, picked", receivable(pickedK1), "NOGETMONEY", "120.0000"},
            {"receivable, typed new name", receivable("甲集团"), "NOGETMONEY", "120.0000"},
            {"receivable, typed old name", receivable("甲公司"), "NOGETMONEY", "120.0000"},
            {"receivable, other partner", receivable("乙公司"), "NOGETMONEY", "16.0000"},
            {"receivable, unknown name", receivable("丙公司"), "NOGETMONEY", "none"},
            {"summary, picked", summary(pickedK1), "YSMONEY", "120.0000"},
            {"summary, typed new name", summary("甲集团"), "YSMONEY", "120.0000"},
            {"counts, picked partner and product", counts(pickedK1, pickedP1), "出库数量", "6.0000"},
            {"counts, typed new names", counts("甲集团", "螺栓"), "出库数量", "6.0000"},
            {"counts, typed old names", counts("甲公司", "螺丝"), "出库数量", "6.0000"},
            {"sales, picked product", productSales({}, pickedP1), "SPQTY", "22.0000"},
            {"sales, typed new product name", productSales({}, "螺栓"), "SPQTY", "22.0000"},
            {"sales, typed partner new name", productSales("甲集团", {}), "SPQTY", "6.0000"},
            {"sales, other product name", productSales({}, "垫圈"), "SPQTY", "none"},
            {"line report, picked partner", lines(pickedK1, {}), "SPQTY", "6.0000"},
            {"line report, typed new names", lines("甲集团", "螺栓"), "SPQTY", "6.0000"},
            {"movement by partner, picked", byPartner(pickedK1, pickedP1), "SPQTY", "-6.0000"},
            {"movement by partner, typed new names", byPartner("甲集团", "螺栓"), "SPQTY", "-6.0000"},
            {"movement by partner, typed old names", byPartner("甲公司", "螺丝"), "SPQTY", "-6.0000"},
        });
    }
};

QTEST_MAIN(TestReportEdges)
#include "tst_reportedges.moc"

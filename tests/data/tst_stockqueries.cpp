// The stock store on a real account set: the list and its filters, each cost command changing
// exactly the rows it names, the recompute from audited bills, deleting a stock row only while no
// bill refers to it, and the alert counts.
#include "core/ScriptedPrompter.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "data/queries/StockQueries.h"
#include "support/Session.h"

#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

using namespace cl;
using namespace cl::stock;

namespace {

// Both the shared session and the second connection in the concurrent-audit test open this account
// set, so they see the same tables.
const QString kSet = QStringLiteral("stockqueries");
using Snapshot = QMap<QString, QString>; // "warehouse|code" -> "qty/price"

} // namespace

// Each test runs against the fixture that init() rebuilds: two warehouses, four classes, four
// products and five stock rows, with no bills. The one session opened in initTestCase serves every
// test.
class TestStockQueries : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPrompter> prompts;
    // Every helper below goes through this connection: exec, snapshot, bill, line and keysOf.
    std::unique_ptr<cltest::Session> session;

    // Forwards to the session with named parameters, so ":c" in the SQL binds to the "c" key of
    // the map.
    void exec(const QString& sql, const QVariantMap& p = {}) { session->exec(sql, p); }

    // Keys each STOCKINFO row by "warehouse|code" and shows quantity and cost as text, with NULL
    // written as "null" so an emptied cost differs from zero. Tests take a snapshot, edit the
    // expected entries they mean to change, then compare the whole map, so any unintended row
    // change fails.
    Snapshot snapshot() {
        Snapshot s;
        const db::RowSet rows =
            db::Query::select(session->dm().conn(), "SELECT CKNAME, SPCODE, SPQTY, SPPRICE FROM STOCKINFO");
        for (const auto& r : rows.rows)
            s.insert(r[0].toString() + '|' + r[1].toString(),
                     (r[2].isNull() ? QStringLiteral("null") : r[2].value<Decimal>().toString()) + '/' +
                         (r[3].isNull() ? QStringLiteral("null") : r[3].value<Decimal>().toString()));
        return s;
    }
    // Inserts a bill header. The header text is "columns=values" split at its first '=':
    // "BILLTYPE, CKNAME='RK', 'W1'" becomes the columns "BILLTYPE, CKNAME" and the values "'RK',
    // 'W1'". Those values go into the SQL as typed; only code, audit flag and date are bound.
    void bill(const QString& table, const QString& code, const QString& header, bool audited,
              const QString& inputDate = QStringLiteral("2024-01-01 10:00:00")) {
        exec(QStringLiteral("INSERT INTO %1 (BILLCODE, ISSH, INPUTDATE, %2) VALUES (:c, :sh, :d, %3)")
                 .arg(table, header.section('=', 0, 0), header.section('=', 1)),
             {{"c", code}, {"sh", audited}, {"d", inputDate}});
    }
    // Inserts one detail line of a bill. Only BUSBILL_2 gets a JKPRICE column, so the price
    // argument has effect only there. Quantity and price literals are parsed and dereferenced, so
    // they must be valid decimals.
    void line(const QString& table, const QString& code, int sh, const QString& sp, const char* qty,
              const char* price = "0") {
        const bool bus = table == QLatin1String("BUSBILL_2");
        exec(
            QStringLiteral("INSERT INTO %1 (BILLCODE, SH, SPCODE, SPQTY%2) VALUES (:c, :sh, :sp, :q%3)")
                .arg(table, bus ? ", JKPRICE" : "", bus ? ", :p" : ""),
            bus ? QVariantMap{{"c", code},
                              {"sh", sh},
                              {"sp", sp},
                              {"q", QVariant::fromValue(*Decimal::parse(qty))},
                              {"p", QVariant::fromValue(*Decimal::parse(price))}}
                : QVariantMap{
                      {"c", code}, {"sh", sh}, {"sp", sp}, {"q", QVariant::fromValue(*Decimal::parse(qty))}});
    }
    // Renders each change as "W1|P1 999.0000 -> 6.5000" so whole change lists compare as strings,
    // in the order the store returns them.
    static QStringList changesOf(const QVector<QuantityChange>& changes) {
        QStringList out;
        for (const QuantityChange& c : changes)
            out << c.key.ckName + '|' + c.key.spCode + ' ' + c.before.toString() + " -> " + c.after.toString();
        return out;
    }
    // Runs the same statement the stock list uses, built from the filter with its parameters, and
    // returns the keys sorted so the comparison ignores row order.
    QStringList keysOf(const StockFilter& f) {
        const db::Select q = stockListQuery(f);
        const db::RowSet rows = db::Query::select(session->dm().conn(), q.sql(), q.params());
        QStringList keys;
        for (const auto& r : rows.rows)
            keys << rows.value(keys.size(), "CKNAME").toString() + '|' +
                        rows.value(keys.size(), "SPCODE").toString();
        keys.sort();
        return keys;
    }

private Q_SLOTS:
    // The prompter is created before the session. A failed connection aborts the whole test case,
    // because every test needs the database.
    void initTestCase() {
        prompts.reset(new ScriptedPrompter);
        session = std::make_unique<cltest::Session>(kSet);
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
    }
    // Runs before every test and every data row. It empties the bill, stock and master tables so
    // nothing written by an earlier test survives.
    void init() {
        for (const char* t : {"BUSBILL", "BUSBILL_2", "DBBILL", "DBBILL_2", "PDBILL", "PDBILL_2", "STOCKINFO",
                              "ZLSPINFO", "ZLSPCLASS", "ZLCKINFO"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        exec("INSERT INTO ZLCKINFO (CKNAME) VALUES ('W1')");
        exec("INSERT INTO ZLCKINFO (CKNAME) VALUES ('W2')");
        // Class 1 with the sub-classes 2 and 3; class 4 apart.
        exec("INSERT INTO ZLSPCLASS (ID, CLASSNAME, PARENTID) VALUES (1, 'A', 0)");
        exec("INSERT INTO ZLSPCLASS (ID, CLASSNAME, PARENTID) VALUES (2, 'A1', 1)");
        exec("INSERT INTO ZLSPCLASS (ID, CLASSNAME, PARENTID) VALUES (3, 'A2', 1)");
        exec("INSERT INTO ZLSPCLASS (ID, CLASSNAME, PARENTID) VALUES (4, 'B', 0)");
        // P1 has a lower limit of 5 and a preset price of 3.5. P2 has an upper limit of 10 and a
        // preset price of 4.
        exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPINPRICE, SPSTATE, SPLOW, SPHI, IMCODE) VALUES "
             "('P1', '红苹果', 1, 3.5, TRUE, 5, 0, 'HPG')");
        exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPINPRICE, SPSTATE, SPLOW, SPHI, IMCODE) VALUES "
             "('P2', '青苹果', 2, 4, TRUE, 0, 10, 'QPG')");
        // P3 has SPSTATE FALSE, which is why the "in use only" filter drops W1|P3.
        exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPINPRICE, SPSTATE, IMCODE) VALUES "
             "('P3', '香蕉', 3, 2, FALSE, 'XJ')");
        // P4 has no SPINPRICE, so setting its cost to the preset price leaves an empty cost.
        exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPSTATE, IMCODE) VALUES ('P4', '梨', 4, TRUE, "
             "'L')");
        // Columns are warehouse, code, name, quantity and cost. W2|P2 holds zero for the hide-zero
        // filter, and W2|P4 is negative.
        const char* const stock[][5] = {{"W1", "P1", "红苹果", "3", "1"},
                                        {"W1", "P2", "青苹果", "12", "2"},
                                        {"W2", "P2", "青苹果", "0", "2"},
                                        {"W1", "P3", "香蕉", "4", "1"},
                                        {"W2", "P4", "梨", "-2", "1.5"}};
        for (const auto& s : stock)
            exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES (:w, :c, :n, :q, :p)",
                 {{"w", s[0]},
                  {"c", s[1]},
                  {"n", QString::fromUtf8(s[2])},
                  {"q", QVariant::fromValue(*Decimal::parse(s[3]))},
                  {"p", QVariant::fromValue(*Decimal::parse(s[4]))}});
    }
    void cleanupTestCase() {
        session.reset();
        prompts.reset();
    }

    // Each row sets one or two filter fields and lists the keys expected to remain. A search needs
    // both a field and a text.
    void listFilters_data() {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QVector<int>>("classes");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("hideZero");
        QTest::addColumn<bool>("inUseOnly");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {"W1|P1", "W1|P2", "W1|P3", "W2|P2", "W2|P4"};
        QTest::newRow("everything") << "" << QVector<int>{} << ""
                                    << "" << false << false << false << all;
        QTest::newRow("warehouse") << "W2" << QVector<int>{} << ""
                                   << "" << false << false << false << QStringList{"W2|P2", "W2|P4"};
        // The filter takes explicit class ids and does not expand sub-classes itself, so class 1
        // is passed together with 2 and 3. P4, in class 4, drops out.
        QTest::newRow("class with two sub-classes")
            << "" << QVector<int>{1, 2, 3} << ""
            << "" << false << false << false << QStringList{"W1|P1", "W1|P2", "W1|P3", "W2|P2"};
        QTest::newRow("class and warehouse") << "W2" << QVector<int>{2} << ""
                                             << "" << false << false << false << QStringList{"W2|P2"};
        // Both apple names contain the character, so a contained match keeps P1 in W1 and P2 in
        // both warehouses.
        QTest::newRow("name contains one character")
            << "" << QVector<int>{} << "商品名称"
            << "苹" << false << false << false << QStringList{"W1|P1", "W1|P2", "W2|P2"};
        // No product name is exactly the single character, so the exact match returns nothing.
        QTest::newRow("exact name") << "" << QVector<int>{} << "商品名称"
                                    << "苹" << true << false << false << QStringList{};
        QTest::newRow("pinyin initials") << "" << QVector<int>{} << "拼音简码"
                                         << "QPG" << true << false << false << QStringList{"W1|P2", "W2|P2"};
        // The code search ignores case: "p2" matches P2 exactly, and "p" is contained in every
        // code.
        QTest::newRow("code in lower case, exact")
            << "" << QVector<int>{} << "商品编码"
            << "p2" << true << false << false << QStringList{"W1|P2", "W2|P2"};
        QTest::newRow("code in lower case, contained") << "" << QVector<int>{} << "商品编码"
                                                       << "p" << false << false << false << all;
        QTest::newRow("pinyin initials, lower case")
            << "" << QVector<int>{} << "拼音简码"
            << "qp" << false << false << false << QStringList{"W1|P2", "W2|P2"};
        // The text is compared as one value, so the quote characters match no code instead of
        // widening the condition.
        QTest::newRow("text quoted, not pasted")
            << "" << QVector<int>{} << "商品编码"
            << "P1' OR 'a'='a" << true << false << false << QStringList{};
        QTest::newRow("text without a field is ignored") << "" << QVector<int>{} << ""
                                                         << "P1" << true << false << false << all;
        // Hiding zero quantities also applies to a search that names the zero row.
        QTest::newRow("zero quantity hidden, also when searched")
            << "W2" << QVector<int>{} << "商品编码"
            << "P2" << true << true << false << QStringList{};
        QTest::newRow("products in use only")
            << "" << QVector<int>{} << ""
            << "" << false << false << true << QStringList{"W1|P1", "W1|P2", "W2|P2", "W2|P4"};
    }
    // Copies every column of the row into the filter, so each row states all of its settings.
    void listFilters() {
        QFETCH(QString, warehouse);
        QFETCH(QVector<int>, classes);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, exact);
        QFETCH(bool, hideZero);
        QFETCH(bool, inUseOnly);
        QFETCH(QStringList, expected);
        StockFilter f;
        f.warehouse = warehouse;
        f.classIds = classes;
        f.searchField = field;
        f.searchText = text;
        f.exact = exact;
        f.hideZero = hideZero;
        f.inUseOnly = inUseOnly;
        QCOMPARE(keysOf(f), expected);
    }

    // The stock value is quantity × cost in Decimal, ties to even, empty without a cost; a value
    // beyond the range is marked in its cell and the other rows still list (the database's own
    // product fails the whole statement from 9.22 × 10^10 on and rounds ties away from zero).
    void stockValueIsExact() {
        // 2.5 × 1.0001 = 2.50025, a tie at four places that rounds to even: 2.5002.
        exec("UPDATE STOCKINFO SET SPQTY = 2.5, SPPRICE = 1.0001 WHERE CKNAME = 'W1' AND SPCODE = 'P1'");
        // 1000000 × 100000 = 10^11, above the point where the database's own product fails, yet it
        // lists exactly.
        exec("UPDATE STOCKINFO SET SPQTY = 1000000, SPPRICE = 100000 WHERE CKNAME = 'W1' AND SPCODE = 'P2'");
        // 10^8 × 10^7 = 10^15 is expected to be marked out of range while the other rows still
        // list.
        exec("UPDATE STOCKINFO SET SPQTY = 100000000, SPPRICE = 10000000 WHERE CKNAME = 'W1' AND SPCODE = 'P3'");
        // Without a cost the value is expected to be empty. W2|P2 keeps its zero quantity, so its
        // value is 0.0000.
        exec("UPDATE STOCKINFO SET SPPRICE = NULL WHERE SPCODE = 'P4'");
        const db::RowSet rows = stockList(session->dm().conn(), {});
        QMap<QString, QString> values;
        for (int r = 0; r < rows.rows.size(); ++r) {
            // SPMONEY comes back as a Decimal, a null or a text marker, and each is rendered its
            // own way for the comparison.
            const QVariant v = rows.value(r, "SPMONEY");
            values.insert(rows.value(r, "CKNAME").toString() + '|' + rows.value(r, "SPCODE").toString(),
                          v.isNull() ? QStringLiteral("null")
                          : v.userType() == qMetaTypeId<Decimal>() ? v.value<Decimal>().toString()
                                                                   : v.toString());
        }
        const QMap<QString, QString> expected = {{"W1|P1", "2.5002"},
                                                 {"W1|P2", "100000000000.0000"},
                                                 {"W1|P3", "超出范围"},
                                                 {"W2|P2", "0.0000"},
                                                 {"W2|P4", "null"}};
        QCOMPARE(values, expected);
    }

    void costByHandChangesOneRow() {
        // The store is built on the shared session's data module, so its writes show in
        // snapshot().
        StockStore store(session->dm());
        Snapshot expected = snapshot();
        // The warehouse is passed with surrounding spaces and still matches W1. The cost 7.125 is
        // stored with four places.
        QVERIFY(store.setCost({" W1 ", "P1"}, *Decimal::parse("7.125")));
        expected["W1|P1"] = "3.0000/7.1250";
        QCOMPARE(snapshot(), expected);
        // No W2|P1 row exists, so setCost reports false and nothing changes.
        QVERIFY(!store.setCost({"W2", "P1"}, *Decimal::parse("1")));
        QCOMPARE(snapshot(), expected);
    }

    // setCostsToPreset returns how many rows it updated and touches only the listed keys.
    void costFromPresetPrice() {
        StockStore store(session->dm());
        Snapshot expected = snapshot();
        // One row.
        QCOMPARE(store.setCostsToPreset({{"W1", "P2"}}), 1);
        expected["W1|P2"] = "12.0000/4.0000";
        QCOMPARE(snapshot(), expected);
        // Listed rows: a product without a preset price gets an empty cost; unlisted rows keep theirs.
        QCOMPARE(store.setCostsToPreset({{"W1", "P1"}, {"W2", "P4"}}), 2);
        expected["W1|P1"] = "3.0000/3.5000";
        expected["W2|P4"] = "-2.0000/null";
        QCOMPARE(snapshot(), expected);
    }

    void costFromLastInboundPrice() {
        // Two audited inbound bills of P1 into W1 (the later one counts), a later draft (ignored),
        // an audited inbound of P1 into W2 (another warehouse) and an outbound bill (not inbound).
        bill("BUSBILL", "RK.1", "BILLTYPE, CKNAME='RK', 'W1'", true, "2024-01-01 10:00:00");
        // Audited inbound into W1 at 6, dated January.
        line("BUSBILL_2", "RK.1", 1, "P1", "5", "6");
        bill("BUSBILL", "RK.2", "BILLTYPE, CKNAME='RK', 'W1'", true, "2024-02-01 10:00:00");
        // Audited inbound into W1 at 6.5, dated February. Being later, it sets the last inbound
        // price.
        line("BUSBILL_2", "RK.2", 1, "P1", "5", "6.5");
        bill("BUSBILL", "RK.3", "BILLTYPE, CKNAME='RK', 'W1'", false, "2024-03-01 10:00:00");
        // The March draft at 9 is later still, but it is not audited and must not count.
        line("BUSBILL_2", "RK.3", 1, "P1", "5", "9");
        bill("BUSBILL", "RK.4", "BILLTYPE, CKNAME='RK', 'W2'", true, "2024-04-01 10:00:00");
        // Audited inbound of P2 into W2 at 8, the only inbound that W2|P2 gets.
        line("BUSBILL_2", "RK.4", 1, "P2", "5", "8");
        bill("BUSBILL", "CK.1", "BILLTYPE, CKNAME='CK', 'W1'", true, "2024-05-01 10:00:00");
        // An audited outbound of P2 from W1 at 11 is not an inbound, so W1|P2 has no last inbound
        // price.
        line("BUSBILL_2", "CK.1", 1, "P2", "1", "11");
        StockStore store(session->dm());
        // lastInboundPrice returns an optional, which is empty when the key was never received.
        QCOMPARE(*store.lastInboundPrice({"W1", "P1"}), *Decimal::parse("6.5"));
        QVERIFY(!store.lastInboundPrice({"W1", "P2"}));

        Snapshot expected = snapshot();
        QCOMPARE(store.setCostsToLastInbound({{"W1", "P2"}}), 0); // never received there: unchanged
        QCOMPARE(snapshot(), expected);
        // W1|P2 has no inbound price and is skipped, so only two of the three listed rows change:
        // W1|P1 to 6.5 and W2|P2 to 8.
        QCOMPARE(store.setCostsToLastInbound({{"W1", "P1"}, {"W1", "P2"}, {"W2", "P2"}}), 2);
        expected["W1|P1"] = "3.0000/6.5000";
        expected["W2|P2"] = "0.0000/8.0000";
        QCOMPARE(snapshot(), expected);
    }

    // Quantities are rebuilt from audited bills alone, starting from zero. Costs are left
    // unchanged.
    void recomputeRepairsQuantities() {
        bill("BUSBILL", "RK.1", "BILLTYPE, CKNAME='RK', 'W1'", true);
        line("BUSBILL_2", "RK.1", 1, "P1", "10");
        line("BUSBILL_2", "RK.1", 2, "P1", "0.5");
        bill("BUSBILL", "CK.1", "BILLTYPE, CKNAME='CK', 'W1'", true);
        line("BUSBILL_2", "CK.1", 1, "P1", "4");
        bill("BUSBILL", "CK.2", "BILLTYPE, CKNAME='CK', 'W1'", false); // draft: no movement
        line("BUSBILL_2", "CK.2", 1, "P1", "100");
        // The transfer moves 3 of P2 out of W1 and into W2. With the stock-take line's 1, W1|P2
        // becomes −3 + 1 = −2, and W2|P2 becomes 3.
        bill("DBBILL", "DB.1", "OUTCK, INCK='W1', 'W2'", true);
        line("DBBILL_2", "DB.1", 1, "P2", "3");
        bill("PDBILL", "PD.1", "CKNAME='W1'", true);
        line("PDBILL_2", "PD.1", 1, "P2", "1");
        // An audited receipt into a warehouse without a stock row: no row is created.
        bill("BUSBILL", "RK.2", "BILLTYPE, CKNAME='RK', 'W2'", true);
        line("BUSBILL_2", "RK.2", 1, "P1", "7");
        // A wrong quantity, so the recompute has something to repair on W1|P1.
        exec("UPDATE STOCKINFO SET SPQTY = 999 WHERE CKNAME = 'W1' AND SPCODE = 'P1'");

        Snapshot expected = snapshot();
        expected["W1|P1"] = "6.5000/1.0000";
        expected["W1|P2"] = "-2.0000/2.0000";
        expected["W2|P2"] = "3.0000/2.0000";
        // Only rows whose quantity differs are reported, each with its old and new value.
        QCOMPARE(changesOf(StockStore(session->dm()).recomputeQuantities()),
                 (QStringList{"W1|P1 999.0000 -> 6.5000", "W1|P2 12.0000 -> -2.0000", "W2|P2 0.0000 -> 3.0000"}));
        QCOMPARE(snapshot(), expected); // W1|P3 and W2|P4 have no movements and keep theirs
        // Run again, nothing differs and nothing is written.
        QCOMPARE(changesOf(StockStore(session->dm()).recomputeQuantities()), QStringList());
        QCOMPARE(snapshot(), expected);
        // The stock check of the bill store reads the same statement: what differs now is only
        // what the recompute leaves alone (rows without movements, the receipt without a row).
        QStringList differing;
        // verifyStock still reports W1|P3 and W2|P4, which hold stock without movements, and
        // W2|P1, whose receipt has no stock row.
        for (const bills::StockDifference& d : bills::verifyStock(session->dm()))
            differing << d.ckName + '|' + d.spCode;
        differing.sort();
        QCOMPARE(differing, (QStringList{"W1|P3", "W2|P1", "W2|P4"}));
    }

    // Another client audits a bill while the recompute has read the bills but not yet written the
    // rows. The audit must not be lost: it waits until the recompute has committed and then moves
    // the recomputed quantity (a recompute that wrote what it read before the audit would leave
    // W1|P1 at 10 while its bills say 15).
    void recomputeDoesNotLoseAConcurrentAudit() {
        // RK.1 is audited: 10 at 1. RK.2 is a draft for 5 of P1 that the second client audits
        // during the recompute.
        bill("BUSBILL", "RK.1", "BILLTYPE, CKNAME='RK', 'W1'", true);
        line("BUSBILL_2", "RK.1", 1, "P1", "10", "1");
        bill("BUSBILL", "RK.2", "BILLTYPE, CKNAME='RK', 'W1'", false);
        line("BUSBILL_2", "RK.2", 1, "P1", "5", "2");
        // The draft's line money is set to 10 so the audit's cost can be checked: (10 × 1 + 10) /
        // 15.
        exec("UPDATE BUSBILL_2 SET SPMONEY = 10 WHERE BILLCODE = 'RK.2'");
        exec("UPDATE STOCKINFO SET SPQTY = 999 WHERE CKNAME = 'W1' AND SPCODE = 'P1'");

        // A second data module on its own connection to the same account set acts as the other
        // client, with a user name of its own.
        auto other = std::make_unique<Tdm>(session->program().dir());
        QVERIFY(other->connect(sysset::DbTypeLocal, kSet, {}).ok());
        other->userName = QStringLiteral("李四");
        bills::BillStore theirs(*other);
        // Both threads touch these flags, hence atomics. auditError is read only after join().
        std::atomic<bool> auditDone{false}, auditWaited{false};
        QString auditError;
        std::thread second;

        StockStore store(session->dm());
        // The hook runs inside recomputeQuantities after the bills are read and before the rows
        // are written. It starts the audit on another thread and sleeps so that an audit not held
        // back would finish first.
        store.setAfterReadHook([&] {
            second = std::thread([&] {
                try {
                    theirs.audit(BillKind::Inbound, QStringLiteral("RK.2"));
                } catch (const std::exception& e) {
                    auditError = QString::fromUtf8(e.what());
                }
                auditDone = true;
            });
            QThread::msleep(600); // time enough for an unguarded audit to commit
            // Set when the audit is still running after the sleep, which shows it waited for the
            // recompute.
            auditWaited = !auditDone;
        });
        const QStringList changes = changesOf(store.recomputeQuantities());
        // The audit thread must be joined before its results are checked and before the captured
        // locals go out of scope.
        second.join();
        QVERIFY2(auditError.isEmpty(), qPrintable(auditError));
        QVERIFY(auditWaited);
        // The recompute saw only RK.1, so it reports 10. The audit's 5 lands after it.
        QCOMPARE(changes, QStringList{"W1|P1 999.0000 -> 10.0000"});
        // 10 at 1.0000 recomputed, then the audit's 5 for 10.00: 15 at (10 + 10) / 15.
        QCOMPARE(snapshot().value("W1|P1"), QStringLiteral("15.0000/1.3333"));
        // Confirms the audit committed as well as moving the stock.
        QCOMPARE(session->scalar("SELECT ISSH FROM BUSBILL WHERE BILLCODE = 'RK.2'").toBool(), true);
    }

    void recomputeIsAllOrNothing() {
        // A quantity out of the column's range fails the batch: no row changes.
        bill("BUSBILL", "RK.1", "BILLTYPE, CKNAME='RK', 'W1'", true);
        // W1|P1 is set to 50 so the recompute would change it from 50 to 2, and that change must
        // be rolled back.
        line("BUSBILL_2", "RK.1", 1, "P1", "2");
        exec("UPDATE STOCKINFO SET SPQTY = 50 WHERE CKNAME = 'W1' AND SPCODE = 'P1'");
        // The trigger refuses any update of a P2 row. The second bill gives W1|P2 a change, so the
        // batch fails partway through.
        exec("CREATE EXCEPTION E_STOCKTEST 'refused'");
        exec("CREATE TRIGGER T_STOCKTEST FOR STOCKINFO BEFORE UPDATE AS BEGIN IF (NEW.SPCODE = 'P2') THEN "
             "EXCEPTION E_STOCKTEST; END");
        bill("BUSBILL", "RK.2", "BILLTYPE, CKNAME='RK', 'W1'", true);
        line("BUSBILL_2", "RK.2", 1, "P2", "1");
        const Snapshot before = snapshot();
        // The snapshot taken before must still match, which shows W1|P1 was not left at its new
        // quantity.
        QVERIFY_THROWS_EXCEPTION(db::DbError, StockStore(session->dm()).recomputeQuantities());
        QCOMPARE(snapshot(), before);
        // Setting costs to the preset price is also all-or-nothing: W1|P1 would take 3.5 but stays
        // unchanged.
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 StockStore(session->dm()).setCostsToPreset({{"W1", "P1"}, {"W1", "P2"}}));
        QCOMPARE(snapshot(), before);
        // The trigger and exception are dropped because init() does not remove them, and they
        // would refuse later updates of P2 rows.
        exec("DROP TRIGGER T_STOCKTEST");
        exec("DROP EXCEPTION E_STOCKTEST");
    }

    // Each row makes W2 appear on a bill in a different role: as CKNAME or as either end of a
    // transfer. Drafts count as references just as audited bills do.
    void deleteRefusedWhileABillRefersToTheRow_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("audited");
        QTest::newRow("outbound draft") << "BUSBILL"
                                        << "BILLTYPE, CKNAME='CK', 'W2'" << false;
        QTest::newRow("inbound audited") << "BUSBILL"
                                         << "BILLTYPE, CKNAME='RK', 'W2'" << true;
        QTest::newRow("stock-take draft") << "PDBILL"
                                          << "CKNAME='W2'" << false;
        QTest::newRow("transfer into it") << "DBBILL"
                                          << "OUTCK, INCK='W1', 'W2'" << false;
        QTest::newRow("transfer out of it") << "DBBILL"
                                            << "OUTCK, INCK='W2', 'W1'" << false;
    }
    // The bill refers only to P4, so W2|P4 is kept while W2|P2 in the same warehouse can be
    // deleted.
    void deleteRefusedWhileABillRefersToTheRow() {
        QFETCH(QString, table);
        QFETCH(QString, header);
        QFETCH(bool, audited);
        bill(table, "X.1", header, audited);
        // The detail table is the header table with "_2" appended. Its line names P4, which ties
        // the bill to the W2|P4 row.
        line(table + "_2", "X.1", 1, "P4", "1");
        StockStore store(session->dm());
        const Snapshot before = snapshot();
        QVERIFY(store.isReferenced({"W2", "P4"}));
        QVERIFY(!store.deleteUnreferenced({"W2", "P4"}));
        QCOMPARE(snapshot(), before);
        // Another product in the same warehouse is free to go.
        QVERIFY(!store.isReferenced({"W2", "P2"}));
        QVERIFY(store.deleteUnreferenced({"W2", "P2"}));
        Snapshot expected = before;
        expected.remove("W2|P2");
        QCOMPARE(snapshot(), expected);
    }

    // The expected vector reads negative, above the upper limit, below the lower limit. A limit of
    // zero means no limit, as the rows with zero limits show.
    void alertCounts_data() {
        QTest::addColumn<QVariant>("qty");
        QTest::addColumn<QVariant>("low");
        QTest::addColumn<QVariant>("high");
        QTest::addColumn<QVector<int>>("expected"); // negative, above, below
        auto d = [](const char* t) { return QVariant::fromValue(*Decimal::parse(t)); };
        QTest::newRow("negative without limits") << d("-2") << d("0") << d("0") << QVector<int>{1, 0, 0};
        QTest::newRow("below lower limit") << d("3") << d("5") << d("0") << QVector<int>{0, 0, 1};
        QTest::newRow("above upper limit") << d("11") << d("0") << d("10") << QVector<int>{0, 1, 0};
        // Comparisons are strict: a quantity equal to both limits raises nothing.
        QTest::newRow("on the limits") << d("5") << d("5") << d("5") << QVector<int>{0, 0, 0};
        // Empty quantity and limits count nothing.
        QTest::newRow("empty values and limits")
            << QVariant() << QVariant() << QVariant() << QVector<int>{0, 0, 0};
        // One quantity can count twice: −1 is negative and also below the lower limit of 2.
        QTest::newRow("negative below a lower limit") << d("-1") << d("2") << d("0") << QVector<int>{1, 0, 1};
    }
    // countAlert adds to the counts it is given. Starting from a fresh AlertCounts, each counter
    // ends at 0 or 1.
    void alertCounts() {
        QFETCH(QVariant, qty);
        QFETCH(QVariant, low);
        QFETCH(QVariant, high);
        QFETCH(QVector<int>, expected);
        AlertCounts c;
        countAlert(c, qty, low, high);
        QCOMPARE((QVector<int>{c.negative, c.aboveUpper, c.belowLower}), expected);
    }
};

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestStockQueries)
#include "tst_stockqueries.moc"

// The maintenance commands of the stock view, worked through the window as the operator does it:
// pick a row (or narrow the list), trigger the menu command, answer its prompts. Each command must
// change exactly the rows it names; a refused or cancelled command changes nothing.
#include "app/queries/Unit_ViewStock.h"
#include "core/ScriptedPrompter.h"
#include "data/UnitDm.h"
#include "support/WindowTest.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QtTest>
#include <memory>

using namespace cl;

namespace {

using Snapshot = QMap<QString, QString>; // "warehouse|code" -> "qty/price"
using Kind = ScriptedPrompter::Kind;

} // namespace

// No window types are intercepted, so every modal interaction goes through the scripted prompter.
// The page is held by unique_ptr, so init can close the old window and open a fresh one.
class TestStockCommands : public QObject, cltest::WindowTest<> {
    Q_OBJECT
    std::unique_ptr<TfrmViewStock> page;

    // Runs a statement with named parameters on the session's connection.
    void exec(const QString& sql, const QVariantMap& p = {}) { session->exec(sql, p); }

    // Maps each STOCKINFO row to "warehouse|code", both trimmed, with the value "qty/price" and
    // "null" for an empty column, for example "12.0000/2.0000". Comparing snapshots before and
    // after a command shows exactly which rows it touched.
    Snapshot snapshot() {
        Snapshot s;
        const db::RowSet rows =
            db::Query::select(session->dm().conn(), "SELECT CKNAME, SPCODE, SPQTY, SPPRICE FROM STOCKINFO");
        for (const auto& r : rows.rows)
            s.insert(r[0].toString().trimmed() + '|' + r[1].toString().trimmed(),
                     (r[2].isNull() ? QStringLiteral("null") : r[2].value<Decimal>().toString()) + '/' +
                         (r[3].isNull() ? QStringLiteral("null") : r[3].value<Decimal>().toString()));
        return s;
    }
    // Writes an inbound bill: a BUSBILL header of type 'RK' with its audit flag and date, plus one
    // BUSBILL_2 line with SH 1. The quantity and price strings are dereferenced after
    // Decimal::parse, so they must be valid numbers.
    void inbound(const QString& code, const QString& warehouse, bool audited, const QString& date,
                 const QString& sp, const char* qty, const char* price) {
        exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CKNAME, ISSH, INPUTDATE) VALUES (:c, 'RK', :w, :sh, "
             ":d)",
             {{"c", code}, {"w", warehouse}, {"sh", audited}, {"d", date}});
        exec("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPQTY, JKPRICE) VALUES (:c, 1, :sp, :q, :p)",
             {{"c", code},
              {"sp", sp},
              {"q", QVariant::fromValue(*Decimal::parse(qty))},
              {"p", QVariant::fromValue(*Decimal::parse(price))}});
    }
    // Makes the row of this key current in the list; false when the list does not show it.
    bool pick(const QString& warehouse, const QString& code) {
        DataGridModel* m = page->DBGrid->dataModel();
        // Fetches every row first, so a row beyond the first fetch can still be found.
        m->fetchAll();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->value(r, "CKNAME").toString().trimmed() == warehouse &&
                m->value(r, "SPCODE").toString().trimmed() == code) {
                page->DBGrid->setCurrentIndex(m->index(r, m->columnOf("SPCODE")));
                // Passes only if the page's own notion of the current row agrees with the grid
                // selection.
                return page->currentKey().ckName == warehouse && page->currentKey().spCode == code;
            }
        return false;
    }
    QAction* command(const QString& name) {
        // Looks up a command among the seven actions by object name. It returns nullptr for any
        // other name, and the cases trigger the result directly.
        for (QAction* a : {page->N3, page->N4, page->N5, page->N7, page->N8, page->N10, page->N11})
            if (a->objectName() == name) return a;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(openSession(QStringLiteral("stockcommands")));
        // Two price places: a typed cost is rounded to them and then read back with four digits,
        // so 7.125 becomes 7.1200.
        session->dm().settings().priceSet = QStringLiteral("0.00");
        session->dm().settings().iShowZero = false;
        session->dm().settings().spState = false;
    }
    // A fresh fixture and a freshly opened window for every case.
    void init() {
        // Closes the previous window before the tables are emptied and refilled.
        page.reset();
        beginTest(QStringLiteral("admin"));
        // Empties every table the commands read or write, so each case starts from the same rows.
        for (const char* t : {"BUSBILL", "BUSBILL_2", "DBBILL", "DBBILL_2", "PDBILL", "PDBILL_2", "STOCKINFO",
                              "ZLSPINFO", "ZLCKINFO"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        exec("INSERT INTO ZLCKINFO (CKNAME) VALUES ('W1')");
        exec("INSERT INTO ZLCKINFO (CKNAME) VALUES ('W2')");
        exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPINPRICE, SPSTATE) VALUES ('P1', 'a', 3.5, TRUE)");
        exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPINPRICE, SPSTATE) VALUES ('P2', 'b', 4, TRUE)");
        // P4 has no SPINPRICE, which gives the empty cost in the preset-price cases.
        exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('P4', 'd', TRUE)");
        // Four stock rows. W2|P4 holds a negative quantity.
        const char* const stock[][4] = {{"W1", "P1", "3", "1"},
                                        {"W1", "P2", "12", "2"},
                                        {"W2", "P2", "5", "2"},
                                        {"W2", "P4", "-2", "1.5"}};
        for (const auto& s : stock)
            exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES (:w, :c, :q, :p)",
                 {{"w", s[0]},
                  {"c", s[1]},
                  {"q", QVariant::fromValue(*Decimal::parse(s[2]))},
                  {"p", QVariant::fromValue(*Decimal::parse(s[3]))}});
        // P1 received twice into W1 (the later price counts); P2 received into W2 only.
        inbound("RK.1", "W1", true, "2024-01-01 10:00:00", "P1", "1", "6");
        inbound("RK.2", "W1", true, "2024-02-01 10:00:00", "P1", "2", "6.5");
        inbound("RK.3", "W2", true, "2024-01-01 10:00:00", "P2", "5", "8");
        // Drops prompts raised while filling the fixture, so each case's counts start at zero.
        prompts->clear();
        page = std::make_unique<TfrmViewStock>();
        page->show();
        QVERIFY(page->DBGrid->isOpen());
        // The list shows all four stock rows, because the fixture has no zero quantities to hide.
        QCOMPARE(page->DBGrid->dataModel()->rowCount(), 4);
    }
    void cleanup() {
        page.reset();
        endTest();
        // Every prompt raised must have been scripted, and every scripted answer consumed. A
        // command that asks more or less than expected fails here.
        QCOMPARE(prompts->unscriptedCount(), 0);
        QCOMPARE(prompts->pendingScripts(), 0);
    }
    void cleanupTestCase() {
        page.reset();
        closeSession();
    }

    // N3: the typed cost is rounded to the price format's places (ties to even) and written to the
    // current row only; anything but a number, a cancelled box or a "no" changes nothing.
    void costByHand_data() {
        QTest::addColumn<QString>("typed"); // empty: the box is cancelled
        QTest::addColumn<bool>("confirm");  // the answer to the question (asked only for a number)
        QTest::addColumn<QString>("price"); // W1|P2's price afterwards
        QTest::newRow("plain") << "7.5" << true << "7.5000";
        // Round-half-to-even at two places: 7.125 keeps the even 2 and becomes 7.12, while 7.135
        // goes up to the even 4 and becomes 7.14.
        QTest::newRow("tie rounds to even, down") << "7.125" << true << "7.1200";
        QTest::newRow("tie rounds to even, up") << "7.135" << true << "7.1400";
        QTest::newRow("spaces around") << " 9 " << true << "9.0000";
        QTest::newRow("answered no") << "7.5" << false << "2.0000";
        QTest::newRow("cancelled") << "" << false << "2.0000";
        QTest::newRow("not a number") << "7,5x" << false << "2.0000";
        QTest::newRow("statement text is not a number") << "1 WHERE 1=1" << false << "2.0000";
    }
    void costByHand() {
        QFETCH(QString, typed);
        QFETCH(bool, confirm);
        QFETCH(QString, price);
        QVERIFY(pick("W1", "P2"));
        // Decides whether a confirmation is scripted. Only text that parses after trimming reaches
        // the question, so " 9 " does, while "7,5x" and the statement text do not.
        const bool number = Decimal::parse(typed.trimmed()).has_value();
        // An empty row value stands for the input box being cancelled.
        if (typed.isEmpty())
            prompts->pushInputCancel();
        else
            prompts->pushInput(typed);
        if (number) prompts->pushAnswer(confirm);
        Snapshot expected = snapshot();
        page->N3->trigger();
        // The quantity keeps its 12.0000. Only the price part of W1|P2 may differ from the earlier
        // snapshot.
        expected["W1|P2"] = "12.0000/" + price;
        QCOMPARE(snapshot(), expected);
        if (!typed.isEmpty() && !number) QCOMPARE(prompts->last().text, QStringLiteral("请输入合法数字。"));
        // The confirmation shows the product code of the current row.
        if (number && confirm) QVERIFY(prompts->last().text.contains("P2"));
    }

    // N4 and N5 on the current row.
    void oneRowCosts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("after"); // the row afterwards
        QTest::newRow("preset price") << "N4"
                                      << "W1"
                                      << "P2" << true << "12.0000/4.0000";
        QTest::newRow("preset price, answered no") << "N4"
                                                   << "W1"
                                                   << "P2" << false << "12.0000/2.0000";
        // A product without a preset price leaves the cost empty, as the product's record does.
        QTest::newRow("no preset price") << "N4"
                                         << "W2"
                                         << "P4" << true << "-2.0000/null";
        QTest::newRow("last inbound, the later bill") << "N5"
                                                      << "W1"
                                                      << "P1" << true << "3.0000/6.5000";
        // W1|P2 was received only into W2, through RK.3, so the last-inbound cost for the W1 row
        // stays 2.0000. Only bills of the row's own warehouse count.
        QTest::newRow("last inbound, received elsewhere only") << "N5"
                                                               << "W1"
                                                               << "P2" << true << "12.0000/2.0000";
        QTest::newRow("last inbound, answered no") << "N5"
                                                   << "W1"
                                                   << "P1" << false << "3.0000/1.0000";
    }
    void oneRowCosts() {
        QFETCH(QString, name);
        QFETCH(QString, warehouse);
        QFETCH(QString, code);
        QFETCH(bool, confirm);
        QFETCH(QString, after);
        QVERIFY(pick(warehouse, code));
        prompts->pushAnswer(confirm);
        Snapshot expected = snapshot();
        command(name)->trigger();
        expected[warehouse + '|' + code] = after;
        QCOMPARE(snapshot(), expected);
        // Each run asks exactly one question, whatever the answer.
        QCOMPARE(prompts->count(Kind::Question), 1);
    }

    void lastInboundWithoutBillSaysSo() {
        // No inbound bill names W1|P2, so confirming leads to the "no inbound record" message.
        QVERIFY(pick("W1", "P2"));
        prompts->pushAnswer(true);
        page->N5->trigger();
        QCOMPARE(prompts->last().text, QStringLiteral("没有入库记录"));
    }

    // N7 and N8 work on the listed rows: narrowed to a warehouse, the other warehouse keeps its costs.
    void batchCostsOverTheListedRows_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<Snapshot>("changes");
        QTest::newRow("preset, all rows") << "N7"
                                          << ""
                                          << Snapshot{{"W1|P1", "3.0000/3.5000"},
                                                      {"W1|P2", "12.0000/4.0000"},
                                                      {"W2|P2", "5.0000/4.0000"},
                                                      {"W2|P4", "-2.0000/null"}};
        QTest::newRow("preset, one warehouse")
            << "N7"
            << "W2" << Snapshot{{"W2|P2", "5.0000/4.0000"}, {"W2|P4", "-2.0000/null"}};
        QTest::newRow("last inbound, all rows")
            << "N8"
            << "" << Snapshot{{"W1|P1", "3.0000/6.5000"}, {"W2|P2", "5.0000/8.0000"}};
        QTest::newRow("last inbound, one warehouse") << "N8"
                                                     << "W1" << Snapshot{{"W1|P1", "3.0000/6.5000"}};
    }
    void batchCostsOverTheListedRows() {
        QFETCH(QString, name);
        QFETCH(QString, warehouse);
        QFETCH(Snapshot, changes);
        if (!warehouse.isEmpty()) {
            // Narrows the list to one warehouse by setting the combo text and calling its select
            // handler directly. Each warehouse lists two rows.
            page->cbbStock->setEditText(warehouse);
            page->cbbStockSelect();
            QCOMPARE(page->listedKeys().size(), 2);
        }
        // Refused first: nothing changes.
        const Snapshot before = snapshot();
        // The same command is refused first and then confirmed, so both paths run against the same
        // list.
        prompts->pushAnswer(false);
        command(name)->trigger();
        QCOMPARE(snapshot(), before);
        prompts->pushAnswer(true);
        command(name)->trigger();
        // Rows not named in changes must keep their values from before.
        Snapshot expected = before;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            expected[it.key()] = it.value();
        QCOMPARE(snapshot(), expected);
    }

    // N10 repairs a quantity changed behind the list's back from the audited bills and leaves rows
    // without movements alone; drafts do not count.
    void recomputeQuantities() {
        // CK.1 is an audited outbound of 0.5 P1 from W1. RK.9 is a draft bringing in 100 and must
        // not count.
        exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CKNAME, ISSH) VALUES ('CK.1', 'CK', 'W1', TRUE)");
        exec("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPQTY) VALUES ('CK.1', 1, 'P1', 0.5)");
        inbound("RK.9", "W1", false, "2024-03-01 10:00:00", "P1", "100", "1");
        // Three quantities are overwritten, bypassing the list's commands, before the recompute
        // runs.
        exec("UPDATE STOCKINFO SET SPQTY = 999 WHERE CKNAME = 'W1' AND SPCODE = 'P1'");
        exec("UPDATE STOCKINFO SET SPQTY = 77 WHERE CKNAME = 'W2' AND SPCODE = 'P2'");
        exec("UPDATE STOCKINFO SET SPQTY = 40 WHERE CKNAME = 'W1' AND SPCODE = 'P2'");
        Snapshot expected = snapshot();
        // 1 + 2 received less 0.5 issued gives 2.5. W1|P2 keeps the 40 written above because it
        // has no movements.
        expected["W1|P1"] = "2.5000/1.0000"; // 1 + 2 received, 0.5 issued; the draft not counted
        expected["W2|P2"] = "5.0000/2.0000"; // W1|P2 and W2|P4 have no movements and keep theirs
        page->N10->trigger();
        QCOMPARE(snapshot(), expected);
        // The command ends with an information message.
        QCOMPARE(prompts->last().kind, Kind::Info);
    }

    // N11 deletes the current row unless a bill, a draft included, refers to it.
    void deleteStockRow_data() {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("referredBy"); // a draft bill's table naming the row, or empty
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("free row") << "W2"
                                  << "P4"
                                  << "" << true << true;
        QTest::newRow("free row, answered no") << "W2"
                                               << "P4"
                                               << "" << false << false;
        // W1|P1 is already named by the audited RK.1 and RK.2, so it needs no extra bill.
        QTest::newRow("audited inbound refers") << "W1"
                                                << "P1"
                                                << "" << false << false;
        QTest::newRow("outbound draft refers") << "W2"
                                               << "P4"
                                               << "BUSBILL" << false << false;
        QTest::newRow("stock-take draft refers") << "W2"
                                                 << "P4"
                                                 << "PDBILL" << false << false;
        QTest::newRow("transfer draft refers") << "W2"
                                               << "P4"
                                               << "DBBILL" << false << false;
    }
    void deleteStockRow() {
        QFETCH(QString, warehouse);
        QFETCH(QString, code);
        QFETCH(QString, referredBy);
        QFETCH(bool, confirm);
        QFETCH(bool, deleted);
        // Each draft header has ISSH FALSE and names W2. Its line, in the matching table with the
        // "_2" suffix, names P4.
        if (referredBy == "BUSBILL")
            exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CKNAME, ISSH) VALUES ('X.1', 'CK', 'W2', FALSE)");
        else if (referredBy == "PDBILL")
            exec("INSERT INTO PDBILL (BILLCODE, CKNAME, ISSH) VALUES ('X.1', 'W2', FALSE)");
        else if (referredBy == "DBBILL")
            exec("INSERT INTO DBBILL (BILLCODE, OUTCK, INCK, ISSH) VALUES ('X.1', 'W2', 'W1', FALSE)");
        if (!referredBy.isEmpty())
            exec(QStringLiteral("INSERT INTO %1_2 (BILLCODE, SH, SPCODE, SPQTY) VALUES ('X.1', 1, 'P4', 1)")
                     .arg(referredBy));
        // Matches the cases: any draft, or the W1 row, which only the audited inbound case uses.
        const bool referred = !referredBy.isEmpty() || warehouse == "W1";
        QVERIFY(pick(warehouse, code));
        // A referred row is refused without a question, so an answer is scripted only for a free
        // row.
        if (!referred) prompts->pushAnswer(confirm);
        Snapshot expected = snapshot();
        page->N11->trigger();
        // The only change allowed is the removal of this row, and only when the case expects
        // deletion.
        if (deleted) expected.remove(warehouse + '|' + code);
        QCOMPARE(snapshot(), expected);
        if (referred) {
            QCOMPARE(prompts->count(Kind::Question), 0);
            QCOMPARE(prompts->last().text, QStringLiteral("已有单据在引用了此件商品，不能删除。"));
        }
    }

    // With no row the single-row commands say so and ask nothing.
    void commandsOnAnEmptyList() {
        // No row lists warehouse W9, so the list is empty.
        page->cbbStock->setEditText("W9");
        page->cbbStockSelect();
        QCOMPARE(page->DBGrid->dataModel()->rowCount(), 0);
        const Snapshot before = snapshot();
        // N10 is left out of the loop. Each of the other six is checked on its own, because the
        // prompter is cleared before each trigger.
        for (QAction* a : {page->N3, page->N4, page->N5, page->N7, page->N8, page->N11}) {
            prompts->clear();
            a->trigger();
            QCOMPARE(prompts->count(Kind::Question) + prompts->count(Kind::Input), 0);
            // Each command gives one warning and no question or input box.
            QCOMPARE(prompts->count(Kind::Warn), 1);
        }
        QCOMPARE(snapshot(), before);
    }
};

// Runs the slots in declaration order. The .moc include is required because the Q_OBJECT class is
// defined in this .cpp file.
QTEST_MAIN(TestStockCommands)
#include "tst_stockcommands.moc"

// The stock movement rule: quantity and average cost of one stock row per bill line, audit and
// cancel, for every bill kind.
#include "core/StockRule.h"

#include <QMap>
#include <QtTest>

#include <stdexcept>

using namespace cl;

// Drives moveStock, which turns one bill line into a new StockState for one stock row. It does so
// through a table of single moves and a few chained sequences. Each table row gives the bill kind,
// the row touched, audit or cancel, the line's quantity, unit cost and amount, and the row's state
// before and after in a short text form; the helpers below parse that form and render results back
// for comparison. Other tests check which rows stockRows lists per kind and in what order, which
// pairs movesCost reports, and that a row foreign to the kind throws std::invalid_argument.
Q_DECLARE_METATYPE(cl::BillKind)
Q_DECLARE_METATYPE(cl::StockRow)
Q_DECLARE_METATYPE(cl::StockDirection)

namespace {

// Parses table text into a Decimal; a string that fails to parse stops the whole run through
// qFatal instead of failing one row.
Decimal dec(const QString& text) {
    const auto d = Decimal::parse(text);
    if (!d) qFatal("bad decimal in test table: %s", qPrintable(text));
    return *d;
}

// "missing" = no row; "10@5" = 10 at cost 5; "10@" = 10 without a cost value.
StockState state(const QString& text) {
    // A default StockState stands for a row that does not exist; the same default value reaches
    // moveStock as {} or as a QMap default in the later tests.
    StockState s;
    if (text == QLatin1String("missing")) return s;
    const int at = text.indexOf(QLatin1Char('@'));
    s.exists = true;
    // For "10@5" the '@' sits at index 2, so left(2) is the quantity "10" and mid(3) the cost "5";
    // for "10@" mid gives an empty string and price stays unset.
    s.quantity = dec(text.left(at));
    const QString price = text.mid(at + 1);
    if (!price.isEmpty()) s.price = dec(price);
    return s;
}

// Renders a state the way the table writes expected values: an absent row as "missing", else
// quantity, '@' and cost, with nothing after '@' when price holds no value, so "-3.0000@" is a
// quantity with no known cost.
QString show(const StockState& s) {
    if (!s.exists) return QStringLiteral("missing");
    return s.quantity.toString() + QLatin1Char('@') + (s.price ? s.price->toString() : QString());
}

// Builds a StockLine of quantity, unit cost and amount in that order; the zero defaults serve
// lines where only the quantity matters, such as issue5 below and the lines in
// refusesRowOfAnotherKind.
StockLine line(const QString& qty, const QString& unitCost = QStringLiteral("0"),
               const QString& amount = QStringLiteral("0")) {
    return {dec(qty), dec(unitCost), dec(amount)};
}

} // namespace

class TstStockRule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row is one call of moveStock on one stock row; expected values carry four decimal
    // places, as the results come back from moveStock.
    void movesOneRow_data() {
        QTest::addColumn<BillKind>("kind");
        QTest::addColumn<StockRow>("row");
        QTest::addColumn<StockDirection>("direction");
        QTest::addColumn<QString>("qty");      // l, or a stock-take difference
        QTest::addColumn<QString>("unitCost"); // j
        QTest::addColumn<QString>("amount");   // m
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");

        // Short local aliases keep each table row to one line of columns; db is BillKind::Transfer
        // and pd is BillKind::StockTake.
        const auto out = BillKind::Outbound;
        const auto in = BillKind::Inbound;
        const auto db = BillKind::Transfer;
        const auto pd = BillKind::StockTake;
        const auto wh = StockRow::BillWarehouse;
        const auto recv = StockRow::Receiving;
        const auto issue = StockRow::Issuing;
        const auto audit = StockDirection::Audit;
        const auto cancel = StockDirection::Cancel;

        // Outbound: quantity only, the cost is never touched.
        QTest::newRow("out audit 3 of 10") << out << wh << audit << "3"
                                           << "9"
                                           << "27"
                                           << "10@5"
                                           << "7.0000@5.0000";
        // Cancel reverses the audit above: 7 + 3 gives back 10, and the cost 5 stays as it was.
        QTest::newRow("out cancel restores 10") << out << wh << cancel << "3"
                                                << "9"
                                                << "27"
                                                << "7@5"
                                                << "10.0000@5.0000";
        // With no row to start from, the audit creates one at 0 − 3 = −3; j and m play no part for
        // outbound, so no cost appears.
        QTest::newRow("out never stocked: negative, no cost") << out << wh << audit << "3"
                                                              << "9"
                                                              << "27"
                                                              << "missing"
                                                              << "-3.0000@";
        QTest::newRow("out cancel on missing row creates l") << out << wh << cancel << "3"
                                                             << "9"
                                                             << "27"
                                                             << "missing"
                                                             << "3.0000@";
        // 2.5 − 4 = −1.5: going below zero does not clear the cost 4.1 the row already had.
        QTest::newRow("out below zero keeps cost") << out << wh << audit << "4"
                                                   << "9"
                                                   << "36"
                                                   << "2.5@4.1"
                                                   << "-1.5000@4.1000";

        // Inbound: moving average with j = price after discount, m = amount.
        QTest::newRow("in audit 10@5 + 10 for 70") << in << wh << audit << "10"
                                                   << "7"
                                                   << "70"
                                                   << "10@5"
                                                   << "20.0000@6.0000";
        // The audit above averages (10 × 5 + 70) / 20 = 6; cancelling takes the 10 and the 70 back
        // out: (20 × 6 − 70) / 10 = 5.
        QTest::newRow("in cancel back to 10@5") << in << wh << cancel << "10"
                                                << "7"
                                                << "70"
                                                << "20@6"
                                                << "10.0000@5.0000";
        // A missing row gets j = 2.5 as its cost, while m / l would have been 10.01 / 4 = 2.5025.
        QTest::newRow("in into missing row takes j, not m/l") << in << wh << audit << "4"
                                                              << "2.5"
                                                              << "10.01"
                                                              << "missing"
                                                              << "4.0000@2.5000";
        // A row at quantity 0 is handled like a missing one: the old cost 9 is dropped and j is
        // taken.
        QTest::newRow("in into empty row takes j over old cost") << in << wh << audit << "4"
                                                                 << "2.5"
                                                                 << "10.01"
                                                                 << "0@9"
                                                                 << "4.0000@2.5000";
        // With the quantity back at 0 there is nothing to average over, and the expected cost
        // stays at the old 6.
        QTest::newRow("in cancel to exactly 0 keeps cost") << in << wh << cancel << "10"
                                                           << "7"
                                                           << "70"
                                                           << "10@6"
                                                           << "0.0000@6.0000";
        // Starting at −5, a receipt of 5 lands on 0 yet takes j = 7; compare the return line
        // below, which reaches 0 from 5 and keeps its cost.
        QTest::newRow("in audit onto oversold row takes j") << in << wh << audit << "5"
                                                            << "7"
                                                            << "35"
                                                            << "-5@4"
                                                            << "0.0000@7.0000";
        QTest::newRow("in audit onto oversold row without cost takes j") << in << wh << audit << "5"
                                                                         << "7"
                                                                         << "35"
                                                                         << "-5@"
                                                                         << "0.0000@7.0000";
        // The expected result takes j = 10 over the average (0 + 30) / −2 = −15 that a plain
        // division would give.
        QTest::newRow("in 3 for 30 onto -5 without cost: 10, not -15") << in << wh << audit << "3"
                                                                       << "10"
                                                                       << "30"
                                                                       << "-5@"
                                                                       << "-2.0000@10.0000";
        // A negative quantity and amount on an inbound line: 5 − 5 = 0, and the cost 6 stays.
        QTest::newRow("in return line back to 0 keeps cost") << in << wh << audit << "-5"
                                                             << "4"
                                                             << "-20"
                                                             << "5@6"
                                                             << "0.0000@6.0000";
        QTest::newRow("in return line back to 0 without cost stays without") << in << wh << audit << "-5"
                                                                             << "4"
                                                                             << "-20"
                                                                             << "5@"
                                                                             << "0.0000@";
        // A negative average is not stored: the cost stays at the old 1 while the quantity still
        // moves to 3.
        QTest::newRow("in audit average below 0 keeps cost") << in << wh << audit << "1"
                                                             << "-10"
                                                             << "-10"
                                                             << "2@1"
                                                             << "3.0000@1.0000"; // (2 - 10) / 3
        QTest::newRow("in cancel average below 0 keeps cost") << in << wh << cancel << "1"
                                                              << "20"
                                                              << "20"
                                                              << "2@5"
                                                              << "1.0000@5.0000"; // (10 - 20) / 1
        // With no cost on the row, the failed average leaves the cost absent; only the quantity
        // drops to 1.
        QTest::newRow("in cancel average below 0 without cost stays without") << in << wh << cancel << "1"
                                                                              << "20"
                                                                              << "20"
                                                                              << "2@"
                                                                              << "1.0000@";
        // Both the value and the new quantity are negative, so the quotient is positive 10 and is
        // kept.
        QTest::newRow("in cancel from oversold row averages") << in << wh << cancel << "3"
                                                              << "10"
                                                              << "30"
                                                              << "-2@10"
                                                              << "-5.0000@10.0000"; // (-20 - 30) / -5
        // Cancelling from quantity 0 drops to −10 and takes j = 7 rather than keeping 6.
        QTest::newRow("in cancel from 0 takes j") << in << wh << cancel << "10"
                                                  << "7"
                                                  << "70"
                                                  << "0@6"
                                                  << "-10.0000@7.0000";
        // (1 × 0 + 1) / 3 = 0.33333… rounds down to 0.3333 at four places.
        QTest::newRow("in average rounds down 1/3") << in << wh << audit << "2"
                                                    << "0.5"
                                                    << "1"
                                                    << "1@0"
                                                    << "3.0000@0.3333";
        // (1 × 1 + 1) / 3 = 0.66666… rounds up to 0.6667.
        QTest::newRow("in average rounds up 2/3") << in << wh << audit << "2"
                                                  << "0.5"
                                                  << "1"
                                                  << "1@1"
                                                  << "3.0000@0.6667";
        // (1.0001 + 1) / 2 lies exactly halfway between 1.0000 and 1.0001; the tie goes to the
        // even last digit, 1.0000.
        QTest::newRow("in average tie to even, down") << in << wh << audit << "1"
                                                      << "1"
                                                      << "1"
                                                      << "1@1.0001"
                                                      << "2.0000@1.0000"; // 1.00005
        // (1.0003 + 1) / 2 lies halfway between 1.0001 and 1.0002 and rounds to the even 1.0002.
        QTest::newRow("in average tie to even, up") << in << wh << audit << "1"
                                                    << "1"
                                                    << "1"
                                                    << "1@1.0003"
                                                    << "2.0000@1.0002"; // 1.00015
        // Cancelling 3 from 1 leaves −2 with value 1 − 0.9999 = 0.0001, so the quotient is a tie
        // that rounds to zero; the result shows 0.0000, neither the old cost 1 nor a signed zero.
        QTest::newRow("in average negative tie to even") << in << wh << cancel << "3"
                                                         << "0"
                                                         << "0.9999"
                                                         << "1@1"
                                                         << "-2.0000@0.0000"; // -0.00005
        QTest::newRow("in value p*q is rounded before dividing")
            << in << wh << audit << "0.5"
            << "0.0002"
            << "0.0001"
            << "0.5@0.0001"
            << "1.0000@0.0001"; // p*q = 0.00005 -> 0.0000; exact would be 0.00015 -> 0.0002
        // Averaging with the oversold −5 at cost 8 would give (−40 + 60) / 5 = 4; the expected
        // cost is j = 5.
        QTest::newRow("in onto oversold row: j, not the average with -5") << in << wh << audit << "10"
                                                                          << "5"
                                                                          << "60"
                                                                          << "-5@8"
                                                                          << "5.0000@5.0000";
        // 3 × 2.3333 = 6.9999, less the cancelled 2, over quantity 1 gives 4.9999; the digit lost
        // when 2.3333 was rounded is not recovered by the cancel.
        QTest::newRow("in cancel loses what rounding took") << in << wh << cancel << "2"
                                                            << "1"
                                                            << "2"
                                                            << "3@2.3333"
                                                            << "1.0000@4.9999";

        // Transfer: the receiving row averages with j = unit price, the issuing row keeps its cost.
        QTest::newRow("db receive into 10@6, 10 for 40") << db << recv << audit << "10"
                                                         << "4"
                                                         << "40"
                                                         << "10@6"
                                                         << "20.0000@5.0000";
        // The receiving row above averages (10 × 6 + 40) / 20 = 5; a missing receiving row instead
        // takes j = 4.
        QTest::newRow("db receive into missing row") << db << recv << audit << "5"
                                                     << "4"
                                                     << "20"
                                                     << "missing"
                                                     << "5.0000@4.0000";
        // −3 + 5 = 2 at j = 4; the old cost 7 on the oversold row does not enter an average.
        QTest::newRow("db receive onto oversold row takes j") << db << recv << audit << "5"
                                                              << "4"
                                                              << "20"
                                                              << "-3@7"
                                                              << "2.0000@4.0000";
        // The issuing row loses 5 and keeps its own cost 4, whatever j says.
        QTest::newRow("db issue keeps cost") << db << issue << audit << "5"
                                             << "4"
                                             << "20"
                                             << "10@4"
                                             << "5.0000@4.0000";
        // Like an outbound line, an issue from a missing row goes negative with no cost.
        QTest::newRow("db issue from missing row: no cost") << db << issue << audit << "5"
                                                            << "4"
                                                            << "20"
                                                            << "missing"
                                                            << "-5.0000@";
        QTest::newRow("db cancel receive to 0 keeps cost") << db << recv << cancel << "5"
                                                           << "4"
                                                           << "20"
                                                           << "5@4"
                                                           << "0.0000@4.0000";
        // Cancelling reverses the average: (20 × 5 − 40) / 10 = 6.
        QTest::newRow("db cancel receive back to 10@6") << db << recv << cancel << "10"
                                                        << "4"
                                                        << "40"
                                                        << "20@5"
                                                        << "10.0000@6.0000";
        // Cancelling an issue adds the 5 back to the issuing row; its cost is untouched.
        QTest::newRow("db cancel issue") << db << issue << cancel << "5"
                                         << "4"
                                         << "20"
                                         << "5@4"
                                         << "10.0000@4.0000";

        // Stock-take: by the difference found at counting time, never the counted quantity.
        QTest::newRow("pd loss of 2 from 10") << pd << wh << audit << "-2"
                                              << "0"
                                              << "0"
                                              << "10@5"
                                              << "8.0000@5.0000";
        // The difference −2 is applied to whatever the row holds now, 7, giving 5; the row is not
        // set to a counted quantity.
        QTest::newRow("pd loss of 2 after stock moved to 7") << pd << wh << audit << "-2"
                                                             << "0"
                                                             << "0"
                                                             << "7@5"
                                                             << "5.0000@5.0000";
        // Cancelling subtracts the difference: 8 − (−2) = 10.
        QTest::newRow("pd cancel adds the 2 back") << pd << wh << cancel << "-2"
                                                   << "0"
                                                   << "0"
                                                   << "8@5"
                                                   << "10.0000@5.0000";
        // A stock-take gain uses neither j = 3 nor m = 18, so a row it creates has no cost.
        QTest::newRow("pd gain on missing row: no cost") << pd << wh << audit << "6"
                                                         << "3"
                                                         << "18"
                                                         << "missing"
                                                         << "6.0000@";
    }
    // Compares rendered text, not StockState values, so quantity, its four decimal places and
    // whether a cost is present must all match the expected string.
    void movesOneRow() {
        QFETCH(BillKind, kind);
        QFETCH(StockRow, row);
        QFETCH(StockDirection, direction);
        QFETCH(QString, qty);
        QFETCH(QString, unitCost);
        QFETCH(QString, amount);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QCOMPARE(show(moveStock(kind, row, direction, line(qty, unitCost, amount), state(before))), after);
    }

    // A transfer line is applied as the store and a replay apply it: each row of stockRows in
    // order, read just before it is written. The receiving row comes first.
    void transferReceivingBeforeIssuing() {
        // A transfer touches two rows, receiving before issuing.
        QCOMPARE(stockRows(BillKind::Transfer),
                 (std::vector<StockRow>{StockRow::Receiving, StockRow::Issuing}));
        // Each other kind touches only the bill's own warehouse row.
        for (auto kind : {BillKind::Outbound, BillKind::Inbound, BillKind::StockTake})
            QCOMPARE(stockRows(kind), std::vector<StockRow>{StockRow::BillWarehouse});

        // Only the issuing row exists at first; stock.value on the absent receiving key yields a
        // default StockState, which moveStock treats as a missing row.
        QMap<StockRow, StockState> stock{{StockRow::Issuing, state("10@4")}};
        const StockLine fiveAtFour = line("5", "4", "20");
        // Captures stock by reference so each row's new state is stored and read back by the
        // cancel that follows.
        auto apply = [&](StockDirection direction) {
            for (StockRow row : stockRows(BillKind::Transfer))
                stock[row] = moveStock(BillKind::Transfer, row, direction, fiveAtFour, stock.value(row));
        };
        // Audit: receiving goes from missing to 5 at cost 4, and issuing from 10 to 5 with its
        // cost 4 kept.
        apply(StockDirection::Audit);
        QCOMPARE(show(stock[StockRow::Issuing]), QStringLiteral("5.0000@4.0000"));
        QCOMPARE(show(stock[StockRow::Receiving]), QStringLiteral("5.0000@4.0000"));
        // Cancel: issuing returns to 10, and receiving drops to 0 and keeps cost 4.
        apply(StockDirection::Cancel);
        QCOMPARE(show(stock[StockRow::Issuing]), QStringLiteral("10.0000@4.0000"));
        QCOMPARE(show(stock[StockRow::Receiving]), QStringLiteral("0.0000@4.0000"));
    }

    // Goods issued from a warehouse that never had them, then received: the receipt brings its own
    // cost, and cancelling both leaves the row empty at that cost.
    void receiptAfterOversellNeverGoesNegative() {
        // issue5 has only a quantity; its cost and amount default to 0.
        const StockLine issue5 = line("5"), receive3 = line("3", "10", "30");
        StockState s = moveStock(BillKind::Outbound, StockRow::BillWarehouse, StockDirection::Audit, issue5, {});
        QCOMPARE(show(s), QStringLiteral("-5.0000@"));
        // −5 + 3 = −2, and the cost comes from j = 10.
        s = moveStock(BillKind::Inbound, StockRow::BillWarehouse, StockDirection::Audit, receive3, s);
        QCOMPARE(show(s), QStringLiteral("-2.0000@10.0000"));
        // Cancelling the receipt averages over negative quantities: (−2 × 10 − 30) / −5 = 10, so
        // the cost stays 10.
        s = moveStock(BillKind::Inbound, StockRow::BillWarehouse, StockDirection::Cancel, receive3, s);
        QCOMPARE(show(s), QStringLiteral("-5.0000@10.0000"));
        // Adding the 5 back leaves 0 with the cost 10 that the receipt brought.
        s = moveStock(BillKind::Outbound, StockRow::BillWarehouse, StockDirection::Cancel, issue5, s);
        QCOMPARE(show(s), QStringLiteral("0.0000@10.0000"));
    }

    // Of the five kind and row pairs stockRows lists, only the inbound warehouse row and the
    // transfer receiving row report a cost move.
    void onlyInboundAndReceivingMoveCost() {
        QVERIFY(movesCost(BillKind::Inbound, StockRow::BillWarehouse));
        QVERIFY(movesCost(BillKind::Transfer, StockRow::Receiving));
        QVERIFY(!movesCost(BillKind::Transfer, StockRow::Issuing));
        QVERIFY(!movesCost(BillKind::Outbound, StockRow::BillWarehouse));
        QVERIFY(!movesCost(BillKind::StockTake, StockRow::BillWarehouse));
    }

    // Inbound accepts only BillWarehouse and transfer only Receiving and Issuing, as stockRows
    // lists them; another row throws std::invalid_argument.
    void refusesRowOfAnotherKind() {
        const StockState none;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, moveStock(BillKind::Inbound, StockRow::Receiving,
                                                                  StockDirection::Audit, line("1"), none));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, moveStock(BillKind::Transfer, StockRow::BillWarehouse,
                                                                  StockDirection::Audit, line("1"), none));
    }
};

// Expands to a main that runs the test object without creating an application object.
QTEST_APPLESS_MAIN(TstStockRule)
#include "tst_stockrule.moc"

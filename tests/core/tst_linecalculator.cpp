// The line calculator of the bill windows: forward and backward line arithmetic of every kind
// (a typed amount on a zero quantity, a zero discount), rounding to four places with ties to even,
// values kept exact (1.125, 2.333, 0.0005), results out of range refused with a message, and the
// totals and amount payable over the lines held as values.
#include "core/BillLines.h"
#include "core/LineCalculator.h"

#include <QtTest>

using namespace cl;

Q_DECLARE_METATYPE(cl::BillKind)
Q_DECLARE_METATYPE(cl::LineInput)
Q_DECLARE_METATYPE(cl::LineAmounts)

namespace {

std::optional<Decimal> d(const char* text) {
    if (!*text) return std::nullopt;
    return *Decimal::parse(QString::fromLatin1(text));
}

// price, quantity, discount, price after discount, amount ("" = blank)
LineAmounts line(const char* price, const char* qty, const char* jk, const char* jkPrice, const char* amount) {
    return {d(price), d(qty), d(jk), d(jkPrice), d(amount)};
}

QString text(const std::optional<Decimal>& v) {
    return v ? BillLines::valueText(*v) : QStringLiteral("_");
}

} // namespace

namespace QTest {
template <> char* toString(const LineAmounts& v) {
    const QStringList parts{text(v.price), text(v.quantity), text(v.discount), text(v.discountPrice),
                            text(v.amount)};
    return qstrdup(parts.join(" | ").toUtf8().constData());
}
} // namespace QTest

class TestLineCalculator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_data() {
        QTest::addColumn<BillKind>("kind");
        QTest::addColumn<LineInput>("changed");
        QTest::addColumn<LineAmounts>("before");
        QTest::addColumn<LineAmounts>("after");
        const BillKind in = BillKind::Inbound, out = BillKind::Outbound, tr = BillKind::Transfer,
                       pd = BillKind::StockTake;
        // Forward: price × discount, then quantity × that.
        QTest::newRow("discount 0.8") << in << LineInput::Quantity << line("10", "3", "0.8", "", "")
                                      << line("10", "3", "0.8", "8", "24");
        QTest::newRow("typed 2.333 computes with 2.333")
            << out << LineInput::Price << line("2.333", "60", "1", "2.33", "139.8")
            << line("2.333", "60", "1", "2.333", "139.98");
        QTest::newRow("1.125 x 8 exact") << in << LineInput::Price << line("1.125", "8", "1", "", "")
                                         << line("1.125", "8", "1", "1.125", "9");
        QTest::newRow("0.0005 x 0.5 ties to even (down)")
            << in << LineInput::Discount << line("0.0005", "3", "0.5", "", "")
            << line("0.0005", "3", "0.5", "0.0002", "0.0006");
        QTest::newRow("0.0015 x 0.5 ties to even (up)")
            << in << LineInput::Discount << line("0.0015", "1", "0.5", "", "")
            << line("0.0015", "1", "0.5", "0.0008", "0.0008");
        // Backward from a typed amount.
        QTest::newRow("amount 25 on quantity 2")
            << in << LineInput::Amount << line("9", "2", "1", "9", "25") << line("12.5", "2", "1", "12.5", "25");
        QTest::newRow("amount on quantity 0: quantity 1, price = amount")
            << out << LineInput::Amount << line("9", "0", "1", "9", "25") << line("25", "1", "1", "25", "25");
        QTest::newRow("amount with discount 0.8")
            << in << LineInput::Amount << line("10", "4", "0.8", "8", "30") << line("9.375", "4", "0.8", "7.5", "30");
        QTest::newRow("amount with discount 0: discount 1")
            << in << LineInput::Amount << line("3", "4", "0", "0", "10") << line("2.5", "4", "1", "2.5", "10");
        QTest::newRow("amount 10 on 3 keeps the typed amount")
            << in << LineInput::Amount << line("1", "3", "1", "1", "10")
            << line("3.3333", "3", "1", "3.3333", "10");
        QTest::newRow("amount 0.0003 on 2 ties to even")
            << in << LineInput::Amount << line("1", "2", "1", "1", "0.0003")
            << line("0.0002", "2", "1", "0.0002", "0.0003");
        // A typed price after discount is kept: the unit price follows from it.
        QTest::newRow("price after discount typed")
            << in << LineInput::DiscountPrice << line("10", "2", "0.8", "6", "16")
            << line("7.5", "2", "0.8", "6", "12");
        QTest::newRow("incomplete line untouched")
            << in << LineInput::Price << line("10", "", "1", "", "") << line("10", "", "1", "", "");
        // Transfer.
        QTest::newRow("transfer forward") << tr << LineInput::Quantity << line("4.5", "3", "", "", "")
                                          << line("4.5", "3", "", "", "13.5");
        QTest::newRow("transfer amount 50 on 4") << tr << LineInput::Amount << line("1", "4", "", "", "50")
                                                 << line("12.5", "4", "", "", "50");
        QTest::newRow("transfer amount on quantity 0") << tr << LineInput::Amount << line("1", "0", "", "", "50")
                                                       << line("50", "1", "", "", "50");
        // Stock-take: book in price, counted in quantity, difference in amount.
        QTest::newRow("stock-take loss") << pd << LineInput::Quantity << line("10", "8", "", "", "")
                                         << line("10", "8", "", "", "-2");
        QTest::newRow("stock-take not counted yet") << pd << LineInput::Quantity << line("10", "", "", "", "")
                                                    << line("10", "", "", "", "");
    }
    void lines() {
        QFETCH(BillKind, kind);
        QFETCH(LineInput, changed);
        QFETCH(LineAmounts, before);
        QFETCH(LineAmounts, after);
        QCOMPARE(computeLine(kind, before, changed), after);
    }

    void overflowIsRefused_data() {
        QTest::addColumn<BillKind>("kind");
        QTest::addColumn<LineInput>("changed");
        QTest::addColumn<LineAmounts>("before");
        QTest::newRow("amount beyond range") << BillKind::Inbound << LineInput::Quantity
                                             << line("922337203685477", "2", "1", "", "");
        QTest::newRow("price after discount beyond range")
            << BillKind::Outbound << LineInput::Discount << line("922337203685477", "1", "3", "", "");
        QTest::newRow("backward quotient beyond range")
            << BillKind::Inbound << LineInput::Amount << line("1", "1", "0.0001", "", "922337203685477");
        QTest::newRow("transfer amount beyond range")
            << BillKind::Transfer << LineInput::Price << line("500000000000000", "2", "", "", "");
    }
    void overflowIsRefused() {
        QFETCH(BillKind, kind);
        QFETCH(LineInput, changed);
        QFETCH(LineAmounts, before);
        QVERIFY_THROWS_EXCEPTION(DecimalError, computeLine(kind, before, changed));
    }

    // On the rows of the lines: a number column keeps its exact value, the calculator names the
    // line of an overflow and the totals refuse a sum out of range.
    void onTheLines() {
        const LineCalculator calc(BillKind::Inbound);
        BillLines lines(15, 5, calc.layout().numberColumns());
        lines.setCell(0, 1, "P1");
        lines.setCell(0, 8, "1.125");
        lines.setCell(0, 9, "8");
        lines.setCell(0, 10, "1");
        QCOMPARE(lines.number(0, 8), d("1.125"));
        QCOMPARE(lines.cell(0, 8), QString("1.125"));
        lines.setCell(0, 9, "8.0000");
        QCOMPARE(lines.cell(0, 9), QString("8")); // the value, written out in full
        lines.setCell(0, 9, "-");
        QCOMPARE(lines.number(0, 9), std::nullopt); // not a number: kept as typed, no value
        QCOMPARE(lines.cell(0, 9), QString("-"));
        lines.setCell(0, 9, "8");
        QCOMPARE(calc.write(lines, 0, calc.compute(lines, 0, 8)), (QVector<int>{11, 12}));
        QCOMPARE(lines.number(0, 12), d("9"));
        lines.setCell(1, 1, "P2");
        lines.setCell(1, 8, "0.0005");
        lines.setCell(1, 9, "3");
        lines.setCell(1, 10, "1");
        calc.write(lines, 1, calc.compute(lines, 1, 9));
        const BillTotals t = calc.totals(lines);
        QCOMPARE(t.quantity, *d("11"));
        QCOMPARE(t.amount, *d("9.0015"));
        QCOMPARE(t.lines, 2);
        QCOMPARE(LineCalculator::payable(t.amount, *d("0.0015")), *d("9"));

        // An overflow names the line and leaves the lines as they were.
        lines.setCell(2, 0, "7");
        lines.setCell(2, 1, "P3");
        lines.setCell(2, 8, "922337203685477");
        lines.setCell(2, 9, "2");
        lines.setCell(2, 10, "1");
        try {
            calc.compute(lines, 2, 9);
            QFAIL("no overflow reported");
        } catch (const DecimalError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("第7行")), qPrintable(e.message()));
        }
        QCOMPARE(lines.number(2, 12), std::nullopt);

        // Two amounts that each fit but not their sum.
        BillLines big(15, 2, calc.layout().numberColumns());
        for (int r = 0; r < 2; ++r) {
            big.setCell(r, 1, "P");
            big.setCell(r, 8, "500000000000000");
            big.setCell(r, 9, "1");
            big.setCell(r, 10, "1");
            calc.write(big, r, calc.compute(big, r, 9));
        }
        QVERIFY_THROWS_EXCEPTION(DecimalError, calc.totals(big));
        QVERIFY_THROWS_EXCEPTION(DecimalError, LineCalculator::payable(Decimal::min(), *d("1")));
    }
};

QTEST_APPLESS_MAIN(TestLineCalculator)
#include "tst_linecalculator.moc"

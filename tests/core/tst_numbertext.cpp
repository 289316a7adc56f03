// How stored numbers read: quantities and prices never rounded away from what is stored (the
// account set's places are the fewest shown), amounts at the amount places, ties to even.
#include "core/BillLinesLayout.h"
#include "core/NumberText.h"

#include <QtTest>

using namespace cl;

// Registering NumberKind lets it serve as a QTest data column.
Q_DECLARE_METATYPE(cl::NumberKind)

namespace {
// The parse result is dereferenced unchecked, so only literals that parse may be passed.
Decimal dec(const char* text) {
    return *Decimal::parse(QLatin1String(text));
}
} // namespace

class TstNumberText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // For quantities and prices, the places are a minimum. Stored digits are never cut (1.125 at 2
    // places stays 1.125), and zeros pad up to the places (1.5 at 4 places gives 1.5000).
    void storedValueAndPlacesGiveText_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<NumberKind>("kind");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("shown");
        using K = NumberKind;
        // Quantities and prices: the places are the least shown.
        QTest::newRow("quantity 1.5, 0 places") << "1.5" << K::Quantity << 0 << "1.5";
        QTest::newRow("whole quantity, 0 places") << "2" << K::Quantity << 0 << "2";
        QTest::newRow("quantity more places than set") << "1.125" << K::Quantity << 2 << "1.125";
        QTest::newRow("quantity fewer places than set") << "1.5" << K::Quantity << 4 << "1.5000";
        QTest::newRow("negative quantity") << "-1.5" << K::Quantity << 0 << "-1.5";
        QTest::newRow("smallest negative quantity") << "-0.0001" << K::Quantity << 2 << "-0.0001";
        QTest::newRow("zero quantity") << "0" << K::Quantity << 0 << "0";
        QTest::newRow("price at its places") << "128" << K::Price << 2 << "128.00";
        QTest::newRow("price with more places") << "2.333" << K::Price << 2 << "2.333";
        QTest::newRow("price four places, 0 set") << "2.9163" << K::Price << 0 << "2.9163";
        QTest::newRow("negative price") << "-12.5" << K::Price << 2 << "-12.50";
        QTest::newRow("largest quantity") << "922337203685477.5807" << K::Quantity << 0
                                          << "922337203685477.5807";
        QTest::newRow("large whole price") << "900000000000000" << K::Price << 3 << "900000000000000.000";
        // Amounts: exactly the amount places, ties to even.
        QTest::newRow("amount rounded to 2") << "198.8246" << K::Amount << 2 << "198.82";
        QTest::newRow("amount at its places") << "192" << K::Amount << 2 << "192.00";
        QTest::newRow("amount tie down to even") << "0.125" << K::Amount << 2 << "0.12";
        QTest::newRow("amount tie up to even") << "0.135" << K::Amount << 2 << "0.14";
        QTest::newRow("amount, 0 places") << "2.5" << K::Amount << 0 << "2";
        QTest::newRow("amount, 0 places, up") << "198.8246" << K::Amount << 0 << "199";
        QTest::newRow("amount more places than stored") << "7" << K::Amount << 4 << "7.0000";
        QTest::newRow("negative amount") << "-198.8246" << K::Amount << 2 << "-198.82";
        // A negative value that rounds to zero shows no minus sign.
        QTest::newRow("negative amount rounding to zero has no sign") << "-0.0001" << K::Amount << 2 << "0.00";
        QTest::newRow("largest amount") << "922337203685477.5807" << K::Amount << 2 << "922337203685477.58";
        // At 0 places the smallest stored value rounds to -922337203685478. That is one past the
        // stored range, but it exists only as text.
        QTest::newRow("smallest amount") << "-922337203685477.5808" << K::Amount << 0 << "-922337203685478";
        // Out-of-range places are clamped; plain numbers drop trailing zeros.
        QTest::newRow("places above four") << "1.5" << K::Amount << 6 << "1.5000";
        QTest::newRow("negative places") << "1.5" << K::Quantity << -1 << "1.5";
        QTest::newRow("plain") << "12.5000" << K::Plain << 3 << "12.5";
        QTest::newRow("plain whole") << "-3" << K::Plain << 2 << "-3";
    }
    // shownPlaces must agree with the text: it equals the digits after the dot in the expected
    // string, or 0 without a dot. For example, "128.00" gives 2.
    void storedValueAndPlacesGiveText() {
        QFETCH(QString, stored);
        QFETCH(NumberKind, kind);
        QFETCH(int, places);
        QFETCH(QString, shown);
        const Decimal v = *Decimal::parse(stored);
        QCOMPARE(numberText(v, kind, places), shown);
        const int dot = shown.indexOf(QLatin1Char('.'));
        QCOMPARE(shownPlaces(v, kind, places), dot < 0 ? 0 : int(shown.size() - dot - 1));
    }

    void placesFromTheDisplayFormats() {
        // By the checks, the arguments are the price, quantity and amount formats. "0." means no
        // places, and Plain is always 0.
        const NumberPlaces p = NumberPlaces::fromFormats("0.000", "0.", "0.00");
        QCOMPARE(p.of(NumberKind::Price), 3);
        QCOMPARE(p.of(NumberKind::Quantity), 0);
        QCOMPARE(p.of(NumberKind::Amount), 2);
        QCOMPARE(p.of(NumberKind::Plain), 0);
        QCOMPARE(placesOfFormat("0.0000"), 4);
        // An empty format, a grouped one, one with five places or one with a non-zero digit each
        // fall back to 2 places.
        for (const char* malformed : {"", "#,##0.00", "0.00000", "0.0x"})
            QCOMPARE(placesOfFormat(QLatin1String(malformed)), 2);
    }

    // With the shop's default places (quantity 0, price and amount 2) a line reads as it was
    // computed: the shown quantity times the shown price gives the shown amount.
    void shownLinesMultiplyOut() {
        // The shop defaults are price "0.00", quantity "0." and amount "0.00".
        const NumberPlaces p = NumberPlaces::fromFormats("0.00", "0.", "0.00");
        struct Line {
            const char *qty, *price, *amount, *qtyText, *priceText, *amountText;
        };
        for (const Line& l : {Line{"1.5", "128", "192", "1.5", "128.00", "192.00"},
                              Line{"1.125", "2.333", "2.6246", "1.125", "2.333", "2.62"},
                              Line{"-3", "1.4", "-4.2", "-3", "1.40", "-4.20"}}) {
            QCOMPARE(numberText(dec(l.qty), NumberKind::Quantity, p), QLatin1String(l.qtyText));
            QCOMPARE(numberText(dec(l.price), NumberKind::Price, p), QLatin1String(l.priceText));
            QCOMPARE(numberText(dec(l.amount), NumberKind::Amount, p), QLatin1String(l.amountText));
            // The check multiplies the shown values, not the stored ones. For the second line,
            // 1.125 × 2.333 = 2.624625, which rounds to 2.62 at two places and matches the shown
            // amount.
            QCOMPARE((dec(l.qtyText) * dec(l.priceText)).rounded(p.amount), dec(l.amountText));
        }
    }

    // The bill grid's columns follow the same rule; a discount factor reads as a quantity.
    void billGridColumns() {
        // A discount follows the quantity rule here: 0.85 keeps its digits and 1 shows without
        // places. None drops trailing zeros like Plain.
        DisplayFormats f;
        f.price = "0.00";
        f.quantity = "0.";
        f.money = "0.00";
        QCOMPARE(f.render(dec("1.5"), NumberFormat::Quantity), QString("1.5"));
        QCOMPARE(f.render(dec("128"), NumberFormat::Price), QString("128.00"));
        QCOMPARE(f.render(dec("198.8246"), NumberFormat::Money), QString("198.82"));
        QCOMPARE(f.render(dec("0.85"), NumberFormat::Discount), QString("0.85"));
        QCOMPARE(f.render(dec("1"), NumberFormat::Discount), QString("1"));
        QCOMPARE(f.render(dec("2.50"), NumberFormat::None), QString("2.5"));
    }
};

// No application object is created; these tests only format numbers.
QTEST_APPLESS_MAIN(TstNumberText)
#include "tst_numbertext.moc"

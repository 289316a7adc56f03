// Fixed-point decimals: parsing, rounding, formatting and arithmetic.
#include "core/Decimal.h"

#include <QtTest>
#include <limits>

using cl::Decimal;

// Every toString result here has four places after the point, and the limits tested are those of a
// signed 64-bit count of ten-thousandths: 9223372036854775807 and -9223372036854775808 units of
// 0.0001.
class TstDecimal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("integer") << "123"
                                 << "123.0000";
        QTest::newRow("negative fraction") << "-0.5"
                                           << "-0.5000";
        // A plus sign and thousands separators are accepted, but separators only where they form
        // proper groups, as the later rows show.
        QTest::newRow("plus and separators") << "+1,234.56"
                                             << "1234.5600";
        QTest::newRow("blanks trimmed") << "  7.25 "
                                        << "7.2500";
        // Digits beyond four places are rounded half to even: 0.00005 is a tie between 0.0000 and
        // 0.0001 and goes to the even 0.0000, while 0.00015 goes to 0.0002.
        QTest::newRow("tie to even down") << "0.00005"
                                          << "0.0000";
        QTest::newRow("tie to even up") << "0.00015"
                                        << "0.0002";
        // 2.34565 ties between 2.3456 and 2.3457 and keeps the even last digit, 6.
        QTest::newRow("tie to even 2.5 places") << "2.34565"
                                                << "2.3456";
        QTest::newRow("above tie") << "0.000051"
                                   << "0.0001";
        QTest::newRow("negative tie") << "-0.00015"
                                      << "-0.0002";
        QTest::newRow("leading point") << ".5"
                                       << "0.5000";
        // Both exact limits parse, including the smallest, whose magnitude is one step larger than
        // the largest.
        QTest::newRow("largest") << "922337203685477.5807"
                                 << "922337203685477.5807";
        QTest::newRow("smallest") << "-922337203685477.5808"
                                  << "-922337203685477.5808";
        QTest::newRow("below smallest") << "-922337203685477.5809"
                                        << "";
        QTest::newRow("too large") << "922337203685478"
                                   << "";
        // Rounding comes before the range check: .58074 rounds down to the largest, but .58075 is
        // a tie whose even neighbour .5808 lies above the largest, so it is refused.
        QTest::newRow("one more place rounds below largest") << "922337203685477.58074"
                                                             << "922337203685477.5807";
        QTest::newRow("tie rounds above largest") << "922337203685477.58075"
                                                  << "";
        // Rounding can carry into the integer part: 0.99995 ties between 0.9999 and 1.0000 and
        // goes to the even 1.0000.
        QTest::newRow("tie rounds up into the units") << "0.99995"
                                                      << "1.0000";
        // Negative zero reads as plain zero, with no sign in the output.
        QTest::newRow("minus zero") << "-0"
                                    << "0.0000";
        QTest::newRow("trailing point") << "5."
                                        << "5.0000";
        QTest::newRow("negative leading point") << "-.5"
                                                << "-0.5000";
        QTest::newRow("groups of three") << "-1,234,567.5"
                                         << "-1234567.5000";
        QTest::newRow("largest grouped") << "922,337,203,685,477.5807"
                                         << "922337203685477.5807";
        // Separators must make exact groups of three digits after a first group of one to three,
        // only in the integer part, and never next to a sign, the point or another separator.
        QTest::newRow("doubled separator") << "1,,2"
                                           << "";
        QTest::newRow("short group") << "12,34"
                                     << "";
        QTest::newRow("long group") << "1,2345"
                                    << "";
        QTest::newRow("long first group") << "1234,567"
                                          << "";
        QTest::newRow("leading separator") << ",123"
                                           << "";
        QTest::newRow("trailing separator") << "1,"
                                            << "";
        QTest::newRow("separator after sign") << "-,123"
                                              << "";
        QTest::newRow("separator in fraction") << "1.234,5"
                                               << "";
        QTest::newRow("point only") << "."
                                    << "";
        // Only blanks at the ends are trimmed; a blank inside the number is refused.
        QTest::newRow("inner blank") << "1 234"
                                     << "";
        QTest::newRow("two signs") << "--1"
                                   << "";
        QTest::newRow("exponent") << "1e5"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("letters") << "12a"
                                 << "";
        QTest::newRow("two points") << "1.2.3"
                                    << "";
        QTest::newRow("sign only") << "-"
                                   << "";
        // Only ASCII digits count, so full-width digits are refused.
        QTest::newRow("full-width digit") << "１２"
                                          << "";
    }
    void parses() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        auto d = Decimal::parse(text);
        // An empty expected text means parse must return no value; otherwise the four-place text
        // is compared.
        if (expected.isEmpty()) {
            QVERIFY(!d.has_value());
        } else {
            QVERIFY(d.has_value());
            QCOMPARE(d->toString(), expected);
        }
    }

    void formats_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // The format's places decide the rounding, again half to even: 12.5 goes to 12 and 13.5 to
        // 14.
        QTest::newRow("no decimals") << "12.5000"
                                     << "0."
                                     << "12";
        QTest::newRow("no decimals odd tie") << "13.5000"
                                             << "0."
                                             << "14";
        QTest::newRow("two") << "2.3450"
                             << "0.00"
                             << "2.34";
        // 2.3350 ties between 2.33 and 2.34 and goes to the even 2.34, the same result that 2.3450
        // reaches from above.
        QTest::newRow("two odd tie") << "2.3350"
                                     << "0.00"
                                     << "2.34";
        QTest::newRow("two above tie") << "2.3451"
                                       << "0.00"
                                       << "2.35";
        QTest::newRow("four") << "-0.0001"
                              << "0.0000"
                              << "-0.0001";
        QTest::newRow("three") << "1.0000"
                               << "0.000"
                               << "1.000";
        // A negative value that rounds to zero is shown without a minus sign.
        QTest::newRow("negative rounds to zero") << "-0.0040"
                                                 << "0.00"
                                                 << "0.00";
        // A format that is not a recognised places pattern falls back to two places.
        QTest::newRow("malformed format uses two") << "1.2345"
                                                   << "#,##"
                                                   << "1.23";
    }
    void formats() {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(Decimal::parse(value)->format(format), expected);
    }

    void formatPlaces() {
        // Zero, two and four places are read from the pattern; five zeros, more places than a
        // value holds, and unrelated text give -1.
        QCOMPARE(Decimal::formatPlaces("0."), 0);
        QCOMPARE(Decimal::formatPlaces("0.00"), 2);
        QCOMPARE(Decimal::formatPlaces("0.0000"), 4);
        QCOMPARE(Decimal::formatPlaces("0.00000"), -1);
        QCOMPARE(Decimal::formatPlaces("x"), -1);
    }

    // Expected results are literals; "!" marks an error whose message contains the rest.
    void arithmetic_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("expected");
        // max and min are the type's limits written as text; each is used both as an operand and
        // as an expected result.
        const QString max = "922337203685477.5807", min = "-922337203685477.5808";
        // Each error text carries the ! marker followed by the part that the thrown message must
        // contain.
        const QString overflow = "!数值超出范围", byZero = "!除数为零";
        struct Case {
            const char* name;
            QString a, op, b, expected;
        };
        // Products are rounded to four places half to even: 2.5 times 1.0001 is 2.50025, a tie
        // that goes to 2.5002, and max times 0.5 is 461168601842738.79035, which goes to .7904;
        // min times -1 overflows because min's magnitude is one step above max.
        const Case cases[] = {
            {"sum", "0.1", "+", "0.2", "0.3000"},
            {"largest plus zero", max, "+", "0", max},
            {"largest plus the smallest step", max, "+", "0.0001", overflow},
            {"largest minus a negative step", max, "-", "-0.0001", overflow},
            {"smallest minus the smallest step", min, "-", "0.0001", overflow},
            {"smallest plus a negative step", min, "+", "-0.0001", overflow},
            {"smallest plus largest", min, "+", max, "-0.0001"},
            {"zero minus smallest", "0", "-", min, overflow},
            {"difference of large values", "12345678901234.5678", "-", "0.5678", "12345678901234.0000"},
            {"product", "3", "*", "1.2345", "3.7035"},
            {"product tie to even, down: 2.50025", "2.5", "*", "1.0001", "2.5002"},
            {"negative product tie to even, down", "-2.5", "*", "1.0001", "-2.5002"},
            {"product tie to even, down: 0.50005", "1.0001", "*", "0.5", "0.5000"},
            {"product tie to even, up: 0.50015", "1.0003", "*", "0.5", "0.5002"},
            {"negative product tie to even, up", "-1.0003", "*", "0.5", "-0.5002"},
            {"product tie 0.00005 to zero", "0.0001", "*", "0.5", "0.0000"},
            {"negative product tie 0.00005 to zero", "-0.0001", "*", "0.5", "0.0000"},
            {"product tie 0.00015 up", "0.0003", "*", "0.5", "0.0002"},
            {"negative product tie 0.00015 up", "0.0003", "*", "-0.5", "-0.0002"},
            {"product just above a tie", "0.0001", "*", "0.5001", "0.0001"},
            {"largest times one", max, "*", "1", max},
            {"largest times minus one", max, "*", "-1", "-922337203685477.5807"},
            {"smallest times one", min, "*", "1", min},
            {"smallest times minus one", min, "*", "-1", overflow},
            {"largest halved, tie to even", max, "*", "0.5", "461168601842738.7904"},
            {"largest times a little more than one", max, "*", "1.0001", overflow},
            {"product of two large values", "1000000000", "*", "1000000000", overflow},
            {"product of large negatives", "-1000000000", "*", "-1000000000", overflow},
            {"quotient", "10", "/", "3", "3.3333"},
            {"quotient rounds up", "20", "/", "3", "6.6667"},
            {"exact negative quotient", "-10", "/", "4", "-2.5000"},
            {"quotient tie 0.00005 to zero", "0.0001", "/", "2", "0.0000"},
            {"quotient tie 0.00015 up", "0.0003", "/", "2", "0.0002"},
            {"negative quotient tie 0.00015 up", "-0.0003", "/", "2", "-0.0002"},
            {"quotient tie 0.00025 down", "0.0005", "/", "2", "0.0002"},
            {"quotient tie 2.50005 down", "5.0001", "/", "2", "2.5000"},
            {"quotient by a negative, tie up", "5.0003", "/", "-2", "-2.5002"},
            {"smallest by one", min, "/", "1", min},
            {"smallest by minus one", min, "/", "-1", overflow},
            {"largest by minus one", max, "/", "-1", "-922337203685477.5807"},
            {"largest by a half", max, "/", "0.5", overflow},
            {"largest by the smallest step", max, "/", "0.0001", overflow},
            {"division by zero", "1", "/", "0", byZero},
            {"zero by zero", "0", "/", "0", byZero},
            {"negative by zero", min, "/", "0", byZero},
        };
        // Each case becomes one data row named after its description.
        for (const Case& c : cases)
            QTest::newRow(c.name) << c.a << c.op << c.b << c.expected;
    }
    void arithmetic() {
        QFETCH(QString, a);
        QFETCH(QString, op);
        QFETCH(QString, b);
        QFETCH(QString, expected);
        // Operands are dereferenced without a check because every row uses text that parses.
        const Decimal x = *Decimal::parse(a), y = *Decimal::parse(b);
        // apply uses the binary operators; any op other than +, - and * is treated as division.
        const auto apply = [&](Decimal l, Decimal r) {
            if (op == "+") return l + r;
            if (op == "-") return l - r;
            if (op == "*") return l * r;
            return l / r;
        };
        // l is taken by value, so each call starts from the row's operands and returns the value
        // after the compound assignment, leaving x unchanged.
        const auto applyInPlace = [&](Decimal l, Decimal r) {
            if (op == "+") return l += r;
            if (op == "-") return l -= r;
            if (op == "*") return l *= r;
            return l /= r;
        };
        // For error rows both forms are tried in turn, and each must throw DecimalError; reaching
        // QFAIL means the operation returned a value.
        if (expected.startsWith('!')) {
            for (int inPlace = 0; inPlace < 2; ++inPlace) {
                try {
                    const Decimal r = inPlace ? applyInPlace(x, y) : apply(x, y);
                    QFAIL(qPrintable("no error, gave " + r.toString()));
                } catch (const cl::DecimalError& e) {
                    // Both message() and what() must hold the expected text, so the message is
                    // also reachable as UTF-8 through the standard exception interface.
                    QVERIFY2(e.message().contains(expected.mid(1)), qPrintable(e.message()));
                    QVERIFY(QString::fromUtf8(e.what()).contains(expected.mid(1)));
                }
            }
        } else {
            // Successful rows must give the same text from the binary and the in-place form.
            QCOMPARE(apply(x, y).toString(), expected);
            QCOMPARE(applyInPlace(x, y).toString(), expected);
        }
    }

    void negation_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected"); // empty: overflows
        QTest::newRow("largest") << "922337203685477.5807"
                                 << "-922337203685477.5807";
        QTest::newRow("negated largest") << "-922337203685477.5807"
                                         << "922337203685477.5807";
        // Negating the smallest overflows, because its magnitude exceeds the largest by one step.
        QTest::newRow("smallest") << "-922337203685477.5808"
                                  << "";
        QTest::newRow("zero") << "0"
                              << "0.0000";
        QTest::newRow("smallest step") << "-0.0001"
                                       << "0.0001";
    }
    void negation() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const Decimal d = *Decimal::parse(value);
        if (expected.isEmpty())
            QVERIFY_THROWS_EXCEPTION(cl::DecimalError, -d);
        else
            QCOMPARE((-d).toString(), expected);
    }

    void limits() {
        // The limits' text forms are the signed 64-bit extremes read as ten-thousandths.
        QCOMPARE(Decimal::max().toString(), QString("922337203685477.5807"));
        QCOMPARE(Decimal::min().toString(), QString("-922337203685477.5808"));
        // Parsing the limit texts must give values equal to max() and min(), so the two routes
        // agree exactly.
        QCOMPARE(*Decimal::parse("922337203685477.5807"), Decimal::max());
        QCOMPARE(*Decimal::parse("-922337203685477.5808"), Decimal::min());
    }

    // fromInt and fromScaled: "!" marks an overflow.
    void conversions_data() {
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<int>("places"); // -1: fromInt
        QTest::addColumn<QString>("expected");
        // fromInt accepts whole numbers up to 922337203685477 in magnitude, the integer part of
        // the limits; one more overflows.
        QTest::newRow("largest whole") << 922337203685477LL << -1 << "922337203685477.0000";
        QTest::newRow("whole too large") << 922337203685478LL << -1 << "!";
        QTest::newRow("smallest whole") << -922337203685477LL << -1 << "-922337203685477.0000";
        QTest::newRow("whole too small") << -922337203685478LL << -1 << "!";
        // fromScaled reads value as a count of 10^-places: 12345 with 2 places is 123.45.
        QTest::newRow("two places") << 12345LL << 2 << "123.4500";
        // With more than four places the value is rounded half to even: 1.23455 ties between
        // 1.2345 and 1.2346 and goes to 1.2346, while 1.23445 goes to 1.2344.
        QTest::newRow("five places, tie up") << 123455LL << 5 << "1.2346";
        QTest::newRow("five places, tie down") << 123445LL << 5 << "1.2344";
        QTest::newRow("five places, negative tie") << -123455LL << 5 << "-1.2346";
        QTest::newRow("four places, largest")
            << std::numeric_limits<qlonglong>::max() << 4 << "922337203685477.5807";
        QTest::newRow("four places, smallest")
            << std::numeric_limits<qlonglong>::min() << 4 << "-922337203685477.5808";
        // With eighteen places the largest 64-bit value is 9.223372036854775807, whose fifth place
        // 7 rounds it up to 9.2234.
        QTest::newRow("eighteen places") << std::numeric_limits<qlonglong>::max() << 18 << "9.2234";
        QTest::newRow("one place, in range") << 9223372036854775LL << 1 << "922337203685477.5000";
        // Fewer than four places scale the value up, and the result must stay in range:
        // 92233720368547758 with two places is 922337203685477.58 and fits, while ...59 gives .59,
        // above the largest.
        QTest::newRow("two places, largest that fits") << 92233720368547758LL << 2 << "922337203685477.5800";
        QTest::newRow("two places, out of range") << 92233720368547759LL << 2 << "!";
        // With no places, the 64-bit extremes are whole numbers far beyond the limits.
        QTest::newRow("no places, out of range") << std::numeric_limits<qlonglong>::max() << 0 << "!";
        QTest::newRow("no places, negative out of range")
            << std::numeric_limits<qlonglong>::min() << 0 << "!";
    }
    void conversions() {
        QFETCH(qlonglong, value);
        QFETCH(int, places);
        QFETCH(QString, expected);
        const auto convert = [&] {
            // A negative places column selects fromInt; otherwise fromScaled is given the places.
            return places < 0 ? Decimal::fromInt(value) : Decimal::fromScaled(value, places);
        };
        if (expected == "!")
            QVERIFY_THROWS_EXCEPTION(cl::DecimalError, convert());
        else
            QCOMPARE(convert().toString(), expected);
    }

    void rounding_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("expected"); // empty: overflows
        // rounded(places) rounds half to even and the same way on both sides of zero: 2.5 to 2,
        // 3.5 to 4, and likewise for the negatives.
        QTest::newRow("2.5 to even") << "2.5" << 0 << "2.0000";
        QTest::newRow("3.5 to even") << "3.5" << 0 << "4.0000";
        QTest::newRow("-2.5 to even") << "-2.5" << 0 << "-2.0000";
        QTest::newRow("-3.5 to even") << "-3.5" << 0 << "-4.0000";
        QTest::newRow("two places, tie down") << "2.345" << 2 << "2.3400";
        QTest::newRow("two places, above tie") << "2.3451" << 2 << "2.3500";
        QTest::newRow("four places unchanged") << "922337203685477.5807" << 4 << "922337203685477.5807";
        // Rounding can leave the range: the largest ends in .5807, so to three places it becomes
        // .5810, one step past the largest, and an overflow is thrown.
        QTest::newRow("largest to three places") << "922337203685477.5807" << 3 << "";
        QTest::newRow("largest to units") << "922337203685477.5807" << 0 << "";
        QTest::newRow("smallest to units") << "-922337203685477.5808" << 0 << "";
        // To two places the smallest drops .0008 toward zero and stays in range, but to three
        // places .5808 becomes .5810, beyond the smallest.
        QTest::newRow("smallest to two places") << "-922337203685477.5808" << 2 << "-922337203685477.5800";
        QTest::newRow("smallest to three places") << "-922337203685477.5808" << 3 << "";
        // .4999 is below a half, so the value moves toward zero and fits.
        QTest::newRow("near smallest to units, down")
            << "-922337203685477.4999" << 0 << "-922337203685477.0000";
    }
    void rounding() {
        QFETCH(QString, value);
        QFETCH(int, places);
        QFETCH(QString, expected);
        const Decimal d = *Decimal::parse(value);
        if (expected.isEmpty())
            QVERIFY_THROWS_EXCEPTION(cl::DecimalError, d.rounded(places));
        else
            QCOMPARE(d.rounded(places).toString(), expected);
    }

    // fromVariant: "!" marks a refusal whose message contains the rest.
    void fromVariant_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        // A decimal already held in the variant is taken as it is, including the smallest.
        QTest::newRow("decimal") << QVariant::fromValue(*Decimal::parse("1.5")) << "1.5000";
        QTest::newRow("smallest decimal") << QVariant::fromValue(Decimal::min()) << "-922337203685477.5808";
        QTest::newRow("int") << QVariant(42) << "42.0000";
        QTest::newRow("negative int") << QVariant(-7) << "-7.0000";
        QTest::newRow("unsigned") << QVariant(7u) << "7.0000";
        // Integer variants share fromInt's whole-number range, and an unsigned value too large for
        // it is refused as well.
        QTest::newRow("largest whole") << QVariant(922337203685477LL) << "922337203685477.0000";
        QTest::newRow("whole too large") << QVariant(922337203685478LL) << "!超出范围";
        QTest::newRow("unsigned too large")
            << QVariant(std::numeric_limits<qulonglong>::max()) << "!超出范围";
        // Text is read by the same rules as parse, including blanks, separators and half-to-even
        // rounding, and refused text is quoted in the message.
        QTest::newRow("text") << QVariant(QString("1,234.5")) << "1234.5000";
        QTest::newRow("text with blanks, tie") << QVariant(QString(" -0.00015 ")) << "-0.0002";
        QTest::newRow("malformed text") << QVariant(QString("1,,2")) << "!1,,2";
        // An empty string and a null variant are both refused, each with its own message.
        QTest::newRow("empty text") << QVariant(QString()) << "!不是合法的数值";
        // Floating-point variants are refused even when whole, as are bool, bytes and dates, with
        // the variant's type name in the message.
        QTest::newRow("double") << QVariant(1.5) << "!double";
        QTest::newRow("whole double") << QVariant(2.0) << "!double";
        QTest::newRow("float") << QVariant(1.5f) << "!float";
        QTest::newRow("bool") << QVariant(true) << "!bool";
        QTest::newRow("bytes") << QVariant(QByteArray("12")) << "!QByteArray";
        QTest::newRow("date") << QVariant(QDate(2024, 1, 1)) << "!QDate";
        QTest::newRow("null") << QVariant() << "!空值";
    }
    void fromVariant() {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        if (expected.startsWith('!')) {
            try {
                // QFAIL is reached only if fromVariant returns; a thrown DecimalError goes to the
                // handler, which checks the message.
                QFAIL(qPrintable("no error, gave " + Decimal::fromVariant(value).toString()));
            } catch (const cl::DecimalError& e) {
                QVERIFY2(e.message().contains(expected.mid(1)), qPrintable(e.message()));
            }
        } else {
            QCOMPARE(Decimal::fromVariant(value).toString(), expected);
        }
    }

    // A decimal shows as text in a variant but never turns into a double on its own.
    void variantConversion() {
        QVariant v = QVariant::fromValue(*Decimal::parse("1.5"));
        // A decimal in a variant converts to its four-place text.
        QCOMPARE(v.toString(), QString("1.5000"));
        // No conversion from Decimal to double is available to QMetaType, so the variant refuses
        // it as well.
        QVERIFY(!QMetaType::canConvert(QMetaType::fromType<Decimal>(), QMetaType::fromType<double>()));
        QVERIFY(!v.canConvert<double>());
        bool ok = true;
        v.toDouble(&ok);
        QVERIFY(!ok);
        QCOMPARE(Decimal::fromVariant(v).toDouble(), 1.5);
    }
};

// QTEST_GUILESS_MAIN runs every private slot under a QCoreApplication, without widgets.
QTEST_GUILESS_MAIN(TstDecimal)
#include "tst_decimal.moc"

// Fixed-point decimals: parsing, rounding, formatting and arithmetic.
#include "core/Decimal.h"

#include <QtTest>

using cl::Decimal;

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
        QTest::newRow("plus and separators") << "+1,234.56"
                                             << "1234.5600";
        QTest::newRow("blanks trimmed") << "  7.25 "
                                        << "7.2500";
        QTest::newRow("tie to even down") << "0.00005"
                                          << "0.0000";
        QTest::newRow("tie to even up") << "0.00015"
                                        << "0.0002";
        QTest::newRow("tie to even 2.5 places") << "2.34565"
                                                << "2.3456";
        QTest::newRow("above tie") << "0.000051"
                                   << "0.0001";
        QTest::newRow("negative tie") << "-0.00015"
                                      << "-0.0002";
        QTest::newRow("leading point") << ".5"
                                       << "0.5000";
        QTest::newRow("largest") << "922337203685477.5807"
                                 << "922337203685477.5807";
        QTest::newRow("too large") << "922337203685478"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("letters") << "12a"
                                 << "";
        QTest::newRow("two points") << "1.2.3"
                                    << "";
        QTest::newRow("sign only") << "-"
                                   << "";
        QTest::newRow("full-width digit") << "１２"
                                          << "";
    }
    void parses() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        auto d = Decimal::parse(text);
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
        QTest::newRow("no decimals") << "12.5000"
                                     << "0."
                                     << "12";
        QTest::newRow("no decimals odd tie") << "13.5000"
                                             << "0."
                                             << "14";
        QTest::newRow("two") << "2.3450"
                             << "0.00"
                             << "2.34";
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
        QTest::newRow("negative rounds to zero") << "-0.0040"
                                                 << "0.00"
                                                 << "0.00";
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
        QCOMPARE(Decimal::formatPlaces("0."), 0);
        QCOMPARE(Decimal::formatPlaces("0.00"), 2);
        QCOMPARE(Decimal::formatPlaces("0.0000"), 4);
        QCOMPARE(Decimal::formatPlaces("0.00000"), -1);
        QCOMPARE(Decimal::formatPlaces("x"), -1);
    }

    void arithmetic() {
        auto d = [](const char* s) { return *Decimal::parse(s); };
        QCOMPARE((d("0.1") + d("0.2")).toString(), QString("0.3000"));
        QCOMPARE((d("3") * d("1.2345")).toString(), QString("3.7035"));
        // 1.0001 * 0.5 = 0.50005: a tie, rounded to even.
        QCOMPARE((d("1.0001") * d("0.5")).toString(), QString("0.5000"));
        QCOMPARE((d("1.0003") * d("0.5")).toString(), QString("0.5002"));
        QCOMPARE((d("10") / d("3")).toString(), QString("3.3333"));
        QCOMPARE((d("-10") / d("4")).toString(), QString("-2.5000"));
        QCOMPARE((d("1") / d("0")).toString(), QString("0.0000"));
        QCOMPARE((d("12345678901234.5678") - d("0.5678")).toString(), QString("12345678901234.0000"));
        QCOMPARE(Decimal::fromScaled(12345, 2).toString(), QString("123.4500"));
        QCOMPARE(Decimal::fromScaled(123455, 5).toString(), QString("1.2346"));
        QCOMPARE(Decimal::fromScaled(123445, 5).toString(), QString("1.2344"));
    }

    void variantConversion() {
        QVariant v = QVariant::fromValue(*Decimal::parse("1.5"));
        QCOMPARE(v.toString(), QString("1.5000"));
    }
};

QTEST_GUILESS_MAIN(TstDecimal)
#include "tst_decimal.moc"

/*
 * Checks the rules that build document codes. A bill prefix is made from a prefix text and a date.
 * The next serial is derived from a table's current maximum, either as a dated bill code with a
 * five-digit serial or as a plain prefix-plus-number code. Each data row supplies a maximum as
 * text and compares the optional result, with an empty expected string standing for no value.
 */
#include "core/CodeRules.h"

#include <QtTest>

using namespace cl;

class TstCodeRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void prefix() {
        // The prefix text is followed directly by the date as year, month and day, with month and
        // day padded to two digits: 2024-03-15 gives 20240315.
        QCOMPARE(billPrefix("CK.", QDate(2024, 3, 15)), QStringLiteral("CK.20240315"));
        // Blanks around the given prefix are dropped before the date is appended, and the day 1
        // shows the zero padding.
        QCOMPARE(billPrefix(" RK. ", QDate(2023, 12, 1)), QStringLiteral("RK.20231201"));
    }

    void billCode_data() {
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("expected"); // empty: no number can be derived
        QTest::newRow("first of the day") << ""
                                          << "CK.20240315-00001";
        QTest::newRow("blank maximum") << "   "
                                       << "CK.20240315-00001";
        QTest::newRow("next") << "CK.20240315-00001"
                              << "CK.20240315-00002";
        QTest::newRow("carry") << "CK.20240315-00009"
                               << "CK.20240315-00010";
        QTest::newRow("padded by the database") << " CK.20240315-00123  "
                                                << "CK.20240315-00124";
        // A serial shorter than five digits is still read as a number, and the result is padded
        // again: 7 becomes 8, written 00008.
        QTest::newRow("short serial") << "CK.20240315-7"
                                      << "CK.20240315-00008";
        QTest::newRow("last of the day") << "CK.20240315-99998"
                                         << "CK.20240315-99999";
        // 99999 is the last serial five digits can hold, so no code follows it rather than one
        // that grows to six digits.
        QTest::newRow("range exhausted") << "CK.20240315-99999"
                                         << "";
        // A serial that is not all digits gives no code instead of restarting at 1.
        QTest::newRow("hand-made letters") << "CK.20240315-ABCDE"
                                           << "";
        // A minus sign in front of the serial is refused, so the serial is never read as signed.
        QTest::newRow("sign") << "CK.20240315--0001"
                              << "";
        QTest::newRow("too short") << "CK.20240315-"
                                   << "";
    }
    void billCode() {
        QFETCH(QString, max);
        QFETCH(QString, expected);
        const auto code = nextBillCode("CK.20240315", max);
        // value_or turns a missing result into an empty string, which matches the rows whose
        // expected column is empty.
        QCOMPARE(code.value_or(QString()), expected);
    }

    void autoCode_data() {
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("expected");
        // With no existing code, the first one is the prefix plus 1 padded to five digits.
        QTest::newRow("empty table") << ""
                                     << "S00001";
        QTest::newRow("next") << "S00012"
                              << "S00013";
        QTest::newRow("carry") << "S00099"
                               << "S00100";
        // S9 outranks S00012 textually; the arithmetic just follows the maximum it is given.
        QTest::newRow("hand-made short") << "S9"
                                         << "S00010";
        // A letter directly after the prefix leaves no number to read, so no code is produced.
        QTest::newRow("letters after prefix") << "SA1"
                                              << "";
        // At 99999 the five-digit width is used up, and the result is empty rather than S100000.
        QTest::newRow("exhausted") << "S99999"
                                   << "";
        // Only the digits right after the prefix are read and the rest is dropped, so S00012abc
        // still yields S00013.
        QTest::newRow("trailing text ignored") << "S00012abc"
                                               << "S00013";
    }
    void autoCode() {
        QFETCH(QString, max);
        QFETCH(QString, expected);
        QCOMPARE(nextAutoCode("S", max).value_or(QString()), expected);
    }
};

QTEST_GUILESS_MAIN(TstCodeRules)
#include "tst_coderules.moc"

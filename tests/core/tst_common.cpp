// The shared helpers without widgets: amount in capitals, dates, statement and text helpers,
// the program's version.
#include "core/Common.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtTest>

using namespace cl;

// Each test pairs a _data slot, which adds named rows, with the slot of the same name that fetches
// them; QtTest runs the second once per row.
class TstCommon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amountInCapitals_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("expected");
        // 12.5 is written as one ten, two units, five tenths and zero hundredths; every place from
        // the highest non-zero one down to cents is written, whether or not it is zero.
        QTest::newRow("12.5") << "12.5"
                              << "壹拾贰元伍角零分";
        QTest::newRow("100: zeros written out") << "100"
                                                << "壹佰零拾零元零角零分";
        // A negative amount gets a leading minus word, and the units place is written even when it
        // is zero.
        QTest::newRow("-0.3") << "-0.3"
                              << "负零元叁角零分";
        QTest::newRow("zero") << "0"
                              << "零元零角零分";
        QTest::newRow("one million") << "1000000"
                                     << "壹佰零拾零万零仟零佰零拾零元零角零分";
        QTest::newRow("all numerals") << "9876543210.12"
                                      << "玖拾捌亿柒仟陆佰伍拾肆万叁仟贰佰壹拾零元壹角贰分";
        QTest::newRow("negative, all numerals") << "-9876543210.12"
                                                << "负玖拾捌亿柒仟陆佰伍拾肆万叁仟贰佰壹拾零元壹角贰分";
        // 999999999999.99 is the largest amount that still has a unit for every place; twelve
        // integer digits end at the highest unit the conversion uses.
        QTest::newRow("largest with units") << "999999999999.99"
                                            << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
        QTest::newRow("most negative with units")
            << "-999999999999.99"
            << "负玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
        // 0.49 of a cent is below a half, so the amount rounds down to .99 and stays within twelve
        // integer digits.
        QTest::newRow("just below a half cent under 10^12")
            << "999999999999.9949"
            << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
        // .985 is a tie between .98 and .99, and the even cent .98 is chosen.
        QTest::newRow("half cent to even stays below 10^12")
            << "999999999999.985"
            << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角捌分";
        // Half cents go to the even cent, as the "0.00" money format shows the same amount.
        QTest::newRow("half cent to even, down") << "0.125"
                                                 << "零元壹角贰分";
        QTest::newRow("half cent to even, up") << "0.135"
                                               << "零元壹角肆分";
        QTest::newRow("above half cent") << "0.1251"
                                         << "零元壹角叁分";
        // -1.005 ties between -1.00 and -1.01 and goes to the even -1.00; in the next row -1.015
        // goes to -1.02 for the same reason.
        QTest::newRow("negative half cent to even, down") << "-1.005"
                                                          << "负壹元零角零分";
        QTest::newRow("negative half cent to even, up") << "-1.015"
                                                        << "负壹元零角贰分";
        QTest::newRow("below half cent") << "0.0049"
                                         << "零元零角零分";
        // 9.999 rounds to 10.00, which needs a tens place, so the carry adds a written place.
        QTest::newRow("rounds into a new place") << "9.999"
                                                 << "壹拾零元零角零分";
        // -0.005 ties to 0.00, and a result of zero drops the minus word.
        QTest::newRow("negative that rounds to zero has no sign") << "-0.005"
                                                                  << "零元零角零分";
        QTest::newRow("negative just above half a cent") << "-0.0051"
                                                         << "负零元零角壹分";
        // Amounts of 10^12 or more in magnitude give an empty string, because no unit exists above
        // the highest place used.
        QTest::newRow("10^12 has no unit") << "1000000000000"
                                           << "";
        QTest::newRow("-10^12 has no unit") << "-1000000000000"
                                            << "";
        // .995 ties to the even cent and carries the amount to exactly 10^12, so the range check
        // applies to the rounded amount.
        QTest::newRow("half cent to even reaches 10^12") << "999999999999.995"
                                                         << "";
        // The decimal type's own extremes also give an empty string rather than an error.
        QTest::newRow("largest decimal") << "922337203685477.5807"
                                         << "";
        QTest::newRow("smallest decimal") << "-922337203685477.5808"
                                          << "";
    }
    void amountInCapitals() {
        QFETCH(QString, amount);
        QFETCH(QString, expected);
        // Rows are given as text and parsed first, so a failed parse fails the row before the
        // conversion is checked.
        const std::optional<Decimal> d = Decimal::parse(amount);
        QVERIFY(d);
        QCOMPARE(AmountInCapitals(*d), expected);
    }

    void isDateText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("program format") << "2024-03-15" << true;
        // Blanks around the text are ignored, and month and day may have one digit, but the
        // separator must be a hyphen.
        QTest::newRow("blanks around, one-digit parts") << "  2024-3-5 " << true;
        QTest::newRow("leap day") << "2024-02-29" << true;
        // Dates are checked against the calendar, so 2023 has no 29 February and April has no
        // 31st.
        QTest::newRow("no leap day") << "2023-02-29" << false;
        QTest::newRow("day 31 of April") << "2024-04-31" << false;
        QTest::newRow("month 13") << "2024-13-01" << false;
        // Year 0 is refused even though it fits the digit pattern.
        QTest::newRow("year 0") << "0000-01-01" << false;
        QTest::newRow("other separator") << "2024/03/15" << false;
        QTest::newRow("digits only") << "20240315" << false;
        // Text after the date, such as a time, makes the whole text invalid, so the check covers
        // all of the trimmed text.
        QTest::newRow("with time") << "2024-03-15 10:00:00" << false;
        QTest::newRow("two-digit year") << "24-03-15" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("text") << "明天" << false;
    }
    void isDateText() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(IsDateText(text), expected);
    }

    void lastDayOfMonth_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("leap February") << QDate(2024, 2, 10) << QDate(2024, 2, 29);
        QTest::newRow("common February") << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        // 1900 is divisible by 100 but not by 400, so it is a common year.
        QTest::newRow("century not leap") << QDate(1900, 2, 3) << QDate(1900, 2, 28);
        QTest::newRow("30-day month") << QDate(2024, 4, 15) << QDate(2024, 4, 30);
        QTest::newRow("already last, December") << QDate(2024, 12, 31) << QDate(2024, 12, 31);
        // An invalid date comes back as an invalid date instead of a computed one.
        QTest::newRow("invalid") << QDate() << QDate();
    }
    void lastDayOfMonth() {
        QFETCH(QDate, date);
        QFETCH(QDate, expected);
        QCOMPARE(LastDayOfMonth(date), expected);
    }

    void cutBeforeWhere_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // When WHERE is found, the part before it is returned upper-cased with the blank before
        // WHERE kept, and everything from WHERE on is dropped.
        QTest::newRow("cut and upper-cased") << "select * from zlspinfo where spstate=true"
                                             << "SELECT * FROM ZLSPINFO ";
        // Only the first WHERE counts, found without regard to case, so a subquery's WHERE is cut
        // away with the rest.
        QTest::newRow("first WHERE, any case")
            << "Select a From t Where x=1 and y in (select b from u where c)"
            << "SELECT A FROM T ";
        // Without WHERE the text comes back unchanged, not upper-cased.
        QTest::newRow("no WHERE stays as it is") << "select * from t order by a"
                                                 << "select * from t order by a";
        QTest::newRow("empty") << ""
                               << "";
    }
    void cutBeforeWhere() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(CutBeforeWhere(sql), expected);
    }

    void textBeforeAfter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("class text") << "12)五金"
                                    << ")"
                                    << "12"
                                    << "五金";
        // Both helpers split at the first occurrence only, so the part after it keeps any later
        // separators.
        QTest::newRow("first occurrence") << "a)b)c"
                                          << ")"
                                          << "a"
                                          << "b)c";
        QTest::newRow("separator first") << ")x"
                                         << ")"
                                         << ""
                                         << "x";
        QTest::newRow("separator last") << "x)"
                                        << ")"
                                        << "x"
                                        << "";
        QTest::newRow("longer separator") << "key=>value=>more"
                                          << "=>"
                                          << "key"
                                          << "value=>more";
        // When the separator is absent, both parts are empty rather than the whole text landing on
        // one side.
        QTest::newRow("absent") << "abc"
                                << ")"
                                << ""
                                << "";
        // An empty separator is treated like an absent one and gives two empty strings.
        QTest::newRow("empty separator") << "abc"
                                         << ""
                                         << ""
                                         << "";
        QTest::newRow("empty text") << ""
                                    << ")"
                                    << ""
                                    << "";
    }
    void textBeforeAfter() {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QCOMPARE(TextBefore(text, separator), before);
        QCOMPARE(TextAfter(text, separator), after);
    }

    void fileVersionIsTheProgramsOwn() {
        // CHENGLAN_VERSION must be defined at build time as three dot-separated numbers, which is
        // checked before the comparisons.
        const QString version = QStringLiteral(CHENGLAN_VERSION);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch());
        // With no argument, or with the running program's own path, FileVersion reports the
        // build's version.
        QCOMPARE(FileVersion(), version);
        QCOMPARE(FileVersion(QCoreApplication::applicationFilePath()), version);
        QTemporaryFile other;
        QVERIFY(other.open());
        // A file without version data, such as a fresh temporary file, and a path that does not
        // exist both give an empty string.
        QCOMPARE(FileVersion(other.fileName()), QString());
        QCOMPARE(FileVersion(QStringLiteral("/no/such/file.exe")), QString());
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which applicationFilePath above relies on.
QTEST_GUILESS_MAIN(TstCommon)
#include "tst_common.moc"

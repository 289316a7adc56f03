// The sales statistics on a real account set: the figures per day, month and year, per product
// and per whole bill, against sums worked out by hand from the fixture (support/SalesFixture.h);
// every filter, the default audit scope (audited and unaudited alike), values that stay values;
// and the pure parts: the period lists and the bars of the period chart.
#include "core/ScriptedPrompter.h"
#include "data/stores/Pickers.h"
#include "data/UnitDm.h"
#include "data/queries/SalesQueries.h"
#include "support/SalesFixture.h"
#include "support/Session.h"

#include <QtTest>
#include <memory>

using namespace cl;
using namespace cl::sales;

// Registers the filter and the period as metatypes so QTest data columns can carry them and QFETCH
// can read them back.
Q_DECLARE_METATYPE(cl::sales::SalesFilter)
Q_DECLARE_METATYPE(cl::sales::Period)

namespace {

// Renders one cell as text: null as "-", a Decimal through plainDecimal, a date in ISO form, and
// anything else as a trimmed string. Only a value whose type is exactly Decimal takes the decimal
// path; a value that merely converts to Decimal falls through to the string path.
QString cell(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("-");
    if (v.canConvert<Decimal>() && v.userType() == qMetaTypeId<Decimal>())
        return pickers::plainDecimal(v.value<Decimal>());
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    return v.toString().trimmed();
}

// A filter with only the two dates set and every other field left at its default; a string that
// does not parse gives an invalid QDate.
SalesFilter range(const char* from, const char* to) {
    SalesFilter f;
    f.from = QDate::fromString(QLatin1String(from), Qt::ISODate);
    f.to = QDate::fromString(QLatin1String(to), Qt::ISODate);
    return f;
}

QDate d(const char* iso) {
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

} // namespace

// One session holds the sales fixture for every slot; the query slots compare whole result rows,
// while the list and chart slots call the pure functions without the database.
class TestSalesQueries : public QObject {
    Q_OBJECT
    std::unique_ptr<ScriptedPrompter> prompts;
    std::unique_ptr<cltest::Session> session;

    // Each row as "cell|cell|...".
    QStringList rowsOf(const db::Select& q) {
        // Runs the statement with its bound parameters and keeps the rows in the order the
        // database returns them, since the expected lists are compared in order.
        const db::RowSet rows = db::Query::select(session->dm().conn(), q.sql(), q.params());
        QStringList out;
        for (const auto& r : rows.rows) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << cell(v);
            out << cells.join('|');
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        // Runtime registration alongside the Q_DECLARE_METATYPE above, so the filter can pass
        // through QVariant in the data tables.
        qRegisterMetaType<SalesFilter>();
        prompts.reset(new ScriptedPrompter);
        session = std::make_unique<cltest::Session>(QStringLiteral("salesqueries"));
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
        // Loads the bills that every expected row below was worked out from by hand.
        cltest::loadSalesFixture(*session);
    }
    void cleanupTestCase() {
        session.reset();
        prompts.reset();
    }

    // Each expected row is the date or period, then the product's texts, then the quantity and
    // amount sums.
    void perProduct_data() {
        QTest::addColumn<Period>("period");
        QTest::addColumn<SalesFilter>("filter");
        QTest::addColumn<QStringList>("expected");
        const SalesFilter march = range("2024-03-01", "2024-03-31");
        // Both ends of the range count; audited and unaudited alike; the inbound bills on the same
        // days and the line of a product no longer in the table do not. The texts are the
        // product's own (CK3's line still says 旧苹果).
        QTest::newRow("March by day, both audit states")
            << Period::Day << march
            << QStringList{"2024-03-01|P1|红苹果|大|斤|山东|红|6901|5|50",
                           "2024-03-01|P2|香蕉|小|把|海南|黄|6902|1|5",
                           "2024-03-31|P1|红苹果|大|斤|山东|红|6901|1|10"};
        // The audited and unaudited rows of 1 March together make the unfiltered row: 2 + 3 = 5
        // pieces and 20 + 30 = 50.
        SalesFilter f = march;
        f.audited = true;
        QTest::newRow("audited only") << Period::Day << f
                                      << QStringList{"2024-03-01|P1|红苹果|大|斤|山东|红|6901|2|20",
                                                     "2024-03-01|P2|香蕉|小|把|海南|黄|6902|1|5",
                                                     "2024-03-31|P1|红苹果|大|斤|山东|红|6901|1|10"};
        f = march;
        f.audited = false;
        QTest::newRow("unaudited only")
            << Period::Day << f << QStringList{"2024-03-01|P1|红苹果|大|斤|山东|红|6901|3|30"};
        f = march;
        // The surrounding spaces do not stop the match, so the partner filter is trimmed before
        // use.
        f.partner = QStringLiteral(" 乙公司 ");
        QTest::newRow("partner") << Period::Day << f
                                 << QStringList{"2024-03-01|P1|红苹果|大|斤|山东|红|6901|3|30"};
        f = march;
        f.handler = QStringLiteral("李四");
        QTest::newRow("handler") << Period::Day << f
                                 << QStringList{"2024-03-01|P1|红苹果|大|斤|山东|红|6901|3|30",
                                                "2024-03-31|P1|红苹果|大|斤|山东|红|6901|1|10"};
        f = march;
        f.moneyType = QStringLiteral("转账");
        QTest::newRow("settlement") << Period::Day << f
                                    << QStringList{"2024-03-01|P1|红苹果|大|斤|山东|红|6901|3|30"};
        f = march;
        f.outType = QStringLiteral("赠送");
        QTest::newRow("outbound type")
            << Period::Day << f << QStringList{"2024-03-31|P1|红苹果|大|斤|山东|红|6901|1|10"};
        f = march;
        // The filter matches the name stored on the line, yet the row shows the product's current
        // name, 红苹果.
        f.spName = QStringLiteral("旧苹果");
        QTest::newRow("name as stored on the line")
            << Period::Day << f << QStringList{"2024-03-31|P1|红苹果|大|斤|山东|红|6901|1|10"};
        f = march;
        // A typed name matches the product's current name too, so the line saved as 旧苹果 counts;
        // a name chosen in the product window stands for the product's code.
        f.spName = QStringLiteral("红苹果");
        QTest::newRow("current name matches the product's lines")
            << Period::Day << f
            << QStringList{"2024-03-01|P1|红苹果|大|斤|山东|红|6901|5|50",
                           "2024-03-31|P1|红苹果|大|斤|山东|红|6901|1|10"};
        // Reuses `f` with only the product field replaced, so the date range from march still
        // applies.
        f.spName = cl::queries::CodeOrText::picked(QStringLiteral("P1"), QStringLiteral("红苹果"));
        QTest::newRow("chosen name matches by code")
            << Period::Day << f
            << QStringList{"2024-03-01|P1|红苹果|大|斤|山东|红|6901|5|50",
                           "2024-03-31|P1|红苹果|大|斤|山东|红|6901|1|10"};
        f = march;
        f.partner = cl::queries::CodeOrText::picked(QStringLiteral("K2"), QStringLiteral("乙公司"));
        QTest::newRow("chosen partner matches by code")
            << Period::Day << f << QStringList{"2024-03-01|P1|红苹果|大|斤|山东|红|6901|3|30"};
        f = march;
        // The conditions combine, so only a line matching all five at once is kept; each one
        // agrees with P2's texts.
        f.spCode = QStringLiteral("P2");
        f.spKg = QStringLiteral("小");
        f.spPinPai = QStringLiteral("海南");
        f.spColor = QStringLiteral("黄");
        f.spSn = QStringLiteral("6902");
        QTest::newRow("code, model, brand, colour, barcode")
            << Period::Day << f << QStringList{"2024-03-01|P2|香蕉|小|把|海南|黄|6902|1|5"};
        f = march;
        f.classId = 2;
        QTest::newRow("class") << Period::Day << f
                               << QStringList{"2024-03-01|P2|香蕉|小|把|海南|黄|6902|1|5"};
        f = march;
        // A quote in the code value has to be compared as plain text, so it matches no product and
        // the result is empty rather than every row.
        f.spCode = QStringLiteral("P1' OR 'a'='a");
        QTest::newRow("a value stays a value") << Period::Day << f << QStringList{};
        // No product row comes out when no line falls in the range.
        QTest::newRow("days without lines")
            << Period::Day << range("2024-03-02", "2024-03-30") << QStringList{};
        // P1's March month is the two daily rows together: 5 + 1 = 6 pieces and 50 + 10 = 60.
        QTest::newRow("2024 by month") << Period::Month << range("2024-01-01", "2024-12-31")
                                       << QStringList{"2024-02|P2|香蕉|小|把|海南|黄|6902|10|50",
                                                      "2024-03|P1|红苹果|大|斤|山东|红|6901|6|60",
                                                      "2024-03|P2|香蕉|小|把|海南|黄|6902|1|5",
                                                      "2024-04|P2|香蕉|小|把|海南|黄|6902|6|30"};
        f = range("2024-01-01", "2024-12-31");
        f.audited = true;
        f.handler = QStringLiteral("张三");
        // Audited and handled by 张三 keeps P1's 1 March 2|20 and drops the 31 March line, which the
        // handler row above shows belongs to 李四.
        QTest::newRow("2024 by month, audited, handler")
            << Period::Month << f
            << QStringList{
                   "2024-02|P2|香蕉|小|把|海南|黄|6902|10|50", "2024-03|P1|红苹果|大|斤|山东|红|6901|2|20",
                   "2024-03|P2|香蕉|小|把|海南|黄|6902|1|5", "2024-04|P2|香蕉|小|把|海南|黄|6902|6|30"};
        // P2's 2024 year sums its months: 10 + 1 + 6 = 17 pieces and 50 + 5 + 30 = 85.
        QTest::newRow("2023 and 2024 by year")
            << Period::Year << range("2023-01-01", "2024-12-31")
            << QStringList{"2023|P1|红苹果|大|斤|山东|红|6901|5|50", "2024|P1|红苹果|大|斤|山东|红|6901|6|60",
                           "2024|P2|香蕉|小|把|海南|黄|6902|17|85"};
    }
    void perProduct() {
        QFETCH(Period, period);
        QFETCH(SalesFilter, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(rowsOf(productSalesQuery(period, filter)), expected);
    }

    // Whole-bill sums per period: the March month is 55 + 8 + 50 = 113 billed, 54 + 8 + 50 = 112
    // receivable and 34 + 0 = 34 received, with the empty received amount of 31 March adding
    // nothing.
    void perBill_data() {
        QTest::addColumn<Period>("period");
        QTest::addColumn<SalesFilter>("filter");
        QTest::addColumn<QStringList>("expected");
        // DDATE, BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY. CK6 has no lines and counts; CK3's empty
        // received amount leaves 31 March without a received sum.
        QTest::newRow("March by day")
            << Period::Day << range("2024-03-01", "2024-03-31")
            << QStringList{"2024-03-01|55|1|54|34", "2024-03-15|8|0|8|0", "2024-03-31|50|0|50|-"};
        QTest::newRow("2024 by month")
            << Period::Month << range("2024-01-01", "2024-12-31")
            << QStringList{"2024-02|50|5|45|45", "2024-03|113|1|112|34", "2024-04|30|0|30|30"};
        SalesFilter f = range("2024-01-01", "2024-12-31");
        f.audited = true;
        QTest::newRow("2024 by month, audited")
            << Period::Month << f
            << QStringList{"2024-02|50|5|45|45", "2024-03|75|1|74|24", "2024-04|30|0|30|30"};
        f = range("2024-01-01", "2024-12-31");
        f.audited = false;
        f.partner = QStringLiteral("甲公司");
        // Combines the audit state and the partner; one unaudited March bill of 甲公司 remains.
        QTest::newRow("unaudited, partner") << Period::Month << f << QStringList{"2024-03|8|0|8|0"};
        f = range("2023-01-01", "2024-12-31");
        f.handler = QStringLiteral("张三");
        // Product filters have no part in the whole-bill figures.
        f.spCode = QStringLiteral("nothing");
        f.classId = 99;
        // spCode "nothing" and classId 99 would leave the per-product statement empty, so rows
        // here show that the per-bill statement ignores them.
        QTest::newRow("by year, handler")
            << Period::Year << f << QStringList{"2023|50|0|50|50", "2024|113|6|107|99"};
    }
    void perBill() {
        QFETCH(Period, period);
        QFETCH(SalesFilter, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(rowsOf(billSalesQuery(period, filter)), expected);
    }

    // Checks that the partner text and the dates reach the statement only as parameters (sUnit,
    // iClass and the dates), never written into its SQL.
    void valuesAreBoundNotWritten() {
        SalesFilter f = range("2024-03-01", "2024-03-31");
        f.partner = QStringLiteral("甲公司'--");
        f.classId = 7;
        const db::Select q = productSalesQuery(Period::Month, f);
        QVERIFY(!q.sql().contains(QStringLiteral("甲公司")));
        QVERIFY(!q.sql().contains(QStringLiteral("2024")));
        QCOMPARE(q.params().value("sUnit").toString(), QStringLiteral("甲公司'--"));
        QCOMPARE(q.params().value("iClass").toInt(), 7);
        // The wide texts are joined after the sums, never grouped by.
        QVERIFY(q.sql().contains(QStringLiteral("GROUP BY d.P, d.C) s")));
        QVERIFY(!q.sql().contains(QStringLiteral("ORDER BY")));
    }

    // The class text is read as the digits before the first ')'; anything other than digits there,
    // or no ')' at all, gives no id.
    void classIdFromClassText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("id"); // -1: none
        QTest::newRow("picked") << QStringLiteral("12)热带水果") << 12;
        QTest::newRow("name holds a parenthesis") << QStringLiteral("3)水果)特价") << 3;
        QTest::newRow("typed words") << QStringLiteral("1 OR 1=1)x") << -1;
        QTest::newRow("no parenthesis") << QStringLiteral("12") << -1;
        QTest::newRow("empty") << QString() << -1;
    }
    // -1 in the table stands for an empty optional.
    void classIdFromClassText() {
        QFETCH(QString, text);
        QFETCH(int, id);
        const std::optional<int> got = classIdOf(text);
        QCOMPARE(got ? *got : -1, id);
    }

    // today sets 本月, the 近N月 items and the half-years; shownEnd, the last day of the month on
    // display, is the base for 上月 and 下月. For example, 近6月 in May 2024 counts back six months
    // including May, from 1 December 2023 to 31 May 2024.
    void monthList_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("shownEnd");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate may = d("2024-05-20");
        QTest::newRow("this month") << "本月" << may << d("2023-01-31") << d("2024-05-01") << d("2024-05-31");
        // Stepping back from March 2024 lands on a leap February, ending on the 29th.
        QTest::newRow("previous of the shown month")
            << "上月" << may << d("2024-03-31") << d("2024-02-01") << d("2024-02-29");
        QTest::newRow("previous across the year")
            << "上月" << may << d("2024-01-31") << d("2023-12-01") << d("2023-12-31");
        QTest::newRow("next of the shown month")
            << "下月" << may << d("2024-04-30") << d("2024-05-01") << d("2024-05-31");
        QTest::newRow("next across the year")
            << "下月" << may << d("2023-12-31") << d("2024-01-01") << d("2024-01-31");
        QTest::newRow("two months in January")
            << "近2月" << d("2024-01-10") << may << d("2023-12-01") << d("2024-01-31");
        QTest::newRow("six months in May") << "近6月" << may << may << d("2023-12-01") << d("2024-05-31");
        QTest::newRow("six months in August")
            << "近6月" << d("2024-08-02") << may << d("2024-03-01") << d("2024-08-31");
        QTest::newRow("this year") << "今年" << may << may << d("2024-01-01") << d("2024-12-31");
        QTest::newRow("first half") << "上半年" << may << may << d("2024-01-01") << d("2024-06-30");
        QTest::newRow("second half") << "下半年" << may << may << d("2024-07-01") << d("2024-12-31");
    }
    void monthList() {
        QFETCH(QString, item);
        QFETCH(QDate, today);
        QFETCH(QDate, shownEnd);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // Returns an empty optional for an item it does not know; first and second are the
        // inclusive bounds.
        const std::optional<DateRange> r = monthChoiceRange(item, today, shownEnd);
        QVERIFY(r);
        QCOMPARE(r->first, from);
        QCOMPARE(r->second, to);
    }

    void monthListStepsBackAndForth() {
        // After "上月" the shown month is last month; "下月" goes back to this one.
        const QDate today = d("2024-01-15");
        // back.second, 31 December 2023, becomes the shown month's end for the next step, as the
        // window would keep it.
        const DateRange back = *monthChoiceRange("上月", today, d("2024-01-31"));
        QCOMPARE(back.first, d("2023-12-01"));
        const DateRange forth = *monthChoiceRange("下月", today, back.second);
        QCOMPARE(forth, (DateRange{d("2024-01-01"), d("2024-01-31")}));
        // An item outside the list gives no range.
        QVERIFY(!monthChoiceRange("明年", today, today));
    }

    // 近N年 covers N whole years ending with today's year, e.g. 近6年 in 2024 runs from 2019 to 2024;
    // the list has eleven items, and 近11年 is not among them.
    void yearList() {
        const QDate today = d("2024-06-01");
        QCOMPARE(yearChoices().size(), 11);
        QCOMPARE(*yearChoiceRange("今年", today), (DateRange{d("2024-01-01"), d("2024-12-31")}));
        QCOMPARE(*yearChoiceRange("去年", today), (DateRange{d("2023-01-01"), d("2023-12-31")}));
        QCOMPARE(*yearChoiceRange("近2年", today), (DateRange{d("2023-01-01"), d("2024-12-31")}));
        QCOMPARE(*yearChoiceRange("近6年", today), (DateRange{d("2019-01-01"), d("2024-12-31")}));
        QCOMPARE(*yearChoiceRange("近10年", today), (DateRange{d("2015-01-01"), d("2024-12-31")}));
        QVERIFY(!yearChoiceRange("近11年", today));
    }

    // Rows are summed into bars. Labels drop the year while the range stays within one year
    // ("02-29") and keep it across years, and ranges that are too long for days are summed into
    // months or years. Example: the 2024 year is 50 + 55 + 10 + 30 = 145, with the null amount
    // adding nothing.
    void chart_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("barPeriod");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("values");
        // Rows: the daily per-product result of March (two products on the 1st), a February row
        // outside the range, and an empty amount.
        QTest::newRow("days of a short range, gaps as 0")
            << int(Period::Day) << d("2024-02-29") << d("2024-03-02") << int(Period::Day)
            << QStringList{"02-29", "03-01", "03-02"} << QStringList{"50", "55", "0"};
        QTest::newRow("days across the new year")
            << int(Period::Day) << d("2023-12-31") << d("2024-01-01") << int(Period::Day)
            << QStringList{"2023-12-31", "2024-01-01"} << QStringList{"7", "0"};
        QTest::newRow("a quarter of days becomes months")
            << int(Period::Day) << d("2024-02-01") << d("2024-04-30") << int(Period::Month)
            << QStringList{"2024-02", "2024-03", "2024-04"} << QStringList{"50", "65", "30"};
        QTest::newRow("three years of days become years")
            << int(Period::Day) << d("2022-01-01") << d("2024-12-31") << int(Period::Year)
            << QStringList{"2022", "2023", "2024"} << QStringList{"0", "7", "145"};
        QTest::newRow("reversed range") << int(Period::Day) << d("2024-03-02") << d("2024-03-01")
                                        << int(Period::Day) << QStringList{} << QStringList{};
    }
    void chart() {
        QFETCH(int, period);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, barPeriod);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, values);
        // Wraps a literal decimal in a QVariant, as a query cell would hold it.
        const auto dec = [](const char* t) { return QVariant::fromValue(*Decimal::parse(QLatin1String(t))); };
        const QVector<PeriodAmount> rows = {{d("2024-02-29"), dec("50")}, {d("2024-03-01"), dec("50")},
                                            {d("2024-03-01"), dec("5")},  {d("2024-03-31"), dec("10")},
                                            {d("2024-04-01"), dec("30")}, {d("2024-03-31"), QVariant()},
                                            {d("2023-12-31"), dec("7")}};
        // The period asked for is a starting point; the bars report the period they actually used.
        const ChartBars bars = chartBars(rows, Period(period), from, to);
        QCOMPARE(int(bars.period), barPeriod);
        QCOMPARE(bars.labels, labels);
        QStringList got;
        for (const Decimal& v : bars.values)
            got << pickers::plainDecimal(v);
        QCOMPARE(got, values);
    }

    // Month rows can be keyed by "yyyy-mm" text instead of a date. Two rows for March add up to
    // 113 + 0.0001 = 113.0001, which keeps all four places, and months without rows still get a
    // bar.
    void chartOfMonthAndYearRows() {
        const auto dec = [](const char* t) { return QVariant::fromValue(*Decimal::parse(QLatin1String(t))); };
        // The monthly per-bill result of 2024 and the month rows of the product page ("yyyy-mm").
        const QVector<PeriodAmount> months = {{QStringLiteral("2024-02"), dec("50")},
                                              {QStringLiteral("2024-03"), dec("113")},
                                              {QStringLiteral("2024-03"), dec("0.0001")},
                                              {QStringLiteral("2024-04"), dec("30")}};
        // The total over the six bars is 50 + 113.0001 + 30 = 193.0001.
        const ChartBars m = chartBars(months, Period::Month, d("2024-01-01"), d("2024-06-30"));
        QCOMPARE(m.labels, (QStringList{"2024-01", "2024-02", "2024-03", "2024-04", "2024-05", "2024-06"}));
        QCOMPARE(m.values.at(2), *Decimal::parse("113.0001"));
        QCOMPARE(m.total(), *Decimal::parse("193.0001"));
        // Five years of months (60) are summed into years.
        const ChartBars y = chartBars(months, Period::Month, d("2020-01-01"), d("2024-12-31"));
        QCOMPARE(y.period, Period::Year);
        QCOMPARE(y.labels.size(), 5);
        // Sixty months are summed into five year bars, 2020 to 2024, and every row falls in the
        // last one.
        QCOMPARE(y.values.last(), *Decimal::parse("193.0001"));
    }
};

QTEST_MAIN(TestSalesQueries)
#include "tst_salesqueries.moc"

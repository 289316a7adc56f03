#include "data/queries/SalesQueries.h"

#include "data/queries/GroupedSource.h"
#include "data/queries/TotalsSource.h"

#include <QHash>

namespace cl::sales {

namespace {

// The period a business date falls in, as the result shows it.
QString periodColumn(Period period) {
    switch (period) {
    case Period::Day:
        return QStringLiteral("a.DDATE");
    case Period::Month:
        return QStringLiteral("LEFT(a.DDATE, 7)");
    case Period::Year:
        break;
    }
    return QStringLiteral("LEFT(a.DDATE, 4)");
}

void addText(db::Select& q, const QString& column, const QString& param, const QString& value) {
    const QString text = value.trimmed();
    if (text.isEmpty()) return;
    q.where(column + QStringLiteral(" = :") + param, {{param, text}});
}

// The conditions on the bill header: outbound bills in the date range, partner, handler, audit
// state.
void addHeaderConditions(db::Select& q, const SalesFilter& f) {
    q.where(QStringLiteral("a.BILLTYPE = 'CK'"));
    q.where(QStringLiteral("a.DDATE BETWEEN :dDate1 AND :dDate2"),
            {{QStringLiteral("dDate1"), f.from}, {QStringLiteral("dDate2"), f.to}});
    queries::wherePartner(q, QStringLiteral("a"), QStringLiteral("sUnit"), f.partner);
    addText(q, QStringLiteral("a.BILLMAN"), QStringLiteral("sMan"), f.handler);
}

void addAuditCondition(db::Select& q, const SalesFilter& f) {
    if (f.audited) q.where(*f.audited ? QStringLiteral("a.ISSH = TRUE") : QStringLiteral("a.ISSH = FALSE"));
}

// The sums per period and product over the day totals, as rows "DDATE, SPCODE, SPQTY, SPMONEY"
// in the order of the period and the product code; none when a filter needs the lines (a typed
// partner name, the settlement or outbound type, the product texts, a value too long for the
// totals).
std::optional<queries::GroupedTotals> salesFromTotals(Period period, const SalesFilter& f) {
    if (queries::needsLines(f.partner, {f.moneyType, f.outType, f.spName.code + f.spName.text, f.spKg,
                                        f.spPinPai, f.spColor, f.spSn}))
        return std::nullopt;
    const QString when = QString(periodColumn(period)).replace(QStringLiteral("a."), QStringLiteral("t."));
    queries::TotalsFilter t;
    t.from = f.from;
    t.to = f.to;
    if (f.audited) t.audit = *f.audited ? 1 : 0;
    t.partner = f.partner.code;
    t.handler = f.handler;
    t.product = f.spCode;
    std::optional<queries::RowSource> rows = queries::groupedInTextOrder(
        t, queries::quantityAndAmount(), when, QStringLiteral("DDATE"),
        {{QStringLiteral("SP"), queries::kProductKey, QStringLiteral("SPCODE")}}, QStringLiteral("s"),
        period == Period::Day ? queries::RankJoin::BeforeGrouping : queries::RankJoin::AfterGrouping);
    std::optional<db::Select> footer = queries::perProduct(t, queries::rowsPerProduct(when));
    if (!rows || !footer) return std::nullopt;
    return queries::GroupedTotals{*rows, *footer};
}

} // namespace

db::Select productSalesQuery(Period period, const SalesFilter& f) {
    // The outbound lines in the range, narrowed to what the sums need: period, product code,
    // quantity and amount.
    db::Select lines(periodColumn(period) +
                         QStringLiteral(" AS P, b.SPCODE AS C, b.SPQTY AS Q, b.SPMONEY AS M"),
                     QStringLiteral("BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE"));
    addHeaderConditions(lines, f);
    addText(lines, QStringLiteral("a.MONEYTYPE"), QStringLiteral("sMoneyType"), f.moneyType);
    addText(lines, QStringLiteral("a.SHTYPE"), QStringLiteral("sShType"), f.outType);
    addText(lines, QStringLiteral("b.SPCODE"), QStringLiteral("sSpCode"), f.spCode);
    queries::whereProductTexts(lines, QStringLiteral("b"), f.spName, f.spKg, f.spPinPai, f.spColor, f.spSn);
    addAuditCondition(lines, f);

    // The sums per period and product code, over the four narrowed columns alone
    // (queries/GroupedSource.h), or over the day totals.
    const std::optional<queries::GroupedTotals> totals =
        f.fromTotals ? salesFromTotals(period, f) : std::nullopt;
    const queries::RowSource s =
        totals
            ? totals->rows
            : queries::RowSource::derived(
                  queries::groupedOver(
                      lines, 4, QStringLiteral("d"),
                      QStringLiteral("d.P AS DDATE, d.C AS SPCODE, SUM(d.Q) AS SPQTY, SUM(d.M) AS SPMONEY"),
                      QStringLiteral("d.P, d.C")),
                  QStringLiteral("s"));

    // Then the product's texts to the summed rows. No ORDER BY: the rows come in the order of the
    // grouping (period, product code), and sorting them again would sort every joined text.
    db::Select q = s.select(QStringLiteral("s.DDATE, %1 AS SPCODE, c.SPNAME, c.SPKG, c.SPDW, c.SPPINPAI, "
                                           "c.SPCOLOR, c.SPSN, s.SPQTY, s.SPMONEY")
                                .arg(s["SPCODE"]));
    q.join(QStringLiteral("JOIN ZLSPINFO c ON c.SPCODE = ") + s["SPCODE"]);
    if (f.classId) q.where(QStringLiteral("c.CLASSID = :iClass"), {{QStringLiteral("iClass"), *f.classId}});
    if (totals)
        q.setFooter(totals->footer(f.classId), QStringLiteral("N"),
                    {{8, QStringLiteral("Q")}, {9, QStringLiteral("M")}});
    return q;
}

db::Select billSalesQuery(Period period, const SalesFilter& f) {
    const QString key = periodColumn(period);
    db::Select q(key + QStringLiteral(" AS DDATE, SUM(a.BILLMONEY) AS BILLMONEY, SUM(a.YHMONEY) AS YHMONEY, "
                                      "SUM(a.YSMONEY) AS YSMONEY, SUM(a.GETEDMONEY) AS GETEDMONEY"),
                 QStringLiteral("BUSBILL a"));
    addHeaderConditions(q, f);
    addAuditCondition(q, f);
    q.groupBy(key);
    q.orderBy(QStringLiteral("1"));
    return q;
}

std::optional<int> classIdOf(const QString& classText) {
    const int close = classText.indexOf(QLatin1Char(')'));
    if (close <= 0) return std::nullopt;
    bool ok = false;
    const int id = classText.left(close).trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return id;
}

std::optional<bool> auditedChoice(const QString& text) {
    const QString t = text.trimmed();
    if (t == AuditChoices.at(0)) return false;
    if (t == AuditChoices.at(1)) return true;
    return std::nullopt;
}

// ----------------------------------------------------------------------------------- period lists

namespace {

QDate firstOfMonth(const QDate& d) {
    return QDate(d.year(), d.month(), 1);
}
QDate lastOfMonth(const QDate& d) {
    return QDate(d.year(), d.month(), d.daysInMonth());
}
DateRange wholeMonth(const QDate& d) {
    return {firstOfMonth(d), lastOfMonth(d)};
}
DateRange wholeYears(int firstYear, int lastYear) {
    return {QDate(firstYear, 1, 1), QDate(lastYear, 12, 31)};
}

} // namespace

const QStringList& monthChoices() {
    static const QStringList items = {
        QStringLiteral("本月"),  QStringLiteral("上月"), QStringLiteral("下月"),   QStringLiteral("近2月"),
        QStringLiteral("近6月"), QStringLiteral("今年"), QStringLiteral("上半年"), QStringLiteral("下半年")};
    return items;
}

const QStringList& yearChoices() {
    static const QStringList items = [] {
        QStringList l{QStringLiteral("今年"), QStringLiteral("去年")};
        for (int n = 2; n <= 10; ++n)
            l << QStringLiteral("近%1年").arg(n);
        return l;
    }();
    return items;
}

std::optional<DateRange> monthChoiceRange(const QString& item, const QDate& today, const QDate& shownEnd) {
    switch (monthChoices().indexOf(item.trimmed())) {
    case 0: // this month
        return wholeMonth(today);
    case 1: // the month before the one shown
        return wholeMonth(firstOfMonth(shownEnd).addMonths(-1));
    case 2: // the month after the one shown
        return wholeMonth(firstOfMonth(shownEnd).addMonths(1));
    case 3: // last month and this one
        return DateRange{firstOfMonth(today).addMonths(-1), lastOfMonth(today)};
    case 4: // the last six months, this one included
        return DateRange{firstOfMonth(today).addMonths(-5), lastOfMonth(today)};
    case 5:
        return wholeYears(today.year(), today.year());
    case 6:
        return DateRange{QDate(today.year(), 1, 1), QDate(today.year(), 6, 30)};
    case 7:
        return DateRange{QDate(today.year(), 7, 1), QDate(today.year(), 12, 31)};
    default:
        return std::nullopt;
    }
}

std::optional<DateRange> yearChoiceRange(const QString& item, const QDate& today) {
    const int index = yearChoices().indexOf(item.trimmed());
    const int y = today.year();
    if (index < 0) return std::nullopt;
    if (index == 0) return wholeYears(y, y);
    if (index == 1) return wholeYears(y - 1, y - 1);
    const int n = index; // "近2年" is the third item
    return wholeYears(y - (n - 1), y);
}

// ----------------------------------------------------------------------------------------- charts

namespace {

// A period as a number that counts periods of its kind: the Julian day, months since year 0, the
// year.
int periodNumber(const QDate& d, Period p) {
    switch (p) {
    case Period::Day:
        return int(d.toJulianDay());
    case Period::Month:
        return d.year() * 12 + d.month() - 1;
    case Period::Year:
        break;
    }
    return d.year();
}

Period coarser(Period p) {
    return p == Period::Day ? Period::Month : Period::Year;
}

// The first day of a row's period and how fine that period is: a date is a day, "yyyy-mm" a
// month, "yyyy" a year (longer text: its first ten characters as a date).
bool rowPeriod(const QVariant& v, QDate* day, Period* kind) {
    if (v.typeId() == QMetaType::QDate) {
        *day = v.toDate();
        *kind = Period::Day;
        return day->isValid();
    }
    const QString t = v.toString().trimmed();
    if (t.size() >= 10) {
        *day = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        *kind = Period::Day;
    } else if (t.size() == 7) {
        *day = QDate::fromString(t + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        *kind = Period::Month;
    } else if (t.size() == 4) {
        *day = QDate::fromString(t + QStringLiteral("-01-01"), QStringLiteral("yyyy-MM-dd"));
        *kind = Period::Year;
    } else {
        return false;
    }
    return day->isValid();
}

bool finerOrSame(Period a, Period b) {
    return int(a) <= int(b);
}

QString label(const QDate& d, Period p, bool oneYear) {
    switch (p) {
    case Period::Day:
        return d.toString(oneYear ? QStringLiteral("MM-dd") : QStringLiteral("yyyy-MM-dd"));
    case Period::Month:
        return d.toString(QStringLiteral("yyyy-MM"));
    case Period::Year:
        break;
    }
    return QString::number(d.year());
}

QDate stepped(const QDate& d, Period p) {
    switch (p) {
    case Period::Day:
        return d.addDays(1);
    case Period::Month:
        return d.addMonths(1);
    case Period::Year:
        break;
    }
    return d.addYears(1);
}

QDate periodStart(const QDate& d, Period p) {
    switch (p) {
    case Period::Day:
        return d;
    case Period::Month:
        return QDate(d.year(), d.month(), 1);
    case Period::Year:
        break;
    }
    return QDate(d.year(), 1, 1);
}

} // namespace

Decimal ChartBars::total() const {
    Decimal sum;
    for (const Decimal& v : values)
        sum += v;
    return sum;
}

ChartBars chartBars(const QVector<PeriodAmount>& rows, Period period, const QDate& from, const QDate& to,
                    int maxBars) {
    ChartBars bars;
    bars.period = period;
    if (!from.isValid() || !to.isValid() || to < from) return bars;
    while (bars.period != Period::Year &&
           periodNumber(to, bars.period) - periodNumber(from, bars.period) + 1 > qMax(1, maxBars))
        bars.period = coarser(bars.period);

    const bool oneYear = from.year() == to.year();
    const int first = periodNumber(from, bars.period);
    for (QDate d = periodStart(from, bars.period); d <= to; d = stepped(d, bars.period)) {
        bars.labels << label(d, bars.period, oneYear);
        bars.values << Decimal();
    }
    for (const PeriodAmount& r : rows) {
        QDate day;
        Period kind = Period::Day;
        if (!rowPeriod(r.period, &day, &kind) || !finerOrSame(kind, bars.period)) continue;
        // A row of a finer period than the range's own: it must lie within the range.
        if (kind == Period::Day && (day < from || day > to)) continue;
        const int index = periodNumber(day, bars.period) - first;
        if (index < 0 || index >= bars.values.size()) continue;
        if (!r.amount.isNull()) bars.values[index] += Decimal::fromVariant(r.amount);
    }
    return bars;
}

} // namespace cl::sales

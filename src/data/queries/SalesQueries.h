#pragma once
// Sales (outbound bills, BILLTYPE 'CK') summed per day, month or year: per product from the bill
// lines, or per whole bill from the headers; the period lists that move a date range; and the
// period totals a bar chart shows.
//
// Every filter value and both dates travel as bound parameters. The per-product statements sum
// the lines grouped by the period and the product code only, and join the product's texts
// (name, model, unit, brand, colour, barcode) to the summed rows afterwards: grouping by the wide
// text columns themselves makes the sort keys several kilobytes long.
#include "core/Decimal.h"
#include "data/driver/SelectQuery.h"
#include "data/queries/FilterMatch.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <utility>

namespace cl::sales {

enum class Period { Day, Month, Year };

// What a sales statistic is narrowed to. Empty texts add nothing; texts are compared trimmed. A
// partner or product name chosen in a selection window matches by its code; a typed one, and the
// product texts, match the text stored on the bill or the master list's current one
// (queries/FilterMatch.h).
struct SalesFilter {
    QDate from, to;                        // business dates, both included
    queries::CodeOrText partner;           // BUSBILL.CUSCODE / CUSNAME
    QString handler;                       // BUSBILL.BILLMAN
    QString moneyType;                     // BUSBILL.MONEYTYPE   (per-product statements only)
    QString outType;                       // BUSBILL.SHTYPE      (per-product statements only)
    QString spCode;                        // the line's product code (per product)
    queries::CodeOrText spName;            // (per product)
    QString spKg, spPinPai, spColor, spSn; // (per product)
    std::optional<int> classId;            // the product's class ZLSPINFO.CLASSID (per product)
    std::optional<bool> audited;           // BUSBILL.ISSH; empty: audited and unaudited alike
    bool fromTotals = false; // per product: read the day totals (queries/TotalsSource.h) if it can
};

// Per product: DDATE (the date; "yyyy-mm" or "yyyy" text for a month or a year), SPCODE, SPNAME,
// SPKG, SPDW, SPPINPAI, SPCOLOR, SPSN (the product's texts), SPQTY and SPMONEY (sums of the
// lines), in the order of the grouping (period, then product code). Lines of a product code that
// is no longer in the product table are left out.
db::Select productSalesQuery(Period period, const SalesFilter& filter);

// Per whole bill: DDATE (as above), BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY (sums of the
// headers; bills without lines count too), ordered by period. Only the date range, partner,
// handler and audit state of the filter apply.
db::Select billSalesQuery(Period period, const SalesFilter& filter);

// The class ID of a class text "ID)name"; empty unless the text before the first ")" is an
// integer.
std::optional<int> classIdOf(const QString& classText);

// The audit state an audit-state choice stands for: "未审核" false, "已审核" true, anything else
// none.
std::optional<bool> auditedChoice(const QString& text);
inline const QStringList AuditChoices = {QStringLiteral("未审核"), QStringLiteral("已审核")};

// The period lists. A range is (first day, last day).
using DateRange = std::pair<QDate, QDate>;
const QStringList& monthChoices(); // "本月", "上月", "下月", "近2月", "近6月", "今年", "上半年", "下半年"
const QStringList& yearChoices(); // "今年", "去年", "近2年" ... "近10年"
// The range of a month-list item. `shownEnd` is the end date shown now: "上月" and "下月" step from
// its month; the other items count from `today`. Empty for an unknown item.
std::optional<DateRange> monthChoiceRange(const QString& item, const QDate& today, const QDate& shownEnd);
// The range of a year-list item, counted from `today`'s year. Empty for an unknown item.
std::optional<DateRange> yearChoiceRange(const QString& item, const QDate& today);

// ---------------------------------------------------------------------------------------- charts

// One row of a result as the chart reads it: its period (a date, or "yyyy-mm" / "yyyy" text) and
// an amount (empty counts as 0).
struct PeriodAmount {
    QVariant period;
    QVariant amount;
};

// The bars of a period chart: one per period of the range, in time order, with the sum of the
// rows in it (0 where there are none).
struct ChartBars {
    Period period = Period::Day; // what one bar stands for
    QStringList labels;          // "03-15" (days of one year; "2024-03-15" otherwise), "2024-03", "2024"
    QVector<Decimal> values;
    Decimal total() const;
};

// The bars of the rows over the range [from, to], one per `period`; when that would give more
// than `maxBars` bars, days are summed into months and months into years until it does not (or
// the bars are years). Rows outside the range are ignored. Throws DecimalError on an amount that
// is not a number.
ChartBars chartBars(const QVector<PeriodAmount>& rows, Period period, const QDate& from, const QDate& to,
                    int maxBars = 31);

} // namespace cl::sales

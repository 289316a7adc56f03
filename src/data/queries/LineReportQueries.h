#pragma once
// The bill line reports: the lines of one kind of bill joined with their headers and with the
// product (lines of a product missing from the product list are left out), one row per line,
// narrowed by period, header fields, product fields, product class, warehouse and audit state.
//
// Every filter value, date and class ID is a bound parameter.
#include "core/StockRule.h"
#include "data/driver/SelectQuery.h"
#include "data/queries/FilterMatch.h"
#include "data/queries/InOutQueries.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace cl::linereport {

// One column of a line report: the field and its caption.
struct ReportColumn {
    QString field, caption;
    bool header = true; // from the header table (a.), else from the line table (b.)
};

// The columns of a kind's report, in the order shown.
const QVector<ReportColumn>& columnsOf(BillKind kind);

// The class ID a class text names: the integer before the first ")" of "ID)name" (trimmed).
// Empty when the text does not start with one.
std::optional<int> classIdOf(const QString& classText);

// What a line report is narrowed to. Texts are compared trimmed and exactly; an empty one adds
// nothing. Members a kind has no column for (partner on a transfer, ...) are ignored. A partner or
// product name chosen in a selection window matches by its code; a typed one, and the product
// texts, match the text stored on the bill or the master list's current one
// (queries/FilterMatch.h).
struct LineFilter {
    QDate begin, end;
    queries::CodeOrText partner;           // header
    QString billMan, moneyType, shType;    // header
    QString spCode;                        // line
    queries::CodeOrText spName;            // line
    QString spKg, spPinPai, spColor, spSn; // line
    QString classText;                     // "ID)name": that class only
    QString warehouse;                     // CKNAME (not transfers)
    QString inCk, outCk;                   // transfers
    inout::AuditFilter audit = inout::AuditFilter::Audited;
    // The footer (line count, quantity and amount) from the day totals (queries/TotalsSource.h)
    // when the filter allows.
    bool fromTotals = false;
};

// The report of a kind: columnsOf(kind), rows in no particular order. A class text that names
// no class ID matches no line.
db::Select lineReportQuery(BillKind kind, const LineFilter& filter);

} // namespace cl::linereport

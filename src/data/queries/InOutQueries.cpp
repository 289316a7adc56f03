/*
 * Builds the stock movement reports: a line-by-line detail over all bill kinds, a detail of
 * business bills with partner, price and amount, and a summary per product and warehouse. Each
 * report is a UNION ALL of branches, one per movement kind: inbound and outbound business bills,
 * each transfer bill once for its receiving and once for its sending warehouse, and stock-take
 * bills. All branches select the same columns in the same order. The details wrap the union as
 * SPINOUT and filter its columns. The summary either reads the day totals or groups the audited
 * lines per code and warehouse, then joins the stock row.
 */
#include "data/queries/InOutQueries.h"

#include "data/queries/TotalsSource.h"

#include <QHash>
#include <QStringList>

namespace cl::inout {

namespace {

// Binds :dBegin and :dEnd once; kPeriod repeats them in every branch, and all branches share these
// two values.
QVariantMap periodParams(const MovementFilter& f) {
    return {{QStringLiteral("dBegin"), f.begin}, {QStringLiteral("dEnd"), f.end}};
}

// A type text as a column of its own width, so that the union's column is not padded.
QString typeText(const QString& text) {
    // The text goes into the SQL as a quoted literal, not as a bound value, so callers pass the
    // fixed type texts.
    return QStringLiteral("CAST('") + text + QStringLiteral("' AS VARCHAR(10))");
}

// Adds "column = :param" bound to the trimmed text when there is one.
void equalTo(db::Select& q, const QString& column, const QString& param, const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty()) return;
    q.where(column + QStringLiteral(" = :") + param, {{param, value}});
}

// Any other value adds no condition. The unqualified ISSH is the union's column, so one test
// covers every branch.
void auditOption(db::Select& q, AuditFilter audit) {
    if (audit == AuditFilter::Audited)
        q.where(QStringLiteral("ISSH = TRUE"));
    else if (audit == AuditFilter::Unaudited)
        q.where(QStringLiteral("ISSH = FALSE"));
}

// The filters the detail and by-partner reports share, on the union's columns.
void movementFilters(db::Select& q, const MovementFilter& f) {
    // These conditions name the union's columns, not a table's, so they narrow every branch alike.
    // Product texts match the texts stored on the line, or the product's current texts.
    equalTo(q, QStringLiteral("SPCODE"), QStringLiteral("sSpCode"), f.spCode);
    queries::whereProductTexts(q, QStringLiteral("SPINOUT"), f.spName, f.spKg, f.spPinPai, f.spColor, f.spSn);
    equalTo(q, QStringLiteral("CKNAME"), QStringLiteral("sCkName"), f.warehouse);
    equalTo(q, QStringLiteral("BILLMAN"), QStringLiteral("sBillMan"), f.billMan);
}

// Added to the WHERE of each branch, so lines outside the period are dropped before the union is
// formed.
const QString kPeriod = QStringLiteral(" AND a.DDATE BETWEEN :dBegin AND :dEnd");
// The declared width of STOCKINFO.SPCODE (db/template_1_schema.sql).
constexpr int kStockCodeWidth = 344;
// The texts as stored on the line (b), not the current ones of the product list.
const QString kProducts = QStringLiteral("b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPCOLOR, b.SPPINPAI, b.SPSN");

} // namespace

// One row per line movement. For example, a transfer of 5 from warehouse A to B yields two rows:
// (B, +5) from INCK and (A, −5) from OUTCK. A stock-take line keeps its quantity as entered.
db::Select detailQuery(const MovementFilter& f) {
    auto branch = [](const QString& warehouse, const QString& type, const QString& qty, const QString& tables,
                     const QString& condition) {
        return QStringLiteral("SELECT ") + warehouse +
               QStringLiteral(" AS CKNAME, a.BILLCODE, a.DDATE, a.BILLMAN, ") + typeText(type) +
               QStringLiteral(" AS STYPE, a.ISSH, ") + qty + QStringLiteral(" AS SPQTY, ") + kProducts +
               QStringLiteral(" FROM ") + tables + QStringLiteral(" WHERE ") + condition + kPeriod;
    };
    const QString bus = QStringLiteral("BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE");
    const QString db = QStringLiteral("DBBILL a JOIN DBBILL_2 b ON b.BILLCODE = a.BILLCODE");
    const QString pd = QStringLiteral("PDBILL a JOIN PDBILL_2 b ON b.BILLCODE = a.BILLCODE");
    const QString plus = QStringLiteral("b.SPQTY");
    // An empty quantity counts as 0 before it is negated, so 3 becomes −3 and empty becomes 0. The
    // plus branches keep an empty quantity as it is.
    const QString minus = QStringLiteral("(0 - COALESCE(b.SPQTY, 0))");
    const QStringList branches{
        branch(QStringLiteral("a.CKNAME"), InboundText, plus, bus, QStringLiteral("a.BILLTYPE = 'RK'")),
        branch(QStringLiteral("a.CKNAME"), OutboundText, minus, bus, QStringLiteral("a.BILLTYPE = 'CK'")),
        branch(QStringLiteral("a.INCK"), TransferText, plus, db, QStringLiteral("1 = 1")),
        branch(QStringLiteral("a.OUTCK"), TransferText, minus, db, QStringLiteral("1 = 1")),
        branch(QStringLiteral("a.CKNAME"), StockTakeText, plus, pd, QStringLiteral("1 = 1")),
    };
    // SELECT * over the derived table SPINOUT lets the filters and the audit test use one set of
    // column names for all three bill tables.
    db::Select q(QStringLiteral("*"), QStringLiteral("(") + branches.join(QStringLiteral(" UNION ALL ")) +
                                          QStringLiteral(") SPINOUT"));
    q.bindValues(periodParams(f));
    movementFilters(q, f);
    auditOption(q, f.audit);
    return q;
}

// Only business bills, since only they have partners. Outbound quantity and amount are both
// negated with empty counted as 0, so an outbound line of 2 at 30 shows −2 and −30.
db::Select detailByUnitQuery(const MovementFilter& f) {
    auto branch = [](const QString& type, const QString& billType, const QString& qty, const QString& money) {
        return QStringLiteral("SELECT a.CKNAME, a.BILLCODE, a.CUSCODE, a.CUSNAME, a.DBILLCODE, a.MYBILLCODE, "
                              "a.DDATE, a.BILLMAN, ") +
               typeText(type) + QStringLiteral(" AS STYPE, a.ISSH, a.SHMAN, ") + qty +
               QStringLiteral(" AS SPQTY, b.SPCODE, b.SPNAME, b.SPPRICE, b.JK, b.JKPRICE, ") + money +
               QStringLiteral(
                   " AS SPMONEY, b.SPNOTE, b.SPKG, b.SPDW, b.SPCOLOR, b.SPPINPAI, b.SPSN "
                   "FROM BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE WHERE a.BILLTYPE = '") +
               billType + QStringLiteral("'") + kPeriod;
    };
    const QStringList branches{
        branch(InboundText, QStringLiteral("RK"), QStringLiteral("b.SPQTY"), QStringLiteral("b.SPMONEY")),
        branch(OutboundText, QStringLiteral("CK"), QStringLiteral("(0 - COALESCE(b.SPQTY, 0))"),
               QStringLiteral("(0 - COALESCE(b.SPMONEY, 0))")),
    };
    db::Select q(QStringLiteral("*"), QStringLiteral("(") + branches.join(QStringLiteral(" UNION ALL ")) +
                                          QStringLiteral(") SPINOUT"));
    q.bindValues(periodParams(f));
    movementFilters(q, f);
    // The union exposes CUSCODE and CUSNAME, so a chosen partner matches by code, and a typed name
    // matches the name on the bill or the partner's current name.
    queries::wherePartner(q, QStringLiteral("SPINOUT"), QStringLiteral("sCusName"), f.partner);
    auditOption(q, f.audit);
    return q;
}

namespace {

// The columns of the summary over the movement sums `T` joined to the stock row `S`.
const QString kSummaryColumns =
    QStringLiteral("S.SPCODE, S.SPNAME, S.SPKG, S.SPDW, S.SPCOLOR, S.SPPINPAI, S.SPSN, S.CKNAME, "
                   "T.CKJHQTY, T.CKJHMONEY, T.SXCHQTY, T.SXCHMONEY, T.KCPDQTY, T.CKDBINQTY, "
                   "T.CKDBINMONEY, T.CKDBOUTQTY, T.CKDBOUTMONEY, "
                   "T.CKJHQTY + T.CKDBINQTY + T.KCPDQTY AS RKQTY, "
                   "T.CKJHMONEY + T.CKDBINMONEY AS RKMONEY, "
                   "T.SXCHQTY + T.CKDBOUTQTY AS CKQTY, "
                   "T.SXCHMONEY + T.CKDBOUTMONEY AS CKMONEY, "
                   "(T.CKJHQTY + T.CKDBINQTY + T.KCPDQTY) - (T.SXCHQTY + T.CKDBOUTQTY) AS THISQTY, "
                   "S.SPQTY AS NOWQTY");

// The summary over the day totals: the audited movements summed per product and warehouse key,
// in the order of the product code and the warehouse, then the stock row joined by the texts.
std::optional<db::Select> summaryFromTotals(const MovementFilter& f) {
    using queries::LineKind;
    // Builds one filtered sum, e.g. sum(Inbound, "QTY", "CKJHQTY") gives "SUM(IIF(t.KIND =
    // <Inbound>, t.QTY, 0)) AS CKJHQTY". Rows of other kinds add 0, so one pass over the totals
    // fills all nine columns.
    auto sum = [](LineKind kind, const char* value, const char* name) {
        return QStringLiteral("SUM(IIF(t.KIND = %1, t.%2, 0)) AS %3").arg(int(kind)).arg(value, name);
    };
    const QString sums = QStringList{sum(LineKind::Inbound, "QTY", "CKJHQTY"),
                                     sum(LineKind::Inbound, "MONEY", "CKJHMONEY"),
                                     sum(LineKind::Outbound, "QTY", "SXCHQTY"),
                                     sum(LineKind::Outbound, "MONEY", "SXCHMONEY"),
                                     sum(LineKind::StockTake, "QTY", "KCPDQTY"),
                                     sum(LineKind::TransferIn, "QTY", "CKDBINQTY"),
                                     sum(LineKind::TransferIn, "MONEY", "CKDBINMONEY"),
                                     sum(LineKind::TransferOut, "QTY", "CKDBOUTQTY"),
                                     sum(LineKind::TransferOut, "MONEY", "CKDBOUTMONEY")}
                             .join(QStringLiteral(", "));
    queries::TotalsFilter t;
    // No single kind is chosen, because the IIF sums above split the rows by kind themselves.
    t.kind.reset();
    t.from = f.begin;
    t.to = f.end;
    t.audit = 1;
    // Code and warehouse narrow the totals before grouping; the product texts are tested later, on
    // the stock row.
    t.product = f.spCode;
    t.warehouse = f.warehouse;
    t.wholeYears = true;
    // Groups per product key and warehouse key, and exposes them as SPCODE and CKNAME of T.
    const std::optional<queries::RowSource> T = queries::groupedInTextOrder(
        t, sums, {}, {},
        {{QStringLiteral("SP"), queries::kProductKey, QStringLiteral("SPCODE")},
         {QStringLiteral("CK"), queries::kWarehouseKey, QStringLiteral("CKNAME")}},
        QStringLiteral("T"), queries::RankJoin::AfterGrouping);
    // When the day totals cannot serve this filter, summaryQuery falls back to summing the bill
    // lines.
    if (!T) return std::nullopt;

    db::Select q = T->select(kSummaryColumns);
    // T's columns are reached through its own expressions. The inner join drops any movement that
    // has no stock row for that code and warehouse.
    q.join(QStringLiteral("JOIN STOCKINFO S ON S.CKNAME = %1 AND S.SPCODE = %2")
               .arg((*T)["CKNAME"], (*T)["SPCODE"]));
    queries::whereProductTexts(q, QStringLiteral("S"), f.spName, f.spKg, f.spPinPai, f.spColor, f.spSn);
    return q;
}

} // namespace

// Fallback path: five branches of audited lines in the period, grouped per code and warehouse,
// then joined to the stock row. For example, in 10, transfer-in 2, stock-take 1, out 4 and
// transfer-out 3 give RKQTY 13, CKQTY 7 and THISQTY 6. NOWQTY is the stock row's quantity, which
// is not derived from these sums.
db::Select summaryQuery(const MovementFilter& f) {
    if (f.fromTotals)
        if (std::optional<db::Select> q = summaryFromTotals(f)) return *q;
    // The movement columns, in the order every branch fills them.
    static const QStringList movement = {"CKJHQTY",   "CKJHMONEY",   "SXCHQTY",    "SXCHMONEY",   "KCPDQTY",
                                         "CKDBINQTY", "CKDBINMONEY", "CKDBOUTQTY", "CKDBOUTMONEY"};
    // Collects every bound value while the branches are built, so they can all be bound once on
    // the final query.
    QVariantMap params = periodParams(f);
    // Code and warehouse narrow each branch's lines (key columns, cheap to test early).
    QString keys;
    const QString code = f.spCode.trimmed(), warehouse = f.warehouse.trimmed();
    if (!code.isEmpty()) {
        // Appended to every branch, so the one :sSpCode value serves all five.
        keys += QStringLiteral(" AND b.SPCODE = :sSpCode");
        params.insert(QStringLiteral("sSpCode"), code);
    }
    // The product code the movements are grouped by, as narrow as the stock row's code: the sort
    // behind the grouping carries each key at its declared width, and a line code is three times
    // wider than a stock code. Comparisons ignore trailing blanks, so a code and the same code
    // trimmed group and match alike; a line whose code is longer than any stock code even after
    // trimming has no stock row and is left out before the cast, as the join would leave it out.
    const QString trimmedCode = QStringLiteral("TRIM(TRAILING FROM b.SPCODE)");
    const QString stockCodeWidth = QString::number(kStockCodeWidth);
    auto branch = [&](const QString& ckColumn, const QString& tables, const QString& condition,
                      const QHash<QString, QString>& filled) {
        QStringList cols{QStringLiteral("CAST(") + trimmedCode + QStringLiteral(" AS VARCHAR(") +
                             stockCodeWidth + QStringLiteral(")) AS SPCODE"),
                         ckColumn + QStringLiteral(" AS CKNAME")};
        // Columns a branch does not fill become a typed zero. Every branch then has all nine
        // columns in the same order and type, and each SUM gives 0 rather than empty.
        for (const QString& m : movement)
            cols << filled.value(m, QStringLiteral("CAST(0 AS NUMERIC(18, 4))")) + QStringLiteral(" AS ") + m;
        QString where = condition + QStringLiteral(" AND a.ISSH = TRUE") + kPeriod + keys +
                        QStringLiteral(" AND CHAR_LENGTH(") + trimmedCode + QStringLiteral(") <= ") +
                        stockCodeWidth;
        // Each branch tests its own warehouse column: INCK for transfer-in, OUTCK for
        // transfer-out. A transfer therefore counts for the chosen warehouse only on its own side.
        if (!warehouse.isEmpty()) where += QStringLiteral(" AND ") + ckColumn + QStringLiteral(" = :sCkName");
        return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
               tables + QStringLiteral(" WHERE ") + where;
    };
    // Bound only when the warehouse condition was added in the branches.
    if (!warehouse.isEmpty()) params.insert(QStringLiteral("sCkName"), warehouse);
    const QString bus = QStringLiteral("BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE");
    const QString db = QStringLiteral("DBBILL a JOIN DBBILL_2 b ON b.BILLCODE = a.BILLCODE");
    const QString pd = QStringLiteral("PDBILL a JOIN PDBILL_2 b ON b.BILLCODE = a.BILLCODE");
    // Unlike the detail, quantities stay positive here. Outflows are subtracted in kSummaryColumns
    // (THISQTY), and empty counts as 0.
    const QString qty = QStringLiteral("COALESCE(b.SPQTY, 0)");
    const QString money = QStringLiteral("COALESCE(b.SPMONEY, 0)");
    const QStringList branches{
        branch(QStringLiteral("a.CKNAME"), bus, QStringLiteral("a.BILLTYPE = 'RK'"),
               {{"CKJHQTY", qty}, {"CKJHMONEY", money}}),
        branch(QStringLiteral("a.CKNAME"), bus, QStringLiteral("a.BILLTYPE = 'CK'"),
               {{"SXCHQTY", qty}, {"SXCHMONEY", money}}),
        branch(QStringLiteral("a.INCK"), db, QStringLiteral("1 = 1"),
               {{"CKDBINQTY", qty}, {"CKDBINMONEY", money}}),
        branch(QStringLiteral("a.OUTCK"), db, QStringLiteral("1 = 1"),
               {{"CKDBOUTQTY", qty}, {"CKDBOUTMONEY", money}}),
        branch(QStringLiteral("a.CKNAME"), pd, QStringLiteral("1 = 1"), {{"KCPDQTY", qty}}),
    };
    // Grouped only by the narrow cast code and the warehouse; the stock row's texts are joined
    // after the grouping.
    QStringList sums{QStringLiteral("M.SPCODE"), QStringLiteral("M.CKNAME")};
    for (const QString& m : movement)
        sums << QStringLiteral("SUM(M.") + m + QStringLiteral(") AS ") + m;
    const QString totals = QStringLiteral("(SELECT ") + sums.join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM (") + branches.join(QStringLiteral(" UNION ALL ")) +
                           QStringLiteral(") M GROUP BY M.SPCODE, M.CKNAME) T");

    db::Select q(kSummaryColumns, totals);
    q.join(QStringLiteral("JOIN STOCKINFO S ON S.CKNAME = T.CKNAME AND S.SPCODE = T.SPCODE"));
    q.bindValues(params);
    // The product texts are tested on the stock row S, against its texts or the product's current
    // ones, after the totals are formed.
    queries::whereProductTexts(q, QStringLiteral("S"), f.spName, f.spKg, f.spPinPai, f.spColor, f.spSn);
    return q;
}

} // namespace cl::inout

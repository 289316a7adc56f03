/*
 * Builds the db::Select queries for the bill reports: line counts per partner, handler or product,
 * partner and handler summaries, open amounts, and line and bill profit. Filters go through small
 * helpers that assume the aliases a (BUSBILL headers), b (BUSBILL_2 lines) and c (ZLSPINFO), and
 * bind named parameters. lineCountQuery draws its rows either from the day totals
 * (countsFromTotals) or from the grouped lines. It then joins the product list as p and, for
 * partners, ZLCUSTOM as u. A parameter name such as sCusName is used by one helper per query.
 */
#include "data/queries/AccountQueries.h"

#include "data/queries/GroupedSource.h"
#include "data/queries/TotalsSource.h"

namespace cl::accounts {

namespace {

// Bill type and date range of the headers aliased `a`.
void applyBills(db::Select& q, BillKind kind, const DateRange& range) {
    // BETWEEN includes both ends, so bills dated range.from and range.to are both counted.
    q.where(QStringLiteral("a.BILLTYPE = :sBillType"), {{QStringLiteral("sBillType"), busBillType(kind)}});
    q.where(QStringLiteral("a.DDATE BETWEEN :dDate1 AND :dDate2"),
            {{QStringLiteral("dDate1"), range.from}, {QStringLiteral("dDate2"), range.to}});
}

// AuditScope::All adds no condition.
void applyScope(db::Select& q, AuditScope scope) {
    if (scope == AuditScope::Audited) q.where(QStringLiteral("a.ISSH = TRUE"));
    if (scope == AuditScope::Unaudited) q.where(QStringLiteral("a.ISSH = FALSE"));
}

// "column = :param" bound to the trimmed text; a blank text adds nothing.
void applyText(db::Select& q, const QString& column, const QString& param, const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty()) return;
    q.where(column + QStringLiteral(" = :") + param, {{param, value}});
}

// Needs the aliases a and b. The class condition also needs c, which only kProductLines joins, so
// callers using kLines clear classId first.
void applyLineFilter(db::Select& q, const LineFilter& f) {
    queries::wherePartner(q, QStringLiteral("a"), QStringLiteral("sCusName"), f.cusName);
    applyText(q, QStringLiteral("a.BILLMAN"), QStringLiteral("sBillMan"), f.billMan);
    applyText(q, QStringLiteral("b.SPCODE"), QStringLiteral("sSpCode"), f.spCode);
    queries::whereProductTexts(q, QStringLiteral("b"), f.spName, f.spKg, f.spPinPai, f.spColor, f.spSn);
    if (f.classId) q.where(QStringLiteral("c.CLASSID = :iClass"), {{QStringLiteral("iClass"), *f.classId}});
    applyText(q, QStringLiteral("a.CKNAME"), QStringLiteral("sCkName"), f.ckName);
}

const QString kLines = QStringLiteral("BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE");
const QString kProductLines = kLines + QStringLiteral(" JOIN ZLSPINFO c ON c.SPCODE = b.SPCODE");

// The name of the partner `code`: the partner list's, or the one on its bills when the partner is
// no longer listed. Needs partnerJoin(code).
QString partnerName(const QString& code) {
    // The partner code is pasted in as SQL text, not bound. When ZLCUSTOM has no row for it, FIRST
    // 1 takes the name from any one of its bills, in no set order.
    return QStringLiteral("COALESCE(u.CUSNAME, (SELECT FIRST 1 h.CUSNAME FROM BUSBILL h WHERE h.CUSCODE = ") +
           code + QStringLiteral("))");
}
// The alias u here must match the u that partnerName reads.
QString partnerJoin(const QString& code) {
    return QStringLiteral("LEFT JOIN ZLCUSTOM u ON u.CUSCODE = ") + code;
}
const QString kCode = QStringLiteral("d.CUSCODE");

} // namespace

// Inbound gives "RK"; every other kind gives "CK".
QString busBillType(BillKind kind) {
    return kind == BillKind::Inbound ? QStringLiteral("RK") : QStringLiteral("CK");
}

// The titles of the quantity and amount columns of lineCountQuery, in that order.
QStringList lineCountSums(BillKind kind) {
    if (kind == BillKind::Inbound) return {QStringLiteral("入库数量"), QStringLiteral("入库金额")};
    return {QStringLiteral("出库数量"), QStringLiteral("出库金额")};
}

namespace {

// The line counts' sums per key and product over the day totals, as rows "<key>, SPCODE, SPQTY,
// SPMONEY" in the order of the key's text and the product code; none when a filter needs the
// lines (a typed partner name, the product texts, a value too long for the totals).
std::optional<queries::GroupedTotals> countsFromTotals(BillKind kind, const QString& key,
                                                       const DateRange& range, AuditScope scope,
                                                       const LineFilter& f) {
    // The product name's code and text are joined into one value for the check, so either one
    // being set counts.
    if (queries::needsLines(f.cusName,
                            {f.spName.code + f.spName.text, f.spKg, f.spPinPai, f.spColor, f.spSn}))
        return std::nullopt;
    // key is "CUSCODE", "BILLMAN" or empty (by product). Any non-empty key other than "CUSCODE"
    // uses the handler column "MAN".
    const bool byPartner = key == QLatin1String("CUSCODE");
    const QString keyColumn = byPartner ? QStringLiteral("CU") : QStringLiteral("MAN");
    queries::TotalsFilter t;
    t.kind = kind == BillKind::Inbound ? queries::LineKind::Inbound : queries::LineKind::Outbound;
    t.from = range.from;
    t.to = range.to;
    // With All, `audit` stays unset. Otherwise 1 selects audited bills and 0 unaudited ones.
    if (scope != AuditScope::All) t.audit = scope == AuditScope::Audited ? 1 : 0;
    t.partner = f.cusName.code;
    t.handler = f.billMan;
    t.product = f.spCode;
    t.warehouse = f.ckName;
    QVector<queries::KeyColumn> keys;
    // Grouping by product has only the product key; the others put their key before it.
    if (!key.isEmpty())
        keys.append({keyColumn, byPartner ? queries::kPartnerKey : queries::kHandlerKey, key});
    keys.append({QStringLiteral("SP"), queries::kProductKey, QStringLiteral("SPCODE")});
    std::optional<queries::RowSource> rows = queries::groupedInTextOrder(
        t, queries::quantityAndAmount(), {}, {}, keys, QStringLiteral("d"),
        key.isEmpty() ? queries::RankJoin::AfterGrouping : queries::RankJoin::BeforeGrouping);
    // The footer totals per product, also split by t.<key column> when there is a key.
    std::optional<db::Select> footer = queries::perProduct(
        t, queries::rowsPerProduct(key.isEmpty() ? QString() : QStringLiteral("t.") + keyColumn));
    // If either part cannot be built, the caller falls back to the lines.
    if (!rows || !footer) return std::nullopt;
    return queries::GroupedTotals{*rows, *footer};
}

} // namespace

db::Select lineCountQuery(BillKind kind, CountGrouping grouping, const DateRange& range, AuditScope scope,
                          const LineFilter& filter) {
    QString key;
    // ByProduct leaves key empty, and every later step tests key.isEmpty() for that case.
    switch (grouping) {
    case CountGrouping::ByPartner:
        key = QStringLiteral("CUSCODE");
        break;
    case CountGrouping::ByHandler:
        key = QStringLiteral("BILLMAN");
        break;
    case CountGrouping::ByProduct:
        break;
    }
    // The lines narrowed to the key, the product code and the two amounts, totalled by product
    // code alone (queries/GroupedSource.h); the product list is joined to the totals, which drops
    // the lines of products no longer listed and narrows to the class just as joining every line
    // would, without a lookup per line.
    const QString lineKey =
        key.isEmpty() ? QString() : QStringLiteral("a.") + key + QStringLiteral(" AS ") + key + ", ";
    // Totals are tried only when the filter asks for them, and are dropped whenever
    // countsFromTotals returns nothing.
    const std::optional<queries::GroupedTotals> totals =
        filter.fromTotals ? countsFromTotals(kind, key, range, scope, filter) : std::nullopt;
    db::Select lines(lineKey + QStringLiteral("b.SPCODE AS SPCODE, b.SPQTY AS SPQTY, b.SPMONEY AS SPMONEY"),
                     kLines);
    applyBills(lines, kind, range);
    applyScope(lines, scope);
    LineFilter lineFilter = filter;
    lineFilter.classId.reset();
    applyLineFilter(lines, lineFilter);
    // For example "l.BILLMAN, l.SPCODE", which serves both as the grouped columns and as the GROUP
    // BY list.
    const QString keys = key.isEmpty() ? QStringLiteral("l.SPCODE")
                                       : QStringLiteral("l.") + key + QStringLiteral(", l.SPCODE");
    const queries::RowSource d =
        totals ? totals->rows
               : queries::RowSource::derived(
                     queries::groupedOver(
                         lines, key.isEmpty() ? 3 : 4, QStringLiteral("l"),
                         keys + QStringLiteral(", SUM(l.SPQTY) AS SPQTY, SUM(l.SPMONEY) AS SPMONEY"), keys),
                     QStringLiteral("d"));

    const QStringList sums = lineCountSums(kind);
    QString head;
    QString nameTitle = QStringLiteral("商品名称");
    switch (grouping) {
    case CountGrouping::ByPartner:
        // By partner, two columns come first (code and resolved name), and the name column is
        // titled 货品名称 instead of 商品名称.
        head = d[key] + QStringLiteral(" AS \"单位编码\", ") + partnerName(d[key]) +
               QStringLiteral(" AS \"单位名称\", ");
        nameTitle = QStringLiteral("货品名称");
        break;
    case CountGrouping::ByHandler:
        head = d[key] + QStringLiteral(" AS \"经手人\", ");
        break;
    case CountGrouping::ByProduct:
        break;
    }
    // %1 to %3 are the titles and %4 to %6 are the source's columns for product code, quantity and
    // amount, as d[...] names them.
    const QString columns =
        head + QStringLiteral("%4 AS \"商品编码\", p.SPNAME AS \"%1\", p.SPKG AS \"规格型号\", "
                              "p.SPDW AS \"单位\", p.SPCOLOR AS \"颜色\", p.SPPINPAI AS \"品牌\", "
                              "p.SPSN AS \"条形码\", %5 AS \"%2\", %6 AS \"%3\"")
                   .arg(nameTitle, sums[0], sums[1], d["SPCODE"], d["SPQTY"], d["SPMONEY"]);
    db::Select q = d.select(columns);
    // The inner join drops the rows of products no longer in ZLSPINFO.
    q.join(QStringLiteral("JOIN ZLSPINFO p ON p.SPCODE = ") + d["SPCODE"]);
    if (grouping == CountGrouping::ByPartner) q.join(partnerJoin(d[key]));
    if (filter.classId)
        q.where(QStringLiteral("p.CLASSID = :iClass"), {{QStringLiteral("iClass"), *filter.classId}});
    if (totals) {
        // The footer per product over the totals: the quantity and amount follow the key's
        // columns and the product's seven.
        const int qty = (grouping == CountGrouping::ByPartner   ? 2
                         : grouping == CountGrouping::ByHandler ? 1
                                                                : 0) +
                        7;
        // A footer is set only when the rows come from the totals.
        q.setFooter(totals->footer(filter.classId), QStringLiteral("N"),
                    {{qty, QStringLiteral("Q")}, {qty + 1, QStringLiteral("M")}});
    }
    return q;
}

// Outbound bills only. Totals are grouped by code alone, and the name is resolved outside, so each
// partner code gives one row.
db::Select partnerSummaryQuery(const DateRange& range, AuditScope scope, const CodeOrText& cusName) {
    db::Select inner(QStringLiteral("a.CUSCODE, SUM(a.BILLMONEY) AS BILLMONEY, SUM(a.BILLQTY) AS BILLQTY, "
                                    "SUM(a.YHMONEY) AS YHMONEY, SUM(a.YSMONEY) AS YSMONEY, "
                                    "SUM(a.GETEDMONEY) AS GETEDMONEY"),
                     QStringLiteral("BUSBILL a"));
    applyBills(inner, BillKind::Outbound, range);
    queries::wherePartner(inner, QStringLiteral("a"), QStringLiteral("sCusName"), cusName);
    applyScope(inner, scope);
    inner.groupBy(QStringLiteral("a.CUSCODE"));
    db::Select q = db::Select::over(inner, QStringLiteral("d"),
                                    QStringLiteral("d.CUSCODE, ") + partnerName(kCode) +
                                        QStringLiteral(" AS CUSNAME, d.BILLMONEY, d.BILLQTY, d.YHMONEY, "
                                                       "d.YSMONEY, d.GETEDMONEY"));
    q.join(partnerJoin(kCode));
    return q;
}

// Outbound bills only, one row per BILLMAN value as written on the bills.
db::Select handlerSummaryQuery(const DateRange& range, AuditScope scope, const QString& billMan) {
    db::Select q(QStringLiteral("a.BILLMAN, SUM(a.BILLMONEY) AS BILLMONEY, SUM(a.YHMONEY) AS YHMONEY, "
                                "SUM(a.YSMONEY) AS YSMONEY, SUM(a.GETEDMONEY) AS GETEDMONEY, "
                                "SUM(a.BILLQTY) AS BILLQTY"),
                 QStringLiteral("BUSBILL a"));
    applyBills(q, BillKind::Outbound, range);
    applyText(q, QStringLiteral("a.BILLMAN"), QStringLiteral("sBillMan"), billMan);
    applyScope(q, scope);
    q.groupBy(QStringLiteral("a.BILLMAN"));
    return q;
}

// Audited bills only, whatever the caller's scope, since it takes none.
db::Select openAmountsQuery(BillKind kind, const DateRange& range, const CodeOrText& cusName) {
    // Every amount is summed with empty as 0, so that on each row due − paid = open.
    db::Select inner(
        QStringLiteral("a.CUSCODE, SUM(COALESCE(a.BILLMONEY, 0)) AS BILLMONEY, "
                       "SUM(COALESCE(a.YHMONEY, 0)) AS YHMONEY, SUM(COALESCE(a.YSMONEY, 0)) AS YSMONEY, "
                       "SUM(COALESCE(a.GETEDMONEY, 0)) AS GETEDMONEY, "
                       "SUM(COALESCE(a.YSMONEY, 0) - COALESCE(a.GETEDMONEY, 0)) AS NOGETMONEY"),
        QStringLiteral("BUSBILL a"));
    inner.where(QStringLiteral("a.ISSH = TRUE"));
    applyBills(inner, kind, range);
    queries::wherePartner(inner, QStringLiteral("a"), QStringLiteral("sCusName"), cusName);
    inner.groupBy(QStringLiteral("a.CUSCODE"));
    db::Select q = db::Select::over(inner, QStringLiteral("d"),
                                    QStringLiteral("d.CUSCODE, ") + partnerName(kCode) +
                                        QStringLiteral(" AS CUSNAME, d.BILLMONEY, d.YHMONEY, d.YSMONEY, "
                                                       "d.GETEDMONEY, d.NOGETMONEY"));
    q.join(partnerJoin(kCode));
    return q;
}

// One row per line of audited outbound bills. MYMONEY is the line amount minus its cost, with
// empty values as 0. kProductLines joins c, so the class filter applies.
db::Select lineProfitQuery(const DateRange& range, const LineFilter& filter) {
    db::Select q(
        QStringLiteral("a.DDATE, b.BILLCODE, b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPPINPAI, b.SPCOLOR, "
                       "b.SPSN, b.SPQTY, b.SPPRICE, b.JK, b.JKPRICE, b.SPMONEY, b.SPINPRICE AS MYPRICE, "
                       "b.SPINMONEY, COALESCE(b.SPMONEY, 0) - COALESCE(b.SPINMONEY, 0) AS MYMONEY, "
                       "a.CUSCODE, a.CUSNAME, a.BILLMAN"),
        kProductLines);
    applyBills(q, BillKind::Outbound, range);
    q.where(QStringLiteral("a.ISSH = TRUE"));
    LineFilter f = filter;
    f.ckName.clear(); // the profit pages have no warehouse filter
    applyLineFilter(q, f);
    return q;
}

// The inner query sums the cost per bill, and the outer query joins each bill's header h. MYMONEY
// is the header's YSMONEY (empty as 0) minus that cost. Bills with no lines do not appear.
db::Select billProfitQuery(const DateRange& range, const CodeOrText& cusName, const QString& billMan) {
    db::Select inner(QStringLiteral("b.BILLCODE, SUM(COALESCE(b.SPINMONEY, 0)) AS SPINMONEY"), kLines);
    applyBills(inner, BillKind::Outbound, range);
    inner.where(QStringLiteral("a.ISSH = TRUE"));
    queries::wherePartner(inner, QStringLiteral("a"), QStringLiteral("sCusName"), cusName);
    applyText(inner, QStringLiteral("a.BILLMAN"), QStringLiteral("sBillMan"), billMan);
    inner.groupBy(QStringLiteral("b.BILLCODE"));
    db::Select q = db::Select::over(
        inner, QStringLiteral("s"),
        QStringLiteral(
            "h.BILLCODE, h.DDATE, h.CUSCODE, h.CUSNAME, h.BILLMAN, h.BILLMONEY, h.YHMONEY, h.YSMONEY, "
            "s.SPINMONEY, COALESCE(h.YSMONEY, 0) - s.SPINMONEY AS MYMONEY"));
    q.join(QStringLiteral("JOIN BUSBILL h ON h.BILLCODE = s.BILLCODE"));
    return q;
}

} // namespace cl::accounts

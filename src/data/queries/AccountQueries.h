#pragma once
// The statements of the account pages: line counts of outbound and inbound bills per partner,
// handler or product; header totals per partner and per handler; amounts receivable and payable
// per partner; profit per outbound line and per outbound bill.
//
// Every filter value, the bill type and both dates are bound. Totals are taken over narrow keys
// first (product code, partner code, bill number) and the wide text columns are joined to the
// totals afterwards, so the sort behind a GROUP BY never carries the descriptive texts. Empty
// amounts count as 0 wherever two amounts are subtracted.
#include "core/StockRule.h"
#include "data/driver/SelectQuery.h"
#include "data/queries/FilterMatch.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace cl::accounts {

// Which bills a count or summary takes by their audit state.
enum class AuditScope { Audited, Unaudited, All };

// Bill dates from `from` to `to`, both included.
struct DateRange {
    QDate from, to;
};

// How the line counts group their lines.
enum class CountGrouping { ByPartner, ByHandler, ByProduct };

// Narrowing of the line pages (counts and line profit). Blank texts and an empty class add
// nothing; texts are compared trimmed. A partner or product name chosen in a selection window
// matches by its code; a typed partner name or product text matches the text stored on the bill
// or the current one of the master list (queries/FilterMatch.h). The handler is compared with the
// name stored on the bill.
using queries::CodeOrText;
struct LineFilter {
    CodeOrText cusName, spName;
    QString billMan, spCode, spKg, spPinPai, spColor, spSn, ckName;
    std::optional<int> classId; // the product's class (ZLSPINFO.CLASSID)
    bool fromTotals = false;    // line counts: read the day totals (queries/TotalsSource.h) if they can
};

// The bill type of outbound ("CK") or inbound ("RK") bills; only those two kinds have partners.
QString busBillType(BillKind kind);

// Line counts of outbound or inbound bills: quantity and amount per partner and product, per
// handler and product, or per product, over the lines whose product still exists. Columns carry
// Chinese names (单位编码, 单位名称 | 经手人, then 商品编码, 商品名称 or 货品名称, 规格型号, 单位,
// 颜色, 品牌, 条形码, and the two sums of lineCountSums()). The product texts are those of the
// product list; a partner's name is that of the partner list, or the one on its bills when the
// partner is no longer listed.
db::Select lineCountQuery(BillKind kind, CountGrouping grouping, const DateRange& range, AuditScope scope,
                          const LineFilter& filter);
// The two summed columns of the line counts: 出库数量, 出库金额 or 入库数量, 入库金额.
QStringList lineCountSums(BillKind kind);

// Outbound header totals per partner: CUSCODE, CUSNAME, BILLMONEY, BILLQTY, YHMONEY, YSMONEY,
// GETEDMONEY. Bills without lines count.
db::Select partnerSummaryQuery(const DateRange& range, AuditScope scope, const CodeOrText& cusName);
// Outbound header totals per handler: BILLMAN, BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY, BILLQTY.
db::Select handlerSummaryQuery(const DateRange& range, AuditScope scope, const QString& billMan);

// Receivables (outbound) or payables (inbound) per partner over the audited bills dated in the
// range: CUSCODE, CUSNAME, BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY and NOGETMONEY, the sum of
// due − paid per bill with an empty amount counted as 0.
db::Select openAmountsQuery(BillKind kind, const DateRange& range, const CodeOrText& cusName);

// Profit per line of the audited outbound bills whose product still exists: DDATE, BILLCODE,
// the line's product columns, SPQTY, SPPRICE, JK, JKPRICE, SPMONEY, MYPRICE (the cost price on
// the line), SPINMONEY, MYMONEY (amount − cost, empty as 0), CUSCODE, CUSNAME, BILLMAN.
db::Select lineProfitQuery(const DateRange& range, const LineFilter& filter);

// Profit per audited outbound bill that has lines: BILLCODE, DDATE, CUSCODE, CUSNAME, BILLMAN,
// BILLMONEY, YHMONEY, YSMONEY, SPINMONEY (the cost of all its lines, empty as 0) and MYMONEY
// (amount due − cost, empty as 0). The lines are totalled per bill before the header is joined.
db::Select billProfitQuery(const DateRange& range, const CodeOrText& cusName, const QString& billMan);

} // namespace cl::accounts

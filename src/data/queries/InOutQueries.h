#pragma once
// The movement reports over the four kinds of bill: the in/out detail (every line that moves
// stock, signed), the in/out detail by partner (inbound and outbound lines with partner, prices
// and signed amounts) and the in/out summary (per product and warehouse, the period's totals of
// each movement kind and the quantity on hand now).
//
//   source                      warehouse   type text       quantity          by partner
//   inbound  (BUSBILL 'RK')     CKNAME      "入库单"         + SPQTY           yes, + SPMONEY
//   outbound (BUSBILL 'CK')     CKNAME      "出库单"         - SPQTY (empty 0) yes, - SPMONEY
//   transfer, receiving side    INCK        "仓库调货单"     + SPQTY           no
//   transfer, sending side      OUTCK       "仓库调货单"     - SPQTY (empty 0) no
//   stock-take                  CKNAME      "仓库盘点单"     + SPQTY (gain/loss) no
//
// Headers are taken by their business date (both ends of the period included). The detail
// reports read every bill whatever its audit state and narrow by the audit option afterwards; the
// summary takes audited bills only.
//
// Every filter value and date is a bound parameter.
#include "data/driver/SelectQuery.h"
#include "data/queries/FilterMatch.h"

#include <QDate>
#include <QString>

namespace cl::inout {

// The audit-state option of the detail reports and the bill line reports.
enum class AuditFilter { Audited, Unaudited, All };

inline const QString InboundText = QStringLiteral("入库单");
inline const QString OutboundText = QStringLiteral("出库单");
inline const QString TransferText = QStringLiteral("仓库调货单");
inline const QString StockTakeText = QStringLiteral("仓库盘点单");

// What a movement report is narrowed to. Texts are compared trimmed and exactly; an empty one adds
// nothing. A partner or product name chosen in a selection window matches by its code; a typed
// one, and the other product texts, match the text on the line (the summary: on the stock row) or
// the master list's current one (queries/FilterMatch.h).
struct MovementFilter {
    QDate begin, end;
    QString spCode;
    queries::CodeOrText spName;
    QString spKg, spColor, spPinPai, spSn;
    QString warehouse;           // the movement's warehouse (the receiving or sending one for a transfer)
    QString billMan;             // detail and by-partner reports
    queries::CodeOrText partner; // by-partner report only
    AuditFilter audit = AuditFilter::Audited; // detail and by-partner reports
    bool fromTotals = false; // summary: read the day totals (queries/TotalsSource.h) if it can
};

// The detail: CKNAME, BILLCODE, DDATE, BILLMAN, STYPE, ISSH, SPQTY (signed), SPCODE, SPNAME,
// SPKG, SPDW, SPCOLOR, SPPINPAI, SPSN. No order is imposed.
db::Select detailQuery(const MovementFilter& filter);

// The detail by partner: CKNAME, BILLCODE, CUSCODE, CUSNAME, DBILLCODE, MYBILLCODE, DDATE,
// BILLMAN, STYPE, ISSH, SHMAN, SPQTY (signed), SPCODE, SPNAME, SPPRICE, JK, JKPRICE, SPMONEY
// (signed), SPNOTE, SPKG, SPDW, SPCOLOR, SPPINPAI, SPSN. No order is imposed.
db::Select detailByUnitQuery(const MovementFilter& filter);

// The summary: one row per product code and warehouse that had an audited movement in the period
// and has a stock row. The descriptive columns (SPNAME, SPKG, SPDW, SPCOLOR, SPPINPAI, SPSN) are
// the stock row's, and so are the text filters; code and warehouse narrow the movements
// themselves. Columns: SPCODE, SPNAME, SPKG, SPDW, SPCOLOR, SPPINPAI, SPSN, CKNAME, CKJHQTY,
// CKJHMONEY, SXCHQTY, SXCHMONEY, KCPDQTY, CKDBINQTY, CKDBINMONEY, CKDBOUTQTY, CKDBOUTMONEY,
// RKQTY (= CKJHQTY + CKDBINQTY + KCPDQTY), RKMONEY (= CKJHMONEY + CKDBINMONEY),
// CKQTY (= SXCHQTY + CKDBOUTQTY), CKMONEY (= SXCHMONEY + CKDBOUTMONEY), THISQTY (= RKQTY - CKQTY)
// and NOWQTY (the stock row's quantity). No order is imposed.
//
// The movements are grouped by (code, warehouse) alone and the texts joined afterwards: grouping
// by the wide text columns would list a product once per spelling on its lines (and count its
// stock as often), and sorts far more data. The code is grouped trimmed of trailing blanks and at
// the stock code's width, which compares and matches the stock row exactly as the line's code does.
db::Select summaryQuery(const MovementFilter& filter);

} // namespace cl::inout

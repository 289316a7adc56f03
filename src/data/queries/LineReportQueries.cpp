/*
 * Builds the SQL for the bill line reports and their captions. columnsOf fixes each kind's
 * columns, and lineReportQuery turns them into a select list of a./b. columns over the header,
 * line and product tables, adding one bound condition per filled filter member. When fromTotals is
 * set, footerFromTotals tries to build the footer from the day totals instead of the lines.
 * setFooter then maps its N, Q and M columns onto the report's SPQTY and SPMONEY positions. The
 * same filter must narrow the report and its footer alike, so the class and product rules are
 * repeated in both.
 */
#include "data/queries/LineReportQueries.h"

#include "data/bills/BillStore.h"
#include "data/queries/TotalsSource.h"

#include <QRegularExpression>

namespace cl::linereport {

namespace {

using Pairs = std::initializer_list<std::pair<const char*, const char*>>;

// Header pairs are flagged true and line pairs false, and all header columns come before all line
// columns. lineReportQuery prefixes by that flag and finds the footer's sum positions by index in
// this order.
QVector<ReportColumn> make(Pairs header, Pairs lines) {
    QVector<ReportColumn> out;
    for (const auto& p : header)
        out.append({QLatin1String(p.first), QString::fromUtf8(p.second), true});
    for (const auto& p : lines)
        out.append({QLatin1String(p.first), QString::fromUtf8(p.second), false});
    return out;
}

// Only these two kinds have partner, settlement type and outbound type columns, so the partner,
// MONEYTYPE and SHTYPE filters and the partner totals apply to them alone.
bool isBusiness(BillKind kind) {
    return kind == BillKind::Outbound || kind == BillKind::Inbound;
}

// A blank or all-space text adds no condition. Otherwise the trimmed text is bound under `param`,
// so each caller must pass a parameter name not used elsewhere in the same query.
void equalTo(db::Select& q, const QString& column, const QString& param, const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty()) return;
    q.where(column + QStringLiteral(" = :") + param, {{param, value}});
}

} // namespace

// Each list is built once, on the first call, and lives for the program's run, so callers may keep
// the returned reference.
const QVector<ReportColumn>& columnsOf(BillKind kind) {
    static const QVector<ReportColumn> outbound =
        make({{"BILLCODE", "单据编号"},     {"DDATE", "业务日期"},        {"BILLMAN", "经手人"},
              {"CUSCODE", "单位编码"},      {"CUSNAME", "单位名称"},      {"CUSADDR", "联系地址"},
              {"CUSPHONE", "联系电话"},     {"CUSMAN", "联系人"},         {"DBILLCODE", "订单号码"},
              {"BILLMONEY", "单据金额"},    {"BILLQTY", "单据数量"},      {"YHMONEY", "优惠金额"},
              {"YSMONEY", "应收金额"},      {"GETEDMONEY", "已收金额"},   {"BILLNOTE", "摘要说明"},
              {"ISSH", "审核状态"},         {"ISPRINT", "打印状态"},      {"OPERMAN", "操作员"},
              {"INPUTDATE", "录入时间"},    {"LASTDATE", "最后修改时间"}, {"FPCODE", "发票号码"},
              {"SHMAN", "审核人"},          {"MONEYTYPE", "结算方式"},    {"SHTYPE", "出库类型"},
              {"WLMONEY", "运输费用"},      {"BILLTYPE", "单据类型"},     {"ISOVER", "结算状态"},
              {"MYBILLCODE", "自定义单号"}, {"CARNO", "送货车号"}},
             {{"SPCODE", "商品编码"},
              {"SPNAME", "商品名称"},
              {"SPKG", "规格型号"},
              {"SPDW", "计量单位"},
              {"SPPINPAI", "品牌名称"},
              {"SPCOLOR", "商品颜色"},
              {"SPSN", "条形码"},
              {"SPPRICE", "单价"},
              {"SPQTY", "数量"},
              {"JK", "折扣"},
              {"JKPRICE", "折后价"},
              {"SPMONEY", "金额"},
              {"SH", "序号"},
              {"SPNOTE", "备注说明"},
              {"SPINPRICE", "成本价"}});
    static const QVector<ReportColumn> inbound =
        make({{"BILLCODE", "单据编码"},     {"DDATE", "业务日期"},        {"BILLMAN", "经手人"},
              {"CUSCODE", "单位编码"},      {"CUSNAME", "单位名称"},      {"CUSADDR", "联系地址"},
              {"CUSPHONE", "联系电话"},     {"CUSMAN", "联系人"},         {"DBILLCODE", "订单号码"},
              {"BILLMONEY", "单据金额"},    {"BILLQTY", "单据数量"},      {"YSMONEY", "应付金额"},
              {"GETEDMONEY", "已付金额"},   {"BILLNOTE", "摘要说明"},     {"ISSH", "审核状态"},
              {"ISPRINT", "打印状态"},      {"OPERMAN", "操作员"},        {"INPUTDATE", "录入时间"},
              {"LASTDATE", "最后修改时间"}, {"FPCODE", "发票号码"},       {"SHMAN", "审核人"},
              {"MONEYTYPE", "结算方式"},    {"SHTYPE", "入库类型"},       {"WLMONEY", "物流费用"},
              {"ISOVER", "结算状态"},       {"MYBILLCODE", "自定义单号"}, {"CARNO", "送货车号"},
              {"CKNAME", "仓库名称"},       {"YHMONEY", "优惠金额"}},
             {{"SPCODE", "商品编码"},
              {"SPNAME", "商品名称"},
              {"SPKG", "规格型号"},
              {"SPDW", "单位"},
              {"SPPINPAI", "品牌"},
              {"SPCOLOR", "颜色"},
              {"SPSN", "条形码"},
              {"SPPRICE", "单价"},
              {"SPQTY", "数量"},
              {"JK", "折扣"},
              {"JKPRICE", "折后价"},
              {"SPMONEY", "金额"},
              {"SH", "序号"},
              {"SPNOTE", "备注说明"}});
    // The stock-take lines carry system, counted and gain/loss quantities but no SPMONEY column,
    // so their reports never get an amount sum.
    static const QVector<ReportColumn> stockTake = make({{"BILLCODE", "单据编号"},
                                                         {"DDATE", "业务日期"},
                                                         {"BILLMAN", "经手人"},
                                                         {"BILLNOTE", "摘要说明"},
                                                         {"ISSH", "审核状态"},
                                                         {"ISPRINT", "打印状态"},
                                                         {"OPERMAN", "操作员"},
                                                         {"INPUTDATE", "录入时间"},
                                                         {"SHMAN", "审核人"},
                                                         {"LASTDATE", "最后修改时间"},
                                                         {"MYBILLCODE", "自定义单号"},
                                                         {"CKNAME", "仓库名称"}},
                                                        {{"SPCODE", "商品编码"},
                                                         {"SPNAME", "商品名称"},
                                                         {"SPKG", "规格型号"},
                                                         {"SPDW", "单位"},
                                                         {"SPPINPAI", "品牌"},
                                                         {"SPCOLOR", "颜色"},
                                                         {"SPSN", "条形码"},
                                                         {"SPSYSQTY", "系统库存"},
                                                         {"SPPDQTY", "实际盘点库存"},
                                                         {"SPQTY", "库存损溢"},
                                                         {"SH", "序号"},
                                                         {"SPNOTE", "备注说明"}});
    static const QVector<ReportColumn> transfer = make({{"BILLCODE", "单据编号"},
                                                        {"DDATE", "业务日期"},
                                                        {"BILLMAN", "经手人"},
                                                        {"BILLNOTE", "摘要说明"},
                                                        {"ISSH", "审核状态"},
                                                        {"ISPRINT", "打印状态"},
                                                        {"OPERMAN", "操作员"},
                                                        {"INPUTDATE", "录入时间"},
                                                        {"LASTDATE", "最后修改时间"},
                                                        {"SHMAN", "审核人"},
                                                        {"MYBILLCODE", "自定义单号"},
                                                        {"OUTCK", "调出仓库"},
                                                        {"INCK", "调入仓库"},
                                                        {"BILLMONEY", "单据金额"},
                                                        {"BILLQTY", "单据数量"}},
                                                       {{"SPCODE", "商品编码"},
                                                        {"SPNAME", "商品名称"},
                                                        {"SPKG", "规格型号"},
                                                        {"SPDW", "单位"},
                                                        {"SPPINPAI", "品牌"},
                                                        {"SPCOLOR", "颜色"},
                                                        {"SPSN", "条形码"},
                                                        {"SPPRICE", "单价"},
                                                        {"SPQTY", "数量"},
                                                        {"SPMONEY", "金额"},
                                                        {"SH", "序号"},
                                                        {"SPNOTE", "备注说明"}});
    // Transfer breaks out of the switch, so it and any value not listed here get the transfer
    // columns.
    switch (kind) {
    case BillKind::Outbound:
        return outbound;
    case BillKind::Inbound:
        return inbound;
    case BillKind::StockTake:
        return stockTake;
    case BillKind::Transfer:
        break;
    }
    return transfer;
}

// The text must start with optional blanks, one to nine digits, optional blanks and ")". For
// example, " 12 )Tools" gives 12, while "Tools(12)" and "1234567890)x" (ten digits) give none.
// Nine digits always fit in an int, so toInt cannot overflow.
std::optional<int> classIdOf(const QString& classText) {
    static const QRegularExpression idFirst(QStringLiteral("^\\s*(\\d{1,9})\\s*\\)"));
    const QRegularExpressionMatch m = idFirst.match(classText);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
}

namespace {

// The footer of a line report from the day totals: "N, Q, M" (line count, quantity and amount
// sums, NULL as over the lines when no line has a value), or none when the filter needs the
// lines (typed partner name, settlement or outbound type, product texts, both warehouses of a
// transfer, a transfer's or stock-take's handler, a value too long for the totals).
std::optional<db::Select> footerFromTotals(BillKind kind, const LineFilter& f) {
    const bool business = isBusiness(kind);
    // Name code and text are passed joined, so the name counts as set when either one is
    // non-empty.
    if (queries::needsLines(f.partner, {f.moneyType, f.shType, f.spName.code + f.spName.text, f.spKg,
                                        f.spPinPai, f.spColor, f.spSn}))
        return std::nullopt;
    // Only business bills pass a handler to the totals, so a handler on a transfer or stock-take
    // forces the lines.
    if (!business && !f.billMan.trimmed().isEmpty()) return std::nullopt;
    // A transfer starts as StockTake here and is overwritten in the transfer branch below.
    queries::TotalsFilter t;
    t.kind = kind == BillKind::Inbound    ? queries::LineKind::Inbound
             : kind == BillKind::Outbound ? queries::LineKind::Outbound
                                          : queries::LineKind::StockTake;
    t.warehouse = f.warehouse;
    // With only inCk set, or neither set, the totals are the receiving side (TransferIn) of inCk.
    // With only outCk set, they are the sending side of outCk. For example, inCk "A" and outCk ""
    // give TransferIn for "A".
    if (kind == BillKind::Transfer) {
        // Every transfer line counts once into its receiving and once out of its sending warehouse.
        if (!f.inCk.trimmed().isEmpty() && !f.outCk.trimmed().isEmpty()) return std::nullopt;
        t.kind = f.outCk.trimmed().isEmpty() ? queries::LineKind::TransferIn : queries::LineKind::TransferOut;
        t.warehouse = f.outCk.trimmed().isEmpty() ? f.inCk : f.outCk;
    }
    t.from = f.begin;
    t.to = f.end;
    // All leaves the totals' audit unset, matching the report, which adds no ISSH condition for
    // it.
    if (f.audit != inout::AuditFilter::All) t.audit = f.audit == inout::AuditFilter::Audited ? 1 : 0;
    // Only the partner's code reaches the totals, because a typed partner name has already made
    // this function return none.
    if (business) t.partner = f.partner.code;
    t.handler = f.billMan;
    t.product = f.spCode;
    // Per product: lines, quantity and amount with the counts of their values.
    const std::optional<db::Select> rows = queries::perProduct(t, QStringLiteral("SUM(t.LINES)"));
    // No grouping over the totals exists for this filter, so the caller keeps the line-based
    // footer.
    if (!rows) return std::nullopt;
    const db::Select& sums = *rows;
    // Per product first, so that the product list is looked up once per product: lines of a
    // product no longer listed are left out, as the report leaves them out.
    if (f.classText.trimmed().isEmpty()) return queries::footerOverProducts(sums);
    const std::optional<int> id = classIdOf(f.classText);
    // A class text without an ID matches no product, as it matches no line in lineReportQuery.
    if (!id) return queries::footerOverProducts(sums, QStringLiteral("1 = 0"));
    // The class is applied over the per-product sums, bound like the report's own iClassID
    // condition.
    return queries::footerOverProducts(sums, QStringLiteral("c.CLASSID = :iClassID"),
                                       {{QStringLiteral("iClassID"), *id}});
}

} // namespace

db::Select lineReportQuery(BillKind kind, const LineFilter& f) {
    const bills::BillTables t = bills::tablesOf(kind);
    QStringList cols;
    // The select list follows columnsOf(kind) exactly, so a column's index here equals its index
    // in columnsOf. The footer sums below depend on this.
    for (const ReportColumn& c : columnsOf(kind))
        cols << (c.header ? QStringLiteral("a.") : QStringLiteral("b.")) + c.field;
    db::Select q(cols.join(QStringLiteral(", ")), t.header + QStringLiteral(" a"));
    q.join(QStringLiteral("JOIN ") + t.lines + QStringLiteral(" b ON b.BILLCODE = a.BILLCODE"));
    // This inner join drops lines whose product is missing from ZLSPINFO. It also provides
    // c.CLASSID for the class filter.
    q.join(QStringLiteral("JOIN ZLSPINFO c ON c.SPCODE = b.SPCODE"));
    // The kind is narrowed by BILLTYPE only when tablesOf gives one for it.
    if (!t.billType.isEmpty())
        q.where(QStringLiteral("a.BILLTYPE = :sBillType"), {{QStringLiteral("sBillType"), t.billType}});
    // BETWEEN includes both the begin and the end date.
    q.where(QStringLiteral("a.DDATE BETWEEN :dBegin AND :dEnd"),
            {{QStringLiteral("dBegin"), f.begin}, {QStringLiteral("dEnd"), f.end}});
    if (isBusiness(kind)) {
        queries::wherePartner(q, QStringLiteral("a"), QStringLiteral("sCusName"), f.partner);
    }
    // The handler applies to every kind, unlike in the totals footer, which can serve it for
    // business bills only.
    equalTo(q, QStringLiteral("a.BILLMAN"), QStringLiteral("sBillMan"), f.billMan);
    if (isBusiness(kind)) {
        equalTo(q, QStringLiteral("a.MONEYTYPE"), QStringLiteral("sMoneyType"), f.moneyType);
        equalTo(q, QStringLiteral("a.SHTYPE"), QStringLiteral("sShType"), f.shType);
    }
    equalTo(q, QStringLiteral("b.SPCODE"), QStringLiteral("sSpCode"), f.spCode);
    queries::whereProductTexts(q, QStringLiteral("b"), f.spName, f.spKg, f.spPinPai, f.spColor, f.spSn);
    // A class text that names no ID adds "1 = 0", so the report is empty instead of unfiltered.
    if (!f.classText.trimmed().isEmpty()) {
        if (const std::optional<int> id = classIdOf(f.classText))
            q.where(QStringLiteral("c.CLASSID = :iClassID"), {{QStringLiteral("iClassID"), *id}});
        else
            q.where(QStringLiteral("1 = 0"));
    }
    // On transfers the two warehouses narrow independently and f.warehouse is ignored; every other
    // kind uses CKNAME.
    if (kind == BillKind::Transfer) {
        equalTo(q, QStringLiteral("a.INCK"), QStringLiteral("sInCk"), f.inCk);
        equalTo(q, QStringLiteral("a.OUTCK"), QStringLiteral("sOutCk"), f.outCk);
    } else {
        equalTo(q, QStringLiteral("a.CKNAME"), QStringLiteral("sCkName"), f.warehouse);
    }
    // All adds no condition, so audited and unaudited bills are both listed.
    if (f.audit == inout::AuditFilter::Audited)
        q.where(QStringLiteral("a.ISSH = TRUE"));
    else if (f.audit == inout::AuditFilter::Unaudited)
        q.where(QStringLiteral("a.ISSH = FALSE"));
    // When fromTotals is off, or footerFromTotals gives none, no footer is set here.
    if (f.fromTotals)
        if (const std::optional<db::Select> footer = footerFromTotals(kind, f)) {
            QHash<int, QString> sums;
            const QVector<ReportColumn>& columns = columnsOf(kind);
            // Header columns such as BILLQTY or BILLMONEY are skipped, so only line SPQTY gets Q
            // and only line SPMONEY gets M. For an outbound report, its 29 header columns put
            // SPQTY at index 37 and SPMONEY at 40, giving {37: Q, 40: M}.
            for (int i = 0; i < columns.size(); ++i) {
                if (columns[i].header) continue;
                if (columns[i].field == QLatin1String("SPQTY")) sums.insert(i, QStringLiteral("Q"));
                if (columns[i].field == QLatin1String("SPMONEY") && kind != BillKind::StockTake)
                    sums.insert(i, QStringLiteral("M"));
            }
            q.setFooter(*footer, QStringLiteral("N"), sums);
        }
    return q;
}

} // namespace cl::linereport

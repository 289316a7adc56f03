/*
 * Builds the register's header list and a bill's line list as db::Select statements, with table
 * names from tablesOf and every search value bound as a parameter. The searched column is accepted
 * only when it matches the register's field list.
 */
#include "data/bills/RegisterQueries.h"

#include "data/driver/FbDatabase.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"

#include <stdexcept>

namespace cl::bills {

namespace {

// Only outbound and inbound headers get YSMONEY/GETEDMONEY (NOGET) and the ISOVER filter.
bool hasPartnerMoney(BillKind kind) {
    return kind == BillKind::Outbound || kind == BillKind::Inbound;
}

// The allowed field as the register lists it (the list's spelling; compared without case).
QString checkedField(const QString& field, const QStringList& allowed) {
    // Example: " spname " against the entry "SpName " returns "SPNAME"; only the list's spelling
    // reaches the SQL text.
    const QString f = field.trimmed();
    for (const QString& a : allowed)
        if (a.trimmed().compare(f, Qt::CaseInsensitive) == 0) return a.trimmed().toUpper();
    throw std::invalid_argument(("无效的查询字段：" + f).toStdString());
}

} // namespace

db::Select registerQuery(BillKind kind, const RegisterCriteria& c, const QStringList& allowedFields) {
    const BillTables t = tablesOf(kind);
    db::Select q(hasPartnerMoney(kind) ? QStringLiteral("b.*, b.YSMONEY - b.GETEDMONEY AS NOGET")
                                       : QStringLiteral("b.*"),
                 t.header + QStringLiteral(" b"));
    // Outbound and inbound share one header table, so BILLTYPE separates them.
    if (!t.billType.isEmpty())
        q.where(QStringLiteral("b.BILLTYPE = :sBillType"), {{"sBillType", t.billType}});
    q.where(QStringLiteral("b.DDATE BETWEEN :dBegin AND :dEnd"), {{"dBegin", c.begin}, {"dEnd", c.end}});
    const QString value = c.fieldValue.trimmed();
    // Both a field name and a non-blank value are needed. With a blank value the field is not
    // checked at all, so even a name outside the list is not refused.
    if (!c.fieldName.trimmed().isEmpty() && !value.isEmpty()) {
        const QString field = QStringLiteral("b.") + checkedField(c.fieldName, allowedFields);
        // A value db::searchable rejects yields a condition matching no row instead of an error.
        if (!db::searchable(value))
            q.where(QStringLiteral("1=0"));
        else if (c.like)
            // Letters in either case; a date or amount column reads as the same text as before.
            q.where(db::caselessLike(field, QStringLiteral("sKey")), {{"sKey", db::containsPattern(value)}});
        else
            q.where(field + QStringLiteral(" = ") + db::searchParam(QStringLiteral("sKey")),
                    {{"sKey", value}});
    }
    // bsAll, bsOver and bsNotOver add no audit condition here.
    if (c.bs == TBillState::bsComfir)
        q.where(QStringLiteral("b.ISSH = TRUE"));
    else if (c.bs == TBillState::bsCancel)
        q.where(QStringLiteral("b.ISSH = FALSE"));
    // The settlement filter is ignored for transfers and stock-takes.
    if (hasPartnerMoney(kind)) {
        if (c.settlement == Settlement::Settled)
            q.where(QStringLiteral("b.ISOVER = TRUE"));
        else if (c.settlement == Settlement::Unsettled)
            q.where(QStringLiteral("b.ISOVER = FALSE"));
    }
    q.orderBy(QStringLiteral("b.BILLCODE ASC"));
    return q;
}

// `columns` goes into the statement text as given; only the bill number is bound, trimmed.
db::Select billLinesQuery(BillKind kind, const QString& billCode, const QString& columns) {
    const BillTables t = tablesOf(kind);
    db::Select q(columns, t.lines);
    q.where(QStringLiteral("BILLCODE = :sCode"), {{"sCode", billCode.trimmed()}});
    q.orderBy(QStringLiteral("SH ASC"));
    return q;
}

} // namespace cl::bills

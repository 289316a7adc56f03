/*
 * Reads a stored bill's stock shortfalls with one server-side block and turns them into
 * StockShortage values and operator text. shortagesSql builds the block for a bill kind: it reads
 * the header's issuing warehouse, sums the lines per product, joins that warehouse's stock rows
 * and returns only products whose stock is below the bill's total. billShortages binds the trimmed
 * bill code and the kind's bill type, runs the block on the connection's current unit of work and
 * collects the rows in order. shortageDetail formats one shortage.
 */
#include "data/bills/StockShortfall.h"

#include "core/NumberText.h"
#include "data/bills/BillStore.h"
#include "data/driver/FbDatabase.h"

namespace cl::bills {

namespace {

// A NULL column becomes a default Decimal rather than going through fromVariant.
Decimal decOf(const QVariant& v) {
    return v.isNull() ? Decimal() : Decimal::fromVariant(v);
}

// The issuing warehouse of the stored header, the bill's total per product in it, and the
// products whose stock row there holds less.
QString shortagesSql(BillKind kind) {
    const BillTables t = tablesOf(kind);
    const bool transfer = kind == BillKind::Transfer;
    // %1 and %2 are the issuing and receiving warehouse columns. A transfer reads OUTCK and INCK
    // and exits when they match. Other kinds compare CKNAME with a NULL, so W = R is never true
    // and only an empty warehouse exits. %4 adds the bill-type filter only when the kind names a
    // type. MIN(SH) is each product's first line, used both for the order and to fetch that line's
    // name. The inner JOIN drops products without a stock row in W, so they are never short.
    return QStringLiteral(
               "EXECUTE BLOCK (BC VARCHAR(1000) = :sCode, BT VARCHAR(10) = :sType)\n"
               "RETURNS (W VARCHAR(1000), K VARCHAR(1000), N VARCHAR(1000), S NUMERIC(18,4), "
               "Q NUMERIC(18,4))\n"
               "AS\n"
               "  DECLARE R VARCHAR(1000);\n"
               "  DECLARE F INTEGER;\n"
               "BEGIN\n"
               "  SELECT TRIM(%1), TRIM(%2) FROM %3 WHERE BILLCODE = :BC%4 INTO :W, :R;\n"
               "  IF (COALESCE(W, '') = '' OR W = R) THEN EXIT;\n"
               "  FOR SELECT G.K, G.F, G.Q, COALESCE(S.SPQTY, 0)\n"
               "      FROM (SELECT TRIM(L.SPCODE) AS K, MIN(L.SH) AS F, SUM(L.SPQTY) AS Q FROM %5 L\n"
               "            WHERE L.BILLCODE = :BC AND TRIM(L.SPCODE) <> '' AND L.SPQTY IS NOT NULL\n"
               "            GROUP BY 1) G\n"
               "      JOIN STOCKINFO S ON S.CKNAME = :W AND S.SPCODE = G.K\n"
               "      WHERE COALESCE(S.SPQTY, 0) < G.Q ORDER BY G.F\n"
               "      INTO :K, :F, :Q, :S DO\n"
               "  BEGIN\n"
               "    N = NULL;\n"
               "    SELECT TRIM(SPNAME) FROM %5 WHERE BILLCODE = :BC AND SH = :F INTO :N;\n"
               "    SUSPEND;\n"
               "  END\n"
               "END")
        .arg(transfer ? QStringLiteral("OUTCK") : QStringLiteral("CKNAME"),
             transfer ? QStringLiteral("INCK") : QStringLiteral("CAST(NULL AS VARCHAR(1))"), t.header,
             t.billType.isEmpty() ? QString() : QStringLiteral(" AND BILLTYPE = :BT"), t.lines);
}

} // namespace

// The message is fixed; the shortages are moved in and kept for the caller.
StockShortfall::StockShortfall(QVector<StockShortage> shortages)
    : std::runtime_error("出库数量大于库存数量"), m_shortages(std::move(shortages)) {}

bool issuesStock(BillKind kind) {
    return kind == BillKind::Outbound || kind == BillKind::Transfer;
}

QVector<StockShortage> billShortages(db::Connection& conn, BillKind kind, const QString& billCode) {
    QVector<StockShortage> out;
    // Kinds that issue nothing return an empty list without a request.
    if (!issuesStock(kind)) return out;
    db::Query q(conn);
    q.prepare(shortagesSql(kind));
    q.bindValue(QStringLiteral("sCode"), billCode.trimmed());
    // sType is bound even when empty; the block reads BT only when the filter was added.
    q.bindValue(QStringLiteral("sType"), tablesOf(kind).billType);
    q.exec();
    while (q.next()) {
        StockShortage s;
        // Columns follow the block's RETURNS order: W, K, N, S, Q.
        s.warehouse = q.value(0).toString();
        s.code = q.value(1).toString();
        s.name = q.value(2).toString();
        s.stock = decOf(q.value(3));
        s.quantity = decOf(q.value(4));
        out.append(s);
    }
    q.close();
    return out;
}

QString shortageDetail(const StockShortage& s, const QString& countFormat) {
    // Stock and bill total both pass through quantityText with the caller's format, so they print
    // alike.
    return QStringLiteral("商品名称：%1，当前库存：%2，本单出库数量：%3")
        .arg(s.name, quantityText(s.stock, countFormat), quantityText(s.quantity, countFormat));
}

} // namespace cl::bills

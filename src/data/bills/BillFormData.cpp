/*
 * Reads products, stock rows and active warehouse names for the bill window, and converts between
 * bill grid cells and the bill store's lines. productCells fills a new line from a picked or
 * scanned product, following the layout of each bill kind. storedLines reads the grid back
 * strictly: any number cell that holds no number throws. storedLineCells turns a stored line back
 * into the same cell layout. The header helpers read stored values leniently, while strictTotal
 * reads a total box strictly.
 */
#include "data/bills/BillFormData.h"

#include "core/LenientNumber.h"
#include "core/SysSet.h"
#include "data/driver/FbDatabase.h"
#include "data/driver/SelectQuery.h"

namespace cl::billform {

namespace {

// Shared by both product lookups, so that productFrom finds every column it reads.
const QString ProductColumns =
    QStringLiteral("SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPNOTE, SPINPRICE, SPOUTPRICE");

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString().trimmed();
}

// A present value goes through Decimal::fromVariant, so a stored value that is not a decimal
// throws DecimalError instead of being rounded.
std::optional<Decimal> decimalOrNone(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return Decimal::fromVariant(v);
}

// A null price stays nullopt, so that priceText later leaves that price cell blank rather than
// writing 0.
PickedProduct productFrom(const db::RowSet& rows, int r) {
    PickedProduct p;
    p.code = text(rows.value(r, "SPCODE"));
    p.name = text(rows.value(r, "SPNAME"));
    p.model = text(rows.value(r, "SPKG"));
    p.unit = text(rows.value(r, "SPDW"));
    p.barcode = text(rows.value(r, "SPSN"));
    p.brand = text(rows.value(r, "SPPINPAI"));
    p.color = text(rows.value(r, "SPCOLOR"));
    p.note = text(rows.value(r, "SPNOTE"));
    p.inPrice = decimalOrNone(rows.value(r, "SPINPRICE"));
    p.outPrice = decimalOrNone(rows.value(r, "SPOUTPRICE"));
    return p;
}

// A value as a number cell takes it: written out in full, so the cell holds it exactly.
QString valueText(Decimal value) {
    return BillLines::valueText(value);
}

QString priceText(const std::optional<Decimal>& price) {
    return price ? valueText(*price) : QString();
}

// A number cell's value for the store; a cell without one (blank, or text that is not a number)
// throws with a message naming the line and the column.
Decimal strictCell(const BillLines& lines, const BillLinesLayout& layout, int row, int column) {
    // The raw text is taken only for the message. The line number comes from lineNumber, not from
    // the grid row, and a column missing from the layout gives an empty title.
    const QString cell = lines.cell(row, column).trimmed();
    if (const std::optional<Decimal> d = lines.number(row, column)) return *d;
    throw DecimalError(QStringLiteral("第%1行“%2”的内容“%3”不是合法的数字")
                           .arg(lines.lineNumber(row))
                           .arg(layout.columns.value(column).title, cell));
}

} // namespace

// Several products can share a barcode, so all matches come back, ordered by code. Inactive
// products are left out, and no match gives an empty vector.
QVector<PickedProduct> productsByBarcode(db::Connection& conn, const QString& barcode) {
    const db::RowSet rows = db::Query::select(
        conn,
        QStringLiteral("SELECT %1 FROM ZLSPINFO WHERE SPSTATE=TRUE AND %2 ORDER BY SPCODE")
            .arg(ProductColumns, db::caselessEquals(QStringLiteral("SPSN"), QStringLiteral("sSN"))),
        {{"sSN", barcode.trimmed()}});
    QVector<PickedProduct> out;
    for (int r = 0; r < rows.rows.size(); ++r)
        out << productFrom(rows, r);
    return out;
}

std::optional<PickedProduct> productByCode(db::Connection& conn, const QString& code) {
    // The code as typed finds its product through the key's index; only a code that matches
    // none is sought again without regard to case (a scan of the list).
    const QVariantMap params{{"sCode", code.trimmed()}};
    db::RowSet rows = db::Query::select(
        conn, QStringLiteral("SELECT %1 FROM ZLSPINFO WHERE SPCODE=:sCode").arg(ProductColumns), params);
    if (rows.rows.isEmpty())
        rows = db::Query::select(
            conn,
            QStringLiteral("SELECT FIRST 1 %1 FROM ZLSPINFO WHERE %2 ORDER BY SPCODE")
                .arg(ProductColumns, db::caselessEquals(QStringLiteral("SPCODE"), QStringLiteral("sCode"))),
            params);
    // The fallback query has no SPSTATE condition, so an inactive product can still be found by
    // its code. When several codes differ only in case, ORDER BY SPCODE picks which one is
    // returned.
    if (rows.rows.isEmpty()) return std::nullopt;
    return productFrom(rows, 0);
}

StockAmounts stockOf(db::Connection& conn, const QString& warehouse, const QString& code) {
    const db::RowSet rows = db::Query::select(
        conn, QStringLiteral("SELECT SpQty, SpPrice FROM STOCKINFO WHERE CKNAME=:sName and SPCODE=:sCode"),
        {{"sName", warehouse.trimmed()}, {"sCode", code.trimmed()}});
    StockAmounts s;
    // When there is no stock row, or a value is null, the default Decimal is kept, giving the 0
    // and 0 the header promises.
    if (rows.rows.isEmpty()) return s;
    if (const auto q = decimalOrNone(rows.value(0, "SPQTY"))) s.qty = *q;
    if (const auto p = decimalOrNone(rows.value(0, "SPPRICE"))) s.price = *p;
    return s;
}

QStringList warehouseNames(db::Connection& conn) {
    const db::RowSet rows =
        db::Query::select(conn, QStringLiteral("SELECT CKName FROM ZlCKInfo where CKState=true"));
    QStringList out;
    for (int r = 0; r < rows.rows.size(); ++r)
        out << rows.value(r, "CKNAME").toString();
    return out;
}

QString billTypeOf(BillKind kind) {
    switch (kind) {
    case BillKind::Outbound:
        return QStringLiteral("CK");
    case BillKind::Inbound:
        return QStringLiteral("RK");
    case BillKind::Transfer:
        return QStringLiteral("DB");
    case BillKind::StockTake:
        return QStringLiteral("PD");
    }
    // Reached only for a value outside the four kinds; it gives an empty type.
    return {};
}

QMap<int, QString> productCells(BillKind kind, const PickedProduct& product, const StockAmounts& stock,
                                const SysSettings& settings, ProductSource source) {
    QMap<int, QString> c;
    c[1] = product.code;
    c[2] = product.name;
    c[3] = product.model;
    c[4] = product.unit;
    c[5] = product.barcode;
    c[6] = product.brand;
    c[7] = product.color;
    const bool scanned = source == ProductSource::Barcode;
    // The stock cost as stored (four places); the price format only shows it.
    const QString stockPrice = valueText(stock.price);
    switch (kind) {
    case BillKind::Outbound:
    case BillKind::Inbound: {
        const bool outbound = kind == BillKind::Outbound;
        // For example, an outbound line from the picker with iOutPriceInCos set takes the stock
        // cost, while the same product scanned takes its preset out price.
        const bool fromStock = !scanned && (outbound ? settings.iOutPriceInCos : settings.iInPriceInCos);
        c[8] = fromStock ? stockPrice : priceText(outbound ? product.outPrice : product.inPrice);
        c[9] = QStringLiteral("1");
        c[10] = QStringLiteral("1");
        // The amount cell starts as the price, because quantity and the discount column both start
        // at "1".
        c[11] = c[8].trimmed();
        c[13] = product.note;
        // The cost snapshot for an outbound line is the warehouse's stock cost; for an inbound
        // line it is the product's purchase price, which is blank when the product has none.
        c[14] = outbound ? stockPrice : priceText(product.inPrice);
        break;
    }
    case BillKind::Transfer:
        // Transfers follow the inbound setting whether the product was scanned or picked.
        c[8] = settings.iInPriceInCos ? stockPrice : priceText(product.inPrice);
        c[9] = QStringLiteral("1");
        c[11] = product.note;
        break;
    case BillKind::StockTake:
        c[8] = valueText(stock.qty);
        c[9] = QString();
        c[10] = QString();
        c[11] = product.note;
        break;
    }
    return c;
}

QVector<bills::BillLine> storedLines(BillKind kind, const BillLines& lines) {
    const BillLinesLayout layout = BillLinesLayout::forKind(kind);
    QVector<bills::BillLine> out;
    // Only rows whose saved-key cells are filled become lines, so blank or half-filled rows in the
    // grid are skipped without error.
    for (int row : lines.rowsWith(layout.savedKey())) {
        bills::BillLine l;
        l.sh = lines.lineNumber(row);
        const auto t = [&](int column) { return lines.cell(row, column).trimmed(); };
        // Every cell read through num must hold a number, so a single bad cell stops the whole
        // conversion.
        const auto num = [&](int column) { return strictCell(lines, layout, row, column); };
        l.spCode = t(1);
        l.spName = t(2);
        l.spKg = t(3);
        l.spDw = t(4);
        l.spSn = t(5);
        l.spPinPai = t(6);
        l.spColor = t(7);
        switch (kind) {
        case BillKind::Outbound:
        case BillKind::Inbound: {
            l.spPrice = num(8);
            l.spQty = num(9);
            l.jk = num(10);
            l.jkPrice = num(11);
            l.spMoney = num(12);
            l.spNote = t(13);
            // The cost snapshot is the program's own hidden cell: a product without a purchase
            // price leaves it blank, which counts as 0 rather than blocking the save.
            l.spInPrice = lines.numberOrZero(row, 14);
            // The cost amount is worked out here rather than read from a cell: quantity 3 at cost
            // 2.5 gives 7.5.
            l.spInMoney = l.spQty * l.spInPrice;
            break;
        }
        case BillKind::Transfer:
            l.spPrice = num(8);
            l.spQty = num(9);
            l.spMoney = num(10);
            l.spNote = t(11);
            break;
        case BillKind::StockTake:
            // The stock-take's system and counted quantities have no fields of their own on
            // BillLine, so they travel in `extra` under their column names; column 10 is stored as
            // spQty.
            l.extra.insert(QStringLiteral("SPSYSQTY"), QVariant::fromValue(num(8)));
            l.extra.insert(QStringLiteral("SPPDQTY"), QVariant::fromValue(num(9)));
            l.spQty = num(10);
            l.spNote = t(11);
            break;
        }
        out << l;
    }
    return out;
}

} // namespace cl::billform

namespace cl::billform {

// The reverse of storedLines, using the same column numbers for each kind, so an edited bill that
// is saved again reads back the same values.
QMap<int, QString> storedLineCells(BillKind kind, const bills::BillLine& l) {
    QMap<int, QString> c;
    c[0] = QString::number(l.sh);
    c[1] = l.spCode.trimmed();
    c[2] = l.spName.trimmed();
    c[3] = l.spKg.trimmed();
    c[4] = l.spDw.trimmed();
    c[5] = l.spSn.trimmed();
    c[6] = l.spPinPai.trimmed();
    c[7] = l.spColor.trimmed();
    const auto extra = [&](const char* name) {
        const QVariant v = l.extra.value(QLatin1String(name));
        // A stock-take line without these extra values shows 0 instead of failing.
        return v.isNull() || !v.isValid() ? Decimal() : Decimal::fromVariant(v);
    };
    switch (kind) {
    case BillKind::Outbound:
    case BillKind::Inbound:
        c[8] = valueText(l.spPrice);
        c[9] = valueText(l.spQty);
        c[10] = valueText(l.jk);
        c[11] = valueText(l.jkPrice);
        c[12] = valueText(l.spMoney);
        c[13] = l.spNote;
        c[14] = valueText(l.spInPrice);
        break;
    case BillKind::Transfer:
        c[8] = valueText(l.spPrice);
        c[9] = valueText(l.spQty);
        c[10] = valueText(l.spMoney);
        c[11] = l.spNote;
        break;
    case BillKind::StockTake:
        c[8] = valueText(extra("SPSYSQTY"));
        c[9] = valueText(extra("SPPDQTY"));
        c[10] = valueText(l.spQty);
        c[11] = l.spNote;
        break;
    }
    return c;
}

} // namespace cl::billform

namespace cl::billform {

QString textValue(const QVariantMap& header, const char* column) {
    return header.value(QLatin1String(column)).toString().trimmed();
}

// A value that fromVariant rejects is not refused; its text form goes through lenientDecimal. A
// missing or null value gives the default Decimal.
Decimal decimalValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    try {
        return Decimal::fromVariant(v);
    } catch (const DecimalError&) {
        return lenientDecimal(v.toString());
    }
}

Decimal strictTotal(const QString& text, const QString& label) {
    // Only the trimmed text is parsed, but the message quotes the text exactly as the box holds
    // it.
    const std::optional<Decimal> d = Decimal::parse(text.trimmed());
    if (!d)
        throw DecimalError(QStringLiteral("“") + text + QStringLiteral("”不是有效的数值（") + label +
                           QStringLiteral("）"));
    return *d;
}

} // namespace cl::billform

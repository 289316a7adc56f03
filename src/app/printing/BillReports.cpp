/*
 * Builds what printing a bill needs: a built-in template for each bill kind, the stored template
 * chosen for a kind, and the master and detail data of one bill, which layoutBill joins into a
 * Layout. Templates are kept in a ReportStore under an integer report kind that reportKindOf
 * derives from the BillKind. loadKindTemplate first calls ensureDefaultTemplate, so a kind with
 * nothing stored gets its built-in template before one is picked. The transfer and stock-take
 * forms are edited copies of the outbound form, whose objects are found by name and whose table
 * cells are found by index.
 */
#include "app/printing/BillReports.h"

#include "data/ReportStore.h"
#include "data/bills/BillStore.h"
#include "report/DefaultTemplates.h"
#include "report/ReportFile.h"

namespace cl::printing {

using namespace cl::report;

// Maps a bill kind to the report kind its templates are stored under. A value outside the four
// cases falls through the switch to the outbound kind.
int reportKindOf(BillKind kind) {
    switch (kind) {
    case BillKind::Outbound:
        return reportkind::Outbound;
    case BillKind::Inbound:
        return reportkind::Inbound;
    case BillKind::Transfer:
        return reportkind::Transfer;
    case BillKind::StockTake:
        return reportkind::StockTake;
    }
    return reportkind::Outbound;
}

namespace {

// Searches each band's objects in band order and returns the first object with that name, or
// nullptr when none has it. The pointer points into the template's vectors, so it is good only
// until they change.
ReportObject* named(ReportTemplate& t, const QString& name) {
    for (Band& b : t.bands)
        for (ReportObject& o : b.objects)
            if (o.name == name) return &o;
    return nullptr;
}

// Returns the first band of the given type, or nullptr when the template has none.
Band* bandOf(ReportTemplate& t, BandType type) {
    for (Band& b : t.bands)
        if (b.type == type) return &b;
    return nullptr;
}

// Walks each band from the back so that removing an object does not shift the indices still to be
// visited. Every object whose name is in the list is removed.
void removeNamed(ReportTemplate& t, const QStringList& names) {
    for (Band& b : t.bands)
        for (int i = b.objects.size() - 1; i >= 0; --i)
            if (names.contains(b.objects[i].name)) b.objects.remove(i);
}

// Replaces the caption and field of a table column (its index in the column header band).
void setColumn(ReportTemplate& t, int index, const QString& caption, const QString& field) {
    // The index must name the same column in both the header band and the data band, so the cells
    // of the two bands must stay in matching order.
    bandOf(t, BandType::DetailHeader)->objects[index].text = caption;
    bandOf(t, BandType::DetailData)->objects[index].text = field;
}

// The transfer and stock-take forms: the outbound form with the warehouses in place of the
// partner and, for a stock-take, the book, counted and difference quantities in place of the
// quantity, price and amount.
ReportTemplate warehouseForm(bool transfer) {
    // The lookups below expect the outbound form to have objects named title, partner, phone,
    // warehouse, sign_partner and note, and to have header, data and footer bands.
    ReportTemplate t = DefaultBillTemplate(BillForm::Outbound);
    t.name = transfer ? QStringLiteral("调拨单") : QStringLiteral("盘点单");
    named(t, QStringLiteral("title"))->text =
        transfer ? QStringLiteral("调  拨  单") : QStringLiteral("盘  点  单");
    named(t, QStringLiteral("partner"))->text =
        transfer ? QStringLiteral("调出仓库：[主表.OUTCK]      调入仓库：[主表.INCK]")
                 : QStringLiteral("盘点仓库：[主表.CKNAME]");
    named(t, QStringLiteral("phone"))->text = QStringLiteral("自编单号：[主表.MYBILLCODE]");
    named(t, QStringLiteral("warehouse"))->text = QStringLiteral("制单人：[主表.OPERMAN]");
    ReportObject* sign = named(t, QStringLiteral("sign_partner"));
    sign->text = transfer ? QStringLiteral("收货人签字：") : QStringLiteral("盘点人签字：");
    if (!transfer) {
        // Columns 5, 6 and 7 take the detail fields SPSYSQTY, SPPDQTY and SPQTY in place. The
        // header and data cells change together, so they stay aligned by position.
        setColumn(t, 5, QStringLiteral("账面数量"), QStringLiteral("[从表.SPSYSQTY|#,##0.##]"));
        setColumn(t, 6, QStringLiteral("盘点数量"), QStringLiteral("[从表.SPPDQTY|#,##0.##]"));
        setColumn(t, 7, QStringLiteral("盈亏数量"), QStringLiteral("[从表.SPQTY|#,##0.##]"));
        Band* totals = bandOf(t, BandType::DetailFooter);
        // Footer cells 1 to 3 hold the sums of the three quantity columns, and the counted sum is
        // set bold.
        totals->objects[1].text = QStringLiteral("[SUM(从表.SPSYSQTY)|#,##0.##]");
        totals->objects[2].text = QStringLiteral("[SUM(从表.SPPDQTY)|#,##0.##]");
        totals->objects[2].font.bold = true;
        totals->objects[3].text = QStringLiteral("[SUM(从表.SPQTY)|#,##0.##]");
        // No amounts on a stock-take: the note takes the capitals' row.
        removeNamed(t, {QStringLiteral("capitals_caption"), QStringLiteral("capitals")});
        named(t, QStringLiteral("note_caption"))->y = 0;
        named(t, QStringLiteral("note"))->y = 0;
    }
    return t;
}

// Wraps a Decimal in a QVariant as its own type. It is used for every price, quantity and amount
// cell of the detail rows.
QVariant dec(const Decimal& d) {
    return QVariant::fromValue(d);
}

} // namespace

// Outbound and inbound use the built-in bill forms as they are, while transfer and stock-take
// build theirs from the outbound form. An unknown kind gives the outbound form.
ReportTemplate defaultBillTemplate(BillKind kind) {
    switch (kind) {
    case BillKind::Outbound:
        return DefaultBillTemplate(BillForm::Outbound);
    case BillKind::Inbound:
        return DefaultBillTemplate(BillForm::Inbound);
    case BillKind::Transfer:
        return warehouseForm(true);
    case BillKind::StockTake:
        return warehouseForm(false);
    }
    return DefaultBillTemplate(BillForm::Outbound);
}

// Adds the built-in template only when the store holds no template of this kind at all, and
// returns true only when it added one.
bool ensureDefaultTemplate(db::Connection& conn, BillKind kind) {
    ReportStore store(conn);
    const int rk = reportKindOf(kind);
    if (store.hasAny(rk)) return false;
    const ReportTemplate t = defaultBillTemplate(kind);
    QString name = t.name;
    // When the name is taken, it first tries the default suffix and then numbered suffixes from 2
    // upward. For example, if both the plain name and the suffixed name exist, the numbered suffix
    // 2 is tried next, then 3, and so on.
    if (store.exists(name)) name += QStringLiteral(" (默认)");
    for (int n = 2; store.exists(name); ++n)
        name = t.name + QStringLiteral(" (默认%1)").arg(n);
    store.add(rk, name, SaveTemplate(t), 1, true);
    return true;
}

// Fills *data only when the bill loads; otherwise it returns false and leaves *data untouched. The
// master table gets a single row with one column per header key, in the header map's iteration
// order.
bool billReportData(Tdm& dm, const CompanyInfo& company, BillKind kind, const QString& billCode,
                    ReportData* data) {
    bills::BillStore store(dm);
    bills::Bill bill;
    if (!store.load(kind, billCode, bill)) return false;
    ReportData d;
    QVector<QVariant> head;
    for (auto it = bill.header.constBegin(); it != bill.header.constEnd(); ++it) {
        d.master.columns << it.key();
        head << it.value();
    }
    d.master.addRow(head);

    // Only outbound and inbound bills carry the four cost columns.
    const bool bus = kind == BillKind::Outbound || kind == BillKind::Inbound;
    d.detail.columns = QStringList{"SH",       "SPCODE",  "SPNAME", "SPKG",    "SPDW",  "SPSN",
                                   "SPPINPAI", "SPCOLOR", "SPNOTE", "SPPRICE", "SPQTY", "SPMONEY"};
    if (bus) d.detail.columns << QStringList{"JK", "JKPRICE", "SPINPRICE", "SPINMONEY"};
    // Extra line fields become extra columns. Each key is added once, in the order first met
    // across the lines, and keys that repeat a fixed column are skipped. A line without a key gets
    // the map's default value for it.
    QStringList extra;
    for (const bills::BillLine& l : bill.lines)
        for (auto it = l.extra.constBegin(); it != l.extra.constEnd(); ++it)
            if (!extra.contains(it.key()) && !d.detail.columns.contains(it.key())) extra << it.key();
    d.detail.columns << extra;
    for (const bills::BillLine& l : bill.lines) {
        // The values must follow the column list exactly: the twelve fixed values, then the four
        // cost values when bus is set, then the extras.
        QVector<QVariant> r{l.sh,       l.spCode,  l.spName, l.spKg,         l.spDw,       l.spSn,
                            l.spPinPai, l.spColor, l.spNote, dec(l.spPrice), dec(l.spQty), dec(l.spMoney)};
        if (bus) r << dec(l.jk) << dec(l.jkPrice) << dec(l.spInPrice) << dec(l.spInMoney);
        for (const QString& c : extra)
            r << l.extra.value(c);
        d.detail.addRow(r);
    }

    const QMap<QString, QString> fields{
        {QStringLiteral("CompanyName"), company.name},   {QStringLiteral("CompanyAddr"), company.addr},
        {QStringLiteral("CompanyPhone"), company.phone}, {QStringLiteral("CompanyFax"), company.fax},
        {QStringLiteral("CompanyMan"), company.man},     {QStringLiteral("CompanyEMail"), company.email},
        {QStringLiteral("CompanyURL"), company.url},     {QStringLiteral("CompanyNote"), company.note},
        {QStringLiteral("CompanyYB"), company.yb}};
    // The bill's DDATE is used as both ends of the standard date range. A missing or non-date
    // value gives an invalid QDate.
    const QDate date = bill.header.value(QStringLiteral("DDATE")).toDate();
    d.setStandardVariables(date, date, fields);
    // Depot ids are narrowed to int and resolved through dm, which the lambda captures by
    // reference. The ReportData must therefore not be used after dm is gone.
    d.depotName = [&dm](qint64 id) { return dm.GetDepotName(int(id)); };
    *data = d;
    return true;
}

// A blank name picks the first entry that store.list returns for the kind. A given name is loaded
// by name alone, without checking its kind. error must not be null.
bool loadKindTemplate(db::Connection& conn, BillKind kind, const QString& name, ReportTemplate* out,
                      QString* error) {
    // Seeds the built-in template first, so a kind with nothing stored has an entry before the
    // list is read.
    ensureDefaultTemplate(conn, kind);
    ReportStore store(conn);
    QString chosen = name.trimmed();
    if (chosen.isEmpty()) {
        const QVector<ReportEntry> visible = store.list(reportKindOf(kind), false);
        if (visible.isEmpty()) {
            *error = NoTemplateText;
            return false;
        }
        chosen = visible.first().name;
    }
    QByteArray bytes;
    if (!store.load(chosen, &bytes)) {
        *error = QStringLiteral("没有报表格式“%1”").arg(chosen);
        return false;
    }
    return LoadTemplate(bytes, out, error);
}

bool layoutBill(Tdm& dm, const CompanyInfo& company, BillKind kind, const QString& billCode,
                const QString& templateName, Layout* layout, QString* error) {
    ReportData data;
    // The data is built before the template is loaded, so a missing bill reports BillMissingText
    // even when the template would also fail.
    if (!billReportData(dm, company, kind, billCode, &data)) {
        *error = BillMissingText;
        return false;
    }
    ReportTemplate t;
    if (!loadKindTemplate(dm.conn(), kind, templateName, &t, error)) return false;
    *layout = LayoutReport(t, data);
    return true;
}

void markPrinted(Tdm& dm, BillKind kind, const QString& billCode) {
    try {
        // Only std::exception is caught here; any other exception still propagates.
        bills::BillStore(dm).setPrinted(kind, billCode);
    } catch (const std::exception&) {
        // The bill was printed; a flag that could not be set is not worth an error box.
    }
}

} // namespace cl::printing

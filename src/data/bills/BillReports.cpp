/*
 * Builds printable report data from a stored bill and lays it out with a template of the bill's
 * report kind. billReportData loads the bill through BillStore. It turns the header into a one-row
 * master table and the lines into detail rows, then adds the standard variables, the company
 * fields, a depot-name lookup and the number places. loadKindTemplate seeds the kind's default
 * template before picking one by name, or else the first visible one. layoutBill chains the two
 * and turns layout errors into one error text, and markPrinted sets the printed flag afterwards.
 */
#include "data/bills/BillReports.h"

#include "data/sets/DefaultReports.h"
#include "data/stores/ReportStore.h"
#include "data/bills/BillStore.h"
#include "report/DefaultTemplates.h"
#include "report/ReportFile.h"

namespace cl::printing {

using namespace cl::report;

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
    // Reached only when kind holds a value outside the four enumerators; such a value falls back
    // to the outbound report kind.
    return reportkind::Outbound;
}

namespace {

QVariant dec(const Decimal& d) {
    return QVariant::fromValue(d);
}

} // namespace

ReportTemplate defaultBillTemplate(BillKind kind) {
    switch (kind) {
    case BillKind::Outbound:
        return DefaultBillTemplate(BillForm::Outbound);
    case BillKind::Inbound:
        return DefaultBillTemplate(BillForm::Inbound);
    case BillKind::Transfer:
        return DefaultBillTemplate(BillForm::Transfer);
    case BillKind::StockTake:
        return DefaultBillTemplate(BillForm::StockTake);
    }
    // Same fallback as reportKindOf: an out-of-range kind gets the outbound template.
    return DefaultBillTemplate(BillForm::Outbound);
}

bool ensureDefaultTemplate(db::Connection& conn, BillKind kind) {
    // The seeding's count becomes the flag: true only when at least one template was written.
    return seedDefaultReports(conn, reportKindOf(kind)) > 0;
}

NumberPlaces numberPlaces(const Tdm& dm) {
    return NumberPlaces::fromFormats(dm.priceFormat(), dm.countFormat(), dm.moneyFormat());
}

QMap<QString, QString> companyFields(const CompanyInfo& company) {
    return {{QStringLiteral("CompanyName"), company.name},   {QStringLiteral("CompanyAddr"), company.addr},
            {QStringLiteral("CompanyPhone"), company.phone}, {QStringLiteral("CompanyFax"), company.fax},
            {QStringLiteral("CompanyMan"), company.man},     {QStringLiteral("CompanyEMail"), company.email},
            {QStringLiteral("CompanyURL"), company.url},     {QStringLiteral("CompanyNote"), company.note},
            {QStringLiteral("CompanyYB"), company.yb}};
}

bool billReportData(Tdm& dm, const CompanyInfo& company, BillKind kind, const QString& billCode,
                    ReportData* data) {
    bills::BillStore store(dm);
    bills::Bill bill;
    if (!store.load(kind, billCode, bill)) return false;
    ReportData d;
    QVector<QVariant> head;
    // Names and values are collected in one pass, so master column i always matches value i of the
    // single master row.
    for (auto it = bill.header.constBegin(); it != bill.header.constEnd(); ++it) {
        d.master.columns << it.key();
        head << it.value();
    }
    d.master.addRow(head);

    // Only outbound and inbound bills carry the JK and purchase-price columns, here and in every
    // detail row built below.
    const bool bus = kind == BillKind::Outbound || kind == BillKind::Inbound;
    d.detail.columns = QStringList{"SH",       "SPCODE",  "SPNAME", "SPKG",    "SPDW",  "SPSN",
                                   "SPPINPAI", "SPCOLOR", "SPNOTE", "SPPRICE", "SPQTY", "SPMONEY"};
    if (bus) d.detail.columns << QStringList{"JK", "JKPRICE", "SPINPRICE", "SPINMONEY"};
    QStringList extra;
    for (const bills::BillLine& l : bill.lines)
        for (auto it = l.extra.constBegin(); it != l.extra.constEnd(); ++it)
            if (!extra.contains(it.key()) && !d.detail.columns.contains(it.key())) extra << it.key();
    d.detail.columns << extra;
    for (const bills::BillLine& l : bill.lines) {
        // The value order must match the column list built above, or values land under the wrong
        // field names.
        QVector<QVariant> r{l.sh,       l.spCode,  l.spName, l.spKg,         l.spDw,       l.spSn,
                            l.spPinPai, l.spColor, l.spNote, dec(l.spPrice), dec(l.spQty), dec(l.spMoney)};
        if (bus) r << dec(l.jk) << dec(l.jkPrice) << dec(l.spInPrice) << dec(l.spInMoney);
        for (const QString& c : extra)
            r << l.extra.value(c);
        d.detail.addRow(r);
    }

    // DDATE serves as both dates of the standard variables; a header without it gives an invalid
    // QDate.
    const QDate date = bill.header.value(QStringLiteral("DDATE")).toDate();
    d.setStandardVariables(date, date, companyFields(company));
    // The lambda captures dm by reference, so the report data must not be used after dm is gone.
    d.depotName = [&dm](qint64 id) { return dm.GetDepotName(int(id)); };
    d.places = numberPlaces(dm);
    *data = d;
    return true;
}

bool loadKindTemplate(db::Connection& conn, BillKind kind, const QString& name, ReportTemplate* out,
                      QString* error) {
    // Seeding runs first and its result is ignored, so a kind without any template gets its
    // default before the list is read.
    ensureDefaultTemplate(conn, kind);
    ReportStore store(conn);
    QString chosen = name.trimmed();
    if (chosen.isEmpty()) {
        // With no name given, the first entry of the kind's visible list is used; an empty list
        // ends with NoTemplateText.
        const QVector<ReportEntry> visible = store.list(reportKindOf(kind), false);
        if (visible.isEmpty()) {
            *error = NoTemplateText;
            return false;
        }
        chosen = visible.first().name;
    }
    QByteArray bytes;
    // The chosen template is looked up by its name alone.
    if (!store.load(chosen, &bytes)) {
        *error = QStringLiteral("没有报表格式“%1”").arg(chosen);
        return false;
    }
    return LoadTemplate(bytes, out, error);
}

bool layoutBill(Tdm& dm, const CompanyInfo& company, BillKind kind, const QString& billCode,
                const QString& templateName, Layout* layout, QString* error) {
    ReportData data;
    // Any false from billReportData is reported as the bill missing.
    if (!billReportData(dm, company, kind, billCode, &data)) {
        *error = BillMissingText;
        return false;
    }
    ReportTemplate t;
    if (!loadKindTemplate(dm.conn(), kind, templateName, &t, error)) return false;
    *layout = LayoutReport(t, data);
    // On expression errors the layout is still stored in *layout, and the error text is returned
    // alongside it.
    if (!layout->errors.isEmpty()) {
        *error = layout->errorText();
        return false;
    }
    return true;
}

void markPrinted(Tdm& dm, BillKind kind, const QString& billCode) {
    // The setPrinted result is also ignored, so a bill with no matching row passes silently too.
    try {
        bills::BillStore(dm).setPrinted(kind, billCode);
    } catch (const std::exception&) {
        // The bill was printed; a flag that could not be set is not worth an error box.
    }
}

} // namespace cl::printing

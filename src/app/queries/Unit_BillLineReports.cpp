/*
 * Implements the four bill line report pages on one base. The base constructor takes names, the
 * caption table and the first screen from a Texts record. Each member's constructor then calls
 * start, which adds the kind's filters to the panel and runs StartQueryPage. RefreshRecord turns
 * the panel into a LineFilter and passes the kind's statement to OpenQuery. InitGridColumns layers
 * captions, sets footer sums and places the first screen. ViewRecord reads the current row's bill
 * number and opens that bill in the member's bill window, created through makeBillForm.
 */
#include "app/queries/Unit_BillLineReports.h"

#include "app/bills/Unit_CKDBBill.h"
#include "app/bills/Unit_CKJHBill.h"
#include "app/bills/Unit_KCPDBill.h"
#include "app/bills/Unit_SXCHBill.h"
#include "app/forms/base/GridSupport.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "data/stores/TypeLists.h"
#include "data/totals/MovementTotals.h"
#include "ui/DataGrid.h"

#include <QDateEdit>
#include <QToolButton>
#include <memory>

using cl::BillKind;

// Captions, the error prefix and the no-row text are read as UTF-8; the object name, module and
// flag as Latin-1.
TfrmBillLineReport::TfrmBillLineReport(BillKind kind, const Texts& t, QWidget* parent)
    : TfrmBaseQueryLeftManager(parent), m_kind(kind), m_errorPrefix(QString::fromUtf8(t.errorPrefix)),
      m_noRow(QString::fromUtf8(t.noRow)) {
    setObjectName(QLatin1String(t.objectName));
    setWindowTitle(QString::fromUtf8(t.caption));
    setModuleName(QLatin1String(t.module));
    setCaptionTable(QStringLiteral("BUSBILL"), QLatin1String(t.flag));
    // "打印" is hidden and disabled, so PrintRecord stays the empty base version and is never
    // reached from the bar.
    btnPrint->setVisible(false);
    btnPrint->setEnabled(false);
    setFirstScreen(firstScreenOf(kind));
}

QVector<TfrmBaseQueryManager::FirstScreenColumn> TfrmBillLineReport::firstScreenOf(BillKind kind) {
    // The bill (its number holds the date), who or where, and the line: product, quantities and
    // money; the other header fields follow.
    switch (kind) {
    // Outbound and inbound share one list: the partner column CUSNAME stands second, and price and
    // money close the first screen.
    case BillKind::Outbound:
    case BillKind::Inbound:
        return {{"BILLCODE", 120}, {"CUSNAME", 100}, {"SPCODE", 80}, {"SPNAME", 130},
                {"SPQTY", 80},     {"SPPRICE", 80},  {"SPMONEY", 90}};
    // Stock take shows the warehouse, then the system quantity, the counted quantity and the line
    // quantity.
    case BillKind::StockTake:
        return {{"BILLCODE", 120}, {"CKNAME", 80},  {"SPCODE", 80}, {"SPNAME", 130},
                {"SPSYSQTY", 80},  {"SPPDQTY", 80}, {"SPQTY", 80}};
    // Transfer leaves the switch and takes the final list, which also serves any kind not listed.
    case BillKind::Transfer:
        break;
    }
    return {{"BILLCODE", 120}, {"OUTCK", 80}, {"INCK", 80},   {"SPCODE", 80},
            {"SPNAME", 130},   {"SPQTY", 80}, {"SPMONEY", 90}};
}

void TfrmBillLineReport::start(const QDate& today) {
    using cl::TypeKind;
    using cl::queries::ProductField;
    // Only outbound and inbound bills get a partner, settlement and inbound/outbound type filter;
    // the partner filter's caption depends on the direction.
    const bool business = m_kind == BillKind::Outbound || m_kind == BillKind::Inbound;
    if (business)
        m_panel.addPartnerFilter(QStringLiteral("Unit"), m_kind == BillKind::Outbound
                                                             ? QStringLiteral("单位名称")
                                                             : QStringLiteral("对方单位"));
    m_panel.addEmployeeFilter(QStringLiteral("Man"), QStringLiteral("经  手 人"));
    if (business) {
        m_panel.addTypeFilter(QStringLiteral("MoneyType"), QStringLiteral("结算方式"),
                              int(TypeKind::Settlement));
        if (m_kind == BillKind::Outbound)
            m_panel.addTypeFilter(QStringLiteral("ShType"), QStringLiteral("出库类型"),
                                  int(TypeKind::OutboundType));
        else
            m_panel.addTypeFilter(QStringLiteral("ShType"), QStringLiteral("入库类型"),
                                  int(TypeKind::InboundType));
    }
    m_panel.addProductFilter(QStringLiteral("SpCode"), QStringLiteral("货品编码"), ProductField::Code);
    m_panel.addProductFilter(QStringLiteral("SpName"), QStringLiteral("货品名称"), ProductField::Name);
    m_panel.addTypeFilter(QStringLiteral("kg"), QStringLiteral("货品规格"), int(TypeKind::Model));
    m_panel.addTypeFilter(QStringLiteral("PinPai"), QStringLiteral("品牌名称"), int(TypeKind::Brand));
    m_panel.addTypeFilter(QStringLiteral("Color"), QStringLiteral("颜色名称"), int(TypeKind::Color));
    m_panel.addProductFilter(QStringLiteral("Sn"), QStringLiteral("条形码"), ProductField::Barcode);
    m_panel.addClassFilter(QStringLiteral("Class"), QStringLiteral("商品类别"));
    // A transfer has two warehouses, so it gets the in and out filters instead of the single "CK"
    // filter.
    if (m_kind == BillKind::Transfer) {
        m_panel.addWarehouseFilter(QStringLiteral("InCK"), QStringLiteral("调入仓库"));
        m_panel.addWarehouseFilter(QStringLiteral("OutCK"), QStringLiteral("调出仓库"));
    } else {
        m_panel.addWarehouseFilter(QStringLiteral("CK"), QStringLiteral("仓库名称"));
    }
    m_panel.addAuditOptions();
    // The radio buttons exist only after addAuditOptions, so they are copied from the panel here.
    RadioButton1 = m_panel.RadioButton1;
    RadioButton2 = m_panel.RadioButton2;
    RadioButton3 = m_panel.RadioButton3;
    // Runs last, because the first query it runs reads the filters added above.
    StartQueryPage(today);
}

cl::linereport::LineFilter TfrmBillLineReport::lineFilter() const {
    cl::linereport::LineFilter f;
    f.begin = dDate1->date();
    f.end = dDate2->date();
    // Partner and product name use filterPick: a code chosen in a selection window reaches the
    // query while its text is still shown, and otherwise the typed text does.
    f.partner = filterPick(QStringLiteral("Unit"));
    f.billMan = filterText(QStringLiteral("Man"));
    f.moneyType = filterText(QStringLiteral("MoneyType"));
    f.shType = filterText(QStringLiteral("ShType"));
    f.spCode = filterText(QStringLiteral("SpCode"));
    f.spName = filterPick(QStringLiteral("SpName"));
    f.spKg = filterText(QStringLiteral("kg"));
    f.spPinPai = filterText(QStringLiteral("PinPai"));
    f.spColor = filterText(QStringLiteral("Color"));
    f.spSn = filterText(QStringLiteral("Sn"));
    f.classText = filterText(QStringLiteral("Class"));
    f.warehouse = filterText(QStringLiteral("CK"));
    f.inCk = filterText(QStringLiteral("InCK"));
    f.outCk = filterText(QStringLiteral("OutCK"));
    f.audit = m_panel.auditFilter();
    // Whether the totals tables are used is asked of the current connection at every refresh, not
    // fixed when the page opens.
    f.fromTotals = cl::totals::usable(cl::dm().conn());
    return f;
}

void TfrmBillLineReport::RefreshRecord() {
    OpenQuery(cl::linereport::lineReportQuery(m_kind, lineFilter()), m_errorPrefix);
}

void TfrmBillLineReport::InitGridColumns(cl::DataGrid* grid) {
    const QVector<cl::linereport::ReportColumn>& columns = cl::linereport::columnsOf(m_kind);
    // First layer: every column gets the report's caption; the stored product captions below then
    // override them.
    for (const cl::linereport::ReportColumn& c : columns)
        grid->setCaption(c.field, c.caption);
    // The stored names of the product's descriptive columns; those of the bill columns follow
    // (caption table). The line's own values (prices, quantities, the cost snapshot SPINPRICE,
    // whose product-list caption names the preset purchase price) keep the report's captions.
    cl::applyFieldCaptions(cl::dm(), grid, cl::captionFilterFor(QStringLiteral("ZLSPINFO")));
    // Product columns that keep their stored names. Any other non-header column gets the report's
    // caption back. For example, SPINPRICE is restored to the report's caption, while SPNAME keeps
    // the stored name.
    static const QStringList described = {
        QStringLiteral("SPCODE"),   QStringLiteral("SPNAME"),  QStringLiteral("SPKG"), QStringLiteral("SPDW"),
        QStringLiteral("SPPINPAI"), QStringLiteral("SPCOLOR"), QStringLiteral("SPSN")};
    for (const cl::linereport::ReportColumn& c : columns)
        if (!c.header && !described.contains(c.field)) grid->setCaption(c.field, c.caption);
    cl::DataGridModel* m = grid->dataModel();
    QStringList sums;
    // Footer sums depend on the kind: outbound sums price, quantity and money, inbound only
    // quantity and money, and stock take and transfer sum nothing.
    if (m_kind == BillKind::Outbound)
        sums = {QStringLiteral("SPPRICE"), QStringLiteral("SPQTY"), QStringLiteral("SPMONEY")};
    else if (m_kind == BillKind::Inbound)
        sums = {QStringLiteral("SPQTY"), QStringLiteral("SPMONEY")};
    for (const QString& f : sums) {
        const int col = m->columnOf(f);
        // A sum column absent from the result is skipped.
        if (col >= 0) m->setFooter(col, cl::FooterKind::Sum);
    }
    const int jk = m->columnOf(QStringLiteral("JK"));
    if (jk >= 0) m->setColumnKind(jk, cl::GridValueKind::Price);
    // Called last, after captions and footers, as the base requires for a later saved layout to
    // still win.
    placeFirstScreen(grid);
}

void TfrmBillLineReport::ViewRecord() {
    const int row = DBGrid->currentRow();
    // No current row, including on a closed or empty grid, gives the page's own warning.
    if (row < 0) {
        cl::ShowWarnMsg(m_noRow);
        return;
    }
    const QString code = DBGrid->dataModel()->value(row, QStringLiteral("BILLCODE")).toString().trimmed();
    // A row with a blank bill number opens nothing and shows no message.
    if (code.isEmpty()) return;
    // The form lives only until this method returns: the unique_ptr deletes it after
    // ViewRecord(code).
    std::unique_ptr<TfrmBaseBillForm> form(makeBillForm());
    form->ViewRecord(code);
}

// ---- the four members

TfrmSXCHDetail::TfrmSXCHDetail(QWidget* parent, const QDate& today)
    : TfrmBillLineReport(BillKind::Outbound,
                         {"frmSXCHDetail", "出库单明细表", "mmSXCHDetail", "SXCH", "生成出库单明细报表出错：",
                          "当前没有出库单明细报表。"},
                         parent) {
    // start runs in the member's constructor, where the object already has its final type, so
    // virtual calls made while the page starts resolve to this member's and the line report's
    // overrides.
    start(today);
}

TfrmBaseBillForm* TfrmSXCHDetail::makeBillForm() {
    return new TfrmSXCHBill(this);
}

TfrmCKJHDetail::TfrmCKJHDetail(QWidget* parent, const QDate& today)
    : TfrmBillLineReport(BillKind::Inbound,
                         {"frmCKJHDetail", "入库单明细表", "mmCKJHDetail", "CKJH", "生成入库单明细报表出错：",
                          "当前没有入库单明细报表。"},
                         parent) {
    start(today);
}

TfrmBaseBillForm* TfrmCKJHDetail::makeBillForm() {
    return new TfrmCKJHBill(this);
}

TfrmKCPDDetail::TfrmKCPDDetail(QWidget* parent, const QDate& today)
    : TfrmBillLineReport(BillKind::StockTake,
                         {"frmKCPDDetail", "仓库盘点明细表", "mmKCPDDetail", "KCPD",
                          "生成仓库盘点单明细报表出错：", "当前没有仓库盘点单明细报表。"},
                         parent) {
    start(today);
}

TfrmBaseBillForm* TfrmKCPDDetail::makeBillForm() {
    return new TfrmKCPDBill(this);
}

TfrmCKDBDetail::TfrmCKDBDetail(QWidget* parent, const QDate& today)
    : TfrmBillLineReport(BillKind::Transfer,
                         {"frmCKDBDetail", "仓库调货明细表", "mmCKDBDetail", "CKDB",
                          "生成仓库调货单明细报表出错：", "当前没有调货单明细报表。"},
                         parent) {
    start(today);
}

TfrmBaseBillForm* TfrmCKDBDetail::makeBillForm() {
    return new TfrmCKDBBill(this);
}

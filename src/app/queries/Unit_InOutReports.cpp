/*
 * Implements the stock movement reports on a shared base. TfrmMovementReport holds the filter
 * panel, adds the common filter groups and converts the panel into a MovementFilter. It also sets
 * captions, footer sums and the discount column's kind. Each of the three pages picks its filters
 * in its constructor and ends with StartQueryPage. Each supplies its column setup and statement,
 * and the two detail pages print through an action looked up in the page registry. The summary
 * page hides printing, adds a red hint, sets a first screen and reads all rows after opening, so
 * the footers sum the complete result.
 */
#include "app/queries/Unit_InOutReports.h"

#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/UnitBaseForm.h"
#include "app/printing/PrintActions.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "data/driver/FbDatabase.h"
#include "data/totals/MovementTotals.h"
#include "ui/DataGrid.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QToolButton>

using cl::GridValueKind;

TfrmMovementReport::TfrmMovementReport(QWidget* parent) : TfrmBaseQueryLeftManager(parent) {
    // Stored captions come from ZLSPINFO without a flag.
    setCaptionTable(QStringLiteral("ZLSPINFO"));
    // "查看" is hidden and disabled on every movement page, and because the grid's double click
    // checks that button, double clicks do nothing either.
    btnView->setVisible(false);
    btnView->setEnabled(false);
}

void TfrmMovementReport::addProductFilters() {
    using cl::queries::ProductField;
    // The panel lists the six product filters in this order; only the name is later read with
    // filterPick.
    m_panel.addProductFilter(QStringLiteral("SpCode"), QStringLiteral("商品编码"), ProductField::Code);
    m_panel.addProductFilter(QStringLiteral("SpName"), QStringLiteral("商品名称"), ProductField::Name);
    m_panel.addProductFilter(QStringLiteral("SpKg"), QStringLiteral("规格型号"), ProductField::Model);
    m_panel.addProductFilter(QStringLiteral("Color"), QStringLiteral("颜色名称"), ProductField::Color);
    m_panel.addProductFilter(QStringLiteral("PinPai"), QStringLiteral("品牌名称"), ProductField::Brand);
    m_panel.addProductFilter(QStringLiteral("Sn"), QStringLiteral("条形码"), ProductField::Barcode);
}

void TfrmMovementReport::addWarehouseFilter() {
    m_panel.addWarehouseFilter(QStringLiteral("CK"), QStringLiteral("仓库选择"));
}

void TfrmMovementReport::addHandlerFilter() {
    m_panel.addEmployeeFilter(QStringLiteral("Man"), QStringLiteral("经手人"));
}

void TfrmMovementReport::addAuditOptions() {
    m_panel.addAuditOptions();
    RadioButton1 = m_panel.RadioButton1;
    RadioButton2 = m_panel.RadioButton2;
    RadioButton3 = m_panel.RadioButton3;
}

// fromTotals is not set here; only the summary page sets it.
cl::inout::MovementFilter TfrmMovementReport::movementFilter() const {
    cl::inout::MovementFilter f;
    f.begin = dDate1->date();
    f.end = dDate2->date();
    f.spCode = filterText(QStringLiteral("SpCode"));
    f.spName = filterPick(QStringLiteral("SpName"));
    f.spKg = filterText(QStringLiteral("SpKg"));
    f.spColor = filterText(QStringLiteral("Color"));
    f.spPinPai = filterText(QStringLiteral("PinPai"));
    f.spSn = filterText(QStringLiteral("Sn"));
    f.warehouse = filterText(QStringLiteral("CK"));
    f.billMan = filterText(QStringLiteral("Man"));
    // "Unit" is read on every page but only the partner page adds that filter.
    f.partner = filterPick(QStringLiteral("Unit"));
    f.audit = m_panel.auditFilter();
    return f;
}

void TfrmMovementReport::setupColumns(cl::DataGrid* grid, Captions captions, const QStringList& sums) {
    // Field names are Latin-1 and captions UTF-8, as in the tables the pages pass in.
    for (const auto& c : captions)
        grid->setCaption(QLatin1String(c.first), QString::fromUtf8(c.second));
    cl::DataGridModel* m = grid->dataModel();
    // Sum columns missing from the result are skipped without error.
    for (const QString& f : sums) {
        const int col = m->columnOf(f);
        if (col >= 0) m->setFooter(col, cl::FooterKind::Sum);
    }
    const int jk = m->columnOf(QStringLiteral("JK"));
    // Any page whose result has a JK column gets it shown as a price.
    if (jk >= 0) m->setColumnKind(jk, GridValueKind::Price);
}

// ---- detail

TfrmInOutDetail::TfrmInOutDetail(QWidget* parent, const QDate& today) : TfrmMovementReport(parent) {
    setObjectName(QStringLiteral("frmInOutDetail"));
    setWindowTitle(QStringLiteral("库存出入明细报表"));
    setModuleName(QStringLiteral("mmJXCDetail"));
    // These calls fix the left panel's order: product, warehouse, handler, then audit options.
    // StartQueryPage comes last because it runs the first query.
    addProductFilters();
    addWarehouseFilter();
    addHandlerFilter();
    addAuditOptions();
    StartQueryPage(today);
}

void TfrmInOutDetail::InitGridColumns(cl::DataGrid* grid) {
    setupColumns(grid,
                 {{"CKNAME", "仓库名称"},
                  {"BILLCODE", "单据编号"},
                  {"BILLMAN", "经手人"},
                  {"STYPE", "单据类型"},
                  {"SPQTY", "数量变动"},
                  {"SPCODE", "商品编码"},
                  {"SPNAME", "商品名称"},
                  {"SPKG", "规格型号"},
                  {"SPDW", "单位"},
                  {"SPCOLOR", "颜色"},
                  {"SPPINPAI", "品牌"},
                  {"SPSN", "条形码"},
                  {"ISSH", "审核状态"},
                  {"DDATE", "业务日期"}},
                 {QStringLiteral("SPQTY")});
    // The column order of the report (the statement's order puts the warehouse first too).
    static const char* const order[] = {"CKNAME",   "BILLCODE", "BILLMAN", "STYPE", "SPQTY",
                                        "SPCODE",   "SPNAME",   "SPKG",    "SPDW",  "SPCOLOR",
                                        "SPPINPAI", "SPSN",     "ISSH",    "DDATE"};
    // Moves each found column to the next free position from the left: CKNAME to 0, BILLCODE to 1
    // and so on. An absent field is skipped without leaving a gap, as in placeFirstScreen.
    int pos = 0;
    for (const char* f : order) {
        const int col = grid->columnOf(QLatin1String(f));
        if (col >= 0) grid->moveColumnTo(col, pos++);
    }
}

void TfrmInOutDetail::RefreshRecord() {
    // OpenQuery shows the progress window and reports a failure after this prefix.
    OpenQuery(cl::inout::detailQuery(movementFilter()),
              QStringLiteral("生成商品出入库明细报表错误,请重试："));
}

void TfrmInOutDetail::PrintRecord() {
    // The grid's rows and the period go to the report window of the page's kind.
    if (const cl::PageRegistry::Action print = cl::PageRegistry::instance().action(cl::PrintInOutDetail))
        print(this);
}

// ---- detail by partner

TfrmInOutDetailByUnit::TfrmInOutDetailByUnit(QWidget* parent, const QDate& today)
    : TfrmMovementReport(parent) {
    setObjectName(QStringLiteral("frmInOutDetailByUnit"));
    setWindowTitle(QStringLiteral("往来单位出入库明细"));
    setModuleName(QStringLiteral("mmInOutDetailByUnit"));
    addProductFilters();
    addWarehouseFilter();
    addHandlerFilter();
    // The partner filter sits between the handler filter and the audit options, the only addition
    // compared with the plain detail page.
    m_panel.addPartnerFilter(QStringLiteral("Unit"), QStringLiteral("单位名称"));
    addAuditOptions();
    StartQueryPage(today);
}

void TfrmInOutDetailByUnit::InitGridColumns(cl::DataGrid* grid) {
    // Quantity and money are summed; the JK column added here is made a price by setupColumns.
    setupColumns(grid,
                 {{"CKNAME", "仓库名称"},
                  {"BILLCODE", "单据编号"},
                  {"CUSCODE", "往来单位编码"},
                  {"CUSNAME", "往来单位名称"},
                  {"DBILLCODE", "订单号码"},
                  {"MYBILLCODE", "自定义单号"},
                  {"DDATE", "业务日期"},
                  {"BILLMAN", "经手人"},
                  {"STYPE", "单据类型"},
                  {"ISSH", "审核状态"},
                  {"SHMAN", "审核人"},
                  {"SPQTY", "数量"},
                  {"SPCODE", "商品编码"},
                  {"SPNAME", "商品名称"},
                  {"SPPRICE", "单价"},
                  {"JK", "折扣"},
                  {"JKPRICE", "折后价"},
                  {"SPMONEY", "金额"},
                  {"SPNOTE", "备注说明"},
                  {"SPKG", "规格型号"},
                  {"SPDW", "单位"},
                  {"SPCOLOR", "颜色"},
                  {"SPPINPAI", "品牌"},
                  {"SPSN", "条形码"}},
                 {QStringLiteral("SPQTY"), QStringLiteral("SPMONEY")});
}

void TfrmInOutDetailByUnit::RefreshRecord() {
    OpenQuery(cl::inout::detailByUnitQuery(movementFilter()),
              QStringLiteral("生成往来单位出入库明细报表错误,请重试："));
}

void TfrmInOutDetailByUnit::PrintRecord() {
    // The grid's rows and the period go to the report window of the page's kind.
    if (const cl::PageRegistry::Action print =
            cl::PageRegistry::instance().action(cl::PrintInOutDetailByUnit))
        print(this);
}

// ---- summary

TfrmInOutSum::TfrmInOutSum(QWidget* parent, const QDate& today) : TfrmMovementReport(parent) {
    setObjectName(QStringLiteral("frmInOutSum"));
    setWindowTitle(QStringLiteral("进出存汇总"));
    setModuleName(QStringLiteral("mmJXCSUM"));
    // "打印" is hidden and disabled, so PrintRecord stays empty for this page.
    btnPrint->setVisible(false);
    btnPrint->setEnabled(false);
    addProductFilters();
    addWarehouseFilter();
    lbHint = new QLabel(QStringLiteral("未审核单据不在汇总范围"), tsLeft);
    lbHint->setObjectName(QStringLiteral("lbHint"));
    lbHint->setStyleSheet(QStringLiteral("color: red;"));
    // The hint is inserted before the form's current last row rather than appended; it is parented
    // to tsLeft like the rest of the panel.
    leftLayout()->insertRow(leftLayout()->rowCount() - 1, lbHint);
    // The product and warehouse of a row and its quantities over the period; the movements by kind
    // of bill, the amounts and the other product fields follow.
    setFirstScreen({{"SPCODE", 80},
                    {"SPNAME", 130},
                    {"SPDW", 60},
                    {"CKNAME", 80},
                    {"RKQTY", 90},
                    {"CKQTY", 90},
                    {"THISQTY", 90},
                    {"NOWQTY", 90}});
    // setFirstScreen must come before this call, since the first query's InitGridColumns calls
    // placeFirstScreen.
    StartQueryPage(today);
}

void TfrmInOutSum::InitGridColumns(cl::DataGrid* grid) {
    // Every listed column is summed in the footer and typed below: names ending in MONEY show as
    // money, the rest as quantities. For example, CKDBINMONEY is money and KCPDQTY a quantity.
    static const QStringList numbers = {"CKJHQTY",   "CKJHMONEY",   "SXCHQTY",    "SXCHMONEY",    "KCPDQTY",
                                        "CKDBINQTY", "CKDBINMONEY", "CKDBOUTQTY", "CKDBOUTMONEY", "RKQTY",
                                        "RKMONEY",   "CKQTY",       "CKMONEY",    "THISQTY",      "NOWQTY"};
    setupColumns(grid,
                 {{"SPCODE", "商品编码"},
                  {"SPNAME", "商品名称"},
                  {"SPKG", "规格型号"},
                  {"SPDW", "单位"},
                  {"SPCOLOR", "颜色"},
                  {"SPPINPAI", "品牌"},
                  {"SPSN", "条形码"},
                  {"CKNAME", "仓库名称"},
                  {"CKJHQTY", "入库总数量"},
                  {"CKJHMONEY", "入库总金额"},
                  {"SXCHQTY", "出库总数量"},
                  {"SXCHMONEY", "出库总金额"},
                  {"KCPDQTY", "盘点损溢总数量"},
                  {"CKDBINQTY", "调货入库总数量"},
                  {"CKDBINMONEY", "调货入库总金额"},
                  {"CKDBOUTQTY", "调货出库总数量"},
                  {"CKDBOUTMONEY", "调货出库总金额"},
                  {"RKQTY", "本期入库总数量"},
                  {"RKMONEY", "本期入库总金额"},
                  {"CKQTY", "本期出库总数量"},
                  {"CKMONEY", "本期出库总金额"},
                  {"THISQTY", "本期结余总数量"},
                  {"NOWQTY", "现有库存数量"}},
                 numbers);
    cl::DataGridModel* m = grid->dataModel();
    for (const QString& f : numbers) {
        const int col = m->columnOf(f);
        if (col >= 0)
            m->setColumnKind(col, f.endsWith(QLatin1String("MONEY")) ? GridValueKind::Money
                                                                     : GridValueKind::Quantity);
    }
    // Runs after captions, sums and kinds, as the base requires for a saved layout to still win.
    placeFirstScreen(grid);
}

// Unlike the other pages, this one opens the grid with OpenGridQuery directly: no progress window
// through OpenQuery, and a failure is shown as a warning with its own prefix. A DecimalError is
// not caught here; from the "刷新" button it reaches guarded.
void TfrmInOutSum::RefreshRecord() {
    try {
        cl::inout::MovementFilter f = movementFilter();
        // The summary is the only movement page that lets the query use the totals tables when the
        // connection allows it.
        f.fromTotals = cl::totals::usable(cl::dm().conn());
        OpenGridQuery(DBGrid, cl::inout::summaryQuery(f));
        // The grouping has read every movement before the first row comes, so the rest is quick
        // to read; read now, the footers are summed from the rows instead of running the whole
        // aggregation a second time for them.
        DBGrid->dataModel()->fetchAll();
    } catch (const cl::db::DbError& e) {
        cl::ShowWarnMsg(QStringLiteral("生成商品进出存汇总表出错,请重试：") + e.message());
    }
}

/*
 * One count page serves both bill kinds: the constructor picks names, captions and module from the
 * kind, then adds the grouping list cbbType, the audit options and the filters, and leaves the
 * grid without fixed columns. RefreshRecord builds its statement from the kind, grouping(), the
 * range, the audit scope and lineFilter(), then widens each column that comes back.
 */
#include "app/statistics/Unit_XSCount.h"

#include "app/forms/base/UnitBaseForm.h"
#include "data/UnitDm.h"
#include "data/queries/StockQueries.h"
#include "data/totals/MovementTotals.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QToolButton>

using namespace cl::accounts;

TfrmXSCount::TfrmXSCount(cl::BillKind kind, QWidget* parent) : TfrmAccountQueryPage(parent), m_kind(kind) {
    // Every name below depends only on this flag; TfrmCKCount passes Inbound.
    const bool out = kind == cl::BillKind::Outbound;
    setObjectName(out ? QStringLiteral("frmXSCount") : QStringLiteral("frmCKCount"));
    setWindowTitle(out ? QStringLiteral("出库单统计报表") : QStringLiteral("入库单统计表"));
    setModuleName(out ? QStringLiteral("mmXSCount") : QStringLiteral("mmCKCount"));
    btnPrint->setVisible(false);

    cbbType = new TComboBox(tsLeft);
    cbbType->setObjectName(QStringLiteral("cbbType"));
    // The order of these items matters: grouping() maps index 0, 1 and 2 to partner, handler and
    // product.
    cbbType->addItems(
        {QStringLiteral("按往来单位统计"), QStringLiteral("按经手人统计"), QStringLiteral("按商品统计")});
    cbbType->setCurrentIndex(0);
    cbbType->setTypingSwallowed(true);
    addPanelRow(QStringLiteral("统计类型"), cbbType);
    addAuditOptions();

    addPickerFilter(QStringLiteral("Unit"), out ? QStringLiteral("单位名称") : QStringLiteral("对方单位"),
                    Source::Partner, false);
    addPickerFilter(QStringLiteral("Man"), QStringLiteral("经  手 人"), Source::Employee, false);
    addPickerFilter(QStringLiteral("SpCode"), QStringLiteral("货品编码"), Source::SpCode, false);
    addPickerFilter(QStringLiteral("SpName"), QStringLiteral("货品名称"), Source::SpName, false);
    // Specification, brand and colour come from type lists on this page rather than from pickers.
    addTypeListFilter(QStringLiteral("kg"), QStringLiteral("货品规格"), 3);
    filter(QStringLiteral("kg")).box->setObjectName(QStringLiteral("btnSpKg"));
    addTypeListFilter(QStringLiteral("PinPai"), QStringLiteral("品牌名称"), 2);
    addTypeListFilter(QStringLiteral("Color"), QStringLiteral("颜色名称"), 1);
    addPickerFilter(QStringLiteral("Sn"), QStringLiteral("条形码"), Source::SpSn, false);
    addPickerFilter(QStringLiteral("Class"), QStringLiteral("商品类别"), Source::SpClass, true);
    // The warehouse filter fills its list through a lambda that reads warehouse names from
    // cl::dm().
    addFilter(
        QStringLiteral("CK"), QStringLiteral("仓库名称"), [] { return cl::stock::warehouseNames(cl::dm()); },
        true);

    // lineCountSums must return at least two names, because sums[0] and sums[1] are read. The
    // column list is empty because the result's columns are not fixed.
    const QStringList sums = lineCountSums(kind);
    setColumns({}, {sums[1]}, sums, {sums[0]});
    StartQueryPage();
}

CountGrouping TfrmXSCount::grouping() const {
    switch (cbbType->currentIndex()) {
    case 1:
        return CountGrouping::ByHandler;
    case 2:
        return CountGrouping::ByProduct;
    // Index 0, and also -1 when the combo has no current item, fall through here to ByPartner.
    default:
        return CountGrouping::ByPartner;
    }
}

LineFilter TfrmXSCount::lineFilter() const {
    LineFilter f;
    f.cusName = filterPick(QStringLiteral("Unit"));
    f.billMan = filterText(QStringLiteral("Man"));
    f.spCode = filterText(QStringLiteral("SpCode"));
    f.spName = filterPick(QStringLiteral("SpName"));
    f.spKg = filterText(QStringLiteral("kg"));
    f.spPinPai = filterText(QStringLiteral("PinPai"));
    f.spColor = filterText(QStringLiteral("Color"));
    f.spSn = filterText(QStringLiteral("Sn"));
    f.classId = filterClass(QStringLiteral("Class"));
    f.ckName = filterText(QStringLiteral("CK"));
    // This is checked on every call, so each refresh decides afresh whether the totals are used.
    f.fromTotals = cl::totals::usable(cl::dm().conn());
    return f;
}

void TfrmXSCount::RefreshRecord() {
    const QString prefix = m_kind == cl::BillKind::Outbound
                               ? QStringLiteral("生成出库单统计报表出错,请重试：")
                               : QStringLiteral("生成入库单统计报表出错,请重试：");
    // When the query fails, the method returns before any column width is touched.
    if (!openStatement(lineCountQuery(m_kind, grouping(), range(), scope(), lineFilter()), prefix, true))
        return;
    // The columns change with the grouping: each fits its contents, plus 20 pixels.
    DBGrid->fitColumns(0, 1000);
    // The 20 pixels are added after the fit, so a column fitted to 80 pixels ends at 100.
    for (int c = 0; c < DBGrid->dataModel()->columnCount(); ++c)
        DBGrid->setColumnWidth(c, DBGrid->columnWidth(c) + 20);
}

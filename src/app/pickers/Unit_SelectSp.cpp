/*
 * Builds the product picker on TfrmSelectBase, adding "全选"/"全清" tool buttons, row check boxes and
 * a stock label pair that is shown only when a warehouse is given. pick sets FCKName, then
 * ShowSpInfo loads the tree, the list and the layout and sets the price columns before the modal
 * run; choice() collects the ticked rows and the current row. pickFrom loads a preloaded query
 * first and sets bIsSnScan, so ShowSpInfo keeps those rows instead of listing every product. Each
 * change of the current row refreshes the stock through showStock.
 */
#include "app/pickers/Unit_SelectSp.h"

#include "app/forms/base/GridSupport.h"
#include "app/pickers/PickerDialogs.h"
#include "core/NumberText.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace {

// Shared by the Setup's emptyList and the three warnings in this class.
const QString kNoProducts = QStringLiteral("没有商品信息。");

TfrmSelectBase::Setup productSetup() {
    TfrmSelectBase::Setup s;
    s.objectName = QStringLiteral("frmSelectSp");
    s.title = QStringLiteral("商品选择");
    s.classTable = QStringLiteral("ZlSpClass");
    s.placeholder = QStringLiteral("输入编码、名称、规格、条码、拼音码等关键字按回车键搜索");
    s.addDialog = cl::NewProductDialog;
    s.addRight = QStringLiteral("mmSpInfo");
    s.emptyList = kNoProducts;
    s.errorPrefix = QStringLiteral("错误提示：");
    s.columns = {{"SPCODE", "商品编码"},  {"SPNAME", "商品名称"},       {"SPPINPAI", "品牌名称"},
                 {"SPCOLOR", "颜色"},     {"SPKG", "规格型号"},         {"SPSN", "条形码"},
                 {"SPDW", "计量单位"},    {"SPOUTPRICE", "预设出库价"}, {"SPINPRICE", "预设入库价"},
                 {"SPNOTE", "备注说明"},  {"INPUTDATE", "录入时间"},    {"LASTDATE", "最后修改时间"},
                 {"SPSTATE", "使用状态"}, {"IMCODE", "拼音简码"}};
    return s;
}

} // namespace

TfrmSelectSp::TfrmSelectSp(QWidget* parent) : TfrmSelectBase(productSetup(), parent) {
    btnAll = addTool("btnAll", QStringLiteral("全选"), QStyle::SP_DialogYesButton);
    btnClean = addTool("btnClean", QStringLiteral("全清"), QStyle::SP_DialogNoButton);

    // The labels are added hidden; ShowSpInfo shows them only when FCKName is not empty.
    lbStock = new QLabel(QStringLiteral("当前仓库该商品库存数量："), searchRow());
    lbStock->setObjectName(QStringLiteral("lbStock"));
    lbQty = new QLabel(QStringLiteral("0"), searchRow());
    lbQty->setObjectName(QStringLiteral("lbQty"));
    lbQty->setMinimumWidth(80);
    QFont bold = lbQty->font();
    bold.setBold(true);
    lbQty->setFont(bold);
    lbQty->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    auto* row = static_cast<QHBoxLayout*>(searchRow()->layout());
    row->addWidget(lbStock);
    row->addWidget(lbQty);
    lbStock->setVisible(false);
    lbQty->setVisible(false);

    DBGrid->setRowCheckBoxes(true);
    DBGrid->setEmptyText(QStringLiteral("无商品数据"));
    DBGrid->setAlternateColor(QColor(245, 245, 245));

    connect(btnAll, &QToolButton::clicked, this, [this] { btnAllClick(); });
    connect(btnClean, &QToolButton::clicked, this, [this] { btnCleanClick(); });
    // The stock follows the highlighted row, whether a click or the keyboard moved it.
    connect(DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showStock(current.row()); });
}

// Called by the base for each filter; only the product query is supplied here.
cl::db::Select TfrmSelectSp::listQuery(const cl::pickers::PickerFilter& filter) {
    return cl::pickers::productList(cl::dm().conn(), filter);
}

// bIsSnScan is set even when the load fails. Captions are applied here because this path bypasses
// the base's normal list load.
bool TfrmSelectSp::loadScanned(const cl::db::Select& preloaded) {
    bIsSnScan = true;
    try {
        cl::loadQuery(cl::dm(), DBGrid, preloaded);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return false;
    }
    for (const auto& [field, caption] : m_setup.columns)
        DBGrid->setCaption(QLatin1String(field), QString::fromUtf8(caption));
    if (DBGrid->dataModel()->rowCount() > 0) DBGrid->setCurrentIndex(DBGrid->model()->index(0, 0));
    return true;
}

// The order matters: tree, list (skipped in scan mode), layout, label visibility, price columns,
// stock. Example: "rk " becomes "RK", so the inbound price is shown and the outbound price hidden;
// "CK" does the reverse; any other type hides both.
void TfrmSelectSp::ShowSpInfo(const QString& billType) {
    FBillType = billType;
    fillTree();
    if (!bIsSnScan) loadList(cl::pickers::PickerFilter::all());
    restoreLayout();
    const bool withStock = !FCKName.isEmpty();
    lbStock->setVisible(withStock);
    lbQty->setVisible(withStock);
    const QString type = billType.trimmed().toUpper();
    const int in = DBGrid->columnOf(QStringLiteral("SPINPRICE"));
    const int out = DBGrid->columnOf(QStringLiteral("SPOUTPRICE"));
    if (in >= 0)
        DBGrid->setColumnVisible(in, type == QLatin1String("RK") || type == QLatin1String("PD") ||
                                         type == QLatin1String("DB"));
    if (out >= 0) DBGrid->setColumnVisible(out, type == QLatin1String("CK"));
    // Runs after the labels are made visible, so showStock's visibility check passes when a
    // warehouse is set.
    showStock(DBGrid->currentRow());
}

// Returns early when no warehouse is set (labels hidden), there is no row, or the list is empty. A
// product with no stock record shows "0"; otherwise the quantity is formatted with the session's
// count format.
void TfrmSelectSp::showStock(int row) {
    if (!lbStock->isVisibleTo(this) || row < 0 || !hasRows()) return;
    const QString code = DBGrid->dataModel()->value(row, QStringLiteral("SPCODE")).toString();
    try {
        cl::Tdm& session = cl::dm();
        const std::optional<cl::Decimal> qty = cl::pickers::stockQuantity(session.conn(), FCKName, code);
        lbQty->setText(qty ? cl::quantityText(*qty, session.countFormat()) : QStringLiteral("0"));
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
    }
}

// When nothing is ticked, the current row is ticked, or row 0 if there is none. If no row is
// current, the first ticked row is made current so choice() can fill current. Example: nothing
// ticked and current -1: row 0 is ticked and made current.
void TfrmSelectSp::btnSelectClick() {
    if (!hasRows()) {
        cl::ShowWarnMsg(kNoProducts);
        return;
    }
    cl::DataGridModel* m = DBGrid->dataModel();
    const int current = DBGrid->currentRow();
    if (m->checkedCount() == 0) m->setChecked(current >= 0 ? current : 0, true);
    if (DBGrid->currentRow() < 0)
        DBGrid->setCurrentIndex(DBGrid->model()->index(m->checkedRows().first(), 0));
    FIsSelect = true;
    accept();
}

void TfrmSelectSp::btnAllClick() {
    if (!hasRows()) {
        cl::ShowWarnMsg(kNoProducts);
        return;
    }
    // fetchAll first so rows not yet fetched are ticked too.
    DBGrid->dataModel()->fetchAll();
    DBGrid->dataModel()->setAllChecked(true);
}

void TfrmSelectSp::btnCleanClick() {
    if (!hasRows()) {
        cl::ShowWarnMsg(kNoProducts);
        return;
    }
    DBGrid->dataModel()->setAllChecked(false);
}

// current is read separately from the ticked rows, so it need not be among them. Example: rows 2
// and 5 ticked with row 3 current gives selected = {2, 5} and current = row 3.
cl::ProductPick TfrmSelectSp::choice() const {
    cl::ProductPick p;
    p.chosen = FIsSelect;
    if (!FIsSelect || !DBGrid->isOpen()) return p;
    const cl::DataGridModel* m = DBGrid->dataModel();
    auto rowReader = [m](int row) { return [m, row](const QString& f) { return m->value(row, f); }; };
    for (int row : m->checkedRows())
        p.selected.append(cl::pickers::PickedProduct::from(rowReader(row)));
    const int current = DBGrid->currentRow();
    if (current >= 0) p.current = cl::pickers::PickedProduct::from(rowReader(current));
    return p;
}

// Ticks the current row on Enter, then passes every event to the base filter so its own key
// handling still runs.
bool TfrmSelectSp::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the grid ticks the current row before choosing.
    if (watched == DBGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && hasRows() && DBGrid->currentRow() >= 0)
            DBGrid->dataModel()->setChecked(DBGrid->currentRow(), true);
    }
    return TfrmSelectBase::eventFilter(watched, event);
}

// FCKName is trimmed before ShowSpInfo because the label visibility tests for an empty name; a
// name of only spaces therefore shows no stock.
cl::ProductPick TfrmSelectSp::pick(QWidget* parent, const QString& billType, const QString& ckName) {
    TfrmSelectSp frm(parent);
    frm.FCKName = ckName.trimmed();
    frm.ShowSpInfo(billType);
    frm.ShowModal();
    return frm.choice();
}

// If the preloaded query fails, a default ProductPick (chosen false) is returned and the window is
// never shown.
cl::ProductPick TfrmSelectSp::pickFrom(QWidget* parent, const QString& billType, const QString& ckName,
                                       const cl::db::Select& preloaded) {
    TfrmSelectSp frm(parent);
    frm.FCKName = ckName.trimmed();
    if (!frm.loadScanned(preloaded)) return {};
    frm.ShowSpInfo(billType);
    frm.ShowModal();
    return frm.choice();
}

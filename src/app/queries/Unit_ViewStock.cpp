/*
 * Builds the stock view page: a product class tree on the left, a top bar with warehouse, search
 * and colour-legend controls, an alert menu on the tool bar with a floating summary panel, and
 * cost and quantity commands in the more menu. Every load goes through LoadStock. It takes a
 * StockFilter built by the tree, the warehouse combo, the search button or refresh, lets the
 * system settings override its zero and in-use flags, fills the grid and decides the value footer.
 * The first show fills the class tree, and selecting the root starts the first load. Commands that
 * succeed write through StockStore and ask the user to refresh rather than reloading the grid.
 */
#include "app/queries/Unit_ViewStock.h"

#include "app/forms/base/ClassTree.h"
#include "app/forms/base/FlowLayout.h"
#include "app/forms/base/GridSupport.h"
#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/UnitBaseForm.h"
#include "app/printing/PrintActions.h"
#include "app/queries/QueryPages.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using cl::stock::StockFilter;
using cl::stock::StockKey;

namespace {

// A 14-pixel swatch with a grey border, used for the colour legend in the top bar.
QLabel* legendBox(QWidget* parent, const QColor& color) {
    auto* box = new QLabel(parent);
    box->setFixedSize(14, 14);
    box->setStyleSheet(QStringLiteral("background: %1; border: 1px solid gray;").arg(color.name()));
    return box;
}

// The class IDs of a node and its descendants, depth first.
void collectIds(const QTreeWidgetItem* node, QVector<int>& ids) {
    // The node's own ID comes before its children's. A root A with children B (which has child C)
    // and D gives A, B, C, D.
    ids << cl::ClassIdOf(node);
    for (int i = 0; i < node->childCount(); ++i)
        collectIds(node->child(i), ids);
}

} // namespace

TfrmViewStock::TfrmViewStock(QWidget* parent) : TfrmBaseQueryNotLeftManager(parent) {
    setObjectName(QStringLiteral("frmViewStock"));
    setWindowTitle(QStringLiteral("库存查看"));
    setModuleName(QStringLiteral("mmViewStock"));
    setCaptionTable(QStringLiteral("STOCKINFO"));
    // The view command is both hidden and disabled, so it cannot be reached by a shortcut either.
    btnView->setVisible(false);
    btnView->setEnabled(false);

    // Left: the product classes.
    tvSpClass = new QTreeWidget(this);
    tvSpClass->setObjectName(QStringLiteral("tvSpClass"));
    tvSpClass->setHeaderHidden(true);
    tvSpClass->setFixedWidth(200);
    tvSpClass->setStyleSheet(QStringLiteral("QTreeView::item { height: 22px; } "
                                            "QTreeView::item:selected { color: rgb(255, 0, 0); }"));
    bodyLayout()->insertWidget(0, tvSpClass);
    connect(tvSpClass, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { guarded([this, node] { tvSpClassSelect(node); }); });

    // Top: warehouse, search, colour legend.
    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    // The bar wraps its groups onto a second line when the page is narrow (beside the class tree
    // on a 1024×768 screen), instead of widening the main window or squeezing the search box.
    auto* row = new cl::FlowLayout(top);
    row->setContentsMargins(4, 2, 4, 2);
    cbbStock = new TComboBox(top);
    cbbStock->setObjectName(QStringLiteral("cbbStock"));
    cbbStock->setEditable(true);
    cbbStock->setTypingSwallowed(true);
    cbbStock->setMinimumWidth(120);
    // The warehouse list is read again from the database on each drop-down. Signals are blocked
    // while it is cleared and refilled, so none of that reaches the handlers. Index -1 and the
    // restored edit text keep what was shown, even when it is no longer in the list. After a
    // database error the list stays empty but the text remains.
    cbbStock->setOnDropDown([this] {
        const QString text = cbbStock->currentText();
        cbbStock->blockSignals(true);
        cbbStock->clear();
        try {
            cbbStock->addItems(cl::stock::warehouseNames(cl::dm()));
        } catch (const cl::db::DbError& e) {
            cl::ShowErrorMsg(e.message());
        }
        cbbStock->setCurrentIndex(-1);
        cbbStock->setEditText(text);
        cbbStock->blockSignals(false);
    });
    // activated fires only for a choice the user makes, so the refill in the drop-down hook above
    // never triggers a load.
    connect(cbbStock, qOverload<int>(&QComboBox::activated), this,
            [this] { guarded([this] { cbbStockSelect(); }); });
    row->addGroup({new QLabel(QStringLiteral("按仓库查"), top), cbbStock});
    cbbField = new TComboBox(top);
    cbbField->setObjectName(QStringLiteral("cbbField"));
    cbbField->addItems(cl::stock::searchFields());
    // No field is selected at first, so a search before one is chosen passes an empty searchField.
    cbbField->setCurrentIndex(-1);
    cbbField->setTypingSwallowed(true);
    row->addGroup({new QLabel(QStringLiteral("查询字段 "), top), cbbField});
    edtKey = new QLineEdit(top);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    edtKey->setMinimumWidth(160);
    edtKey->setMaximumWidth(320);
    edtKey->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cbxLike = new QCheckBox(QStringLiteral("精确查询"), top);
    cbxLike->setObjectName(QStringLiteral("cbxLike"));
    btnSearch = new QPushButton(QStringLiteral("查询(&S)"), top);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    connect(btnSearch, &QPushButton::clicked, this, [this] { guarded([this] { btnSearchClick(); }); });
    row->addGroup({new QLabel(QStringLiteral("查询内容"), top), edtKey, cbxLike, btnSearch});
    edtQty = new QLineEdit(top);
    edtQty->setObjectName(QStringLiteral("edtQty"));
    // Only digits are allowed, so the red threshold is empty or a non-negative whole number.
    edtQty->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtQty));
    edtQty->setFixedWidth(60);
    // The threshold is applied while cells are painted in cellColors, so an edit only repaints the
    // grid; it does not query again.
    connect(edtQty, &QLineEdit::textChanged, DBGrid->viewport(), [this] { DBGrid->viewport()->update(); });
    row->addGroup({legendBox(top, Qt::black), new QLabel(QStringLiteral("正常"), top),
                   legendBox(top, QColor(192, 192, 192)), new QLabel(QStringLiteral("停用"), top),
                   legendBox(top, Qt::red), new QLabel(QStringLiteral("数量小于"), top), edtQty});
    topLayout()->insertWidget(0, top);

    // Alerts.
    btnTip = makeToolButton(ttBar, "btnTip", QStringLiteral("库存提醒"), QStyle::SP_MessageBoxWarning);
    StockTip = new QMenu(this);
    StockTip->setObjectName(QStringLiteral("StockTip"));
    N12 = StockTip->addAction(QStringLiteral("库存汇总提醒"));
    N12->setObjectName(QStringLiteral("N12"));
    N13 = StockTip->addAction(QStringLiteral("库存明细提醒"));
    N13->setObjectName(QStringLiteral("N13"));
    btnTip->setMenu(StockTip);
    btnTip->setPopupMode(QToolButton::InstantPopup);
    addToolButton(btnTip);
    connect(N12, &QAction::triggered, this, [this] { guarded([this] { N12Click(); }); });
    connect(N13, &QAction::triggered, this, [this] { guarded([this] { N13Click(); }); });

    // Maintenance commands.
    MoreMenu->addSeparator();
    // Adds a named action to the given menu and routes its trigger to the member function passed
    // as a pointer to member.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, void (TfrmViewStock::*slot)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
        return a;
    };
    N3 = item(MoreMenu, "N3", QStringLiteral("自定义设置当前库存成本"), &TfrmViewStock::N3Click);
    N4 = item(MoreMenu, "N4", QStringLiteral("设置当前库存成本为预设进价"), &TfrmViewStock::N4Click);
    N5 = item(MoreMenu, "N5", QStringLiteral("设置当前成本为最后一次入库价"), &TfrmViewStock::N5Click);
    N6 = MoreMenu->addMenu(QStringLiteral("批量设置库存成本"));
    N6->setObjectName(QStringLiteral("N6menu"));
    N6->menuAction()->setObjectName(QStringLiteral("N6"));
    N7 = item(N6, "N7", QStringLiteral("设置为预设入库价"), &TfrmViewStock::N7Click);
    N8 = item(N6, "N8", QStringLiteral("设置为最后一次入库价"), &TfrmViewStock::N8Click);
    MoreMenu->addSeparator();
    N10 = item(MoreMenu, "N10", QStringLiteral("重新计算当前库存数量"), &TfrmViewStock::N10Click);
    N11 = item(MoreMenu, "N11", QStringLiteral("删除选中的库存记录"), &TfrmViewStock::N11Click);
    // The menu's actions are found by name when the rights are applied.
    for (QAction* a : {N3, N4, N5, N6->menuAction(), N7, N8, N10, N11})
        addAction(a);
    // With this context the shortcuts fire only while focus is inside this page, not from other
    // open windows.
    for (QAction* a : {N3, N4, N5, N6->menuAction(), N7, N8, N10, N11})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    // The alert summary.
    pnlTip = new QFrame(this);
    pnlTip->setObjectName(QStringLiteral("pnlTip"));
    pnlTip->setAutoFillBackground(true);
    pnlTip->setStyleSheet(
        QStringLiteral("#pnlTip { background: rgb(255, 255, 176); border: 1px solid gray; }"));
    auto* tip = new QVBoxLayout(pnlTip);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("当前库存信息提醒"), pnlTip);
    title->setObjectName(QStringLiteral("btnTipTitle"));
    auto* close = new QPushButton(QStringLiteral("X"), pnlTip);
    close->setObjectName(QStringLiteral("btnTipClose"));
    close->setFixedWidth(24);
    // Close only hides the panel; the counts stay until the next summary request writes them
    // again.
    connect(close, &QPushButton::clicked, pnlTip, &QWidget::hide);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);
    tip->addLayout(titleRow);
    // One row of the panel: caption, a red count label that starts at "0 条" and carries the object
    // name given, and a hint. The count label is returned so N12Click can set it.
    auto line = [this, tip](const QString& caption, const char* name, const QString& hint) {
        auto* r = new QHBoxLayout;
        r->addWidget(new QLabel(caption, pnlTip));
        auto* count = new QLabel(QStringLiteral("0 条"), pnlTip);
        count->setObjectName(QLatin1String(name));
        count->setStyleSheet(QStringLiteral("color: red;"));
        r->addWidget(count);
        r->addWidget(new QLabel(hint, pnlTip));
        tip->addLayout(r);
        return count;
    };
    Label9 = line(QStringLiteral("库存数量小于0的记录"), "Label9", QStringLiteral("请及时补货入库"));
    Label10 =
        line(QStringLiteral("库存数量超出库存上限的记录"), "Label10", QStringLiteral("请及时出库避免积压"));
    Label11 = line(QStringLiteral("库存数量低于库存下限的记录"), "Label11", QStringLiteral("请及时补货入库"));
    // The panel is a floating child in no layout, so it is sized here and placed by move in
    // N12Click.
    pnlTip->adjustSize();
    pnlTip->hide();

    // The grid asks cellColors for the colours of every cell it paints.
    DBGrid->dataModel()->setColorFunction([this](int r, int c) { return cellColors(r, c); });
    // What a shop looks up stock for; the pinyin initials, colours, brands and limits follow.
    setFirstScreen({{"SPCODE", 90},
                    {"SPNAME", 160},
                    {"SPKG", 90},
                    {"SPDW", 56},
                    {"CKNAME", 90},
                    {"SPQTY", 80},
                    {"SPPRICE", 80},
                    {"SPMONEY", 90}});
}

void TfrmViewStock::showEvent(QShowEvent* event) {
    TfrmBaseQueryNotLeftManager::showEvent(event);
    // m_shown limits the tree fill and the first-screen setup to the first show; later shows only
    // run the base handler.
    if (m_shown) return;
    m_shown = true;
    // Filling the tree selects its root, which loads the list.
    cl::LoadClassTree(cl::dm().conn(), QStringLiteral("ZlSpClass"), tvSpClass);
    // If the grid is still not open afterwards, for example because no item was selected, an
    // unfiltered load runs.
    if (!DBGrid->isOpen()) loadShowingError({});
    startPageWithFirstScreen();
}

void TfrmViewStock::InitGridColumns(cl::DataGrid* grid) {
    static const char* const captions[][2] = {
        {"IMCODE", "拼音简码"},  {"CKNAME", "仓库名称"},  {"SPCOLOR", "商品颜色"}, {"SPPINPAI", "品牌名称"},
        {"SPLOW", "库存下限"},   {"SPHI", "库存上限"},    {"SPSN", "条形码"},      {"SPCODE", "商品编码"},
        {"SPNAME", "商品名称"},  {"SPKG", "规格型号"},    {"SPDW", "计量单位"},    {"SPQTY", "库存数量"},
        {"SPPRICE", "平均成本"}, {"SPMONEY", "库存金额"}, {"SPSTATE", "使用状态"}, {"SPNOTE", "备注说明"}};
    for (const auto& c : captions)
        grid->setCaption(QLatin1String(c[0]), QString::fromUtf8(c[1]));
    cl::DataGridModel* m = grid->dataModel();
    // Footer sums go under quantity and value; LoadStock may switch the value sum off again.
    for (const char* f : {"SPQTY", "SPMONEY"}) {
        const int col = m->columnOf(QLatin1String(f));
        if (col >= 0) m->setFooter(col, cl::FooterKind::Sum);
    }
    placeFirstScreen(grid);
}

// The background depends only on the column. The text colour depends on the row: a product whose
// SPSTATE is false is grey and skips the threshold test, and a null SPSTATE counts as in use.
// Otherwise the text is red when SPQTY is below the threshold. With a threshold of 5, a row with
// quantity 3 is red, or grey if the product is out of use. A threshold that will not parse, a null
// quantity or a failed conversion leaves the text colour unset.
cl::DataGridModel::CellColors TfrmViewStock::cellColors(int row, int column) const {
    cl::DataGridModel::CellColors colors;
    const cl::DataGridModel* m = DBGrid->dataModel();
    const QString field = m->gridColumn(column).field.toUpper();
    if (field == QLatin1String("SPQTY"))
        colors.background = quantityColor();
    else if (field == QLatin1String("SPPRICE"))
        colors.background = priceColor();
    else if (field == QLatin1String("SPMONEY"))
        colors.background = moneyColor();
    const QVariant state = m->value(row, QStringLiteral("SPSTATE"));
    if (!state.isNull() && !state.toBool()) {
        colors.text = QColor(128, 128, 128);
        return colors;
    }
    const QString limit = edtQty->text().trimmed();
    if (!limit.isEmpty()) {
        const std::optional<cl::Decimal> below = cl::Decimal::parse(limit);
        const QVariant qty = m->value(row, QStringLiteral("SPQTY"));
        if (below && !qty.isNull()) {
            try {
                if (cl::Decimal::fromVariant(qty) < *below) colors.text = QColor(255, 0, 0);
            } catch (const cl::DecimalError&) {
            }
        }
    }
    return colors;
}

// The settings overwrite hideZero and inUseOnly whatever the caller set; only without a data
// module do the caller's values stand. The progress scope lasts for the whole load and the footer
// scan.
void TfrmViewStock::LoadStock(StockFilter filter) {
    if (cl::hasDm()) {
        const cl::SysSettings& s = cl::dm().settings();
        filter.hideZero = s.iShowZero;
        filter.inUseOnly = s.spState;
    }
    cl::ProgressScope progress(QStringLiteral("正在载入库存数据..."));
    // Every row is read: the stock value is computed per row in C++ and its footer is their sum.
    OpenGridRows(DBGrid, [&filter] { return cl::stock::stockList(cl::dm().conn(), filter); });
    // A value beyond the range shows as a mark in its cell; a sum without it would be wrong, so
    // the value footer stays empty while such a row is listed.
    cl::DataGridModel* m = DBGrid->dataModel();
    const int money = m->columnOf(QStringLiteral("SPMONEY"));
    if (money < 0) return;
    bool outOfRange = false;
    // The scan stops at the first row whose value cell holds the out-of-range mark. If the second
    // of three rows has it, the footer is None; if no row has it, the footer is Sum.
    for (int r = 0; r < m->rowCount() && !outOfRange; ++r) {
        const QVariant v = m->value(r, money);
        outOfRange = v.userType() == QMetaType::QString && v.toString() == cl::stock::valueOutOfRangeMark();
    }
    m->setFooter(money, outOfRange ? cl::FooterKind::None : cl::FooterKind::Sum);
}

// Database errors are shown as a warning here. The refresh, search and warehouse paths call
// LoadStock directly and pass the error on to their caller.
void TfrmViewStock::loadShowingError(const StockFilter& filter) {
    try {
        LoadStock(filter);
    } catch (const cl::db::DbError& e) {
        cl::ShowWarnMsg(QStringLiteral("异常信息：") + e.message());
    }
}

void TfrmViewStock::RefreshRecord() {
    // Refresh uses a default filter, so the selected class, the warehouse and the search are not
    // applied again.
    LoadStock({});
}

// Selecting the root leaves classIds empty; any other node sends its own ID and all of its
// descendants' IDs. The warehouse text is kept, and the search fields are not used.
void TfrmViewStock::tvSpClassSelect(QTreeWidgetItem* node) {
    if (!node) return;
    StockFilter f;
    f.warehouse = cbbStock->currentText().trimmed();
    if (!cl::IsClassTreeRoot(node)) collectIds(node, f.classIds);
    loadShowingError(f);
}

// A search is combined with the warehouse but not with the selected class.
void TfrmViewStock::btnSearchClick() {
    StockFilter f;
    f.searchField = cbbField->currentText();
    f.searchText = edtKey->text();
    f.exact = cbxLike->isChecked();
    f.warehouse = cbbStock->currentText().trimmed();
    LoadStock(f);
}

void TfrmViewStock::cbbStockSelect() {
    StockFilter f;
    f.warehouse = cbbStock->currentText().trimmed();
    LoadStock(f);
}

void TfrmViewStock::PrintRecord() {
    // Nothing is printed when there is no current row (empty product code) or when no print action
    // is registered.
    if (currentKey().spCode.isEmpty()) return;
    // The stock report is printed by the report engine when one is registered.
    if (const cl::PageRegistry::Action print = cl::PageRegistry::instance().action(cl::PrintViewStock))
        print(this);
}

// Gives an empty key when the grid is closed or has no current row; both parts are trimmed, the
// same way listedKeys trims them.
StockKey TfrmViewStock::currentKey() const {
    const int r = DBGrid->currentRow();
    if (!DBGrid->isOpen() || r < 0) return {};
    const cl::DataGridModel* m = DBGrid->dataModel();
    return {m->value(r, QStringLiteral("CKNAME")).toString().trimmed(),
            m->value(r, QStringLiteral("SPCODE")).toString().trimmed()};
}

// Gives one key per listed row, read after fetchAll. The batch cost commands N7Click and N8Click
// act on this list.
QVector<StockKey> TfrmViewStock::listedKeys() const {
    QVector<StockKey> keys;
    if (!DBGrid->isOpen()) return keys;
    cl::DataGridModel* m = DBGrid->dataModel();
    m->fetchAll();
    for (int r = 0; r < m->rowCount(); ++r)
        keys.append({m->value(r, QStringLiteral("CKNAME")).toString().trimmed(),
                     m->value(r, QStringLiteral("SPCODE")).toString().trimmed()});
    return keys;
}

// Each listed row's quantity, lower limit and upper limit are passed to countAlert; N12Click shows
// the totals.
cl::stock::AlertCounts TfrmViewStock::alertCounts() const {
    cl::stock::AlertCounts counts;
    if (!DBGrid->isOpen()) return counts;
    cl::DataGridModel* m = DBGrid->dataModel();
    m->fetchAll();
    for (int r = 0; r < m->rowCount(); ++r)
        cl::stock::countAlert(counts, m->value(r, QStringLiteral("SPQTY")),
                              m->value(r, QStringLiteral("SPLOW")), m->value(r, QStringLiteral("SPHI")));
    return counts;
}

// Succeeds only when rows are listed and one is current; otherwise it shows the given message and
// the command stops.
bool TfrmViewStock::requireRow(const QString& message) {
    if (hasRows() && DBGrid->currentRow() >= 0) return true;
    cl::ShowWarnMsg(message);
    return false;
}

// The typed cost is parsed, then rounded to the number of places in the price format, with a
// negative result clamped to 0. With 2 places, 3.145 becomes 3.14, because the tie goes to the
// even digit. A blank answer ends silently, and a value that is not a number ends with a message.
// Confirmation comes after the rounding, just before the write.
void TfrmViewStock::N3Click() {
    if (!requireRow(QStringLiteral("没有库存数据。"))) return;
    const StockKey key = currentKey();
    const QString answer =
        cl::InputBox(QStringLiteral("请输入成本"), QStringLiteral("请输入成本价")).trimmed();
    if (answer.isEmpty()) return;
    const std::optional<cl::Decimal> number = cl::Decimal::parse(answer);
    if (!number) {
        cl::ShowInfoMsg(QStringLiteral("请输入合法数字。"));
        return;
    }
    try {
        cl::Tdm& session = cl::dm();
        // The cost is kept with the places of the price format, rounded ties to even.
        const int places = qMax(0, cl::Decimal::formatPlaces(session.priceFormat()));
        const cl::Decimal price = number->rounded(places);
        if (!cl::AskYesNo(QStringLiteral("确定要设置当前的库存成本吗？"))) return;
        cl::stock::StockStore(session).setCost(key, price);
        cl::ShowInfoMsg(QStringLiteral("商品编码： ") + key.spCode +
                        QStringLiteral(" 的平均成本价修改成功，点刷新按钮获取最新数据。"));
    } catch (const cl::db::DbError& e) {
        cl::ShowWarnMsg(QStringLiteral("修改成本失败。") + e.message());
    } catch (const cl::DecimalError& e) {
        cl::ShowWarnMsg(QStringLiteral("修改成本失败。") + QString::fromUtf8(e.what()));
    }
}

// Sets the selected row's cost to the product's preset purchase price, after confirmation.
void TfrmViewStock::N4Click() {
    if (!requireRow(QStringLiteral("没有库存数据。"))) return;
    const StockKey key = currentKey();
    if (!cl::AskYesNo(QStringLiteral("是否设置当前选中的库存成本价为商品资料中的预设入库价？"))) return;
    try {
        cl::stock::StockStore(cl::dm()).setCostsToPreset({key});
        cl::ShowInfoMsg(QStringLiteral("商品编码： ") + key.spCode +
                        QStringLiteral(" 的商品成本价修改成功，点刷新按钮获取最新数据。"));
    } catch (const cl::db::DbError& e) {
        cl::ShowWarnMsg(QStringLiteral("修改成本失败。") + e.message());
    }
}

void TfrmViewStock::N5Click() {
    if (!requireRow(QStringLiteral("没有库存数据。"))) return;
    const StockKey key = currentKey();
    if (!cl::AskYesNo(QStringLiteral("确定要设置当前库存成本为最后一次入库价吗？"))) return;
    // The returned count is 0 when the row has no inbound record, and the user is told so instead
    // of being told it succeeded.
    if (cl::stock::StockStore(cl::dm()).setCostsToLastInbound({key}) == 0) {
        cl::ShowInfoMsg(QStringLiteral("没有入库记录"));
        return;
    }
    cl::ShowInfoMsg(QStringLiteral("当前库存成本价已更新为最后一次入库价。点刷新按钮获取最新数据。"));
}

// Applies the preset price to every listed row, not only to the selected one.
void TfrmViewStock::N7Click() {
    if (!requireRow(QStringLiteral("没有库存数据。"))) return;
    if (!cl::AskYesNo(QStringLiteral("是否批量设置库存成本价为商品资料中的预设进价？"))) return;
    try {
        cl::stock::StockStore(cl::dm()).setCostsToPreset(listedKeys());
        cl::ShowInfoMsg(QStringLiteral("成本价修改成功，点刷新按钮获取最新数据。"));
    } catch (const cl::db::DbError& e) {
        cl::ShowWarnMsg(QStringLiteral("修改成本失败。") + e.message());
    }
}

// Uses the last inbound price for every listed row; unlike N5Click, it reports success whatever
// count comes back.
void TfrmViewStock::N8Click() {
    if (!requireRow(QStringLiteral("没有库存数据。"))) return;
    if (!cl::AskYesNo(QStringLiteral("确定要批量修改成本价为最后一次入库价吗？"))) return;
    cl::stock::StockStore(cl::dm()).setCostsToLastInbound(listedKeys());
    cl::ShowInfoMsg(QStringLiteral("批量修改成本价成功。点击刷新按钮获取最新数据"));
}

void TfrmViewStock::N10Click() {
    {
        cl::ProgressScope progress(QStringLiteral("正在计算库存，请稍后..."));
        cl::stock::StockStore(cl::dm()).recomputeQuantities();
    }
    cl::ShowInfoMsg(QStringLiteral("计算完成，请点击本窗口的刷新按钮查看最新库存状态。"));
}

void TfrmViewStock::N11Click() {
    if (!requireRow(QStringLiteral("当前没有库存记录可操作。"))) return;
    const StockKey key = currentKey();
    cl::stock::StockStore store(cl::dm());
    // This first check spares the user the confirmation when the row is already referenced.
    if (store.isReferenced(key)) {
        cl::ShowInfoMsg(QStringLiteral("已有单据在引用了此件商品，不能删除。"));
        return;
    }
    if (!cl::AskYesNo(QStringLiteral("确定要删除此库存记录？删除后不能恢复。"))) return;
    // Checked again with the delete: a bill saved meanwhile still keeps its stock row.
    if (!store.deleteUnreferenced(key)) {
        cl::ShowInfoMsg(QStringLiteral("已有单据在引用了此件商品，不能删除。"));
        return;
    }
    cl::ShowInfoMsg(QStringLiteral("此库存记录已删除，请点击刷新按钮查看最新库存状况。"));
}

void TfrmViewStock::N12Click() {
    if (!hasRows()) {
        cl::ShowInfoMsg(QStringLiteral("当前表格中没有库存记录。"));
        return;
    }
    // The counts come from the rows now listed, so they follow the current filter rather than the
    // whole stock.
    const cl::stock::AlertCounts c = alertCounts();
    Label9->setText(QString::number(c.negative) + QStringLiteral(" 条"));
    Label10->setText(QString::number(c.aboveUpper) + QStringLiteral(" 条"));
    Label11->setText(QString::number(c.belowLower) + QStringLiteral(" 条"));
    pnlTip->adjustSize();
    // The panel opens at the cursor, clamped so it stays inside the page. With a page 800 wide, a
    // panel 300 wide and the cursor at x 700, the panel goes to x 500. A panel wider than the page
    // goes to 0.
    QPoint at = mapFromGlobal(QCursor::pos());
    at.setX(qBound(0, at.x(), qMax(0, width() - pnlTip->width())));
    at.setY(qBound(0, at.y(), qMax(0, height() - pnlTip->height())));
    pnlTip->move(at);
    pnlTip->raise();
    pnlTip->show();
}

void TfrmViewStock::N13Click() {
    // The data module call comes first; the warning window then shows that module's warning rows,
    // and it opens only if a page for it is registered.
    cl::dm().IfShowStockWarning();
    if (const cl::PageRegistry::Action show = cl::PageRegistry::instance().action(cl::StockWarningWindow))
        show(this);
}

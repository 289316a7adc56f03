#include "app/masterdata/Unit_ZlSp.h"

#include "app/forms/base/ClassTree.h"
#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/Unit_ClassSelect.h"
#include "app/masterdata/Unit_EditSp.h"
#include "core/Common.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const QString kCode = QStringLiteral("SPCODE");

} // namespace

TfrmZlSp::TfrmZlSp(QWidget* parent) : TfrmBaseBaseInfoLeftManager(parent) {
    setObjectName(QStringLiteral("frmZlSp"));
    setWindowTitle(QStringLiteral("商品资料管理"));
    setCaptionTable(QLatin1String(TableName));
    setModuleName(QLatin1String(ModuleName));

    // The class tree left of the grid.
    tvClass = new QTreeWidget(this);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHeaderHidden(true);
    tvClass->setIndentation(25);
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvClass->setContextMenuPolicy(Qt::CustomContextMenu);
    ClassMenu = new QMenu(this);
    N20 = ClassMenu->addAction(QStringLiteral("刷新商品类别"));
    N20->setObjectName(QStringLiteral("N20"));
    addLeftPane(tvClass, 200);
    connect(tvClass, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ClassMenu->popup(tvClass->viewport()->mapToGlobal(pos)); });
    connect(N20, &QAction::triggered, this, [this] { guarded([this] { N20Click(); }); });
    connect(tvClass, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { guarded([this, node] { tvClassChange(node); }); });

    // A row under the search bar: labels, batch selection, the disabled filter, 全选 / 全清. In the
    // search bar's row they would make the page wider than a 1024-pixel screen once 全选 / 全清
    // show.
    Panel3 = new QFrame(gridArea());
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::StyledPanel);
    auto* bar = new QHBoxLayout(Panel3);
    bar->setContentsMargins(6, 2, 6, 2);
    btnPrintBarCode = new QPushButton(QStringLiteral("打印标签条码"), Panel3);
    btnPrintBarCode->setObjectName(QStringLiteral("btnPrintBarCode"));
    btnPrintBarCode->setAutoDefault(false);
    CheckBox1 = new QCheckBox(QStringLiteral("批量选择"), Panel3);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    btnState = new QCheckBox(QStringLiteral("不显示已停用商品"), Panel3);
    btnState->setObjectName(QStringLiteral("btnState"));
    RadioButton1 = new QRadioButton(QStringLiteral("全选"), Panel3);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("全清"), Panel3);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton1->setVisible(false);
    RadioButton2->setVisible(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnPrintBarCode, CheckBox1, btnState, RadioButton1, RadioButton2})
        bar->addWidget(w);
    bar->addStretch();
    gridAreaLayout()->insertWidget(gridAreaLayout()->indexOf(Panel2) + 1, Panel3);
    connect(btnPrintBarCode, &QPushButton::clicked, this,
            [this] { guarded([this] { btnPrintBarCodeClick(); }); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { guarded([this] { CheckBox1Click(); }); });
    connect(btnState, &QCheckBox::clicked, this, [this] { guarded([this] { btnStateClick(); }); });
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });

    // Tool bar: the class dialog, and "导入" in place of printing.
    connect(btnClass, &QToolButton::clicked, this, [this] { guarded([this] { btnClassClick(); }); });
    btnPrint->setText(QStringLiteral("导入"));
    btnPrint->setVisible(true);
    btnPrint->setEnabled(true);

    // "更多": pinyin initials and the batch operations.
    N9 = MoreMenu->addAction(QStringLiteral("生成拼音简码"));
    N9->setObjectName(QStringLiteral("N9"));
    N10 = MoreMenu->addMenu(QStringLiteral("批量操作"));
    N10->setObjectName(QStringLiteral("N10"));
    N11 = N10->addAction(QStringLiteral("批量停用当前表格中的商品"));
    N11->setObjectName(QStringLiteral("N11"));
    N15 = N10->addAction(QStringLiteral("批量启用当前表格中的商品"));
    N15->setObjectName(QStringLiteral("N15"));
    N16 = N10->addAction(QStringLiteral("批量设置当前表格的商品上限"));
    N16->setObjectName(QStringLiteral("N16"));
    N17 = N10->addAction(QStringLiteral("批量设置当前表格的商品下限"));
    N17->setObjectName(QStringLiteral("N17"));
    N18 = N10->addAction(QStringLiteral("批量设置当前表格的商品分类"));
    N18->setObjectName(QStringLiteral("N18"));
    // Batch changes are changes: they need the page's "修改" right, as the edit button does.
    followButton(N9, btnMod, [this] { MakeImCodes(); });
    followButton(N10->menuAction(), btnMod, [] {});
    followButton(N11, btnMod, [this] { SetGoodsState(false); });
    followButton(N15, btnMod, [this] { SetGoodsState(true); });
    followButton(N16, btnMod, [this] { SetLimit(cl::LimitKind::Upper); });
    followButton(N17, btnMod, [this] { SetLimit(cl::LimitKind::Lower); });
    followButton(N18, btnMod, [this] { SetGoodsClass(); });

    // Disabled products in grey.
    DBGrid->dataModel()->setTextColorWhereFalse(QStringLiteral("SPSTATE"), QColor(128, 128, 128));
}

void TfrmZlSp::InitGridColumns(cl::DataGrid* grid) {
    static const char* const titles[][2] = {
        {"SPCODE", "商品编码"},       {"SPNAME", "商品名称"},       {"SPPINPAI", "品牌名称"},
        {"SPCOLOR", "商品颜色"},      {"SPKG", "规格型号"},         {"SPSN", "条形码"},
        {"SPDW", "计量单位"},         {"SPNOTE", "备注说明"},       {"INPUTDATE", "录入时间"},
        {"LASTDATE", "最后修改时间"}, {"OPERMAN", "操作员"},        {"SPSTATE", "状态"},
        {"IMCODE", "拼音简码"},       {"SPLOW", "库存下限"},        {"SPHI", "库存上限"},
        {"SPINPRICE", "预设入库价"},  {"SPOUTPRICE", "预设出库价"},
    };
    // The listed columns in this order; the class ID and the spare columns are not shown.
    const int columns = grid->dataModel()->columnCount();
    for (int c = 0; c < columns; ++c)
        grid->setColumnOffered(c, false);
    int position = 0;
    for (const auto& t : titles) {
        const int c = grid->columnOf(QLatin1String(t[0]));
        if (c < 0) continue;
        grid->setCaption(QLatin1String(t[0]), QString::fromUtf8(t[1]));
        grid->setColumnOffered(c, true);
        grid->setColumnVisible(c, true);
        grid->moveColumnTo(c, position++);
    }
    const int code = grid->columnOf(kCode);
    if (code >= 0) grid->dataModel()->setFooter(code, cl::FooterKind::Count);
}

void TfrmZlSp::FormShow() {
    btnState->setChecked(cl::dm().settings().spState);
    // Loading the tree selects its root, which lists every product.
    if (!loadTree() || !DBGrid->isOpen()) refreshList(cl::ListCondition::all());
    StartPage();
}

// ---------------------------------------------------------------- the list

void TfrmZlSp::showList(const cl::db::Select& given, const QString& select) {
    const QString keep = select.isEmpty() ? currentCode() : select;
    try {
        const cl::db::Select query =
            given.isEmpty() ? cl::ProductStore().listQuery(cl::ListCondition::all(), btnState->isChecked())
                            : given;
        m_lastList = query;
        OpenGridQuery(DBGrid, query);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    if (!keep.isEmpty()) SelectRow(DBGrid, kCode, keep);
}

void TfrmZlSp::refreshList(const cl::ListCondition& cond) {
    cl::db::Select sql;
    try {
        sql = cl::ProductStore().listQuery(cond, btnState->isChecked());
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    showList(sql);
}

void TfrmZlSp::RefreshRecord(const QString& AWhere, const QVariantMap& AParams) {
    cl::db::Select sql;
    try {
        sql = cl::ProductStore().listQuery(AWhere, AParams, btnState->isChecked());
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    showList(sql);
}

void TfrmZlSp::FillFieldList() {
    for (const cl::SearchField& f : cl::ProductStore::searchFields())
        AddField(f.column, f.caption);
}

void TfrmZlSp::BuildSearch(const QString& AFieldName, const QString& AKey, bool AExact) {
    refreshList(cl::ListCondition::search(AFieldName, AKey, AExact));
}

void TfrmZlSp::tvClassChange(QTreeWidgetItem* node) {
    if (!node) return;
    if (cl::IsClassTreeRoot(node))
        refreshList(cl::ListCondition::all());
    else
        refreshList(cl::ListCondition::ofClass(cl::ClassIdOf(node)));
}

bool TfrmZlSp::loadTree() {
    return cl::LoadClassTree(QLatin1String(ClassTable), tvClass);
}

void TfrmZlSp::N20Click() {
    loadTree();
}

void TfrmZlSp::btnClassClick() {
    TfrmClassSelect::Pick(this, QLatin1String(ClassTable));
    N20Click();
}

void TfrmZlSp::btnStateClick() {
    const bool on = btnState->isChecked();
    cl::ProductStore().setHideDisabled(on);
    refreshList(cl::ListCondition::all());
}

bool TfrmZlSp::hasRows() const {
    return DBGrid->isOpen() && DBGrid->dataModel()->rowCount() > 0;
}

bool TfrmZlSp::batchSelection() const {
    return CheckBox1->isChecked();
}

QString TfrmZlSp::currentCode() const {
    const int row = DBGrid->currentRow();
    if (!DBGrid->isOpen() || row < 0) return {};
    return DBGrid->dataModel()->value(row, kCode).toString();
}

QStringList TfrmZlSp::checkedCodes() const {
    QStringList codes;
    if (!DBGrid->isOpen()) return codes;
    const cl::DataGridModel* m = DBGrid->dataModel();
    for (int row : m->checkedRows())
        codes << m->value(row, kCode).toString();
    return codes;
}

QStringList TfrmZlSp::shownCodes() const {
    QStringList codes;
    if (!DBGrid->isOpen()) return codes;
    cl::DataGridModel* m = DBGrid->dataModel();
    m->fetchAll();
    for (int row = 0; row < m->rowCount(); ++row)
        codes << m->value(row, kCode).toString();
    return codes;
}

// ---------------------------------------------------------------- batch selection

void TfrmZlSp::CheckBox1Click() {
    const bool on = CheckBox1->isChecked();
    DBGrid->setRowCheckBoxes(on);
    RadioButton1->setVisible(on);
    RadioButton2->setVisible(on);
    if (on) cl::ShowInfoMsg(cl::sptext::BatchSelection);
}

void TfrmZlSp::RadioButton1Click() {
    if (!DBGrid->isOpen()) return;
    DBGrid->dataModel()->fetchAll();
    DBGrid->dataModel()->setAllChecked(true);
}

void TfrmZlSp::RadioButton2Click() {
    if (DBGrid->isOpen()) DBGrid->dataModel()->setAllChecked(false);
}

// ---------------------------------------------------------------- batch operations

std::optional<QStringList> TfrmZlSp::batchCodes(cl::BatchMode mode, const QString& shownQuestion) const {
    if (mode == cl::BatchMode::Selected) {
        const QStringList codes = checkedCodes();
        if (codes.isEmpty()) {
            cl::ShowInfoMsg(cl::sptext::NothingSelected);
            return std::nullopt;
        }
        if (!cl::AskYesNo(cl::sptext::AskSelected)) return std::nullopt;
        return codes;
    }
    if (!shownQuestion.isEmpty() && !cl::AskYesNo(shownQuestion)) return std::nullopt;
    return shownCodes();
}

void TfrmZlSp::finishBatch(const cl::WriteResult& r, cl::BatchMode mode) {
    cl::ShowOutcome(r.message);
    if (mode == cl::BatchMode::Shown) SelectRow(DBGrid, QString(), QVariant());
}

void TfrmZlSp::SetGoodsState(bool state) {
    if (!hasRows()) {
        cl::ShowWarnMsg(cl::sptext::NoProducts);
        return;
    }
    const cl::BatchMode mode = batchSelection() ? cl::BatchMode::Selected : cl::BatchMode::Shown;
    const std::optional<QStringList> codes = batchCodes(mode, cl::sptext::AskShown);
    if (!codes) return;
    finishBatch(cl::ProductStore().setState(state, mode, *codes), mode);
}

void TfrmZlSp::SetLimit(cl::LimitKind kind) {
    if (!hasRows()) {
        cl::ShowWarnMsg(cl::sptext::NoProducts);
        return;
    }
    // The question and the number come first, whatever the mode.
    if (!cl::AskYesNo(cl::sptext::AskShown)) return;
    const QString answer = cl::InputBox(cl::sptext::LimitTitle,
                                        kind == cl::LimitKind::Upper ? cl::sptext::UpperLimitPrompt
                                                                     : cl::sptext::LowerLimitPrompt,
                                        QString());
    if (!cl::ProductStore::parseLimitAnswer(answer)) {
        cl::ShowErrorMsg(cl::sptext::NotANumber);
        return;
    }
    const cl::BatchMode mode = batchSelection() ? cl::BatchMode::Selected : cl::BatchMode::Shown;
    const std::optional<QStringList> codes = batchCodes(mode, QString());
    if (!codes) return;
    finishBatch(cl::ProductStore().setLimit(kind, mode, answer, *codes), mode);
}

void TfrmZlSp::SetGoodsClass() {
    if (!hasRows()) {
        cl::ShowWarnMsg(cl::sptext::NoProducts);
        return;
    }
    const QString cls = TfrmClassSelect::Pick(this, QLatin1String(ClassTable));
    if (cls.trimmed().isEmpty()) return;
    const cl::BatchMode mode = batchSelection() ? cl::BatchMode::Selected : cl::BatchMode::Shown;
    const std::optional<QStringList> codes = batchCodes(mode, cl::sptext::AskShownClass);
    if (!codes) return;
    finishBatch(cl::ProductStore().setClass(cls, mode, *codes), mode);
}

void TfrmZlSp::MakeImCodes() {
    if (!hasRows()) {
        cl::ShowWarnMsg(cl::sptext::NoProducts);
        return;
    }
    cl::DataGridModel* m = DBGrid->dataModel();
    m->fetchAll();
    QVector<QPair<QString, QString>> rows;
    rows.reserve(m->rowCount());
    for (int row = 0; row < m->rowCount(); ++row)
        rows.append({m->value(row, kCode).toString(), m->value(row, QStringLiteral("SPNAME")).toString()});
    finishBatch(cl::ProductStore().generateImCodes(rows), cl::BatchMode::Shown);
}

bool TfrmZlSp::CheckGoodsUse(const QString& sCode) {
    return cl::ProductStore().isInUse(sCode);
}

// ---------------------------------------------------------------- record operations

void TfrmZlSp::runDialog(const std::function<void(TfrmEditSp&)>& operation) {
    QString select;
    bool changed = false;
    try {
        TfrmEditSp dlg(this);
        dlg.setSourceGrid(DBGrid);
        operation(dlg);
        changed = dlg.dataChanged();
        select = dlg.FOpt == otEdit ? dlg.edtCode->text().trimmed() : dlg.lastInsertedCode();
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(e.message()));
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
    }
    // The list as it was narrowed, with the product just written made current.
    if (changed) showList(m_lastList, select);
}

void TfrmZlSp::AddRecord() {
    runDialog([](TfrmEditSp& dlg) { dlg.AddRecord(); });
}

void TfrmZlSp::EditRecord() {
    if (!hasRows()) {
        cl::ShowWarnMsg(cl::sptext::NoProducts);
        return;
    }
    const QString code = currentCode();
    runDialog([code](TfrmEditSp& dlg) { dlg.EditRecord(code); });
}

void TfrmZlSp::ViewRecord() {}

void TfrmZlSp::DelRecord() {
    if (!hasRows()) {
        cl::ShowWarnMsg(cl::sptext::NoProducts);
        return;
    }
    cl::ProductStore store;
    const int row = DBGrid->currentRow();
    if (!batchSelection()) {
        const QString code = currentCode();
        const cl::Outcome check = store.checkDelete(code);
        if (check.kind != cl::Outcome::Ok) {
            cl::ShowOutcome(check);
            return;
        }
        if (!cl::AskYesNo(cl::sptext::AskDelete)) return;
        const cl::WriteResult r = store.remove(code);
        if (!r.done) {
            cl::ShowOutcome(r.message);
            return;
        }
    } else {
        const QStringList codes = checkedCodes();
        if (codes.isEmpty()) {
            cl::ShowInfoMsg(cl::sptext::NothingSelectedToDelete);
            return;
        }
        if (!cl::AskYesNo(cl::sptext::AskDelete)) return;
        const cl::DeleteReport report = store.removeSelected(codes);
        for (const cl::Outcome& o : report.messages)
            cl::ShowOutcome(o);
        if (report.deleted.isEmpty()) return;
    }
    showList(m_lastList);
    // The row that took the deleted one's place becomes current.
    const int rows = DBGrid->dataModel()->rowCount();
    if (rows > 0 && row >= 0)
        SelectRow(DBGrid, kCode, DBGrid->dataModel()->value(qMin(row, rows - 1), kCode));
}

// ---------------------------------------------------------------- windows of other pages

bool TfrmZlSp::runRegistered(const char* name) {
    const cl::PageRegistry::Action action = cl::PageRegistry::instance().action(QLatin1String(name));
    if (!action) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(cl::PageRegistry::notAvailableReason()));
        return false;
    }
    try {
        action(this);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(e.message()));
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
    }
    return true;
}

void TfrmZlSp::PrintRecord() {
    if (runRegistered(ImportWindow)) RefreshRecord(QString());
}

void TfrmZlSp::btnPrintBarCodeClick() {
    runRegistered(BarcodeWindow);
}

QWidget* cl::createProductPage(QWidget* parent) {
    return new TfrmZlSp(parent);
}

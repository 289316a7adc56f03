/*
 * A product list page on TfrmBaseClassTreeListPage. productPage configures the base, and the
 * constructor adds a strip under the search bar and a batch submenu under 更多. Batch operations act
 * either on the checked rows, when 批量选择 is on, or on every row the grid shows, fetched in full.
 * batchCodes collects and confirms the codes, ProductStore performs the write, and finishBatch
 * shows the outcome. The hide-disabled flag is read from settings on show, passed into every list
 * query, and saved through ProductStore when it is toggled.
 */
#include "app/masterdata/Unit_ZlSp.h"

#include "app/forms/base/ClassTree.h"
#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/Unit_ClassSelect.h"
#include "app/masterdata/MasterDataPages.h"
#include "app/masterdata/Unit_EditSp.h"
#include "app/printing/PrintActions.h"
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

// One code column name, shared by the Setup, the code lists and the reselection after a delete.
const QString kCode = QStringLiteral("SPCODE");

TfrmBaseClassTreeListPage::Setup productPage() {
    TfrmBaseClassTreeListPage::Setup s;
    s.objectName = QStringLiteral("frmZlSp");
    s.title = QStringLiteral("商品资料管理");
    s.captionTable = QLatin1String(TfrmZlSp::TableName);
    s.moduleName = QLatin1String(TfrmZlSp::ModuleName);
    s.classTable = QLatin1String(TfrmZlSp::ClassTable);
    s.importWindow = cl::ProductImportWindow;
    s.codeColumn = kCode;
    s.nameColumn = QStringLiteral("SPNAME");
    s.stateColumn = QStringLiteral("SPSTATE"); // disabled products in grey
    // The base page's tree refresh entry gets the name N20 and its own caption.
    s.treeRefreshName = QStringLiteral("N20");
    s.treeRefreshText = QStringLiteral("刷新商品类别");
    // The class ID and the spare columns are not shown.
    s.columns = {
        {"SPCODE", "商品编码"},       {"SPNAME", "商品名称"},       {"SPPINPAI", "品牌名称"},
        {"SPCOLOR", "商品颜色"},      {"SPKG", "规格型号"},         {"SPSN", "条形码"},
        {"SPDW", "计量单位"},         {"SPNOTE", "备注说明"},       {"INPUTDATE", "录入时间"},
        {"LASTDATE", "最后修改时间"}, {"OPERMAN", "操作员"},        {"SPSTATE", "状态"},
        {"IMCODE", "拼音简码"},       {"SPLOW", "库存下限"},        {"SPHI", "库存上限"},
        {"SPINPRICE", "预设入库价"},  {"SPOUTPRICE", "预设出库价"},
    };
    s.noRecordsToEdit = cl::sptext::NoProducts;
    s.noRecordsToDelete = cl::sptext::NoProducts;
    s.askDelete = cl::sptext::AskDelete;
    return s;
}

} // namespace

TfrmZlSp::TfrmZlSp(QWidget* parent) : TfrmBaseClassTreeListPage(productPage(), parent) {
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
    // The two radio buttons stay hidden until batch selection is turned on in CheckBox1Click.
    RadioButton1->setVisible(false);
    RadioButton2->setVisible(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnPrintBarCode, CheckBox1, btnState, RadioButton1, RadioButton2})
        bar->addWidget(w);
    bar->addStretch();
    gridAreaLayout()->insertWidget(gridAreaLayout()->indexOf(Panel2) + 1, Panel3);
    // The three clicks that can query or write run inside guarded; the radio buttons call their
    // handlers directly.
    connect(btnPrintBarCode, &QPushButton::clicked, this,
            [this] { guarded([this] { btnPrintBarCodeClick(); }); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { guarded([this] { CheckBox1Click(); }); });
    connect(btnState, &QCheckBox::clicked, this, [this] { guarded([this] { btnStateClick(); }); });
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });

    // "更多": the batch operations after the pinyin initials.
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
    followButton(N10->menuAction(), btnMod, [] {});
    followButton(N11, btnMod, [this] { SetGoodsState(false); });
    followButton(N15, btnMod, [this] { SetGoodsState(true); });
    followButton(N16, btnMod, [this] { SetLimit(cl::LimitKind::Upper); });
    followButton(N17, btnMod, [this] { SetLimit(cl::LimitKind::Lower); });
    followButton(N18, btnMod, [this] { SetGoodsClass(); });
}

void TfrmZlSp::FormShow() {
    // The checkbox is set before the base FormShow, so the first list query already applies the
    // filter.
    btnState->setChecked(cl::dm().settings().spState);
    TfrmBaseClassTreeListPage::FormShow();
}

// ---------------------------------------------------------------- the list

cl::db::Select TfrmZlSp::listQuery(const cl::ListCondition& cond) {
    // The filter is read from the checkbox on every query, so toggling it takes effect at the next
    // refresh.
    return cl::ProductStore(cl::dm()).listQuery(cond, btnState->isChecked());
}

const QVector<cl::SearchField>& TfrmZlSp::searchFields() const {
    return cl::ProductStore::searchFields();
}

cl::Outcome TfrmZlSp::checkDelete(const QString& code) {
    return cl::ProductStore(cl::dm()).checkDelete(code);
}

cl::WriteResult TfrmZlSp::removeRecord(const QString& code) {
    return cl::ProductStore(cl::dm()).remove(code);
}

cl::WriteResult TfrmZlSp::generateImCodes(const QVector<QPair<QString, QString>>& rows) {
    return cl::ProductStore(cl::dm()).generateImCodes(rows);
}

std::unique_ptr<TfrmBaseBaseInfoInput> TfrmZlSp::createEditDialog() {
    return std::make_unique<TfrmEditSp>(this);
}

void TfrmZlSp::btnStateClick() {
    const bool on = btnState->isChecked();
    // The new setting is stored before the list reloads with an unconditioned ListCondition.
    cl::ProductStore(cl::dm()).setHideDisabled(on);
    refreshList(cl::ListCondition::all());
}

bool TfrmZlSp::batchSelection() const {
    return CheckBox1->isChecked();
}

QStringList TfrmZlSp::checkedCodes() const {
    QStringList codes;
    // A closed grid gives an empty list, and batchCodes then reports that nothing is selected.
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
    // fetchAll loads every row first; without it, rows not yet fetched into the model would be
    // left out of the batch.
    m->fetchAll();
    for (int row = 0; row < m->rowCount(); ++row)
        codes << m->value(row, kCode).toString();
    return codes;
}

// ---------------------------------------------------------------- batch selection

void TfrmZlSp::CheckBox1Click() {
    const bool on = CheckBox1->isChecked();
    // Turning batch selection on shows the row checkboxes and the select-all and clear-all
    // buttons, and shows a hint.
    DBGrid->setRowCheckBoxes(on);
    RadioButton1->setVisible(on);
    RadioButton2->setVisible(on);
    if (on) cl::ShowInfoMsg(cl::sptext::BatchSelection);
}

void TfrmZlSp::RadioButton1Click() {
    if (!DBGrid->isOpen()) return;
    // All rows are fetched before checking, so rows not yet loaded are checked too; clearing needs
    // no fetch.
    DBGrid->dataModel()->fetchAll();
    DBGrid->dataModel()->setAllChecked(true);
}

void TfrmZlSp::RadioButton2Click() {
    if (DBGrid->isOpen()) DBGrid->dataModel()->setAllChecked(false);
}

// ---------------------------------------------------------------- batch operations

std::optional<QStringList> TfrmZlSp::batchCodes(cl::BatchMode mode, const QString& shownQuestion) const {
    // In Selected mode, an empty selection shows a message and asks nothing. In Shown mode, an
    // empty question skips the confirmation.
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
    // The mode follows the batch-selection checkbox at the moment of the call.
    const cl::BatchMode mode = batchSelection() ? cl::BatchMode::Selected : cl::BatchMode::Shown;
    const std::optional<QStringList> codes = batchCodes(mode, cl::sptext::AskShown);
    if (!codes) return;
    finishBatch(cl::ProductStore(cl::dm()).setState(state, mode, *codes), mode);
}

void TfrmZlSp::SetLimit(cl::LimitKind kind) {
    if (!hasRows()) {
        cl::ShowWarnMsg(cl::sptext::NoProducts);
        return;
    }
    // The question and the number come first, whatever the mode.
    if (!cl::AskYesNo(cl::sptext::AskShown)) return;
    // The number is asked for before the mode is chosen. An answer that parseLimitAnswer rejects
    // stops here, and an accepted answer is passed on as typed.
    const QString answer = cl::InputBox(cl::sptext::LimitTitle,
                                        kind == cl::LimitKind::Upper ? cl::sptext::UpperLimitPrompt
                                                                     : cl::sptext::LowerLimitPrompt,
                                        QString());
    if (!cl::ProductStore::parseLimitAnswer(answer)) {
        cl::ShowErrorMsg(cl::sptext::NotANumber);
        return;
    }
    const cl::BatchMode mode = batchSelection() ? cl::BatchMode::Selected : cl::BatchMode::Shown;
    // The empty question stops Shown mode from asking a second time; Selected mode still asks its
    // own question.
    const std::optional<QStringList> codes = batchCodes(mode, QString());
    if (!codes) return;
    finishBatch(cl::ProductStore(cl::dm()).setLimit(kind, mode, answer, *codes), mode);
}

void TfrmZlSp::SetGoodsClass() {
    if (!hasRows()) {
        cl::ShowWarnMsg(cl::sptext::NoProducts);
        return;
    }
    // The class is chosen first, and a cancelled or blank choice ends the operation.
    const QString cls = TfrmClassSelect::Pick(this, QLatin1String(ClassTable));
    if (cls.trimmed().isEmpty()) return;
    const cl::BatchMode mode = batchSelection() ? cl::BatchMode::Selected : cl::BatchMode::Shown;
    const std::optional<QStringList> codes = batchCodes(mode, cl::sptext::AskShownClass);
    if (!codes) return;
    finishBatch(cl::ProductStore(cl::dm()).setClass(cls, mode, *codes), mode);
}

// N9 leads to the same pinyin-code generation as MakeImCodes.
void TfrmZlSp::N9Click() {
    MakeImCodes();
}

void TfrmZlSp::MakeImCodes() {
    if (!hasRows()) {
        cl::ShowWarnMsg(cl::sptext::NoProducts);
        return;
    }
    cl::DataGridModel* m = DBGrid->dataModel();
    // Every row is fetched, and each product's code and name go to generateImCodes as a pair; the
    // result is finished as a Shown batch.
    m->fetchAll();
    QVector<QPair<QString, QString>> rows;
    rows.reserve(m->rowCount());
    for (int row = 0; row < m->rowCount(); ++row)
        rows.append({m->value(row, kCode).toString(), m->value(row, QStringLiteral("SPNAME")).toString()});
    finishBatch(generateImCodes(rows), cl::BatchMode::Shown);
}

bool TfrmZlSp::CheckGoodsUse(const QString& sCode) {
    return cl::ProductStore(cl::dm()).isInUse(sCode);
}

// ---------------------------------------------------------------- record operations

void TfrmZlSp::DelRecord() {
    // Without batch selection, the base page's single-row delete applies.
    if (!batchSelection()) {
        TfrmBaseClassTreeListPage::DelRecord();
        return;
    }
    if (!hasRows()) {
        cl::ShowWarnMsg(cl::sptext::NoProducts);
        return;
    }
    // The row index is taken before the delete, so the cursor can land on the row that takes its
    // place.
    const int row = DBGrid->currentRow();
    const QStringList codes = checkedCodes();
    if (codes.isEmpty()) {
        cl::ShowInfoMsg(cl::sptext::NothingSelectedToDelete);
        return;
    }
    if (!cl::AskYesNo(cl::sptext::AskDelete)) return;
    // Every message in the report is shown. When nothing was deleted, or the reload fails, the
    // cursor is left alone.
    const cl::DeleteReport report = cl::ProductStore(cl::dm()).removeSelected(codes);
    for (const cl::Outcome& o : report.messages)
        cl::ShowOutcome(o);
    if (report.deleted.isEmpty()) return;
    if (!reloadList()) return;
    // The row that took the deleted one's place becomes current.
    const int rows = DBGrid->dataModel()->rowCount();
    // With row 7 current and 3 of 8 products deleted, 5 rows remain and qMin(7, 4) = 4, so the
    // product at index 4 is selected by its code. A row of -1 skips the reselection.
    if (rows > 0 && row >= 0) selectCode(DBGrid->dataModel()->value(qMin(row, rows - 1), kCode).toString());
}

// ---------------------------------------------------------------- windows of other pages

void TfrmZlSp::btnPrintBarCodeClick() {
    // The barcode label window is opened through the page registry. A missing action shows the
    // not-available reason, and errors while opening are shown rather than passed on.
    const cl::PageRegistry::Action action = cl::PageRegistry::instance().action(cl::BarcodeLabelsWindow);
    if (!action) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(cl::PageRegistry::notAvailableReason()));
        return;
    }
    try {
        action(this);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(e.message()));
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
    }
}

// The page is created with new and parented to the given widget.
QWidget* cl::createProductPage(QWidget* parent) {
    return new TfrmZlSp(parent);
}

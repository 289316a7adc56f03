/*
 * Base window of the bill kinds: it builds the tool bar, header, barcode box, line grid, footer
 * and menus, and carries a bill through opening, saving, auditing and closing. Button and grid
 * states are kept in m_state and reach the widgets when applyState runs. m_kept is the bill as
 * taken after each open, new bill or save, and closing compares the shown bill with it. Cell
 * changes made outside a Filling scope run m_calc's line arithmetic, so values put in by code are
 * not recomputed cell by cell. Concrete forms supply header fields, checks, totals and warehouse
 * through LoadHeader, BillHeader, CheckBill, showTotals and productWarehouse.
 */
#include "app/bills/UnitBaseBillForm.h"
#include "app/printing/PrintService.h"

#include "app/forms/base/RightsApply.h"
#include "app/forms/base/UnitBaseInputForm.h"
#include "app/masterdata/Unit_EditCkInfo.h"
#include "app/pickers/Unit_SelectEmp.h"
#include "app/pickers/Unit_SelectSp.h"
#include "core/Prompter.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"
#include "ui/BillGridLayoutFile.h"
#include "ui/Unit_strGridColSet.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace cl;
using namespace cl::billform;

// Shown by putProduct when no row is left for a product; that failure also stops FillSpToGrid from
// filling the rest of the picks.
const QString TfrmBaseBillForm::GridTooSmallText =
    QStringLiteral("当前表格不足填充您所选择的商品，部份选择的商品行被载断，请在下一张单中录入。");
// Shown by FillSpToGrid_SN when a scanned barcode finds no product; the barcode box is then
// selected again for the next scan.
const QString TfrmBaseBillForm::UnknownBarcodeText =
    QStringLiteral("系统找不到该商品条码，请确认商品资料中是否已录入该条码。");
const QString TfrmBaseBillForm::UnsavedText = QStringLiteral("单据尚未保存，是否保存？");
// Item 0 of every warehouse combo filled by FillCkInfo. Choosing it runs cbbChang, which opens the
// dialog for a new warehouse instead of selecting one.
const QString TfrmBaseBillForm::NewWarehouseItem = QStringLiteral("==新增仓库==");

namespace {

// A fixed-size framed label in one colour; the single %1 argument fills both the text colour and
// the border colour of the style sheet.
QLabel* stamp(const QString& text, const QColor& color, QWidget* parent, const char* name) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(96, 40);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 3px solid %1; border-radius: 8px;"
                                    " font-size: 18px; font-weight: bold; }")
                         .arg(color.name()));
    return l;
}

QPushButton* toolButton(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Neither auto-default nor default, so Enter pressed in a header field or in the barcode box
    // does not click a tool button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// The text of a failure as the messages show it.
QString errorText(const std::exception& e) {
    // Database and decimal failures carry their own message; any other exception falls back to
    // what(), read as UTF-8.
    if (const auto* db = dynamic_cast<const db::DbError*>(&e)) return db->message();
    if (const auto* d = dynamic_cast<const DecimalError*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// The widgets exist only after buildWindow, so it runs before anything touches btnAdd, dDate or
// strGrid. "新建" stays off until a state is applied.
TfrmBaseBillForm::TfrmBaseBillForm(BillKind kind, const QString& formName, QWidget* parent)
    : TfrmBase(parent), m_kind(kind), m_calc(kind) {
    // Enter acts only where the bill window says so (grid, barcode box).
    setEnterMovesFocus(false);
    buildWindow(formName);
    m_state.ifDel = 0;
    m_state.saved = false;
    btnAdd->setEnabled(false);
    dDate->setDate(QDate::currentDate());
    // The product button is raised to the top of its siblings, so it is drawn over the other child
    // widgets.
    strGrid->productButton()->raise();
    InitGridTitle();
}

TfrmBaseBillForm::~TfrmBaseBillForm() = default;

void TfrmBaseBillForm::buildWindow(const QString& formName) {
    setObjectName(formName);
    // The default size; GetFormInfo may replace it from the saved layout when the window is shown.
    resize(BillGridLayoutFile::DefaultWidth, BillGridLayoutFile::DefaultHeight);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(4);

    // Tool bar.
    auto* bar = new QHBoxLayout;
    btnAdd = toolButton(QStringLiteral("      新建      "), "btnAdd", this);
    btnSave = toolButton(QStringLiteral("保存"), "btnSave", this);
    btnSH = toolButton(QStringLiteral("审核"), "btnSH", this);
    btnPrint = toolButton(QStringLiteral("打印"), "btnPrint", this);
    btnMore = new QToolButton(this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    btnMore->setText(QStringLiteral("更多"));
    btnMore->setPopupMode(QToolButton::InstantPopup);
    btnClose = toolButton(QStringLiteral("关闭"), "btnClose", this);
    // The bar shows the buttons in this order, and the stretch after them keeps them at the left.
    for (QWidget* w :
         {static_cast<QWidget*>(btnAdd), static_cast<QWidget*>(btnSave), static_cast<QWidget*>(btnSH),
          static_cast<QWidget*>(btnPrint), static_cast<QWidget*>(btnMore), static_cast<QWidget*>(btnClose)})
        bar->addWidget(w);
    bar->addStretch();
    root->addLayout(bar);

    // Title and stamps.
    auto* titleRow = new QHBoxLayout;
    lbTitle = new QLabel(this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    QFont f = lbTitle->font();
    f.setPixelSize(20);
    f.setBold(true);
    lbTitle->setFont(f);
    imgYes = stamp(QStringLiteral("已审核"), QColor(220, 0, 0), this, "imgYes");
    imgNo = stamp(QStringLiteral("未审核"), QColor(128, 128, 128), this, "imgNo");
    imgYes->setVisible(false);
    imgNo->setVisible(false);
    titleRow->addWidget(lbTitle);
    titleRow->addSpacing(12);
    titleRow->addWidget(imgYes);
    titleRow->addWidget(imgNo);
    titleRow->addStretch();
    root->addLayout(titleRow);

    // Header.
    headerLayout = new QGridLayout;
    headerLayout->setHorizontalSpacing(6);
    headerLayout->setVerticalSpacing(4);
    lbCode = headerLabel(QStringLiteral("单据编号"), "lbCode", this);
    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setReadOnly(true);
    lbDate = headerLabel(QStringLiteral("业务日期"), "lbDate", this);
    dDate = new QDateEdit(this);
    dDate->setObjectName(QStringLiteral("dDate"));
    dDate->setCalendarPopup(true);
    dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    lbMyCode = headerLabel(QStringLiteral("自定义单号"), "lbMyCode", this);
    edtMyCode = new QLineEdit(this);
    edtMyCode->setObjectName(QStringLiteral("edtMyCode"));
    lbEmp = headerLabel(QStringLiteral("经手人"), "lbEmp", this);
    edtEmp = new TButtonedEdit(this);
    edtEmp->setObjectName(QStringLiteral("edtEmp"));
    edtEmp->setReadOnly(true);
    lbNote = headerLabel(QStringLiteral("摘要说明"), "lbNote", this);
    edtNote = new QLineEdit(this);
    edtNote->setObjectName(QStringLiteral("edtNote"));
    headerLayout->addWidget(lbCode, 0, 0);
    headerLayout->addWidget(edtCode, 0, 1);
    headerLayout->addWidget(lbDate, 0, 2);
    headerLayout->addWidget(dDate, 0, 3);
    headerLayout->addWidget(lbMyCode, 0, 4);
    headerLayout->addWidget(edtMyCode, 0, 5);
    // The second header row sits at grid row 9, which leaves rows 1 to 8 free for the fields a
    // concrete form adds.
    headerLayout->addWidget(lbEmp, 9, 0);
    headerLayout->addWidget(edtEmp, 9, 1);
    headerLayout->addWidget(lbNote, 9, 2);
    headerLayout->addWidget(edtNote, 9, 3, 1, 3);
    // Only the editor columns stretch, so the labels keep their width when the window is resized.
    for (int c : {1, 3, 5})
        headerLayout->setColumnStretch(c, 1);
    root->addLayout(headerLayout);

    // Barcode box above the grid.
    scanBarLayout = new QHBoxLayout;
    lbSN = new QLabel(QStringLiteral("扫描条码"), this);
    lbSN->setObjectName(QStringLiteral("lbSN"));
    edtSN = new QLineEdit(this);
    edtSN->setObjectName(QStringLiteral("edtSN"));
    edtSN->setMaximumWidth(220);
    scanBarLayout->addWidget(lbSN);
    scanBarLayout->addWidget(edtSN);
    scanBarLayout->addStretch();
    root->addLayout(scanBarLayout);

    // Grid.
    strGrid = new BillGrid(m_kind, this);
    strGrid->setObjectName(QStringLiteral("strGrid"));
    // The grid emits customContextMenuRequested instead of showing a menu itself; the handler
    // below pops up pmGrid.
    strGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    root->addWidget(strGrid, 1);

    // Footer (totals of the concrete forms).
    pnlFooter = new QWidget(this);
    pnlFooter->setObjectName(QStringLiteral("pnlFooter"));
    footerLayout = new QHBoxLayout(pnlFooter);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    root->addWidget(pnlFooter);

    // Menus.
    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    const auto action = [this](QMenu* menu, const QString& text, const char* name) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        menu->addAction(a);
        return a;
    };
    mmPrint = action(pmGrid, QStringLiteral("打印单据"), "mmPrint");
    mmDel = action(pmGrid, QStringLiteral("删除选中行"), "mmDel");
    N2 = action(pmGrid, QStringLiteral("复制表格信息"), "N2");
    pmGrid->addSeparator();
    mmAddRow = action(pmGrid, QStringLiteral("增加表格行"), "mmAddRow");
    mmAddRow->setVisible(false);
    mmClean = action(pmGrid, QStringLiteral("清除表格数据"), "mmClean");
    pmMore = new QMenu(this);
    pmMore->setObjectName(QStringLiteral("pmMore"));
    N3 = action(pmMore, QStringLiteral("表格列设置"), "N3");
    N4 = action(pmMore, QStringLiteral("选择单据"), "N4");
    N4->setVisible(false);
    btnMore->setMenu(pmMore);

    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnSH, &QPushButton::clicked, this, [this] { btnSHClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { PrintBill(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    connect(mmPrint, &QAction::triggered, this, [this] { PrintBill(); });
    connect(mmDel, &QAction::triggered, this, [this] { mmDelClick(); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    connect(mmAddRow, &QAction::triggered, this, [this] { mmAddRowClick(); });
    connect(mmClean, &QAction::triggered, this, [this] { mmCleanClick(); });
    connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    connect(edtEmp, &TButtonedEdit::rightButtonClick, this, [this] { edtEmpButtonClick(); });
    connect(edtSN, &QLineEdit::returnPressed, this, [this] { scanBarcode(); });
    connect(strGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmGrid->popup(strGrid->viewport()->mapToGlobal(p)); });
    // The product button, a double click and Enter in the code column all go through
    // requestPicker, which opens the picker later from the event loop.
    connect(strGrid, &BillGrid::productButtonClicked, this,
            [this](int row) { requestPicker(row, BillLines::CodeColumn, PickerRequest::Button); });
    connect(strGrid, &BillGrid::productCellDoubleClicked, this,
            [this](int row, int column) { requestPicker(row, column, PickerRequest::DoubleClick); });
    connect(strGrid, &BillGrid::enterPressed, this, [this](int row, int column) {
        if (column == BillLines::CodeColumn) requestPicker(row, column, PickerRequest::Enter);
    });
    // Every edited cell reaches calculateRow with its previous text, except while a Filling scope
    // is open and code is putting values in.
    connect(strGrid->lineModel(), &BillGridModel::cellChanged, this,
            [this](int row, int column, const QString& previous) {
                if (!isFilling()) calculateRow(row, column, previous);
            });
    connect(strGrid, &BillGrid::saveRequested, this, [this] { btnSaveClick(); });
    // The totals are shown again whenever a cell is selected, so the footer follows the grid after
    // each move of the selection.
    connect(strGrid, &BillGrid::cellSelected, this, [this](int, int) { Recompute(); });
}

// ------------------------------------------------------------------ state and modes

bool TfrmBaseBillForm::isAuditedStampShown() const {
    // isHidden is false once setVisible(true) was called, even before the window itself is on
    // screen, which isVisible would not report.
    return !imgYes->isHidden();
}

void TfrmBaseBillForm::setAuditedStamp(bool audited) {
    imgYes->setVisible(audited);
    // Exactly one of the two stamps is shown after this runs.
    imgNo->setVisible(!audited);
}

// Pushes m_state.buttons to the widgets. Changes to m_state are not seen on screen until this
// runs, so each step that changes them calls it afterwards.
void TfrmBaseBillForm::applyState() {
    btnAdd->setEnabled(m_state.buttons.add);
    btnSave->setEnabled(m_state.buttons.save);
    btnSH->setEnabled(m_state.buttons.audit);
    strGrid->setEnabled(m_state.buttons.grid);
}

void TfrmBaseBillForm::readRights() {
    // Reset to all allowed first: each early return and any failure below leave the window with
    // all three buttons allowed.
    m_state.rights = BillRights{};
    try {
        if (!hasDm() || moduleName().isEmpty()) return;
        Tdm& m = dm();
        // An administrator keeps all rights.
        if (m.isAdmin()) return;
        if (m.rights.isAdmin()) m.rights.load(m.conn(), m.userCode);
        // The controls denied for this window's module decide the rights, matched by the names
        // btnAdd, btnSave and btnSH.
        m_state.rights = rightsFromDenied(m.rights.deniedControls(moduleName()));
    } catch (...) {
        // Rights that cannot be read leave the window as designed (as the other windows do).
    }
}

// Without a data module the formats stay at their defaults.
DisplayFormats TfrmBaseBillForm::displayFormats() const {
    DisplayFormats f;
    if (hasDm()) {
        const SysSettings& s = dm().settings();
        f.price = s.priceSet;
        f.quantity = s.countSet;
        f.money = s.moneySet;
    }
    return f;
}

// Order matters here. Formats are set before any line is shown, and rights are read before
// enterMode because enterMode applies them. applyState follows NewBill, and keepShownBill comes
// last so the blank bill is what closing compares with. The result is NewBill's.
bool TfrmBaseBillForm::openNew() {
    strGrid->lineModel()->setFormats(displayFormats());
    readRights();
    enterMode(m_state, BillMode::New);
    const bool ok = NewBill();
    applyState();
    keepShownBill();
    return ok;
}

// The code is trimmed before the lookup. An exception is shown and gives false, while store.load's
// own false is returned without a message.
bool TfrmBaseBillForm::loadBill(const QString& billCode, bills::Bill& bill) {
    try {
        bills::BillStore store(dm());
        return store.load(m_kind, billCode.trimmed(), bill);
    } catch (const std::exception& e) {
        ShowErrorMsg(errorText(e));
        return false;
    }
}

bool TfrmBaseBillForm::openEdit(const QString& billCode) {
    bills::Bill bill;
    // The bill is loaded before the window is touched, so a failed load leaves the window as it
    // was and EditRecord does not show it.
    if (!loadBill(billCode, bill)) return false;
    strGrid->lineModel()->setFormats(displayFormats());
    readRights();
    enterMode(m_state, BillMode::Edit);
    // An edited bill shows the "未审核" stamp.
    setAuditedStamp(false);
    m_loadedHeader = bill.header;
    edtCode->setText(bill.billCode.trimmed());
    LoadHeader(bill.header);
    loadLines(bill.lines);
    applyState();
    // Recompute runs before keepShownBill, because the stored lines were put in without computing
    // and the header the snapshot reads can take values from the footer.
    Recompute();
    keepShownBill();
    return true;
}

bool TfrmBaseBillForm::openView(const QString& billCode) {
    bills::Bill bill;
    if (!loadBill(billCode, bill)) return false;
    strGrid->lineModel()->setFormats(displayFormats());
    readRights();
    enterMode(m_state, BillMode::View);
    // The grid is switched to view mode before the lines are loaded.
    strGrid->setViewMode(true);
    m_loadedHeader = bill.header;
    edtCode->setText(bill.billCode.trimmed());
    LoadHeader(bill.header);
    // The stamp follows the stored ISSH flag: "已审核" when it is true, "未审核" otherwise.
    setAuditedStamp(bill.header.value(QStringLiteral("ISSH")).toBool());
    loadLines(bill.lines);
    applyState();
    Recompute();
    keepShownBill();
    return true;
}

void TfrmBaseBillForm::AddRecord() {
    // The window is shown even when NewBill failed, with whatever it managed to fill in.
    openNew();
    ShowModal();
}

void TfrmBaseBillForm::EditRecord(const QString& billCode) {
    // A bill that fails to load is not shown.
    if (openEdit(billCode)) ShowModal();
}

void TfrmBaseBillForm::ViewRecord(const QString& billCode) {
    if (openView(billCode)) ShowModal();
}

// Fills the grid from stored lines, one per row from the top; lines beyond the grid's row count
// are dropped.
void TfrmBaseBillForm::loadLines(const QVector<bills::BillLine>& lines) {
    // The stored values as they are: nothing is computed again.
    const Filling filling(this);
    BillGridModel* model = strGrid->lineModel();
    model->resetLines();
    int row = 0;
    int last = 0;
    for (const bills::BillLine& l : lines) {
        if (row >= model->lines().rowCount()) break;
        putCells(row, storedLineCells(m_kind, l));
        // l.sh is the stored line number; the last one read sets where the numbering goes on.
        last = l.sh;
        ++row;
    }
    // The rows after the loaded lines are numbered on from the last stored number. For example,
    // three lines numbered 1, 2 and 5 leave row 3 numbered 6.
    if (row > 0) model->numberFrom(row, last + 1);
}

// Sets each given column of one row. Callers open a Filling scope first when the cells must not be
// computed.
void TfrmBaseBillForm::putCells(int row, const QMap<int, QString>& cells) {
    for (auto it = cells.begin(); it != cells.end(); ++it)
        strGrid->setCell(row, it.key(), it.value());
}

// Blanks the window for a new bill and gets its number from the data module, using the kind's
// header table and prefix. It sets the mode but no buttons; the callers change and apply m_state.
// On a failure the error is shown, false is returned, and the fields may be partly cleared.
bool TfrmBaseBillForm::NewBill() {
    setAuditedStamp(false);
    m_state.mode = BillMode::New;
    try {
        Tdm& m = dm();
        const bills::BillTables t = bills::tablesOf(m_kind);
        dDate->setDate(QDate::currentDate());
        edtMyCode->clear();
        edtNote->clear();
        edtCode->setText(m.GetBillCode(t.header, QStringLiteral("BillCode"), t.prefix));
        edtEmp->setText(m.GetDefaultEmp().trimmed());
        strGrid->lineModel()->resetLines();
        m_totals = BillTotals{};
        m_loadedHeader.clear();
        return true;
    } catch (const std::exception& e) {
        ShowErrorMsg(errorText(e));
        return false;
    }
}

// Blanks the window, then applies the "新建" step, whose "审核" state comes from auditWas.
// keepShownBill comes last, which makes the blank bill the baseline for closing.
void TfrmBaseBillForm::btnAddClick() {
    m_state.saved = false;
    NewBill();
    startNewBill(m_state);
    strGrid->setViewMode(false);
    applyState();
    // The blank bill starts at its first cell, scrolled to the left (序号 in sight).
    strGrid->startOver();
    keepShownBill();
}

// ------------------------------------------------------------------ line arithmetic

void TfrmBaseBillForm::refreshTotals() {
    // m_calc.totals may throw DecimalError; the footer is then left as it was.
    m_totals = m_calc.totals(strGrid->lines());
    showTotals();
}

// Refreshes the totals; a number that cannot be read becomes a warning instead of an exception.
void TfrmBaseBillForm::Recompute() {
    try {
        refreshTotals();
    } catch (const DecimalError& e) {
        ShowWarnMsg(e.message());
    }
}

// Recomputes one line after a change to an input column of m_calc; other columns are left alone
// and count as success. The line's amounts are read before the change so that a refused input can
// be undone.
bool TfrmBaseBillForm::calculateRow(int row, int column, const std::optional<QString>& previous) {
    if (!m_calc.inputOf(column)) return true;
    BillGridModel* model = strGrid->lineModel();
    const LineAmounts before = m_calc.read(strGrid->lines(), row);
    // Filling keeps the amounts written here from raising cellChanged back into this method.
    const Filling filling(this);
    try {
        model->setAmounts(m_calc, row, m_calc.compute(strGrid->lines(), row, column));
        refreshTotals();
        return true;
    } catch (const DecimalError& e) {
        // Nothing of the refused input stays: the line and the totals as they were.
        model->setAmounts(m_calc, row, before);
        // previous is absent when code calls this, as putProduct does; then only the amounts are
        // put back.
        if (previous) model->setCell(row, column, *previous);
        // A second failure here is dropped, so the message shown is the one about the refused
        // input.
        try {
            refreshTotals();
        } catch (const DecimalError&) {
        }
        ShowWarnMsg(e.message());
        return false;
    }
}

// ------------------------------------------------------------------ save and audit

QVariantMap TfrmBaseBillForm::shownHeader() const {
    // The four common header values, then whatever the concrete form adds in BillHeader. Both
    // saving and the snapshots compared on closing use this.
    QVariantMap header;
    header.insert(QStringLiteral("DDATE"), dDate->date());
    header.insert(QStringLiteral("BILLMAN"), edtEmp->text().trimmed());
    header.insert(QStringLiteral("BILLNOTE"), edtNote->text().trimmed());
    header.insert(QStringLiteral("MYBILLCODE"), edtMyCode->text().trimmed());
    BillHeader(header);
    return header;
}

bills::Bill TfrmBaseBillForm::buildBill() const {
    bills::Bill bill;
    bill.kind = m_kind;
    // A new bill goes to the store without a number; SaveAddBill then shows the number that
    // saveNew returns.
    if (m_state.mode == BillMode::Edit) bill.billCode = edtCode->text().trimmed();
    bill.header = shownHeader();
    bill.lines = storedLines(m_kind, strGrid->lines());
    return bill;
}

void TfrmBaseBillForm::keepShownBill() {
    m_kept = snapshotOf(shownHeader(), strGrid->lines());
}

bool TfrmBaseBillForm::hasUnsavedWork() const {
    return billform::hasUnsavedWork(m_state, m_kept, snapshotOf(shownHeader(), strGrid->lines()));
}

// Runs one store step and turns any exception into a warning and false. BillStateChanged is caught
// first and shown by its message alone; every other failure gets the "提示：" prefix.
bool TfrmBaseBillForm::storeStep(const std::function<bool()>& step) {
    try {
        return step();
    } catch (const bills::BillStateChanged& e) {
        ShowWarnMsg(e.message());
    } catch (const std::exception& e) {
        ShowWarnMsg(QStringLiteral("提示：") + errorText(e));
    }
    return false;
}

bool TfrmBaseBillForm::SaveAddBill() {
    return storeStep([this] {
        const bills::Bill bill = buildBill();
        return m_stockQuestion.run(dm(), false,
                                   [&](bills::BillStore& store) { edtCode->setText(store.saveNew(bill)); });
    });
}

bool TfrmBaseBillForm::SaveEditBill() {
    return storeStep([this] {
        const bills::Bill bill = buildBill();
        return m_stockQuestion.run(dm(), false, [&](bills::BillStore& store) { store.saveEdited(bill); });
    });
}

// Audits the bill under the shown number. A bill being edited is in the store already; any other
// must first be found under its number, so an unsaved new bill gets a warning and no audit. On
// success the state moves to audited, the buttons follow, and the "已审核" stamp shows.
bool TfrmBaseBillForm::AuditBill() {
    const QString code = edtCode->text().trimmed();
    const bool audited = storeStep([this, &code] {
        Tdm& session = dm();
        const bills::BillTables t = bills::tablesOf(m_kind);
        if (m_state.mode != BillMode::Edit &&
            !session.HaveValue(t.header, QStringLiteral("BillCode"), code)) {
            ShowWarnMsg(QStringLiteral("单据还没有保存，不能执行审核操作，请录好本张单据信息点保存"));
            return false;
        }
        return m_stockQuestion.run(session, true, [&](bills::BillStore& store) { store.audit(m_kind, code); });
    });
    if (!audited) return false;
    billAudited(m_state);
    applyState();
    setAuditedStamp(true);
    return true;
}

void TfrmBaseBillForm::PrintBill() {
    // What is printed is the bill as stored under the number shown.
    printing::ShowReport(cl::dm(), m_kind, edtCode->text(), this);
}

void TfrmBaseBillForm::printIfWanted() {
    // Prints after a save or audit only when the savedPopPrint setting is on.
    if (dm().settings().savedPopPrint) PrintBill();
}

// Checks, saves, then audits as the settings say. Stopped means CheckBill refused or the operator
// declined the stock question; Failed means the save did not happen. Once the save succeeded the
// result is Saved, whatever the audit does afterwards.
TfrmBaseBillForm::SaveResult TfrmBaseBillForm::btnSaveClick() {
    if (!CheckBill()) return SaveResult::Stopped;
    Prompter& p = prompter();
    p.progressShow(QStringLiteral("正在存入数据，请稍后..."));
    bool ok = false;
    if (m_state.mode == BillMode::New)
        ok = SaveAddBill();
    else if (m_state.mode == BillMode::Edit)
        ok = SaveEditBill();
    if (!ok) {
        p.progressHide();
        // A declined stock question was the operator's choice, so no failure message follows.
        if (m_stockQuestion.declined()) return SaveResult::Stopped;
        ShowErrorMsg(QStringLiteral("保存失败"));
        return SaveResult::Failed;
    }
    // The saved bill becomes the baseline, so closing right after a save asks nothing.
    billSaved(m_state);
    applyState();
    keepShownBill();
    // Read after applyState, so this is "审核" as the rights leave it.
    const bool auditOn = m_state.buttons.audit;
    const auto draftOnly = [&] {
        // auditWas records whether "审核" was usable at this save, for the next "新建". It is false
        // here, and true on the paths that go on to audit.
        m_state.auditWas = false;
        p.progressHide();
        ShowNotice(QStringLiteral("单据已成功存入草稿。"));
        printIfWanted();
    };
    // With saveAndSh set, the bill is audited straight away; without it, the operator is asked
    // first.
    if (dm().settings().saveAndSh) {
        if (!auditOn) {
            draftOnly();
            return SaveResult::Saved;
        }
        m_state.auditWas = true;
        p.progressText(QStringLiteral("正在审核数据，请稍后..."));
        if (AuditBill()) {
            p.progressHide();
            ShowNotice(QStringLiteral("单据信息已保存并审核入账成功。"));
            printIfWanted();
        } else {
            p.progressHide();
            if (!m_stockQuestion.declined())
                ShowErrorMsg(QStringLiteral("单据审核失败，请关闭该窗口，刷新后重试。"));
        }
        // The bill stays saved even when the audit failed, so the result is still Saved.
        return SaveResult::Saved;
    }
    if (!auditOn) {
        draftOnly();
        return SaveResult::Saved;
    }
    m_state.auditWas = true;
    p.progressHide();
    if (AskYesNo(QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？"))) {
        p.progressShow(QStringLiteral("正在审核数据，请稍后..."));
        if (AuditBill()) {
            p.progressHide();
            ShowNotice(QStringLiteral("单据信息已审核入账成功。"));
            printIfWanted();
        } else {
            p.progressHide();
            if (!m_stockQuestion.declined())
                ShowErrorMsg(QStringLiteral("单据审核失败，请关闭该窗口，刷新后重试。"));
        }
    } else {
        printIfWanted();
    }
    return SaveResult::Saved;
}

void TfrmBaseBillForm::btnSHClick() {
    // saved is set by billSaved and cleared whenever a mode is entered or a new bill is started,
    // so a loaded or new bill must be saved in this window before "审核" works.
    if (!m_state.saved) {
        ShowWarnMsg(QStringLiteral("单据未保存，不能执行审核过程。"));
        return;
    }
    Prompter& p = prompter();
    p.progressShow(QStringLiteral("正在审核数据,请稍后..."));
    if (AuditBill()) {
        m_state.auditWas = true;
        p.progressHide();
        ShowNotice(QStringLiteral("审核成功，本单据已生效！"));
    } else {
        p.progressHide();
        if (!m_stockQuestion.declined()) ShowErrorMsg(QStringLiteral("审核失败，请关闭窗口重试。"));
    }
}

// ------------------------------------------------------------------ closing and layout

bool TfrmBaseBillForm::askToLeave() {
    // A value still in its cell editor counts as typed.
    strGrid->commitOpenEditor();
    // Nothing is asked when the shown bill equals m_kept, or when it is viewed or can no longer be
    // saved.
    if (!hasUnsavedWork()) return true;
    // After "删除选中行" on an edited bill, the stored lines have already changed, so the rest is saved
    // without asking.
    const bool lineDeleted = m_state.mode == BillMode::Edit && m_state.ifDel == 1;
    switch (lineDeleted ? Choice::Yes : AskYesNoCancel(UnsavedText)) {
    case Choice::Yes:
        // Leaving is allowed only if the save really happened; a stopped or failed save keeps the
        // window open.
        return btnSaveClick() == SaveResult::Saved;
    case Choice::No:
        return true;
    case Choice::Cancel:
        break;
    }
    return false;
}

// m_closing makes a nested done() do nothing while the base class is closing. The layout is saved
// only once leaving was confirmed, before the window goes.
void TfrmBaseBillForm::done(int result) {
    if (m_closing) return;
    if (!confirmLeave()) return;
    SaveFormInfo();
    m_closing = true;
    TfrmBase::done(result);
    m_closing = false;
}

// Empty without a data module; the layout is then neither read nor written.
QString TfrmBaseBillForm::layoutFilePath() const {
    if (!hasDm()) return {};
    return BillGridLayoutFile::pathFor(dm().programDir().gridDbDir(), objectName());
}

void TfrmBaseBillForm::GetFormInfo() {
    const QString path = layoutFilePath();
    if (!path.isEmpty()) BillGridLayoutFile(path).applyTo(this, strGrid);
}

void TfrmBaseBillForm::SaveFormInfo() {
    const QString path = layoutFilePath();
    if (!path.isEmpty()) BillGridLayoutFile(path).saveFrom(this, strGrid); // a failed write is ignored
}

void TfrmBaseBillForm::showEvent(QShowEvent* event) {
    // Runs for shows the program asks for, not for spontaneous ones from the window system such as
    // restoring a minimized window, so the saved layout and menu states are set up on each shown
    // opening.
    if (!event->spontaneous()) {
        GetFormInfo();
        strGrid->placeButtonsAtStart();
        // An edited bill keeps "清除表格数据" off; a viewed one has every row menu action that changes
        // lines turned off.
        if (m_state.mode == BillMode::Edit) mmClean->setEnabled(false);
        if (m_state.mode == BillMode::View) {
            mmAddRow->setEnabled(false);
            mmDel->setEnabled(false);
            mmClean->setEnabled(false);
        }
        ApplyRegisterCaptions();
        if (!moduleName().isEmpty() && cl::hasDm()) ModuleIfTrue(cl::dm(), moduleName(), this);
        // ApplyRegisterCaptions and ModuleIfTrue may change controls; applyState runs last so the
        // buttons and grid end as m_state says.
        applyState();
    }
    TfrmBase::showEvent(event);
}

// ------------------------------------------------------------------ grid operations

void TfrmBaseBillForm::mmDelClick() {
    // Set as soon as the menu item is used; it makes askToLeave save an edited bill without
    // asking.
    m_state.ifDel = 1;
    if (!AskYesNo(QStringLiteral("是否要删除选中的信息行？删除后不能恢复。"))) return;
    const int row = strGrid->currentRow();
    // With no current row, or one outside the lines, nothing is deleted.
    if (row < 0 || row >= strGrid->lines().rowCount()) return;
    if (DeleteDetailInfo(row)) Recompute();
}

// In edit mode, the stored line with this row's line number is deleted first, and the grid row is
// removed only after that succeeded; a new bill only loses the grid row. Returns whether the grid
// row was removed.
bool TfrmBaseBillForm::DeleteDetailInfo(int row) {
    if (row < 0 || row >= strGrid->lines().rowCount()) return false;
    if (m_state.mode == BillMode::Edit) {
        const QString code = edtCode->text().trimmed();
        const int sh = strGrid->lines().lineNumber(row);
        try {
            // The stored bill loses the line at once, guarded like any edit of a draft (an
            // audited bill is refused); nothing else of the bill is touched.
            Tdm& session = dm();
            // The log entry is written only when the store reports that a line was deleted.
            if (bills::BillStore(session).deleteLine(m_kind, code, sh))
                session.WriteLog(QStringLiteral("删除了单据编码为【") + code + QStringLiteral("】关联的明细表序号为【") +
                              QString::number(sh) + QStringLiteral("】的数据"));
        } catch (const bills::BillStateChanged& e) {
            ShowErrorMsg(QStringLiteral("删除失败：") + e.message());
            return false;
        } catch (const std::exception& e) {
            ShowErrorMsg(QStringLiteral("删除失败：") + errorText(e));
            return false;
        }
    }
    const bool removed = strGrid->removeLine(row);
    if (removed) Recompute();
    return removed;
}

void TfrmBaseBillForm::mmCleanClick() {
    if (!AskYesNo(QStringLiteral("确定要清除表格中的数据吗？"))) return;
    // Clears the grid's lines only; nothing is written to the store here.
    strGrid->clearLines();
    // The totals of no lines, so that the footer (and the header saved from it) says so.
    Recompute();
}

void TfrmBaseBillForm::N2Click() {
    strGrid->copyToClipboard();
}

void TfrmBaseBillForm::mmAddRowClick() {
    strGrid->appendLine();
}

void TfrmBaseBillForm::N3Click() {
    TfrmstrGridColSet::ShowME(strGrid);
}

// ------------------------------------------------------------------ shared by the concrete forms

QLabel* TfrmBaseBillForm::headerLabel(const QString& text, const char* name, QWidget* parent, bool required) {
    // Right-aligned so each label sits next to its field; required labels are shown in red.
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (required) l->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    return l;
}

// The bill needs a number and a handler; a missing handler opens the handler picker at once.
bool TfrmBaseBillForm::checkCodeAndHandler() {
    if (edtCode->text().trimmed().isEmpty()) {
        ShowWarnMsg(QStringLiteral("单据编号不能为空。"));
        edtCode->setFocus();
        return false;
    }
    if (edtEmp->text().trimmed().isEmpty()) {
        ShowWarnMsg(QStringLiteral("请选择经手人。"));
        edtEmpButtonClick();
        return false;
    }
    return true;
}

bool TfrmBaseBillForm::checkLinesComplete(const QVector<int>& required, const QString& incompleteText) {
    const BillLines& lines = strGrid->lines();
    bool any = false;
    for (int r = 0; r < lines.rowCount(); ++r) {
        if (lines.isBlank(r, BillLines::CodeColumn)) continue;
        for (int c : required) {
            if (!lines.isBlank(r, c)) continue;
            const int shown = lines.lineNumber(r) > 0 ? lines.lineNumber(r) : r + 1;
            ShowWarnMsg(incompleteText + QStringLiteral("\n第%1行的“%2”没有填写。").arg(shown).arg(strGrid->title(c).trimmed()));
            strGrid->selectCell(r, c);
            strGrid->setFocus(Qt::OtherFocusReason);
            return false;
        }
        any = true;
    }
    if (!any) {
        ShowWarnMsg(incompleteText);
        return false;
    }
    return true;
}

void TfrmBaseBillForm::loadCommonHeader(const QVariantMap& h) {
    const QVariant d = h.value(QStringLiteral("DDATE"));
    // DDATE may come as a date-time or as a date; only the date part is shown.
    dDate->setDate(d.typeId() == QMetaType::QDateTime ? d.toDateTime().date() : d.toDate());
    edtMyCode->setText(textValue(h, "MYBILLCODE"));
    edtEmp->setText(textValue(h, "BILLMAN"));
}

// ------------------------------------------------------------------ products

bool TfrmBaseBillForm::requireWarehouse() {
    // A bill without a warehouse cannot take products; where the form has a warehouse combo, it
    // drops down to choose one.
    if (!productWarehouse().trimmed().isEmpty()) return true;
    ShowNotice(QStringLiteral("请选择仓库。"));
    if (TComboBox* combo = productWarehouseCombo()) combo->showPopup();
    return false;
}

// Nothing is picked in view mode or without a warehouse. After filling, the quantity cell of the
// first filled line is selected and the totals are shown again.
void TfrmBaseBillForm::selectProducts() {
    if (strGrid->isViewMode() || m_state.mode == BillMode::View) return;
    if (!requireWarehouse()) return;
    const QString warehouse = productWarehouse();
    const QVector<pickers::PickedProduct> picks = pickProducts(warehouse);
    if (picks.isEmpty()) return;
    const int first = FillSpToGrid(warehouse, picks);
    if (first >= 0) strGrid->selectCell(first, strGrid->billLayout().quantityColumn);
    Recompute();
}

// Puts picked products into rows and returns the first row filled, or -1. A single pick goes into
// the current row, or into the first empty row when no row is current. Of several picks, the first
// goes into the current row when a code was typed there with no product yet, and the rest go to
// empty rows. On a stock take, a product already on the bill moves the selection to its line
// instead. A failed putProduct stops the remaining picks.
int TfrmBaseBillForm::FillSpToGrid(const QString& warehouse, const QVector<pickers::PickedProduct>& picks) {
    if (warehouse.trimmed().isEmpty() || picks.isEmpty()) return -1;
    const BillLines& lines = strGrid->lines();
    const int current = strGrid->currentRow();
    const bool typedOnly = current >= 0 && !lines.isBlank(current, BillLines::CodeColumn) && lines.isBlank(current, 2);
    int first = -1;
    for (const pickers::PickedProduct& product : picks) {
        int row = -1;
        if (picks.size() == 1)
            row = current >= 0 ? current : lines.firstEmptyRow();
        else if (first < 0 && typedOnly)
            row = current;
        else
            row = lines.firstEmptyRow(BillLines::CodeColumn, true);
        if (m_kind == BillKind::StockTake && goToCountedLine(row, product.code)) {
            // The first row reported is the counted line that goToCountedLine selected.
            if (first < 0) first = strGrid->currentRow();
            continue;
        }
        if (!putProduct(row, warehouse, product, ProductSource::Picker)) break;
        if (first < 0) first = row;
    }
    return first;
}

// A stock take keeps each product on one line. When code is already on a different row, that
// line's quantity cell is selected and true is returned; otherwise the result is false.
bool TfrmBaseBillForm::goToCountedLine(int row, const QString& code) {
    const BillLines& lines = strGrid->lines();
    const int onBill = lines.findRow(BillLines::CodeColumn, code);
    if (onBill < 0 || onBill == row) return false;
    // A code typed into a row of its own (no product on it yet) is not kept there.
    if (row >= 0 && lines.isBlank(row, 2)) strGrid->setCell(row, BillLines::CodeColumn, QString());
    strGrid->selectCell(onBill, strGrid->billLayout().quantityColumn);
    return true;
}

// Adds one scanned product. No match warns and selects the barcode box again; several matches open
// a picker, and closing it without a choice adds nothing.
void TfrmBaseBillForm::FillSpToGrid_SN(const QString& barcode, const QString& warehouse) {
    const QString sn = barcode.trimmed();
    if (sn.isEmpty()) return;
    QVector<pickers::PickedProduct> found;
    try {
        found = productsByBarcode(dm().conn(), sn);
    } catch (const std::exception& e) {
        ShowErrorMsg(errorText(e));
        return;
    }
    if (found.isEmpty()) {
        ShowWarnMsg(UnknownBarcodeText);
        edtSN->selectAll();
        edtSN->setFocus();
        return;
    }
    pickers::PickedProduct product = found.first();
    if (found.size() > 1) {
        const std::optional<pickers::PickedProduct> chosen = pickScannedProduct(sn, found, warehouse);
        if (!chosen) return;
        product = *chosen;
    }
    const BillLinesLayout& layout = strGrid->billLayout();
    const int onBill = strGrid->lines().findRow(BillLines::CodeColumn, product.code);
    if (onBill >= 0) {
        // One more of it (an empty or unreadable count counts as 0); the line is computed again.
        const Decimal qty = strGrid->lines().numberOrZero(onBill, layout.quantityColumn);
        try {
            // A count of 2 becomes 3 and an empty count becomes 1; a number the grid refuses
            // leaves only a warning.
            strGrid->setNumber(onBill, layout.quantityColumn, qty + Decimal::fromInt(1));
        } catch (const DecimalError& e) {
            ShowWarnMsg(e.message());
        }
        return;
    }
    // A new line needs a row without a product; a full grid is left as it is (a scan must never
    // overwrite a line the operator entered).
    const int row = strGrid->lines().firstEmptyRow(BillLines::CodeColumn, false);
    putProduct(row, warehouse, product, ProductSource::Barcode);
}

// Puts a product into row; a negative row means the grid is full and gives a warning. The
// product's stock in the warehouse is read first, and a failure there shows the error and puts
// nothing.
bool TfrmBaseBillForm::putProduct(int row, const QString& warehouse, const pickers::PickedProduct& product,
                                  ProductSource source) {
    if (row < 0) {
        ShowWarnMsg(GridTooSmallText);
        return false;
    }
    StockAmounts stock;
    try {
        stock = stockOf(dm().conn(), warehouse, product.code);
    } catch (const std::exception& e) {
        ShowErrorMsg(errorText(e));
        return false;
    }
    {
        // The cells go in without computing; then one calculateRow from the price column computes
        // the line once from the whole set of values.
        const Filling filling(this);
        putCells(row, productCells(m_kind, product, stock, dm().settings(), source));
    }
    calculateRow(row, strGrid->billLayout().priceColumn);
    return true;
}

// Queues one picker request; while one is waiting, further requests are dropped. Opening the
// picker from the event loop lets the grid finish the click or key event that asked for it.
void TfrmBaseBillForm::requestPicker(int row, int column, PickerRequest request) {
    if (m_pendingPicker != PickerRequest::None) return;
    m_pendingPicker = request;
    m_pendingRow = row;
    m_pendingColumn = column;
    QMetaObject::invokeMethod(this, [this] { runPickerRequest(); }, Qt::QueuedConnection);
}

void TfrmBaseBillForm::runPickerRequest() {
    // The pending request is cleared first, so requests can be queued again once this one is
    // running.
    const PickerRequest request = std::exchange(m_pendingPicker, PickerRequest::None);
    const int row = m_pendingRow;
    // What was typed into the cell counts, whether or not its editor was closed by a key: a code
    // typed there is the search text (Enter, or a double click on it); an empty code cell's
    // double click and the product button list every product.
    strGrid->commitOpenEditor();
    // The closed editor had the focus: the grid takes it, so that it is where the focus returns
    // to once the picker has closed.
    if (strGrid->isVisible()) strGrid->setFocus(Qt::OtherFocusReason);
    // Typed means the request came from the code column and that cell holds text after the editor
    // was committed.
    const bool typed =
        m_pendingColumn == BillLines::CodeColumn && !strGrid->lines().isBlank(row, BillLines::CodeColumn);
    switch (request) {
    case PickerRequest::Enter:
        if (typed) searchTypedCode(row);
        break;
    case PickerRequest::DoubleClick:
        if (typed)
            searchTypedCode(row);
        else
            selectProducts();
        break;
    case PickerRequest::Button:
        selectProducts();
        break;
    case PickerRequest::None:
        break;
    }
}

// Ignored in view mode, without a warehouse, or with an empty box. After the scan the box text is
// selected and keeps the focus, ready for the next barcode.
void TfrmBaseBillForm::scanBarcode() {
    if (m_state.mode == BillMode::View) return;
    if (!requireWarehouse()) return;
    if (edtSN->text().trimmed().isEmpty()) return;
    FillSpToGrid_SN(edtSN->text(), productWarehouse());
    Recompute();
    edtSN->selectAll();
    edtSN->setFocus();
}

// Opens a picker for the code typed into row. After a choice, the code cell of row is selected, so
// FillSpToGrid's single-pick path puts the product on that row.
void TfrmBaseBillForm::searchTypedCode(int row) {
    if (m_state.mode == BillMode::View || row < 0) return;
    const QString typed = strGrid->cell(row, BillLines::CodeColumn).trimmed();
    if (typed.isEmpty()) return;
    if (!requireWarehouse()) return;
    const QString warehouse = productWarehouse();
    const std::optional<pickers::PickedProduct> chosen = pickTypedProduct(typed, warehouse);
    if (!chosen) return;
    strGrid->selectCell(row, BillLines::CodeColumn);
    FillSpToGrid(warehouse, {*chosen});
    // The line the product is on now (a stock-take line counting it already, or `row`).
    strGrid->selectCell(strGrid->currentRow(), strGrid->billLayout().quantityColumn);
    Recompute();
}

QVector<pickers::PickedProduct> TfrmBaseBillForm::pickProducts(const QString& warehouse) {
    // The inbound picker gets no warehouse (it shows no stock line); the others show the stock
    // of the clicked product in the bill's (issuing) warehouse.
    const QString shownStock = m_kind == BillKind::Inbound ? QString() : warehouse;
    const cl::ProductPick p = TfrmSelectSp::pick(this, billTypeOf(m_kind), shownStock);
    return p.chosen ? p.selected : QVector<pickers::PickedProduct>{};
}

std::optional<pickers::PickedProduct> TfrmBaseBillForm::pickScannedProduct(
    const QString& barcode, const QVector<pickers::PickedProduct>& candidates, const QString& warehouse) {
    Q_UNUSED(candidates);
    const cl::ProductPick p =
        TfrmSelectSp::pickFrom(this, billTypeOf(m_kind), warehouse, pickers::productsWithBarcode(barcode));
    if (!p.chosen) return std::nullopt;
    return p.current;
}

std::optional<pickers::PickedProduct> TfrmBaseBillForm::pickTypedProduct(const QString& typed,
                                                                         const QString& warehouse) {
    const cl::ProductPick p =
        TfrmSelectSp::pickFrom(this, billTypeOf(m_kind), warehouse, pickers::productsMatchingTyped(typed));
    if (!p.chosen) return std::nullopt;
    return p.current;
}

// Only the handler's name is kept; the code the picker returns is dropped.
bool TfrmBaseBillForm::pickHandler(QString& name) {
    QString code;
    return TfrmSelectEmp::pick(this, code, name);
}

void TfrmBaseBillForm::edtEmpButtonClick() {
    QString name;
    if (pickHandler(name)) edtEmp->setText(name.trimmed());
}

// ------------------------------------------------------------------ warehouses

void TfrmBaseBillForm::setupWarehouseCombo(TComboBox* combo) {
    combo->setTypingSwallowed(true);
    combo->setOnDropDown([this, combo] { FillCkInfo(combo); });
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int) { cbbChang(combo); });
}

// Rebuilds the list as the new-warehouse item followed by the stored warehouses, keeping the
// current text selected when it is found at index 1 or later. A read failure is shown and leaves
// only the new-warehouse item. Signals are blocked so the rebuild does not reach cbbChang.
void TfrmBaseBillForm::FillCkInfo(TComboBox* combo) {
    QStringList names;
    try {
        names = warehouseNames(dm().conn());
    } catch (const std::exception& e) {
        ShowErrorMsg(errorText(e));
    }
    const QString current = combo->currentText();
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItem(NewWarehouseItem);
    combo->addItems(names);
    const int keep = combo->findText(current);
    combo->setCurrentIndex(keep > 0 ? keep : -1);
    // Index 0 is the new-warehouse item, so a text not found, or equal to that item, leaves
    // nothing selected and an editable combo with empty text.
    if (keep <= 0 && combo->isEditable()) combo->setEditText(QString());
}

// Selects the data module's default warehouse; a default that is not in the list still shows as
// the edit text of an editable combo.
void TfrmBaseBillForm::chooseDefaultWarehouse(TComboBox* combo) {
    FillCkInfo(combo);
    const QString ck = dm().GetDefaultCK().trimmed();
    const int at = combo->findText(ck);
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(at > 0 ? at : -1);
    if (at <= 0 && combo->isEditable()) combo->setEditText(ck);
}

void TfrmBaseBillForm::cbbChang(TComboBox* combo) {
    // Acts only when item 0 is the new-warehouse item and was chosen. The list is then emptied
    // without signals and the dialog opens; the next drop-down fills the list again.
    if (combo->currentIndex() != 0 || combo->itemText(0) != NewWarehouseItem) return;
    {
        const QSignalBlocker block(combo);
        combo->clear();
        combo->setCurrentIndex(-1);
    }
    addWarehouse();
}

void TfrmBaseBillForm::addWarehouse() {
    TfrmEditCkInfo dlg(this);
    dlg.AddRecord();
}

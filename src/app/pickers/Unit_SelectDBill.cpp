/*
 * Builds the source-bill picker dialog. A date-bounded query fills the upper grid with bill
 * headers, and the current header's BILLCODE drives a second query that fills the checkable lower
 * grid with that bill's lines. init stores the bill type and runs loadBills, which calls
 * loadLines; a mouse click on a header runs loadLines alone. Confirming needs a current header and
 * at least one ticked line; choice() then pairs the ticked rows with m_linesOf, the code of the
 * bill whose lines are listed. Grid layouts are restored once, after the first header load that
 * succeeds, and saved in done().
 */
#include "app/pickers/Unit_SelectDBill.h"
#include "app/forms/base/ListChoice.h"
#include "app/pickers/PickerGrid.h"

#include "app/forms/base/GridSupport.h"
#include "core/Common.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Field-to-caption pairs for the header grid, applied by setCaptions after each successful header
// load.
const std::pair<const char*, const char*> kBillColumns[] = {
    {"BILLCODE", "单据编号"},  {"DDATE", "业务日期"},        {"BILLMAN", "经手人"},
    {"CUSCODE", "单位编号"},   {"CUSNAME", "单位名称"},      {"CUSADDR", "地址"},
    {"CUSPHONE", "电话"},      {"CUSMAN", "联系人"},         {"BILLMONEY", "单据金额"},
    {"BILLQTY", "单据数量"},   {"DBILLCODE", "订单号码"},    {"BILLNOTE", "摘要说明"},
    {"INPUTDATE", "录入时间"}, {"LASTDATE", "最后修改时间"}, {"SHMAN", "审核人"},
    {"MONEYTYPE", "结算方式"}, {"MYBILLCODE", "自定义单号"}, {"CKNAME", "仓库名称"}};
// Captions for the line grid; SPINPRICE has no caption here because loadLines hides that column.
const std::pair<const char*, const char*> kLineColumns[] = {
    {"SPCODE", "商品编码"}, {"SPNAME", "商品名称"}, {"SPKG", "规格型号"},  {"SPPINPAI", "品牌"},
    {"SPCOLOR", "颜色"},    {"SPDW", "单位"},       {"SPSN", "条形码"},    {"SPQTY", "数量"},
    {"SPPRICE", "单价"},    {"JK", "折扣"},         {"JKPRICE", "折后价"}, {"SPMONEY", "金额"},
    {"SPNOTE", "备注"}};

// N is deduced from the array reference, so both caption tables share one helper; fields are
// passed as Latin-1 names and captions are decoded from UTF-8.
template <size_t N>
void setCaptions(cl::DataGrid* grid, const std::pair<const char*, const char*> (&cols)[N]) {
    for (const auto& [field, caption] : cols)
        grid->setCaption(QLatin1String(field), QString::fromUtf8(caption));
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, a focused button does not become the default, so Enter is not routed
    // to it.
    b->setAutoDefault(false);
    b->setMinimumWidth(80);
    return b;
}

QDateEdit* makeDate(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

} // namespace

TfrmSelectDBill::TfrmSelectDBill(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmSelectDBill"));
    setWindowTitle(QStringLiteral("单据选择"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setEnterMovesFocus(false);

    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* lbBegin = new QLabel(QStringLiteral("开始"), this);
    dtpBegin = makeDate(this, "dtpBegin");
    auto* lbEnd = new QLabel(QStringLiteral("结束"), this);
    dtpEnd = makeDate(this, "dtpEnd");
    btnQuery = makeButton(this, "btnQuery", QStringLiteral("查询"));
    btnAll = makeButton(this, "btnAll", QStringLiteral("全选"));
    btnNone = makeButton(this, "btnNone", QStringLiteral("全不选"));
    btnOK = makeButton(this, "btnOK", QStringLiteral("确定(&S)"));
    for (QWidget* w : std::initializer_list<QWidget*>{lbBegin, dtpBegin, lbEnd, dtpEnd, btnQuery})
        bar->addWidget(w);
    bar->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{btnAll, btnNone, btnOK})
        bar->addWidget(w);
    root->addLayout(bar);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    DBGrid1 = new cl::DataGrid(split);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid2 = new cl::DataGrid(split);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    // Only the line grid gets check boxes; its ticked rows are what btnOKClick counts and choice()
    // returns.
    DBGrid2->setRowCheckBoxes(true);
    split->addWidget(DBGrid1);
    split->addWidget(DBGrid2);
    split->setSizes({300, 300});
    root->addWidget(split, 1);
    // Guarded so the window can be built without a data module; only the header grid takes the
    // font size.
    if (cl::hasDm()) DBGrid1->setFontSize(cl::dm().settings().fontSize);
    resize(1000, 700);
    setWindowState(windowState() | Qt::WindowMaximized);

    const QDate today = QDate::currentDate();
    // The default period runs from the first day of today's month to that month's last day.
    dtpBegin->setDate(QDate(today.year(), today.month(), 1));
    dtpEnd->setDate(cl::LastDayOfMonth(today));

    connect(btnQuery, &QPushButton::clicked, this, [this] { loadBills(); });
    connect(btnAll, &QPushButton::clicked, this, [this] { btnAllClick(); });
    connect(btnNone, &QPushButton::clicked, this, [this] { btnNoneClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { btnOKClick(); });
    cl::chooseFromList(DBGrid1, [this] { btnOKClick(); });
    // The clicked signal fires on mouse clicks, so these reload the lines; moving the current
    // header with the keyboard does not.
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this] { loadLines(); });
}

// FIsSelect is reset so choice() reports nothing until btnOKClick confirms again.
void TfrmSelectDBill::init(const QString& billType) {
    FBillType = billType;
    FIsSelect = false;
    loadBills();
}

// On a header query failure the error is shown and false is returned before captions, lines or
// layout are touched. Otherwise the result is loadLines's result.
bool TfrmSelectDBill::loadBills() {
    try {
        cl::loadQuery(cl::dm(), DBGrid1,
                      cl::pickers::sourceBillHeaders(FBillType, dtpBegin->date(), dtpEnd->date()));
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return false;
    }
    setCaptions(DBGrid1, kBillColumns);
    // Makes the first bill current so that loadLines lists its lines straight away.
    if (DBGrid1->dataModel()->rowCount() > 0) DBGrid1->setCurrentIndex(DBGrid1->model()->index(0, 0));
    const bool ok = loadLines();
    // Restores once per window, after the columns exist. The line grid's key is objectName() +
    // "_2", the same key done() saves under.
    if (!m_layoutRestored) {
        m_layoutRestored = true;
        cl::restorePickerLayout(cl::dm(), objectName(), DBGrid1);
        cl::restorePickerLayout(cl::dm(), objectName() + QStringLiteral("_2"), DBGrid2);
    }
    return ok;
}

// No open header grid or no current row is not an error: the lines are closed, m_linesOf is
// cleared and true is returned. On a query failure the same clearing happens before the message,
// so a code is never paired with stale lines.
bool TfrmSelectDBill::loadLines() {
    const int row = DBGrid1->currentRow();
    if (!DBGrid1->isOpen() || row < 0) {
        DBGrid2->closeDataSet();
        m_linesOf.clear();
        return true;
    }
    const QString code = DBGrid1->dataModel()->value(row, QStringLiteral("BILLCODE")).toString();
    try {
        cl::loadQuery(cl::dm(), DBGrid2, cl::pickers::sourceBillLines(code));
    } catch (const cl::db::DbError& e) {
        DBGrid2->closeDataSet();
        m_linesOf.clear();
        cl::ShowErrorMsg(e.message());
        return false;
    }
    // m_linesOf is set only after a successful load, so choice() reports the bill whose lines
    // DBGrid2 actually holds.
    m_linesOf = code;
    setCaptions(DBGrid2, kLineColumns);
    // Checked for a non-negative index because the line query may not return SPINPRICE.
    const int inPrice = DBGrid2->columnOf(QStringLiteral("SPINPRICE"));
    if (inPrice >= 0) DBGrid2->setColumnVisible(inPrice, false);
    if (DBGrid2->dataModel()->rowCount() > 0) DBGrid2->setCurrentIndex(DBGrid2->model()->index(0, 0));
    return true;
}

// fetchAll runs first so rows not yet fetched into the model are ticked as well, not just the
// loaded part.
void TfrmSelectDBill::btnAllClick() {
    if (!DBGrid2->isOpen()) return;
    DBGrid2->dataModel()->fetchAll();
    DBGrid2->dataModel()->setAllChecked(true);
}

void TfrmSelectDBill::btnNoneClick() {
    if (!DBGrid2->isOpen()) return;
    DBGrid2->dataModel()->setAllChecked(false);
}

// Needs a listed bill with a current row, then at least one ticked line. FIsSelect is set before
// accept() because choice() reads it after the modal loop ends.
void TfrmSelectDBill::btnOKClick() {
    if (!DBGrid1->isOpen() || DBGrid1->dataModel()->rowCount() == 0 || DBGrid1->currentRow() < 0) {
        cl::ShowWarnMsg(QStringLiteral("没有单据信息。"));
        return;
    }
    if (DBGrid2->isOpen() && DBGrid2->dataModel()->checkedCount() > 0) {
        FIsSelect = true;
        accept();
        return;
    }
    cl::ShowWarnMsg(QStringLiteral("请选择商品明细。"));
}

// chosen mirrors FIsSelect. The bill code and lines are filled only when confirmed and the line
// grid is open. Each ticked row becomes a PickedBillLine through a lambda that reads fields by
// name from that row, in checkedRows() order.
cl::SourceBillPick TfrmSelectDBill::choice() const {
    cl::SourceBillPick p;
    p.chosen = FIsSelect;
    if (!FIsSelect || !DBGrid2->isOpen()) return p;
    p.billCode = m_linesOf;
    const cl::DataGridModel* m = DBGrid2->dataModel();
    for (int row : m->checkedRows())
        p.lines.append(
            cl::pickers::PickedBillLine::from([m, row](const QString& f) { return m->value(row, f); }));
    return p;
}

// Runs on every close, accept or reject, and saves the layouts of open grids under the keys
// loadBills restores from. Any exception is swallowed so closing cannot fail, and the base done()
// always runs last.
void TfrmSelectDBill::done(int result) {
    try {
        cl::Tdm& session = cl::dm();
        if (DBGrid1->isOpen()) cl::SaveDBGridCol(session, objectName(), DBGrid1);
        if (DBGrid2->isOpen()) cl::SaveDBGridCol(session, objectName() + QStringLiteral("_2"), DBGrid2);
    } catch (...) {
        // a layout that cannot be saved is not worth a message
    }
    TfrmBase::done(result);
}

// The dialog lives on the stack; choice() is read after ShowModal returns and before the window is
// destroyed.
cl::SourceBillPick TfrmSelectDBill::pick(QWidget* parent, const QString& billType) {
    TfrmSelectDBill frm(parent);
    frm.init(billType);
    frm.ShowModal();
    return frm.choice();
}

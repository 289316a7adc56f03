/*
 * A dialog that collects products into an in-memory list of LabelItem, each with a label count,
 * and prints them through the report window. m_items is the source of truth and DBGrid mirrors it:
 * showItems rebuilds the whole grid from the list, and only the copies column can be edited. Grid
 * edits flow back through itemChanged into setCopies. m_filling suppresses that handler while the
 * code itself writes cells, so programmatic writes are not taken for user edits.
 */
#include "app/printing/Unit_PrintBarCode.h"

#include "app/pickers/Unit_SelectSp.h"
#include "app/printing/PrintService.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cl::printing {

namespace {
// Index of "打印份数" in kCaptions. showItems writes the same column, so both must change together
// with the caption order.
constexpr int kCopiesColumn = 8;
const char* const kCaptions[] = {"商品编码", "商品名称", "规格型号", "品牌名称", "颜色",
                                 "计量单位", "条形码",   "送货单价", "打印份数", "备注说明"};

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->setMinimumHeight(28);
    return b;
}
} // namespace

TfrmPrintBarCode::TfrmPrintBarCode(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmPrintBarCode"));
    setWindowTitle(QStringLiteral("打印条码标签"));
    resize(900, 520);
    auto* note = new QLabel(QStringLiteral("说明：先点击添加商品，然后再点击打印条码按钮进行打印"), this);
    note->setObjectName(QStringLiteral("lbNote"));
    note->setStyleSheet(QStringLiteral("color: #c00000;"));
    // The column count comes from kCaptions, giving 10 columns.
    DBGrid = new QTableWidget(0, int(std::size(kCaptions)), this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    QStringList captions;
    for (const char* c : kCaptions)
        captions << QString::fromUtf8(c);
    DBGrid->setHorizontalHeaderLabels(captions);
    DBGrid->verticalHeader()->setDefaultSectionSize(22);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // These triggers apply only to the copies column, because showItems clears the editable flag
    // on every other cell.
    DBGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    DBGrid->setAlternatingRowColors(true);
    btnAdd = button(QStringLiteral("添加商品(&A)"), "btnAdd", this);
    btnClear = button(QStringLiteral("清空商品(&C)"), "btnClear", this);
    btnPrint = button(QStringLiteral("打印条码(&P)"), "btnPrint", this);
    btnClose = button(QStringLiteral("关闭(&E)"), "btnClose", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnClear);
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);
    auto* v = new QVBoxLayout(this);
    v->addWidget(note);
    v->addWidget(DBGrid, 1);
    v->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmPrintBarCode::btnAddClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmPrintBarCode::btnClearClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmPrintBarCode::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Ignores writes made while m_filling is set and edits to any other column. A value that does
    // not convert to int becomes 0 through QVariant::toInt.
    connect(DBGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != kCopiesColumn) return;
        setCopies(item->row(), item->data(Qt::EditRole).toInt());
    });
    showItems();
}

void TfrmPrintBarCode::btnAddClick() {
    // Opens the picker with empty filters and adds products only when it was confirmed.
    const ProductPick pick = TfrmSelectSp::pick(this, QString(), QString());
    if (pick.chosen) addProducts(pick.selected);
}

int TfrmPrintBarCode::addProducts(const QVector<pickers::PickedProduct>& products) {
    int added = 0;
    for (const pickers::PickedProduct& p : products) {
        // Products with a blank barcode are skipped and not counted. There is no duplicate check,
        // so picking a product twice yields two rows.
        if (p.barcode.trimmed().isEmpty()) continue;
        LabelItem it;
        it.code = p.code;
        it.name = p.name;
        it.model = p.model;
        it.brand = p.brand;
        it.color = p.color;
        it.unit = p.unit;
        it.barcode = p.barcode.trimmed();
        it.note = p.note;
        it.outPrice = p.outPrice;
        it.copies = 1;
        m_items << it;
        ++added;
    }
    // A full rebuild is safe here, since earlier copy edits already live in m_items.
    showItems();
    return added;
}

// An out-of-range row is ignored. Otherwise the count is stored and echoed into the cell with
// m_filling set, so the resulting itemChanged does not re-enter. For example, row 2 with 3 sets
// m_items[2].copies to 3 and shows 3.
void TfrmPrintBarCode::setCopies(int row, int copies) {
    if (row < 0 || row >= m_items.size()) return;
    m_items[row].copies = copies;
    m_filling = true;
    if (QTableWidgetItem* item = DBGrid->item(row, kCopiesColumn)) item->setData(Qt::EditRole, copies);
    m_filling = false;
}

void TfrmPrintBarCode::btnClearClick() {
    m_items.clear();
    showItems();
}

void TfrmPrintBarCode::btnPrintClick() {
    if (m_items.isEmpty()) {
        ShowWarnMsg(QStringLiteral("没有数据可打印，请点击上面的【添加商品】按钮加入需要打印的商品。"));
        return;
    }
    // labelCountProblem and labelRows read m_items, which only learns of an edit once the editor
    // commits.
    DBGrid->setCurrentItem(nullptr); // an open editor commits its number first
    // An empty string means the counts are acceptable; anything else is the warning to show.
    const QString tooMany = labelCountProblem(m_items);
    if (!tooMany.isEmpty()) {
        ShowWarnMsg(tooMany);
        return;
    }
    const QDate today = QDate::currentDate();
    // Prints with report kind 10, using today as both the begin and end date.
    ShowReport(cl::dm(), 10, labelRows(m_items), today, today, this);
}

void TfrmPrintBarCode::showItems() {
    // Every setItem below emits itemChanged, so the guard covers the whole rebuild.
    m_filling = true;
    DBGrid->setRowCount(m_items.size());
    for (int r = 0; r < m_items.size(); ++r) {
        const LabelItem& it = m_items[r];
        const QString texts[] = {
            it.code,  it.name, it.model,   it.brand,
            it.color, it.unit, it.barcode, it.outPrice ? it.outPrice->toString(2) : QString()};
        for (int c = 0; c < 8; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c == 7) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DBGrid->setItem(r, c, item);
        }
        // The count is stored as an int in EditRole, so the default delegate edits it as a number.
        auto* copies = new QTableWidgetItem;
        copies->setData(Qt::EditRole, it.copies);
        copies->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DBGrid->setItem(r, kCopiesColumn, copies);
        auto* note = new QTableWidgetItem(it.note);
        note->setFlags(note->flags() & ~Qt::ItemIsEditable);
        DBGrid->setItem(r, 9, note);
    }
    m_filling = false;
    DBGrid->resizeColumnsToContents();
}

} // namespace cl::printing

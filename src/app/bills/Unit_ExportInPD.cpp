/*
 * Loads text files from a stock-taking terminal into a two-column barcode/quantity grid backed by
 * a CountSheet. The operator can edit cells, and "生成盘点" validates the sheet and closes the dialog
 * with iFlag set. Grid and m_sheet are kept in step in both directions: readGrid pulls every cell
 * into m_sheet before any sheet work, and showSheet pushes m_sheet back to the grid and the
 * row-count box. Loading fills only rows whose barcode is empty, then reports malformed lines, a
 * full sheet or a cut-off file in one notice. The caller reads iFlag and sheet() once ShowModal
 * returns.
 */
#include "app/bills/Unit_ExportInPD.h"

#include "core/Prompter.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace cl;
using namespace cl::terminal;

namespace {
// The load notice lists at most this many malformed lines; if there are more, it ends with an
// ellipsis line.
constexpr int ShownProblems = 10;
}

TfrmExportInPD::TfrmExportInPD(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmExportInPD"));
    setWindowTitle(QStringLiteral("盘点机数据导入"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(420, 560);

    auto* root = new QVBoxLayout(this);
    for (const char* line : {"1.导入TXT文件，分成两列，即条码和数量，单次导入最多1000条",
                             "2.导入文件后点生成盘点按钮即可把数据导入到盘点单中",
                             "3.导入前请选择好条码与数量之间的分隔符，否则显示不正确"}) {
        auto* l = new QLabel(QString::fromUtf8(line), this);
        l->setStyleSheet(QStringLiteral("QLabel { color: #c00000; }"));
        root->addWidget(l);
    }
    auto* sepRow = new QHBoxLayout;
    sepRow->addWidget(new QLabel(QStringLiteral("请选择条码与数量的分隔符"), this));
    ComboBox1 = new TComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setTypingSwallowed(true);
    ComboBox1->addItems({QStringLiteral("逗号"), QStringLiteral("TAB制表符")});
    // No separator is selected at first, so imports are refused until the operator picks one.
    ComboBox1->setCurrentIndex(-1);
    sepRow->addWidget(ComboBox1);
    sepRow->addStretch();
    root->addLayout(sepRow);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnImport = button(QStringLiteral("导入TXT文件"), "btnImport");
    btnMake = button(QStringLiteral("生成盘点"), "btnMake");
    btnClear = button(QStringLiteral("清空表格"), "btnClear");
    buttons->addSpacing(12);
    buttons->addWidget(new QLabel(QStringLiteral("共计行数"), this));
    edtCount = new QLineEdit(QStringLiteral("0"), this);
    edtCount->setObjectName(QStringLiteral("edtCount"));
    edtCount->setReadOnly(true);
    edtCount->setMaximumWidth(60);
    buttons->addWidget(edtCount);
    buttons->addStretch();
    root->addLayout(buttons);

    // One grid row per CountSheet row, so grid row r and sheet row r are the same line.
    grid = new QTableWidget(SheetRows, 2, this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("条形码"), QStringLiteral("数量")});
    grid->setColumnWidth(0, 241);
    grid->setColumnWidth(1, 88);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    root->addWidget(grid, 1);

    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnMake, &QPushButton::clicked, this, [this] { btnMakeClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
}

TfrmExportInPD::~TfrmExportInPD() = default;

// Copies every cell into m_sheet, reading a cell that has no item as empty, so edits the operator
// made are in the sheet before it is counted, checked, filled or returned.
void TfrmExportInPD::readGrid() {
    for (int r = 0; r < SheetRows; ++r) {
        const QTableWidgetItem* b = grid->item(r, 0);
        const QTableWidgetItem* q = grid->item(r, 1);
        m_sheet.row(r).barcode = b ? b->text() : QString();
        m_sheet.row(r).quantity = q ? q->text() : QString();
    }
}

void TfrmExportInPD::showSheet() {
    grid->setUpdatesEnabled(false);
    for (int r = 0; r < SheetRows; ++r) {
        const CountRow& row = m_sheet.rows().at(r);
        for (int c = 0; c < 2; ++c) {
            const QString& text = c == 0 ? row.barcode : row.quantity;
            QTableWidgetItem* item = grid->item(r, c);
            // Items are created lazily: a cell with no item keeps none while its row has no
            // barcode and its own text is empty, so an empty sheet does not get an item for every
            // cell.
            if (!item && text.isEmpty() && row.barcode.isEmpty()) continue;
            if (!item) grid->setItem(r, c, item = new QTableWidgetItem);
            item->setText(text);
        }
    }
    grid->setUpdatesEnabled(true);
    // The box shows m_sheet.count(); loadFile reads it back through setCount before filling.
    edtCount->setText(QString::number(m_sheet.count()));
}

const CountSheet& TfrmExportInPD::sheet() {
    readGrid();
    return m_sheet;
}

void TfrmExportInPD::btnImportClick() {
    // Index -1 means no separator has been chosen yet.
    if (ComboBox1->currentIndex() < 0) {
        ShowNotice(QStringLiteral("请选择条码与数量之间的分隔符"));
        ComboBox1->showPopup();
        return;
    }
    const QString path =
        prompter().openFile(QStringLiteral("导入TXT文件"), QString(), QStringLiteral("txt文本文件 (*.txt)"));
    if (path.isEmpty()) return;
    loadFile(path);
}

void TfrmExportInPD::loadFile(const QString& path) {
    // Only index 1 selects tab; any other index, including -1 when loadFile is called directly,
    // reads as comma.
    const Separator sep = ComboBox1->currentIndex() == 1 ? Separator::Tab : Separator::Comma;
    readGrid();
    // room is the number of rows whose barcode is blank after trimming, and readTerminalFile stops
    // after that many lines. For example, with 3 rows already holding barcodes, room is SheetRows
    // - 3.
    int room = 0;
    for (const CountRow& r : m_sheet.rows())
        if (r.barcode.trimmed().isEmpty()) ++room;
    // A file refused whole returns here before anything is filled, so the sheet and grid stay as
    // they were.
    const TerminalRead read = readTerminalFile(path, sep, room);
    if (!read.ok()) {
        ShowWarnMsg(read.error);
        return;
    }
    // The quantity format comes from the settings; it falls back to two decimals when there is no
    // data module.
    const QString format = hasDm() ? dm().settings().countSet : QStringLiteral("0.00");
    // Seeds the sheet's count with the total already shown, so a second load adds its rows to the
    // first load's.
    m_sheet.setCount(edtCount->text().toInt());
    m_sheet.fill(read.lines, format);
    showSheet();
    QStringList notes;
    if (read.problemCount > 0) {
        notes << QStringLiteral("文件中有%1行格式不正确：").arg(read.problemCount);
        for (int i = 0; i < read.problems.size() && i < ShownProblems; ++i)
            notes << read.problems.at(i).text();
        if (read.problemCount > ShownProblems) notes << QStringLiteral("……");
        notes << QStringLiteral("数量不正确的行已导入表格，请在表格中改正后再生成盘点。");
    }
    // A full sheet is reported in preference to a cut-off file; MaxBytes / (1024 * 1024) gives the
    // limit in whole megabytes.
    if (read.roomFilled)
        notes << QStringLiteral("表格已满，文件中其余的行没有导入。");
    else if (read.truncated)
        notes << QStringLiteral("文件过大，只读取了前%1MB。").arg(MaxBytes / (1024 * 1024));
    if (!notes.isEmpty()) ShowNotice(notes.join(QLatin1Char('\n')));
}

void TfrmExportInPD::btnMakeClick() {
    readGrid();
    // The first row with a barcode but a quantity that is not a number, or negative when there is
    // none. That row is selected so the operator can correct it in place.
    const int bad = m_sheet.firstBadQuantity();
    if (bad >= 0) {
        ShowNotice(badQuantityText(bad));
        grid->selectRow(bad);
        return;
    }
    // A sheet with no barcode at all is refused, even though it has no bad quantity.
    if (!m_sheet.anyBarcode()) {
        ShowNotice(QStringLiteral("请导入盘点机的TXT文件数据。"));
        return;
    }
    // iFlag tells the caller that the sheet is to be applied; closing the dialog any other way
    // leaves it false.
    iFlag = true;
    accept();
}

void TfrmExportInPD::btnClearClick() {
    if (!AskYesNo(QStringLiteral("确定要清除表格中的数据吗？"))) return;
    // showSheet then blanks the existing items and resets the count box to the cleared sheet's
    // count.
    m_sheet.clear();
    showSheet();
}

/*
 * Imports a spreadsheet into products, partners or employees. openWorkbook keeps the workbook in
 * m_book. cbbSheetChange reads the chosen sheet into m_sheet, which SheetTableModel shows through
 * a pointer. buildFrame makes one combo per key and stores it in m_combos under that key;
 * mapping() and choices() read those combos back. btnYesClick checks the choices, asks the import
 * store for a plan, and either lists the refused cells in TfrmImportErrors or runs the plan while
 * TfrmImportProgress shows each step and offers cancel.
 */
#include "app/masterdata/Unit_ExcelTo.h"

#include "app/forms/base/Unit_ClassSelect.h"
#include "core/Prompter.h"
#include "data/stores/MasterData.h"
#include "data/UnitDm.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <xlsxwriter.h>

using namespace cl;
using namespace cl::import;

// The rows of the open sheet as the grid shows them (read-only).
class SheetTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The model keeps only a pointer, so the caller keeps the sheet alive. Pass nullptr to detach
    // the model before the sheet is replaced.
    void setSheet(const sheet::Sheet* s) {
        beginResetModel();
        m_sheet = s;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        // The table is flat: only the invalid (root) parent has rows, and with no sheet there are
        // zero rows and columns.
        return parent.isValid() || !m_sheet ? 0 : m_sheet->rows.size();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !m_sheet ? 0 : m_sheet->columns.size();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!m_sheet || role != Qt::DisplayRole) return {};
        const auto& row = m_sheet->rows[index.row()];
        // A row may be shorter than the heading row; its missing cells show as empty text.
        return index.column() < row.size() ? sheet::cellText(row[index.column()]) : QString();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole || !m_sheet) return {};
        if (o == Qt::Horizontal) return m_sheet->columns.value(section);
        // Vertical headers show the row number in the sheet, as sheet::Sheet::sheetRow gives it
        // for the model row.
        return sheet::Sheet::sheetRow(section);
    }

private:
    const sheet::Sheet* m_sheet = nullptr;
};

namespace {

// Gives the template's file name for each Target. The trailing empty return is reached only for a
// value outside the three enumerators.
QString templateName(Target t) {
    switch (t) {
    case Target::Products:
        return QStringLiteral("商品资料模板.xlsx");
    case Target::Partners:
        return QStringLiteral("往来单位模板.xlsx");
    case Target::Employees:
        return QStringLiteral("职员模板.xlsx");
    }
    return {};
}

// A combo whose drop-down is the class dialog.
class ClassCombo : public TComboBox {
public:
    // Opening the drop-down calls m_pick instead of showing a list, so the class dialog stands in
    // for the popup.
    ClassCombo(QWidget* parent, std::function<void()> pick) : TComboBox(parent), m_pick(std::move(pick)) {}
    void showPopup() override { m_pick(); }

private:
    std::function<void()> m_pick;
};

} // namespace

// Builds the dialog top to bottom: the sheet chooser and open button, the read-only grid,
// GroupBox1 (empty until a subclass calls buildFrame), then the button row. Close rejects the
// dialog.
TfrmExcelToBase::TfrmExcelToBase(Target target, QWidget* parent) : TfrmBase(parent), m_target(target) {
    setWindowTitle(dialogCaption(target));
    resize(1000, 700);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("EXCEL数据表格"), this);
    cbbSheet = new TComboBox(this);
    cbbSheet->setObjectName(QStringLiteral("cbbSheet"));
    cbbSheet->setKeysSwallowed(true);
    cbbSheet->setMinimumWidth(180);
    btnExcel = new QPushButton(QStringLiteral("打开要导入的EXCEL文件"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    lblOffice = new QLabel(
        QStringLiteral("可以导入.xls和.xlsx格式的EXCEL文件，第一行为列标题，不需要安装OFFICE软件。"), this);
    lblOffice->setObjectName(QStringLiteral("lblOffice"));
    top->addWidget(Label1);
    top->addWidget(cbbSheet);
    top->addWidget(btnExcel);
    top->addWidget(lblOffice, 1);
    root->addLayout(top);

    DBGrid = new QTableView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new SheetTableModel(this);
    DBGrid->setModel(m_model);
    root->addWidget(DBGrid, 1);

    GroupBox1 = new QGroupBox(text::FrameCaption, this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    root->addWidget(GroupBox1);

    auto* bottom = new QHBoxLayout;
    btnMoudle = new QPushButton(QStringLiteral("打开导入模板"), this);
    btnMoudle->setObjectName(QStringLiteral("btnMoudle"));
    btnYes = new QPushButton(QStringLiteral("开始导入"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnClose = new QPushButton(QStringLiteral("退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnHelp = new QPushButton(QStringLiteral("导入帮助"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    bottom->addWidget(btnMoudle);
    bottom->addStretch(1);
    bottom->addWidget(btnHelp);
    bottom->addWidget(btnYes);
    bottom->addWidget(btnClose);
    root->addLayout(bottom);

    connect(btnExcel, &QPushButton::clicked, this, [this] { btnExcelClick(); });
    connect(cbbSheet, qOverload<int>(&QComboBox::activated), this, [this] { cbbSheetChange(); });
    connect(btnMoudle, &QPushButton::clicked, this, [this] { btnMoudleClick(); });
    connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
}

TfrmExcelToBase::~TfrmExcelToBase() = default;

// Each key gets a label and a combo at grid row i/4 and columns (i%4)*2 and (i%4)*2+1, so the keys
// run four to a row. For example, the ninth key (i=8) lands in row 2, columns 0 and 1. "class",
// "state" and "sex" become choice combos. Any other key becomes a column combo whose label comes
// from the target's field with that key.
void TfrmExcelToBase::buildFrame(const QStringList& keys) {
    auto* grid = new QGridLayout(GroupBox1);
    const bool products = m_target == Target::Products;
    int i = 0;
    for (const QString& key : keys) {
        QString label;
        QString name;
        TComboBox* box = nullptr;
        if (key == QLatin1String("class")) {
            label = products ? QStringLiteral("所属类别") : QStringLiteral("所属分类");
            name = products ? QStringLiteral("cbbSpClass") : QStringLiteral("cbbClass");
            // The class combo shows only the text picked in the class dialog. An empty pick leaves
            // the combo as it was.
            box = new ClassCombo(GroupBox1, [this] {
                const QString c = TfrmClassSelect::Pick(this, classTable(m_target));
                if (!c.isEmpty()) setClassText(c);
            });
        } else if (key == QLatin1String("state")) {
            label = m_target == Target::Employees ? QStringLiteral("在职状态") : QStringLiteral("使用状态");
            name = products ? QStringLiteral("cbbSpState") : QStringLiteral("cbbState");
            box = new TComboBox(GroupBox1);
            if (m_target == Target::Employees)
                box->addItems({text::Employed, text::Left});
            else
                box->addItems({text::StateInUse, text::StateDisabled});
            box->setCurrentIndex(0);
        } else if (key == QLatin1String("sex")) {
            label = QStringLiteral("姓别");
            name = QStringLiteral("cbbSex");
            box = new TComboBox(GroupBox1);
            box->addItems({QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("未知")});
            box->setCurrentIndex(0);
        } else {
            for (const FieldDef& f : fields(m_target))
                if (f.key == key) label = f.label;
            name = key;
            box = new TComboBox(GroupBox1);
            // The list of a column combo is rebuilt from the current sheet's headings each time it
            // drops down.
            box->setOnDropDown([this, box] { fillColumns(box); });
        }
        // A column combo's object name is its key. The choice combos get fixed names, which
        // btnYesClick maps back to keys.
        box->setObjectName(name);
        box->setKeysSwallowed(true);
        box->setMinimumWidth(140);
        auto* l = new QLabel(label, GroupBox1);
        grid->addWidget(l, i / 4, (i % 4) * 2);
        grid->addWidget(box, i / 4, (i % 4) * 2 + 1);
        m_combos.insert(key, box);
        ++i;
    }
}

// Without an open workbook the list is left as it is. Otherwise the list becomes an empty first
// item (unmapped) followed by the sheet's headings. The old choice is kept when the new sheet
// still has that heading; if not, findText gives -1 and the combo falls back to index 0.
void TfrmExcelToBase::fillColumns(TComboBox* box) {
    if (!m_book) return;
    const QString current = box->currentText();
    box->clear();
    box->addItem(QString());
    box->addItems(m_sheet.columns);
    box->setCurrentIndex(qMax(0, box->findText(current)));
}

// Unknown keys are ignored. A column that is empty or is not a heading selects the empty item,
// which means unmapped.
void TfrmExcelToBase::mapColumn(const QString& key, const QString& column) {
    TComboBox* box = m_combos.value(key);
    if (!box) return;
    fillColumns(box);
    const int i = box->findText(column);
    box->setCurrentIndex(i < 0 ? 0 : i);
}

// The class combo holds just this one item. m_classText keeps the text for choices(). This relies
// on buildFrame having made a "class" combo, as each subclass does.
void TfrmExcelToBase::setClassText(const QString& classText) {
    m_classText = classText;
    TComboBox* box = m_combos.value(QStringLiteral("class"));
    box->clear();
    box->addItem(classText);
    box->setCurrentIndex(0);
}

// Maps each field key to the index of its chosen heading in m_sheet.columns. A field left empty,
// or whose text is no longer a heading, is left out. For example, picking the heading at index 3
// for cbbSpName gives m["cbbSpName"] = 3.
Mapping TfrmExcelToBase::mapping() const {
    Mapping m;
    for (const FieldDef& f : fields(m_target)) {
        TComboBox* box = m_combos.value(f.key);
        if (!box) continue;
        const int c = m_sheet.columns.indexOf(box->currentText());
        if (!box->currentText().isEmpty() && c >= 0) m.insert(f.key, c);
    }
    return m;
}

Choices TfrmExcelToBase::choices() const {
    Choices c;
    // The class ID is read from the "ID)名称" text. When classIdFromText yields no ID, the ID is 0.
    c.classId = masterdata::classIdFromText(m_classText).value_or(0);
    // Each subclass builds a "state" combo, so it is looked up without a check. "sex" exists only
    // for employees, so it is optional.
    c.state = m_combos.value(QStringLiteral("state"))->currentText();
    if (TComboBox* sex = m_combos.value(QStringLiteral("sex"))) c.sex = sex->currentText();
    return c;
}

void TfrmExcelToBase::btnExcelClick() {
    const QString f = prompter().openFile(QStringLiteral("打开要导入的EXCEL文件"), QString(),
                                          QStringLiteral("EXCEL文件 (*.xls *.xlsx);;所有文件 (*)"));
    // A cancelled file dialog gives an empty name, and then nothing changes.
    if (f.trimmed().isEmpty()) return;
    openWorkbook(f.trimmed());
}

bool TfrmExcelToBase::openWorkbook(const QString& fileName) {
    try {
        std::unique_ptr<sheet::Workbook> book = sheet::Workbook::open(fileName);
        const QStringList names = book->sheetNames();
        if (names.isEmpty()) throw sheet::SheetError(QStringLiteral("工作簿中没有工作表。"));
        // m_book is replaced only once the file has opened and has at least one sheet. On a
        // failure the previous workbook and sheet list stay.
        m_book = std::move(book);
        strExcel = fileName;
        cbbSheet->clear();
        cbbSheet->addItems(names);
        cbbSheet->setCurrentIndex(0);
    } catch (const sheet::SheetError& e) {
        ShowErrorMsg(QStringLiteral("错误，") + e.message());
        return false;
    }
    // Reads the first sheet and remaps the columns. A read error there is reported by
    // cbbSheetChange itself.
    cbbSheetChange();
    return true;
}

void TfrmExcelToBase::cbbSheetChange() {
    if (!m_book || cbbSheet->currentIndex() < 0) return;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The sheet is read into a local first, so a failing read leaves m_sheet and the grid
        // untouched.
        sheet::Sheet s = m_book->read(cbbSheet->currentIndex());
        QApplication::restoreOverrideCursor();
        // The model is detached before m_sheet is overwritten, so no view reads the sheet while it
        // changes, and is then attached again.
        m_model->setSheet(nullptr);
        m_sheet = std::move(s);
        m_model->setSheet(&m_sheet);
    } catch (const sheet::SheetError& e) {
        QApplication::restoreOverrideCursor();
        ShowErrorMsg(QStringLiteral("错误，") + e.message());
        return;
    }
    // Columns whose headings are the list's captions are mapped at once; the user may change them.
    const Mapping byHeader = mapByHeaders(m_target, m_sheet.columns);
    for (const FieldDef& f : fields(m_target))
        mapColumn(f.key, byHeader.contains(f.key) ? m_sheet.columns[byHeader.value(f.key)] : QString());
    DBGrid->resizeColumnsToContents();
    // Each width is the content width plus 20, capped at 400. For example, 390 becomes 400 and 100
    // becomes 120.
    for (int c = 0; c < m_model->columnCount(); ++c)
        DBGrid->setColumnWidth(c, qMin(400, DBGrid->columnWidth(c) + 20));
}

QString TfrmExcelToBase::templateFile() const {
    // The path is the program folder's path, then "Excel/", then the target's template name.
    return dm().programDir().path() + QStringLiteral("Excel/") + templateName(m_target);
}

// Creates the folder, then writes one worksheet. Its first row holds the first header of each
// field, one column per field in the order fields() gives, each 14 wide. The file is written only
// at workbook_close, so write errors show up there.
bool TfrmExcelToBase::makeTemplate(QString& error) const {
    const QString file = templateFile();
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        error = QStringLiteral("无法建立文件夹“%1”。")
                    .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
        return false;
    }
    lxw_workbook* book = workbook_new(QFile::encodeName(file).constData());
    if (!book) {
        error = QStringLiteral("无法写入“%1”。").arg(QDir::toNativeSeparators(file));
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
    int c = 0;
    for (const FieldDef& f : fields(m_target)) {
        worksheet_write_string(ws, 0, lxw_col_t(c), f.headers.first().toUtf8().constData(), nullptr);
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), 14, nullptr);
        ++c;
    }
    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR) {
        // The partial file is removed, so the next click finds no template and tries to make it
        // again.
        QFile::remove(file);
        error = QStringLiteral("无法写入“%1”：%2")
                    .arg(QDir::toNativeSeparators(file), QString::fromUtf8(lxw_strerror(err)));
        return false;
    }
    return true;
}

void TfrmExcelToBase::btnMoudleClick() {
    const QString file = templateFile();
    QString error;
    // An existing template is opened as it is; only a missing one is generated.
    if (!QFileInfo::exists(file) && !makeTemplate(error)) {
        ShowErrorMsg(
            QStringLiteral("导入模板“%1”不存在，也无法生成：%2").arg(QDir::toNativeSeparators(file), error));
        return;
    }
    // The file is handed to the system's opener; false means no program could open it.
    if (!prompter().openUrl(QUrl::fromLocalFile(file)))
        ShowErrorMsg(QStringLiteral("没有可以打开“%1”的程序。").arg(QDir::toNativeSeparators(file)));
}

// The products dialog does not override this, so its help button does nothing.
void TfrmExcelToBase::btnHelpClick() {}

// The report is kept for lastErrors() before the modal list opens.
void TfrmExcelToBase::showErrors(const QString& report) {
    m_lastErrors = report;
    TfrmImportErrors dlg(report, this);
    dlg.ShowModal();
}

// The steps run in this order: the check of the choices, the plan check against the database, then
// the write. A failure in the first two returns early and the dialog keeps its choices.
void TfrmExcelToBase::btnYesClick() {
    const Mapping m = mapping();
    const Choices c = choices();
    const ChoiceCheck cc = checkChoices(m_target, m, c);
    if (!cc.ok()) {
        ShowWarnMsg(cc.warning);
        QString key = cc.key;
        // cc.key may be an object name (for example "cbbSpState") or a key. This loop turns an
        // object name into the m_combos key. Column combos use the same text for name and key, so
        // nothing changes for them.
        for (auto it = m_combos.constBegin(); it != m_combos.constEnd(); ++it)
            if (it.value()->objectName() == cc.key) key = it.key();
        if (TComboBox* box = m_combos.value(key)) {
            box->setFocus();
            // Opening the class combo's popup would start the class dialog, so only the other
            // combos drop down.
            if (key != QLatin1String("class")) box->showPopup();
        }
        return;
    }
    Plan plan;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // check only builds the plan. A database error during the check is shown after the
        // target's failure text.
        plan = check(dm(), m_target, m_sheet, m, c);
        QApplication::restoreOverrideCursor();
    } catch (const db::DbError& e) {
        QApplication::restoreOverrideCursor();
        ShowErrorMsg(failureText(m_target) + e.message());
        return;
    }
    if (!plan.ok()) {
        showErrors(plan.errorReport());
        return;
    }
    TfrmImportProgress progress(this);
    progress.show();
    // run calls the callback with the rows written and the total. Its return value, false after
    // cancel, tells run to stop.
    const Result r = run(dm(), plan, [&](int done, int total) { return progress.step(done, total); });
    progress.hide();
    // A cancelled import keeps the dialog open. A finished or failed write shows its message, then
    // accept closes the dialog.
    if (r.cancelled) {
        ShowInfoMsg(r.message);
        return;
    }
    if (r.done)
        ShowNotice(r.message);
    else
        ShowErrorMsg(r.message);
    accept();
}

TfrmExcelToSp::TfrmExcelToSp(QWidget* parent) : TfrmExcelToBase(Target::Products, parent) {
    setObjectName(QStringLiteral("TfrmExcelToSp"));
    // The keys give the order of the products' frame, read four to a row.
    buildFrame({"cbbSpCode", "cbbSpSn", "cbbSpName", "cbbSpKg", "class", "state", "cbbSpDw", "cbbSpOutPrice",
                "cbbSpNote", "cbbPinPai", "cbbColor", "cbbSpInPrice", "cbbHI", "cbbLOW"});
}

TfrmExcelToCustom::TfrmExcelToCustom(QWidget* parent) : TfrmExcelToBase(Target::Partners, parent) {
    setObjectName(QStringLiteral("TfrmExcelToCustom"));
    buildFrame({"cbbCode", "cbbName", "cbbMan", "cbbPhone", "cbbAddr", "state", "cbbEmail", "cbbFax",
                "cbbURL", "cbbBank", "cbbTax", "cbbBankNo", "cbbNote", "class"});
}

void TfrmExcelToCustom::btnHelpClick() {
    ShowNotice(QStringLiteral("点打开要导入的EXCEL文件按钮选择要导入的往来单位信息文件，\r\n"
                              "格式必须按照模版中的格式设置，请选择“打开导入模板”按钮\r\n"
                              "查看模版，其中单位编码，单位名称，所属类别，使用状态为必选项。\r\n"
                              "请检查待导入的资料文件是否规范，单位编码具有唯一性，不能重复。"));
}

TfrmExcelToEmp::TfrmExcelToEmp(QWidget* parent) : TfrmExcelToBase(Target::Employees, parent) {
    setObjectName(QStringLiteral("TfrmExcelToEmp"));
    buildFrame({"cbbCode", "cbbName", "sex", "cbbPhone", "cbbAddr", "cbbDate", "state", "cbbNote", "class"});
}

void TfrmExcelToEmp::btnHelpClick() {
    ShowNotice(QStringLiteral("点打开要导入的EXCEL文件按钮选择要导入的商品文件，\r\n"
                              "格式必须按照模版中的格式设置，请选择“打开导入模板”按钮\r\n"
                              "查看模版，其中工号，姓名，性别，所属类别，使用状态为必填项。\r\n"
                              "请检查待导入的资料文件是否规范，工号具有唯一性，不能重复。"));
}

TfrmImportErrors::TfrmImportErrors(const QString& report, QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("TfrmImportErrors"));
    setWindowTitle(QStringLiteral("导入检查未通过"));
    setEnterMovesFocus(false);
    resize(760, 420);
    auto* root = new QVBoxLayout(this);
    mmErrors = new QPlainTextEdit(this);
    mmErrors->setObjectName(QStringLiteral("mmErrors"));
    mmErrors->setReadOnly(true);
    mmErrors->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmErrors->setPlainText(report);
    // Tabs in the report line up at 110-pixel stops. Lines are not wrapped, so each entry stays on
    // one line.
    mmErrors->setTabStopDistance(110);
    root->addWidget(mmErrors, 1);
    auto* bar = new QHBoxLayout;
    btnCopy = new QPushButton(QStringLiteral("复制"), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnOk = new QPushButton(QStringLiteral("关闭"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    bar->addStretch(1);
    bar->addWidget(btnCopy);
    bar->addWidget(btnOk);
    root->addLayout(bar);
    connect(btnCopy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(mmErrors->toPlainText()); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

// A tool window that is window-modal, so the import dialog stays blocked while the write runs.
TfrmImportProgress::TfrmImportProgress(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("TfrmImportProgress"));
    setWindowTitle(QStringLiteral("正在导入"));
    setWindowModality(Qt::WindowModal);
    auto* root = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("正在导入，请稍候……"), this);
    Bar = new QProgressBar(this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    root->addWidget(Label1);
    root->addWidget(Bar);
    root->addWidget(btnCancel, 0, Qt::AlignRight);
    // Cancel only sets the flag; step returns it on its next call.
    connect(btnCancel, &QPushButton::clicked, this, [this] { cancelled = true; });
    resize(360, 110);
}

bool TfrmImportProgress::step(int done, int total) {
    // The maximum is at least 1, so a total of zero still gives a valid bar.
    Bar->setMaximum(qMax(1, total));
    Bar->setValue(done);
    Label1->setText(QStringLiteral("正在导入，已写入%1/%2条……").arg(done).arg(total));
    // Processing events lets the bar repaint and a cancel click arrive while run keeps the main
    // thread busy.
    QApplication::processEvents();
    return !cancelled;
}

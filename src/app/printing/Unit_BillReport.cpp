/*
 * Manages the report templates of one report kind and runs a ReportJob through the chosen
 * template. The grid mirrors m_entries, which LoadReports refills from ReportStore after each
 * change and reselects by name; the template buttons read the selection through checkedEntry.
 * Preview, direct print and design load the template through prepare, and afterwards actionDone
 * closes the window unless the no-close option is ticked. A print, whether direct or from the
 * preview, emits printed(), and afterPrint turns that into marking the bill printed. The chosen
 * printer and both check boxes are saved to the settings when they change.
 */
#include "app/printing/Unit_BillReport.h"

#include "app/printing/ReportDesigner.h"
#include "app/printing/ReportPreview.h"
#include "app/printing/Unit_ImPortReport.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "data/bills/BillReports.h"
#include "report/ReportFile.h"
#include "report/ReportRenderer.h"
#include "ui/ModalRunner.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cl::printing {

namespace {

// Auto-default is off, so Enter does not click the focused side button. Every button gets the same
// minimum height of 28 pixels.
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->setMinimumHeight(28);
    return b;
}

// Database and decimal errors carry their own message text. Any other exception falls back to
// what(), read as UTF-8.
QString errorText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const db::DbError*>(&e)) return db->message();
    if (const auto* d = dynamic_cast<const DecimalError*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

// The bill kind of a report kind whose prints mark a bill printed.
bool billKindOf(int reportKind, BillKind* kind) {
    // Only these four bill kinds are checked. *kind is written only on a match; with no match,
    // false is returned and the caller's value is left as it was.
    for (BillKind k : {BillKind::Outbound, BillKind::Inbound, BillKind::Transfer, BillKind::StockTake})
        if (reportKindOf(k) == reportKind) {
            *kind = k;
            return true;
        }
    return false;
}

// A blank name or the no-printer placeholder counts as no choice. Surrounding spaces are ignored.
bool chosenPrinter(const QString& text) {
    const QString t = text.trimmed();
    return !t.isEmpty() && t != sysset::NoPrinterChosen;
}

} // namespace

TfrmBillReport::TfrmBillReport(ReportJob job, QWidget* parent) : TfrmBase(parent), m_job(std::move(job)) {
    setObjectName(QStringLiteral("frmBillReport"));
    setWindowTitle(QStringLiteral("单据格式管理"));
    resize(640, 440);

    // The three columns are order number, name and shown/hidden state. The grid row index is the
    // index into m_entries.
    DBGrid = new QTableWidget(0, 3, this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("报表格式"), QStringLiteral("状态")});
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->verticalHeader()->hide();
    DBGrid->verticalHeader()->setDefaultSectionSize(24);
    DBGrid->setColumnWidth(0, 56);
    DBGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    DBGrid->setColumnWidth(2, 70);
    DBGrid->setAlternatingRowColors(true);

    btnYes = button(QStringLiteral("打印预览"), "btnYes", this);
    btnPrint = button(QStringLiteral("直接打印"), "btnPrint", this);
    btnDes = button(QStringLiteral("修改格式"), "btnDes", this);
    btnDel = button(QStringLiteral("删除格式"), "btnDel", this);
    btnEditName = button(QStringLiteral("更改名称"), "btnEditName", this);
    btnEditSN = button(QStringLiteral("更改序号"), "btnEditSN", this);
    btnHi = button(QStringLiteral("隐藏该格式"), "btnHi", this);
    btnShow = button(QStringLiteral("显示该格式"), "btnShow", this);
    btnOutFR = button(QStringLiteral("导出格式"), "btnOutFR", this);
    btnInFR = button(QStringLiteral("导入格式"), "btnInFR", this);
    btnClose = button(QStringLiteral("关闭"), "btnClose", this);

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {btnYes, btnPrint, btnDes})
        side->addWidget(b);
    side->addSpacing(10);
    for (QPushButton* b : {btnDel, btnEditName, btnEditSN, btnHi, btnShow, btnOutFR, btnInFR})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(btnClose);

    auto* printerBox = new QHBoxLayout;
    auto* lbPrinter = new QLabel(QStringLiteral("打印机："), this);
    cbbPrinter = new TComboBox(this);
    cbbPrinter->setObjectName(QStringLiteral("cbbPrinter"));
    cbbPrinter->setEditable(false);
    cbbPrinter->setMinimumWidth(240);
    // The installed printers are looked up only when the list drops down. Until then the box holds
    // just the saved printer or the placeholder added below.
    cbbPrinter->setOnDropDown([this] { fillPrinters(); });
    cbxShowHidden = new QCheckBox(QStringLiteral("显示隐藏报表"), this);
    cbxShowHidden->setObjectName(QStringLiteral("cbxShowHidden"));
    cbxNoClose = new QCheckBox(QStringLiteral("打印不关闭本窗口"), this);
    cbxNoClose->setObjectName(QStringLiteral("cbxNoClose"));
    printerBox->addWidget(lbPrinter);
    printerBox->addWidget(cbbPrinter, 1);
    auto* options = new QHBoxLayout;
    options->addWidget(cbxShowHidden);
    options->addWidget(cbxNoClose);
    options->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(DBGrid, 1);
    left->addLayout(printerBox);
    left->addLayout(options);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(side);

    // The printer and the two options as saved.
    if (hasDm()) {
        const SysSettings& s = dm().settings();
        // A blank saved printer shows the placeholder, which chosenPrinter treats as no printer
        // chosen.
        cbbPrinter->addItem(s.printer.trimmed().isEmpty() ? sysset::NoPrinterChosen : s.printer);
        // The check boxes are set before their toggled handlers are connected below, so loading
        // them writes nothing back to the settings.
        cbxShowHidden->setChecked(s.reportsState);
        cbxNoClose->setChecked(s.printfCloseFrm);
    }

    connect(btnYes, &QPushButton::clicked, this, &TfrmBillReport::btnYesClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmBillReport::btnPrintClick);
    connect(btnDes, &QPushButton::clicked, this, &TfrmBillReport::btnDesClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmBillReport::btnDelClick);
    connect(btnEditName, &QPushButton::clicked, this, &TfrmBillReport::btnEditNameClick);
    connect(btnEditSN, &QPushButton::clicked, this, &TfrmBillReport::btnEditSNClick);
    connect(btnHi, &QPushButton::clicked, this, &TfrmBillReport::btnHiClick);
    connect(btnShow, &QPushButton::clicked, this, &TfrmBillReport::btnShowClick);
    connect(btnOutFR, &QPushButton::clicked, this, &TfrmBillReport::btnOutFRClick);
    connect(btnInFR, &QPushButton::clicked, this, &TfrmBillReport::btnInFRClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking a row previews it, the same as the preview button.
    connect(DBGrid, &QTableWidget::cellDoubleClicked, this, [this] { btnYesClick(); });
    // activated fires only on a user's pick, not on the index changes fillPrinters makes, so only
    // a printer the user picked is saved.
    connect(cbbPrinter, &QComboBox::activated, this, &TfrmBillReport::printerChosen);
    connect(cbxShowHidden, &QCheckBox::toggled, this, [this](bool on) {
        if (hasDm()) {
            dm().settings().reportsState = on;
            dm().ini().writeBool(sysset::SectionSys, sysset::ReportsState, on);
        }
        // The current template's name is read before the reload, so the same row stays selected if
        // it is still listed.
        ReportEntry e;
        LoadReports(currentEntry(&e) ? e.name : QString());
    });
    connect(cbxNoClose, &QCheckBox::toggled, this, [](bool on) {
        if (!hasDm()) return;
        dm().settings().printfCloseFrm = on;
        dm().ini().writeBool(sysset::SectionSys, sysset::PrintfCloseFrm, on);
    });
    // Both print paths emit printed(), so afterPrint runs once for each successful print.
    connect(this, &TfrmBillReport::printed, this, &TfrmBillReport::afterPrint);

    LoadReports();
}

// ------------------------------------------------------------------ listing

void TfrmBillReport::LoadReports(const QString& select) {
    // The grid and the list are emptied and m_listOpen is cleared first. A failed load therefore
    // leaves an empty grid and makes import refuse to run.
    DBGrid->setRowCount(0);
    m_entries.clear();
    m_listOpen = false;
    try {
        ProgressScope progress(QStringLiteral("正在载入模版文件..."));
        m_entries = ReportStore(dm().conn()).list(m_job.kind, cbxShowHidden->isChecked());
        m_listOpen = true;
    } catch (const std::exception& e) {
        ShowErrorMsg(QStringLiteral("载入报表数据出错：") + errorText(e));
        return;
    }
    DBGrid->setRowCount(m_entries.size());
    // Row 0 is current by default. With nothing listed it is -1, and no cell is selected.
    int current = m_entries.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_entries.size(); ++r) {
        const ReportEntry& e = m_entries[r];
        auto* no = new QTableWidgetItem(QString::number(e.orderNo));
        no->setTextAlignment(Qt::AlignCenter);
        auto* state = new QTableWidgetItem(e.visible ? QStringLiteral("显示") : QStringLiteral("隐藏"));
        state->setTextAlignment(Qt::AlignCenter);
        if (!e.visible) state->setForeground(Qt::gray);
        DBGrid->setItem(r, 0, no);
        DBGrid->setItem(r, 1, new QTableWidgetItem(e.name));
        DBGrid->setItem(r, 2, state);
        // With duplicate names, the last matching row wins.
        if (!select.isEmpty() && e.name == select) current = r;
    }
    // Column 1 holds the name.
    if (current >= 0) DBGrid->setCurrentCell(current, 1);
}

bool TfrmBillReport::currentEntry(ReportEntry* entry) const {
    const int r = DBGrid->currentRow();
    // Also covers an empty grid, where currentRow is -1.
    if (r < 0 || r >= m_entries.size()) return false;
    *entry = m_entries[r];
    return true;
}

bool TfrmBillReport::checkedEntry(ReportEntry* entry, bool nameNeeded) {
    if (!currentEntry(entry)) {
        ShowInfoMsg(QStringLiteral("没有报表记录"));
        return false;
    }
    // The name is checked only when nameNeeded is true; the order, visibility and export buttons
    // pass false. A name of only spaces counts as missing.
    if (nameNeeded && entry->name.trimmed().isEmpty()) {
        ShowInfoMsg(QStringLiteral("请选择报表"));
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ running a template

bool TfrmBillReport::prepare(report::ReportTemplate* tpl, report::Layout* layout) {
    ReportEntry e;
    if (!checkedEntry(&e)) return false;
    QString error;
    try {
        QByteArray bytes;
        // A false return means the store has no template under that name.
        if (!ReportStore(dm().conn()).load(e.name, &bytes)) {
            ShowErrorMsg(QStringLiteral("错误信息：没有报表格式“%1”").arg(e.name));
            return false;
        }
        if (!report::LoadTemplate(bytes, tpl, &error)) {
            ShowErrorMsg(error);
            return false;
        }
        // A null layout means only the template is loaded, so layout expression errors do not stop
        // the designer from opening.
        if (layout) {
            *layout = report::LayoutReport(*tpl, m_job.data);
            // A failing expression would print blanks as if all was well: nothing is printed.
            if (!layout->errors.isEmpty()) {
                ShowErrorMsg(layout->errorText());
                return false;
            }
        }
    } catch (const std::exception& ex) {
        ShowErrorMsg(QStringLiteral("错误信息：") + errorText(ex));
        return false;
    }
    return true;
}

void TfrmBillReport::btnYesClick() {
    report::ReportTemplate tpl;
    report::Layout layout;
    if (!prepare(&tpl, &layout)) return;
    // The job title, when given, captions the preview; otherwise the template's name does.
    TfrmReportPreview preview(layout, m_job.title.isEmpty() ? tpl.name : m_job.title, this);
    const report::ReportData data = m_job.data;
    // The callback owns copies of the template and the data, so it outlives this scope's locals'
    // use. mutable lets it set its own tpl.page before laying the report out again.
    preview.setPageSetup(tpl.page, [tpl, data](const report::PageSetup& page) mutable {
        tpl.page = page;
        return report::LayoutReport(tpl, data);
    });
    // Forwarding the preview's printed() to this window's signal makes prints from the preview
    // mark the bill as well.
    connect(&preview, &TfrmReportPreview::printed, this, &TfrmBillReport::printed);
    runModal(preview);
    // Reached whether or not anything was printed from the preview.
    actionDone();
}

bool TfrmBillReport::paintOn(QPrinter& printer, const report::Layout& layout) {
    QString error;
    if (!report::PaintPages(printer, layout, &error)) {
        ShowErrorMsg(error);
        return false;
    }
    Q_EMIT printed();
    return true;
}

void TfrmBillReport::btnPrintClick() {
    ReportEntry e;
    if (!checkedEntry(&e)) return;
    const QString name = cbbPrinter->currentText().trimmed();
    if (!chosenPrinter(name)) {
        ShowWarnMsg(QStringLiteral("请选择打印机。"));
        // The drop-down is opened so the user can pick a printer at once.
        cbbPrinter->showPopup();
        return;
    }
    report::ReportTemplate tpl;
    report::Layout layout;
    if (!prepare(&tpl, &layout)) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_job.title.isEmpty() ? tpl.name : m_job.title);
    // The saved printer name is used without a dialog only when that printer is installed now.
    if (QPrinterInfo::availablePrinterNames().contains(name)) {
        printer.setPrinterName(name);
        paintOn(printer, layout);
    } else {
        // The printer named in the settings is not installed (any more): the user picks one.
        QPrintDialog dialog(&printer, this);
        dialog.setMinMax(1, qMax(1, int(layout.pages.size())));
        if (runModal(dialog) == QDialog::Accepted) paintOn(printer, layout);
    }
    // Counted as done even when the print dialog was cancelled or painting reported an error.
    actionDone();
}

void TfrmBillReport::btnDesClick() {
    report::ReportTemplate tpl;
    if (!prepare(&tpl, nullptr)) return;
    ReportEntry e;
    // prepare has already checked that a row is current, so this only reads its name.
    currentEntry(&e);
    // The template travels to the designer and back in memory: no file is written anywhere.
    if (DesignReport(this, tpl, m_job.data)) {
        try {
            // Written back under the same name, and only when DesignReport returns true. A false
            // from save shows the missing-template message.
            if (!ReportStore(dm().conn()).save(e.name, report::SaveTemplate(tpl)))
                ShowErrorMsg(QStringLiteral("错误信息：没有报表格式“%1”").arg(e.name));
        } catch (const std::exception& ex) {
            ShowErrorMsg(QStringLiteral("错误信息：") + errorText(ex));
            return;
        }
    }
    actionDone();
}

void TfrmBillReport::afterPrint() {
    BillKind kind;
    // Marking needs a bill number, a report kind tied to a bill kind, and a data module; otherwise
    // the print is not recorded.
    if (m_job.billCode.trimmed().isEmpty() || !billKindOf(m_job.kind, &kind) || !hasDm()) return;
    markPrinted(dm(), kind, m_job.billCode.trimmed());
}

void TfrmBillReport::actionDone() {
    // m_actions counts previews, prints and design sessions, and is read through actionsRun().
    ++m_actions;
    if (!cbxNoClose->isChecked()) accept();
}

// ------------------------------------------------------------------ printers

void TfrmBillReport::fillPrinters() {
    // The current text may be the placeholder or a printer that is no longer installed.
    const QString current = cbbPrinter->currentText();
    QStringList names;
    try {
        names = QPrinterInfo::availablePrinterNames();
    } catch (const std::exception& e) {
        ShowErrorMsg(QStringLiteral("获取打印机失败：") + errorText(e));
        return;
    }
    cbbPrinter->clear();
    cbbPrinter->addItems(names);
    const int i = cbbPrinter->findText(current);
    if (i >= 0)
        cbbPrinter->setCurrentIndex(i);
    else {
        // A current text that is not among the installed printers is put back at the top, so the
        // selection does not switch to another printer.
        cbbPrinter->insertItem(0, current);
        cbbPrinter->setCurrentIndex(0);
    }
}

void TfrmBillReport::printerChosen(int index) {
    const QString name = cbbPrinter->itemText(index).trimmed();
    // The placeholder and blank entries are not saved, so the previously saved printer is kept.
    if (!chosenPrinter(name) || !hasDm()) return;
    dm().settings().printer = name;
    dm().ini().writeString(sysset::SectionSys, sysset::Printer, name);
}

// ------------------------------------------------------------------ template management

void TfrmBillReport::btnDelClick() {
    ReportEntry e;
    if (!checkedEntry(&e)) return;
    if (!AskYesNo(QStringLiteral("是否要删除？"), QStringLiteral("系统询问"))) return;
    try {
        ReportStore(dm().conn()).remove(e.name);
    } catch (const std::exception& ex) {
        ShowErrorMsg(QStringLiteral("删除失败：") + errorText(ex));
        return;
    }
    // The row is read before the reload, because LoadReports resets the selection to row 0.
    // Deleting row 2 of 3 then selects row 1 of the 2 left.
    const int row = DBGrid->currentRow();
    LoadReports();
    if (DBGrid->rowCount() > 0) DBGrid->setCurrentCell(qMin(row, DBGrid->rowCount() - 1), 1);
}

void TfrmBillReport::btnEditNameClick() {
    ReportEntry e;
    if (!checkedEntry(&e)) return;
    QString value = e.name;
    // The input is prefilled with the current name. Cancelling leaves everything unchanged.
    if (!prompter().input(QStringLiteral("更改名称"), QStringLiteral("请输入报表名称："), value)) return;
    const QString name = value.trimmed();
    // A blank or unchanged name is ignored without a message.
    if (name.isEmpty() || name == e.name) return;
    try {
        ReportStore(dm().conn()).rename(e.name, name);
    } catch (const std::exception& ex) {
        ShowErrorMsg(QStringLiteral("更改失败：") + errorText(ex));
        return;
    }
    LoadReports(name);
}

void TfrmBillReport::btnEditSNClick() {
    ReportEntry e;
    // The order number can be changed even for a template with a blank name.
    if (!checkedEntry(&e, false)) return;
    QString value;
    if (!prompter().input(QStringLiteral("更改序号"), QStringLiteral("请输入序号数字："), value)) return;
    const QString text = value.trimmed();
    if (text.isEmpty()) return;
    bool ok = false;
    // Only a whole number such as "12" is accepted. "1.5" or "abc" fail and show a message.
    const int no = text.toInt(&ok);
    if (!ok) {
        ShowInfoMsg(QStringLiteral("不是合法的数字，请输入数字。"));
        return;
    }
    // The same number writes nothing.
    if (no == e.orderNo) return;
    try {
        ReportStore(dm().conn()).setOrderNo(e.name, no);
    } catch (const std::exception& ex) {
        ShowErrorMsg(QStringLiteral("修改失败：") + errorText(ex));
        return;
    }
    LoadReports(e.name);
}

void TfrmBillReport::setVisibleFlag(bool visible) {
    ReportEntry e;
    if (!checkedEntry(&e, false)) return;
    try {
        ReportStore(dm().conn()).setVisible(e.name, visible);
    } catch (const std::exception& ex) {
        ShowErrorMsg(QStringLiteral("修改失败：") + errorText(ex));
        return;
    }
    // When a template is hidden while hidden templates are not listed, its row drops out and the
    // selection falls back to row 0.
    LoadReports(e.name);
}

void TfrmBillReport::btnHiClick() {
    setVisibleFlag(false);
}

void TfrmBillReport::btnShowClick() {
    setVisibleFlag(true);
}

void TfrmBillReport::btnOutFRClick() {
    ReportEntry e;
    if (!checkedEntry(&e, false)) return;
    // The suggested file name is the template name plus the template extension.
    QString path = prompter().saveFile(QStringLiteral("导出格式"), e.name + report::TemplateFileExtension,
                                       report::TemplateFileFilter);
    if (path.isEmpty()) return;
    // The extension is added when the path does not end with it exactly, including case.
    if (!path.endsWith(report::TemplateFileExtension)) path += report::TemplateFileExtension;
    QString error;
    try {
        if (!ReportStore(dm().conn()).exportFile(e.name, path, &error)) {
            ShowErrorMsg(QStringLiteral("导出失败：") + error);
            return;
        }
    } catch (const std::exception& ex) {
        ShowErrorMsg(QStringLiteral("导出失败：") + errorText(ex));
        return;
    }
    ShowInfoMsg(QStringLiteral("已成功导出到：") + path);
}

void TfrmBillReport::btnInFRClick() {
    // m_listOpen is false only when the last LoadReports failed, so import runs only while the
    // list could be read.
    if (!m_listOpen) {
        ShowInfoMsg(QStringLiteral("当前数据集不可用，请重新打开软件重试"));
        return;
    }
    TfrmImPortReport dialog(this);
    if (runModal(dialog) != QDialog::Accepted) return;
    const QString name = dialog.reportName();
    try {
        QByteArray bytes;
        QString error;
        if (!ReportStore::readFile(dialog.fileName(), &bytes, &error)) {
            ShowErrorMsg(QStringLiteral("导入失败：") + error);
            return;
        }
        // Only a template this program can read goes into the account set.
        report::ReportTemplate probe;
        // The bytes are parsed first, so a file that LoadTemplate rejects is never stored. probe
        // is used for nothing else.
        if (!report::LoadTemplate(bytes, &probe, &error)) {
            ShowErrorMsg(error);
            return;
        }
        // The template is stored under the job's report kind.
        ReportStore(dm().conn()).add(m_job.kind, name, bytes, 1, true);
    } catch (const std::exception& ex) {
        ShowErrorMsg(QStringLiteral("导入失败：") + errorText(ex));
        return;
    }
    // The reload selects the imported template by its name.
    LoadReports(name);
    ShowInfoMsg(QStringLiteral("导入成功，如需更改显示顺序，可点击更改序号进行排序"));
}

} // namespace cl::printing

#pragma once
// "单据格式管理", the report window everything the program prints goes through. A caller gives
// the report kind and the data (PrintService.h builds both for bills, lists and labels); the
// window lists the templates of that kind and previews, prints or redesigns one, and manages
// them: delete, rename, reorder, hide, show, export and import.
//
// Settings (SysSet.ini): Printer (the printer box; "请选择打印机" when none is chosen),
// printfclosefrm ("打印不关闭本窗口": the window stays open after preview, print or design),
// reportsstate ("显示隐藏报表": hidden templates are listed too). Every prompt goes through the
// prompt seam and every window through cl::runModal.
#include "app/forms/base/UnitBaseForm.h"
#include "data/stores/ReportStore.h"
#include "report/ReportData.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"

class QCheckBox;
class QPrinter;
class QPushButton;
class QTableWidget;

namespace cl::printing {

// One print job: what to print and with which kind of template.
struct ReportJob {
    int kind = 0;
    report::ReportData data;
    // The bill being printed (kinds 0, 12, 19, 20): once printed, that bill is marked printed
    // by its number.
    QString billCode;
    // The document name of the print job and the preview's caption.
    QString title;
};

class TfrmBillReport : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBillReport(ReportJob job, QWidget* parent = nullptr);

    // Lists the templates of the kind ("正在载入模版文件..."); hidden ones too when "显示隐藏报表"
    // is ticked. A failure: "载入报表数据出错：" + message. `select` names the row to make current.
    void LoadReports(const QString& select = {});
    // The template on the current row; false when there is none.
    bool currentEntry(ReportEntry* entry) const;
    QVector<ReportEntry> listed() const { return m_entries; }

    // The buttons.
    void btnYesClick();      // "打印预览"
    void btnPrintClick();    // "直接打印"
    void btnDesClick();      // "修改格式"
    void btnDelClick();      // "删除格式"
    void btnEditNameClick(); // "更改名称"
    void btnEditSNClick();   // "更改序号"
    void btnHiClick();       // "隐藏该格式"
    void btnShowClick();     // "显示该格式"
    void btnOutFRClick();    // "导出格式"
    void btnInFRClick();     // "导入格式"
    void fillPrinters();     // the printer box's list: the installed printers
    void printerChosen(int index);

    // Lays out the template of the current row with the job's data; false with the message shown.
    bool prepare(report::ReportTemplate* tpl, report::Layout* layout);

    const ReportJob& job() const { return m_job; }
    int actionsRun() const { return m_actions; }

    QTableWidget* DBGrid = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnDes = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnEditName = nullptr;
    QPushButton* btnEditSN = nullptr;
    QPushButton* btnHi = nullptr;
    QPushButton* btnShow = nullptr;
    QPushButton* btnOutFR = nullptr;
    QPushButton* btnInFR = nullptr;
    QPushButton* btnClose = nullptr;
    TComboBox* cbbPrinter = nullptr;
    QCheckBox* cbxNoClose = nullptr;    // "打印不关闭本窗口"
    QCheckBox* cbxShowHidden = nullptr; // "显示隐藏报表"

Q_SIGNALS:
    // A report went to a printer (from the preview or directly).
    void printed();

private:
    // The row checks of the template buttons: no row "没有报表记录", no name "请选择报表".
    bool checkedEntry(ReportEntry* entry, bool nameNeeded = true);
    bool paintOn(QPrinter& printer, const report::Layout& layout);
    void afterPrint();
    void actionDone();
    void setVisibleFlag(bool visible);

    ReportJob m_job;
    QVector<ReportEntry> m_entries;
    bool m_listOpen = false;
    int m_actions = 0;
};

} // namespace cl::printing

#pragma once
// The preview window of a laid-out report: page navigation, zoom, page setup, print (the print
// dialog) and export to PDF (the save dialog of the prompt seam). Shown through cl::runModal.
#include "app/printing/PageSetupDialog.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace cl::printing {

class TfrmReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReportPreview(const report::Layout& layout, const QString& title, QWidget* parent = nullptr);

    int pageCount() const { return m_layout.pages.size(); }
    int currentPage() const { return m_page; } // 0-based
    double zoom() const { return m_zoom; }
    void setPage(int page);
    void setZoom(double zoom); // 1.0 = 100 %

    // "打印": the print dialog (through cl::runModal), then every page on the chosen printer.
    // True when printed; emits printed().
    bool printReport();
    // Offers "页面设置": `relayout` lays the report out again on the paper chosen. Without it the
    // button stays disabled.
    using Relayout = std::function<report::Layout(const report::PageSetup& page)>;
    void setPageSetup(const report::PageSetup& page, Relayout relayout);
    // "页面设置": the page setup window (through cl::runModal); true when the pages changed.
    bool pageSetup();
    const report::Layout& layout() const { return m_layout; }

    // Prints on a printer already set up, without a dialog.
    bool printOn(QPrinter& printer);
    // "导出PDF": asks for a file (".pdf" appended when missing) and writes the pages. True when
    // written.
    bool exportPdf();

    QPushButton* btnFirst = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnLast = nullptr;
    QComboBox* cbZoom = nullptr;
    QPushButton* btnPageSetup = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnPdf = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lbPage = nullptr;
    QLabel* pageView = nullptr;

Q_SIGNALS:
    void printed();

private:
    void showPage();

    report::Layout m_layout;
    QString m_title;
    int m_page = 0;
    double m_zoom = 1.0;
    QScrollArea* m_scroll = nullptr;
    report::PageSetup m_pageSetup;
    Relayout m_relayout;
};

} // namespace cl::printing

#pragma once
// The preview window of a laid-out report: page navigation, zoom, print (the print dialog) and
// export to PDF (the save dialog of the prompt seam). Shown through cl::runModal.
#include "report/ReportLayout.h"

#include <QDialog>

class QComboBox;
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
};

} // namespace cl::printing

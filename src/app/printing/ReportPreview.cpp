/*
 * Shows a laid-out report one page at a time as an image in a scroll area, with navigation, zoom,
 * optional page setup, printing and PDF export. Page and zoom changes go through setPage and
 * setZoom, which clamp the value and call showPage to redraw the label, the button states and the
 * page image. Page setup works only after setPageSetup supplies a relayout callback, whose new
 * layout replaces m_layout. Printing and export render the whole of m_layout, and a successful
 * print emits printed().
 */
#include "app/printing/ReportPreview.h"

#include "core/Prompter.h"
#include "report/ReportRenderer.h"
#include "ui/ModalRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace cl::printing {

namespace {
// Auto-default is off, so pressing Enter does not click whichever toolbar button has taken the
// focus.
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}
} // namespace

TfrmReportPreview::TfrmReportPreview(const report::Layout& layout, const QString& title, QWidget* parent)
    : QDialog(parent), m_layout(layout), m_title(title) {
    setObjectName(QStringLiteral("TfrmReportPreview"));
    setWindowTitle(QStringLiteral("打印预览") +
                   (title.isEmpty() ? QString() : QStringLiteral(" - ") + title));
    resize(1000, 740);
    auto* bar = new QHBoxLayout;
    btnFirst = button(QStringLiteral("首页"), "btnFirst", this);
    btnPrior = button(QStringLiteral("上一页"), "btnPrior", this);
    btnNext = button(QStringLiteral("下一页"), "btnNext", this);
    btnLast = button(QStringLiteral("末页"), "btnLast", this);
    lbPage = new QLabel(this);
    lbPage->setObjectName(QStringLiteral("lbPage"));
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    // Each entry stores its zoom factor as item data, so "125%" carries 1.25, which the
    // currentIndexChanged handler reads back.
    for (int z : {50, 75, 100, 125, 150, 200})
        cbZoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Index 2 is the 100% entry, matching the initial m_zoom of 1.0. It is set before the signal
    // is connected, so it causes no redraw here.
    cbZoom->setCurrentIndex(2);
    btnPageSetup = button(QStringLiteral("页面设置"), "btnPageSetup", this);
    // Stays disabled until setPageSetup provides a relayout callback.
    btnPageSetup->setEnabled(false);
    btnPrint = button(QStringLiteral("打印"), "btnPrint", this);
    btnPdf = button(QStringLiteral("导出PDF"), "btnPdf", this);
    btnClose = button(QStringLiteral("关闭"), "btnClose", this);
    for (QWidget* w :
         {static_cast<QWidget*>(btnFirst), static_cast<QWidget*>(btnPrior), static_cast<QWidget*>(lbPage),
          static_cast<QWidget*>(btnNext), static_cast<QWidget*>(btnLast), static_cast<QWidget*>(cbZoom)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(btnPageSetup);
    bar->addWidget(btnPrint);
    bar->addWidget(btnPdf);
    bar->addWidget(btnClose);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    pageView = new QLabel;
    pageView->setObjectName(QStringLiteral("pageView"));
    m_scroll->setWidget(pageView);

    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(m_scroll, 1);

    connect(btnFirst, &QPushButton::clicked, this, [this] { setPage(0); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { setPage(m_page + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this] { setPage(pageCount() - 1); });
    connect(cbZoom, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(cbZoom->itemData(i).toDouble()); });
    connect(btnPageSetup, &QPushButton::clicked, this, [this] { pageSetup(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { printReport(); });
    connect(btnPdf, &QPushButton::clicked, this, [this] { exportPdf(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    showPage();
}

void TfrmReportPreview::setPage(int page) {
    // The upper bound is never below 0, so with no pages the index stays 0. With 3 pages, a
    // request for page 5 becomes 2 and a request for -1 becomes 0.
    m_page = qBound(0, page, qMax(0, pageCount() - 1));
    showPage();
}

void TfrmReportPreview::setZoom(double zoom) {
    // Zoom is kept between 25% and 400%, so 5.0 becomes 4.0.
    m_zoom = qBound(0.25, zoom, 4.0);
    showPage();
}

void TfrmReportPreview::showPage() {
    const int n = pageCount();
    // The label reads 0 of 0 when the layout has no pages, and otherwise shows the 1-based page
    // number.
    lbPage->setText(QStringLiteral("第 %1 / %2 页").arg(n ? m_page + 1 : 0).arg(n));
    btnFirst->setEnabled(m_page > 0);
    btnPrior->setEnabled(m_page > 0);
    btnNext->setEnabled(m_page + 1 < n);
    btnLast->setEnabled(m_page + 1 < n);
    if (n == 0) {
        pageView->clear();
        return;
    }
    // 96 dots per inch at 100 %.
    const double dpm = 96.0 / 25.4 * m_zoom;
    QImage img(qRound(m_layout.pageWidth * dpm), qRound(m_layout.pageHeight * dpm), QImage::Format_RGB32);
    img.fill(Qt::white);
    // Fonts are sized in points against the image's resolution: give it the zoomed one, so text
    // grows and shrinks with the page instead of spilling out of its boxes.
    img.setDotsPerMeterX(qRound(dpm * 1000));
    img.setDotsPerMeterY(qRound(dpm * 1000));
    {
        // The painter lives in its own block so that it finishes with the image before the image
        // is turned into a pixmap.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        report::PaintPage(p, m_layout.pages[m_page], dpm);
    }
    pageView->setPixmap(QPixmap::fromImage(img));
    // Sizing the label to the image lets the scroll area scroll over the whole page at any zoom.
    pageView->resize(img.size());
}

void TfrmReportPreview::setPageSetup(const report::PageSetup& page, Relayout relayout) {
    m_pageSetup = page;
    m_relayout = std::move(relayout);
    btnPageSetup->setEnabled(bool(m_relayout));
}

bool TfrmReportPreview::pageSetup() {
    if (!m_relayout) return false;
    TfrmPageSetup dialog(m_pageSetup, {}, this);
    if (runModal(dialog) != QDialog::Accepted) return false;
    const report::PageSetup page = dialog.pageSetup();
    // An unchanged setup keeps the current layout and reports no change.
    if (page == m_pageSetup) return false;
    m_pageSetup = page;
    // The callback builds a whole new layout, whose page count may differ from the old one.
    m_layout = m_relayout(page);
    setPage(m_page); // clamped to the new page count
    return true;
}

bool TfrmReportPreview::printOn(QPrinter& printer) {
    QString error;
    if (!report::PaintPages(printer, m_layout, &error)) {
        ShowErrorMsg(error);
        return false;
    }
    Q_EMIT printed();
    return true;
}

bool TfrmReportPreview::printReport() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    QPrintDialog dialog(&printer, this);
    // The page range offered is 1 to the page count, and stays at 1 to 1 when there are no pages.
    dialog.setMinMax(1, qMax(1, pageCount()));
    if (runModal(dialog) != QDialog::Accepted) return false;
    return printOn(printer);
}

bool TfrmReportPreview::exportPdf() {
    QString path =
        prompter().saveFile(QStringLiteral("导出PDF"), m_title, QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty()) return false;
    // The check ignores case, so "Report.PDF" is kept as it is, while "Report" becomes
    // "Report.pdf".
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    QString error;
    if (!report::RenderPdf(m_layout, path, &error, m_title)) {
        ShowErrorMsg(QStringLiteral("导出失败：") + error);
        return false;
    }
    ShowInfoMsg(QStringLiteral("已成功导出到：") + path);
    return true;
}

} // namespace cl::printing

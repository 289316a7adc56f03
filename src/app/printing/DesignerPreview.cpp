/*
 * A preview panel that shows one page of a laid-out report as an image, with previous and next
 * buttons, a page counter, and a label for expression errors. setReport stores the layout and
 * redraws the current page; showPage clamps the page index, updates the controls, and paints the
 * page at a scale fitted to the scroll area's width.
 */
#include "app/printing/DesignerPreview.h"

#include "app/printing/DesignerControls.h"
#include "report/ReportRenderer.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace cl::printing {

using namespace cl::report;

DesignerPreview::DesignerPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("designPreview"));
    btnPrior = designerButton(QStringLiteral("上一页"), "btnPreviewPrior", this);
    btnNext = designerButton(QStringLiteral("下一页"), "btnPreviewNext", this);
    lbPage = new QLabel(this);
    lbPage->setObjectName(QStringLiteral("lbPreviewPage"));
    lbErrors = new QLabel(this);
    lbErrors->setObjectName(QStringLiteral("lbPreviewErrors"));
    lbErrors->setWordWrap(true);
    lbErrors->setStyleSheet(QStringLiteral("color:#b42318"));
    scroll = new QScrollArea(this);
    scroll->setAlignment(Qt::AlignHCenter);
    scroll->setBackgroundRole(QPalette::Dark);
    view = new QLabel;
    view->setObjectName(QStringLiteral("previewView"));
    scroll->setWidget(view);
    auto* bar = new QHBoxLayout;
    bar->addWidget(btnPrior);
    bar->addWidget(lbPage);
    bar->addWidget(btnNext);
    bar->addStretch();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 4, 0, 0);
    v->addLayout(bar);
    v->addWidget(lbErrors);
    v->addWidget(scroll, 1);
    // Each button steps one page; showPage clamps past the ends.
    connect(btnPrior, &QPushButton::clicked, this, [this] { showPage(page - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { showPage(page + 1); });
}

void DesignerPreview::setReport(const Layout& l) {
    layout = l;
    lbErrors->setText(l.errors.isEmpty()
                          ? QString()
                          : QStringLiteral("表达式错误：") + l.errors.join(QStringLiteral("；")));
    lbErrors->setVisible(!l.errors.isEmpty());
    // The current page index is kept and clamped to the new page count.
    showPage(page);
}

void DesignerPreview::showPage(int p) {
    const int n = layout.pages.size();
    // With no pages the index is 0 and the counter reads "0 / 0".
    page = std::clamp(p, 0, std::max(0, n - 1));
    lbPage->setText(QStringLiteral("第 %1 / %2 页").arg(n ? page + 1 : 0).arg(n));
    btnPrior->setEnabled(page > 0);
    btnNext->setEnabled(page + 1 < n);
    if (n == 0) {
        view->clear();
        return;
    }
    // The width available for the page, in pixels, never below 200.
    const double avail = std::max(200, scroll->viewport()->width() - 24);
    // Pixels per millimetre: fit to the width, but no more than 1.5 × 96 dpi ≈ 5.67. Example:
    // viewport 600 gives 576 / 210 ≈ 2.74 for a 210 mm page, so the image is 576 pixels wide.
    const double dpm = std::min(avail / layout.pageWidth, 96.0 / 25.4 * 1.5);
    QImage img(qRound(layout.pageWidth * dpm), qRound(layout.pageHeight * dpm), QImage::Format_RGB32);
    // Fonts are sized in points: the image's resolution must match the scale.
    img.setDotsPerMeterX(qRound(dpm * 1000));
    // Dots per metre is pixels per millimetre times 1000.
    img.setDotsPerMeterY(qRound(dpm * 1000));
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        PaintPage(painter, layout.pages[page], dpm);
    }
    view->setPixmap(QPixmap::fromImage(img));
    view->resize(img.size());
}

} // namespace cl::printing

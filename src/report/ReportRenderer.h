#pragma once
// Painting laid-out pages: on any QPainter (preview, printer, image) and to PDF files.
#include "report/ReportLayout.h"
#include "report/ReportText.h"

#include <QString>

class QIODevice;
class QPagedPaintDevice;
class QPainter;

namespace cl::report {


// Paints one page with the painter's origin at the paper's top-left corner and `dotsPerMm`
// device units per millimetre.
void PaintPage(QPainter& painter, const LaidOutPage& page, double dotsPerMm);

// Paints every page on a paged device (a printer, a PDF writer), setting its page size to the
// layout's paper and its margins to zero. False with *error ("错误信息：...") when the device
// cannot be painted on.
bool PaintPages(QPagedPaintDevice& device, const Layout& layout, QString* error);

// Writes the pages as PDF; the file is replaced as a whole.
bool RenderPdf(const Layout& layout, const QString& path, QString* error, const QString& title = {});
bool RenderPdf(const Layout& layout, QIODevice* device, QString* error, const QString& title = {});

} // namespace cl::report

/*
 * Converts template fonts to QFonts and breaks text into lines, measured as on a 600 dpi device. A
 * 1×1 image set to that resolution serves as the device, so the metrics do not depend on the
 * screen.
 */
#include "report/ReportText.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QTextLayout>

namespace cl::report {

namespace {
constexpr double MeasureDpi = 600;
constexpr double DotsPerMm = MeasureDpi / 25.4;

// A device of the measuring resolution, for the font metrics.
const QImage& measureDevice() {
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        // Dots per metre: 600 / 25.4 × 1000, about 23622.
        img.setDotsPerMeterX(int(DotsPerMm * 1000));
        img.setDotsPerMeterY(int(DotsPerMm * 1000));
        return img;
    }();
    return device;
}
} // namespace

QFont QFontOf(const Font& f) {
    QFont qf(f.family.isEmpty() ? DefaultFontFamily : f.family);
    qf.setStyleHint(QFont::SansSerif);
    // A point size of zero or less falls back to 10.
    qf.setPointSizeF(f.pointSize > 0 ? f.pointSize : 10);
    qf.setBold(f.bold);
    qf.setItalic(f.italic);
    return qf;
}

WrappedText WrapText(const Font& font, double widthMm, const QString& text) {
    WrappedText out;
    // Font metrics need the GUI application's fonts; without one, no lines are returned and
    // lineHeight stays 0.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
    const QFont qf = QFontOf(font);
    const QFontMetricsF fm(qf, &measureDevice());
    out.lineHeight = fm.lineSpacing() / DotsPerMm;
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // CRLF is folded first so that it gives one break, not two; the breaks then become
    // LineSeparator, so QTextLayout breaks there within a single paragraph.
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(t, qf, const_cast<QImage*>(&measureDevice()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const double width = qMax(1.0, widthMm * DotsPerMm);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString piece = t.mid(line.textStart(), line.textLength());
        // The trailing spaces and separator each line ends on are dropped, so right-aligned and
        // centred lines sit flush.
        while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator))
            piece.chop(1);
        out.lines << piece;
    }
    layout.endLayout();
    // Empty text still yields one empty line, so a wrapped object keeps one line of height.
    if (out.lines.isEmpty()) out.lines << QString();
    return out;
}

} // namespace cl::report

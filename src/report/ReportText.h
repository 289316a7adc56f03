#pragma once
// Wrapping the text of an object into lines, shared by the layout (which grows bands to hold the
// lines) and the painter (which draws exactly those lines). Lengths are millimetres; text is set
// as on a 600 dpi device, the resolution of the PDF output.
#include "report/ReportModel.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace cl::report {

// The family used for objects that name none; CJK glyphs come from the system's fallback.
inline const QString DefaultFontFamily = QStringLiteral("WenQuanYi Micro Hei");

// The inner margin of text objects, left and right, and above and below a wrapped block.
constexpr double TextPaddingMm = 0.8;
constexpr double WrapPaddingMm = 0.5;

// The QFont of a template font.
QFont QFontOf(const Font& font);

struct WrappedText {
    QStringList lines;        // empty when the text cannot be measured (no GUI application)
    double lineHeight = 0;    // millimetres
    double height() const { return lines.size() * lineHeight + 2 * WrapPaddingMm; }
};

// Breaks `text` into lines that fit `widthMm` (the object's width less its padding): at word
// boundaries where it can, anywhere inside a word longer than the width; line breaks in the text
// are kept. Needs the GUI application's fonts; without one it returns no lines.
WrappedText WrapText(const Font& font, double widthMm, const QString& text);

} // namespace cl::report

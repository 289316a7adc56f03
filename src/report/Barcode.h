#pragma once
// Barcodes for labels and bills, encoded by zint: EAN-13 when the code is a valid EAN-13 (13
// digits with a correct check digit), Code 128 for anything else.
#include <QRectF>
#include <QString>
#include <QVector>

namespace cl::report {

enum class Symbology { Ean13, Code128 };

// True for 13 digits whose last one is the EAN check digit of the first twelve.
bool IsValidEan13(const QString& code);
Symbology ChooseSymbology(const QString& code);

struct BarcodeBars {
    // Bars in module units, x from the left edge, spanning the full symbol height.
    QVector<QRectF> bars;
    double width = 0;  // the symbol's width in modules (quiet zones included)
    double height = 0; // its height in the same units
    QString error;     // set when zint refused the code; bars are empty then
};

BarcodeBars EncodeBarcode(const QString& code);

} // namespace cl::report

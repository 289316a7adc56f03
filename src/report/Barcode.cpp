/*
 * Turns a code into bar rectangles for the renderer. A code that passes the EAN-13 check is
 * encoded as EAN-13 and anything else as Code 128; zint's vector output is then copied into a
 * BarcodeBars with the symbol's size, or with zint's error text.
 */
#include "report/Barcode.h"

#include <zint.h>

namespace cl::report {

bool IsValidEan13(const QString& code) {
    if (code.size() != 13) return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        if (code[i] < QLatin1Char('0') || code[i] > QLatin1Char('9')) return false;
        if (i < 12) sum += (code[i].unicode() - '0') * (i % 2 ? 3 : 1);
    }
    // Weights alternate 1 and 3 from the first digit. For 400638133393 the sum is 89, so (10 - 9)
    // % 10 = 1 and 4006381333931 passes. The outer % 10 makes a sum ending in 0 need check digit
    // 0.
    return (10 - sum % 10) % 10 == code[12].unicode() - '0';
}

Symbology ChooseSymbology(const QString& code) {
    return IsValidEan13(code) ? Symbology::Ean13 : Symbology::Code128;
}

BarcodeBars EncodeBarcode(const QString& code) {
    BarcodeBars out;
    if (code.isEmpty()) {
        out.error = QStringLiteral("条码内容为空");
        return out;
    }
    zint_symbol* sym = ZBarcode_Create();
    if (!sym) {
        out.error = QStringLiteral("无法生成条码");
        return out;
    }
    const bool ean = ChooseSymbology(code) == Symbology::Ean13;
    sym->symbology = ean ? BARCODE_EANX : BARCODE_CODE128;
    sym->input_mode = UNICODE_MODE;
    sym->show_hrt = 0; // the text under the bars is drawn by the renderer
    sym->height = 50;
    const QByteArray data = code.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym, reinterpret_cast<const unsigned char*>(data.constData()), data.size(), 0);
    // Return codes below ZINT_ERROR are warnings and still produce bars.
    if (rc >= ZINT_ERROR || !sym->vector) {
        out.error = QString::fromUtf8(sym->errtxt);
    } else {
        out.width = sym->vector->width;
        out.height = sym->vector->height;
        for (zint_vector_rect* r = sym->vector->rectangles; r; r = r->next)
            out.bars.append(QRectF(r->x, r->y, r->width, r->height));
    }
    ZBarcode_Delete(sym);
    return out;
}

} // namespace cl::report

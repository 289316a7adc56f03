#pragma once
// How the report pages match a partner or a product that a filter names, so that a filter finds
// the rows the page shows. Rows are grouped by code and show the master list's current texts,
// while bills keep the texts they were saved with; after a rename the two differ.
//   - A value chosen in a selection window stands for that partner or product: matched by code.
//   - A typed text matches the text stored on the bill or the current text of the master list.
#include "data/driver/SelectQuery.h"

#include <QString>

namespace cl::queries {

// A filter value: the code a selection window chose (with the text it put into the box), or text
// typed by hand (no code). Converts from a plain text, which counts as typed.
struct CodeOrText {
    QString code, text;
    CodeOrText() = default;
    CodeOrText(const QString& typed) : text(typed) {} // NOLINT: a plain text is a typed one
    CodeOrText(const char* typed) : text(QString::fromUtf8(typed)) {}
    static CodeOrText picked(const QString& code, const QString& text) {
        CodeOrText v;
        v.code = code.trimmed();
        v.text = text;
        return v;
    }
    bool isEmpty() const { return code.trimmed().isEmpty() && text.trimmed().isEmpty(); }
};

// Narrows bills aliased `bill` (BUSBILL) to a partner: CUSCODE equal to a chosen code, else a typed
// name equal to the name on the bill or to the partner's current name. `param` names the value.
void wherePartner(db::Select& q, const QString& bill, const QString& param, const CodeOrText& partner);

// Narrows lines aliased `line` to a product by a product column (SPNAME, SPKG, SPPINPAI, SPCOLOR,
// SPSN): SPCODE equal to a chosen code, else a typed text equal to the line's column or to the
// product's current one.
void whereProduct(db::Select& q, const QString& line, const QString& column, const QString& param,
                  const CodeOrText& product);

// The product filters of a line report or statistic, each by whereProduct: name (chosen or typed),
// model, brand, colour and barcode (typed), bound as :sSpName, :sSpKg, :sSpPinPai, :sSpColor, :sSpSn.
void whereProductTexts(db::Select& q, const QString& line, const CodeOrText& name, const QString& kg,
                       const QString& pinPai, const QString& color, const QString& sn);

} // namespace cl::queries

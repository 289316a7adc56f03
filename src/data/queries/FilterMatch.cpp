/*
 * Builds the partner and product conditions that the report pages add to a query. Everything goes
 * through one helper: a chosen code becomes an equality on the code column. Otherwise a typed text
 * matches the stored text column, or any code whose current text in the master list equals it.
 * When both are blank, nothing is added. Each product column in whereProductTexts gets its own
 * parameter name, so five values can be bound at once.
 */
#include "data/queries/FilterMatch.h"

namespace cl::queries {

namespace {

// "<alias>.<codeColumn> = :param" for a chosen code; else the typed text against the stored
// column or, through the master list, its current text. False when the value is empty.
void whereCodeOrText(db::Select& q, const QString& alias, const QString& codeColumn, const QString& column,
                     const QString& master, const QString& param, const CodeOrText& value) {
    const QString code = value.code.trimmed(), text = value.text.trimmed();
    // A code wins over the text that came with it, so a renamed partner still matches its older
    // bills.
    if (!code.isEmpty()) {
        q.where(alias + '.' + codeColumn + QStringLiteral(" = :") + param, {{param, code}});
        return;
    }
    if (text.isEmpty()) return;
    // For example, wherePartner(q, "a", "sCusName", typed) adds "(a.CUSNAME = :sCusName OR
    // a.CUSCODE IN (SELECT m.CUSCODE FROM ZLCUSTOM m WHERE m.CUSNAME = :sCusName))".
    q.where(QStringLiteral("(%1.%2 = :%5 OR %1.%3 IN (SELECT m.%3 FROM %4 m WHERE m.%2 = :%5))")
                .arg(alias, column, codeColumn, master, param),
            {{param, text}});
}

} // namespace

void wherePartner(db::Select& q, const QString& bill, const QString& param, const CodeOrText& partner) {
    whereCodeOrText(q, bill, QStringLiteral("CUSCODE"), QStringLiteral("CUSNAME"), QStringLiteral("ZLCUSTOM"),
                    param, partner);
}

void whereProduct(db::Select& q, const QString& line, const QString& column, const QString& param,
                  const CodeOrText& product) {
    whereCodeOrText(q, line, QStringLiteral("SPCODE"), column, QStringLiteral("ZLSPINFO"), param, product);
}

void whereProductTexts(db::Select& q, const QString& line, const CodeOrText& name, const QString& kg,
                       const QString& pinPai, const QString& color, const QString& sn) {
    whereProduct(q, line, QStringLiteral("SPNAME"), QStringLiteral("sSpName"), name);
    whereProduct(q, line, QStringLiteral("SPKG"), QStringLiteral("sSpKg"), kg);
    whereProduct(q, line, QStringLiteral("SPPINPAI"), QStringLiteral("sSpPinPai"), pinPai);
    whereProduct(q, line, QStringLiteral("SPCOLOR"), QStringLiteral("sSpColor"), color);
    whereProduct(q, line, QStringLiteral("SPSN"), QStringLiteral("sSpSn"), sn);
}

} // namespace cl::queries

/*
 * Decides whether a proposed account-set name can stand as one plain file name, and whether a name
 * is the built-in template's; each check returns false at the first failure.
 */
#include "AccountSetName.h"

#include <QRegularExpression>

namespace cl {

bool isSafeFileName(const QString& name) {
    // size() counts UTF-16 units, so a character outside the basic plane uses two of the 100.
    if (name.isEmpty() || name.size() > MaxAccountSetNameLength) return false;
    if (name != name.trimmed()) return false;
    if (name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('.')) ||
        name.contains(QLatin1String("..")))
        return false;
    static const QString forbidden = QStringLiteral("/\\:<>\"|?*");
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c)) return false;
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        case QChar::Other_Surrogate:
            // Only whole pairs are characters.
            if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
                // Skips the low half so the loop does not later reject it as a lone surrogate.
                ++i;
                break;
            }
            return false;
        default:
            break;
        }
    }
    // Matches the bare name or the name with any extension, in any case: "nul.txt" and "Com1"
    // fail, while "CONSOLE" and "COM0" pass.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return !device.match(name).hasMatch();
}

bool isBuiltInName(const QString& name) {
    return name.trimmed().toUpper() == QLatin1String("ZIZIDO.FDB");
}

} // namespace cl

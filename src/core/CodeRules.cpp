#include "CodeRules.h"

namespace cl {

namespace {

constexpr int SerialDigits = 5;
constexpr int LastSerial = 99999;

// The serial that follows the digits `text` (1 to 5 ASCII digits), or nullopt.
std::optional<QString> nextSerial(const QString& text) {
    if (text.isEmpty() || text.size() > SerialDigits) return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    // A sixth digit would sort below the maximum it follows, so the next call would compute
    // the same number again; 99999 is the end of the range.
    if (value >= LastSerial) return std::nullopt;
    return QStringLiteral("%1").arg(value + 1, SerialDigits, 10, QLatin1Char('0'));
}

} // namespace

QString billPrefix(const QString& header, const QDate& date) {
    return header.trimmed() + date.toString(QStringLiteral("yyyyMMdd"));
}

std::optional<QString> nextBillCode(const QString& prefix, const QString& maxValue) {
    const QString max = maxValue.trimmed();
    if (max.isEmpty()) return prefix + QStringLiteral("-00001");
    const auto serial = nextSerial(max.mid(12, SerialDigits));
    if (!serial) return std::nullopt;
    return prefix + QLatin1Char('-') + *serial;
}

std::optional<QString> nextAutoCode(const QString& letter, const QString& maxValue) {
    const QString max = maxValue.trimmed();
    if (max.isEmpty()) return letter + QStringLiteral("00001");
    const auto serial = nextSerial(max.mid(1, SerialDigits));
    if (!serial) return std::nullopt;
    return letter + *serial;
}

} // namespace cl

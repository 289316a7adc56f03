#include "core/Common.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#ifndef CHENGLAN_VERSION
#error "CHENGLAN_VERSION must be defined by the build"
#endif

namespace cl {

namespace {

// Rounds |amount| to whole cents, half away from zero, on its first 15 significant digits (the
// digits a double holds reliably), so 2.675 gives 268 although its binary value is a little less.
// Returns -1 when the amount is not finite.
qint64 roundedCents(double amount) {
    if (!std::isfinite(amount)) return -1;
    const double a = std::fabs(amount);
    if (a >= 1e13) return std::numeric_limits<qint64>::max();
    const int intDigits = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
    const int decimals = qBound(3, 15 - intDigits, 10);
    const QString fixed = QString::number(a, 'f', decimals);
    const int point = fixed.indexOf(QLatin1Char('.'));
    const QString whole = fixed.left(point);
    const QString frac = fixed.mid(point + 1);
    qint64 cents = whole.toLongLong() * 100 + frac.left(2).toLongLong();
    if (frac.at(2) >= QLatin1Char('5')) ++cents;
    return cents;
}

} // namespace

QString AmountInCapitals(double amount) {
    static const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟");
    const qint64 cents = roundedCents(amount);
    if (cents < 0 || cents >= 100000000000000LL) return {}; // 10^12 yuan and more: no unit left
    // "0.00" of the absolute value, without the point: at least three digits.
    const QString digits = QString::number(cents).rightJustified(3, QLatin1Char('0'));
    QString result;
    for (int i = digits.size() - 1, place = 0; i >= 0; --i, ++place)
        result.prepend(QString(numerals.at(digits.at(i).digitValue())) + units.at(place));
    if (amount < 0 && cents != 0) result.prepend(QStringLiteral("负"));
    return result;
}

bool IsDateText(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return false;
    const int year = m.captured(1).toInt();
    return year >= 1 && QDate(year, m.captured(2).toInt(), m.captured(3).toInt()).isValid();
}

QDate LastDayOfMonth(const QDate& date) {
    if (!date.isValid()) return {};
    return QDate(date.year(), date.month(), date.daysInMonth());
}

QString CutBeforeWhere(const QString& sql) {
    const QString upper = sql.toUpper();
    const int at = upper.indexOf(QLatin1String("WHERE"));
    return at < 0 ? sql : upper.left(at);
}

QString TextBefore(const QString& text, const QString& separator) {
    if (separator.isEmpty()) return {};
    const int at = text.indexOf(separator);
    return at < 0 ? QString() : text.left(at);
}

QString TextAfter(const QString& text, const QString& separator) {
    if (separator.isEmpty()) return {};
    const int at = text.indexOf(separator);
    return at < 0 ? QString() : text.mid(at + separator.size());
}

QString FileVersion(const QString& fileName) {
    const QString version = QStringLiteral(CHENGLAN_VERSION);
    if (fileName.trimmed().isEmpty()) return version;
    if (!QCoreApplication::instance()) return {};
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString other = QFileInfo(fileName.trimmed()).canonicalFilePath();
    return !other.isEmpty() && other == self ? version : QString();
}

QString nowStamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace cl

/*
 * Small standalone helpers: an amount in Chinese capital numerals, checks and arithmetic on dates,
 * text cuts around a separator or a WHERE keyword, the program's version and a timestamp. None
 * keeps state beyond its static tables and regular expressions.
 */
#include "core/Common.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#ifndef CHENGLAN_VERSION
#error "CHENGLAN_VERSION must be defined by the build"
#endif

namespace cl {

QString AmountInCapitals(Decimal amount) {
    static const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟");
    // Whole cents of the absolute value, ties to even; 128 bits so the smallest value has one.
    const __int128 raw = amount.raw();
    const __int128 scaled = raw < 0 ? -raw : raw;
    constexpr __int128 perCent = Decimal::Scale / 100;
    __int128 cents = scaled / perCent;
    const __int128 rest = scaled % perCent;
    // Rounds half to even: exactly half a cent above 12.34 stays 1234 cents, while half a cent
    // above 12.35 becomes 1236.
    if (rest * 2 > perCent || (rest * 2 == perCent && cents % 2 != 0)) ++cents;
    if (cents >= 100000000000000LL) return {}; // 10^12 yuan and more: no unit left
    // "0.00" of the absolute value, without the point: at least three digits.
    const QString digits = QString::number(qint64(cents)).rightJustified(3, QLatin1Char('0'));
    QString result;
    // Pairs each digit, counted from the right, with the unit at the same place and writes zeros
    // too: 5 cents gives 零元零角伍分, and 100 cents gives 壹元零角零分.
    for (int i = digits.size() - 1, place = 0; i >= 0; --i, ++place)
        result.prepend(QString(numerals.at(digits.at(i).digitValue())) + units.at(place));
    // A negative amount that rounds to zero cents gets no sign.
    if (amount.isNegative() && cents != 0) result.prepend(QStringLiteral("负"));
    return result;
}

bool IsDateText(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return false;
    const int year = m.captured(1).toInt();
    // The year check rejects 0000, and QDate rejects impossible days such as 2023-02-29.
    return year >= 1 && QDate(year, m.captured(2).toInt(), m.captured(3).toInt()).isValid();
}

QDate LastDayOfMonth(const QDate& date) {
    if (!date.isValid()) return {};
    return QDate(date.year(), date.month(), date.daysInMonth());
}

QString CutBeforeWhere(const QString& sql) {
    const QString upper = sql.toUpper();
    const int at = upper.indexOf(QLatin1String("WHERE"));
    // WHERE is found in any case through the upper-cased copy, and the part before it is returned
    // from that copy; with no WHERE the input comes back unchanged.
    return at < 0 ? sql : upper.left(at);
}

QString TextBefore(const QString& text, const QString& separator) {
    // An empty separator, or one that is not found, gives an empty string rather than the whole
    // text.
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
    // canonicalFilePath is empty for a file that does not exist, so only a name that resolves to
    // the running executable gets the version.
    return !other.isEmpty() && other == self ? version : QString();
}

QString nowStamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace cl

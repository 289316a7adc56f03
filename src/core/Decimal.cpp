/*
 * Implements the fixed-point decimal as an int64 count of ten-thousandths. Each operation widens
 * to __int128, computes the exact result, rounds any lost places with divRoundEven and passes the
 * result through narrow, which throws DecimalError rather than wrap. Text enters through parse,
 * which rounds on a fifth fraction digit, and leaves through toString, which rounds with the same
 * helper. fromVariant routes variants into fromInt or parse and throws for every other type.
 */
#include "core/Decimal.h"

namespace cl {

namespace {

constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
constexpr __int128 kMaxRaw = std::numeric_limits<int64_t>::max();
constexpr __int128 kMinRaw = std::numeric_limits<int64_t>::min();

// Divides n by d (d > 0), rounding to nearest with ties to even.
__int128 divRoundEven(__int128 n, __int128 d) {
    // Truncating division leaves the remainder with the sign of n. With d 10: n 25 is a tie with
    // even q 2, so 2; n 35 rounds up to 4; n -35 gives q -3 and r -5, a tie with odd q, so -4.
    __int128 q = n / d;
    __int128 r = n % d;
    if (r == 0) return q;
    __int128 twice = (r < 0 ? -r : r) * 2;
    bool up = twice > d || (twice == d && (q % 2 != 0));
    if (up) q += (n < 0) ? -1 : 1;
    return q;
}

// The scaled value if it fits; otherwise throws, naming the operation `what()` describes.
template <typename Describe> int64_t narrow(__int128 v, Describe what) {
    // The lambda runs only when throwing, so successful arithmetic builds no message text.
    if (v > kMaxRaw || v < kMinRaw) throw DecimalError(QStringLiteral("数值超出范围：%1").arg(what()));
    return int64_t(v);
}

QString describe(Decimal a, const char* op, Decimal b) {
    return a.toString() + QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' ') + b.toString();
}

bool isAsciiDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Lets QVariant::toString() show decimals. There is deliberately no converter to double: a
// decimal never turns into floating point without a call that says so.
const bool kConvertersRegistered = [] {
    QMetaType::registerConverter<Decimal, QString>([](const Decimal& d) { return d.toString(); });
    return true;
}();

} // namespace

DecimalError::DecimalError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

Decimal Decimal::fromInt(int64_t units) {
    return fromRaw(narrow(__int128(units) * Scale, [&] { return QString::number(units); }));
}

// `places` is the number of decimals of the scaled integer (a Firebird scale negated, so 0..18).
Decimal Decimal::fromScaled(int64_t value, int places) {
    Q_ASSERT(places >= 0 && places <= 30);
    const auto what = [&] { return QStringLiteral("%1 × 10^-%2").arg(value).arg(places); };
    // Up to four places the value is only scaled up: fromScaled(12345, 2) is 12345 × 100, raw
    // 1234500, i.e. 123.45.
    if (places <= Places) return fromRaw(narrow(__int128(value) * kPow10[Places - places], what));
    // With more places it divides by 10^(places − 4), half-even. fromScaled(123456, 6) divides by
    // 100; the remainder 56 rounds up, giving raw 1235, i.e. 0.1235.
    __int128 d = 1;
    for (int i = Places; i < places; ++i)
        d *= 10;
    return fromRaw(narrow(divRoundEven(value, d), what));
}

std::optional<Decimal> Decimal::parse(const QString& text) {
    const QString s = text.trimmed();
    const int n = s.size();
    int i = 0;
    bool neg = false;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        neg = s[i] == QLatin1Char('-');
        ++i;
    }
    // Whole part; `group` counts the digits since the last thousands separator.
    __int128 intPart = 0;
    int intDigits = 0, group = 0;
    bool grouped = false;
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (isAsciiDigit(c)) {
            intPart = intPart * 10 + (c.unicode() - '0');
            // Keeps long digit strings from growing without bound. The bound is loose, one above
            // the largest whole part; the exact range test after sign and rounding decides.
            if (intPart > kMaxRaw / Scale + 1) return std::nullopt; // out of range either sign
            ++intDigits;
            ++group;
        } else if (c == QLatin1Char(',')) {
            // Before the first comma one to three digits are allowed, and after it exactly three
            // per group; the last group is checked once the loop ends.
            if (grouped ? group != 3 : (group == 0 || group > 3)) return std::nullopt;
            grouped = true;
            group = 0;
        } else {
            break;
        }
    }
    if (grouped && group != 3) return std::nullopt;
    // Fraction: five places kept (four and the rounding digit), any further non-zero digit sticky.
    __int128 frac = 0;
    int fracDigits = 0;
    bool sticky = false, anyFraction = false;
    if (i < n && s[i] == QLatin1Char('.')) {
        for (++i; i < n && isAsciiDigit(s[i]); ++i) {
            const int digit = s[i].unicode() - '0';
            anyFraction = true;
            if (fracDigits < Places + 1) {
                frac = frac * 10 + digit;
                ++fracDigits;
            } else if (digit != 0) {
                sticky = true;
            }
        }
    }
    // All text must be consumed, and at least one digit must appear on either side of the point:
    // "5." passes, "." and "-" do not.
    if (i != n || (intDigits == 0 && !anyFraction)) return std::nullopt;
    // Pads to five digits, so ".5" becomes frac 50000: raw gains 5000 and the rounding digit is 0.
    for (; fracDigits < Places + 1; ++fracDigits)
        frac *= 10;
    const int next = int(frac % 10);
    __int128 raw = intPart * Scale + frac / 10;
    // Half-even on the fifth digit: "1.23455" gives raw 12345 and next 5, odd, so 12346; "1.23445"
    // stays 12344 unless a later non-zero digit set sticky.
    if (next > 5 || (next == 5 && (sticky || raw % 2 != 0))) ++raw;
    if (neg) raw = -raw;
    if (raw > kMaxRaw || raw < kMinRaw) return std::nullopt;
    return fromRaw(int64_t(raw));
}

Decimal Decimal::fromVariant(const QVariant& v) {
    const int type = v.userType();
    if (type == qMetaTypeId<Decimal>()) return v.value<Decimal>();
    switch (type) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        return fromInt(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<int64_t>::max()))
            throw DecimalError(QStringLiteral("数值超出范围：%1").arg(u));
        return fromInt(int64_t(u));
    }
    case QMetaType::QString: {
        const QString text = v.toString();
        if (const std::optional<Decimal> d = parse(text)) return *d;
        throw DecimalError(QStringLiteral("“%1”不是合法的数值。").arg(text.trimmed()));
    }
    default:
        break;
    }
    // Reached for every type not handled above: invalid or null variants get the missing-value
    // message, and the rest name their type.
    if (!v.isValid() || v.isNull()) throw DecimalError(QStringLiteral("缺少数值（空值）。"));
    throw DecimalError(
        QStringLiteral("%1 类型的值不能作为数值使用。").arg(QString::fromLatin1(v.typeName())));
}

Decimal Decimal::rounded(int places) const {
    if (places >= Places) return *this;
    if (places < 0) places = 0;
    // Rounds at the requested place and scales back. Raw 12350 (1.2350) at 2 places divides by
    // 100, a tie with odd 123, so 124 and 1.2400; 1.2250 keeps 122.
    const int64_t unit = kPow10[Places - places];
    return fromRaw(narrow(divRoundEven(m_raw, unit) * unit,
                          [&] { return QStringLiteral("%1 → %2 位小数").arg(toString()).arg(places); }));
}

QString Decimal::toString() const {
    return toString(Places);
}

QString Decimal::toString(int places) const {
    if (places < 0) places = 0;
    if (places > Places) places = Places;
    int64_t unit = kPow10[Places - places];
    // Rounding happens before the sign is taken, so raw -1 at two places becomes 0 and prints
    // "0.00" without a minus.
    __int128 v = divRoundEven(m_raw, unit);
    bool neg = v < 0;
    unsigned __int128 a = neg ? -v : v;
    unsigned __int128 div = kPow10[places];
    unsigned long long whole = (unsigned long long)(a / div);
    unsigned long long frac = (unsigned long long)(a % div);
    QString out = QString::number(whole);
    if (places > 0) out += '.' + QString::number(frac).rightJustified(places, '0');
    if (neg) out.prepend('-');
    return out;
}

int Decimal::formatPlaces(const QString& displayFormat) {
    QString f = displayFormat.trimmed();
    // "0.00" yields 2. Anything but zeros after "0.", or more than four zeros, yields -1, and
    // format then falls back to two places.
    if (!f.startsWith(QLatin1String("0."))) return -1;
    int zeros = f.size() - 2;
    if (zeros > Places) return -1;
    for (int i = 2; i < f.size(); ++i)
        if (f[i] != '0') return -1;
    return zeros;
}

QString Decimal::format(const QString& displayFormat) const {
    int places = formatPlaces(displayFormat);
    return toString(places < 0 ? 2 : places);
}

Decimal Decimal::operator+(Decimal o) const {
    return fromRaw(narrow(__int128(m_raw) + o.m_raw, [&] { return describe(*this, "+", o); }));
}

Decimal Decimal::operator-(Decimal o) const {
    return fromRaw(narrow(__int128(m_raw) - o.m_raw, [&] { return describe(*this, "-", o); }));
}

Decimal Decimal::operator-() const {
    return fromRaw(narrow(-__int128(m_raw), [&] { return QStringLiteral("-(%1)").arg(toString()); }));
}

Decimal Decimal::operator*(Decimal o) const {
    // |a × b| < 2^126, so the exact product fits before it is rounded back to four places.
    return fromRaw(
        narrow(divRoundEven(__int128(m_raw) * o.m_raw, Scale), [&] { return describe(*this, "×", o); }));
}

Decimal Decimal::operator/(Decimal o) const {
    if (o.m_raw == 0) throw DecimalError(QStringLiteral("除数为零：%1 ÷ 0").arg(toString()));
    // The sign moves to the dividend because divRoundEven needs a positive divisor, and scaling
    // the dividend by 10^4 keeps four places: 1 ÷ 3 is 10^8 / 30000, rounded to 3333, i.e. 0.3333.
    const __int128 divisor = o.m_raw;
    const __int128 q =
        divRoundEven(__int128(m_raw) * Scale * (divisor < 0 ? -1 : 1), divisor < 0 ? -divisor : divisor);
    return fromRaw(narrow(q, [&] { return describe(*this, "÷", o); }));
}

} // namespace cl

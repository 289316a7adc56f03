#include "core/Decimal.h"

#include <limits>

namespace cl {

namespace {

constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Divides n by d (d > 0), rounding to nearest with ties to even.
__int128 divRoundEven(__int128 n, __int128 d) {
    __int128 q = n / d;
    __int128 r = n % d;
    if (r == 0) return q;
    __int128 twice = (r < 0 ? -r : r) * 2;
    bool up = twice > d || (twice == d && (q % 2 != 0));
    if (up) q += (n < 0) ? -1 : 1;
    return q;
}

int64_t clamp64(__int128 v) {
    if (v > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (v < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

// Lets QVariant::toString() and toDouble() work on decimals.
const bool kConvertersRegistered = [] {
    QMetaType::registerConverter<Decimal, QString>([](const Decimal& d) { return d.toString(); });
    QMetaType::registerConverter<Decimal, double>([](const Decimal& d) { return d.toDouble(); });
    return true;
}();

} // namespace

Decimal Decimal::fromInt(int64_t units) {
    return fromRaw(clamp64(__int128(units) * Scale));
}

// `places` is the number of decimals of the scaled integer (a Firebird scale negated, so 0..18).
Decimal Decimal::fromScaled(int64_t value, int places) {
    Q_ASSERT(places >= 0);
    if (places <= Places) return fromRaw(clamp64(__int128(value) * kPow10[Places - places]));
    __int128 d = 1;
    for (int i = Places; i < places; ++i)
        d *= 10;
    return fromRaw(clamp64(divRoundEven(value, d)));
}

std::optional<Decimal> Decimal::parse(const QString& text) {
    QString s = text.trimmed();
    if (s.isEmpty()) return std::nullopt;
    int i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        i = 1;
    }
    __int128 intPart = 0;
    int intDigits = 0;
    bool seenPoint = false;
    __int128 frac = 0; // up to 5 places kept for rounding, rest folded into sticky
    int fracDigits = 0;
    bool sticky = false;
    for (; i < s.size(); ++i) {
        QChar c = s[i];
        if (c == ',' && !seenPoint && intDigits > 0) continue;
        if (c == '.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
        int digit = c.unicode() - '0';
        if (!seenPoint) {
            intPart = intPart * 10 + digit;
            if (intPart > __int128(std::numeric_limits<int64_t>::max() / Scale)) return std::nullopt;
            ++intDigits;
        } else if (fracDigits < Places + 1) {
            frac = frac * 10 + digit;
            ++fracDigits;
        } else if (digit != 0) {
            sticky = true;
        }
    }
    if (intDigits == 0 && fracDigits == 0) return std::nullopt;
    while (fracDigits < Places + 1) {
        frac *= 10;
        ++fracDigits;
    }
    // frac now has five places: four kept, one for rounding, plus the sticky remainder.
    __int128 kept = frac / 10;
    int next = int(frac % 10);
    __int128 raw = intPart * Scale + kept;
    bool up = next > 5 || (next == 5 && (sticky || raw % 2 != 0));
    if (up) ++raw;
    if (raw > std::numeric_limits<int64_t>::max()) return std::nullopt;
    return fromRaw(int64_t(neg ? -raw : raw));
}

Decimal Decimal::rounded(int places) const {
    if (places >= Places) return *this;
    if (places < 0) places = 0;
    int64_t unit = kPow10[Places - places];
    return fromRaw(clamp64(divRoundEven(m_raw, unit) * unit));
}

QString Decimal::toString() const {
    return toString(Places);
}

QString Decimal::toString(int places) const {
    if (places < 0) places = 0;
    if (places > Places) places = Places;
    int64_t unit = kPow10[Places - places];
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

Decimal Decimal::operator*(Decimal o) const {
    return fromRaw(clamp64(divRoundEven(__int128(m_raw) * o.m_raw, Scale)));
}

Decimal Decimal::operator/(Decimal o) const {
    if (o.m_raw == 0) return Decimal();
    return fromRaw(clamp64(divRoundEven(__int128(m_raw) * Scale, o.m_raw < 0 ? -__int128(o.m_raw) : o.m_raw) *
                           (o.m_raw < 0 ? -1 : 1)));
}

} // namespace cl

#pragma once
// Exact decimal with four places after the point: quantities, prices and amounts.
// Stored as a 64-bit integer scaled by 10^4, the same representation NUMERIC(18,4)
// uses on the wire, so values never pass through floating point.
//
// Nothing fails silently: a result outside the range -922337203685477.5808 ..
// 922337203685477.5807 and a division by zero throw cl::DecimalError; nothing is clamped.
// Every rounding (products, quotients, more than four places, fewer places) is to nearest,
// ties to even.
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

namespace cl {

// A decimal result that does not exist: out of range, division by zero, or a value that is not
// a decimal. The message is meant for the user ("数值超出范围：…").
class DecimalError : public std::runtime_error {
public:
    explicit DecimalError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

class Decimal {
public:
    static constexpr int Places = 4;
    static constexpr int64_t Scale = 10000;

    constexpr Decimal() = default;
    static constexpr Decimal fromRaw(int64_t scaled) {
        Decimal d;
        d.m_raw = scaled;
        return d;
    }
    static constexpr Decimal max() { return fromRaw(std::numeric_limits<int64_t>::max()); }
    static constexpr Decimal min() { return fromRaw(std::numeric_limits<int64_t>::min()); }

    // Throws DecimalError when units × 10^4 is out of range.
    static Decimal fromInt(int64_t units);
    // Rescales an integer with the given number of decimals (2 for a Firebird scale of -2) to
    // four places; extra places are rounded to nearest, ties to even. Throws when out of range.
    static Decimal fromScaled(int64_t value, int places);
    // Parses an optional sign, digits and an optional point with digits: "123", "-0.5", ".5",
    // "+1,234.56789". Thousands separators are allowed before the point only between proper
    // groups ("1,234,567"; not "1,,2", "12,34" or ",5"). More than four places are rounded to
    // nearest, ties to even. Empty, malformed or out-of-range text gives nullopt.
    static std::optional<Decimal> parse(const QString& text);
    // The decimal a variant holds: a Decimal, an integer type, or text that parse() accepts.
    // Anything else (null, double, bool, dates, malformed text) throws DecimalError, so a value
    // of the wrong type never reads as zero. Check isNull() first where NULL means something.
    static Decimal fromVariant(const QVariant& v);

    constexpr int64_t raw() const { return m_raw; }
    int64_t truncatedUnits() const { return m_raw / Scale; }
    bool isZero() const { return m_raw == 0; }
    bool isNegative() const { return m_raw < 0; }
    // Nearest double, for sorting or charts only; never used to compute or store values.
    double toDouble() const { return double(m_raw) / double(Scale); }

    // Plain text with exactly four places: "12.5000", "-0.0001".
    QString toString() const;
    // Text with `places` decimals (0..4), rounded to nearest with ties to even.
    QString toString(int places) const;
    // Display formats "0." followed by 0..4 zeros ("0." no decimals, "0.00" two).
    QString format(const QString& displayFormat) const;
    // Number of decimals a display format asks for ("0." → 0, "0.00" → 2); -1 if malformed.
    static int formatPlaces(const QString& displayFormat);

    // Rounds to `places` decimals (0..4), ties to even. Throws when rounding leaves the range.
    Decimal rounded(int places) const;

    // All arithmetic throws DecimalError when the result is out of range.
    Decimal operator+(Decimal o) const;
    Decimal operator-(Decimal o) const;
    Decimal operator-() const;
    // Exact product rounded to four places, ties to even.
    Decimal operator*(Decimal o) const;
    // Quotient rounded to four places, ties to even; division by zero throws.
    Decimal operator/(Decimal o) const;
    Decimal& operator+=(Decimal o) { return *this = *this + o; }
    Decimal& operator-=(Decimal o) { return *this = *this - o; }
    Decimal& operator*=(Decimal o) { return *this = *this * o; }
    Decimal& operator/=(Decimal o) { return *this = *this / o; }

    bool operator==(Decimal o) const { return m_raw == o.m_raw; }
    bool operator!=(Decimal o) const { return m_raw != o.m_raw; }
    bool operator<(Decimal o) const { return m_raw < o.m_raw; }
    bool operator<=(Decimal o) const { return m_raw <= o.m_raw; }
    bool operator>(Decimal o) const { return m_raw > o.m_raw; }
    bool operator>=(Decimal o) const { return m_raw >= o.m_raw; }

private:
    int64_t m_raw = 0;
};

} // namespace cl

Q_DECLARE_METATYPE(cl::Decimal)

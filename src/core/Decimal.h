#pragma once
// Exact decimal with four places after the point: quantities, prices and amounts.
// Stored as a 64-bit integer scaled by 10^4, the same representation NUMERIC(18,4)
// uses on the wire, so values never pass through floating point.
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>

namespace cl {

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
    static Decimal fromInt(int64_t units);
    // Rescales an integer with the given number of decimals (2 for a Firebird scale of -2) to
    // four places; extra places are rounded to nearest, ties to even.
    static Decimal fromScaled(int64_t value, int places);
    // Parses "123", "-0.5", "+1,234.56789" (thousands separators allowed); more than four places are
    // rounded to nearest, ties to even. Empty, malformed or out-of-range text gives nullopt.
    static std::optional<Decimal> parse(const QString& text);

    constexpr int64_t raw() const { return m_raw; }
    int64_t truncatedUnits() const { return m_raw / Scale; }
    bool isZero() const { return m_raw == 0; }
    double toDouble() const { return double(m_raw) / double(Scale); }

    // Plain text with exactly four places: "12.5000", "-0.0001".
    QString toString() const;
    // Text with `places` decimals (0..4), rounded to nearest with ties to even.
    QString toString(int places) const;
    // Display formats "0." followed by 0..4 zeros ("0." no decimals, "0.00" two).
    QString format(const QString& displayFormat) const;
    // Number of decimals a display format asks for ("0." → 0, "0.00" → 2); -1 if malformed.
    static int formatPlaces(const QString& displayFormat);

    // Rounds to `places` decimals (0..4), ties to even.
    Decimal rounded(int places) const;

    Decimal operator+(Decimal o) const { return fromRaw(m_raw + o.m_raw); }
    Decimal operator-(Decimal o) const { return fromRaw(m_raw - o.m_raw); }
    Decimal operator-() const { return fromRaw(-m_raw); }
    // Product rounded to four places, ties to even.
    Decimal operator*(Decimal o) const;
    // Quotient rounded to four places, ties to even; division by zero gives zero.
    Decimal operator/(Decimal o) const;
    Decimal& operator+=(Decimal o) {
        m_raw += o.m_raw;
        return *this;
    }
    Decimal& operator-=(Decimal o) {
        m_raw -= o.m_raw;
        return *this;
    }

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

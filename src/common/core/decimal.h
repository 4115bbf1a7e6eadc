#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <concepts>
#include <optional>

namespace core {

// An exact decimal number: a whole number of units of 10^-scale. Money and quantities are
// calculated and rounded with it so that a value the user typed (12.5, 0.475, 60000) is the value
// rounded, never the nearest binary fraction. Sums and products are exact while they fit in 38
// significant digits, far beyond any column (DECIMAL(18,5) holds 18); beyond that they go on in
// long double.
class Decimal {
public:
    __extension__ typedef __int128 Units; // NOLINT(modernize-use-using): keeps -pedantic quiet

    constexpr Decimal() = default;
    // A whole number.
    template <std::integral T> constexpr Decimal(T whole) : m_units(whole) {} // NOLINT: as an int
    // A double is taken only through fromDouble, which says how.
    Decimal(double) = delete;
    static Decimal fromUnits(Units units, int scale);

    // The decimal the double stands for: the shortest text that reads back as the same double,
    // i.e. the value as it was typed or stored (0.1 is 0.1, not 0.1000000000000000055...).
    // Infinity and NaN give 0; beyond 10^38 the largest value the units hold.
    static Decimal fromDouble(double value);

    // A plain number text: optional sign, digits with an optional "." and decimals ("12.5",
    // "-.5", "7."); no blanks, thousands separators or exponent. Nothing for anything else or
    // for more than 38 significant digits.
    static std::optional<Decimal> parse(QStringView text);

    Units units() const { return m_units; }
    int scale() const { return m_scale; }
    bool isZero() const { return m_units == 0; }
    int sign() const { return m_units > 0 ? 1 : (m_units < 0 ? -1 : 0); }

    // Rounded half away from zero to the decimals (0.475 -> 0.48, -2.5 -> -3 with 0 decimals).
    // A negative number of decimals rounds to tens, hundreds...
    Decimal rounded(int decimals) const;
    // The quotient rounded half away from zero to the decimals; 0 when dividing by zero (a
    // division by zero yields 0 everywhere in this system).
    Decimal divided(const Decimal& by, int decimals) const;
    // The same value with trailing zero decimals dropped (12.50 -> 12.5).
    Decimal normalized() const;

    // The nearest double.
    double toDouble() const;
    // Plain decimal text with "." and no exponent, without trailing zero decimals ("12.5", "-3").
    QString toString() const;
    // Rounded to exactly that many decimals ("12.50" with 2).
    QString toString(int decimals) const;

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal operator-() const { return fromUnits(-m_units, m_scale); }
    Decimal& operator+=(const Decimal& b) { return *this = *this + b; }
    Decimal& operator-=(const Decimal& b) { return *this = *this - b; }
    Decimal& operator*=(const Decimal& b) { return *this = *this * b; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) {
        return (a <=> b) == std::strong_ordering::equal;
    }

private:
    long double approx() const;
    static Decimal fromApprox(long double value);

    Units m_units = 0;
    int m_scale = 0;
};

// A double rounded half away from zero to the decimals, on the decimal it stands for:
// roundHalfAway(0.475, 2) is 0.48 and roundHalfAway(60000.0, 4) is 60000.
double roundHalfAway(double value, int decimals);

// The exact product or quotient of the decimals two doubles stand for, rounded half away from
// zero to the decimals (1.00005 x 3 is 3.00015, which rounds to 3.0002 with 4 decimals, where the
// product of the doubles is a hair below). A quotient by zero is 0.
double roundedProduct(double a, double b, int decimals);
double roundedQuotient(double a, double b, int decimals);

// How a and b compare once both are rounded to the decimals (quantities kept with 4 decimals
// are equal when they agree there; no tolerance).
std::strong_ordering compareAt(double a, double b, int decimals);

// The readings of a number typed as text, as stored input costs are (with "," or "." as the
// decimal separator):
// - the normalised reading of a text that must be a number: blanks around it are ignored, every
//   "," is a decimal point, and what is left must be a plain number ("12,5" is 12.5; "abc",
//   "NaN", "1e308", "0x1F", "1,2,3" and "" are not numbers);
std::optional<Decimal> normalisedNumber(QStringView text);
// - the normalised reading of a stored text, whatever it holds: every "," is a decimal point,
//   then the leading number is read ("12,5" -> 12.5, "7 kg" -> 7, "abc" -> 0);
Decimal normalisedLeadingNumber(QStringView text);

} // namespace core

#include "common/core/decimal.h"

#include <charconv>
#include <cmath>
#include <string>

namespace core {

namespace {

using Units = Decimal::Units;

// 10^38 is the largest power of ten the units hold.
constexpr int kMaxDigits = 38;

Units pow10(int n) {
    Units p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

Units magnitude(Units u) {
    return u < 0 ? -u : u;
}

// units x 10^n, or nothing when it does not fit.
std::optional<Units> scaleUp(Units units, int n) {
    if (n > kMaxDigits) return units == 0 ? std::optional<Units>(0) : std::nullopt;
    Units out = 0;
    if (__builtin_mul_overflow(units, pow10(n), &out)) return std::nullopt;
    return out;
}

// The digits of |units|, most significant first ("0" for zero).
std::string digitsOf(Units units) {
    Units m = magnitude(units);
    std::string out;
    do {
        out.insert(out.begin(), char('0' + int(m % 10)));
        m /= 10;
    } while (m != 0);
    return out;
}

// A number text: sign, digits, an optional point with decimals and, when allowed, an exponent.
// The whole text must be the number. More significant digits than the units hold: nothing.
std::optional<Decimal> read(std::string_view t, bool exponent) {
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    Units units = 0;
    int digits = 0, significant = 0, decimals = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        ++digits;
        if (point) ++decimals;
        if (significant == 0 && c == '0') continue;
        if (++significant > kMaxDigits) return std::nullopt;
        units = units * 10 + (c - '0');
    }
    if (digits == 0) return std::nullopt;
    int shift = 0;
    if (exponent && i + 1 < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        const std::size_t from = t[i + 1] == '+' ? i + 2 : i + 1;
        const auto [end, ec] = std::from_chars(t.data() + from, t.data() + t.size(), shift);
        if (ec != std::errc()) return std::nullopt;
        i = std::size_t(end - t.data());
    }
    if (i != t.size()) return std::nullopt;
    int scale = decimals - shift;
    if (scale < 0) {
        const auto up = scaleUp(units, -scale);
        if (!up) return std::nullopt;
        units = *up;
        scale = 0;
    }
    return Decimal::fromUnits(negative ? -units : units, scale);
}

// The longest leading piece of t that reads as a plain number ("12.5kg" -> "12.5"); empty when
// none does.
std::string_view leadingPiece(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    bool digit = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digit = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            break;
    }
    return digit ? t.substr(0, i) : std::string_view();
}

// units x 10^-decimals written plainly: "-0.05" for -5 with 2 decimals.
QString plainText(Units units, int decimals) {
    std::string digits = digitsOf(units);
    const auto places = static_cast<std::size_t>(std::max(0, decimals));
    if (places > 0) {
        if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
        digits.insert(digits.size() - places, 1, '.');
    }
    if (units < 0) digits.insert(0, 1, '-');
    return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
}

std::string latin(QStringView text) {
    return text.toString().trimmed().toStdString();
}

} // namespace

Decimal Decimal::fromUnits(Units units, int scale) {
    Decimal d;
    d.m_units = units;
    d.m_scale = scale < 0 ? 0 : scale;
    if (scale < 0) {
        const auto up = scaleUp(units, -scale);
        return up ? fromUnits(*up, 0)
                  : fromApprox(static_cast<long double>(units) * std::pow(10.0L, -scale));
    }
    return d;
}

Decimal Decimal::fromDouble(double value) {
    if (!std::isfinite(value)) return {};
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    const auto exact = read(std::string_view(buffer, std::size_t(r.ptr - buffer)), true);
    return exact ? *exact : fromApprox(value);
}

std::optional<Decimal> Decimal::parse(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() > 127) return std::nullopt;
    const std::string t = text.toString().toStdString();
    return read(t, false);
}

Decimal Decimal::rounded(int decimals) const {
    if (decimals >= m_scale) return *this;
    const int drop = m_scale - decimals;
    // Every unit count the type holds is below half of 10^39.
    if (drop > kMaxDigits) return fromUnits(0, decimals);
    const Units p = pow10(drop);
    Units q = m_units / p;
    const Units r = magnitude(m_units % p);
    if (r >= p - r) q += m_units < 0 ? -1 : 1;
    return fromUnits(q, decimals);
}

Decimal Decimal::divided(const Decimal& by, int decimals) const {
    if (by.isZero()) return fromUnits(0, std::max(0, decimals));
    decimals = std::max(0, decimals);
    const Decimal a = normalized(), b = by.normalized();
    // a / b x 10^decimals = a.units x 10^(decimals + b.scale - a.scale) / b.units; one more
    // digit than asked decides the rounding.
    const int shift = decimals + 1 + b.m_scale - a.m_scale;
    const auto num = shift >= 0 ? scaleUp(a.m_units, shift) : std::optional<Units>(a.m_units);
    const auto den = shift >= 0 ? std::optional<Units>(b.m_units) : scaleUp(b.m_units, -shift);
    if (!num || !den) return fromApprox(a.approx() / b.approx()).rounded(decimals);
    // Truncated to one digit more than asked, but remembering whether anything was cut: an
    // exact half is the only case where that matters, and a cut digit means above the half.
    const Units q = *num / *den;
    const bool cut = *num % *den != 0;
    Units tenths = q;
    if (cut && magnitude(q) % 10 == 5) tenths += q < 0 ? -1 : 1;
    return fromUnits(tenths, decimals + 1).rounded(decimals);
}

Decimal Decimal::normalized() const {
    Decimal d = *this;
    while (d.m_scale > 0 && d.m_units % 10 == 0) {
        d.m_units /= 10;
        --d.m_scale;
    }
    return d;
}

long double Decimal::approx() const {
    return static_cast<long double>(m_units) / std::pow(10.0L, m_scale);
}

Decimal Decimal::fromApprox(long double value) {
    if (!std::isfinite(value)) return {};
    char buffer[80];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 20);
    // Beyond 10^38 nothing is exact or meaningful any more: the largest value the units hold.
    return read(std::string_view(buffer, std::size_t(r.ptr - buffer)), true)
        .value_or(fromUnits(value < 0 ? -(pow10(kMaxDigits) - 1) : pow10(kMaxDigits) - 1, 0));
}

double Decimal::toDouble() const {
    std::string text =
        (m_units < 0 ? "-" : "") + digitsOf(m_units) + "e-" + std::to_string(m_scale);
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

QString Decimal::toString() const {
    const Decimal d = normalized();
    return plainText(d.m_units, d.m_scale);
}

QString Decimal::toString(int decimals) const {
    decimals = std::max(0, decimals);
    const Decimal r = rounded(decimals);
    if (r.m_scale == decimals) return plainText(r.m_units, decimals);
    if (const auto up = scaleUp(r.m_units, decimals - r.m_scale)) return plainText(*up, decimals);
    return QString::number(double(r.approx()), 'f', decimals);
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    const int scale = std::max(a.m_scale, b.m_scale);
    const auto x = scaleUp(a.m_units, scale - a.m_scale);
    const auto y = scaleUp(b.m_units, scale - b.m_scale);
    Units sum = 0;
    if (x && y && !__builtin_add_overflow(*x, *y, &sum)) return Decimal::fromUnits(sum, scale);
    const Decimal na = a.normalized(), nb = b.normalized();
    if (na.m_scale != a.m_scale || nb.m_scale != b.m_scale) return na + nb;
    return Decimal::fromApprox(a.approx() + b.approx());
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    return a + (-b);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    Units product = 0;
    if (!__builtin_mul_overflow(a.m_units, b.m_units, &product))
        return Decimal::fromUnits(product, a.m_scale + b.m_scale);
    const Decimal na = a.normalized(), nb = b.normalized();
    if (na.m_scale != a.m_scale || nb.m_scale != b.m_scale) return na * nb;
    return Decimal::fromApprox(a.approx() * b.approx());
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    if (a.sign() != b.sign()) return a.sign() <=> b.sign();
    const int scale = std::max(a.m_scale, b.m_scale);
    const auto x = scaleUp(a.m_units, scale - a.m_scale);
    const auto y = scaleUp(b.m_units, scale - b.m_scale);
    if (x && y) return *x <=> *y;
    // One side has more digits than the units hold once aligned: it is the larger in size.
    const bool aLarger = !x;
    if (a.sign() >= 0) return aLarger ? std::strong_ordering::greater : std::strong_ordering::less;
    return aLarger ? std::strong_ordering::less : std::strong_ordering::greater;
}

double roundHalfAway(double value, int decimals) {
    // A double this large is a whole number already (and has no decimals to lose).
    if (!std::isfinite(value) || std::abs(value) >= 0x1p52) return value;
    return Decimal::fromDouble(value).rounded(decimals).toDouble();
}

double roundedProduct(double a, double b, int decimals) {
    return (Decimal::fromDouble(a) * Decimal::fromDouble(b)).rounded(decimals).toDouble();
}

double roundedQuotient(double a, double b, int decimals) {
    return Decimal::fromDouble(a).divided(Decimal::fromDouble(b), decimals).toDouble();
}

std::strong_ordering compareAt(double a, double b, int decimals) {
    return Decimal::fromDouble(a).rounded(decimals) <=> Decimal::fromDouble(b).rounded(decimals);
}

std::optional<Decimal> normalisedNumber(QStringView text) {
    QString t = text.toString().trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return Decimal::parse(t);
}

Decimal normalisedLeadingNumber(QStringView text) {
    std::string t = latin(text);
    for (char& c : t)
        if (c == ',') c = '.';
    return read(leadingPiece(t), false).value_or(Decimal());
}

} // namespace core

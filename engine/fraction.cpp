// Exact numbers: from decimals, as texts, and read from texts.
#include "engine/fraction.h"
#include "engine/markings.h"

#include <algorithm>
#include <cstdlib>

namespace ringcode {

namespace {

mpz_class power10(unsigned long n) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, n);
    return p;
}

// num / den rounded to nearest, a half away from zero; den > 0.
mpz_class roundedQuotient(const mpz_class& num, const mpz_class& den) {
    // Adding den before halving gives floor(|num|/den + 1/2): 7/2 gives (14 + 2) / 4 = 4, and -7/2
    // gives -4.
    mpz_class twice = 2 * abs(num) + den;
    mpz_class q;
    mpz_fdiv_q(q.get_mpz_t(), twice.get_mpz_t(), mpz_class(2 * den).get_mpz_t());
    return num < 0 ? mpz_class(-q) : q;
}

// digits × 10^-places as a decimal text, trailing zeros dropped.
std::string scaledText(const mpz_class& scaled, long places, char separator) {
    std::string digits = mpz_class(abs(scaled)).get_str();
    std::string out = scaled < 0 ? "-" : "";
    if (places <= 0) {
        out += digits;
        // A zero gets no padding zeros, so it stays "0".
        if (scaled != 0) out.append(static_cast<std::size_t>(-places), '0');
        return out;
    }
    const auto p = static_cast<std::size_t>(places);
    // Pads so at least one digit stays before the point: 5 with places 3 becomes "0005", then
    // "0.005".
    if (digits.size() <= p) digits.insert(0, p + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - p);
    std::string fraction = digits.substr(digits.size() - p);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    out += whole;
    if (!fraction.empty()) {
        out += separator;
        out += fraction;
    }
    return out == "-0" ? "0" : out;
}

}  // namespace

Fraction fractionOf(Decimal d) {
    Fraction q(mpz_class(static_cast<long>(d.significand)));
    if (d.exponent > 0) q *= power10(static_cast<unsigned long>(d.exponent));
    if (d.exponent < 0) q /= power10(static_cast<unsigned long>(-static_cast<long>(d.exponent)));
    q.canonicalize();
    return q;
}

std::string significantText(const Fraction& q, int digits, char separator) {
    if (q == 0) return "0";
    const mpz_class& num = q.get_num();
    const mpz_class& den = q.get_den();
    // places so that |q| × 10^places has `digits` digits before the point.
    long places = digits - static_cast<long>(mpz_sizeinbase(num.get_mpz_t(), 10)) +
                  static_cast<long>(mpz_sizeinbase(den.get_mpz_t(), 10));
    const mpz_class low = power10(static_cast<unsigned long>(digits - 1));
    const mpz_class high = power10(static_cast<unsigned long>(digits));
    // The digit counts of num and den only estimate the magnitude, and rounding can carry into one
    // more digit, so places is stepped until n has exactly `digits` digits. For 999/100 at 2
    // digits: places 2 gives 999, then places 1 gives 100 (99.9 rounded), then places 0 gives 10,
    // written "10".
    for (;;) {
        const mpz_class scaledNum = places >= 0 ? mpz_class(num * power10(static_cast<unsigned long>(places))) : num;
        const mpz_class scaledDen = places >= 0 ? den : mpz_class(den * power10(static_cast<unsigned long>(-places)));
        const mpz_class n = roundedQuotient(scaledNum, scaledDen);
        if (abs(n) >= high) {
            --places;
        } else if (abs(n) < low) {
            ++places;
        } else {
            return scaledText(n, places, separator);
        }
    }
}

Decimal roundedDecimal(const Fraction& q, int digits) {
    // The text holds at most `digits` significant digits; the zeros that
    // pad a large number go into the exponent.
    const std::string text = significantText(q, digits, '.');
    Decimal d;
    bool fraction = false;
    for (const char c : text) {
        if (c == '.') {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            // Once 18 digits (maxDigits) are held, further whole-part digits only raise the
            // exponent and fraction digits are dropped without rounding.
            if (d.significand >= 100'000'000'000'000'000LL) {
                if (!fraction) ++d.exponent;
                continue;
            }
            d.significand = d.significand * 10 + (c - '0');
            if (fraction) --d.exponent;
        }
    }
    // The digits were read without the sign, so the sign is applied only at the end.
    if (text.front() == '-') d.significand = -d.significand;
    return normalized(d);
}

namespace {

// Digits with at most one '.' or ',', as many as given: a ratio may be
// written to any precision.
std::optional<Fraction> exactNumber(std::string_view text) {
    // A lone separator has no digits and is refused below. "0,24" gives 24/100, which becomes
    // 6/25.
    if (text.empty() || text.size() > 1000) return std::nullopt;
    std::string digits;
    long places = 0;
    bool separator = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digits += c;
            if (separator) ++places;
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits.empty()) return std::nullopt;
    Fraction q(mpz_class(digits, 10), power10(static_cast<unsigned long>(places)));
    q.canonicalize();
    return q;
}

}  // namespace

std::optional<Fraction> parseRatio(std::string_view text) {
    text = trimmed(text);
    // Only the first '/' splits; a second one lands in the denominator's text and fails there. A
    // zero denominator is refused, a zero numerator is not.
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return exactNumber(text);
    const std::optional<Fraction> p = exactNumber(trimmed(text.substr(0, slash)));
    const std::optional<Fraction> q = exactNumber(trimmed(text.substr(slash + 1)));
    if (!p || !q || *q == 0) return std::nullopt;
    return Fraction(*p / *q);
}

std::optional<Fraction> parseVoltage(std::string_view text) {
    text = trimmed(text);
    // "3V3": the letter in place of the decimal point.
    const std::size_t letter = text.find_first_of("Vv");
    // The letter must have digits on both sides, so "3.3V" (letter last) falls through to the
    // suffix forms below.
    if (letter != std::string_view::npos && letter > 0 && letter + 1 < text.size()) {
        const std::string_view whole = text.substr(0, letter), fraction = text.substr(letter + 1);
        if (whole.find_first_not_of("0123456789") != std::string_view::npos ||
            fraction.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        const std::string joined = std::string(whole) + "." + std::string(fraction);
        const std::optional<Decimal> d = parseDecimal(joined);
        if (!d) return std::nullopt;
        return fractionOf(*d);
    }
    if (text.ends_with("V") || text.ends_with("v")) text.remove_suffix(1);
    else if (text.ends_with("\u0412")) text.remove_suffix(std::string_view("\u0412").size());
    // Removes the one space of "3.3 V".
    if (text.ends_with(" ")) text.remove_suffix(1);
    const std::optional<Decimal> d = parseDecimal(text);
    if (!d) return std::nullopt;
    return fractionOf(*d);
}

std::string placesText(const Fraction& q, int places) {
    // Scaled and rounded to an integer first: 1/3 at 3 places becomes 333, then "0.333".
    const mpz_class scaled = roundedQuotient(q.get_num() * power10(static_cast<unsigned long>(places)), q.get_den());
    return scaledText(scaled, places, '.');
}

std::string fractionText(const Fraction& q) {
    if (q.get_den() == 1) return q.get_num().get_str();
    return q.get_num().get_str() + "/" + q.get_den().get_str();
}

std::optional<Decimal> exactDecimal(const Fraction& q) {
    // Terminates when the denominator has no prime factor but 2 and 5.
    mpz_class den = q.get_den();
    long places = 0;
    mpz_class num = q.get_num();
    // Each step keeps num/den equal to q × 10^places: a factor 2 leaves den only by multiplying
    // num by 5, and a factor 5 only by multiplying num by 2. Tracing 3/8 gives num 15, 75, 375
    // over places 1 to 3, so the value is 375 × 10^-3.
    while (den != 1) {
        if (mpz_divisible_ui_p(den.get_mpz_t(), 10) != 0) {
            den /= 10;
        } else if (mpz_divisible_ui_p(den.get_mpz_t(), 2) != 0) {
            den /= 2;
            num *= 5;
        } else if (mpz_divisible_ui_p(den.get_mpz_t(), 5) != 0) {
            den /= 5;
            num *= 2;
        } else {
            return std::nullopt;
        }
        ++places;
        if (places > 400) return std::nullopt;
    }
    Decimal d;
    // Trailing zeros out first, so that only significant digits count.
    while (num != 0 && mpz_divisible_ui_p(num.get_mpz_t(), 10) != 0) {
        num /= 10;
        --places;
    }
    // The digit count screens out large nums before fits_slong_p. The bound below then leaves at
    // most 18 digits.
    if (mpz_sizeinbase(num.get_mpz_t(), 10) > static_cast<std::size_t>(maxDigits) + 1) return std::nullopt;
    if (!num.fits_slong_p()) return std::nullopt;
    d.significand = num.get_si();
    if (std::abs(d.significand) >= 1'000'000'000'000'000'000LL) return std::nullopt;
    if (places > 100000 || places < -100000) return std::nullopt;
    d.exponent = static_cast<std::int32_t>(-places);
    return normalized(d);
}

}  // namespace ringcode

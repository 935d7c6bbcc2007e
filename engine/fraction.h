// Exact rational numbers (GMP's), and the texts they are read from and
// written as. Only the networks need them; the umbrella header leaves them
// out, so that code that does not search networks never compiles against GMP.
#pragma once

#include "engine/quantity.h"

#include <gmpxx.h>

#include <optional>
#include <string>
#include <string_view>

namespace ringcode {

using Fraction = mpq_class;

Fraction fractionOf(Decimal d);

// The number rounded to that many significant digits, to nearest (a half
// away from zero), without an exponent or trailing zeros: "3141.5926535".
std::string significantText(const Fraction& q, int digits = 12, char separator = '.');

// The number rounded to that many places, trailing zeros dropped: "-9.803".
std::string placesText(const Fraction& q, int places = 3);

// "P/Q" in lowest terms, "P" when Q is 1.
std::string fractionText(const Fraction& q);

// The number as an exact Decimal when it has one of at most maxDigits digits.
std::optional<Decimal> exactDecimal(const Fraction& q);

// The number rounded to that many significant digits, as a Decimal.
Decimal roundedDecimal(const Fraction& q, int digits = 12);

// A ratio as a decimal ("0.24", "0,24") or a fraction ("1/3"); spaces around
// it ignored. None for anything else.
std::optional<Fraction> parseRatio(std::string_view text);

// A voltage: "3.3", "3,3", "3.3V", "3.3 V" or the letter code "3V3".
std::optional<Fraction> parseVoltage(std::string_view text);

}  // namespace ringcode

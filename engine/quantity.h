// Exact quantities: a number as an integer significand and a power of ten,
// never a float, and a value in ohms or farads with its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ringcode {

// significand × 10^exponent, kept with no trailing zero digit in the
// significand (zero is 0 × 10^0), so that equal numbers compare equal.
struct Decimal {
    std::int64_t significand = 0;
    std::int32_t exponent = 0;
    bool operator==(const Decimal&) const = default;
};

// The most significant digits a significand may carry.
inline constexpr int maxDigits = 18;

// The same number with trailing zeros moved into the exponent.
Decimal normalized(Decimal d);

// "4700", "0.47", "0.000000000001": every digit, '.' or the given separator.
std::string decimalText(Decimal d, char separator = '.');
// The same appended to out: nothing is allocated while out has room.
void appendDecimalText(std::string& out, Decimal d, char separator = '.');

enum class Unit : std::uint8_t { ohm, farad };

struct Value {
    Decimal amount;  // in ohms or farads
    Unit unit = Unit::ohm;
    bool operator==(const Value&) const = default;
};

// The value as the window shows one: one to three digits before the comma in
// the largest unit that allows it, "4,7 Ком", "0,47 ом", "100 nF".
std::string valueText(const Value& value);
void appendValueText(std::string& out, const Value& value);

// A number as the options take one: digits with at most one '.' or ','.
std::optional<Decimal> parseDecimal(std::string_view text);

}  // namespace ringcode

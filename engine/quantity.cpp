/*
 * Converts between the fixed-point Decimal (significand × 10^exponent) and text. normalized gives
 * each nonzero value a single form by moving trailing zeros into the exponent, and the value-text
 * writers normalize first. Value text scales by thousands to a unit step and then writes the
 * decimal with a comma. parseDecimal reads plain digits with at most one '.' or ','.
 */
#include "engine/quantity.h"
#include "engine/digits.h"

#include <array>
#include <charconv>

namespace ringcode {

Decimal normalized(Decimal d) {
    // Zero has one form too, {0, 0}, whatever exponent it came with.
    if (d.significand == 0) return {};
    while (d.significand % 10 == 0) {
        d.significand /= 10;
        ++d.exponent;
    }
    return d;
}

std::string decimalText(Decimal d, char separator) {
    std::string out;
    appendDecimalText(out, d, separator);
    return out;
}

void appendDecimalText(std::string& out, Decimal d, char separator) {
    char buffer[24];
    // Negates through unsigned, so the most negative significand still has a magnitude.
    const std::uint64_t magnitude = d.significand < 0 ? 0 - static_cast<std::uint64_t>(d.significand)
                                                      : static_cast<std::uint64_t>(d.significand);
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
    const std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));

    if (d.significand < 0) out.push_back('-');
    if (d.exponent >= 0) {
        out += digits;
        // Zero prints as "0" whatever its exponent.
        if (d.significand != 0) out.append(static_cast<std::size_t>(d.exponent), '0');
        return;
    }
    const auto places = static_cast<std::size_t>(-static_cast<std::int64_t>(d.exponent));
    // For example, {5, −3} gives "0,005" and {47, −1} gives "4,7".
    if (places >= digits.size()) {
        out += '0';
        out += separator;
        out.append(places - digits.size(), '0');
        out += digits;
    } else {
        out += digits.substr(0, digits.size() - places);
        out += separator;
        out += digits.substr(digits.size() - places);
    }
}

namespace {

int digitCount(std::int64_t n) {
    int count = 1;
    for (; n >= 10 || n <= -10; n /= 10) ++count;
    return count;
}

// Steps of a thousand from the base unit; past the last the number grows.
constexpr std::array<std::string_view, 5> ohmUnits{" ом", " Ком", " Мом", " Гом", " Том"};
constexpr std::array<std::string_view, 5> faradUnits{" Пф", " nF", " µF", " mF", " F"};

}  // namespace

std::string valueText(const Value& value) {
    std::string out;
    appendValueText(out, value);
    return out;
}

void appendValueText(std::string& out, const Value& value) {
    // Capacitors count from the picofarad, as the window does.
    Decimal amount = normalized(value.amount);
    if (value.unit == Unit::farad && amount.significand != 0) amount.exponent += 12;
    const auto& units = value.unit == Unit::ohm ? ohmUnits : faradUnits;

    std::size_t step = 0;
    if (amount.significand != 0) {
        // For example, 4700 ohms is {47, 2}, with magnitude 3 and step 1. Its exponent becomes −1,
        // giving "4,7 Ком". Past the last step, the shown number keeps growing.
        const std::int64_t magnitude = digitCount(amount.significand) - 1 + std::int64_t{amount.exponent};
        if (magnitude >= 3)
            step = std::min<std::size_t>(static_cast<std::size_t>(magnitude / 3), units.size() - 1);
        amount.exponent -= static_cast<std::int32_t>(3 * step);
    }
    appendDecimalText(out, amount, ',');
    out += units[step];
}

std::optional<Decimal> parseDecimal(std::string_view text) {
    detail::Digits digits;
    bool separator = false, digit = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
            if (!(separator ? digits.addFraction(c - '0') : digits.add(c - '0'))) return std::nullopt;
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
        } else {
            return std::nullopt;
        }
    }
    // A lone separator or an empty text has no digit and is refused.
    if (!digit) return std::nullopt;
    return digits.value();
}

}  // namespace ringcode

/*
 * Turns a typed number into the colours of a 4- or 5-ring part. parseEntry reads the entry as a
 * decimal or a '$' hex pattern, and findRings scales it by the chosen multiplier rule, lays its
 * digits out as ring codes and rounds when the rings cannot show every digit. It then takes each
 * code's colour from findingColour and passes codes and colours through readRings, so any refusal
 * on the way gives no Finding.
 */
#include "engine/ringcode.h"
#include "engine/integer_text.h"

#include <bit>
#include <limits>

namespace ringcode {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct MultiplierRule {
    std::int32_t factor;
    std::int32_t limit;  // largest number accepted; all three scale to 990000000
};
constexpr std::array<MultiplierRule, 3> multiplierRules{{
    {1, 990'000'000},
    {1000, 990'000},
    {1'000'000, 990},
}};

}  // namespace

std::optional<std::int32_t> parseEntry(std::string_view text) {
    // Only leading spaces are skipped; a trailing space fails the digit loops below.
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return std::nullopt;

    if (text[i] == '$') {
        if (++i == text.size()) return std::nullopt;
        std::uint32_t pattern = 0;
        int significant = 0;
        for (; i < text.size(); ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0) return std::nullopt;
            // Leading zeros are not counted, so a ninth significant hex digit, which would shift
            // bits out of the 32-bit pattern, is refused.
            if ((significant > 0 || d != 0) && ++significant > 8) return std::nullopt;
            pattern = pattern << 4 | static_cast<std::uint32_t>(d);
        }
        // The bits stand as they are: "$FFFFFFFF" becomes -1, which findRings refuses as below 1.
        return std::bit_cast<std::int32_t>(pattern);
    }

    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    if (i == text.size()) return std::nullopt;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Checked after every digit, so the int64 never overflows; the bound is int32's maximum
        // for both signs, so "-2147483648" is refused.
        if (magnitude > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// Adds one to the last shown digit and carries; the && chain stops at the first digit that does
// not wrap. When all digits wrap, 99 becomes 10 and the multiplier code goes up one, so 99 × 10^2
// becomes 10 × 10^3.
std::array<Code, 4> roundvalue(std::array<Code, 4> codes, std::uint8_t ringcount) {
    auto& [code1, code2, code3, code4] = codes;
    auto carried = [](Code& digit) {
        if (++digit <= 9) return false;
        digit = 0;
        return true;
    };
    if (ringcount == 5) {
        if (carried(code3) && carried(code2) && carried(code1)) {
            code1 = 1;
            ++code4;
        }
    } else if (carried(code2) && carried(code1)) {
        code1 = 1;
        ++code3;
    }
    return codes;
}

std::optional<Finding> findRings(const FindRequest& request) {
    const std::uint8_t ringcount = request.ringcount;
    if (ringcount != 4 && ringcount != 5) return std::nullopt;
    const bool four = ringcount == 4;

    const auto rule_index = static_cast<std::size_t>(request.multiplier);
    if (rule_index >= multiplierRules.size()) return std::nullopt;
    const MultiplierRule& rule = multiplierRules[rule_index];
    const std::optional<std::int32_t> n = parseEntry(request.entry);
    if (!n || *n < 1 || *n > rule.limit) return std::nullopt;

    Finding out;
    // n ≤ rule.limit keeps n × factor within 990 000 000, inside int32.
    out.actualvalue = detail::integerText(*n * rule.factor);
    const std::string& digits = out.actualvalue;
    const std::size_t length = digits.size();
    auto digit = [&digits](std::size_t k) { return static_cast<Code>(digits[k - 1] - '0'); };

    auto& codes = out.codes;
    if (length == 1) {
        codes = {digit(1), 0, static_cast<Code>(four ? 10 : 0), 11};
    } else if (length == 2) {
        codes = {digit(1), digit(2), 0, 10};
    } else {
        // On four rings the third code counts the digits after the first two: 4700 gives 4, 7, 2.
        // Five rings keep a third digit and count after it: 47000 gives 4, 7, 0, 2.
        codes = {digit(1), digit(2), four ? static_cast<Code>(length - 2) : digit(3),
                 static_cast<Code>(length - 3)};
    }

    // Only the first digit the rings cannot show decides the rounding.
    if (length > static_cast<std::size_t>(ringcount - 2)) {
        // This is the first digit past the shown ones. With round set, 4750 on four rings becomes
        // 48 × 10^2. Without it, any nonzero digit there rounds up, yet 4701 stays 47 × 10^2
        // because its third digit is 0.
        const Code dropped = digit(static_cast<std::size_t>(ringcount - 1));
        if (request.round ? dropped >= 5 : dropped >= 1) codes = roundvalue(codes, ringcount);
    }

    for (int ring = 1; ring <= 4; ++ring) {
        Code& code = codes[static_cast<std::size_t>(ring - 1)];
        // The colour is chosen from the code before the reset below, so a code of 10 or more picks
        // its own colour.
        const std::optional<Colour> colour = findingColour(ring, code);
        if (!colour) return std::nullopt;  // no accepted number gets here
        out.colours[static_cast<std::size_t>(ring - 1)] = *colour;
        if (code >= 10) code = 1;  // gold and silver carry code 1
    }

    std::optional<Reading> reading = readRings({ringcount, codes[0], codes[1], codes[2], codes[3],
                                                out.colours[2], out.colours[3], request.kind});
    if (!reading) return std::nullopt;
    out.reading = std::move(*reading);
    return out;
}

}  // namespace ringcode

// The colour bands of leaded parts as the international colour code gives
// them: one black band (a zero-ohm link) or 3 to 6 bands, read and encoded.
#pragma once

#include "engine/quantity.h"
#include "engine/result.h"
#include "engine/series.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ringcode {

// The thirteen band colours in the order of the colour code table.
enum class Band : std::uint8_t {
    black, brown, red, orange, yellow, green, blue, violet, gray, white, gold, silver, pink
};
inline constexpr std::size_t bandCount = 13;

// One row of the colour code: what the colour means in each place; a negative
// digit, tcr or a tolerance letter of 0 means the colour has no meaning there.
struct BandColour {
    Band band;
    std::string_view name;  // English, lower case
    std::string_view iec;   // the two-letter code
    std::int8_t digit;
    std::optional<std::int8_t> multiplierExponent;
    std::optional<Decimal> tolerancePercent;
    char toleranceLetter;
    std::int16_t tcrPpmPerK;
    char tcrLetter;
};

// The colour's English name.
std::string_view bandName(Band band);

// A colour from a word: English (also grey, purple), the IEC two-letter code
// or Russian (with or without ё), in any letter case.
std::optional<Band> bandNamed(std::string_view word);

// A part read from its bands, or to be carried by them.
struct Part {
    Value value;
    std::optional<Decimal> tolerancePercent;  // none for a zero-ohm link
    std::optional<std::int16_t> tcrPpmPerK;
};

struct Decoded {
    Part part;
    SeriesSet series = 0;          // the series whose values hold its significant digits
    std::optional<Part> reversed;  // the reading from the other end, when it is a part too
};

// Reads the words of one part's bands, first band first: one black band (a
// link), or 3 to 6 bands. A word that names no colour, or a colour its place
// cannot take, refuses the part naming the band.
Result<Decoded> decodeBands(std::span<const std::string_view> words);

// Why a part cannot have this many bands.
std::string bandCountRefusal(std::size_t count);

// The bands as already recognised colours; the same rules.
Result<Part> readBands(std::span<const Band> bands);

struct EncodeRequest {
    int bands = 4;                             // 3 to 6
    std::optional<Decimal> tolerancePercent;   // default 5 (3-4 bands) or 1 (5-6)
    std::optional<std::int16_t> tcrPpmPerK;    // 6 bands only; default 100
};

struct Encoded {
    std::array<Band, 6> bands{};
    std::uint8_t count = 0;
    Decimal tolerancePercent;
    std::optional<std::int16_t> tcrPpmPerK;

    std::span<const Band> used() const { return {bands.data(), count}; }
};

// The bands that carry a value exactly (a capacitor counted in picofarads),
// or why none do. A request that is wrong whatever the value (a band count
// outside 3-6, a tolerance no colour carries) is a usage refusal.
Result<Encoded> encodeBands(const Value& value, const EncodeRequest& request);

}  // namespace ringcode

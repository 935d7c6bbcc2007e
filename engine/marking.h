// Parts as the international marking standards describe them: the colour
// bands of leaded parts (3 to 6 bands), the letter, SMD and capacitor codes,
// and the preferred-number series. Values are exact: an integer significand
// and a power of ten, never a float.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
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

// A refusal: why the input cannot be taken. usage marks a request that no
// input could satisfy as given (a band count the scheme does not have).
struct Refusal {
    std::string reason;
    bool usage = false;
};

template <class T>
struct Result {
    std::optional<T> ok;
    Refusal refusal;

    static Result refused(std::string reason, bool usage = false) {
        Result r;
        r.refusal = {std::move(reason), usage};
        return r;
    }
};

// ------------------------------------------------------------- colour bands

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

// The preferred-number series, coarsest first.
enum class Series : std::uint8_t { e3, e6, e12, e24, e48, e96, e192 };
inline constexpr std::size_t seriesCount = 7;

// A set of series as bits, 1 << Series.
using SeriesSet = std::uint8_t;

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

// ----------------------------------------------------------------- markings

enum class Scheme : std::uint8_t { number, rkm, smd3, smd4, eia96, code };
std::string_view schemeName(Scheme scheme);

struct SchemeReading {
    Scheme scheme;
    Value value;
};

// Every reading a written marking allows, in the order of the schemes above,
// with the tolerance and voltage rating written after it.
struct Marking {
    std::array<SchemeReading, 5> readings{};
    std::uint8_t count = 0;
    std::optional<Decimal> tolerancePercent;
    std::optional<Decimal> voltage;

    std::span<const SchemeReading> found() const { return {readings.data(), count}; }
};

enum class Kind : std::uint8_t;

// A resistor's schemes, or a capacitor's. A text with no reading is refused,
// naming the character where the reading that went furthest stopped.
Result<Marking> readMarking(std::string_view text, Kind kind);

// A number as the options take one: digits with at most one '.' or ','.
std::optional<Decimal> parseDecimal(std::string_view text);

// ------------------------------------------------------------------- series

std::string_view seriesName(Series series);
std::optional<Series> seriesNamed(std::string_view name);  // E3 … E192, any case

// The values of one decade: two significant digits for E3 to E24, three above.
std::span<const std::uint16_t> seriesValues(Series series);
Decimal seriesTolerance(Series series);

// The series that hold the significant digits of a value (none for zero).
SeriesSet seriesHolding(Decimal amount);

struct Nearest {
    Value nearest, below, above;
};

// The series value nearest by ratio (a tie goes to the larger), the largest at
// or below the value and the smallest at or above it. Zero has none.
Result<Nearest> nearestValues(const Value& value, Series series);

}  // namespace ringcode

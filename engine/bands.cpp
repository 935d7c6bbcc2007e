#include "engine/bands.h"

#include "engine/ringcode.h"
#include "engine/standards.h"

#include <algorithm>

namespace ringcode {

// The window's colours are the code's first twelve, under the same names.
static_assert([] {
    for (std::size_t i = 0; i < ringColourCount; ++i)
        if (ringColours[i].name != standards::colours[i].name) return false;
    return standards::colours.size() == bandCount;
}());

// A digit's band is the colour at the digit's place in the table.
static_assert([] {
    for (std::size_t i = 0; i < 10; ++i)
        if (standards::colours[i].digit != static_cast<int>(i)) return false;
    return true;
}());

namespace {

const BandColour& colourOf(Band band) { return standards::colours[static_cast<std::size_t>(band)]; }

// Words beyond the table's own, written as bandNamed compares them: lower
// case, ё as е.
struct Alias {
    std::string_view word;
    Band band;
};
constexpr Alias aliases[] = {
    {"grey", Band::gray},
    {"purple", Band::violet},
    {"черный", Band::black},
    {"коричневый", Band::brown},
    {"красный", Band::red},
    {"оранжевый", Band::orange},
    {"желтый", Band::yellow},
    {"зеленый", Band::green},
    {"голубой", Band::blue},
    {"синий", Band::blue},
    {"фиолетовый", Band::violet},
    {"серый", Band::gray},
    {"белый", Band::white},
    {"золотой", Band::gold},
    {"золотистый", Band::gold},
    {"серебряный", Band::silver},
    {"серебристый", Band::silver},
    {"розовый", Band::pink},
};

// A word as bandNamed compares it: lower case for Latin and Cyrillic, ё
// folded into е. Its bytes are packed eight to an integer as they come, so
// that words compare a word at a time and nothing is copied byte by byte.
class Folded {
public:
    static constexpr std::size_t longest = 32;  // bytes; longer than any colour's name
    using Packed = std::array<std::uint64_t, longest / 8>;

    // False when the word is longer than that.
    constexpr bool fold(std::string_view word);
    constexpr std::size_t length() const { return length_; }
    // The bytes, the first in the lowest bits, zeros after the last.
    constexpr const Packed& packed() const { return packed_; }

private:
    // The integer being filled stays apart from the others until it is full,
    // so that it can live in a register.
    constexpr void put(unsigned char byte) {
        filling_ |= std::uint64_t{byte} << (8 * (length_ % 8));
        if (++length_ % 8 == 0) {
            packed_[length_ / 8 - 1] = filling_;
            filling_ = 0;
        }
    }
    Packed packed_{};
    std::uint64_t filling_ = 0;
    std::size_t length_ = 0;
};

constexpr bool Folded::fold(std::string_view word) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (length_ + 2 > longest) return false;
        auto c = static_cast<unsigned char>(word[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        if ((c == 0xD0 || c == 0xD1) && i + 1 < word.size()) {
            auto next = static_cast<unsigned char>(word[i + 1]);
            unsigned lead = c;
            if (lead == 0xD0 && next >= 0x90 && next <= 0x9F) {  // А..П
                next = static_cast<unsigned char>(next + 0x20);
            } else if (lead == 0xD0 && next >= 0xA0 && next <= 0xAF) {  // Р..Я
                lead = 0xD1;
                next = static_cast<unsigned char>(next - 0x20);
            }
            if ((lead == 0xD0 && next == 0x81) || (lead == 0xD1 && next == 0x91)) {  // Ё ё
                lead = 0xD0;
                next = 0xB5;
            }
            put(static_cast<unsigned char>(lead));
            put(next);
            ++i;
            continue;
        }
        put(c);
    }
    if (length_ % 8 != 0) packed_[length_ / 8] = filling_;
    return true;
}

// The two-letter codes as bandNamed compares them.
constexpr auto iecLower = [] {
    std::array<std::array<char, 2>, bandCount> codes{};
    for (std::size_t i = 0; i < bandCount; ++i)
        for (std::size_t k = 0; k < 2; ++k)
            codes[i][k] = static_cast<char>(standards::colours[i].iec[k] - 'A' + 'a');
    return codes;
}();

// Every word that names a colour: the table's names and codes, then the aliases.
inline constexpr std::size_t namedCount = 2 * bandCount + std::size(aliases);

constexpr auto named = [] {
    std::array<Alias, namedCount> words{};
    for (std::size_t i = 0; i < bandCount; ++i) {
        words[i] = {standards::colours[i].name, standards::colours[i].band};
        words[bandCount + i] = {std::string_view(iecLower[i].data(), 2), standards::colours[i].band};
    }
    for (std::size_t i = 0; i < std::size(aliases); ++i) words[2 * bandCount + i] = aliases[i];
    return words;
}();

// The words by a hash of their length and first eight bytes, open
// addressing: a word is found with one comparison, or a few where slots collide.
inline constexpr int slotBits = 7;
inline constexpr std::size_t slotCount = std::size_t{1} << slotBits;

constexpr std::size_t slotOf(const Folded& word) {
    return static_cast<std::size_t>(((word.packed()[0] ^ word.length()) * 0x9E3779B97F4A7C15U) >>
                                    (64 - slotBits));
}

struct Slot {
    Folded::Packed word{};
    std::size_t length = 0;  // 0: the slot is empty
    Band band = Band::black;
};
constexpr auto slots = [] {
    std::array<Slot, slotCount> table{};
    for (const Alias& alias : named) {
        Folded word;
        word.fold(alias.word);
        std::size_t slot = slotOf(word);
        while (table[slot].length != 0) slot = (slot + 1) % slotCount;
        table[slot] = {word.packed(), word.length(), alias.band};
    }
    return table;
}();

// Every word is written as it is compared, fits and is there once, so that the
// first found is the only one.
static_assert([] {
    for (std::size_t i = 0; i < namedCount; ++i) {
        Folded word;
        if (named[i].word.empty() || !word.fold(named[i].word) || word.length() != named[i].word.size())
            return false;
        for (std::size_t k = 0; k < named[i].word.size(); ++k)
            if ((word.packed()[k / 8] >> (8 * (k % 8)) & 0xFFU) != static_cast<unsigned char>(named[i].word[k]))
                return false;
        for (std::size_t j = i + 1; j < namedCount; ++j)
            if (named[i].word == named[j].word) return false;
    }
    return namedCount < slotCount / 2;
}());

std::string bandWord(Band band) { return std::string(colourOf(band).name); }

enum class Place : std::uint8_t { digit, multiplier, tolerance, tcr };

constexpr std::string_view placeNames[] = {"first digit", "second digit", "third digit"};

std::string placeName(Place place, std::size_t digitIndex) {
    switch (place) {
    case Place::digit: return std::string(placeNames[digitIndex]);
    case Place::multiplier: return "multiplier";
    case Place::tolerance: return "tolerance";
    case Place::tcr: return "temperature coefficient";
    }
    return {};
}

std::optional<Band> multiplierBand(std::int32_t exponent) {
    for (const BandColour& c : standards::colours)
        if (c.multiplierExponent && *c.multiplierExponent == exponent) return c.band;
    return std::nullopt;
}

}  // namespace

std::string bandCountRefusal(std::size_t count) {
    return "a part has 1 band (a zero-ohm link) or 3 to 6 bands, not " + std::to_string(count);
}

std::string_view bandName(Band band) { return colourOf(band).name; }

std::optional<Band> bandNamed(std::string_view word) {
    Folded folded;
    if (!folded.fold(word)) return std::nullopt;
    for (std::size_t i = slotOf(folded); slots[i].length != 0; i = (i + 1) % slotCount) {
        const Slot& slot = slots[i];
        if (slot.length == folded.length() && slot.word == folded.packed()) return slot.band;
    }
    return std::nullopt;
}

namespace {

// A band in a place that cannot take its colour.
struct Misplaced {
    std::size_t index;
    Place place;
};

// The reading of 3 to 6 bands, or the first band out of place; nothing is
// allocated, as the reverse reading of every part goes through here.
std::optional<Misplaced> readPlaced(std::span<const Band> bands, Part& part) {
    const std::size_t n = bands.size();
    const std::size_t digits = n >= 5 ? 3 : 2;
    std::int64_t significand = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const BandColour& c = colourOf(bands[i]);
        if (c.digit < 0 || (i == 0 && c.digit == 0)) return Misplaced{i, Place::digit};
        significand = significand * 10 + c.digit;
    }
    const BandColour& multiplier = colourOf(bands[digits]);
    if (!multiplier.multiplierExponent) return Misplaced{digits, Place::multiplier};
    part.value = {normalized({significand, *multiplier.multiplierExponent}), Unit::ohm};

    if (n == 3) {
        part.tolerancePercent = Decimal{2, 1};
    } else {
        const BandColour& tolerance = colourOf(bands[digits + 1]);
        if (!tolerance.tolerancePercent) return Misplaced{digits + 1, Place::tolerance};
        part.tolerancePercent = tolerance.tolerancePercent;
    }
    if (n == 6) {
        const BandColour& tcr = colourOf(bands[5]);
        if (tcr.tcrPpmPerK < 0) return Misplaced{5, Place::tcr};
        part.tcrPpmPerK = tcr.tcrPpmPerK;
    }
    return std::nullopt;
}

}  // namespace

Result<Part> readBands(std::span<const Band> bands) {
    const std::size_t n = bands.size();
    if (n == 1) {
        if (bands[0] != Band::black)
            return Result<Part>::refused("band 1 cannot be " + bandWord(bands[0]) +
                                         ": a single band is black, a zero-ohm link");
        Result<Part> link;
        link.ok = Part{Value{Decimal{}, Unit::ohm}, std::nullopt, std::nullopt};
        return link;
    }
    if (n < 3 || n > 6) return Result<Part>::refused(bandCountRefusal(n), true);

    Result<Part> out;
    Part part;
    if (const std::optional<Misplaced> misplaced = readPlaced(bands, part)) {
        const std::size_t i = misplaced->index;
        return Result<Part>::refused("band " + std::to_string(i + 1) + " (" +
                                     placeName(misplaced->place, i) + ") cannot be " + bandWord(bands[i]));
    }
    out.ok = part;
    return out;
}

Result<Decoded> decodeBands(std::span<const std::string_view> words) {
    const std::size_t n = words.size();
    if (n != 1 && (n < 3 || n > 6)) return Result<Decoded>::refused(bandCountRefusal(n), true);

    std::array<Band, 6> bands{};
    for (std::size_t i = 0; i < n; ++i) {
        const std::optional<Band> band = bandNamed(words[i]);
        if (!band)
            return Result<Decoded>::refused("band " + std::to_string(i + 1) + ": no colour is called '" +
                                            std::string(words[i]) + "'");
        bands[i] = *band;
    }
    const std::span<const Band> given(bands.data(), n);
    Result<Part> part = readBands(given);
    if (!part.ok) return Result<Decoded>::refused(std::move(part.refusal.reason), part.refusal.usage);

    Result<Decoded> out;
    Decoded& decoded = out.ok.emplace();
    decoded.part = *part.ok;
    decoded.series = seriesHolding(decoded.part.value.amount);

    // A part soldered in backwards reads from its last band; a band order that
    // reads the same both ways has nothing else to offer.
    std::array<Band, 6> backwards{};
    std::reverse_copy(given.begin(), given.end(), backwards.begin());
    const std::span<const Band> reversed(backwards.data(), n);
    if (n > 1 && !std::equal(given.begin(), given.end(), reversed.begin())) {
        Part other;
        if (!readPlaced(reversed, other)) decoded.reversed = other;
    }
    return out;
}

Result<Encoded> encodeBands(const Value& value, const EncodeRequest& request) {
    using R = Result<Encoded>;
    const int n = request.bands;
    if (n < 3 || n > 6) return R::refused("the bands are 3, 4, 5 or 6, not " + std::to_string(n), true);

    Encoded out;
    out.count = static_cast<std::uint8_t>(n);
    std::optional<Band> toleranceBand;
    if (n == 3) {
        out.tolerancePercent = Decimal{2, 1};
        if (request.tolerancePercent && normalized(*request.tolerancePercent) != out.tolerancePercent)
            return R::refused("3 bands have no tolerance band: their tolerance is 20 %", true);
    } else {
        out.tolerancePercent = request.tolerancePercent ? normalized(*request.tolerancePercent)
                               : n == 4                 ? Decimal{5, 0}
                                                        : Decimal{1, 0};
        for (const BandColour& c : standards::colours)
            if (c.tolerancePercent && *c.tolerancePercent == out.tolerancePercent) toleranceBand = c.band;
        if (!toleranceBand)
            return R::refused("no band carries a tolerance of " + decimalText(out.tolerancePercent) +
                                  " %",
                              true);
    }
    std::optional<Band> tcrBand;
    if (n == 6) {
        out.tcrPpmPerK = request.tcrPpmPerK.value_or(100);
        for (const BandColour& c : standards::colours)
            if (c.tcrPpmPerK == *out.tcrPpmPerK) tcrBand = c.band;
        if (!tcrBand)
            return R::refused("no band carries a temperature coefficient of " +
                                  std::to_string(*out.tcrPpmPerK) + " ppm/K",
                              true);
    } else if (request.tcrPpmPerK) {
        return R::refused("only 6 bands carry a temperature coefficient", true);
    }

    // Capacitors are coded in picofarads.
    Decimal amount = normalized(value.amount);
    if (value.unit == Unit::farad && amount.significand != 0) amount.exponent += 12;
    if (amount.significand <= 0)
        return R::refused(value.unit == Unit::ohm ? "0 ohms is a zero-ohm link: one black band"
                                                  : "bands cannot carry 0 farads");

    const int digits = n >= 5 ? 3 : 2;
    int length = 0;
    for (std::int64_t s = amount.significand; s > 0; s /= 10) ++length;
    if (length > digits)
        return R::refused(valueText(value) + " has " + std::to_string(length) +
                          " significant digits; " + std::to_string(n) + " bands carry " +
                          std::to_string(digits));
    std::int64_t significand = amount.significand;
    for (int i = length; i < digits; ++i) significand *= 10;
    const std::int32_t exponent = amount.exponent - (digits - length);
    const std::optional<Band> multiplier = multiplierBand(exponent);
    if (!multiplier)
        return R::refused(valueText(value) + " needs a multiplier of 10^" + std::to_string(exponent) +
                          "; the bands carry 10^-3 (pink) to 10^9 (white)");

    for (int i = digits - 1; i >= 0; --i) {
        out.bands[static_cast<std::size_t>(i)] = static_cast<Band>(significand % 10);
        significand /= 10;
    }
    out.bands[static_cast<std::size_t>(digits)] = *multiplier;
    if (toleranceBand) out.bands[static_cast<std::size_t>(digits + 1)] = *toleranceBand;
    if (tcrBand) out.bands[5] = *tcrBand;
    return {out, {}};
}

}  // namespace ringcode

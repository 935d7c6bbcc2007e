// The sets of parts on hand, and networks as text.
#include "engine/networks.h"
#include "engine/markings.h"

#include <algorithm>
#include <cstdlib>

namespace ringcode {

const char* searchedName(Searched searched) { return searched == Searched::networks ? "networks" : "dividers"; }

// Builds, for example, "2001 values are too many for networks of up to 3 parts: the search takes
// at most 3000; ...".
std::string tooManyValues(const std::string& howMany, int maxParts, Searched searched) {
    return howMany + " values are too many for " + searchedName(searched) + " of up to " + std::to_string(maxParts) +
           " parts: the search takes at most " + std::to_string(partLimit(maxParts, searched)) +
           "; take fewer values, or fewer parts";
}

// Counts of parts other than 3 or 4 get 100000.
std::size_t partLimit(int maxParts, Searched searched) {
    switch (maxParts) {
    case 3: return 3000;
    case 4: return searched == Searched::networks ? 2000 : 1400;
    default: return 100000;
    }
}

namespace {

// Exact 10^|exponent| as a GMP integer, inverted for negative exponents so no rounding enters.
Fraction powerOfTen(int exponent) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(std::abs(exponent)));
    return exponent >= 0 ? Fraction(p) : Fraction(1 / Fraction(p));
}

}  // namespace

bool inValueRange(const Fraction& value) {
    // Constants, made once: a set's every part is checked.
    static const Fraction least = powerOfTen(-valueRangeExponent), most = powerOfTen(valueRangeExponent);
    return value >= least && value <= most;
}

// Compares only neighbours after sorting, since the closest pair is always adjacent. A gap g
// between a and the larger b is crowded when g × 10^5 < a. For example, 1000000 and 1000001 are
// crowded, while 10000 and 10001 are not. Equal values are skipped.
bool crowded(const PartSet& parts) {
    std::vector<Fraction> values;
    for (const Decimal& value : parts.values) values.push_back(fractionOf(value));
    std::sort(values.begin(), values.end());
    const Fraction apart = powerOfTen(crowdedExponent);
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] != values[i - 1] && (values[i] - values[i - 1]) * apart < values[i - 1]) return true;
    return false;
}

std::string valueRangeText() {
    return "from 1e-" + std::to_string(valueRangeExponent) + " to 1e" + std::to_string(valueRangeExponent);
}

namespace {

// The power of ten of the leading digit: {47, 2}, which is 4700, gives 2 − 1 + 2 = 3.
int magnitude(Decimal d) {
    int digits = 0;
    for (std::int64_t s = d.significand; s != 0; s /= 10) ++digits;
    return digits - 1 + d.exponent;
}

}  // namespace

Result<PartSet> seriesParts(Series series, Decimal min, Decimal max, Unit unit, std::size_t limit) {
    using R = Result<PartSet>;
    min = normalized(min);
    max = normalized(max);
    // max is not checked for positivity, because it must be at least min.
    if (min.significand <= 0) return R::refused("--min must be more than 0", true);
    const Fraction low = fractionOf(min), high = fractionOf(max);
    if (low > high) return R::refused("--min is more than --max: no part lies between them", true);
    // Checks both bounds the same way, and the refusal names the option and prints the bound.
    for (const auto& [given, option, text] : {std::tuple{&low, "--min", min}, std::tuple{&high, "--max", max}})
        if (!inValueRange(*given))
            return R::refused(std::string(option) + " " + valueText({text, unit}) +
                                  " lies outside the values a search takes, " + valueRangeText(),
                              true);

    const std::span<const std::uint16_t> values = seriesValues(series);
    // Each value as digits × 10^shift lies in the decade 10^(magnitude of
    // the digits + shift).
    const int digitPlaces = values.front() < 100 ? 1 : 2;
    // For example, with one-digit-place values (front below 100) and min 1000 of magnitude 3,
    // first is 1. That shift is one decade below the lowest one that can reach min, so the filter
    // below does the exact cut.
    const long first = static_cast<long>(magnitude(min)) - digitPlaces - 1;
    const long last = static_cast<long>(magnitude(max)) - digitPlaces + 1;
    // Listed with a decade to spare at either end, partly taken: the search
    // counts exactly what it is given.
    const auto decades = static_cast<std::size_t>(std::max(0L, last - first + 1));
    // Refuses by a decade count before listing anything, with 3 spare decades allowed for the
    // padding at both ends.
    if (decades > limit / values.size() + 3)
        return R::refused("--min and --max take in more than " + std::to_string(limit) +
                              " values of " + std::string(seriesName(series)),
                          true);
    PartSet parts;
    parts.unit = unit;
    for (long shift = first; shift <= last; ++shift) {
        for (const std::uint16_t v : values) {
            const Decimal d = normalized({v, static_cast<std::int32_t>(shift)});
            const Fraction q = fractionOf(d);
            if (q >= low && q <= high) parts.values.push_back(d);
        }
    }
    // partSet sorts and drops repeats, so values from different decades land in one ordered list.
    return R{partSet(std::move(parts.values), unit), {}};
}

std::optional<Result<Decimal>> stockEntry(std::string_view line, Kind kind) {
    using R = Result<Decimal>;
    const std::string_view content = trimmed(line);
    if (content.empty() || content.front() == '#') return std::nullopt;
    // Passes the untrimmed line, since readMarking trims it itself.
    const Result<Marking> marking = readMarking(line, kind);
    if (!marking.ok) return R::refused(marking.refusal.reason, true);
    // Takes the first reading, which is the plain number, whenever it reads: a resistor stock's
    // "472" is 472 ohms, not the SMD 4700.
    const Value& value = marking.ok->readings[0].value;
    // Catches zero, such as "0" or "000", which several schemes read.
    if (value.amount.significand <= 0) return R::refused("a part of " + valueText(value) + " makes no network", true);
    if (!inValueRange(fractionOf(value.amount)))
        return R::refused("a part of " + valueText(value) + " lies outside the values a search takes, " +
                              valueRangeText(),
                          true);
    R out;
    out.ok = normalized(value.amount);
    return out;
}

Result<PartSet> stockParts(std::string_view text, Kind kind) {
    using R = Result<PartSet>;
    std::vector<Decimal> values;
    std::size_t number = 0;
    if (text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());
    while (!text.empty()) {
        // Counts every line, blank and comment lines too, so refusals name the line as it appears
        // in the file.
        ++number;
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // min keeps the last line, which has no newline, from stepping past the end.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::optional<Result<Decimal>> entry = stockEntry(line, kind);
        if (!entry) continue;
        if (!entry->ok) return R::refused("stock line " + std::to_string(number) + ": " + entry->refusal.reason, true);
        values.push_back(*entry->ok);
    }
    return R{partSet(std::move(values), kind == Kind::capacitor ? Unit::farad : Unit::ohm), {}};
}

PartSet partSet(std::vector<Decimal> values, Unit unit) {
    std::vector<std::pair<Fraction, Decimal>> keyed;
    keyed.reserve(values.size());
    // Keyed by the exact value, so "4K7" and "4700" collide and only one survives.
    for (const Decimal& d : values) keyed.emplace_back(fractionOf(d), normalized(d));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    keyed.erase(std::unique(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                keyed.end());
    PartSet parts;
    parts.unit = unit;
    for (const auto& k : keyed) parts.values.push_back(k.second);
    return parts;
}

void exclude(PartSet& parts, std::span<const Decimal> values) {
    std::vector<Fraction> gone;
    for (const Decimal& d : values) gone.push_back(fractionOf(d));
    // Matches by exact value, so a different spelling of the same value is still removed.
    std::erase_if(parts.values, [&](const Decimal& d) {
        const Fraction q = fractionOf(d);
        return std::any_of(gone.begin(), gone.end(), [&](const Fraction& g) { return g == q; });
    });
}

std::string networkText(const Node& node, const PartSet& parts, std::string (*partText)(const Value&)) {
    if (node.isPart) return partText({parts.values[node.part], parts.unit});
    std::string out;
    for (const Node& member : node.members) {
        // Series members are joined by " + " and parallel ones by the parallel sign. A member that
        // is itself a joining is bracketed, so nesting stays readable.
        if (!out.empty()) out += node.joining == Joining::series ? " + " : " \u2225 ";
        if (!member.isPart) out += '(';
        out += networkText(member, parts, partText);
        if (!member.isPart) out += ')';
    }
    return out;
}

}  // namespace ringcode

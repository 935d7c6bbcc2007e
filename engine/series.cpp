#include "engine/series.h"
#include "engine/standards.h"

#include <algorithm>
#include <array>

namespace ringcode {

namespace {

const standards::SeriesRow& rowOf(Series series) {
    return standards::series[static_cast<std::size_t>(series)];
}

// A series value as three digits (E3 to E24 carry two).
constexpr std::int64_t threeDigits(std::uint16_t value) { return value < 100 ? value * 10 : value; }

__extension__ typedef unsigned __int128 Wide;

}  // namespace

std::string_view seriesName(Series series) { return rowOf(series).name; }

std::span<const std::uint16_t> seriesValues(Series series) { return rowOf(series).values; }

Decimal seriesTolerance(Series series) { return rowOf(series).tolerancePercent; }

std::optional<Series> seriesNamed(std::string_view name) {
    for (std::size_t i = 0; i < standards::series.size(); ++i) {
        const std::string_view own = standards::series[i].name;
        if (name.size() == own.size() && (name[0] == 'e' || name[0] == 'E') &&
            name.substr(1) == own.substr(1))
            return static_cast<Series>(i);
    }
    return std::nullopt;
}

namespace {

// For every three significant digits, the series that hold them.
constexpr std::array<SeriesSet, 1000> holding = [] {
    std::array<SeriesSet, 1000> table{};
    for (std::size_t i = 0; i < standards::series.size(); ++i)
        for (const std::uint16_t v : standards::series[i].values)
            table[static_cast<std::size_t>(threeDigits(v))] |= static_cast<SeriesSet>(1U << i);
    return table;
}();

}  // namespace

SeriesSet seriesHolding(Decimal amount) {
    amount = normalized(amount);
    if (amount.significand <= 0 || amount.significand > 999) return 0;
    std::int64_t digits = amount.significand;
    while (digits < 100) digits *= 10;
    return holding[static_cast<std::size_t>(digits)];
}

Result<Nearest> nearestValues(const Value& value, Series series) {
    const Decimal amount = normalized(value.amount);
    if (amount.significand <= 0)
        return Result<Nearest>::refused("0 has no nearest preferred value");

    // The value as V × 10^shift with V of at least three digits, so that the
    // decade's series values are whole numbers on V's scale too.
    int length = 0;
    for (std::int64_t s = amount.significand; s > 0; s /= 10) ++length;
    const int places = std::max(length, 3);
    std::int64_t v = amount.significand;
    for (int i = length; i < places; ++i) v *= 10;
    const std::int32_t shift = amount.exponent - (places - length);
    std::int64_t scale = 1;
    for (int i = 3; i < places; ++i) scale *= 10;

    // The decade's first value is 10^(places-1) ≤ v: there is always one below.
    std::int64_t below = 0, above = 0;
    for (const std::uint16_t s : seriesValues(series)) {
        const std::int64_t c = threeDigits(s) * scale;
        if (c <= v) below = c;
        if (c >= v && above == 0) above = c;
    }
    if (above == 0) above = 1000 * scale;  // the next decade's first

    // Nearer by ratio: above / v < v / below, that is above × below < v².
    const Wide product = static_cast<Wide>(above) * static_cast<Wide>(below);
    const Wide square = static_cast<Wide>(v) * static_cast<Wide>(v);
    const std::int64_t nearest = product <= square ? above : below;

    auto valueOf = [&](std::int64_t c) { return Value{normalized({c, shift}), value.unit}; };
    Result<Nearest> out;
    out.ok = Nearest{valueOf(nearest), valueOf(below), valueOf(above)};
    return out;
}

}  // namespace ringcode

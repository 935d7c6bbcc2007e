// The preferred-number series E3 to E192: their values, the series a value
// belongs to and the series values nearest a value.
#pragma once

#include "engine/quantity.h"
#include "engine/result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ringcode {

// The preferred-number series, coarsest first.
enum class Series : std::uint8_t { e3, e6, e12, e24, e48, e96, e192 };
inline constexpr std::size_t seriesCount = 7;

// A set of series as bits, 1 << Series.
using SeriesSet = std::uint8_t;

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

// Written markings: the plain number, the letter code (4K7, R47), the SMD
// and EIA-96 codes and the capacitor code, with a tolerance and voltage after it.
#pragma once

#include "engine/kind.h"
#include "engine/quantity.h"
#include "engine/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ringcode {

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

// A resistor's schemes, or a capacitor's. A text with no reading is refused,
// naming the character where the reading that went furthest stopped.
Result<Marking> readMarking(std::string_view text, Kind kind);

// The text without the spaces and tabs around it, nor a line's carriage return.
std::string_view trimmed(std::string_view text);

}  // namespace ringcode

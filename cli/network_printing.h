// How combine and divide print their networks: a line of text each for a
// person, tab-separated fields, or one JSON object a target.
#pragma once

#include "cli/printing.h"
#include "engine/combine.h"
#include "engine/divide.h"
#include "engine/networks.h"
#include "engine/ringcode.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ringcode::cli {

void printCombinations(std::string& out, Format format, std::string_view input, const Value& target,
                       const PartSet& parts, std::span<const Combination> found);

struct DivideTarget {
    Fraction ratio;
    std::optional<Fraction> vin;  // the argument was the output voltage
    bool tolerance = false;
};

void printDivisions(std::string& out, Format format, std::string_view input, const DivideTarget& target,
                    const PartSet& parts, std::span<const Division> found);

// "+8.565", "−9.803" (a minus sign), "0" only for an exact zero: a miss
// too small to show is "+0" or "−0".
std::string signedPpm(const Fraction& error);

// What the help of combine and divide says of those errors.
inline constexpr std::string_view ppmNote =
    "An error in ppm is rounded to three places: 0 is exact, +0 or \u2212" "0 a miss above or below the\n"
    "target by less than 0.0005 ppm.\n";

}  // namespace ringcode::cli

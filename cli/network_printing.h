// How combine and divide print their networks: a line of text each for a
// person, tab-separated fields, or one JSON object a target.
#pragma once

#include "cli/printing.h"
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

// "+8.565", "−9.803" (a minus sign), "0" only for an exact zero.
std::string signedPpm(const Fraction& error);

}  // namespace ringcode::cli

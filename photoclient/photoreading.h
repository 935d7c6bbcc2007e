// What the photo reader answered for one photo, as plain values: the rings it
// read and what they make, or why it read none.
#pragma once

#include "engine/bands.h"
#include "engine/quantity.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct PhotoCandidate {
    std::vector<ringcode::Band> rings;  // first digit first
    ringcode::Value value;
    double confidence = 0;  // the chance that the value is right, 0 to 1
};

struct PhotoReading {
    PhotoCandidate best;
    std::optional<ringcode::Decimal> tolerancePercent;  // none: the part has no tolerance ring
    std::vector<PhotoCandidate> alternatives;           // best first
    // Why there is no reading: the reader's code (or one of the client's
    // below), and its message in English; both empty for a reading.
    std::string code;
    std::string message;
    // With no reading but a part found: the likeliest reading all the same,
    // in best (and tolerancePercent) as a reading would be.
    bool likeliest = false;
    // The part's number among the photo's, its body's centre and the photo's
    // size (upright), in the photo's pixels; none where no part was found.
    int part = 0;
    std::optional<std::pair<double, double>> centre, photoSize;
    // Whether the reader counts this record as one of the photo's parts, and
    // how many it found in the photo, this one among them: its own count,
    // which the window takes as it is.
    bool counted = false;
    int partsSeen = 0;

    bool sure() const { return code.empty(); }
};

// The codes the client gives itself, beside the reader's own.
inline constexpr std::string_view readerMissing = "reader-missing";
inline constexpr std::string_view readerCrashed = "reader-crashed";
inline constexpr std::string_view readerGarbled = "reader-garbled";
inline constexpr std::string_view readerTooSlow = "reader-too-slow";
inline constexpr std::string_view photoNotWritten = "photo-not-written";
inline constexpr std::string_view clientCodes[] = {readerMissing, readerCrashed, readerGarbled, readerTooSlow,
                                                   photoNotWritten};

// The reader's whole answer for one photo, a line a part: the reading of the
// part nearest the photo's centre among those the reader counts, with how
// many it found. Anything but well-formed records is no reading, with
// readerGarbled as its code.
PhotoReading centralReading(std::string_view output);

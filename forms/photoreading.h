// What the photo reader answered for one photo, as plain values: the rings it
// read and what they make, or why it read none.
#pragma once

#include "engine/bands.h"
#include "engine/quantity.h"

#include <optional>
#include <string>
#include <string_view>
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
    // Why there is no reading, in the reader's words; empty for a reading.
    std::string reason;

    bool read() const { return reason.empty(); }
};

// The reasons the window gives itself, beside the reader's own.
inline constexpr std::string_view readerMissing = "the photo reader is missing";
inline constexpr std::string_view readerFailed = "the photo reader failed";
inline constexpr std::string_view readerGarbled = "the photo reader's answer cannot be understood";
inline constexpr std::string_view photoNotWritten = "the image data cannot be written for the photo reader";

// One line of the reader's JSON output. Anything but a well-formed record is
// no reading, with readerGarbled as its reason.
PhotoReading parsePhotoReading(std::string_view line);

// Why a photo has no reading: a stable code that programs act on (the window
// keys its own words by it), beside a message in English for people. Plain
// C++, so that the window knows every code without the image libraries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ringcode::photo {

enum class RefusalCode : std::uint8_t {
    noResistor,      // no part found in the photo
    ringsUnclear,    // a part, but no reading sure enough
    imageTooSmall,   // too few pixels on a side to show rings
    imageTooNarrow,  // a strip, not a photo
    imageTooLarge,   // more pixels, scans or decoding memory than the limits
    fileTooLarge,    // more bytes than the limit
    emptyFile,
    notAnImage,      // neither JPEG nor PNG
    truncated,
    corrupt,
    unsupported,     // a kind of JPEG the decoder lacks
    unreadableFile,  // missing, a folder, a device, no permission
    outOfMemory,
    readerBroken,    // a table or network of the reader's own cannot be read
    readerFailed,    // the reader stopped on an error of its own
    wouldOverwrite,  // --annotate would write over an input
    badLine,         // a line of standard input that names no file
    outOfTime,       // a part found but not read: the image's time went to others
    tooManyParts,    // more parts than are read in one photo: the rest not read
};

inline constexpr std::array<std::string_view, 19> refusalCodes = {
    "no-resistor", "rings-unclear",  "image-too-small", "image-too-narrow", "image-too-large", "file-too-large",
    "empty-file",  "not-an-image",   "truncated",       "corrupt",          "unsupported",     "unreadable-file",
    "out-of-memory", "reader-broken", "reader-failed",  "would-overwrite",  "bad-line",
    "out-of-time",   "too-many-parts",
};

static_assert(refusalCodes.size() == static_cast<std::size_t>(RefusalCode::tooManyParts) + 1);

constexpr std::string_view codeOf(RefusalCode code) { return refusalCodes[static_cast<std::size_t>(code)]; }

// A refusal with what a person is told of it.
struct Refused {
    RefusalCode code = RefusalCode::readerFailed;
    std::string message;
};

// A refusal whose words need no detail, written here once.
inline Refused refusedFor(RefusalCode code) {
    switch (code) {
    case RefusalCode::noResistor: return {code, "no resistor found"};
    case RefusalCode::ringsUnclear: return {code, "rings unclear"};
    case RefusalCode::outOfMemory: return {code, "out of memory"};
    case RefusalCode::outOfTime: return {code, "not read: the image's time went to its other parts"};
    default: return {code, std::string(codeOf(code))};
    }
}

}  // namespace ringcode::photo

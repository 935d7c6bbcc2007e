// The sizes of image the reader looks at, shared by ringcode photo and the
// fuzzer that drives decoding and reading together.
#pragma once

#include "photo/refusal.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <optional>
#include <string>

namespace ringcode::photo {

// Smaller than this on a side, a photo cannot show a part's rings.
inline constexpr int smallestSide = 32;

// Longer than this many times its width, an image is a strip, not a photo:
// scaled for the reader, its width would be a pixel or none.
inline constexpr int narrowest = 40;

// The reader looks at a photo no larger than this on its longer side (its
// own work size): a photo is decoded no larger than that needs.
inline constexpr int readerSide = 800;

// Why an image of this size (the photo's own, upright) is not looked at, or
// none when it is.
inline std::optional<Refused> shapeRefusal(cv::Size size) {
    const std::string pixels = std::to_string(size.width) + "\u00D7" + std::to_string(size.height) + " pixels";
    if (size.width < smallestSide || size.height < smallestSide)
        return Refused{RefusalCode::imageTooSmall, "the image is too small (" + pixels + ", under " +
                                                   std::to_string(smallestSide) + " on a side)"};
    if (std::max(size.width, size.height) > narrowest * std::min(size.width, size.height))
        return Refused{RefusalCode::imageTooNarrow, "the image is too narrow (" + pixels + ", over " +
                                                    std::to_string(narrowest) + " times as long as wide)"};
    return std::nullopt;
}

}  // namespace ringcode::photo

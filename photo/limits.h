// The largest image the reader decodes. Plain C++: the window refuses a
// larger pasted image itself, rather than write it out for nothing (or fail
// to, past what a PNG may hold).
#pragma once

#include <cstdint>

namespace ringcode::photo {

inline constexpr std::uint64_t largestPixelCount = 100'000'000;
inline constexpr std::uint32_t largestSide = 30'000;

// Whether an image of this size is more than the reader decodes.
constexpr bool beyondLimits(std::uint64_t width, std::uint64_t height) {
    return width > largestSide || height > largestSide || width * height > largestPixelCount;
}

}  // namespace ringcode::photo

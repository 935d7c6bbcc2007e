// The largest image the reader decodes. Plain C++: the window refuses a
// larger pasted image itself, rather than write it out for nothing (or fail
// to, past what a PNG may hold).
#pragma once

#include <cstdint>

namespace ringcode::photo {

inline constexpr std::uint64_t largestPixelCount = 100'000'000;
inline constexpr std::uint32_t largestSide = 30'000;

}  // namespace ringcode::photo

// What the reader saw, drawn on the photo for a person to check.
#pragma once

#include "photo/reader.h"

#include <opencv2/core.hpp>

#include <string>

namespace ringcode::photo {

// The longest side an annotated picture has.
inline constexpr int annotatedSide = 1600;

// The photo scaled to at most annotatedSide on its longer side, with the
// body's outline, each ring marked and named, an arrow from the first ring
// to the last, and the caption (the value with its confidence, or why not)
// along the top. The caption is ASCII: OpenCV's fonts have no other letters.
cv::Mat annotated(const cv::Mat& bgr, const Reading& reading, const std::string& caption);

}  // namespace ringcode::photo

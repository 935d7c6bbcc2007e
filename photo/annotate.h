// What the reader saw, drawn on the photo for a person to check.
#pragma once

#include "photo/reader.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace ringcode::photo {

// The longest side an annotated picture has.
inline constexpr int annotatedSide = 1600;

// A part as the picture shows it: where the reader saw it, and what it says
// of it (its value with its confidence, or why not).
struct Marked {
    PartReading reading;
    std::string caption;
};

// The photo scaled to at most annotatedSide on its longer side, with each
// part's outline, each ring marked (and named where the rings lie apart
// enough for words), an arrow from the first ring to the last, and the
// captions in a band below it, a line a part: the one part's, or each
// part's after its number, the number also beside its outline, when the
// reader found several. The captions are ASCII: OpenCV's fonts have no other
// letters.
cv::Mat annotated(const cv::Mat& bgr, const std::vector<Marked>& parts, int partsInImage);

}  // namespace ringcode::photo

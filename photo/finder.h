// Finding the part: the blobs that stand out from their surroundings and are
// shaped like a resistor's body, likeliest first, and those a small network
// takes for one. Which of them is the body
// the rings decide (rings.h).
#pragma once

#include "photo/bodymap.h"

#include <opencv2/core.hpp>

#include <vector>

namespace ringcode::photo {

// A blob that may be the body, in the finding copy's pixels.
struct Blob {
    cv::RotatedRect box;
    cv::Mat mask;
    double score = 0;  // its size and shape as a body's
    bool learned = false;  // the network's region rather than the colours'
};

struct Found {
    cv::Mat work;             // the photo at the size its colours are read at
    double readScale = 1;     // work pixels per photo pixel
    double findScale = 1;     // finding-copy pixels per work pixel
    std::vector<Blob> blobs;  // none when the image is too small to hold a part
};

// With a body map, its regions are candidates too, after the ones the
// colours stand out by.
Found findParts(const cv::Mat& bgr, BodyMap* map = nullptr);

}  // namespace ringcode::photo

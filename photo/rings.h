// The rings: along each likely body's strip, the stretches that stand out
// from the body's own colour, and the rings the segmenter sees; the blob
// whose rings look most like a resistor's is the body.
#pragma once

#include "photo/finder.h"
#include "photo/segmenter.h"
#include "photo/strip.h"

#include <opencv2/core.hpp>

#include <vector>

namespace ringcode::photo {

// One ring as found along the axis: its columns in the upright strip, its
// colour (CIE Lab, L 0-100) and where its centre lies in the image.
struct RingSpan {
    int begin = 0, end = 0;  // [begin, end) in strip columns
    cv::Vec3f lab;
    float strength = 0;  // its largest colour distance from the body
    float spread = 0;    // how much its lightness varies across the axis: gold glitters
    cv::Point2d centre;
};

// The body chosen and the rings on it.
struct Seen {
    Strip upright;                         // the body turned upright
    std::vector<RingSpan> rings;           // left to right along the strip
    std::vector<SegmentedRing> segmented;  // the rings the segmenter sees, if asked
};

// The blob found that looks most like a resistor, and its rings. With a
// segmenter, a blob also counts as a body by the rings it sees there, and
// those of the body chosen are kept.
Seen findRings(const Found& found, Segmenter* segmenter = nullptr);

// Both stages at once: the body and its rings in an 8-bit BGR image.
Seen see(const cv::Mat& bgr, Segmenter* segmenter = nullptr);

// The rings that stand out from the body by at least the threshold (a
// colour distance; the first look uses a low one and keeps each ring's
// strength).
std::vector<RingSpan> ringsAt(const Strip& strip, double threshold);

// The ring over strip columns [begin, end) of a body seen: its colour, its
// glitter and where it lies (its strength left at 0).
RingSpan spanAt(const Strip& strip, int begin, int end);

}  // namespace ringcode::photo

// What the reader sees before it decides anything: the body, the colour
// along its axis and the rings that stand out from the body's own colour.
#pragma once

#include "photo/segmenter.h"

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

struct Seen {
    bool found = false;
    cv::RotatedRect body;         // in the image's pixels, width along the axis
    cv::Vec3f bodyLab;            // the body's own colour
    float bodySpread = 0;         // and the spread of its lightness
    int first = 0, last = 0;      // the body's extent in strip columns
    std::vector<cv::Vec3f> axis;  // the colour of each strip column
    std::vector<float> spread;    // the interquartile range of its lightness
    std::vector<RingSpan> rings;  // left to right along the strip
    cv::Mat strip;                // the upright body, BGR (for looking at)
    cv::Matx23d toPhoto;          // strip pixels to the photo's
    std::vector<SegmentedRing> segmented;  // the rings the segmenter sees, if asked
};

// The largest elongated blob that stands out from its surroundings, its
// colour along the axis, and the rings on it.
// With a segmenter, a blob also counts as a body by the rings it sees there,
// and those of the body chosen are kept.
Seen see(const cv::Mat& bgr, Segmenter* segmenter = nullptr);

// The rings that stand out from the body by at least the threshold (a
// colour distance; the first look uses a low one and keeps each ring's
// strength).
std::vector<RingSpan> ringsAt(const Seen& seen, double threshold);

// The ring over strip columns [begin, end) of a body seen: its colour, its
// glitter and where it lies (its strength left at 0).
RingSpan spanAt(const Seen& seen, int begin, int end);

}  // namespace ringcode::photo

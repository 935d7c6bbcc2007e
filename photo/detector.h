// Where the resistors in a photo lie, as a small network sees it: a box
// around each, several to a photo, from about 40 px long to filling the
// frame. Fitted on labelled photos by scripts/fit-detector.py and run with
// OpenCV's dnn module; the reader then finds each body within its box.
#pragma once

#include "photo/network.h"

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ringcode::photo {

struct Detection {
    cv::Rect2d box;  // in the image's pixels, upright
    double chance = 0;
};

// The parts found, likeliest first, and whether there were more than are
// read in one photo (the likeliest of them are kept).
struct Detections {
    std::vector<Detection> found;
    bool more = false;
};

// The most parts read in one photo: more than any photo of parts at the bench
// holds, and what bounds the reading's time.
inline constexpr std::size_t mostDetections = 32;

class Detector : public LoadedNetwork<Detector> {
public:
    // The network built in; none when it cannot be read.
    static std::optional<Detector> builtin();

    // The parts in an 8-bit BGR image, at most mostDetections of them;
    // BrokenNetwork when the network does not answer as fitted.
    Detections parts(const cv::Mat& bgr);

private:
    friend class LoadedNetwork<Detector>;
    using LoadedNetwork::LoadedNetwork;
};

// The likeliest boxes of a network's answer (1 × 5 × rows × columns: the
// chance of a centre per cell, the box's size as logarithms, the centre's
// place within the cell), in the input's pixels, likeliest first; apart so
// that no two overlap by half. Every one, however many.
std::vector<Detection> peaks(const cv::Mat& answer);

// The likeliest mostDetections of parts found likeliest first, and whether
// there were more.
Detections mostLikely(std::vector<Detection> found);

}  // namespace ringcode::photo

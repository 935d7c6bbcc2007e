// The rings read along a part as a text recogniser reads a word: the part's
// strip (its body and a margin, cut along the axis) and, for every few
// columns of it, the chance of each paint or of none. The network is fitted
// with CTC on every labelled set by scripts/fit-ringreader.py and run with
// OpenCV's dnn module.
#pragma once

#include "photo/colours.h"
#include "photo/network.h"

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ringcode::photo {

// Where a strip is cut: centred on the part, its axis at `angle` degrees,
// `length` pixels along it.
struct StripCut {
    cv::Point2d centre;
    double angle = 0;
    double length = 0;
};

// The strip along a part whose box is `box` and whose axis lies at `angle`:
// the chord of the box along the axis through its centre, and a margin.
StripCut stripAcross(const cv::Rect2d& box, double angle);

// The strip's pixels, as the network takes them.
cv::Mat cutStrip(const cv::Mat& bgr, const StripCut& cut);

// Where a strip's column (in the network's frames: frame f covers the
// strip's columns [f, f + 1) × its width / frame count) lies in the image.
cv::Point2d framePoint(const StripCut& cut, double frame, int frames);

// None first, then the paints in the colour code's order.
using FrameChances = std::array<float, 1 + paintCount>;

// What the network reads along a strip, frame by frame, first column first.
struct StripFrames {
    std::vector<FrameChances> chances;
    std::vector<float> onBody;  // the chance that the frame lies on the part's body
};

// The body along a strip: the longest run of frames on it, from its first
// frame's start to its last frame's end, in the image's pixels; none when no
// frame is more likely on the body than off it.
std::optional<cv::RotatedRect> bodyAlong(const StripFrames& frames, const StripCut& cut, double width);

class RingReader : public LoadedNetwork<RingReader> {
public:
    // The network built in; none when it cannot be read.
    static std::optional<RingReader> builtin();

    // What it reads along a strip cut by cutStrip; BrokenNetwork when the
    // network does not answer as fitted.
    StripFrames read(const cv::Mat& strip);

private:
    friend class LoadedNetwork<RingReader>;
    using LoadedNetwork::LoadedNetwork;
};

}  // namespace ringcode::photo

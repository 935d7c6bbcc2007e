// The rings along an upright body as a small network sees them: for each
// column, the chance that it is bare body or a ring of each paint. The
// network is fitted on ring masks by scripts/fit-segmenter.py and run with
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

// Bare body first, then the paints in the colour code's order.
using ColumnChances = std::array<float, 1 + paintCount>;

// A ring as the network sees it: a run of columns of one likeliest paint.
struct SegmentedRing {
    int begin = 0, end = 0;                // [begin, end) in strip columns
    std::array<double, paintCount> paint;  // its columns' chances, as a share of all paints
    double ring = 0;                       // the chance that it is a ring at all
};

class Segmenter : public LoadedNetwork<Segmenter> {
public:
    // The network built in; none when it cannot be read.
    static std::optional<Segmenter> builtin();

    // One entry per column of the strip (an upright body, BGR).
    std::vector<ColumnChances> columns(const cv::Mat& strip);

private:
    friend class LoadedNetwork<Segmenter>;
    using LoadedNetwork::LoadedNetwork;
};

// The runs of columns in [first, last) whose likeliest class is one paint,
// left to right; runs narrower than `narrowest` columns are specks.
std::vector<SegmentedRing> segmentedRings(const std::vector<ColumnChances>& columns, int first, int last,
                                          int narrowest);

}  // namespace ringcode::photo

// Every part in a photo, decided once: where the detector and the photo read
// whole see one, each read at the resolution it has, merged, pruned, ordered
// and counted here and nowhere else.
#pragma once

#include "photo/budget.h"
#include "photo/reader.h"

#include <opencv2/core.hpp>

#include <functional>
#include <vector>

namespace ringcode::photo {

// The same photo decoded again with a longer side of at least that many
// pixels (no larger than its own); empty when it cannot be, or when that
// would not fit the image's budget.
using Finer = std::function<cv::Mat(int side)>;

struct PhotoParts {
    // A reading a part found, numbered from 1 left to right (a column, parts
    // one above the other, top to bottom); with no part found, one reading
    // that says why.
    std::vector<PartReading> readings;
    int count = 0;      // the parts found: the numbered readings
    bool more = false;  // the detector saw more parts than are read in one photo
};

// The parts of an 8-bit BGR image, in its pixels, the image unchanged. The
// same pixels turned or mirrored give the same parts. Each reading is
// charged to the budget; a part found when it is spent is told so.
PhotoParts readParts(Reader& reader, const cv::Mat& bgr, Budget& budget, const Finer& finer = {});

}  // namespace ringcode::photo

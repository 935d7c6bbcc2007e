#include "photo/detector.h"

#include "photo/network.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ringcode::photo {
namespace {

// The network sees every photo at this size on its long side, laid at the
// top left of a square of mid grey, and answers per cell of `cell` pixels
// (scripts/fit-detector.py).
constexpr int inputSide = 512, cell = 4;

// A cell is a part's centre from this chance up: the highest that finds 95 %
// of the parts of a fold of the series folds that the measured fold never
// entered (scripts/fit-detector.py --tune); the false parts it lets through
// are mostly leads, which the reading drops.
constexpr double leastChance = 0.25;

// Two boxes that overlap by this much (intersection over union) are one part.
constexpr double sameOverlap = 0.5;

const unsigned char builtinNetwork[] = {
#include "photo/model/detector.inc"
};

double overlap(const cv::Rect2d& a, const cv::Rect2d& b) {
    const double both = (a & b).area();
    const double either = a.area() + b.area() - both;
    return either > 0 ? both / either : 0;
}

}  // namespace

std::optional<Detector> Detector::builtin() {
    return fromBytes(reinterpret_cast<const char*>(builtinNetwork), sizeof builtinNetwork);
}

std::vector<Detection> peaks(const cv::Mat& answer) {
    if (answer.dims != 4 || answer.size[0] != 1 || answer.size[1] != 5 || answer.type() != CV_32F) return {};
    const int rows = answer.size[2], cols = answer.size[3];
    const float* chance = answer.ptr<float>(0);
    const std::size_t plane = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    auto at = [&](int channel, int r, int c) {
        return chance[static_cast<std::size_t>(channel) * plane + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) +
                      static_cast<std::size_t>(c)];
    };
    std::vector<Detection> found;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const float p = at(0, r, c);
            if (!(p >= leastChance)) continue;
            // A peak is the largest of its neighbours; of equals, the first
            // in reading order.
            bool peak = true;
            for (int dr = -1; dr <= 1 && peak; ++dr)
                for (int dc = -1; dc <= 1 && peak; ++dc) {
                    const int rr = r + dr, cc = c + dc;
                    if ((dr == 0 && dc == 0) || rr < 0 || cc < 0 || rr >= rows || cc >= cols) continue;
                    const float q = at(0, rr, cc);
                    const bool before = dr < 0 || (dr == 0 && dc < 0);
                    if (q > p || (q == p && before)) peak = false;
                }
            if (!peak) continue;
            // Sizes beyond the input are no part: the logarithms are clamped
            // before they are raised.
            const double most = std::log(4.0 * inputSide);
            const double w = std::exp(std::clamp(static_cast<double>(at(1, r, c)), 0.0, most));
            const double h = std::exp(std::clamp(static_cast<double>(at(2, r, c)), 0.0, most));
            const double x = (c + std::clamp(static_cast<double>(at(3, r, c)), 0.0, 1.0)) * cell;
            const double y = (r + std::clamp(static_cast<double>(at(4, r, c)), 0.0, 1.0)) * cell;
            found.push_back({cv::Rect2d(x - w / 2, y - h / 2, w, h), p});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Detection& a, const Detection& b) { return a.chance > b.chance; });
    std::vector<Detection> kept;
    for (const Detection& d : found) {
        if (std::none_of(kept.begin(), kept.end(), [&](const Detection& k) { return overlap(k.box, d.box) >= sameOverlap; }))
            kept.push_back(d);
    }
    return kept;
}

Detections Detector::parts(const cv::Mat& bgr) {
    if (bgr.empty() || bgr.type() != CV_8UC3) return {};
    constexpr int cells = inputSide / cell;
    const SquareAnswer seen = answerOnSquare(net_, bgr, inputSide, "the part detector", {1, 5, cells, cells});
    // Back to the image's pixels; what lies on the grey beyond it is none.
    const cv::Rect2d image(0, 0, bgr.cols, bgr.rows);
    std::vector<Detection> found;
    for (Detection& d : peaks(seen.answer)) {
        const double scale = seen.scale;
        d.box = cv::Rect2d(d.box.x / scale, d.box.y / scale, d.box.width / scale, d.box.height / scale) & image;
        if (d.box.area() > 0) found.push_back(d);
    }
    return mostLikely(std::move(found));
}

Detections mostLikely(std::vector<Detection> found) {
    Detections out;
    out.more = found.size() > mostDetections;
    if (out.more) found.resize(mostDetections);
    out.found = std::move(found);
    return out;
}

}  // namespace ringcode::photo

#include "photo/bodymap.h"

#include "photo/network.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ringcode::photo {
namespace {

// The network sees every photo at this size on its long side, laid at the top
// left of a square of mid grey, and answers per cell of `cell` pixels
// (scripts/fit-finder.py).
constexpr int inputSide = 128, cell = 4;

const unsigned char builtinNetwork[] = {
#include "photo/model/finder.inc"
};

}  // namespace

std::optional<BodyMap> BodyMap::builtin() {
    return fromBytes(reinterpret_cast<const char*>(builtinNetwork), sizeof builtinNetwork);
}

cv::Mat BodyMap::chances(const cv::Mat& bgr) {
    if (bgr.empty() || bgr.type() != CV_8UC3) return {};
    constexpr int cells = inputSide / cell;
    SquareAnswer seen = answerOnSquare(net_, bgr, inputSide, "the part finder", {1, 1, cells, cells});
    cv::Mat& logits = seen.answer;  // 1 x 1 x side/cell x side/cell
    const int w = seen.laid.width, h = seen.laid.height;
    cv::Mat map(cells, cells, CV_32F, logits.ptr<float>());
    cv::Mat chance;
    cv::exp(-map, chance);
    chance = 1 / (1 + chance);
    const int cw = std::min(cells, (w + cell - 1) / cell), ch = std::min(cells, (h + cell - 1) / cell);
    cv::Mat out;
    cv::resize(chance(cv::Rect(0, 0, cw, ch)), out, bgr.size(), 0, 0, cv::INTER_LINEAR);
    return out;
}

}  // namespace ringcode::photo

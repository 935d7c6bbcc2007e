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

std::optional<BodyMap> BodyMap::fromFile(const std::string& path) {
    std::optional<cv::dnn::Net> net = onnxNetworkFile(path);
    if (!net) return std::nullopt;
    return BodyMap(std::move(*net));
}

std::optional<BodyMap> BodyMap::fromBytes(const char* bytes, std::size_t size) {
    std::optional<cv::dnn::Net> net = onnxNetwork(bytes, size);
    if (!net) return std::nullopt;
    return BodyMap(std::move(*net));
}

cv::Mat BodyMap::chances(const cv::Mat& bgr) {
    if (bgr.empty() || bgr.type() != CV_8UC3) return {};
    const double scale = static_cast<double>(inputSide) / std::max(bgr.cols, bgr.rows);
    const int w = std::clamp(static_cast<int>(std::lround(bgr.cols * scale)), 1, inputSide);
    const int h = std::clamp(static_cast<int>(std::lround(bgr.rows * scale)), 1, inputSide);
    cv::Mat canvas(inputSide, inputSide, CV_8UC3, cv::Scalar::all(128));
    cv::resize(bgr, canvas(cv::Rect(0, 0, w, h)), cv::Size(w, h), 0, 0, cv::INTER_AREA);
    cv::Mat logits;
    try {
        // (pixel - 127.5) / 255: BGR in [-0.5, 0.5], as the network was fitted
        net_.setInput(cv::dnn::blobFromImage(canvas, 1 / 255.0, cv::Size(), cv::Scalar::all(127.5), false, false));
        logits = net_.forward();  // 1 x 1 x side/cell x side/cell
    } catch (const cv::Exception&) {
        return {};
    }
    constexpr int cells = inputSide / cell;
    if (logits.dims != 4 || logits.size[0] != 1 || logits.size[1] != 1 || logits.size[2] != cells ||
        logits.size[3] != cells)
        return {};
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

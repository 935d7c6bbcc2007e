#include "photo/ringreader.h"

#include "photo/network.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace ringcode::photo {
namespace {

// The strip as the network was fitted on it (scripts/photofit/ringstrip.py):
// this size, and across the axis this share of its length, a body being
// about a third as wide as it is long.
constexpr int stripHeight = 32, stripWidth = 192;
constexpr double across = 0.4;
// Cut from the image made smaller first when the strip would sample it
// coarser than this, so that rings of a large photo are averaged, not
// skipped.
constexpr double coarsest = 1.5;
// The strip runs this much past the part's box along the axis, so that its
// ends show (scripts/photofit/ringsamples.py).
constexpr double lengthen = 1.15;
// The shortest strip cut: a box of a few pixels has no rings to read.
constexpr double shortest = 8;
constexpr int frameCount = stripWidth / 4;

const unsigned char builtinNetwork[] = {
#include "photo/model/ringreader.inc"
};

}  // namespace

StripCut stripAcross(const cv::Rect2d& box, double angle) {
    const double t = angle * std::numbers::pi / 180;
    const double c = std::abs(std::cos(t)), s = std::abs(std::sin(t));
    const double inf = std::numeric_limits<double>::infinity();
    const double chord = std::min(c > 1e-6 ? box.width / c : inf, s > 1e-6 ? box.height / s : inf);
    return {{box.x + box.width / 2, box.y + box.height / 2}, angle, chord * lengthen};
}

cv::Mat cutStrip(const cv::Mat& bgr, const StripCut& cut) {
    cv::Mat image = bgr;
    cv::Point2d centre = cut.centre;
    double length = std::max(cut.length, shortest);
    double step = length / stripWidth;
    if (step > coarsest) {
        const double f = coarsest / step;
        const cv::Size smaller(std::max(1, static_cast<int>(std::lround(bgr.cols * f))),
                               std::max(1, static_cast<int>(std::lround(bgr.rows * f))));
        cv::resize(bgr, image, smaller, 0, 0, cv::INTER_AREA);
        const double fx = static_cast<double>(smaller.width) / bgr.cols, fy = static_cast<double>(smaller.height) / bgr.rows;
        centre = {(centre.x + 0.5) * fx - 0.5, (centre.y + 0.5) * fy - 0.5};
        length *= (fx + fy) / 2;
        step = length / stripWidth;
    }
    const double rise = length * across / stripHeight;
    const double t = cut.angle * std::numbers::pi / 180;
    const double c = std::cos(t), s = std::sin(t);
    // strip pixel (u, v) -> image, the centre of pixel u at u + 0.5
    cv::Matx23d m(step * c, -rise * s, 0, step * s, rise * c, 0);
    m(0, 2) = centre.x - m(0, 0) * stripWidth / 2 - m(0, 1) * stripHeight / 2 + (m(0, 0) + m(0, 1)) / 2;
    m(1, 2) = centre.y - m(1, 0) * stripWidth / 2 - m(1, 1) * stripHeight / 2 + (m(1, 0) + m(1, 1)) / 2;
    cv::Mat strip;
    cv::warpAffine(image, strip, m, cv::Size(stripWidth, stripHeight), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    return strip;
}

cv::Point2d framePoint(const StripCut& cut, double frame, int frames) {
    const double along = (frame / frames - 0.5) * cut.length;
    const double t = cut.angle * std::numbers::pi / 180;
    return cut.centre + along * cv::Point2d(std::cos(t), std::sin(t));
}

std::optional<RingReader> RingReader::builtin() {
    return fromBytes(reinterpret_cast<const char*>(builtinNetwork), sizeof builtinNetwork);
}

StripFrames RingReader::read(const cv::Mat& strip) {
    constexpr int classes = static_cast<int>(std::tuple_size_v<FrameChances>);
    // BGR in [0, 1], as the network was fitted; it answers each class's log
    // chance, then the log odds of the body
    const cv::Mat answer = answerOf(net_, cv::dnn::blobFromImage(strip, 1 / 255.0, cv::Size(), cv::Scalar(), false, false),
                                    "the ring reader", {1, classes + 1, frameCount});
    StripFrames out;
    out.chances.resize(frameCount);
    const float* data = answer.ptr<float>();
    for (int f = 0; f < frameCount; ++f) {
        for (int c = 0; c < classes; ++c)
            out.chances[static_cast<std::size_t>(f)][static_cast<std::size_t>(c)] = std::exp(data[c * frameCount + f]);
        out.onBody.push_back(1 / (1 + std::exp(-data[classes * frameCount + f])));
    }
    return out;
}

std::optional<cv::RotatedRect> bodyAlong(const StripFrames& frames, const StripCut& cut, double width) {
    const int count = static_cast<int>(frames.onBody.size());
    int bestFrom = 0, bestTo = 0;
    for (int f = 0; f < count;) {
        if (frames.onBody[static_cast<std::size_t>(f)] <= 0.5F) {
            ++f;
            continue;
        }
        const int from = f;
        while (f < count && frames.onBody[static_cast<std::size_t>(f)] > 0.5F) ++f;
        if (f - from > bestTo - bestFrom) bestFrom = from, bestTo = f;
    }
    if (bestTo == bestFrom) return std::nullopt;
    const cv::Point2d a = framePoint(cut, bestFrom, count), b = framePoint(cut, bestTo, count);
    const double length = cv::norm(b - a);
    return cv::RotatedRect(cv::Point2f((a + b) * 0.5), cv::Size2f(static_cast<float>(length), static_cast<float>(width)),
                           static_cast<float>(cut.angle));
}

}  // namespace ringcode::photo

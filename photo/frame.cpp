#include "photo/frame.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace ringcode::photo {
namespace {

// How far the brightness leans right of the middle and below it: every turn
// and mirror only swaps these or changes their signs, exactly, in integers.
struct Lean {
    std::int64_t x = 0, y = 0;
};

Lean leanOf(const cv::Mat& bgr) {
    std::vector<std::int64_t> columns(static_cast<std::size_t>(bgr.cols), 0);
    Lean lean;
    for (int y = 0; y < bgr.rows; ++y) {
        const auto* p = bgr.ptr<cv::Vec3b>(y);
        std::int64_t row = 0;
        for (int x = 0; x < bgr.cols; ++x) {
            const int v = p[x][0] + p[x][1] + p[x][2];
            row += v;
            columns[static_cast<std::size_t>(x)] += v;
        }
        lean.y += (2 * y - (bgr.rows - 1)) * row;
    }
    for (int x = 0; x < bgr.cols; ++x) lean.x += (2 * x - (bgr.cols - 1)) * columns[static_cast<std::size_t>(x)];
    return lean;
}

}  // namespace

Frame canonicalFrame(const cv::Mat& bgr) {
    Frame frame;
    if (bgr.empty() || bgr.type() != CV_8UC3) {
        frame.bgr = bgr;
        return frame;
    }
    const Lean lean = leanOf(bgr);
    // landscape; a square photo turned so that it leans more across than down
    frame.transposed = bgr.rows > bgr.cols || (bgr.rows == bgr.cols && std::abs(lean.y) > std::abs(lean.x));
    const std::int64_t across = frame.transposed ? lean.y : lean.x, down = frame.transposed ? lean.x : lean.y;
    frame.flipX = across < 0;
    frame.flipY = down < 0;
    frame.bgr = frame.turnedLike(bgr);
    return frame;
}

cv::Mat Frame::turnedLike(const cv::Mat& other) const {
    // Never the caller's pixels as the destination: OpenCV transposes a
    // square image in place.
    cv::Mat turned;
    if (transposed)
        cv::transpose(other, turned);
    else
        turned = other;
    if (flipX || flipY) {
        cv::Mat flipped;
        cv::flip(turned, flipped, flipX && flipY ? -1 : flipX ? 1 : 0);
        turned = flipped;
    }
    return turned;
}

cv::Point2d Frame::toPhoto(cv::Point2d p) const {
    if (flipX) p.x = bgr.cols - 1 - p.x;
    if (flipY) p.y = bgr.rows - 1 - p.y;
    return transposed ? cv::Point2d(p.y, p.x) : p;
}

cv::Rect2d Frame::boxFromPhoto(const cv::Rect2d& box) const {
    cv::Rect2d out = transposed ? cv::Rect2d(box.y, box.x, box.height, box.width) : box;
    if (flipX) out.x = bgr.cols - out.x - out.width;
    if (flipY) out.y = bgr.rows - out.y - out.height;
    return out;
}

double Frame::angleToPhoto(double degrees) const {
    const double a = degrees * std::numbers::pi / 180;
    double dx = std::cos(a), dy = std::sin(a);
    if (flipX) dx = -dx;
    if (flipY) dy = -dy;
    if (transposed) std::swap(dx, dy);
    return std::atan2(dy, dx) * 180 / std::numbers::pi;
}

}  // namespace ringcode::photo

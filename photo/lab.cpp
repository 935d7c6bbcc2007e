#include "photo/lab.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace ringcode::photo {

// OpenCV's own conversion builds large tables on its first call, a tenth of
// a second or more.
cv::Mat labOf(const cv::Mat& bgr) {
    std::array<float, 256> linear{};
    for (std::size_t i = 0; i < linear.size(); ++i) {
        const double v = static_cast<double>(i) / 255;
        linear[i] = static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    // the cube root from a table: the per-pixel call dominated the reading's time
    constexpr int steps = 4096;
    constexpr float top = 1.2f;
    std::array<float, steps + 2> root{};
    for (std::size_t i = 0; i < root.size(); ++i) root[i] = std::cbrt(static_cast<float>(i) * top / steps);
    const auto f = [&](float t) {
        if (t <= 0.008856f) return 7.787f * t + 16.0f / 116;
        const float at = std::min(t, top) * (steps / top);
        const auto i = static_cast<std::size_t>(at);
        const float part = at - static_cast<float>(i);
        return root[i] + (root[i + 1] - root[i]) * part;
    };
    cv::Mat lab(bgr.size(), CV_32FC3);
    for (int y = 0; y < bgr.rows; ++y) {
        const auto* p = bgr.ptr<cv::Vec3b>(y);
        auto* q = lab.ptr<cv::Vec3f>(y);
        for (int x = 0; x < bgr.cols; ++x) {
            const float b = linear[p[x][0]], g = linear[p[x][1]], r = linear[p[x][2]];
            const float fx = f((0.412453f * r + 0.357580f * g + 0.180423f * b) / 0.950456f);
            const float yy = 0.212671f * r + 0.715160f * g + 0.072169f * b;
            const float fy = f(yy);
            const float fz = f((0.019334f * r + 0.119193f * g + 0.950227f * b) / 1.088754f);
            q[x] = {yy > 0.008856f ? 116 * fy - 16 : 903.3f * yy, 500 * (fx - fy), 200 * (fy - fz)};
        }
    }
    return lab;
}

// Lightness counts this much against a and b in a colour distance (cf73fc7,
// the first reader, measured by bench/photo/measure.py on rig/ and closeup/
// folds; its history says no more of how it was chosen).
constexpr float lightnessWeight = 0.8f;

float labDistance(const cv::Vec3f& a, const cv::Vec3f& b) {
    const float dl = (a[0] - b[0]) * lightnessWeight, da = a[1] - b[1], db = a[2] - b[2];
    return std::sqrt(dl * dl + da * da + db * db);
}

float median(std::vector<float>& v) {
    if (v.empty()) return 0;
    auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

}  // namespace ringcode::photo

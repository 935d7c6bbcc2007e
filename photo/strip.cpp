#include "photo/strip.h"

#include "photo/lab.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace ringcode::photo {
namespace {

// The tuned numbers, all from the first reader (cf73fc7, measured by
// bench/photo/measure.py on rig/ and closeup/ folds); its history says no
// more of how each was chosen.

// The strip runs this much longer than the blob, and is never shorter or
// narrower than this.
constexpr double stripMargin = 1.08;
constexpr int shortestStrip = 8, narrowestStrip = 6;
// The colour along the axis is read over this share of the width either side
// of the middle.
constexpr double middleRows = 0.22;
// A body shorter than this many columns is no body.
constexpr int shortestBody = 16;
// The body's colour: the one most of about this many columns come within the
// first distance of; the columns within the second make it.
constexpr int bodySamples = 150;
constexpr float sameColour = 6, bodyColour = 8;

}  // namespace

Strip upright(const Found& found, const Blob& blob) {
    const cv::Mat& work = found.work;
    const double readScale = found.readScale, findScale = found.findScale;
    Strip seen;
    // the body upright: its axis along the strip's rows
    cv::RotatedRect box = blob.box;
    float angle = box.angle;
    cv::Size2f size = box.size;
    if (size.width < size.height) {
        std::swap(size.width, size.height);
        angle += 90;
    }
    const double up = 1 / findScale;
    const cv::Point2f centre(static_cast<float>(box.center.x * up), static_cast<float>(box.center.y * up));
    const int length = std::max(shortestStrip, static_cast<int>(std::lround(size.width * up * stripMargin)));
    const int width = std::max(narrowestStrip, static_cast<int>(std::lround(size.height * up)));
    cv::Mat rotation = cv::getRotationMatrix2D(centre, angle, 1.0);
    rotation.at<double>(0, 2) += length / 2.0 - centre.x;
    rotation.at<double>(1, 2) += width / 2.0 - centre.y;
    cv::warpAffine(work, seen.strip, rotation, cv::Size(length, width), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    cv::Mat bigMask, stripMask;
    cv::resize(blob.mask, bigMask, work.size(), 0, 0, cv::INTER_NEAREST);
    cv::warpAffine(bigMask, stripMask, rotation, cv::Size(length, width), cv::INTER_NEAREST, cv::BORDER_CONSTANT);
    const cv::Mat lab = labOf(seen.strip);

    // the colour along the axis: the median across the middle rows, so that a
    // glare streak or a shadowed edge does not decide it
    const int half = std::max(1, static_cast<int>(width * middleRows));
    const int top = width / 2 - half, bottom = width / 2 + half;
    seen.axis.resize(static_cast<std::size_t>(length));
    seen.spread.resize(static_cast<std::size_t>(length));
    std::vector<int> covered(static_cast<std::size_t>(length), 0);
    std::vector<float> ch[3];
    for (int x = 0; x < length; ++x) {
        for (auto& c : ch) c.clear();
        for (int y = top; y <= bottom; ++y) {
            const auto& p = lab.at<cv::Vec3f>(y, x);
            for (int c = 0; c < 3; ++c) ch[c].push_back(p[c]);
            if (stripMask.at<unsigned char>(y, x)) ++covered[static_cast<std::size_t>(x)];
        }
        for (int c = 0; c < 3; ++c) seen.axis[static_cast<std::size_t>(x)][c] = median(ch[c]);
        std::sort(ch[0].begin(), ch[0].end());
        seen.spread[static_cast<std::size_t>(x)] = ch[0][ch[0].size() * 3 / 4] - ch[0][ch[0].size() / 4];
    }
    const int rows = bottom - top + 1;
    seen.first = 0;
    seen.last = length;
    while (seen.first < length && covered[static_cast<std::size_t>(seen.first)] * 2 < rows) ++seen.first;
    while (seen.last > seen.first && covered[static_cast<std::size_t>(seen.last - 1)] * 2 < rows) --seen.last;
    if (seen.last - seen.first < shortestBody) return seen;

    // the body's own colour: the colour most columns share
    const int n = seen.last - seen.first;
    int bestColumn = seen.first, bestCount = -1;
    const int step = std::max(1, n / bodySamples);
    for (int x = seen.first; x < seen.last; x += step) {
        int count = 0;
        for (int z = seen.first; z < seen.last; z += step)
            if (labDistance(seen.axis[static_cast<std::size_t>(x)], seen.axis[static_cast<std::size_t>(z)]) < sameColour)
                ++count;
        if (count > bestCount) {
            bestCount = count;
            bestColumn = x;
        }
    }
    for (auto& c : ch) c.clear();
    std::vector<float> spreads;
    for (int z = seen.first; z < seen.last; ++z)
        if (labDistance(seen.axis[static_cast<std::size_t>(bestColumn)], seen.axis[static_cast<std::size_t>(z)]) <
            bodyColour) {
            for (int c = 0; c < 3; ++c) ch[c].push_back(seen.axis[static_cast<std::size_t>(z)][c]);
            spreads.push_back(seen.spread[static_cast<std::size_t>(z)]);
        }
    for (int c = 0; c < 3; ++c) seen.bodyLab[c] = median(ch[c]);
    seen.bodySpread = median(spreads);

    const double toPhoto = 1 / readScale;
    seen.body = cv::RotatedRect(cv::Point2f(static_cast<float>(centre.x * toPhoto), static_cast<float>(centre.y * toPhoto)),
                                cv::Size2f(static_cast<float>(size.width * up * toPhoto), static_cast<float>(size.height * up * toPhoto)),
                                angle);
    cv::Mat back;
    cv::invertAffineTransform(rotation, back);
    seen.toPhoto = cv::Matx23d(back.ptr<double>()) * toPhoto;
    seen.found = true;
    return seen;
}

}  // namespace ringcode::photo

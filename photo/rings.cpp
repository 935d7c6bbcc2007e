#include "photo/rings.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace ringcode::photo {
namespace {

// Sizes the method works at: the body is found on a small copy, its colours
// read on a larger one. Neither depends on the camera's resolution.
constexpr double findSide = 400;
constexpr double readSide = 800;

cv::Mat scaledTo(const cv::Mat& image, double side, double& scale) {
    scale = std::min(1.0, side / std::max(image.cols, image.rows));
    if (scale >= 1.0) return image;
    cv::Mat out;
    cv::resize(image, out, cv::Size(), scale, scale, cv::INTER_AREA);
    return out;
}

// CIE Lab (D65, L 0-100) of 8-bit sRGB pixels. OpenCV's own conversion
// builds large tables on its first call, a tenth of a second or more.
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

float median(std::vector<float>& v) {
    if (v.empty()) return 0;
    auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// How far each pixel lies from the background: the colours that cover a good
// share of the photo, each with its own spread, so that a plain paper makes a
// faint body stand out and a textured one does not make noise a body.
cv::Mat backgroundDistance(const cv::Mat& lab) {
    cv::Mat tiny;
    cv::resize(lab, tiny, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
    cv::Mat samples = tiny.reshape(1, tiny.rows * tiny.cols);
    constexpr int k = 4;
    cv::Mat labels, centres;
    cv::setRNGSeed(1);
    cv::kmeans(samples, k, labels, cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 20, 0.5),
               2, cv::KMEANS_PP_CENTERS, centres);
    std::vector<std::vector<cv::Vec3f>> members(k);
    for (int i = 0; i < samples.rows; ++i)
        members[static_cast<std::size_t>(labels.at<int>(i))].push_back(samples.at<cv::Vec3f>(i));
    std::size_t largest = 0;
    for (std::size_t c = 1; c < members.size(); ++c)
        if (members[c].size() > members[largest].size()) largest = c;
    struct Model {
        cv::Vec3f centre, spread;
    };
    std::vector<Model> models;
    const float floors[3] = {3.0f, 1.5f, 1.5f};
    for (std::size_t c = 0; c < members.size(); ++c) {
        const auto share = static_cast<double>(members[c].size()) / samples.rows;
        if (share < 0.3 && c != largest) continue;
        Model m;
        std::vector<float> v;
        for (int ch = 0; ch < 3; ++ch) {
            v.clear();
            for (const auto& p : members[c]) v.push_back(p[ch]);
            m.centre[ch] = median(v);
            for (auto& x : v) x = std::abs(x - m.centre[ch]);
            auto q = v.begin() + static_cast<std::ptrdiff_t>(v.size() * 3 / 4);
            std::nth_element(v.begin(), q, v.end());
            m.spread[ch] = std::max(floors[ch], (q == v.end() ? 0.0f : *q) * 1.5f);
        }
        models.push_back(m);
    }
    cv::Mat dist(lab.size(), CV_32F);
    for (int y = 0; y < lab.rows; ++y) {
        const auto* p = lab.ptr<cv::Vec3f>(y);
        auto* d = dist.ptr<float>(y);
        for (int x = 0; x < lab.cols; ++x) {
            float best = 1e9f;
            for (const auto& m : models) {
                float s = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    const float z = (p[x][ch] - m.centre[ch]) / m.spread[ch];
                    s += z * z;
                }
                best = std::min(best, s);
            }
            d[x] = std::sqrt(best);
        }
    }
    return dist;
}

// How far each pixel lies from its neighbourhood's usual colour (a median
// over a window wider than any body): for busy backgrounds, foil and wood,
// where no one colour is the background.
cv::Mat localDistance(const cv::Mat& small, const cv::Mat& lab) {
    cv::Mat half, background;
    cv::resize(small, half, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    const int window = (static_cast<int>(std::min(half.cols, half.rows) * 0.6)) | 1;
    cv::medianBlur(half, background, std::max(3, window));
    cv::resize(background, background, small.size(), 0, 0, cv::INTER_LINEAR);
    const cv::Mat around = labOf(background);
    cv::Mat dist(lab.size(), CV_32F);
    for (int y = 0; y < lab.rows; ++y) {
        const auto* p = lab.ptr<cv::Vec3f>(y);
        const auto* q = around.ptr<cv::Vec3f>(y);
        auto* d = dist.ptr<float>(y);
        for (int x = 0; x < lab.cols; ++x) {
            const cv::Vec3f v = p[x] - q[x];
            d[x] = std::sqrt(0.3f * v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        }
    }
    return dist;
}

cv::Mat disc(int radius) {
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1));
}

struct Blob {
    cv::RotatedRect box;
    cv::Mat mask;
    double score = 0;
};

// The body among the blobs: the leads and paper lines are thinner than it, so
// an opening scaled to each blob's own thickness strips them off.
void addBlobs(const cv::Mat& dist, double threshold, std::vector<Blob>& blobs) {
    const cv::Mat& lab = dist;
    cv::Mat mask = dist > threshold;
    const int side = std::min(lab.cols, lab.rows);
    const int r = std::max(1, static_cast<int>(std::lround(side * 0.012)));
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN, disc(r));
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, disc(r), cv::Point(-1, -1), 2);
    cv::Mat components, stats, centroids;
    const int n = cv::connectedComponentsWithStats(mask, components, stats, centroids, 8, CV_32S);
    const double minArea = 0.002 * lab.cols * lab.rows;
    for (int i = 1; i < n; ++i) {
        if (stats.at<int>(i, cv::CC_STAT_AREA) < minArea) continue;
        if (stats.at<int>(i, cv::CC_STAT_AREA) > 0.5 * lab.cols * lab.rows) continue;  // the background itself
        cv::Mat blob = components == i;
        cv::Mat inside;
        cv::distanceTransform(blob, inside, cv::DIST_L2, 3);
        double thickness = 0;
        cv::minMaxLoc(inside, nullptr, &thickness);
        // (a blob with no background around it has no finite thickness)
        const int cut = static_cast<int>(std::lround(std::min(thickness, side / 8.0) * 0.5));
        if (cut >= 1) cv::morphologyEx(blob, blob, cv::MORPH_OPEN, disc(cut));
        // the largest piece left
        cv::Mat parts, partStats, partCentres;
        const int m = cv::connectedComponentsWithStats(blob, parts, partStats, partCentres, 8, CV_32S);
        int biggest = 0;
        for (int j = 1; j < m; ++j)
            if (biggest == 0 || partStats.at<int>(j, cv::CC_STAT_AREA) > partStats.at<int>(biggest, cv::CC_STAT_AREA))
                biggest = j;
        if (biggest == 0) continue;
        const double area = partStats.at<int>(biggest, cv::CC_STAT_AREA);
        if (area < minArea) continue;
        blob = parts == biggest;
        std::vector<cv::Point> points;
        cv::findNonZero(blob, points);
        const cv::RotatedRect box = cv::minAreaRect(points);
        const double length = std::max(box.size.width, box.size.height);
        const double width = std::max(1.0f, std::min(box.size.width, box.size.height));
        const double aspect = length / width;
        const double fill = area / (box.size.width * box.size.height + 1);
        const int x = partStats.at<int>(biggest, cv::CC_STAT_LEFT), y = partStats.at<int>(biggest, cv::CC_STAT_TOP);
        const int w = partStats.at<int>(biggest, cv::CC_STAT_WIDTH), h = partStats.at<int>(biggest, cv::CC_STAT_HEIGHT);
        const bool touches = x == 0 || y == 0 || x + w == lab.cols || y + h == lab.rows;
        double score = area * fill;
        if (aspect < 1.5 || aspect > 8) score *= 0.1;
        if (touches) score *= 0.05;
        if (score > 0) blobs.push_back({box, blob, score});
    }
}

// The likeliest blobs for a body, best first: found at two strengths of
// difference from the background, since a faint body and a busy background
// call for different ones.
std::vector<Blob> bodyCandidates(const cv::Mat& small) {
    const cv::Mat lab = labOf(small);
    const cv::Mat dist = backgroundDistance(lab);
    const cv::Mat local = localDistance(small, lab);
    std::vector<Blob> blobs;
    for (const auto& [map, threshold] : {std::pair{&dist, 5.0}, std::pair{&dist, 9.0}, std::pair{&local, 15.0}}) {
        std::vector<Blob> some;
        addBlobs(*map, threshold, some);
        std::sort(some.begin(), some.end(), [](const Blob& a, const Blob& b) { return a.score > b.score; });
        if (some.size() > 3) some.resize(3);
        blobs.insert(blobs.end(), some.begin(), some.end());
    }
    return blobs;
}

float distance(const cv::Vec3f& a, const cv::Vec3f& b) {
    const float dl = (a[0] - b[0]) * 0.8f, da = a[1] - b[1], db = a[2] - b[2];
    return std::sqrt(dl * dl + da * da + db * db);
}

}  // namespace

RingSpan spanAt(const Seen& seen, int b, int e) {
    auto at = [](const auto& v, int i) -> decltype(auto) { return v[static_cast<std::size_t>(i)]; };
    RingSpan ring;
    ring.begin = b;
    ring.end = e;
    // the ring's own colour from its core, away from its blurred edges
    const int trim = (e - b) >= 5 ? 1 : 0;
    std::vector<float> ch[3];
    for (int x = b + trim; x < e - trim; ++x)
        for (int c = 0; c < 3; ++c) ch[c].push_back(at(seen.axis, x)[c]);
    for (int c = 0; c < 3; ++c) ring.lab[c] = median(ch[c]);
    std::vector<float> spreads(seen.spread.begin() + b + trim, seen.spread.begin() + e - trim);
    ring.spread = median(spreads);
    const cv::Vec3d mid((b + e) / 2.0, seen.strip.rows / 2.0, 1.0);
    const cv::Vec2d centre = seen.toPhoto * mid;
    ring.centre = {centre[0], centre[1]};
    return ring;
}

std::vector<RingSpan> ringsAt(const Seen& seen, double threshold) {
    std::vector<RingSpan> rings;
    const int n = static_cast<int>(seen.axis.size());
    if (n == 0 || seen.last <= seen.first) return rings;
    const int length = seen.last - seen.first;
    auto at = [](const auto& v, int i) -> decltype(auto) { return v[static_cast<std::size_t>(i)]; };
    std::vector<float> d(static_cast<std::size_t>(n), 0.0f);
    for (int x = 0; x < n; ++x) d[static_cast<std::size_t>(x)] = distance(at(seen.axis, x), seen.bodyLab);
    std::vector<float> smooth(d);
    for (int x = 1; x + 1 < n; ++x) smooth[static_cast<std::size_t>(x)] = (at(d, x - 1) + at(d, x) + at(d, x + 1)) / 3;
    // a ring is a run above the lower threshold that rises above the upper
    // one somewhere: faint edges stay with their ring, noise stays out
    const double low = threshold * 0.6;
    const int from = seen.first + std::max(1, length / 40), to = seen.last - std::max(1, length / 40);
    const int minWidth = std::max(2, length / 80), maxGap = std::max(1, length / 120);
    std::vector<std::pair<int, int>> runs;
    for (int x = from; x < to; ++x) {
        if (at(smooth, x) <= low) continue;
        int end = x;
        while (end < to && at(smooth, end) > low) ++end;
        if (!runs.empty() && x - runs.back().second <= maxGap)
            runs.back().second = end;
        else
            runs.emplace_back(x, end);
        x = end;
    }
    for (const auto& [b, e] : runs) {
        if (e - b < minWidth || e - b > length / 4) continue;  // noise, or shading rather than paint
        float strength = 0;
        for (int x = b; x < e; ++x) strength = std::max(strength, at(smooth, x));
        if (strength < threshold) continue;
        RingSpan ring = spanAt(seen, b, e);
        ring.strength = strength;
        rings.push_back(ring);
    }
    return rings;
}

namespace {

// One blob looked at as a body: upright, its colour along the axis, its rings.
Seen examine(const cv::Mat& work, const Blob& blob, double readScale, double findScale) {
    Seen seen;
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
    const int length = std::max(8, static_cast<int>(std::lround(size.width * up * 1.08)));
    const int width = std::max(6, static_cast<int>(std::lround(size.height * up)));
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
    const int half = std::max(1, static_cast<int>(width * 0.22));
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
    if (seen.last - seen.first < 16) return seen;

    // the body's own colour: the colour most columns share
    const int n = seen.last - seen.first;
    int bestColumn = seen.first, bestCount = -1;
    const int step = std::max(1, n / 150);
    for (int x = seen.first; x < seen.last; x += step) {
        int count = 0;
        for (int z = seen.first; z < seen.last; z += step)
            if (distance(seen.axis[static_cast<std::size_t>(x)], seen.axis[static_cast<std::size_t>(z)]) < 6) ++count;
        if (count > bestCount) {
            bestCount = count;
            bestColumn = x;
        }
    }
    for (auto& c : ch) c.clear();
    std::vector<float> spreads;
    for (int z = seen.first; z < seen.last; ++z)
        if (distance(seen.axis[static_cast<std::size_t>(bestColumn)], seen.axis[static_cast<std::size_t>(z)]) < 8) {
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
    seen.rings = ringsAt(seen, 6.0);
    return seen;
}

double ringCountLikeness(std::size_t n) {
    return n >= 4 && n <= 6 ? 1.0 : n == 3 || n == 7 ? 0.3 : 0.03;
}

// How much a blob looks like a resistor once examined: four to six rings on a
// body of one colour.
double likeness(const Seen& seen) {
    if (!seen.found) return 0;
    const double rings = ringCountLikeness(seen.rings.size());
    int painted = 0;
    for (const auto& r : seen.rings) painted += r.end - r.begin;
    const double share = static_cast<double>(painted) / std::max(1, seen.last - seen.first);
    return rings * (share < 0.7 ? 1.0 : 0.2);
}

}  // namespace

Seen see(const cv::Mat& bgr, Segmenter* segmenter) {
    if (bgr.empty() || bgr.type() != CV_8UC3 || bgr.cols < 32 || bgr.rows < 32) return {};
    double readScale = 1, findScale = 1;
    const cv::Mat work = scaledTo(bgr, readSide, readScale);
    const cv::Mat small = scaledTo(work, findSide, findScale);
    const std::vector<Blob> blobs = bodyCandidates(small);
    Seen best;
    double bestScore = 0;
    double topBlob = 0;
    for (const auto& b : blobs) topBlob = std::max(topBlob, b.score);
    std::vector<cv::RotatedRect> looked;
    for (const auto& blob : blobs) {
        // the same blob found at another threshold is not looked at twice
        const auto same = [&](const cv::RotatedRect& r) {
            const double reach = 0.1 * std::max(r.size.width, r.size.height);
            return std::hypot(r.center.x - blob.box.center.x, r.center.y - blob.box.center.y) < reach &&
                   std::abs(r.size.area() - blob.box.size.area()) < 0.15 * r.size.area();
        };
        if (std::any_of(looked.begin(), looked.end(), same)) continue;
        looked.push_back(blob.box);
        Seen seen = examine(work, blob, readScale, findScale);
        double like = likeness(seen);
        if (segmenter && seen.found) {
            // a ring is at least a hundredth of the body long; narrower runs are specks
            seen.segmented = segmentedRings(segmenter->columns(seen.strip), seen.first, seen.last,
                                            std::max(2, (seen.last - seen.first) / 100));
            like = std::max(like, ringCountLikeness(seen.segmented.size()));
        }
        // the blob's own size and shape count, but less than its rings
        const double score = like * std::sqrt(blob.score / topBlob);
        if (score > bestScore) {
            bestScore = score;
            best = std::move(seen);
        }
    }
    // too few rings for a part: faint ones (gold on a pale body) may be there
    if (best.found && best.rings.size() < 4) {
        auto faint = ringsAt(best, 3.5);
        if (faint.size() > best.rings.size()) best.rings = std::move(faint);
    }
    return best;
}

}  // namespace ringcode::photo

#include "photo/finder.h"

#include "photo/lab.h"
#include "photo/readable.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace ringcode::photo {
namespace {

// The body is found on a small copy, its colours read on the reader's own
// larger one: neither depends on the camera's resolution.
constexpr double findSide = 400;

cv::Mat scaledTo(const cv::Mat& image, double side, double& scale) {
    scale = std::min(1.0, side / std::max(image.cols, image.rows));
    if (scale >= 1.0) return image;
    cv::Mat out;
    cv::resize(image, out, cv::Size(), scale, scale, cv::INTER_AREA);
    return out;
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

// A blob that may be the body, scored by its size and shape: a body is longer
// than wide, fills its box, and lies within the frame.
void addShaped(const cv::Mat& blob, double area, std::vector<Blob>& blobs) {
    std::vector<cv::Point> points;
    cv::findNonZero(blob, points);
    if (points.empty()) return;
    const cv::RotatedRect box = cv::minAreaRect(points);
    const cv::Rect bounds = cv::boundingRect(points);
    const double length = std::max(box.size.width, box.size.height);
    const double width = std::max(1.0f, std::min(box.size.width, box.size.height));
    const double aspect = length / width;
    const double fill = area / (box.size.width * box.size.height + 1);
    const bool touches = bounds.x == 0 || bounds.y == 0 || bounds.br().x == blob.cols || bounds.br().y == blob.rows;
    double score = area * fill;
    if (aspect < 1.5 || aspect > 8) score *= 0.1;
    if (touches) score *= 0.05;
    // a large stretch running out of the frame is a table or a board, never a body in view
    if (touches && bounds.area() > 0.2 * blob.cols * blob.rows) return;
    if (score > 0) blobs.push_back({box, blob, score, false});
}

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
        addShaped(parts == biggest, area, blobs);
    }
}

// The regions the network takes for a body: where the colour differences
// find a corner of foil, a ring's stretch or half a body, it has seen whole ones.
void addLearned(const cv::Mat& chances, std::vector<Blob>& blobs) {
    if (chances.empty()) return;
    const cv::Mat mask = chances > 0.3;
    cv::Mat components, stats, centroids;
    const int n = cv::connectedComponentsWithStats(mask, components, stats, centroids, 8, CV_32S);
    const double minArea = 0.002 * mask.cols * mask.rows;
    for (int i = 1; i < n; ++i) {
        const double area = stats.at<int>(i, cv::CC_STAT_AREA);
        if (area < minArea || area > 0.5 * mask.cols * mask.rows) continue;
        addShaped(components == i, area, blobs);
    }
}

// The likeliest blobs for a body, best first: found at two strengths of
// difference from the background, since a faint body and a busy background
// call for different ones.
std::vector<Blob> bodyCandidates(const cv::Mat& small, BodyMap* bodyMap) {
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
    // the network's regions come last: where the differences above found the
    // body, its own blob is looked at first
    if (bodyMap) {
        std::vector<Blob> some;
        addLearned(bodyMap->chances(small), some);
        std::sort(some.begin(), some.end(), [](const Blob& a, const Blob& b) { return a.score > b.score; });
        if (some.size() > 2) some.resize(2);
        for (Blob& b : some) b.learned = true;
        blobs.insert(blobs.end(), some.begin(), some.end());
    }
    return blobs;
}
}  // namespace

Found findParts(const cv::Mat& bgr, BodyMap* map) {
    Found found;
    if (bgr.empty() || bgr.type() != CV_8UC3 || bgr.cols < 32 || bgr.rows < 32) return found;
    found.work = scaledTo(bgr, readerSide, found.readScale);
    found.blobs = bodyCandidates(scaledTo(found.work, findSide, found.findScale), map);
    return found;
}

}  // namespace ringcode::photo

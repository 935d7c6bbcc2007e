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

// The tuned numbers. Each names the commit that brought it; cf73fc7 is the
// first reader, measured by bench/photo/measure.py on rig/ and closeup/ folds,
// and its history says no more of how each of its numbers was chosen.

// The body is found on a small copy, its colours read on the reader's own
// larger one: neither depends on the camera's resolution (cf73fc7).
constexpr double findSide = 400;

// The background's colours: clustered into this many on a copy this much
// smaller, by k-means run so (cf73fc7).
constexpr double backgroundSampleScale = 0.25;
constexpr int backgroundColours = 4;
constexpr int kmeansRounds = 20, kmeansAttempts = 2;
constexpr double kmeansEpsilon = 0.5;
// A colour covering this share of the photo is background (cf73fc7).
constexpr double backgroundShare = 0.3;
// Each background colour's spread: its upper quartile of distance from its
// median times this, never below the floor for L, a, b (cf73fc7).
constexpr float backgroundSpreadScale = 1.5f;
constexpr float backgroundSpreadFloor[3] = {3.0f, 1.5f, 1.5f};

// The neighbourhood's colour: a median over this share of the short side of
// a half-size copy, lightness counting this much against a and b (9402468,
// "bodies also found against their neighbourhood for busy backgrounds").
constexpr double localScale = 0.5;
constexpr double localWindow = 0.6;
constexpr float localLightness = 0.3f;

// How far from the background a body stands: twice against the background's
// colours, a faint body and a strong one, once against its neighbourhood
// (9402468); the best few blobs of each kept (9402468).
constexpr double faintBody = 5.0, strongBody = 9.0, localBody = 15.0;
constexpr std::size_t blobsKept = 3;

// A body's shape: longer than wide by this much and no more; a blob of
// another shape, or one touching the frame, counts for this little (cf73fc7).
constexpr double leastAspect = 1.5, mostAspect = 8;
constexpr double otherShape = 0.1, touchingFrame = 0.05;
// A blob touching the frame over this share of the photo is a table or a
// board (cd208f1: on the detection set the part found in 268 of 511 photos
// rather than 259, the folds' readings unchanged).
constexpr double tableShare = 0.2;

// Blobs: cleaned by an opening and a closing (twice) of a disc this share of
// the short side (cf73fc7); no smaller than this share of the photo
// (cf73fc7), no larger than this one, which is the background itself
// (b6bf54e, "no blob as thick as the photo").
constexpr double cleaningRadius = 0.012;
constexpr int closings = 2;
constexpr double smallestBlob = 0.002, largestBlob = 0.5;
// The leads stripped by an opening half the blob's thickness (cf73fc7), the
// thickness never above the short side over this (b6bf54e).
constexpr double leadCut = 0.5, thickestPart = 8.0;

// The network's regions: where it gives the body more than this chance
// (2ae4263, "which reads one more closeup right"), the best few kept
// (4b9e67e, the network's own commit).
constexpr double learnedChance = 0.3;
constexpr std::size_t learnedKept = 2;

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
    cv::resize(lab, tiny, cv::Size(), backgroundSampleScale, backgroundSampleScale, cv::INTER_AREA);
    cv::Mat samples = tiny.reshape(1, tiny.rows * tiny.cols);
    cv::Mat labels, centres;
    cv::setRNGSeed(1);
    cv::kmeans(samples, backgroundColours, labels,
               cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, kmeansRounds, kmeansEpsilon),
               kmeansAttempts, cv::KMEANS_PP_CENTERS, centres);
    std::vector<std::vector<cv::Vec3f>> members(backgroundColours);
    for (int i = 0; i < samples.rows; ++i)
        members[static_cast<std::size_t>(labels.at<int>(i))].push_back(samples.at<cv::Vec3f>(i));
    std::size_t largest = 0;
    for (std::size_t c = 1; c < members.size(); ++c)
        if (members[c].size() > members[largest].size()) largest = c;
    struct Model {
        cv::Vec3f centre, spread;
    };
    std::vector<Model> models;
    for (std::size_t c = 0; c < members.size(); ++c) {
        const auto share = static_cast<double>(members[c].size()) / samples.rows;
        if (share < backgroundShare && c != largest) continue;
        Model m;
        std::vector<float> v;
        for (int ch = 0; ch < 3; ++ch) {
            v.clear();
            for (const auto& p : members[c]) v.push_back(p[ch]);
            m.centre[ch] = median(v);
            for (auto& x : v) x = std::abs(x - m.centre[ch]);
            auto q = v.begin() + static_cast<std::ptrdiff_t>(v.size() * 3 / 4);
            std::nth_element(v.begin(), q, v.end());
            m.spread[ch] = std::max(backgroundSpreadFloor[ch], (q == v.end() ? 0.0f : *q) * backgroundSpreadScale);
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
    cv::resize(small, half, cv::Size(), localScale, localScale, cv::INTER_AREA);
    const int window = (static_cast<int>(std::min(half.cols, half.rows) * localWindow)) | 1;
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
            d[x] = std::sqrt(localLightness * v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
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
    if (aspect < leastAspect || aspect > mostAspect) score *= otherShape;
    if (touches) score *= touchingFrame;
    // a large stretch running out of the frame is a table or a board, never a body in view
    if (touches && bounds.area() > tableShare * blob.cols * blob.rows) return;
    if (score > 0) blobs.push_back({box, blob, score, false});
}

// The body among the blobs: the leads and paper lines are thinner than it, so
// an opening scaled to each blob's own thickness strips them off.
void addBlobs(const cv::Mat& dist, double threshold, std::vector<Blob>& blobs) {
    const cv::Mat& lab = dist;
    cv::Mat mask = dist > threshold;
    const int side = std::min(lab.cols, lab.rows);
    const int r = std::max(1, static_cast<int>(std::lround(side * cleaningRadius)));
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN, disc(r));
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, disc(r), cv::Point(-1, -1), closings);
    cv::Mat components, stats, centroids;
    const int n = cv::connectedComponentsWithStats(mask, components, stats, centroids, 8, CV_32S);
    const double minArea = smallestBlob * lab.cols * lab.rows;
    for (int i = 1; i < n; ++i) {
        if (stats.at<int>(i, cv::CC_STAT_AREA) < minArea) continue;
        if (stats.at<int>(i, cv::CC_STAT_AREA) > largestBlob * lab.cols * lab.rows) continue;  // the background itself
        cv::Mat blob = components == i;
        cv::Mat inside;
        cv::distanceTransform(blob, inside, cv::DIST_L2, 3);
        double thickness = 0;
        cv::minMaxLoc(inside, nullptr, &thickness);
        // (a blob with no background around it has no finite thickness)
        const int cut = static_cast<int>(std::lround(std::min(thickness, side / thickestPart) * leadCut));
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
    const cv::Mat mask = chances > learnedChance;
    cv::Mat components, stats, centroids;
    const int n = cv::connectedComponentsWithStats(mask, components, stats, centroids, 8, CV_32S);
    const double minArea = smallestBlob * mask.cols * mask.rows;
    for (int i = 1; i < n; ++i) {
        const double area = stats.at<int>(i, cv::CC_STAT_AREA);
        if (area < minArea || area > largestBlob * mask.cols * mask.rows) continue;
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
    for (const auto& [map, threshold] :
         {std::pair{&dist, faintBody}, std::pair{&dist, strongBody}, std::pair{&local, localBody}}) {
        std::vector<Blob> some;
        addBlobs(*map, threshold, some);
        std::sort(some.begin(), some.end(), [](const Blob& a, const Blob& b) { return a.score > b.score; });
        if (some.size() > blobsKept) some.resize(blobsKept);
        blobs.insert(blobs.end(), some.begin(), some.end());
    }
    // the network's regions come last: where the differences above found the
    // body, its own blob is looked at first
    if (bodyMap) {
        std::vector<Blob> some;
        addLearned(bodyMap->chances(small), some);
        std::sort(some.begin(), some.end(), [](const Blob& a, const Blob& b) { return a.score > b.score; });
        if (some.size() > learnedKept) some.resize(learnedKept);
        for (Blob& b : some) b.learned = true;
        blobs.insert(blobs.end(), some.begin(), some.end());
    }
    return blobs;
}
}  // namespace

Found findParts(const cv::Mat& bgr, BodyMap* map) {
    Found found;
    if (bgr.empty() || bgr.type() != CV_8UC3 || bgr.cols < smallestSide || bgr.rows < smallestSide) return found;
    found.work = scaledTo(bgr, readerSide, found.readScale);
    found.blobs = bodyCandidates(scaledTo(found.work, findSide, found.findScale), map);
    return found;
}

}  // namespace ringcode::photo

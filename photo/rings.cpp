#include "photo/rings.h"

#include "photo/lab.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace ringcode::photo {
namespace {

// The tuned numbers. Each names the commit that brought it; cf73fc7 is the
// first reader, measured by bench/photo/measure.py on rig/ and closeup/ folds,
// and its history says no more of how each of its numbers was chosen.

// A ring this many columns wide or wider is read from its core, a column in
// from either edge (cf73fc7).
constexpr int coreFrom = 5;
// A ring's run: above this share of the threshold, and rising above the
// threshold itself (cf73fc7).
constexpr double runShare = 0.6;
// Rings are looked for from a fortieth of the body in from either end, at
// least an eightieth wide, their gaps at most a hundred-and-twentieth closed,
// and no ring is over a quarter of the body (cf73fc7).
constexpr int endPart = 40, narrowestPart = 80, gapPart = 120, widestPart = 4;
// The colour distance from the body a ring reaches: the first look's (cf73fc7)
// and the second's, for faint rings when too few were found (ffc8534, "gold
// on a pale body").
constexpr double ringStrength = 6.0, faintStrength = 3.5;
// How like a resistor a body looks by its ring count: four to six, three or
// seven, any other (9402468, "chosen by the rings they show").
constexpr double likeRings = 1.0, nearlyRings = 0.3, otherRings = 0.03;
// A body painted over this share of its length or more is hardly a
// resistor's, and counts this little (9402468).
constexpr double mostPainted = 0.7, overpainted = 0.2;
// The same blob found again: its centre within this share of the length and
// its area within this share (b6bf54e, "each blob looked at once").
constexpr double sameReach = 0.1, sameArea = 0.15;
// A ring the segmenter sees is at least a hundredth of the body long;
// narrower runs are specks (c702c35, the segmenter's own commit).
constexpr int segmentedPart = 100;

}  // namespace

RingSpan spanAt(const Strip& strip, int b, int e) {
    auto at = [](const auto& v, int i) -> decltype(auto) { return v[static_cast<std::size_t>(i)]; };
    RingSpan ring;
    ring.begin = b;
    ring.end = e;
    // the ring's own colour from its core, away from its blurred edges
    const int trim = (e - b) >= coreFrom ? 1 : 0;
    std::vector<float> ch[3];
    for (int x = b + trim; x < e - trim; ++x)
        for (int c = 0; c < 3; ++c) ch[c].push_back(at(strip.axis, x)[c]);
    for (int c = 0; c < 3; ++c) ring.lab[c] = median(ch[c]);
    std::vector<float> spreads(strip.spread.begin() + b + trim, strip.spread.begin() + e - trim);
    ring.spread = median(spreads);
    const cv::Vec3d mid((b + e) / 2.0, strip.strip.rows / 2.0, 1.0);
    const cv::Vec2d centre = strip.toPhoto * mid;
    ring.centre = {centre[0], centre[1]};
    return ring;
}

std::vector<RingSpan> ringsAt(const Strip& strip, double threshold) {
    std::vector<RingSpan> rings;
    const int n = static_cast<int>(strip.axis.size());
    if (n == 0 || strip.last <= strip.first) return rings;
    const int length = strip.last - strip.first;
    auto at = [](const auto& v, int i) -> decltype(auto) { return v[static_cast<std::size_t>(i)]; };
    std::vector<float> d(static_cast<std::size_t>(n), 0.0f);
    for (int x = 0; x < n; ++x) d[static_cast<std::size_t>(x)] = labDistance(at(strip.axis, x), strip.bodyLab);
    std::vector<float> smooth(d);
    for (int x = 1; x + 1 < n; ++x) smooth[static_cast<std::size_t>(x)] = (at(d, x - 1) + at(d, x) + at(d, x + 1)) / 3;
    // a ring is a run above the lower threshold that rises above the upper
    // one somewhere: faint edges stay with their ring, noise stays out
    const double low = threshold * runShare;
    const int from = strip.first + std::max(1, length / endPart), to = strip.last - std::max(1, length / endPart);
    const int minWidth = std::max(2, length / narrowestPart), maxGap = std::max(1, length / gapPart);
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
        if (e - b < minWidth || e - b > length / widestPart) continue;  // noise, or shading rather than paint
        float strength = 0;
        for (int x = b; x < e; ++x) strength = std::max(strength, at(smooth, x));
        if (strength < threshold) continue;
        RingSpan ring = spanAt(strip, b, e);
        ring.strength = strength;
        rings.push_back(ring);
    }
    return rings;
}

namespace {

// One blob looked at as a body: upright, its colour along the axis, its rings.
Seen examine(const Found& found, const Blob& blob) {
    Seen seen;
    seen.upright = upright(found, blob);
    if (seen.upright.found) seen.rings = ringsAt(seen.upright, ringStrength);
    return seen;
}

double ringCountLikeness(std::size_t n) {
    return n >= 4 && n <= 6 ? likeRings : n == 3 || n == 7 ? nearlyRings : otherRings;
}

// How much a blob looks like a resistor once examined: four to six rings on a
// body of one colour.
double likeness(const Seen& seen) {
    if (!seen.upright.found) return 0;
    const double rings = ringCountLikeness(seen.rings.size());
    int painted = 0;
    for (const auto& r : seen.rings) painted += r.end - r.begin;
    const double share = static_cast<double>(painted) / std::max(1, seen.upright.last - seen.upright.first);
    return rings * (share < mostPainted ? 1.0 : overpainted);
}

}  // namespace

Seen findRings(const Found& found, Segmenter* segmenter) {
    const std::vector<Blob>& blobs = found.blobs;
    Seen best;
    double bestScore = 0, bestLike = 0;
    double topBlob = 0;
    for (const auto& b : blobs)
        if (!b.learned) topBlob = std::max(topBlob, b.score);
    std::vector<cv::RotatedRect> looked;
    for (const auto& blob : blobs) {
        // the same blob found at another threshold is not looked at twice
        const auto same = [&](const cv::RotatedRect& r) {
            const double reach = sameReach * std::max(r.size.width, r.size.height);
            return std::hypot(r.center.x - blob.box.center.x, r.center.y - blob.box.center.y) < reach &&
                   std::abs(r.size.area() - blob.box.size.area()) < sameArea * r.size.area();
        };
        if (std::any_of(looked.begin(), looked.end(), same)) continue;
        looked.push_back(blob.box);
        Seen seen = examine(found, blob);
        double like = likeness(seen);
        if (segmenter && seen.upright.found) {
            const Strip& body = seen.upright;
            seen.segmented = segmentedRings(segmenter->columns(body.strip), body.first, body.last,
                                            std::max(2, (body.last - body.first) / segmentedPart));
            like = std::max(like, ringCountLikeness(seen.segmented.size()));
        }
        if (blob.learned) {
            // the network's region is taken only where the colours found
            // nothing with a resistor's rings and it has them
            if (like >= likeRings && like > bestLike) {
                bestLike = like;
                best = std::move(seen);
            }
            continue;
        }
        // the blob's own size and shape count, but less than its rings
        const double score = like * std::sqrt(blob.score / topBlob);
        if (score > bestScore) {
            bestScore = score;
            bestLike = like;
            best = std::move(seen);
        }
    }
    // too few rings for a part: faint ones (gold on a pale body) may be there
    if (best.upright.found && best.rings.size() < 4) {
        auto faint = ringsAt(best.upright, faintStrength);
        if (faint.size() > best.rings.size()) best.rings = std::move(faint);
    }
    return best;
}

Seen see(const cv::Mat& bgr, Segmenter* segmenter) {
    return findRings(findParts(bgr), segmenter);
}

}  // namespace ringcode::photo

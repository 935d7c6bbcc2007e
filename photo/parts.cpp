#include "photo/parts.h"

#include "photo/frame.h"
#include "photo/network.h"
#include "photo/readable.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

namespace ringcode::photo {
namespace {

// The region read for a detected part: its box widened by this share of its
// longer side on every side, so that a box cut short still holds the whole
// body, and at least this many pixels across. A half let in more of the
// neighbours of parts in a row: a quarter found a few more parts on fold 1 of
// the detector's series folds, and read two more rig/ photos.
constexpr double regionMargin = 0.25;
constexpr int leastRegionSide = 64;

// A part whose box is shorter than this, in a photo first decoded smaller
// than its own size, is read from the photo decoded again, finer: enlarging
// it cannot bring back rings a few pixels wide. No finer than finestSide on
// the longer side (12 megapixels of a 4:3 photo, 36 MiB), whatever it takes.
constexpr double smallPart = 100;
constexpr int finestSide = 4000;

// A part the detector gives this chance or more is a part though the finder
// sees no body or no ring on it; below, such a box is dropped as the lead or
// shadow it mostly is (measured on fold 1 of the detector's series folds: it
// found a tenth more parts there and none more on one-part photos).
constexpr double plainPart = 0.5;

// Two bodies are one part, read from two boxes round it, when they overlap
// by more than this share of the smaller. Parts side by side on a tape or a
// breadboard do not overlap at all; a body found twice mostly overlaps
// itself whole.
constexpr double sameBodyShare = 0.3;

// Where a part was looked for, and what was seen there.
struct Looked {
    PartReading reading;
    cv::Rect2d box;       // in the frame's pixels
    double detected = 0;  // the detector's chance of a part there; 0 read whole
};

// The pixels a part is read from: the frame's own, or the photo decoded
// again finer and turned as the frame was, `scale` times the frame's size.
struct Source {
    cv::Mat bgr;
    double scale = 1;
};

bool refusedAs(const PartReading& reading, RefusalCode refusal) { return reading.refused && reading.refused->code == refusal; }

bool partFound(const PartReading& reading) { return !refusedAs(reading, RefusalCode::noResistor); }

// The ring reader offers a likeliest value for almost any strip, a lead's or
// a shadow's too: below this confidence its rings are taken as not read.
// Chosen on several/ photos 61-160 among 0 to 0.6: counts equal to the
// labels 65 with none, 71 with it, and boxes more than labelled from 17 to 9
// (photos 1-60, measured apart: 42 and 37 equal, 16 and 15 more).
constexpr double leastRinged = 0.40;

// The rings read at all: surely, or the likeliest of a reading left unsure.
bool ringed(const PartReading& reading) {
    return reading.sure() || (!reading.unsure.rings.empty() && reading.unsure.confidence >= leastRinged);
}

// The better of two readings of one part: the sure one, then the one whose
// likeliest value weighs more.
bool better(const PartReading& a, const PartReading& b) {
    if (a.sure() != b.sure()) return a.sure();
    return a.weight > b.weight;
}

cv::Point2d centreOf(const Body& body) { return {body.centre.x, body.centre.y}; }

cv::Point2d centreOf(const cv::Rect2d& box) { return {box.x + box.width / 2, box.y + box.height / 2}; }

cv::RotatedRect rotatedBox(const Body& body) {
    return {cv::Point2f(static_cast<float>(body.centre.x), static_cast<float>(body.centre.y)),
            cv::Size2f(static_cast<float>(body.length), static_cast<float>(body.width)), static_cast<float>(body.angle)};
}

cv::Rect2d bodyBox(const Body& body) { return rotatedBox(body).boundingRect(); }

bool samePart(const Body& a, const Body& b) {
    const double smaller = std::min(a.length * a.width, b.length * b.width);
    if (!(smaller > 0)) return false;
    std::vector<cv::Point2f> corners;
    if (cv::rotatedRectangleIntersection(rotatedBox(a), rotatedBox(b), corners) == cv::INTERSECT_NONE || corners.size() < 3)
        return false;
    std::vector<cv::Point2f> hull;
    cv::convexHull(corners, hull);
    return cv::contourArea(hull) > sameBodyShare * smaller;
}

// A part the detector saw and nothing was read of: its body where its box is.
PartReading partInBox(const cv::Rect2d& box, RefusalCode refusal) {
    PartReading part = refusedReading(refusedFor(refusal));
    part.body = {{box.x + box.width / 2, box.y + box.height / 2}, std::max(box.width, box.height),
                 std::min(box.width, box.height), box.width >= box.height ? 0.0 : 90.0};
    return part;
}

cv::Rect regionAround(const cv::Rect2d& box, cv::Size image) {
    const double margin = regionMargin * std::max(box.width, box.height);
    const double w = std::max<double>(box.width + 2 * margin, leastRegionSide);
    const double h = std::max<double>(box.height + 2 * margin, leastRegionSide);
    const cv::Point2d centre = centreOf(box);
    const cv::Rect wanted(static_cast<int>(std::floor(centre.x - w / 2)), static_cast<int>(std::floor(centre.y - h / 2)),
                          static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
    return wanted & cv::Rect(cv::Point(0, 0), image);
}

// A reading of a region moved into the pixels of what it was cut from.
PartReading shifted(PartReading reading, cv::Point by) {
    reading.body.centre.x += by.x;
    reading.body.centre.y += by.y;
    for (Point& p : reading.ringCentres) {
        p.x += by.x;
        p.y += by.y;
    }
    return reading;
}

// A reading in the frame's pixels moved into the photo's.
PartReading inPhoto(const Frame& frame, PartReading reading) {
    auto move = [&](Point& p) {
        const cv::Point2d q = frame.toPhoto({p.x, p.y});
        p = {q.x, q.y};
    };
    move(reading.body.centre);
    reading.body.angle = frame.angleToPhoto(reading.body.angle);
    for (Point& p : reading.ringCentres) move(p);
    return reading;
}

// What reading a region costs, in microseconds of one core, as budget.h
// measured it: the finder looks at it no larger than readerSide.
std::int64_t readingMicros(cv::Size region) {
    const double longer = std::max(region.width, region.height);
    const double shrink = longer > readerSide ? readerSide / longer : 1.0;
    const double pixels = region.width * shrink * region.height * shrink;
    return leastReadingMicros + static_cast<std::int64_t>(pixels * readingMicrosPerPixel);
}

// The photo decoded again as fine as its smallest part needs, when the first
// decoding is too coarse for it; none otherwise.
Source finerSource(const Frame& frame, const Detections& detections, const Finer& finer) {
    double finest = 1;
    for (const Detection& detection : detections.found)
        finest = std::max(finest, smallPart / std::max({detection.box.width, detection.box.height, 1.0}));
    if (!finer || finest <= 1) return {};
    const int longer = std::max(frame.bgr.cols, frame.bgr.rows);
    cv::Mat fine = finer(std::min(finestSide, static_cast<int>(std::ceil(longer * finest))));
    if (fine.empty() || fine.type() != CV_8UC3 || std::max(fine.cols, fine.rows) <= longer) return {};
    cv::Mat turned = frame.turnedLike(fine);
    const double scale = static_cast<double>(turned.cols) / frame.bgr.cols;
    return {std::move(turned), scale};
}

// Each detected part read in its region, at the finer decoding when it is
// small, and what to keep of it. A part the whole photo read surely already
// holds nothing better and is not read again.
std::vector<Looked> lookInBoxes(Reader& reader, const cv::Mat& bgr, const Source& fine, const Detections& detections,
                                const PartReading& whole, Budget& budget) {
    const cv::Rect2d wholeBox = whole.sure() ? bodyBox(whole.body) : cv::Rect2d();
    std::vector<Looked> seen;
    for (const Detection& detection : detections.found) {
        if (whole.sure() && (detection.box.contains(centreOf(whole.body)) || wholeBox.contains(centreOf(detection.box))))
            continue;
        const bool small = std::max(detection.box.width, detection.box.height) < smallPart && !fine.bgr.empty();
        const cv::Mat& source = small ? fine.bgr : bgr;
        const double k = small ? fine.scale : 1.0;
        const cv::Rect2d box(detection.box.x * k, detection.box.y * k, detection.box.width * k, detection.box.height * k);
        const cv::Rect region = regionAround(box, source.size());
        if (region.width < smallestSide || region.height < smallestSide) continue;
        const bool plain = detection.chance >= plainPart;
        if (!budget.take(readingMicros(region.size()))) {
            // Only a box plainly a part is one unread: the others are parts
            // only where the finder confirms them.
            if (plain) seen.push_back({partInBox(detection.box, RefusalCode::outOfTime), detection.box, detection.chance});
            continue;
        }
        PartReading reading = reader.read(source(region), box - cv::Point2d(region.tl()));
        const bool body = partFound(reading);
        if (body) reading = scaled(shifted(std::move(reading), region.tl()), 1 / k, 1 / k);
        if (body && (!plain || detection.box.contains(centreOf(reading.body)))) {
            seen.push_back({std::move(reading), detection.box, detection.chance});
            continue;
        }
        // A sure reading of a body beside the box is that body's own,
        // whatever part the box was round.
        if (body && reading.sure()) {
            const cv::Rect2d own = bodyBox(reading.body);
            seen.push_back({std::move(reading), own});
        }
        // The finder sees no body in it, or one beside it (a neighbour, a
        // lead), but the detector was plainly sure: a part too small or too
        // plain for the finder, where its box says.
        if (plain) seen.push_back({partInBox(detection.box, RefusalCode::ringsUnclear), detection.box, detection.chance});
    }
    return seen;
}

// The photo read whole keeps its body when no box holds a part, or when it
// read it surely: unsure, and beside boxes, it is mostly background or a
// lead taken for a body.
void keepWhole(std::vector<Looked>& seen, PartReading whole) {
    if (!partFound(whole) || !(seen.empty() || whole.sure())) return;
    const cv::Rect2d box = bodyBox(whole.body);
    seen.push_back({std::move(whole), box});
}

// One reading a part, the better of those that saw it: two bodies that
// overlap, or one whose centre lies in the box the other was looked for in.
std::vector<Looked> merged(std::vector<Looked> seen) {
    std::stable_sort(seen.begin(), seen.end(), [](const Looked& a, const Looked& b) { return better(a.reading, b.reading); });
    std::vector<Looked> parts;
    for (Looked& part : seen) {
        const bool again = std::any_of(parts.begin(), parts.end(), [&](const Looked& kept) {
            return samePart(part.reading.body, kept.reading.body) || kept.box.contains(centreOf(part.reading.body)) ||
                   part.box.contains(centreOf(kept.reading.body));
        });
        if (!again) parts.push_back(std::move(part));
    }
    return parts;
}

// Where some part's rings read at all, a body with none seen on it is mostly
// a lead or a shadow the detector boxed, unless the detector was plainly sure
// of it: small parts in a row show no rings, yet are parts.
void dropLeads(std::vector<Looked>& parts) {
    if (std::none_of(parts.begin(), parts.end(), [](const Looked& p) { return ringed(p.reading); })) return;
    std::erase_if(parts, [](const Looked& p) { return !ringed(p.reading) && p.detected < plainPart && !refusedAs(p.reading, RefusalCode::outOfTime); });
}

// A body with no ring read, under this share of the longest part's length
// beside it, is a sliver of lead, shadow or edge. Chosen on several/ photos
// 61-160: it dropped no part there, and took the one-part rig/ and closeup/
// photos counted as several from 4 to 2 (several/ photos 1-60, measured
// apart: counts equal to the labels from 41 to 45).
constexpr double sliverShare = 0.3;

void dropSlivers(std::vector<Looked>& parts) {
    double longest = 0;
    for (const Looked& p : parts) longest = std::max(longest, std::max(p.reading.body.length, p.reading.body.width));
    std::erase_if(parts, [&](const Looked& p) {
        return !ringed(p.reading) && !refusedAs(p.reading, RefusalCode::outOfTime) &&
               std::max(p.reading.body.length, p.reading.body.width) < sliverShare * longest;
    });
}

// Left to right, a column at a time: parts whose centres lie within the
// upright box of the column's leftmost part are one above the other, read
// top to bottom, however their centres shift by a pixel.
void order(std::vector<PartReading>& parts) {
    std::stable_sort(parts.begin(), parts.end(), [](const PartReading& a, const PartReading& b) {
        if (a.body.centre.x != b.body.centre.x) return a.body.centre.x < b.body.centre.x;
        return a.body.centre.y < b.body.centre.y;
    });
    for (auto column = parts.begin(); column != parts.end();) {
        const cv::Rect2d first = bodyBox(column->body);
        const auto end = std::find_if(column, parts.end(), [&](const PartReading& r) { return r.body.centre.x > first.br().x; });
        std::stable_sort(column, end, [](const PartReading& a, const PartReading& b) { return a.body.centre.y < b.body.centre.y; });
        column = end;
    }
}

PhotoParts numbered(const Frame& frame, std::vector<Looked> parts, bool more) {
    PhotoParts out;
    out.more = more;
    for (Looked& part : parts) out.readings.push_back(inPhoto(frame, std::move(part.reading)));
    order(out.readings);
    for (PartReading& reading : out.readings) reading.part = ++out.count;
    return out;
}

}  // namespace

PhotoParts readParts(Reader& reader, const cv::Mat& bgr, Budget& budget, const Finer& finer) {
    if (bgr.empty() || bgr.type() != CV_8UC3) return {{refusedReading(refusedFor(RefusalCode::noResistor))}};
    // Everything is found and merged in the photo's canonical turn, so the
    // same pixels turned or mirrored give the same parts.
    const Frame frame = canonicalFrame(bgr);
    budget.take(wholeReadingMicros);  // left for it by the decoding, whatever it cost
    Detections detections;
    try {
        detections = reader.detect(frame.bgr);
    } catch (const BrokenNetwork& e) {
        return {{refusedReading({RefusalCode::readerBroken, e.what()})}};
    }
    const Source fine = finerSource(frame, detections, finer);
    PartReading whole = reader.read(frame.bgr);
    if (refusedAs(whole, RefusalCode::readerBroken)) return {{std::move(whole)}};
    std::vector<Looked> seen = lookInBoxes(reader, frame.bgr, fine, detections, whole, budget);
    // A network that failed on one part fails on every photo: that is the answer.
    if (const auto broken = std::find_if(seen.begin(), seen.end(),
                                         [](const Looked& p) { return refusedAs(p.reading, RefusalCode::readerBroken); });
        broken != seen.end())
        return {{std::move(broken->reading)}};
    // No part in any box nor in the whole: the whole photo's answer says why.
    if (seen.empty() && !partFound(whole)) return {{std::move(whole)}};
    keepWhole(seen, std::move(whole));
    std::vector<Looked> parts = merged(std::move(seen));
    dropLeads(parts);
    dropSlivers(parts);
    return numbered(frame, std::move(parts), detections.more);
}

}  // namespace ringcode::photo

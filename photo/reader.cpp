// A photo's way through the reader, a stage a file, in order:
//   decode.h       the file to pixels
//   frame.h        the pixels in one canonical turn
//   finder.h       the blobs that may be the part (and bodymap.h, a network's)
//   strip.h        a blob turned upright, its colour along the axis
//   rings.h        the rings on each, and the body chosen by them
//   ringcolours.h  each ring's colour, by two witnesses
//   weighing.h     every reading those rings allow, weighed by value
//   calibration.h  the likeliest value's weight as its confidence
#include "photo/reader.h"

#include "photo/calibration.h"
#include "photo/colours.h"
#include "photo/detector.h"
#include "photo/finder.h"
#include "photo/frame.h"
#include "photo/readable.h"
#include "photo/ringcolours.h"
#include "photo/rings.h"
#include "photo/segmenter.h"
#include "photo/weighing.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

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

// What a reading offers besides its best: at most this many other values, each
// at least this likely (as reader.h promises; since the first reader, cf73fc7).
constexpr std::size_t mostAlternatives = 2;
constexpr double leastAlternative = 0.05;

Reading refused(Refusal refusal, std::string reason) {
    Reading reading;
    reading.refusal = refusal;
    reading.reason = std::move(reason);
    return reading;
}

// The answer from the values judged: the likeliest, or "cannot tell" below
// the threshold, with where the part and its rings lie in the photo.
Reading answer(const Frame& frame, const Seen& seen, const Judged& judged) {
    Reading reading;
    const cv::Point2d centre = frame.toPhoto(seen.upright.body.center);
    reading.body = {{centre.x, centre.y}, seen.upright.body.size.width, seen.upright.body.size.height,
                    frame.angleToPhoto(seen.upright.body.angle)};
    if (judged.values.empty()) {
        reading.refusal = Refusal::ringsUnclear;
        reading.reason = "rings unclear";
        return reading;
    }
    const JudgedValue& likeliest = judged.values.front();
    const Candidate best{likeliest.weighed.rings, likeliest.confidence};
    for (std::size_t i = 1; i < judged.values.size() && reading.alternatives.size() < mostAlternatives; ++i) {
        const Candidate alt{judged.values[i].weighed.rings, judged.values[i].confidence};
        if (alt.confidence >= leastAlternative) reading.alternatives.push_back(alt);
    }
    for (const cv::Point2d& c : likeliest.weighed.centres) {
        const cv::Point2d p = frame.toPhoto(c);
        reading.ringCentres.push_back({p.x, p.y});
    }
    // the body's angle points from the first ring to the last
    if (reading.ringCentres.size() >= 2) {
        const Point a = reading.ringCentres.front(), b = reading.ringCentres.back();
        reading.body.angle = std::atan2(b.y - a.y, b.x - a.x) * 180 / std::numbers::pi;
    }
    reading.weight = judged.weight;
    reading.agreed = judged.agreed;
    if (!judged.sure) {
        reading.refusal = Refusal::ringsUnclear;
        reading.reason = "rings unclear";
        reading.unsure = best;  // its rings stay marked, for the annotated picture
        reading.alternatives.clear();
        return reading;
    }
    reading.best = best;
    return reading;
}

cv::Rect regionAround(const cv::Rect2d& box, cv::Size image) {
    const double margin = regionMargin * std::max(box.width, box.height);
    const double w = std::max<double>(box.width + 2 * margin, leastRegionSide);
    const double h = std::max<double>(box.height + 2 * margin, leastRegionSide);
    const cv::Point2d centre(box.x + box.width / 2, box.y + box.height / 2);
    const cv::Rect wanted(static_cast<int>(std::floor(centre.x - w / 2)), static_cast<int>(std::floor(centre.y - h / 2)),
                          static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
    return wanted & cv::Rect(cv::Point(0, 0), image);
}

// A reading of a region, moved into the photo's pixels.
Reading shifted(Reading reading, cv::Point by) {
    reading.body.centre.x += by.x;
    reading.body.centre.y += by.y;
    for (Point& p : reading.ringCentres) {
        p.x += by.x;
        p.y += by.y;
    }
    return reading;
}

// Whether two bodies are one part, read from two boxes round it: they
// overlap by more than this share of the smaller. Parts side by side on a
// tape or a breadboard do not overlap at all; a body found twice mostly
// overlaps itself whole.
constexpr double sameBodyShare = 0.3;

bool partFound(const Reading& reading) { return reading.read() || reading.refusal != Refusal::noResistor; }

// The better of two readings of one part: the sure one, then the one whose
// likeliest value weighs more.
bool better(const Reading& a, const Reading& b) {
    if (a.read() != b.read()) return a.read();
    return a.weight > b.weight;
}

cv::Point2d centreOf(const Body& body) { return {body.centre.x, body.centre.y}; }

cv::RotatedRect rotatedBox(const Body& body) {
    return {cv::Point2f(static_cast<float>(body.centre.x), static_cast<float>(body.centre.y)),
            cv::Size2f(static_cast<float>(body.length), static_cast<float>(body.width)), static_cast<float>(body.angle)};
}

cv::Rect bodyBox(const Body& body) { return rotatedBox(body).boundingRect(); }

bool samePart(const Body& a, const Body& b) {
    const double smaller = std::min(a.length * a.width, b.length * b.width);
    if (!(smaller > 0)) return false;
    std::vector<cv::Point2f> corners;
    if (cv::rotatedRectangleIntersection(rotatedBox(a), rotatedBox(b), corners) == cv::INTERSECT_NONE || corners.size() < 3) return false;
    std::vector<cv::Point2f> hull;
    cv::convexHull(corners, hull);
    return cv::contourArea(hull) > sameBodyShare * smaller;
}

}  // namespace

struct Reader::Tables {
    std::optional<ColourModel> model;
    std::optional<Segmenter> segmenter;
    std::optional<BodyMap> bodyMap;
    std::optional<Detector> detector;
};

Reader::Reader(ReadOptions options) : options_(std::move(options)), tables_(std::make_unique<Tables>()) {
    tables_->model = options_.model.empty() ? builtinColourModel() : colourModelFile(options_.model);
    tables_->segmenter = options_.segmenter.empty() ? Segmenter::builtin() : Segmenter::fromFile(options_.segmenter);
    tables_->bodyMap = options_.finder.empty() ? BodyMap::builtin() : BodyMap::fromFile(options_.finder);
    tables_->detector = options_.detector.empty() ? Detector::builtin() : Detector::fromFile(options_.detector);
}

Reading scaled(Reading reading, double sx, double sy) {
    auto move = [&](Point& p) {
        p.x *= sx;
        p.y *= sy;
    };
    move(reading.body.centre);
    reading.body.length *= (sx + sy) / 2;
    reading.body.width *= (sx + sy) / 2;
    for (Point& p : reading.ringCentres) move(p);
    return reading;
}

Reader::~Reader() = default;
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;

Reading Reader::read(const cv::Mat& bgr) {
    if (bgr.empty() || bgr.type() != CV_8UC3) return refused(Refusal::noResistor, "no resistor found");
    if (!tables_->model) return refused(Refusal::readerBroken, "the colour table cannot be read");
    if (!tables_->segmenter) return refused(Refusal::readerBroken, "the ring segmenter cannot be read");
    if (!tables_->bodyMap) return refused(Refusal::readerBroken, "the part finder cannot be read");
    const Frame frame = canonicalFrame(bgr);
    const Seen seen = findRings(findParts(frame.bgr, &*tables_->bodyMap), &*tables_->segmenter);
    if (!seen.upright.found) return refused(Refusal::noResistor, "no resistor found");
    const Weighing weighing = weighReadings(seen, colourRings(seen, *tables_->model), options_.rings);
    return answer(frame, seen, judge(weighing, builtinCalibration()));
}

std::vector<Reading> Reader::readParts(const cv::Mat& bgr, const Finer& finer) {
    if (bgr.empty() || bgr.type() != CV_8UC3) return {refused(Refusal::noResistor, "no resistor found")};
    if (!tables_->detector) return {refused(Refusal::readerBroken, "the part detector cannot be read")};
    const std::optional<std::vector<Detection>> found = tables_->detector->parts(bgr);
    if (!found) return {refused(Refusal::readerBroken, "the part detector cannot be read")};

    // Each part may be read twice: in its detector's box, and (the part that
    // fills most of the frame) in the photo read whole, the way close-ups
    // read best. Each part keeps its better reading.
    struct Looked {
        Reading reading;
        cv::Rect2d box;  // where it was looked for
        double detected = 0;  // the detector's chance of a part there; 0 read whole
    };
    std::vector<Looked> seen;
    // Decoded again once, as fine as the smallest part needs.
    double finest = 1;
    for (const Detection& detection : *found)
        finest = std::max(finest, smallPart / std::max({detection.box.width, detection.box.height, 1.0}));
    cv::Mat fine;
    if (finer && finest > 1) {
        const int longer = std::max(bgr.cols, bgr.rows);
        fine = finer(std::min(finestSide, static_cast<int>(std::ceil(longer * finest))));
        if (fine.type() != CV_8UC3 || std::max(fine.cols, fine.rows) <= longer) fine.release();
    }
    const double f = fine.empty() ? 1.0 : static_cast<double>(fine.cols) / bgr.cols;
    // Read whole first: where that reading is sure, a box round its part
    // holds nothing better, and is not read again.
    Reading whole = read(bgr);
    const cv::Rect2d wholeBox = whole.read() ? cv::Rect2d(bodyBox(whole.body)) : cv::Rect2d();
    for (const Detection& detection : *found) {
        const cv::Point2d centre(detection.box.x + detection.box.width / 2, detection.box.y + detection.box.height / 2);
        if (whole.read() && (detection.box.contains(centreOf(whole.body)) || wholeBox.contains(centre))) continue;
        const bool small = std::max(detection.box.width, detection.box.height) < smallPart && !fine.empty();
        const cv::Mat& source = small ? fine : bgr;
        const double k = small ? f : 1.0;
        const cv::Rect2d box(detection.box.x * k, detection.box.y * k, detection.box.width * k, detection.box.height * k);
        const cv::Rect region = regionAround(box, source.size());
        if (region.width < smallestSide || region.height < smallestSide) continue;
        Reading reading = read(source(region).clone());
        const bool body = partFound(reading);
        const bool plain = detection.chance >= plainPart;
        if (body) reading = scaled(shifted(std::move(reading), region.tl()), 1 / k, 1 / k);
        if (body && (!plain || detection.box.contains(centreOf(reading.body)))) {
            seen.push_back({std::move(reading), detection.box, detection.chance});
            continue;
        }
        // A sure reading of a body beside the box is that body's own, whatever
        // part the box was round.
        if (body && reading.read()) {
            const cv::Rect2d own(bodyBox(reading.body));
            seen.push_back({std::move(reading), own});
        }
        if (plain) {
            // The finder sees no body in it, or one beside it (a neighbour, a
            // lead), but the detector was plainly sure: a part too small or too
            // plain for the finder, where its box says.
            Reading part = refused(Refusal::ringsUnclear, "rings unclear");
            const cv::Rect2d& d = detection.box;
            part.body = {{d.x + d.width / 2, d.y + d.height / 2}, std::max(d.width, d.height), std::min(d.width, d.height),
                         d.width >= d.height ? 0.0 : 90.0};
            seen.push_back({std::move(part), detection.box, detection.chance});
        }
    }
    // No part in any box nor in the whole: the whole photo's answer says why.
    if (seen.empty() && !partFound(whole)) return {whole};
    // Read whole, a body the detector put no box round is kept only when
    // sure: unsure, it is mostly background or a lead taken for a body.
    if (partFound(whole) && (seen.empty() || whole.read())) {
        const cv::Rect2d box(bodyBox(whole.body));
        seen.push_back({std::move(whole), box});
    }
    std::stable_sort(seen.begin(), seen.end(), [](const Looked& a, const Looked& b) { return better(a.reading, b.reading); });
    std::vector<Looked> parts;
    for (Looked& part : seen) {
        const bool again = std::any_of(parts.begin(), parts.end(), [&](const Looked& kept) {
            return samePart(part.reading.body, kept.reading.body) || kept.box.contains(centreOf(part.reading.body)) ||
                   part.box.contains(centreOf(kept.reading.body));
        });
        if (!again) parts.push_back(std::move(part));
    }
    // Where some part's rings read at all, a body with none seen on it is
    // mostly a lead or a shadow the detector boxed, unless the detector was
    // plainly sure of it: small parts in a row show no rings, yet are parts.
    auto ringed = [](const Looked& p) { return p.reading.read() || !p.reading.unsure.rings.empty(); };
    if (std::any_of(parts.begin(), parts.end(), ringed))
        std::erase_if(parts, [&](const Looked& p) { return !ringed(p) && p.detected < plainPart; });
    std::vector<Reading> readings;
    for (Looked& part : parts) readings.push_back(std::move(part.reading));
    std::stable_sort(readings.begin(), readings.end(), [](const Reading& a, const Reading& b) {
        if (a.body.centre.x != b.body.centre.x) return a.body.centre.x < b.body.centre.x;
        return a.body.centre.y < b.body.centre.y;
    });
    int part = 0;
    for (Reading& reading : readings) reading.part = ++part;
    return readings;
}

}  // namespace ringcode::photo

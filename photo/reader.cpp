// A photo's way through the reader, a stage a file, in order:
//   decode.h       the file to pixels
//   frame.h        the pixels in one canonical turn
//   detector.h     a box round every part (parts.h reads each in its box)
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
#include "photo/network.h"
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

// What a reading offers besides its best: at most this many other values, each
// at least this likely (as reader.h promises; since the first reader, cf73fc7).
constexpr std::size_t mostAlternatives = 2;
constexpr double leastAlternative = 0.05;

// The answer from the values judged: the likeliest, or "cannot tell" below
// the threshold, with where the part and its rings lie in the photo.
PartReading answer(const Frame& frame, const Seen& seen, const Judged& judged) {
    PartReading reading;
    const cv::Point2d centre = frame.toPhoto(seen.upright.body.center);
    reading.body = {{centre.x, centre.y}, seen.upright.body.size.width, seen.upright.body.size.height,
                    frame.angleToPhoto(seen.upright.body.angle)};
    if (judged.values.empty()) {
        reading.refused = refusedFor(RefusalCode::ringsUnclear);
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
        reading.refused = refusedFor(RefusalCode::ringsUnclear);
        reading.unsure = best;  // its rings stay marked, for the annotated picture
        reading.alternatives.clear();
        return reading;
    }
    reading.best = best;
    return reading;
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

PartReading scaled(PartReading reading, double sx, double sy) {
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

PartReading refusedReading(Refused why) {
    PartReading reading;
    reading.refused = std::move(why);
    return reading;
}

Reader::~Reader() = default;
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;

PartReading Reader::read(const cv::Mat& bgr) {
    if (bgr.empty() || bgr.type() != CV_8UC3) return refusedReading(refusedFor(RefusalCode::noResistor));
    if (!tables_->model) return refusedReading({RefusalCode::readerBroken, "the colour table cannot be read"});
    if (!tables_->segmenter) return refusedReading({RefusalCode::readerBroken, "the ring segmenter cannot be read"});
    if (!tables_->bodyMap) return refusedReading({RefusalCode::readerBroken, "the part finder cannot be read"});
    const Frame frame = canonicalFrame(bgr);
    try {
        const Seen seen = findRings(findParts(frame.bgr, &*tables_->bodyMap), &*tables_->segmenter);
        if (!seen.upright.found) return refusedReading(refusedFor(RefusalCode::noResistor));
        const Weighing weighing = weighReadings(seen, colourRings(seen, *tables_->model), options_.rings);
        return answer(frame, seen, judge(weighing, builtinCalibration()));
    } catch (const BrokenNetwork& e) {
        return refusedReading({RefusalCode::readerBroken, e.what()});
    }
}

Detections Reader::detect(const cv::Mat& bgr) {
    if (!tables_->detector) throw BrokenNetwork("the part detector cannot be read");
    return tables_->detector->parts(bgr);
}

}  // namespace ringcode::photo

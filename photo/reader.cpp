// A photo's way through the reader, a stage a file, in order:
//   decode.h       the file to pixels
//   frame.h        the pixels in one canonical turn
//   detector.h     a box round every part (parts.h reads each in its box)
//   finder.h       the blobs that may be the part (and bodymap.h, a network's)
//   strip.h        a blob turned upright, its colour along the axis
//   rings.h        the rings on each, and the body chosen by them
//   ringcolours.h  each ring's colour, by two witnesses
//   weighing.h     every reading those rings allow, weighed by value
//   ringreader.h   the strip along the body read by a network, frame by frame
//   ringsequences.h  the values its frames spell, weighed; the witnesses
//                  above say whether they see the same value
//   calibration.h  the likeliest value's weight as its confidence
#include "photo/reader.h"

#include "engine/quantity.h"
#include "photo/calibration.h"
#include "photo/colours.h"
#include "photo/detector.h"
#include "photo/finder.h"
#include "photo/frame.h"
#include "photo/network.h"
#include "photo/readable.h"
#include "photo/ringcolours.h"
#include "photo/ringreader.h"
#include "photo/ringsequences.h"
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
PartReading answer(const Frame& frame, const cv::RotatedRect& body, const Judged& judged) {
    PartReading reading;
    const cv::Point2d centre = frame.toPhoto(body.center);
    reading.body = {{centre.x, centre.y}, body.size.width, body.size.height, frame.angleToPhoto(body.angle)};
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

// A box this many times as long as it is wide holds a part lying along it.
constexpr double longBox = 1.6;

// The value a weighed reading's rings make.
std::optional<Decimal> valueOf(const WeighedValue& value) {
    const Result<Part> part = readBands(value.rings);
    if (!part.ok) return std::nullopt;
    return normalized(part.ok->value.amount);
}

// The ring reader's values, told whether the witnesses that look at the
// rings' colours one by one find its likeliest value likeliest too.
Weighing witnessed(Weighing byReader, const Weighing& byColours) {
    byReader.agreed = !byReader.values.empty() && !byColours.values.empty() &&
                      valueOf(byReader.values.front()) == valueOf(byColours.values.front());
    return byReader;
}

// The axes a part may lie along: the finder's, and in a detector's box its
// diagonals and, for a long box, its length, since the finder now and then
// takes a shadow or a neighbour for the body. Along the part's own axis its
// rings spell a value best.
std::vector<double> axesToTry(double found, const std::optional<cv::Rect2d>& box) {
    std::vector<double> axes{found};
    if (!box || box->width <= 0 || box->height <= 0) return axes;
    const double diagonal = std::atan2(box->height, box->width) * 180 / std::numbers::pi;
    axes.push_back(diagonal);
    axes.push_back(-diagonal);
    if (box->width > longBox * box->height) axes.push_back(0);
    if (box->height > longBox * box->width) axes.push_back(90);
    return axes;
}

struct AlongAxis {
    StripCut cut;
    StripFrames frames;
    Weighing weighing;
};

double topWeight(const Weighing& weighing) { return weighing.values.empty() ? 0 : weighing.values.front().weight; }

double likeliest(const Judged& judged) { return judged.values.empty() ? 0 : judged.values.front().confidence; }

// A body is at most this wide for its length: wider, the finder took its
// shadow or a neighbour with it (chosen on valued/'s choosing fold: body
// boxes overlapping the labelled ones by half from 72 % to 76 %).
constexpr float widestBody = 0.35F;

// How wide a body lying at this angle is for its upright box to be the
// detector's: the finder often takes a thin streak of the body for its width.
// Near 45 degrees the box alone cannot tell length from width, so the width
// is pulled towards this share of the length (that of a quarter-watt body).
// Body boxes overlapping the labelled ones by half, on valued/'s choosing
// fold: from 78 % to 85 %.
constexpr double usualWidthShare = 0.3;

double widthFillingBox(const cv::Rect2d& box, double angleDegrees) {
    const double turn = angleDegrees * std::numbers::pi / 180;
    const double c = std::abs(std::cos(turn)), s = std::abs(std::sin(turn));
    // least squares of length * c + width * s = box width,
    // length * s + width * c = box height, width = share * length
    const double r = usualWidthShare;
    const double ll = c * c + s * s + r * r, lw = 2 * c * s - r, ww = s * s + c * c + 1;
    const double bl = c * box.width + s * box.height, bw = s * box.width + c * box.height;
    return (ll * bw - lw * bl) / (ll * ww - lw * lw);
}

}  // namespace

struct Reader::Tables {
    std::optional<ColourModel> model;
    std::optional<Segmenter> segmenter;
    std::optional<BodyMap> bodyMap;
    std::optional<Detector> detector;
    std::optional<RingReader> ringReader;
};

Reader::Reader(ReadOptions options) : options_(std::move(options)), tables_(std::make_unique<Tables>()) {
    tables_->model = options_.model.empty() ? builtinColourModel() : colourModelFile(options_.model);
    tables_->segmenter = options_.segmenter.empty() ? Segmenter::builtin() : Segmenter::fromFile(options_.segmenter);
    tables_->bodyMap = options_.finder.empty() ? BodyMap::builtin() : BodyMap::fromFile(options_.finder);
    tables_->detector = options_.detector.empty() ? Detector::builtin() : Detector::fromFile(options_.detector);
    tables_->ringReader = options_.ringReader.empty() ? RingReader::builtin() : RingReader::fromFile(options_.ringReader);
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

PartReading Reader::read(const cv::Mat& bgr, const std::optional<cv::Rect2d>& box) {
    if (bgr.empty() || bgr.type() != CV_8UC3) return refusedReading(refusedFor(RefusalCode::noResistor));
    if (!tables_->model) return refusedReading({RefusalCode::readerBroken, "the colour table cannot be read"});
    if (!tables_->segmenter) return refusedReading({RefusalCode::readerBroken, "the ring segmenter cannot be read"});
    if (!tables_->bodyMap) return refusedReading({RefusalCode::readerBroken, "the part finder cannot be read"});
    if (!tables_->ringReader) return refusedReading({RefusalCode::readerBroken, "the ring reader cannot be read"});
    const Frame frame = canonicalFrame(bgr);
    try {
        const Seen seen = findRings(findParts(frame.bgr, &*tables_->bodyMap), &*tables_->segmenter);
        if (!seen.upright.found) return refusedReading(refusedFor(RefusalCode::noResistor));
        const Weighing byColours = weighReadings(seen, colourRings(seen, *tables_->model), options_.rings);
        const cv::RotatedRect& found = seen.upright.body;
        if (options_.answering == Answering::olderWitnessesAlone) return answer(frame, found, judge(byColours, builtinCalibration()));
        // the detector's box, where there is one, says how far the part
        // reaches; the finder, along which axis, or the box's shape
        const cv::Rect2d reach = box ? frame.boxFromPhoto(*box) : cv::Rect2d(found.boundingRect2f());
        std::optional<AlongAxis> best;
        for (const double axis : axesToTry(found.angle, box ? std::optional<cv::Rect2d>(reach) : std::nullopt)) {
            AlongAxis along{stripAcross(reach, axis), {}, {}};
            along.frames = tables_->ringReader->read(cutStrip(frame.bgr, along.cut));
            along.weighing = weighSequences(along.frames.chances, along.cut, options_.rings);
            if (!best || topWeight(along.weighing) > topWeight(best->weighing)) best = std::move(along);
        }
        // in a detector's box the ring reader finds the body's ends; read
        // whole, the finder's body is all the strip was cut from
        cv::RotatedRect body = found;
        if (box) {
            body = bodyAlong(best->frames, best->cut, found.size.height).value_or(found);
            body.size.height = static_cast<float>(std::max(1.0, widthFillingBox(reach, body.angle)));
        }
        body.size.height = std::min(body.size.height, body.size.width * widestBody);
        const Judged byReader = judge(witnessed(std::move(best->weighing), byColours), ringReaderCalibration());
        if (options_.answering == Answering::ringReaderAlone) return answer(frame, body, byReader);
        const Judged byRings = judge(byColours, builtinCalibration());
        // each reading's confidence is measured; the surer one answers
        return answer(frame, body, likeliest(byReader) >= likeliest(byRings) ? byReader : byRings);
    } catch (const BrokenNetwork& e) {
        return refusedReading({RefusalCode::readerBroken, e.what()});
    }
}

Detections Reader::detect(const cv::Mat& bgr) {
    if (!tables_->detector) throw BrokenNetwork("the part detector cannot be read");
    return tables_->detector->parts(bgr);
}

}  // namespace ringcode::photo

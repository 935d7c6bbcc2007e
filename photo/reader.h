// Reading a resistor's rings from a photo. Image code lives here, beside the
// engine; the engine decides everything about values.
#pragma once

#include "engine/bands.h"
#include "photo/detector.h"
#include "photo/refusal.h"

#include <opencv2/core.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ringcode::photo {

struct Point {
    double x = 0, y = 0;
};

// The body as a rotated box in the image's pixels; angle in degrees.
struct Body {
    Point centre;
    double length = 0, width = 0, angle = 0;
};

// One way of reading the rings, first digit first.
struct Candidate {
    std::vector<Band> rings;
    double confidence = 0;  // the estimated chance that the value is right
};

struct PartReading {
    // Empty when the photo cannot be told; then `refused` says why.
    Candidate best;
    std::vector<Candidate> alternatives;  // at most two, confidence >= 0.05, best first
    Body body;
    std::vector<Point> ringCentres;       // in reading order
    std::optional<Refused> refused;       // why there is no reading; none for one
    Candidate unsure;  // when the rings were unclear: the likeliest reading all the same
    // what the confidence was calibrated from: the likeliest value's weight as
    // the witnesses give it, and whether each of them alone found it likeliest
    double weight = 0;
    bool agreed = false;
    // The part's place among the photo's, 1 first (left to right, then top
    // to bottom); 0 where no part was found.
    int part = 0;

    bool sure() const { return !best.rings.empty(); }
};

// No reading, and why.
PartReading refusedReading(Refused why);

// The reading in other pixels, sx and sy times the size across and down:
// a region's in the photo's, the decoded image's in the photo's own.
PartReading scaled(PartReading reading, double sx, double sy);

enum class Answering { surerOfBoth, olderWitnessesAlone, ringReaderAlone };

struct ReadOptions {
    int rings = 0;  // 0: decide; 4 or 5: the part has this many
    std::string model;      // a colour table file to use instead of the built-in one
    std::string segmenter;  // a ring segmenter (ONNX) to use instead of the built-in one
    std::string finder;     // a part finder (ONNX) to use instead of the built-in one
    std::string detector;   // a part detector (ONNX) to use instead of the built-in one
    std::string ringReader; // a ring reader (ONNX) to use instead of the built-in one
    // who answers: the surer of both, or one alone, as the ring reader's
    // fitting and calibration are told of each
    Answering answering = Answering::surerOfBoth;
};

// Reads photo after photo with the tables loaded once.
class Reader {
public:
    explicit Reader(ReadOptions options = {});
    ~Reader();
    Reader(Reader&&) noexcept;
    Reader& operator=(Reader&&) noexcept;

    // Where the detector sees parts in an 8-bit BGR image; BrokenNetwork
    // when it cannot be read or does not answer as fitted.
    Detections detect(const cv::Mat& bgr);

    // The rings of the largest resistor in an 8-bit BGR image; `box`, where
    // the detector saw it, in the image's pixels (none: the image read whole).
    PartReading read(const cv::Mat& bgr, const std::optional<cv::Rect2d>& box = std::nullopt);

private:
    struct Tables;
    ReadOptions options_;
    std::unique_ptr<Tables> tables_;
};

}  // namespace ringcode::photo

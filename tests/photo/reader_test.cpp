// The reader through its library: the same pixels turned or mirrored read
// the same, and its calibration is a confidence that never falls as the weight
// rises, with "cannot tell" below the threshold.
#include "photo/budget.h"
#include "photo/calibration.h"
#include "photo/parts.h"
#include "photo/reader.h"
#include "tests/photo/drawing.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ringcode;
using namespace ringcode::photo;
using namespace ringcode::photo::testing;
using B = Band;

std::string why(const PartReading& reading) { return reading.refused ? reading.refused->message : std::string(); }

// A turn or mirror of the pixels, and where it takes a point of a photo of
// the given size (pixel centres at whole numbers).
struct Turn {
    const char* name;
    std::function<cv::Mat(const cv::Mat&)> apply;
    std::function<cv::Point2d(cv::Point2d, cv::Size)> point;
};

cv::Mat rotated(const cv::Mat& m, int code) {
    cv::Mat out;
    cv::rotate(m, out, code);
    return out;
}

cv::Mat flipped(const cv::Mat& m, int code) {
    cv::Mat out;
    cv::flip(m, out, code);
    return out;
}

const std::vector<Turn> turns = {
    {"90 clockwise", [](const cv::Mat& m) { return rotated(m, cv::ROTATE_90_CLOCKWISE); },
     [](cv::Point2d p, cv::Size s) { return cv::Point2d(s.height - 1 - p.y, p.x); }},
    {"180", [](const cv::Mat& m) { return rotated(m, cv::ROTATE_180); },
     [](cv::Point2d p, cv::Size s) { return cv::Point2d(s.width - 1 - p.x, s.height - 1 - p.y); }},
    {"90 anticlockwise", [](const cv::Mat& m) { return rotated(m, cv::ROTATE_90_COUNTERCLOCKWISE); },
     [](cv::Point2d p, cv::Size s) { return cv::Point2d(p.y, s.width - 1 - p.x); }},
    {"mirrored left to right", [](const cv::Mat& m) { return flipped(m, 1); },
     [](cv::Point2d p, cv::Size s) { return cv::Point2d(s.width - 1 - p.x, p.y); }},
    {"mirrored top to bottom", [](const cv::Mat& m) { return flipped(m, 0); },
     [](cv::Point2d p, cv::Size s) { return cv::Point2d(p.x, s.height - 1 - p.y); }},
    {"mirrored across the diagonal", [](const cv::Mat& m) { return cv::Mat(m.t()); },
     [](cv::Point2d p, cv::Size) { return cv::Point2d(p.y, p.x); }},
};

TEST(PhotoReader, TurnedOrMirroredPixelsReadTheSame) {
    Scene square{{B::red, B::red, B::brown, B::gold}, 35};
    square.size = {600, 600};
    square.light = Light::warm;
    Scene blurred{{B::brown, B::black, B::black, B::red, B::brown}, 160};
    blurred.blur = 1.5;
    const std::vector<std::pair<const char*, Scene>> scenes = {
        {"level", {{B::yellow, B::violet, B::red, B::gold}, 0}},
        {"square, at 35 degrees, warm", square},
        {"five rings, blurred, at 160 degrees", blurred},
    };
    Reader reader;
    for (const auto& [sceneName, scene] : scenes) {
        const Drawn drawn = draw(scene);
        const PartReading first = reader.read(drawn.bgr);
        ASSERT_TRUE(first.sure()) << sceneName << ": " << why(first);
        ASSERT_EQ(first.best.rings, scene.rings) << sceneName;
        for (const Turn& turn : turns) {
            SCOPED_TRACE(std::string(sceneName) + ", " + turn.name);
            const PartReading again = reader.read(turn.apply(drawn.bgr));
            ASSERT_TRUE(again.sure()) << why(again);
            EXPECT_EQ(again.best.rings, first.best.rings);
            EXPECT_NEAR(again.best.confidence, first.best.confidence, 0.05);
            // and it says where the rings lie in the turned photo
            ASSERT_EQ(again.ringCentres.size(), first.ringCentres.size());
            for (std::size_t i = 0; i < first.ringCentres.size(); ++i) {
                const cv::Point2d want = turn.point({first.ringCentres[i].x, first.ringCentres[i].y}, drawn.bgr.size());
                EXPECT_NEAR(again.ringCentres[i].x, want.x, 1.0) << "ring " << i;
                EXPECT_NEAR(again.ringCentres[i].y, want.y, 1.0) << "ring " << i;
            }
            const cv::Point2d centre = turn.point({first.body.centre.x, first.body.centre.y}, drawn.bgr.size());
            EXPECT_NEAR(again.body.centre.x, centre.x, 1.0);
            EXPECT_NEAR(again.body.centre.y, centre.y, 1.0);
        }
    }
}

// A square photo turned into the reader's frame must be copied: turned in
// place, the caller's photo would change under it.
TEST(PhotoReader, SquarePhotoLeftAsGivenAndReadAsWithARowMore) {
    Scene scene{{B::green, B::blue, B::orange, B::gold}, 70};
    scene.size = {600, 600};
    const Drawn drawn = draw(scene);
    const cv::Mat before = drawn.bgr.clone();
    Reader reader;
    const PartReading square = reader.read(drawn.bgr);
    EXPECT_EQ(cv::norm(drawn.bgr, before, cv::NORM_INF), 0) << "the photo read was changed";
    ASSERT_TRUE(square.sure()) << why(square);
    EXPECT_EQ(square.best.rings, scene.rings);

    cv::Mat taller;
    cv::copyMakeBorder(drawn.bgr, taller, 0, 1, 0, 0, cv::BORDER_REPLICATE);
    const PartReading oneRowMore = reader.read(taller);
    ASSERT_TRUE(oneRowMore.sure()) << why(oneRowMore);
    EXPECT_EQ(oneRowMore.best.rings, square.best.rings);
    EXPECT_NEAR(oneRowMore.body.centre.x, square.body.centre.x, 2.0);
    EXPECT_NEAR(oneRowMore.body.centre.y, square.body.centre.y, 2.0);
}

// The rings of every part read surely, in no particular order.
std::vector<std::vector<Band>> ringsRead(const PhotoParts& parts) {
    std::vector<std::vector<Band>> rings;
    for (const PartReading& r : parts.readings)
        if (r.sure()) rings.push_back(r.best.rings);
    std::sort(rings.begin(), rings.end());
    return rings;
}

// Two parts side by side, one standing, one lying.
struct TwoParts {
    Scene left{{B::yellow, B::violet, B::red, B::gold}, 80, {500, 600}, 240};
    Scene right{{B::brown, B::black, B::orange, B::gold}, 15, {500, 600}, 240};
    cv::Mat photo;
    TwoParts() { cv::hconcat(draw(left).bgr, draw(right).bgr, photo); }
};

// Parts are found and merged in the photo's own turn: the detector's boxes
// differ on turned pixels, the parts must not.
TEST(PhotoParts, TwoPartsTurnedOrMirroredReadTheSame) {
    const auto [left, right, photo] = TwoParts();
    const cv::Mat before = photo.clone();
    Reader reader;
    Budget budget;
    const PhotoParts parts = readParts(reader, photo, budget);
    EXPECT_EQ(cv::norm(photo, before, cv::NORM_INF), 0) << "the photo read was changed";
    ASSERT_EQ(parts.count, 2);
    std::vector<std::vector<Band>> want = {left.rings, right.rings};
    std::sort(want.begin(), want.end());
    ASSERT_EQ(ringsRead(parts), want);
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.name);
        Budget again;
        const PhotoParts turned = readParts(reader, turn.apply(photo), again);
        EXPECT_EQ(turned.count, parts.count);
        EXPECT_EQ(ringsRead(turned), want);
    }
}

// A part found when the image's budget is spent is told as not read, with
// its body where the detector saw it, never dropped in silence.
TEST(PhotoParts, APartLeftWhenTheBudgetIsSpentIsToldSo) {
    const cv::Mat photo = TwoParts().photo;
    Reader reader;
    Budget wholeOnly(wholeReadingMicros);
    const PhotoParts parts = readParts(reader, photo, wholeOnly);
    EXPECT_EQ(parts.count, 2);
    const auto unread = std::count_if(parts.readings.begin(), parts.readings.end(), [](const PartReading& r) {
        return r.refused && r.refused->code == RefusalCode::outOfTime;
    });
    EXPECT_GE(unread, 1);
    for (const PartReading& r : parts.readings) {
        EXPECT_GT(r.part, 0);
        EXPECT_GT(r.body.length, 0);
    }
}

// Parts one above the other are a column, numbered top to bottom, however
// their centres lie by a pixel or two; columns left to right.
TEST(PhotoParts, NumberedLeftToRightAColumnTopToBottom) {
    Scene standing{{B::red, B::red, B::brown, B::gold}, 90};
    standing.size = {300, 720};
    standing.length = 260;
    std::vector<cv::Mat> column;
    // drawn a little left of the middle, then right, then left again
    const std::vector<std::pair<std::vector<Band>, int>> lying = {
        {{B::brown, B::black, B::red, B::gold}, 3}, {{B::yellow, B::violet, B::orange, B::gold}, -3},
        {{B::orange, B::orange, B::brown, B::gold}, 2}};
    for (const auto& [rings, shift] : lying) {
        Scene scene{rings, 0};
        scene.size = {500, 240};
        scene.length = 240;
        const cv::Mat drawn = draw(scene).bgr;
        const cv::Mat moved = cv::Mat(2, 3, CV_64F, std::vector<double>{1, 0, double(shift), 0, 1, 0}.data()).clone();
        cv::Mat shifted;
        cv::warpAffine(drawn, shifted, moved, drawn.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        column.push_back(shifted);
    }
    cv::Mat right, photo;
    cv::vconcat(column, right);
    cv::hconcat(draw(standing).bgr, right, photo);
    Reader reader;
    Budget budget;
    const PhotoParts parts = readParts(reader, photo, budget);
    ASSERT_EQ(parts.count, 4);
    ASSERT_EQ(parts.readings.size(), 4U);
    EXPECT_LT(parts.readings[0].body.centre.x, 300);
    for (int i = 1; i < 4; ++i) {
        const PartReading& r = parts.readings[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.part, i + 1);
        EXPECT_GT(r.body.centre.x, 300);
        EXPECT_NEAR(r.body.centre.y, 240 * (i - 1) + 120, 60) << "part " << r.part;
    }
}

using ringcode::photo::Calibration;

// Where the built-in calibration reaches `confidence`, by halving: the weights
// just below it must answer "cannot tell", those at or above it a value.
double weightReaching(const Calibration& c, double confidence, bool agreed) {
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (calibrated(c, mid, agreed) >= confidence ? hi : lo) = mid;
    }
    return hi;
}

TEST(PhotoCalibration, BuiltInLoadsAndNeverFalls) {
    const Calibration& c = builtinCalibration();
    EXPECT_GT(c.threshold, 0.0);
    EXPECT_LT(c.threshold, 1.0);
    for (const bool agreed : {false, true}) {
        double last = 0;
        for (int i = 0; i <= 1000; ++i) {
            const double confidence = calibrated(c, i / 1000.0, agreed);
            EXPECT_GE(confidence, last) << "weight " << i / 1000.0 << (agreed ? ", agreed" : "");
            EXPECT_LE(confidence, 1.0);
            last = confidence;
        }
    }
}

TEST(PhotoCalibration, TablesThatAreNoCalibrationRefused) {
    const struct {
        const char* name;
        const char* text;
        bool ok;
    } rows[] = {
        {"a good one", "threshold 0.6\napart 0 0 1 0.9\nagreed 0 0.1 0.5 0.5 1 1\n", true},
        {"a confidence that falls", "threshold 0.6\napart 0 0.5 1 0.4\nagreed 0 0 1 1\n", false},
        {"weights out of order", "threshold 0.6\napart 0 0 1 0.5 0.5 0.6\nagreed 0 0 1 1\n", false},
        {"a confidence above one", "threshold 0.6\napart 0 0 1 1.2\nagreed 0 0 1 1\n", false},
        {"no threshold", "apart 0 0 1 1\nagreed 0 0 1 1\n", false},
        {"one table only", "threshold 0.6\napart 0 0 1 1\n", false},
        {"a word that is no number", "threshold 0.6\napart 0 0 1 x\nagreed 0 0 1 1\n", false},
        {"an unknown line", "threshold 0.6\napart 0 0 1 1\nagreed 0 0 1 1\nslope 2\n", false},
    };
    for (const auto& row : rows) EXPECT_EQ(parseCalibration(row.text).has_value(), row.ok) << row.name;
}

// Below the threshold the answer is "cannot tell", at it a reading; the
// other values never outrank the likeliest.
TEST(PhotoCalibration, ThresholdEdgeAnswersAsDocumented) {
    const Calibration& c = builtinCalibration();
    for (const bool agreed : {false, true}) {
        const double edge = weightReaching(c, c.threshold, agreed);
        if (edge >= 1 || calibrated(c, edge, agreed) < c.threshold) continue;  // never reached this way
        for (const auto& [weight, sure] : {std::pair{edge, true}, std::pair{edge - 1e-6, false}}) {
            Weighing weighing;
            weighing.agreed = agreed;
            weighing.values = {{{B::yellow, B::violet, B::red, B::gold}, weight, {}},
                               {{B::yellow, B::violet, B::brown, B::gold}, (1 - weight) * 0.9, {}}};
            const Judged judged = judge(weighing, c);
            EXPECT_EQ(judged.sure, sure) << "weight " << weight << (agreed ? ", agreed" : "");
            EXPECT_EQ(judged.values.front().confidence >= c.threshold, sure);
            EXPECT_LE(judged.values[1].confidence, judged.values.front().confidence);
        }
    }
}

}  // namespace

namespace {

// A drawn photo turned by 17 degrees inside its own frame, the corners
// filled black, as a photo straightened by an editor comes out.
cv::Mat withFilledCorners(const Drawn& drawn) {
    const cv::Point2f centre(static_cast<float>(drawn.bgr.cols) / 2, static_cast<float>(drawn.bgr.rows) / 2);
    cv::Mat out;
    cv::warpAffine(drawn.bgr, out, cv::getRotationMatrix2D(centre, 17, 1.0), drawn.bgr.size(), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0));
    return out;
}

// A drawn photo whose lower part is a brown table beyond the paper's edge.
cv::Mat besideATable(const Drawn& drawn) {
    cv::Mat out = drawn.bgr.clone();
    for (int x = 0; x < out.cols; x += 8)  // its grain across
        cv::rectangle(out, cv::Point(x, out.rows * 3 / 4), cv::Point(x + 7, out.rows),
                      x / 8 % 3 == 0 ? cv::Scalar(30, 55, 90) : cv::Scalar(50, 85, 130), cv::FILLED);
    return out;
}

// The same scene on a grey paper and a white one, in diagonal stripes.
cv::Mat onStripes(Scene scene) {
    scene.background = {225, 228, 230};
    const cv::Mat light = draw(scene).bgr;
    scene.background = {120, 125, 130};
    const cv::Mat dark = draw(scene).bgr;
    cv::Mat out = light.clone();
    for (int y = 0; y < out.rows; ++y)
        for (int x = 0; x < out.cols; ++x)
            if ((x + y) / 14 % 2 == 1) out.at<cv::Vec3b>(y, x) = dark.at<cv::Vec3b>(y, x);
    return out;
}

// The finder: the body found where it was drawn, whatever surrounds it.
TEST(PhotoFinder, BodyFoundWhereDrawn) {
    const Scene plain{{B::yellow, B::violet, B::red, B::gold}, 20};
    Scene dark = plain;
    dark.body = {45, 60, 85};
    dark.rings = {B::yellow, B::violet, B::orange, B::gold};
    const struct {
        const char* name;
        cv::Mat bgr;
        Drawn drawn;
    } rows[] = {
        {"beside plain black corners", withFilledCorners(draw(plain)), draw(plain)},
        {"a dark brown body", draw(dark).bgr, draw(dark)},
        {"on a striped background", onStripes(plain), draw(plain)},
        {"above a table filling the photo's lower part", besideATable(draw(plain)), draw(plain)},
    };
    Reader reader;
    for (const auto& row : rows) {
        const PartReading reading = reader.read(row.bgr);
        ASSERT_TRUE(reading.sure() || !reading.unsure.rings.empty()) << row.name << ": " << why(reading);
        EXPECT_LT(std::hypot(reading.body.centre.x - row.drawn.centre.x, reading.body.centre.y - row.drawn.centre.y),
                  row.drawn.width / 2)
            << row.name;
        EXPECT_NEAR(std::max(reading.body.length, reading.body.width), row.drawn.length, row.drawn.length * 0.25)
            << row.name;
    }
}

}  // namespace

// The ring reader's frames made values: a valid part before an invalid
// sequence, the direction the parts' own likeness chooses, and two values
// close enough that neither is sure; and the body it finds on drawn parts.
#include "photo/reader.h"
#include "photo/ringreader.h"
#include "photo/ringsequences.h"
#include "tests/photo/drawing.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using namespace ringcode;
using namespace ringcode::photo;
using namespace ringcode::photo::testing;
using B = Band;

// What a ring's frames show: each paint's chance, the rest none.
using Shown = std::vector<std::pair<Band, float>>;

constexpr int frameCount = 48;
// Ring i takes frames firstRing + i * ringPitch and the one after it.
constexpr int firstRing = 6, ringPitch = 8;

std::vector<FrameChances> framesShowing(const std::vector<Shown>& rings) {
    FrameChances none{};
    none.fill(0.02F / paintCount);
    none[0] = 0.98F;
    std::vector<FrameChances> frames(frameCount, none);
    for (std::size_t i = 0; i < rings.size(); ++i)
        for (const int f : {firstRing + static_cast<int>(i) * ringPitch, firstRing + static_cast<int>(i) * ringPitch + 1}) {
            FrameChances& frame = frames[static_cast<std::size_t>(f)];
            frame.fill(0);
            float left = 1;
            for (const auto& [band, p] : rings[i]) {
                frame[1 + static_cast<std::size_t>(band)] = p;
                left -= p;
            }
            frame[0] = left;
        }
    return frames;
}

Shown plainly(Band band) { return {{band, 0.97F}}; }

TEST(RingSequences, FramesMadeValues) {
    const struct {
        const char* name;
        std::vector<Shown> frames;      // along the strip
        std::vector<Band> likeliest;    // first digit first; none: no value stands out
        double leastWeight;             // its weight at least
    } rows[] = {
        {"plainly spelt", {plainly(B::brown), plainly(B::black), plainly(B::red), plainly(B::gold)},
         {B::brown, B::black, B::red, B::gold}, 0.9},
        // the spelling most likely makes no part: a valid value, but weighed low
        {"a likelier paint that makes no part loses to one that does",
         {{{B::gold, 0.6F}, {B::brown, 0.37F}}, plainly(B::black), plainly(B::red), plainly(B::gold)},
         {B::brown, B::black, B::red, B::gold}, 0},
        // either way a part: 10 kΩ ±2 % or 220 Ω ±1 %, whose brown tolerance
        // ring five-ring parts mostly carry
        {"the direction real parts' rings choose",
         {plainly(B::brown), plainly(B::black), plainly(B::black), plainly(B::red), plainly(B::red)},
         {B::red, B::red, B::black, B::black, B::brown}, 0.7},
        {"a ring as likely red as orange",
         {plainly(B::brown), plainly(B::black), {{B::red, 0.49F}, {B::orange, 0.48F}}, plainly(B::gold)}, {}, 0},
    };
    const StripCut cut{{100, 50}, 0, 96};
    for (const auto& row : rows) {
        const Weighing weighing = weighSequences(framesShowing(row.frames), cut, 0);
        ASSERT_FALSE(weighing.values.empty()) << row.name;
        const WeighedValue& top = weighing.values.front();
        if (!row.likeliest.empty()) {
            EXPECT_EQ(top.rings, row.likeliest) << row.name;
            EXPECT_GE(top.weight, row.leastWeight) << row.name;
        } else {
            ASSERT_GE(weighing.values.size(), 2U) << row.name;
            EXPECT_LT(top.weight, 0.65) << row.name;
            EXPECT_GT(weighing.values[1].weight, 0.25) << row.name;
        }
    }
}

TEST(RingSequences, RingsLieWhereTheirFramesAre) {
    // frame f of a 96 px strip centred on x = 100 spans x = 52 + 2f to 54 + 2f
    const StripCut cut{{100, 50}, 0, 96};
    const Weighing weighing = weighSequences(
        framesShowing({plainly(B::brown), plainly(B::black), plainly(B::red), plainly(B::gold)}), cut, 0);
    ASSERT_FALSE(weighing.values.empty());
    const std::vector<cv::Point2d>& centres = weighing.values.front().centres;
    ASSERT_EQ(centres.size(), 4U);
    for (std::size_t i = 0; i < 4; ++i) {
        const double middle = 52 + 2.0 * (firstRing + static_cast<double>(i) * ringPitch + 1);
        EXPECT_NEAR(centres[i].x, middle, 1.0) << i;
        EXPECT_NEAR(centres[i].y, 50, 1e-9) << i;
    }
}

TEST(RingSequences, ReadBackwardsOnTheStripTheCentresStillRunFirstToLast) {
    const StripCut cut{{100, 50}, 0, 96};
    const Weighing weighing = weighSequences(
        framesShowing({plainly(B::gold), plainly(B::red), plainly(B::black), plainly(B::brown)}), cut, 0);
    ASSERT_FALSE(weighing.values.empty());
    const WeighedValue& top = weighing.values.front();
    EXPECT_EQ(top.rings, (std::vector<Band>{B::brown, B::black, B::red, B::gold}));
    ASSERT_EQ(top.centres.size(), 4U);
    EXPECT_GT(top.centres.front().x, top.centres.back().x);
}

// The body as a rotated box's share of overlap with the drawn one.
double overlap(const Body& body, const Drawn& drawn, double angle) {
    const cv::RotatedRect a(cv::Point2f(static_cast<float>(body.centre.x), static_cast<float>(body.centre.y)),
                            cv::Size2f(static_cast<float>(body.length), static_cast<float>(body.width)),
                            static_cast<float>(body.angle));
    const cv::RotatedRect b(cv::Point2f(drawn.centre), cv::Size2f(static_cast<float>(drawn.length), static_cast<float>(drawn.width)),
                            static_cast<float>(angle));
    std::vector<cv::Point2f> corners;
    if (cv::rotatedRectangleIntersection(a, b, corners) == cv::INTERSECT_NONE || corners.size() < 3) return 0;
    std::vector<cv::Point2f> hull;
    cv::convexHull(corners, hull);
    const double both = cv::contourArea(hull);
    return both / (a.size.area() + b.size.area() - both);
}

// In the box a detector gives, a little larger than the part, the body is
// found from end to end, whichever way it lies.
TEST(RingReader, BodyFoundWholeInItsBoxAtAnyAngleAndSize) {
    Reader reader;
    for (const double length : {120.0, 360.0})
        for (const double angle : {0.0, 35.0, 90.0, 150.0}) {
            Scene scene{{B::yellow, B::violet, B::red, B::gold}, angle};
            scene.length = length;
            const Drawn drawn = draw(scene);
            const cv::Rect2d drawnBox = cv::RotatedRect(cv::Point2f(drawn.centre),
                                                        cv::Size2f(static_cast<float>(drawn.length), static_cast<float>(drawn.width)),
                                                        static_cast<float>(angle)).boundingRect2f();
            const double margin = 0.05 * std::max(drawnBox.width, drawnBox.height);
            const cv::Rect2d box(drawnBox.x - margin, drawnBox.y - margin, drawnBox.width + 2 * margin,
                                 drawnBox.height + 2 * margin);
            const PartReading reading = reader.read(drawn.bgr, box);
            EXPECT_GE(overlap(reading.body, drawn, angle), 0.5) << length << " px at " << angle << "°";
        }
}

}  // namespace

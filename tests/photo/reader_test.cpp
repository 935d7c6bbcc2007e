// The reader on drawn photos, through its library: the same pixels turned or
// mirrored read the same.
#include "photo/reader.h"
#include "tests/photo/drawing.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ringcode;
using namespace ringcode::photo;
using namespace ringcode::photo::testing;
using B = Band;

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
        const Reading first = reader.read(drawn.bgr);
        ASSERT_TRUE(first.read()) << sceneName << ": " << first.reason;
        ASSERT_EQ(first.best.rings, scene.rings) << sceneName;
        for (const Turn& turn : turns) {
            SCOPED_TRACE(std::string(sceneName) + ", " + turn.name);
            const Reading again = reader.read(turn.apply(drawn.bgr));
            ASSERT_TRUE(again.read()) << again.reason;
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

}  // namespace

// The part finder's network: it loads or is refused cleanly, and it sees the
// body of a drawn photo where the body was drawn.
#include "photo/bodymap.h"

#include "photo/budget.h"
#include "photo/finder.h"
#include "photo/parts.h"
#include "photo/reader.h"
#include "tests/photo/files.h"
#include "tests/photo/drawing.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace ringcode::photo {
namespace {

using namespace ringcode::photo::testing;
using B = Band;

TEST(BodyMap, NetworkLoadsOrIsRefused) {
    auto builtin = BodyMap::builtin();
    ASSERT_TRUE(builtin.has_value());
    const cv::Mat photo(480, 640, CV_8UC3, cv::Scalar(200, 205, 210));
    const cv::Mat chances = builtin->chances(photo);
    ASSERT_EQ(chances.size(), photo.size());
    ASSERT_EQ(chances.type(), CV_32F);
    double low = 0, high = 0;
    cv::minMaxLoc(chances, &low, &high);
    EXPECT_GE(low, 0.0);
    EXPECT_LE(high, 1.0);
    EXPECT_TRUE(builtin->chances(cv::Mat()).empty());

    const std::string garbage = "not a network at all";
    EXPECT_FALSE(BodyMap::fromBytes(garbage.data(), garbage.size()).has_value());
    EXPECT_FALSE(BodyMap::fromBytes(nullptr, 0).has_value());
    EXPECT_FALSE(BodyMap::fromFile("/nonexistent/finder.onnx").has_value());
    EXPECT_FALSE(BodyMap::fromFile("/").has_value());  // a folder
}

// Its regions are candidates of the finder: one of them lies on the body
// drawn, whatever the turn, the light and the photo's shape.
TEST(BodyMap, DrawnBodyFound) {
    auto map = BodyMap::builtin();
    ASSERT_TRUE(map.has_value());
    Scene wide{{B::brown, B::black, B::red, B::gold}, 25};
    wide.size = {1280, 720};
    wide.length = 420;
    Scene tall{{B::yellow, B::violet, B::orange, B::gold}, 100};
    tall.size = {600, 800};
    Scene dim = wide;
    dim.angle = 150;
    dim.light = Light::warm;
    for (const Scene& scene : {wide, tall, dim}) {
        SCOPED_TRACE(scene.angle);
        const Drawn drawn = draw(scene);
        const Found found = findParts(drawn.bgr, &*map);
        const Found classical = findParts(drawn.bgr);
        ASSERT_GT(found.blobs.size(), classical.blobs.size()) << "the network found no region";
        bool onTheBody = false;
        const double toPhoto = 1 / (found.readScale * found.findScale);
        for (std::size_t i = classical.blobs.size(); i < found.blobs.size(); ++i) {
            const cv::RotatedRect& box = found.blobs[i].box;
            const double along = std::max(box.size.width, box.size.height) * toPhoto;
            const double off = std::hypot(box.center.x * toPhoto - drawn.centre.x, box.center.y * toPhoto - drawn.centre.y);
            // a stretch of the body is enough: the rings decide where it ends
            onTheBody = onTheBody || (off < drawn.width / 2 && along > drawn.length / 4 && along < drawn.length * 1.3);
        }
        EXPECT_TRUE(onTheBody);
    }
}

// A reader told to use a part finder that cannot be read says so for every
// photo rather than reading without it.
TEST(BodyMap, ReaderRefusesAFinderItCannotRead) {
    const TempDir dir;
    const std::string garbage = dir.path + "/finder.onnx";
    std::ofstream(garbage, std::ios::binary) << "\x08\x07not a network";
    const cv::Mat photo = draw(Scene{{B::brown, B::black, B::red, B::gold}, 10}).bgr;
    for (const std::string& path : {garbage, dir.path + "/missing.onnx", dir.path}) {
        ReadOptions options;
        options.finder = path;
        const PartReading reading = Reader(options).read(photo);
        EXPECT_FALSE(reading.sure()) << path;
        ASSERT_TRUE(reading.refused) << path;
        EXPECT_EQ(reading.refused->message, "the part finder cannot be read") << path;
    }
}

// Networks that load but were fitted for another task, so that each answers
// in a shape its stage was not fitted to.
const unsigned char finderNetwork[] = {
#include "photo/model/finder.inc"
};
const unsigned char detectorNetwork[] = {
#include "photo/model/detector.inc"
};

// Whichever network answers otherwise than it was fitted to, the reader says
// it is broken, naming the network, rather than blaming the photo or
// reading without it.
TEST(PhotoNetworks, ANetworkThatAnswersOtherwiseIsTheReaderBroken) {
    const TempDir dir;
    auto written = [&](const char* name, const unsigned char* bytes, std::size_t size) {
        const std::string path = dir.path + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        return path;
    };
    const std::string finder = written("finder.onnx", finderNetwork, sizeof finderNetwork);
    const std::string detector = written("detector.onnx", detectorNetwork, sizeof detectorNetwork);
    const struct {
        const char* network;
        std::string ReadOptions::*option;
        std::string path;
    } rows[] = {
        {"the ring segmenter", &ReadOptions::segmenter, finder},
        {"the part finder", &ReadOptions::finder, detector},
        {"the part detector", &ReadOptions::detector, finder},
    };
    const cv::Mat photo = draw(Scene{{B::brown, B::black, B::red, B::gold}, 10}).bgr;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.network);
        ReadOptions options;
        options.*row.option = row.path;
        Reader reader(options);
        Budget budget;
        const PhotoParts parts = readParts(reader, photo, budget);
        ASSERT_EQ(parts.readings.size(), 1U);
        const PartReading& answer = parts.readings.front();
        EXPECT_FALSE(answer.sure());
        ASSERT_TRUE(answer.refused);
        EXPECT_EQ(answer.refused->code, RefusalCode::readerBroken);
        EXPECT_EQ(answer.refused->message.rfind(row.network, 0), 0U) << answer.refused->message;
        EXPECT_EQ(parts.count, 0);
    }
}

}  // namespace
}  // namespace ringcode::photo

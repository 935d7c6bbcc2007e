// The decoders: every PNG form to the same BGR pixels, JPEG turned upright,
// and damaged or oversized files refused with their reason before any pixel
// is allocated.
#include "photo/decode.h"
#include "tests/photo/files.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ringcode::photo;
using namespace ringcode::photo::testing;

// Over white: alpha 0 is white, alpha 255 the colour itself.
const std::vector<PngForm> pngForms = {
    {"gray 8", PNG_COLOR_TYPE_GRAY, 8, 2, {{0, 200}}, {}, {}, false, {{0, 0, 0}, {200, 200, 200}}},
    {"gray 16", PNG_COLOR_TYPE_GRAY, 16, 2, {{257 * 10, 257 * 250}}, {}, {}, false, {{10, 10, 10}, {250, 250, 250}}},
    {"gray 1", PNG_COLOR_TYPE_GRAY, 1, 8, {{0b10000001}}, {}, {}, false,
     {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}}},
    {"gray alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, {{90, 0, 90, 255}}, {}, {}, false, {{255, 255, 255}, {90, 90, 90}}},
    {"rgb 8", PNG_COLOR_TYPE_RGB, 8, 2, {{10, 20, 30, 200, 150, 100}}, {}, {}, false, {{30, 20, 10}, {100, 150, 200}}},
    {"rgb 16", PNG_COLOR_TYPE_RGB, 16, 1, {{257 * 1, 257 * 2, 257 * 3}}, {}, {}, false, {{3, 2, 1}}},
    {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 2, {{10, 20, 30, 255, 10, 20, 30, 0}}, {}, {}, false,
     {{30, 20, 10}, {255, 255, 255}}},
    {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, 3, {{0, 1, 2}}, {{200, 0, 0}, {0, 100, 0}, {1, 2, 3}},
     {255, 255, 0}, false, {{0, 0, 200}, {0, 100, 0}, {255, 255, 255}}},
    {"palette 4 bits", PNG_COLOR_TYPE_PALETTE, 4, 2, {{0x10}}, {{9, 8, 7}, {70, 80, 90}}, {}, false,
     {{90, 80, 70}, {7, 8, 9}}},
    {"interlaced", PNG_COLOR_TYPE_RGB, 8, 2, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, {}, {}, true,
     {{3, 2, 1}, {6, 5, 4}, {9, 8, 7}, {12, 11, 10}}},
};

TEST(PhotoDecode, EveryPngFormGivesTheSameBgrPixels) {
    for (const PngForm& form : pngForms) {
        SCOPED_TRACE(form.name);
        const std::vector<unsigned char> png = pngOf(form);
        ASSERT_FALSE(png.empty());
        const Image image = decodeImage(png);
        ASSERT_EQ(why(image), "");
        ASSERT_EQ(image.bgr.type(), CV_8UC3);
        ASSERT_EQ(image.bgr.cols, form.width);
        ASSERT_EQ(static_cast<std::size_t>(image.bgr.rows), form.rows.size());
        std::size_t i = 0;
        for (int y = 0; y < image.bgr.rows; ++y)
            for (int x = 0; x < image.bgr.cols; ++x, ++i) EXPECT_EQ(image.bgr.at<cv::Vec3b>(y, x), form.expected[i]) << x << "," << y;
    }
}

TEST(PhotoDecode, WrittenImagesReadBack) {
    cv::Mat picture(48, 64, CV_8UC3, cv::Scalar(40, 120, 220));
    picture(cv::Rect(0, 0, 32, 48)).setTo(cv::Scalar(200, 60, 20));
    const Image png = decodeImage(encodePng(picture));
    ASSERT_EQ(why(png), "");
    EXPECT_EQ(cv::norm(png.bgr, picture, cv::NORM_INF), 0);
    // JPEG is lossy; flat areas away from the edge come back within a few levels.
    const Image jpeg = decodeImage(encodeJpeg(picture, 95));
    ASSERT_EQ(why(jpeg), "");
    ASSERT_EQ(jpeg.bgr.size(), picture.size());
    EXPECT_LE(cv::norm(jpeg.bgr(cv::Rect(0, 0, 24, 48)), picture(cv::Rect(0, 0, 24, 48)), cv::NORM_INF), 6);
    EXPECT_LE(cv::norm(jpeg.bgr(cv::Rect(40, 0, 24, 48)), picture(cv::Rect(40, 0, 24, 48)), cv::NORM_INF), 6);
    const Image gray = decodeImage(encodeJpeg(cv::Mat(40, 40, CV_8U, cv::Scalar(77)), 95));
    ASSERT_EQ(why(gray), "");
    EXPECT_LE(cv::norm(gray.bgr, cv::Mat(40, 40, CV_8UC3, cv::Scalar(77, 77, 77)), cv::NORM_INF), 2);
}

// EXIF's orientations as the standard defines them: where the stored image's
// top-left corner ends up once turned upright.
TEST(PhotoDecode, JpegTurnedAsItsExifOrientationSays) {
    // Stored: 64 wide, 32 high, its left half red, right half blue, a green
    // square in the top-left corner.
    cv::Mat stored(32, 64, CV_8UC3, cv::Scalar(255, 0, 0));
    stored(cv::Rect(0, 0, 32, 32)).setTo(cv::Scalar(0, 0, 255));
    stored(cv::Rect(0, 0, 16, 16)).setTo(cv::Scalar(0, 255, 0));
    struct Row {
        int orientation;
        cv::Size size;
        cv::Point greenAt;  // the centre of the corner square, upright
    };
    const Row rows[] = {
        {1, {64, 32}, {8, 8}},  {2, {64, 32}, {56, 8}}, {3, {64, 32}, {56, 24}}, {4, {64, 32}, {8, 24}},
        {5, {32, 64}, {8, 8}},  {6, {32, 64}, {24, 8}}, {7, {32, 64}, {24, 56}}, {8, {32, 64}, {8, 56}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.orientation);
        const Image image = decodeImage(withExifOrientation(encodeJpeg(stored, 95), row.orientation));
        ASSERT_EQ(why(image), "");
        ASSERT_EQ(image.bgr.size(), row.size);
        const cv::Vec3b green = image.bgr.at<cv::Vec3b>(row.greenAt);
        EXPECT_GT(green[1], 200);
        EXPECT_LT(green[2], 60);
    }
}

TEST(PhotoDecode, DamagedAndOversizedFilesRefusedWithTheirReason) {
    const cv::Mat picture(300, 400, CV_8UC3, cv::Scalar(90, 160, 200));
    const std::vector<unsigned char> jpeg = encodeJpeg(picture, 90);
    const std::vector<unsigned char> png = encodePng(picture);
    std::vector<unsigned char> badCrc = png;
    badCrc[badCrc.size() - 20] ^= 0x55U;  // inside the last IDAT or its CRC
    struct Row {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* reason;
    };
    const std::vector<Row> rows = {
        {"empty", {}, "cannot read the image: the file is empty"},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "cannot read the image: not a JPEG or PNG file"},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "cannot read the image: not a JPEG or PNG file"},
        {"JPEG cut in half", {jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)},
         "cannot read the image: the JPEG data is truncated"},
        {"JPEG signature only", {0xFF, 0xD8, 0xFF}, "cannot read the image: the JPEG data is truncated"},
        {"PNG cut in half", {png.begin(), png.begin() + static_cast<long>(png.size() / 2)},
         "cannot read the image: the PNG data is truncated"},
        {"PNG signature only", {png.begin(), png.begin() + 8}, "cannot read the image: the PNG data is truncated"},
        {"PNG with a bad checksum", badCrc, "cannot read the image: corrupt PNG data"},
        {"JPEG declaring 20000x20000", withJpegSize(jpeg, 20000, 20000),
         "cannot read the image: the header declares 20000\u00D720000 pixels, over 100 megapixels"},
        {"PNG declaring 20000x20000", withPngSize(png, 20000, 20000),
         "cannot read the image: the header declares 20000\u00D720000 pixels, over 100 megapixels"},
        {"PNG declaring 40000x10", withPngSize(png, 40000, 10),
         "cannot read the image: the header declares 40000\u00D710 pixels, over 30000 on a side"},
        {"JPEG declaring 10x40000", withJpegSize(jpeg, 10, 40000),
         "cannot read the image: the header declares 10\u00D740000 pixels, over 30000 on a side"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Image image = decodeImage(row.bytes);
        EXPECT_TRUE(image.bgr.empty());
        EXPECT_EQ(why(image).rfind(row.reason, 0), 0U) << why(image);
    }
}

// Asked for a longer side of at least `side` pixels, a JPEG comes at the
// smallest of 1, 1/2, 1/4 and 1/8 of its size (rounded up) that gives it,
// turned upright, with its own size beside.
TEST(PhotoDecode, JpegDecodedNoLargerThanNeeded) {
    cv::Mat stored(300, 400, CV_8UC3);
    cv::RNG(3).fill(stored, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(stored, stored, {0, 0}, 6);
    const std::vector<unsigned char> jpeg = encodeJpeg(stored, 95);
    struct Row {
        int side;
        int orientation;
        cv::Size decoded, size;
    };
    const Row rows[] = {
        {0, 1, {400, 300}, {400, 300}},   {400, 1, {400, 300}, {400, 300}}, {399, 1, {400, 300}, {400, 300}},
        {200, 1, {200, 150}, {400, 300}}, {101, 1, {200, 150}, {400, 300}}, {100, 1, {100, 75}, {400, 300}},
        {50, 1, {50, 38}, {400, 300}},    {1, 1, {50, 38}, {400, 300}},     {100, 6, {75, 100}, {300, 400}},
        {100, 8, {75, 100}, {300, 400}},
    };
    const Image full = decodeImage(jpeg);
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "side " << row.side << ", orientation " << row.orientation);
        const Image image = decodeImage(withExifOrientation(jpeg, row.orientation), {}, row.side);
        ASSERT_EQ(why(image), "");
        EXPECT_EQ(image.bgr.size(), row.decoded);
        EXPECT_EQ(image.size, row.size);
        if (row.orientation != 1 || row.decoded.width * 2 > 400 || 400 % row.decoded.width != 0) continue;
        // The DCT's reduction is a block's mean, as near as the codec keeps it.
        cv::Mat averaged;
        cv::resize(full.bgr, averaged, row.decoded, 0, 0, cv::INTER_AREA);
        EXPECT_LE(cv::norm(image.bgr, averaged, cv::NORM_INF), 6);
    }
}

// A PNG asked for at least `side` pixels comes averaged over blocks of the
// largest whole number of pixels that gives it, the last row and column of
// blocks over what is left; interlaced or not, transparent or not.
TEST(PhotoDecode, PngAveragedAsItsRowsArrive) {
    constexpr int width = 401, height = 301;
    cv::RNG random(5);
    PngForm form{"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, width, {}, {}, {}, false, {}};
    for (int y = 0; y < height; ++y) {
        std::vector<unsigned> row;
        for (int x = 0; x < width * 4; ++x) row.push_back(static_cast<unsigned>(random.uniform(0, 256)));
        form.rows.push_back(row);
    }
    PngForm interlaced = form;
    interlaced.interlaced = true;
    const Image full = decodeImage(pngOf(form));
    ASSERT_EQ(why(full), "");
    struct Row {
        int side;
        int by;  // the block's side
    };
    for (const Row row : {Row{401, 1}, Row{200, 2}, Row{133, 3}, Row{100, 4}, Row{99, 4}, Row{1, 401}}) {
        for (const PngForm* which : {&form, &interlaced}) {
            SCOPED_TRACE(::testing::Message() << "side " << row.side << (which->interlaced ? ", interlaced" : ""));
            const Image image = decodeImage(pngOf(*which), {}, row.side);
            ASSERT_EQ(why(image), "");
            const cv::Size blocks((width + row.by - 1) / row.by, (height + row.by - 1) / row.by);
            ASSERT_EQ(image.bgr.size(), blocks);
            EXPECT_EQ(image.size, cv::Size(width, height));
            // Each block's mean over white, rounded, from the full decoding.
            for (int y = 0; y < blocks.height; ++y)
                for (int x = 0; x < blocks.width; ++x) {
                    const cv::Rect block = cv::Rect(x * row.by, y * row.by, row.by, row.by) & cv::Rect(0, 0, width, height);
                    const cv::Scalar mean = cv::mean(full.bgr(block));
                    for (int c = 0; c < 3; ++c)
                        ASSERT_LE(std::abs(image.bgr.at<cv::Vec3b>(y, x)[c] - mean[c]), 0.5 + 1e-9) << x << "," << y;
                }
        }
    }
}

TEST(PhotoDecode, FilesThatCannotBeReadNamed) {
    const TempDir dir;
    const std::string folder = dir.path + "/folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(why(readImageFile(dir.path + "/missing.jpg")), "cannot read the file: no such file");
    EXPECT_EQ(why(readImageFile(folder)), "cannot read the file: it is a folder");
    EXPECT_EQ(why(readImageFile("/dev/null")), "cannot read the file: not a regular file");
}

}  // namespace

// A decoding's estimate is taken from the budget it is given before any
// pixel is decoded, or, when it does not fit, nothing is taken and the image
// is refused as too large, saying why. The same pixels cost more to decode
// progressive than baseline, and far more arithmetic-coded.
TEST(PhotoDecode, DecodingChargedToItsBudget) {
    cv::Mat noise(360, 480, CV_8UC3);
    cv::RNG(3).fill(noise, cv::RNG::UNIFORM, 0, 256);
    const JpegCoding dense{.quality = 100, .fullChroma = true};
    JpegCoding progressive = dense, arithmetic = dense;
    progressive.progressive = true;
    arithmetic.arithmetic = true;
    struct Row {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const std::vector<Row> rows = {{"baseline", jpegOf(noise, dense)},
                                   {"progressive", jpegOf(noise, progressive)},
                                   {"arithmetic", jpegOf(noise, arithmetic)},
                                   {"PNG", encodePng(noise)}};
    std::vector<std::int64_t> costs;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const int side : {0, 200}) {
            Budget budget(1'000'000);
            const Image image = decodeImage(row.bytes, {}, side, &budget);
            ASSERT_EQ(why(image), "");
            const std::int64_t cost = decodeCost(image.coding, side);
            EXPECT_GT(cost, 0);
            EXPECT_EQ(budget.left(), 1'000'000 - cost);
            if (side == 0) costs.push_back(cost);

            Budget tooLittle(cost - 1);
            const Image refused = decodeImage(row.bytes, {}, side, &tooLittle);
            EXPECT_TRUE(refused.bgr.empty());
            ASSERT_TRUE(refused.refused);
            EXPECT_EQ(refused.refused->code, RefusalCode::imageTooLarge);
            EXPECT_EQ(why(refused).rfind("cannot read the image: decoding it would take about ", 0), 0U) << why(refused);
            EXPECT_EQ(tooLittle.left(), cost - 1);
        }
    }
    EXPECT_LT(costs[0], costs[1]);
    EXPECT_LT(2 * costs[1], costs[2]);
}

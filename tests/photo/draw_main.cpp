// Writes a drawn photo of a resistor, as the tests draw them, for a person
// to look at or to annotate:
//     photo_drawing FILE.jpg|FILE.png [COLOUR...]   (yellow violet red gold)
// or the fuzzer's seeds, small images in the forms the decoders take:
//     photo_drawing --seeds DIR
// or the costliest files within the limits, for bench/photo/worst.sh:
//     photo_drawing --worst DIR
#include "photo/decode.h"
#include "tests/photo/drawing.h"
#include "tests/photo/files.h"

#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <string>

namespace {

using namespace ringcode;
using namespace ringcode::photo;

bool write(const std::string& path, const std::vector<unsigned char>& bytes) {
    if (!bytes.empty() && writeFile(path, bytes)) return true;
    std::perror(path.c_str());
    return false;
}

int seeds(const std::string& dir) {
    testing::Scene scene{{Band::brown, Band::black, Band::red, Band::gold}, 30, {64, 48}, 40};
    const cv::Mat small = testing::draw(scene).bgr;
    cv::Mat gray;
    cv::extractChannel(small, gray, 1);
    const std::vector<testing::PngForm> forms = {
        {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, 2, {{1, 2, 3, 0, 4, 5, 6, 255}, {7, 8, 9, 128, 10, 11, 12, 64}}, {}, {}, false, {}},
        {"gray16", PNG_COLOR_TYPE_GRAY, 16, 2, {{0, 65535}, {300, 40000}}, {}, {}, false, {}},
        {"palette", PNG_COLOR_TYPE_PALETTE, 2, 4, {{0, 1, 2, 3}}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}},
         {0, 255}, false, {}},
        {"interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 3, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, {}, {}, true, {}},
    };
    bool ok = write(dir + "/drawn.jpg", encodeJpeg(small, 80)) && write(dir + "/drawn.png", encodePng(small)) &&
              write(dir + "/gray.jpg", encodeJpeg(gray, 60)) &&
              write(dir + "/turned.jpg", testing::withExifOrientation(encodeJpeg(small, 50), 6));
    for (const testing::PngForm& form : forms) ok = ok && write(dir + "/" + form.name + ".png", testing::pngOf(form));

    // Small ones of the files made to hurt the reader: a chunk claiming
    // 2 GiB, image data inflating past the image, a hundred scans, 100
    // megapixels declared, kinds of JPEG not read, CMYK turned, a strip,
    // empty markers by the hundred, a refinement scan repeated, Paeth rows.
    std::vector<unsigned char> endless = testing::pngStart(64, 48);
    testing::appendChunk(endless, "tEXt", {'k', 0, 'v'}, 0x7FFFFFFF);
    std::vector<unsigned char> bomb = testing::pngStart(64, 48);
    testing::appendChunk(bomb, "IDAT", testing::deflatedZeros(48 * (1 + 64 * 3) + (1 << 21)));
    testing::appendChunk(bomb, "IEND", {});
    const std::vector<unsigned char> progressive = testing::jpegOf(small, true);
    std::vector<unsigned char> twelveBits = encodeJpeg(small, 50), lossless = twelveBits;
    twelveBits[testing::jpegFrame(twelveBits) + 4] = 12;
    lossless[testing::jpegFrame(lossless) + 1] = 0xC3;
    ok = ok && write(dir + "/endless-text.png", endless) && write(dir + "/bomb.png", bomb) &&
         write(dir + "/scans.jpg", testing::withScansRepeated(progressive, 100)) &&
         write(dir + "/declared-huge.jpg", testing::withJpegSize(progressive, 10000, 10000)) &&
         write(dir + "/twelve-bits.jpg", twelveBits) && write(dir + "/lossless.jpg", lossless) &&
         write(dir + "/cmyk-turned.jpg", testing::withExifOrientation(testing::jpegOf(small, false, true), 7)) &&
         write(dir + "/strip.jpg", encodeJpeg(cv::Mat(40, 4000, CV_8UC3, cv::Scalar(60, 90, 120)), 50)) &&
         write(dir + "/app1-markers.jpg", testing::withEmptyApp1Markers(encodeJpeg(small, 80), 500)) &&
         write(dir + "/refinement-repeated.jpg",
               testing::withScansRepeated(progressive, 20, testing::scanCount(progressive) - 1)) &&
         write(dir + "/paeth16.png", testing::filteredRgbaPng(40, 40, 16, 4));
    return ok ? 0 : 1;
}

// Random pixels, which compress worst, in the largest size a codec takes
// within a file of at most 64 MiB.
cv::Mat noise(int width, int height) {
    cv::Mat image(height, width, CV_8UC3);
    cv::RNG(1).fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

// 8 or 16 bits, RGBA, every sample zero: the most image data a few bytes give.
std::vector<unsigned char> zeroPng(std::uint32_t width, std::uint32_t height, int bits, bool interlaced) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header(13, 0);
    testing::putBigEndian(header, 0, width, 4);
    testing::putBigEndian(header, 4, height, 4);
    header[8] = static_cast<unsigned char>(bits);
    header[9] = 6;
    header[12] = interlaced ? 1 : 0;
    testing::appendChunk(png, "IHDR", header);
    const std::uint64_t row = std::uint64_t{width} * 4 * static_cast<unsigned>(bits) / 8;
    std::uint64_t size = std::uint64_t{height} * (1 + row);
    // Adam7's passes each start their rows with a filter byte: a few more.
    if (interlaced) size += std::uint64_t{height} * 2 + 64;
    testing::appendChunk(png, "IDAT", testing::deflatedZeros(size));
    testing::appendChunk(png, "IEND", {});
    return png;
}

int worst(const std::string& dir) {
    const cv::Mat photo = testing::draw(testing::Scene{{Band::yellow, Band::violet, Band::red, Band::gold}}).bgr;
    const std::vector<unsigned char> good = encodeJpeg(photo, 90);
    // 100 megapixels; noise at quality 50 stays under 64 MiB.
    const cv::Mat largest = noise(10000, 10000);
    std::vector<unsigned char> bomb = testing::pngStart(1000, 1000);
    testing::appendChunk(bomb, "IDAT", testing::deflatedZeros(std::uint64_t{1} << 35));
    testing::appendChunk(bomb, "IEND", {});
    // A progressive JPEG as large as its coefficients fit in 128 MiB (4:2:0).
    const std::vector<unsigned char> progressive = testing::jpegOf(noise(6400, 6400), true);
    cv::Mat smooth;
    cv::resize(photo, smooth, {10000, 10000}, 0, 0, cv::INTER_LINEAR);
    std::vector<unsigned char> padded = good;
    padded.resize((std::size_t{64} << 20) - 1, 0);
    bool ok = write(dir + "/baseline.jpg", encodeJpeg(largest, 50)) &&
              write(dir + "/rotated.jpg", testing::withExifOrientation(encodeJpeg(largest, 50), 6)) &&
              write(dir + "/cmyk.jpg", testing::withExifOrientation(testing::jpegOf(smooth, false, true), 8)) &&
              write(dir + "/progressive.jpg", progressive) &&
              write(dir + "/scans.jpg", testing::withScansRepeated(testing::jpegOf(cv::Mat(6400, 6400, CV_8UC3, cv::Scalar(90, 120, 150)), true), 300)) &&
              write(dir + "/png8.png", testing::filteredRgbaPng(10000, 8388, 8, 4)) &&
              write(dir + "/png16.png", testing::filteredRgbaPng(30000, 1398, 16, 4)) &&
              write(dir + "/interlaced.png", zeroPng(10000, 4194, 16, true)) &&
              write(dir + "/app1.jpg", testing::withEmptyApp1Markers(good, 16'000'000)) &&
              write(dir + "/bomb.png", bomb) && write(dir + "/trailing.jpg", padded) &&
              write(dir + "/photo.jpg", good);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: photo_drawing FILE.jpg|FILE.png [COLOUR...]\n       photo_drawing --seeds DIR\n");
        return 2;
    }
    if (std::string(argv[1]) == "--seeds") return argc == 3 ? seeds(argv[2]) : 2;
    if (std::string(argv[1]) == "--worst") return argc == 3 ? worst(argv[2]) : 2;
    testing::Scene scene;
    scene.angle = 24;
    for (int i = 2; i < argc; ++i) {
        const std::optional<Band> band = bandNamed(argv[i]);
        if (!band) {
            std::fprintf(stderr, "photo_drawing: no colour '%s'\n", argv[i]);
            return 2;
        }
        scene.rings.push_back(*band);
    }
    if (scene.rings.empty()) scene.rings = {Band::yellow, Band::violet, Band::red, Band::gold};
    const cv::Mat bgr = testing::draw(scene).bgr;
    const std::string path = argv[1];
    return write(path, path.ends_with(".png") ? encodePng(bgr) : encodeJpeg(bgr, 92)) ? 0 : 1;
}

// Writes a drawn photo of a resistor, as the tests draw them, for a person
// to look at or to annotate:
//     photo_drawing FILE.jpg|FILE.png [COLOUR...]   (yellow violet red gold)
// or the fuzzer's seeds, small images in the forms the decoders take:
//     photo_drawing --seeds DIR
// or the costliest files within the limits, for bench/photo/worst.sh, those
// of many parts from crops of the photos in PHOTOS (valued/'s) when given:
//     photo_drawing --worst DIR [PHOTOS]
#include "photo/decode.h"
#include "tests/photo/drawing.h"
#include "tests/photo/files.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// Parts to paste, `side` pixels square: from a folder of photos of a part
// each with their boxes (valued/ and its labels.tsv: file, ohms, YOLO box),
// a square twice the box's longer side round each part, enlarged, taken
// from photos spread over the folder; drawn parts where no folder is given
// or it has too few.
std::vector<cv::Mat> partTiles(const std::string& photos, std::size_t count, int side) {
    std::vector<cv::Mat> tiles;
    struct Labelled {
        std::string file;
        double cx, cy, w, h;
    };
    std::vector<Labelled> labelled;
    std::ifstream labels(photos.empty() ? std::string() : photos + "/labels.tsv");
    std::string line;
    std::getline(labels, line);  // the header
    while (std::getline(labels, line)) {
        std::istringstream fields(line);
        Labelled part;
        std::string ohms;
        if (std::getline(fields, part.file, '\t') && std::getline(fields, ohms, '\t') &&
            fields >> part.cx >> part.cy >> part.w >> part.h)
            labelled.push_back(part);
    }
    const std::size_t step = std::max<std::size_t>(1, labelled.size() / count);
    for (std::size_t i = 0; i < labelled.size() && tiles.size() < count; i += step) {
        const Labelled& part = labelled[i];
        const Image image = readImageFile(photos + "/" + part.file);
        if (image.refused) continue;
        const cv::Size size = image.bgr.size();
        const int crop = std::max(64, static_cast<int>(2 * std::max(part.w * size.width, part.h * size.height)));
        const cv::Rect square(static_cast<int>(part.cx * size.width) - crop / 2, static_cast<int>(part.cy * size.height) - crop / 2, crop, crop);
        if ((square & cv::Rect({}, size)) != square) continue;
        cv::Mat tile;
        cv::resize(image.bgr(square), tile, {side, side}, 0, 0, cv::INTER_CUBIC);
        tiles.push_back(tile);
    }
    const std::vector<std::vector<Band>> values = {{Band::yellow, Band::violet, Band::red, Band::gold},
                                                   {Band::brown, Band::black, Band::orange, Band::gold},
                                                   {Band::red, Band::red, Band::brown, Band::gold},
                                                   {Band::orange, Band::white, Band::yellow, Band::silver}};
    for (std::size_t i = 0; tiles.size() < count; ++i) {
        testing::Scene scene{values[i % values.size()], 37.0 * static_cast<double>(i), {side, side}, side * 0.4};
        tiles.push_back(testing::draw(scene).bgr);
    }
    return tiles;
}

// The tiles in a grid of columns × rows cells over white paper, each in the
// middle of its cell (shrunk to fit one when larger).
cv::Mat grid(const std::vector<cv::Mat>& tiles, cv::Size size, int columns, int rows) {
    cv::Mat image(size, CV_8UC3, cv::Scalar(225, 228, 230));
    const int cellWidth = size.width / columns, cellHeight = size.height / rows;
    for (std::size_t i = 0; i < tiles.size() && i < static_cast<std::size_t>(columns * rows); ++i) {
        cv::Mat tile = tiles[i];
        if (tile.cols > cellWidth || tile.rows > cellHeight) {
            const double s = std::min(double(cellWidth) / tile.cols, double(cellHeight) / tile.rows);
            cv::resize(tiles[i], tile, {}, s, s, cv::INTER_AREA);
        }
        const int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        tile.copyTo(image(cv::Rect(column * cellWidth + (cellWidth - tile.cols) / 2,
                                   row * cellHeight + (cellHeight - tile.rows) / 2, tile.cols, tile.rows)));
    }
    return image;
}

// As 16-bit RGBA, opaque, for the costliest PNG decoding of those pixels.
cv::Mat sixteenBitRgba(const cv::Mat& bgr) {
    cv::Mat bgra, wide;
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    bgra.convertTo(wide, CV_16UC4, 257.0);
    return wide;
}

// The costliest files of photos with many parts, and of codings that cost
// most for their size: parts pasted in a grid (from `photos` when given),
// noise arithmetic-coded.
bool worstOfParts(const std::string& dir, const std::string& photos) {
    using testing::JpegCoding;
    const JpegCoding densest{.quality = 100, .arithmetic = true, .fullChroma = true};
    JpegCoding densestProgressive = densest;
    densestProgressive.progressive = true;
    bool ok = write(dir + "/arithmetic.jpg", testing::jpegOf(noise(4618, 3464), densest)) &&
              write(dir + "/arithmetic-large.jpg", testing::jpegOf(noise(5400, 4000), densest)) &&
              write(dir + "/arithmetic-progressive.jpg", testing::jpegOf(noise(4618, 3464), densestProgressive));
    const std::vector<cv::Mat> tiles = partTiles(photos, 50, 420);
    const cv::Mat parts = grid(std::vector<cv::Mat>(tiles.begin(), tiles.begin() + 48), {4618, 3464}, 8, 6);
    // Progressive CMYK without chroma subsampling keeps the most coefficients
    // a pixel: with noise the most bytes, without the most pixels that fit
    // in the budget, decoded twice.
    const JpegCoding mostCoefficients{.progressive = true, .cmyk = true, .quality = 100, .fullChroma = true};
    auto noisy = [&](const cv::Mat& image, double sigma) {
        cv::Mat out(image.size(), CV_16SC3);
        cv::RNG(2).fill(out, cv::RNG::NORMAL, 0, sigma);
        cv::add(image, out, out, cv::noArray(), CV_16SC3);
        out.convertTo(out, CV_8UC3);
        return out;
    };
    ok = ok && write(dir + "/parts16.png", testing::pngOfSamples(sixteenBitRgba(parts), PNG_FILTER_PAETH)) &&
         write(dir + "/parts-cmyk.jpg", testing::jpegOf(noisy(parts, 60), mostCoefficients)) &&
         write(dir + "/parts-cmyk-light.jpg", testing::jpegOf(noisy(parts, 12), mostCoefficients)) &&
         write(dir + "/parts-cmyk-square.jpg",
               testing::jpegOf(grid(std::vector<cv::Mat>(tiles.begin(), tiles.begin() + 48), {4000, 4000}, 8, 6), mostCoefficients));
    const std::vector<cv::Mat> forty(tiles.begin(), tiles.begin() + 40);
    for (const int width : {4618, 4620})
        ok = ok && write(dir + "/grid40-" + std::to_string(width) + ".jpg", encodeJpeg(grid(forty, {width, 3464}, 8, 5), 90)) &&
             write(dir + "/grid50-" + std::to_string(width) + ".jpg", encodeJpeg(grid(tiles, {width, 3464}, 10, 5), 90));
    return ok;
}

int worst(const std::string& dir, const std::string& photos) {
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
              write(dir + "/photo.jpg", good) && worstOfParts(dir, photos);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: photo_drawing FILE.jpg|FILE.png [COLOUR...]\n       photo_drawing --seeds DIR\n"
                             "       photo_drawing --worst DIR [PHOTOS]\n");
        return 2;
    }
    if (std::string(argv[1]) == "--seeds") return argc == 3 ? seeds(argv[2]) : 2;
    if (std::string(argv[1]) == "--worst") return argc == 3 || argc == 4 ? worst(argv[2], argc == 4 ? argv[3] : "") : 2;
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

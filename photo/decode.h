// JPEG and PNG files in and out, without OpenCV's imgcodecs: libjpeg-turbo
// and libpng directly. Decoding checks the header's size before it allocates
// a pixel, since a few hundred bytes can declare gigabytes.
#pragma once

#include "photo/budget.h"
#include "photo/limits.h"
#include "photo/refusal.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ringcode::photo {

struct ImageLimits {
    std::uint64_t maxPixels = largestPixelCount;
    std::uint32_t maxSide = largestSide;
    // More than a photo's file needs; the whole file is held while it is read.
    std::uint64_t maxFileBytes = std::uint64_t{64} << 20;
    // A progressive JPEG keeps every coefficient while its scans arrive: about
    // 3 bytes a pixel, 6 without chroma subsampling.
    std::uint64_t maxJpegMemory = std::uint64_t{128} << 20;
    // Encoders write about 10; each scan costs a pass over the whole image.
    int maxJpegScans = 64;
    // A PNG's rows are unfiltered whole, whatever size they are decoded for:
    // its work goes with its image data's size, 16-bit channels included.
    // 100 megapixels of 8-bit RGB fit.
    std::uint64_t maxPngDataBytes = std::uint64_t{320} << 20;
};

// What decoding a file costs is estimated from, as its headers tell it
// before a pixel is decoded.
struct Coding {
    enum class Kind : std::uint8_t { none, jpeg, png };
    Kind kind = Kind::none;
    std::uint32_t width = 0, height = 0;  // as stored, before any turn
    // The image data as coded: a JPEG's entropy-coded bytes from the first
    // scan's data to the image's end, a PNG's IDAT chunks.
    std::uint64_t codedBytes = 0;
    // JPEG: the bytes of markers before the first scan, the 8×8 blocks of
    // every component, the scans, how it is coded and its colours, and
    // whether it is turned upright.
    std::uint64_t headerBytes = 0;
    std::uint64_t blocks = 0;
    int scans = 0;
    bool progressive = false, arithmetic = false, cmyk = false, turned = false;
    // PNG: the bytes its rows unpack to, filter bytes included.
    std::uint64_t dataBytes = 0;
    bool interlaced = false;
};

// The estimated microseconds of one core that decoding costs with this side
// (0: every pixel); 0 for a coding not known.
std::int64_t decodeCost(const Coding& coding, int side);

struct Image {
    cv::Mat bgr;                     // 8-bit, three channels, upright; empty when refused
    std::optional<Refused> refused;  // why not, e.g. "the JPEG data is truncated"
    cv::Size size;                   // the image's own size, upright: bgr may be smaller
    Coding coding;                   // as far as the headers were read
};

// A JPEG (EXIF orientation applied) or a PNG (any depth and colour type;
// transparency over white) as 8-bit BGR. With a side, decoded no larger than
// needed for a longer side of at least that many pixels: a JPEG at 1/2, 1/4
// or 1/8 of its size in the DCT, a PNG averaged over blocks of whole pixels
// as its rows are read; 0 decodes every pixel.
//
// With a budget, the decoding's estimate is taken from it once the headers
// are read, and the image refused when it does not fit; should the decoding
// really take more CPU time than the budget had left, it is stopped there
// and refused too.
Image decodeImage(std::span<const unsigned char> bytes, const ImageLimits& limits = {}, int side = 0,
                  Budget* budget = nullptr);

// A file's bytes, or why they cannot be read: a missing file, a folder, a
// FIFO or device, one larger than the limit.
struct FileBytes {
    std::vector<unsigned char> bytes;
    std::optional<Refused> refused;  // "cannot read the file: ..."
};
FileBytes readFile(const std::string& path, const ImageLimits& limits = {});

// readFile, then decodeImage.
Image readImageFile(const std::string& path, const ImageLimits& limits = {}, int side = 0, Budget* budget = nullptr);

// 8-bit BGR (or gray) images encoded; empty when the image cannot be.
std::vector<unsigned char> encodePng(const cv::Mat& bgr);
std::vector<unsigned char> encodeJpeg(const cv::Mat& bgr, int quality = 90);

// Writes the bytes to a file; false with errno set when it cannot.
bool writeFile(const std::string& path, std::span<const unsigned char> bytes);

// Writes the bytes beside the file's name, then renames them over it: the
// name is replaced whole or not at all, and a file it was a link to (another
// name of an input) is never changed. False with errno set when it cannot.
bool replaceFile(const std::string& path, std::span<const unsigned char> bytes);

// SIGINT, SIGTERM and SIGHUP remove the file replaceFile is writing, then
// end the program as they would have.
void removeAsideFilesOnSignals();

}  // namespace ringcode::photo

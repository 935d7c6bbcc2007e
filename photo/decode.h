// JPEG and PNG files in and out, without OpenCV's imgcodecs: libjpeg-turbo
// and libpng directly. Decoding checks the header's size before it allocates
// a pixel, since a few hundred bytes can declare gigabytes.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ringcode::photo {

struct ImageLimits {
    std::uint64_t maxPixels = 100'000'000;
    std::uint32_t maxSide = 30'000;
};

struct Image {
    cv::Mat bgr;         // 8-bit, three channels, upright; empty when refused
    std::string reason;  // why not, e.g. "the JPEG data is truncated"
};

// A JPEG (EXIF orientation applied) or a PNG (any depth and colour type;
// transparency over white) as 8-bit BGR.
Image decodeImage(std::span<const unsigned char> bytes, const ImageLimits& limits = {});

// The same from a file; a missing file, a folder, an empty or unreadable one
// are refused by name.
Image readImageFile(const std::string& path, const ImageLimits& limits = {});

// 8-bit BGR (or gray) images encoded; empty when the image cannot be.
std::vector<unsigned char> encodePng(const cv::Mat& bgr);
std::vector<unsigned char> encodeJpeg(const cv::Mat& bgr, int quality = 90);

// Writes the bytes to a file; false with errno set when it cannot.
bool writeFile(const std::string& path, std::span<const unsigned char> bytes);

}  // namespace ringcode::photo

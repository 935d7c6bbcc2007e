// Fuzzes the image decoders ringcode photo reads files with: any bytes give
// either an 8-bit BGR image within the size limits or a reason, never both;
// an image that decodes is written as PNG and reads back pixel for pixel.
#include "photo/decode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_photo: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ringcode::photo;
    // Smaller limits than the program's keep each run quick; the checks on
    // them are the same code.
    const ImageLimits limits{1'000'000, 2000};
    const Image image = decodeImage({data, size}, limits);
    if (image.bgr.empty() != image.refused.has_value()) fail("an image and a reason, or neither");
    if (image.bgr.empty()) {
        if (image.refused->message.rfind("cannot read the image: ", 0) != 0) fail("a reason in other words");
        return 0;
    }
    if (image.bgr.type() != CV_8UC3) fail("not 8-bit BGR");
    const auto width = static_cast<std::uint64_t>(image.bgr.cols), height = static_cast<std::uint64_t>(image.bgr.rows);
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels)
        fail("larger than the limits");
    const Image again = decodeImage(encodePng(image.bgr), limits);
    if (again.bgr.size() != image.bgr.size() || cv::norm(again.bgr, image.bgr, cv::NORM_INF) != 0)
        fail("a PNG of the image reads back otherwise");
    return 0;
}

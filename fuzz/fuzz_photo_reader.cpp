// Fuzzes what ringcode photo does with a file's bytes, at its real limits:
// decoding at the reader's size, then the reader. Any bytes give a reason
// or an image no larger than asked, within the declared size, that the
// reader reads or refuses without an exception. Run with -rss_limit_mb=256
// and a -timeout, the program's own bounds on memory and time.
#include "photo/budget.h"
#include "photo/decode.h"
#include "photo/parts.h"
#include "photo/reader.h"
#include "photo/readable.h"

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <exception>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_photo_reader: %s\n", what);
    std::abort();
}

}  // namespace

// AddressSanitizer keeps up to 256 MiB of freed memory aside by default,
// which would count against the memory limit as if the reader held it.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ringcode::photo;
    static Reader reader;
    const ImageLimits limits;
    const Image image = decodeImage({data, size}, limits, readerSide);
    if (image.bgr.empty() != image.refused.has_value()) fail("an image and a reason, or neither");
    if (image.bgr.empty()) return 0;
    if (image.bgr.type() != CV_8UC3) fail("not 8-bit BGR");
    const auto width = static_cast<std::uint64_t>(image.size.width), height = static_cast<std::uint64_t>(image.size.height);
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels)
        fail("larger than the limits");
    if (image.bgr.cols > image.size.width || image.bgr.rows > image.size.height) fail("decoded larger than the image");
    // Reduced only as far as the reader's side allows.
    if (std::max(image.bgr.cols, image.bgr.rows) < std::min(readerSide, std::max(image.size.width, image.size.height)))
        fail("decoded smaller than the reader needs");
    if (shapeRefusal(image.size)) return 0;
    try {
        Budget budget;
        readParts(reader, image.bgr, budget, [&](int side) { return decodeImage({data, size}, limits, side).bgr; });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_photo_reader: %s\n", e.what());
        std::abort();
    }
    return 0;
}

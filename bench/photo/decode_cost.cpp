// What decoding costs, in CPU time of one thread, for the codings a file may
// have: the figures the decoding estimates of photo/budget.h were fitted on.
//     decode_cost [WIDTH HEIGHT]      (3000 2000 unless given)
//     decode_cost --files FILE...     (files as they are)
// Each line: the coding, the file's bytes, the side asked for (0: every
// pixel), the pixels decoded and the estimate beside the CPU time measured
// (the least of three runs). Noise, which compresses worst, is the costliest
// content of a file of its size; a release build, nothing else running.
#include "photo/budget.h"
#include "photo/decode.h"
#include "tests/photo/files.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace ringcode::photo;

double cpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

cv::Mat noise(int width, int height, int type = CV_8UC3) {
    cv::Mat image(height, width, type);
    cv::RNG(1).fill(image, cv::RNG::UNIFORM, 0, type == CV_16UC4 ? 65536 : 256);
    return image;
}

void measure(const char* coding, const std::vector<unsigned char>& bytes, const std::vector<int>& sides) {
    for (const int side : sides) {
        double best = 1e18;
        Image image;
        for (int run = 0; run < 3; ++run) {
            ImageLimits limits;
            limits.maxJpegMemory = std::uint64_t{1} << 30;
            limits.maxFileBytes = std::uint64_t{1} << 30;
            const double from = cpuMicros();
            image = decodeImage(bytes, limits, side);
            best = std::min(best, cpuMicros() - from);
        }
        const std::int64_t estimate = decodeCost(image.coding, side);
        std::printf("%-34s %9zu B  side %4d  %5dx%-5d  %8.0f us  estimate %8lld us  %s\n", coding, bytes.size(), side,
                    image.bgr.cols, image.bgr.rows, best, static_cast<long long>(estimate),
                    (image.refused ? image.refused->message.c_str() : ""));
    }
}

}  // namespace

// Files as they are, decoded once at each side.
int measureFiles(int count, char** paths) {
    for (int i = 0; i < count; ++i) {
        const FileBytes file = readFile(paths[i], ImageLimits{});
        if (file.refused) {
            std::printf("%s: %s\n", paths[i], (file.refused ? file.refused->message.c_str() : ""));
            continue;
        }
        for (const int side : {800, 4000}) {
            const double from = cpuMicros();
            const Image image = decodeImage(file.bytes, {}, side);
            std::printf("%-34s %9zu B  side %4d  %5dx%-5d  %8.0f us  estimate %8lld us  %s\n", paths[i], file.bytes.size(), side,
                        image.bgr.cols, image.bgr.rows, cpuMicros() - from,
                        static_cast<long long>(decodeCost(image.coding, side)), (image.refused ? image.refused->message.c_str() : ""));
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--files") return measureFiles(argc - 2, argv + 2);
    const int width = argc == 3 ? std::atoi(argv[1]) : 3000, height = argc == 3 ? std::atoi(argv[2]) : 2000;
    const std::vector<int> sides = {0, 800, 1600, 4000};
    using testing::JpegCoding;
    const cv::Mat pixels = noise(width, height);
    struct Jpeg {
        const char* name;
        JpegCoding coding;
    };
    const std::vector<Jpeg> jpegs = {
        {"baseline q90 4:2:0", {.quality = 90}},
        {"baseline q100 4:4:4", {.quality = 100, .fullChroma = true}},
        {"progressive q90 4:2:0", {.progressive = true, .quality = 90}},
        {"progressive q100 4:4:4", {.progressive = true, .quality = 100, .fullChroma = true}},
        {"arithmetic q90 4:2:0", {.quality = 90, .arithmetic = true}},
        {"arithmetic q100 4:4:4", {.quality = 100, .arithmetic = true, .fullChroma = true}},
        {"arithmetic progressive q100 4:4:4", {.progressive = true, .quality = 100, .arithmetic = true, .fullChroma = true}},
        {"cmyk progressive q100 4:4:4", {.progressive = true, .cmyk = true, .quality = 100, .fullChroma = true}},
        {"baseline q50 4:2:0", {.quality = 50}},
    };
    for (const Jpeg& jpeg : jpegs) measure(jpeg.name, testing::jpegOf(pixels, jpeg.coding), sides);
    // A flat image: the least entropy data, the per-pixel costs alone.
    measure("baseline q90 4:2:0 flat", testing::jpegOf(cv::Mat(height, width, CV_8UC3, cv::Scalar(90, 120, 150)), JpegCoding{}), sides);
    measure("png rgb8 paeth noise", testing::pngOfSamples(pixels, PNG_FILTER_PAETH, false), sides);
    measure("png rgba16 paeth noise", testing::pngOfSamples(noise(width, height, CV_16UC4), PNG_FILTER_PAETH, false), sides);
    measure("png rgba16 paeth zeros", testing::filteredRgbaPng(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 16, 4), sides);
    measure("png rgba8 paeth zeros", testing::filteredRgbaPng(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 8, 4), sides);
    measure("png rgb8 interlaced noise", testing::pngOfSamples(pixels, PNG_FILTER_PAETH, true), sides);
    return 0;
}

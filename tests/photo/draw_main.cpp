// Writes a drawn photo of a resistor, as the tests draw them, for a person
// to look at or to annotate:
//     photo_drawing FILE.jpg|FILE.png [COLOUR...]   (yellow violet red gold)
// or the fuzzer's seeds, small images in the forms the decoders take:
//     photo_drawing --seeds DIR
#include "photo/decode.h"
#include "tests/photo/drawing.h"
#include "tests/photo/files.h"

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
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: photo_drawing FILE.jpg|FILE.png [COLOUR...]\n       photo_drawing --seeds DIR\n");
        return 2;
    }
    if (std::string(argv[1]) == "--seeds") return argc == 3 ? seeds(argv[2]) : 2;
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

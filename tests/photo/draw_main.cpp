// Writes a drawn photo of a resistor, as the tests draw them, for a person
// to look at or to annotate: photo_drawing FILE.jpg|FILE.png [COLOUR...]
// (yellow violet red gold unless colours are given).
#include "photo/decode.h"
#include "tests/photo/drawing.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using namespace ringcode;
    if (argc < 2) {
        std::fprintf(stderr, "usage: photo_drawing FILE.jpg|FILE.png [COLOUR...]\n");
        return 2;
    }
    photo::testing::Scene scene;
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
    const cv::Mat bgr = photo::testing::draw(scene).bgr;
    const std::string path = argv[1];
    const bool png = path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0;
    if (!photo::writeFile(path, png ? photo::encodePng(bgr) : photo::encodeJpeg(bgr, 92))) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}

// What the reader sees and reads, photo by photo, for fitting and measuring:
//   probe see DIR IMAGE...   the rings found (TSV) and DIR/<name>.png of the strip
//   probe read IMAGE...      the reading, its time, the weight and agreement its
//                            confidence was calibrated from, and the body found
//                            (centre, length, width, angle; TSV)
//   probe parts IMAGE...     every part as ringcode photo finds it (decoded at
//                            the reader's side, small parts decoded again):
//                            name, part, parts in the photo, rings, value,
//                            confidence, reason, the photo's time in ms and
//                            its estimated cost in ms, the body (TSV)
//   probe boxed IMAGE X Y W H ...  as read, each image read in the box of
//                            the four numbers after it, as a detector's
//   probe strip DIR IMAGE... the upright body as DIR/<name>.png, and where it
//                            lies: strip to photo (2x3), strip columns of the body,
//                            then each ring found: its columns and its colour chances
// RINGCODE_PHOTO_MODEL names a colour table other than the built-in one,
// RINGCODE_PHOTO_SEGMENTER a ring segmenter (ONNX), RINGCODE_PHOTO_FINDER a
// part finder (ONNX), RINGCODE_PHOTO_RINGREADER a ring reader (ONNX);
// RINGCODE_PHOTO_ANSWERING=older-witnesses reads without the ring reader, =ring-reader
// with it alone.
#include "photo/budget.h"
#include "photo/colours.h"
#include "photo/decode.h"
#include "photo/parts.h"
#include "photo/readable.h"
#include "photo/reader.h"
#include "photo/rings.h"

#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace ringcode;

namespace {

// Colour words separated by spaces, as ringcode decode takes them.
std::string ringWords(const std::vector<Band>& rings) {
    std::string words;
    for (const Band band : rings) {
        if (!words.empty()) words += ' ';
        words += bandName(band);
    }
    return words;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string mode = argv[1];
    int first = 2;
    std::string dir;
    if (mode == "see" || mode == "strip") dir = argv[first++];
    photo::ReadOptions options;
    if (const char* m = std::getenv("RINGCODE_PHOTO_MODEL")) options.model = m;
    if (const char* r = std::getenv("RINGCODE_PHOTO_RINGS")) options.rings = std::atoi(r);
    if (const char* s = std::getenv("RINGCODE_PHOTO_SEGMENTER")) options.segmenter = s;
    if (const char* f = std::getenv("RINGCODE_PHOTO_FINDER")) options.finder = f;
    if (const char* r = std::getenv("RINGCODE_PHOTO_RINGREADER")) options.ringReader = r;
    if (const char* a = std::getenv("RINGCODE_PHOTO_ANSWERING")) {
        const std::string answering = a;
        if (answering == "older-witnesses") options.answering = photo::Answering::olderWitnessesAlone;
        else if (answering == "ring-reader") options.answering = photo::Answering::ringReaderAlone;
        else return 2;
    }
    photo::Reader reader(options);
    const std::optional<photo::ColourModel> colours =
        options.model.empty() ? photo::builtinColourModel() : photo::colourModelFile(options.model);
    if (!colours) return 2;
    for (int i = first; i < argc; ++i) {
        const std::string path = argv[i];
        if (mode == "parts") {
            const std::string name = path.substr(path.find_last_of('/') + 1);
            const auto t0 = std::chrono::steady_clock::now();
            const photo::Image image = photo::readImageFile(path, {}, photo::readerSide);
            if (image.bgr.empty()) {
                std::printf("%s\t0\t0\t\t\t0\t%s\n", name.c_str(), image.refused ? image.refused->message.c_str() : "");
                continue;
            }
            photo::Budget budget;
            const photo::PhotoParts parts = photo::readParts(reader, image.bgr, budget, [&](int side) {
                const photo::Image again = photo::readImageFile(path, {}, side);
                return again.size == image.size ? again.bgr : cv::Mat();
            });
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            const double charged = static_cast<double>(photo::imageBudgetMicros - budget.left()) / 1000;
            const double sx = static_cast<double>(image.size.width) / image.bgr.cols;
            const double sy = static_cast<double>(image.size.height) / image.bgr.rows;
            for (const photo::PartReading& read : parts.readings) {
                const photo::PartReading r = photo::scaled(read, sx, sy);
                const photo::Candidate& shown = r.sure() ? r.best : r.unsure;
                const std::string rings = ringWords(shown.rings);
                std::string value;
                if (const auto part = readBands(shown.rings); part.ok) value = decimalText(part.ok->value.amount);
                std::printf("%s\t%d\t%d\t%s\t%s\t%.4f\t%s\t%.1f\t%.1f\t%.1f %.1f %.1f %.1f %.1f\n", name.c_str(), r.part,
                            parts.count, rings.c_str(), value.c_str(), shown.confidence, r.refused ? r.refused->message.c_str() : "", ms, charged,
                            r.body.centre.x, r.body.centre.y, r.body.length, r.body.width, r.body.angle);
            }
            continue;
        }
        std::optional<cv::Rect2d> box;
        if (mode == "boxed") {
            if (i + 4 >= argc) return 2;
            box = cv::Rect2d(std::atof(argv[i + 1]), std::atof(argv[i + 2]), std::atof(argv[i + 3]), std::atof(argv[i + 4]));
            i += 4;
        }
        const cv::Mat bgr = photo::readImageFile(path).bgr;
        const std::string name = path.substr(path.find_last_of('/') + 1);
        // see and strip use the finder without the segmenter, so that what the
        // fitting learns from never depends on the network being fitted
        if (mode == "strip") {
            const photo::Seen seen = photo::see(bgr);
            const photo::Strip& body = seen.upright;
            if (!body.found) {
                std::printf("%s\t-\n", name.c_str());
                continue;
            }
            const auto& m = body.toPhoto;
            std::printf("%s\t%g %g %g %g %g %g\t%d %d", name.c_str(), m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2),
                        body.first, body.last);
            for (const auto& r : seen.rings) {
                std::printf("\t%d %d", r.begin, r.end);
                for (const double p : photo::colourChances(*colours, {r.lab, r.spread}, {body.bodyLab, body.bodySpread}))
                    std::printf(" %.4f", p);
            }
            std::printf("\n");
            photo::writeFile(dir + "/" + name.substr(0, name.find_last_of('.')) + ".png", photo::encodePng(body.strip));
        } else if (mode == "see") {
            const photo::Seen seen = photo::see(bgr);
            const photo::Strip& body = seen.upright;
            std::printf("%s\t%d\t%.2f %.2f %.2f %.2f\t%d %d", name.c_str(), body.found ? static_cast<int>(seen.rings.size()) : -1,
                        body.bodyLab[0], body.bodyLab[1], body.bodyLab[2], body.bodySpread, body.first, body.last);
            for (const auto& r : seen.rings)
                std::printf("\t%d %d %.2f %.2f %.2f %.2f %.2f", r.begin, r.end, r.lab[0], r.lab[1], r.lab[2], r.strength, r.spread);
            std::printf("\n");
            if (!body.found) continue;
            cv::Mat s = body.strip.clone();
            for (const auto& r : seen.rings) {
                cv::line(s, {r.begin, 0}, {r.begin, 4}, {0, 255, 0}, 1);
                cv::line(s, {r.end - 1, 0}, {r.end - 1, 4}, {0, 0, 255}, 1);
            }
            cv::line(s, {body.first, s.rows - 3}, {body.last - 1, s.rows - 3}, {255, 0, 0}, 1);
            photo::writeFile(dir + "/" + name.substr(0, name.find_last_of('.')) + ".png", photo::encodePng(s));
        } else {
            const auto t0 = std::chrono::steady_clock::now();
            const photo::PartReading r = reader.read(bgr, box);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            const photo::Candidate& shown = r.sure() ? r.best : r.unsure;
            const std::string rings = ringWords(shown.rings);
            std::string alts;
            for (const auto& a : r.alternatives) {
                if (!alts.empty()) alts += ';';
                alts += ringWords(a.rings) + "=" + std::to_string(a.confidence);
            }
            std::string value;
            if (const auto part = readBands(shown.rings); part.ok) value = decimalText(part.ok->value.amount);
            std::printf("%s\t%s\t%s\t%.4f\t%s\t%s\t%.2f\t%.6f\t%d\t%.1f %.1f %.1f %.1f %.1f\n", name.c_str(), rings.c_str(),
                        value.c_str(), shown.confidence, r.refused ? r.refused->message.c_str() : "", alts.c_str(), ms, r.weight, r.agreed ? 1 : 0,
                        r.body.centre.x, r.body.centre.y, r.body.length, r.body.width, r.body.angle);
        }
    }
    return 0;
}

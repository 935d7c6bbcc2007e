// ringcode-photo: `ringcode photo` once ringcode has handed over. The same
// command line is parsed by the same command layer; only the answer differs:
// here the photos are read, each answered by one record, in order.
#include "cli/json.h"
#include "cli/lines.h"
#include "cli/photo.h"
#include "photo/annotate.h"
#include "photo/budget.h"
#include "photo/decode.h"
#include "photo/parts.h"
#include "photo/readable.h"
#include "photo/reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ringcode;
using cli::Context;
using cli::Format;

namespace fs = std::filesystem;

// The exit status when every image was answered but a picture could not be
// written.
constexpr int pictureNotWritten = 3;

struct Record {
    std::string_view input = {};
    photo::PartReading reading = {};
    Part part = {};
    std::vector<Part> alternatives = {};  // beside reading.alternatives
    std::optional<photo::Refused> refused = {};  // none for a reading
    bool looked = false;  // the reader looked at the pixels: there is something to draw
    // Cannot tell, but a part was found: the likeliest reading all the same,
    // for a person or a program to judge (reading.unsure its rings).
    std::optional<Part> likeliest = {};
    // The parts the reader found in the image; with more than one, a line
    // names its part.
    int partsInImage = 0;
    cv::Size photoSize = {};  // the photo's own, upright, where a part was found
};

// "part 2 at (412, 180)": a part among several, by its number and place.
void appendPlace(std::string& out, const photo::PartReading& reading) {
    out += "part " + std::to_string(reading.part) + " at (" + std::to_string(std::lround(reading.body.centre.x)) + ", " +
           std::to_string(std::lround(reading.body.centre.y)) + ")";
}

void appendConfidence(std::string& out, double confidence) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", std::clamp(confidence, 0.0, 1.0));
    out += text;
}

void appendRings(std::string& out, const std::vector<Band>& rings) {
    for (std::size_t i = 0; i < rings.size(); ++i) {
        if (i > 0) out += ' ';
        out += bandName(rings[i]);
    }
}

void jsonRings(cli::JsonLine& line, const std::vector<Band>& rings) {
    line.key("rings").beginArray();
    for (const Band band : rings) line.string(bandName(band));
    line.endArray();
}

void jsonPoint(cli::JsonLine& line, const photo::Point& p) {
    line.beginArray().number(p.x, 1).number(p.y, 1).endArray();
}

// The body, and the photo's size beside it: what the body's place is told
// against (a program picks the part nearest the centre by it).
void jsonBody(cli::JsonLine& line, const photo::Body& body, cv::Size photo) {
    line.key("body").beginObject().key("centre");
    jsonPoint(line, body.centre);
    line.key("length").number(body.length, 1).key("width").number(body.width, 1).key("angle").number(body.angle, 1).endObject();
    line.key("image").beginArray().integer(photo.width).integer(photo.height).endArray();
}

// A name or a reason as one field of one line, escaped as the other commands
// echo a line: a line break (a name may hold one; OpenCV's messages do) would
// split the record, a tab the TSV fields, an escape drive the terminal.
void appendOneLine(std::string& out, std::string_view text, bool tabsToo) {
    out += cli::shown(text, tabsToo ? cli::Kept::nothing : cli::Kept::tabs);
}

// A name that is not UTF-8 has its bytes in hex beside it: JSON holds only
// text, and "input" gives the name's bytes that are no UTF-8 as U+FFFD.
void jsonInput(cli::JsonLine& line, std::string_view input) {
    line.field("input", input);
    if (cli::isUtf8(input)) return;
    constexpr char hex[] = "0123456789abcdef";
    std::string bytes;
    for (const char ch : input) {
        const auto byte = static_cast<unsigned char>(ch);
        bytes += hex[byte >> 4];
        bytes += hex[byte & 15];
    }
    line.field("input_hex", bytes);
}

void printRecord(std::string& out, Format format, const Record& r) {
    const photo::Candidate& best = r.reading.best;
    switch (format) {
    case Format::text:
        appendOneLine(out, r.input, false);
        if (r.partsInImage > 1 && r.reading.part > 0) {
            out += ": ";
            appendPlace(out, r.reading);
        }
        if (r.refused) {
            out += ": cannot tell: ";
            appendOneLine(out, r.refused->message, false);
            if (r.likeliest) {
                out += " (likeliest ";
                appendRings(out, r.reading.unsure.rings);
                out += " = ";
                cli::appendPartText(out, *r.likeliest);
                out += ", confidence ";
                appendConfidence(out, r.reading.unsure.confidence);
                out += ')';
            }
        } else {
            out += ": ";
            appendRings(out, best.rings);
            out += " = ";
            cli::appendPartText(out, r.part);
            out += ", confidence ";
            appendConfidence(out, best.confidence);
        }
        out += '\n';
        return;
    case Format::tsv:
        appendOneLine(out, r.input, true);
        out += '\t';
        if (r.reading.part > 0) out += std::to_string(r.reading.part);
        out += '\t';
        if (!r.refused) {
            appendRings(out, best.rings);
            out += '\t';
            appendDecimalText(out, r.part.value.amount);
            out += '\t';
            if (r.part.tolerancePercent) appendDecimalText(out, *r.part.tolerancePercent);
            out += '\t';
            appendConfidence(out, best.confidence);
            out += '\t';
        } else {
            out += "\t\t\t\t";
            appendOneLine(out, r.refused->message, true);
        }
        out += '\n';
        return;
    case Format::json: {
        cli::JsonLine line(out);
        jsonInput(line, r.input);
        if (r.reading.part > 0) line.field("part", r.reading.part);
        // what the reader counted, so that no program counts again
        line.field("counted", r.reading.part > 0).field("parts", r.partsInImage);
        if (r.refused) {
            line.field("error", r.refused->message).field("code", photo::codeOf(r.refused->code));
            if (r.reading.part > 0) jsonBody(line, r.reading.body, r.photoSize);
            if (r.likeliest) {
                line.key("likeliest").beginObject();
                jsonRings(line, r.reading.unsure.rings);
                line.field("value", r.likeliest->value)
                    .field("tolerance_percent", r.likeliest->tolerancePercent)
                    .key("confidence")
                    .number(std::clamp(r.reading.unsure.confidence, 0.0, 1.0), 2)
                    .endObject();
            }
            return;
        }
        jsonRings(line, best.rings);
        line.field("value", r.part.value)
            .field("tolerance_percent", r.part.tolerancePercent)
            .key("confidence")
            .number(std::clamp(best.confidence, 0.0, 1.0), 2);
        jsonBody(line, r.reading.body, r.photoSize);
        line.key("ring_centres").beginArray();
        for (const photo::Point& p : r.reading.ringCentres) jsonPoint(line, p);
        line.endArray().key("alternatives").beginArray();
        for (std::size_t i = 0; i < r.alternatives.size(); ++i) {
            const photo::Candidate& other = r.reading.alternatives[i];
            line.beginObject();
            jsonRings(line, other.rings);
            line.field("value", r.alternatives[i].value)
                .key("confidence")
                .number(std::clamp(other.confidence, 0.0, 1.0), 2)
                .endObject();
        }
        line.endArray();
        return;
    }
    }
}

// The value for the picture's caption, in ASCII: "4.7 kOhm +/-5 %".
std::string asciiPart(const Part& part) {
    const Decimal& amount = part.value.amount;
    int digits = 1;
    for (std::int64_t n = amount.significand; n >= 10 || n <= -10; n /= 10) ++digits;
    const int magnitude = amount.significand == 0 ? 0 : amount.exponent + digits - 1;
    const int prefix = std::clamp(magnitude >= 0 ? magnitude / 3 : 0, 0, 3);
    static constexpr const char* units[] = {" Ohm", " kOhm", " MOhm", " GOhm"};
    std::string text;
    appendDecimalText(text, {amount.significand, amount.exponent - 3 * prefix});
    text += units[prefix];
    if (part.tolerancePercent) {
        text += " +/-";
        appendDecimalText(text, *part.tolerancePercent);
        text += " %";
    }
    return text;
}

std::string caption(const Record& r) {
    if (r.refused) {
        // The likeliest reading all the same, for a person to see where it went wrong.
        std::string text = "cannot tell: " + r.refused->message;
        const photo::Candidate& unsure = r.reading.unsure;
        if (!unsure.rings.empty()) {
            text += " (likeliest ";
            appendRings(text, unsure.rings);
            text += ", ";
            appendConfidence(text, unsure.confidence);
            text += ')';
        }
        return text;
    }
    // the rings too: where they lie close, the picture marks them unnamed
    std::string text;
    appendRings(text, r.reading.best.rings);
    text += " = " + asciiPart(r.part) + ", confidence ";
    appendConfidence(text, r.reading.best.confidence);
    return text;
}

// A part's reading, in the photo's own pixels, as its record.
Record recordOf(std::string_view input, photo::PartReading reading, cv::Size size, const cv::Mat& bgr) {
    Record r{.input = input, .looked = true, .photoSize = size};
    r.reading = photo::scaled(std::move(reading), static_cast<double>(size.width) / bgr.cols,
                       static_cast<double>(size.height) / bgr.rows);
    if (!r.reading.sure()) {
        r.refused = r.reading.refused ? std::move(*r.reading.refused) : photo::refusedFor(photo::RefusalCode::ringsUnclear);
        r.reading.refused.reset();
        if (!r.reading.unsure.rings.empty())
            if (const Result<Part> likeliest = readBands(r.reading.unsure.rings); likeliest.ok) r.likeliest = *likeliest.ok;
        return r;
    }
    const Result<Part> part = readBands(r.reading.best.rings);
    if (!part.ok) {
        // The reader names only parts the engine reads; should one slip
        // through, it is no reading, and the engine says why.
        r.refused = photo::Refused{photo::RefusalCode::ringsUnclear, "the rings read make no part: " + part.refusal.reason};
        r.reading.best = {};
        return r;
    }
    r.part = *part.ok;
    std::vector<photo::Candidate> kept;
    for (const photo::Candidate& other : r.reading.alternatives) {
        if (kept.size() == 2 || other.confidence < 0.05) continue;
        const Result<Part> alternative = readBands(other.rings);
        if (!alternative.ok) continue;
        kept.push_back(other);
        r.alternatives.push_back(*alternative.ok);
    }
    r.reading.alternatives = std::move(kept);
    return r;
}

// Whether an exception is an allocation that failed: the standard library's,
// or OpenCV's own for its images.
bool outOfMemory(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return true;
    const auto* cv = dynamic_cast<const cv::Exception*>(&e);
    return cv && cv->code == cv::Error::StsNoMem;
}

// An image's records: one a part found, or one saying why none was, and
// one more when it holds more parts than are read.
std::vector<Record> readOne(std::string_view input, const photo::Image& image, photo::Reader& reader,
                            photo::Budget& budget, const photo::Finer& finer) {
    if (image.refused) return {Record{.input = input, .refused = image.refused}};
    const cv::Size size = image.size;
    if (std::optional<photo::Refused> refused = photo::shapeRefusal(size))
        return {Record{.input = input, .refused = std::move(refused)}};
    photo::PhotoParts parts;
    try {
        parts = photo::readParts(reader, image.bgr, budget, finer);
    } catch (const std::exception& e) {
        if (outOfMemory(e)) throw;
        parts = {{photo::refusedReading({photo::RefusalCode::readerFailed, std::string("the reader failed: ") + e.what()})}};
    }
    std::vector<Record> records;
    for (photo::PartReading& reading : parts.readings) {
        records.push_back(recordOf(input, std::move(reading), size, image.bgr));
        records.back().partsInImage = parts.count;
    }
    if (parts.more)
        records.push_back(Record{.input = input,
                                 .refused = photo::Refused{photo::RefusalCode::tooManyParts,
                                                           "more than " + std::to_string(photo::mostDetections) +
                                                               " parts: only the likeliest " +
                                                               std::to_string(photo::mostDetections) + " were read"},
                                 .partsInImage = parts.count});
    return records;
}

// Where --annotate writes an image's picture: DIR/NAME.png.
fs::path annotationPath(const std::string& dir, const std::string& image) {
    return fs::path(dir) / fs::path(image).filename().replace_extension(".png");
}

// A path made absolute, its links followed as far as they exist, so that
// two names of one file compare equal.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error).lexically_normal();
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return error ? absolute : canonical;
}

// "--annotate: the picture of 'a/x.jpg' would overwrite the input 'b/x.png'",
// or empty: the picture's name against every input named so far. Only an
// input that is there, in the pictures' folder, can be written over; none
// other is kept, so that an endless list of inputs takes bounded memory.
class Inputs {
public:
    // Folders by a name in them, which no trailing slash can tell apart.
    explicit Inputs(const std::string& dir)
        : lexicalDir_(lexical(fs::path(dir) / "picture").parent_path()),
          resolvedDir_(resolved(fs::path(dir) / "picture").parent_path()) {}
    void add(const std::string& path) {
        fs::path file = resolved(path);
        if (lexical(path).parent_path() != lexicalDir_ && file.parent_path() != resolvedDir_) return;
        std::error_code error;
        if (!fs::exists(file, error)) return;
        named_.emplace(std::move(file), path);
    }
    std::string overwritten(const std::string& dir, const std::string& image) const {
        const auto same = named_.find(resolved(annotationPath(dir, image)));
        if (same == named_.end()) return {};
        return "--annotate: the picture of '" + image + "' would overwrite the input '" + same->second + "'";
    }

private:
    static fs::path lexical(const fs::path& path) {
        std::error_code error;
        return fs::absolute(path, error).lexically_normal();
    }

    fs::path lexicalDir_, resolvedDir_;
    std::map<fs::path, std::string> named_;
};

// The file decoded with this side, charged to the image's budget, leaving
// the reading `kept` of it: a decoding that would take the whole budget
// leaves an image that cannot be read anyway.
photo::Image decoded(const std::string& path, const photo::ImageLimits& limits, int side, photo::Budget& budget,
                     std::int64_t kept) {
    const std::int64_t room = budget.left() - kept;
    photo::Budget decoding(room);
    photo::Image image = photo::readImageFile(path, limits, side, &decoding);
    budget.take(room - decoding.left());
    return image;
}

// One image read and answered, its record out before the next is started,
// then its picture drawn; whatever fails (memory included) is that image's.
int answerImage(Context& c, const cli::PhotoRequest& request, photo::Reader& reader, const std::string& path) {
    const photo::ImageLimits limits;
    // Decoding, decoding again and reading the parts are all charged to one
    // budget, the same with a picture or without: a picture never changes an
    // answer.
    photo::Budget budget;
    std::vector<Record> records;
    photo::Image image;
    cv::Mat fine;  // the photo decoded again, finer, when it was
    try {
        image = decoded(path, limits, photo::readerSide, budget, photo::keptForReadingMicros);
        // The same file again, for parts too small at the size first decoded,
        // when its estimate leaves room for reading them.
        auto finer = [&](int longer) {
            if (photo::decodeCost(image.coding, longer) > budget.left() - photo::keptForPartsMicros) return cv::Mat();
            photo::Image again = decoded(path, limits, longer, budget, photo::keptForPartsMicros);
            if (again.size != image.size) return cv::Mat();
            fine = again.bgr;
            return fine;
        };
        records = readOne(path, image, reader, budget, finer);
    } catch (const std::exception& e) {
        records = {Record{.input = path,
                          .refused = outOfMemory(e)
                                         ? photo::refusedFor(photo::RefusalCode::outOfMemory)
                                         : photo::Refused{photo::RefusalCode::readerFailed, std::string("the reader failed: ") + e.what()}}};
    }
    int status = cli::ok;
    for (const Record& record : records) {
        printRecord(c.out.text(), c.format, record);
        if (record.refused) status = cli::refused;
    }
    if (!c.out.flush()) return cli::refused;  // told once the run ends
    const bool looked = std::any_of(records.begin(), records.end(), [](const Record& r) { return r.looked; });
    if (request.annotate.empty() || !looked) return status;

    const fs::path output = annotationPath(request.annotate, path);
    std::string why;
    try {
        // Drawn on the finest pixels at hand: the photo decoded again for its
        // small parts, or decoded again for the picture when what is left of
        // the budget allows (the records are out: nothing they say depends
        // on it), or else the reader's own.
        cv::Mat source = fine.empty() ? image.bgr : fine;
        const int wanted = std::min(photo::annotatedSide, std::max(image.size.width, image.size.height));
        if (std::max(source.cols, source.rows) < wanted && photo::decodeCost(image.coding, wanted) <= budget.left()) {
            photo::Image again = photo::readImageFile(path, limits, wanted, &budget);
            if (again.size == image.size) source = again.bgr;
        }
        fine.release();
        std::vector<photo::Marked> marked;
        for (const Record& record : records)
            marked.push_back({photo::scaled(record.reading, static_cast<double>(source.cols) / image.size.width,
                                     static_cast<double>(source.rows) / image.size.height),
                              caption(record)});
        const std::vector<unsigned char> png = photo::encodePng(photo::annotated(source, marked, records.front().partsInImage));
        if (png.empty()) throw std::bad_alloc();
        if (!photo::replaceFile(output, png)) why = std::strerror(errno);
    } catch (const std::exception& e) {
        why = outOfMemory(e) ? photo::refusedFor(photo::RefusalCode::outOfMemory).message : e.what();
    }
    if (!why.empty()) {
        c.err.text() += "ringcode: cannot write " + cli::shown(output.string()) + ": " + why + "\n";
        c.err.flush();
        std::fflush(c.streams.err);
        status = pictureNotWritten;
    }
    return status;
}

int readPhotos(Context& c, const cli::PhotoRequest& request) {
    if (!request.annotate.empty()) {
        // Every check without exceptions: a name too long, a loop of links or
        // a folder that cannot be searched is a folder that cannot be made.
        std::error_code error;
        fs::create_directories(request.annotate, error);
        std::error_code checked;
        if (!fs::is_directory(request.annotate, checked)) {
            if (!error) error = checked;
            return cli::usageError(c, "--annotate: cannot make the folder '" + request.annotate + "'" +
                                          (error ? ": " + error.message() : ""));
        }
        if (access(request.annotate.c_str(), W_OK | X_OK) != 0)
            return cli::usageError(c, "--annotate: cannot write into '" + request.annotate + "'");
    }

    photo::ReadOptions options;
    options.rings = request.rings;
    photo::Reader reader(options);
    Inputs inputs(request.annotate);
    int status = cli::ok;
    auto refuse = [&](std::string_view input, photo::RefusalCode refusal, std::string reason) {
        printRecord(c.out.text(), c.format, Record{.input = input, .refused = photo::Refused{refusal, std::move(reason)}});
        c.out.flush();
        status = cli::refused;
    };

    if (request.images.size() != 1 || request.images.front() != "-") {
        if (!request.annotate.empty()) {
            for (const std::string& image : request.images) inputs.add(image);
            for (const std::string& image : request.images) {
                const std::string overwrites = inputs.overwritten(request.annotate, image);
                if (!overwrites.empty()) return cli::usageError(c, overwrites);
            }
        }
        for (const std::string& image : request.images) {
            status = std::max(status, answerImage(c, request, reader, image));
            if (c.out.failed()) break;
        }
        return status;
    }

    // One path a line, each answered as soon as it is read: the paths may
    // come as the photos are taken. A picture is checked against every input
    // named so far, its own included.
    cli::LineReader lines(c.streams.in);
    while (!c.out.failed()) {
        const std::optional<cli::LineReader::Line> line = lines.next();
        if (!line) break;
        if (line->tooLong) {
            refuse({}, photo::RefusalCode::badLine, cli::tooLongText(line->number));
            continue;
        }
        if (line->text.find('\0') != std::string_view::npos) {
            refuse({}, photo::RefusalCode::badLine, "line " + std::to_string(line->number) + " holds a NUL byte, which no path can");
            continue;
        }
        const std::string path(line->text);
        if (!request.annotate.empty()) {
            inputs.add(path);
            const std::string overwrites = inputs.overwritten(request.annotate, path);
            if (!overwrites.empty()) {
                refuse(path, photo::RefusalCode::wouldOverwrite, overwrites);
                continue;
            }
        }
        status = std::max(status, answerImage(c, request, reader, path));
    }
    if (lines.failed()) return std::max(status, cli::failure(c, "cannot read standard input"));
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    // Only ringcode starts this program, for its photo command.
    if (args.empty() || args.front() != "photo") {
        std::fprintf(stderr, "ringcode-photo: this program reads photos for 'ringcode photo'; run that instead\n");
        return ringcode::cli::usage;
    }
    photo::removeAsideFilesOnSignals();

    return ringcode::cli::run(args, {stdin, stdout, stderr}, readPhotos);
}

// ringcode-photo: `ringcode photo` once ringcode has handed over. The same
// command line is parsed by the same command layer; only the answer differs:
// here the photos are read, each answered by one record, in order.
#include "cli/json.h"
#include "cli/lines.h"
#include "cli/photo.h"
#include "photo/annotate.h"
#include "photo/decode.h"
#include "photo/reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ringcode;
using cli::Context;
using cli::Format;

namespace fs = std::filesystem;

// Smaller than this on a side, a photo cannot show a part's rings.
constexpr int smallestSide = 32;

struct Record {
    std::string_view input;
    photo::Reading reading;
    Part part;
    std::vector<Part> alternatives;  // beside reading.alternatives
    std::string error;               // empty for a reading
};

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

void printRecord(std::string& out, Format format, const Record& r) {
    const photo::Candidate& best = r.reading.best;
    switch (format) {
    case Format::text:
        out += r.input;
        if (!r.error.empty()) {
            out += ": cannot tell: ";
            out += r.error;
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
        out += r.input;
        out += '\t';
        if (r.error.empty()) {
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
            // A tab or a line break in the reason would split the record.
            for (const char ch : r.error) out += ch == '\t' || ch == '\n' || ch == '\r' ? ' ' : ch;
        }
        out += '\n';
        return;
    case Format::json: {
        cli::JsonLine line(out);
        line.field("input", r.input);
        if (!r.error.empty()) {
            line.field("error", r.error);
            return;
        }
        jsonRings(line, best.rings);
        line.field("value", r.part.value)
            .field("tolerance_percent", r.part.tolerancePercent)
            .key("confidence")
            .number(std::clamp(best.confidence, 0.0, 1.0), 2);
        const photo::Body& body = r.reading.body;
        line.key("body").beginObject().key("centre");
        jsonPoint(line, body.centre);
        line.key("length")
            .number(body.length, 1)
            .key("width")
            .number(body.width, 1)
            .key("angle")
            .number(body.angle, 1)
            .endObject()
            .key("ring_centres")
            .beginArray();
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
    if (!r.error.empty()) {
        // The likeliest reading all the same, for a person to see where it went wrong.
        std::string text = "cannot tell: " + r.error;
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
    std::string text = asciiPart(r.part) + ", confidence ";
    appendConfidence(text, r.reading.best.confidence);
    return text;
}

Record readOne(std::string_view input, const photo::Image& image, photo::Reader& reader) {
    Record r{input, {}, {}, {}, {}};
    if (!image.reason.empty()) {
        r.error = image.reason;
        return r;
    }
    if (image.bgr.cols < smallestSide || image.bgr.rows < smallestSide) {
        r.error = "the image is too small (" + std::to_string(image.bgr.cols) + "\u00D7" +
                  std::to_string(image.bgr.rows) + " pixels, under " + std::to_string(smallestSide) +
                  " on a side)";
        return r;
    }
    try {
        r.reading = reader.read(image.bgr);
    } catch (const std::exception& e) {
        r.reading = {};
        r.reading.reason = std::string("the reader failed: ") + e.what();
    }
    if (!r.reading.read()) {
        r.error = r.reading.reason.empty() ? "rings unclear" : r.reading.reason;
        return r;
    }
    const Result<Part> part = readBands(r.reading.best.rings);
    if (!part.ok) {
        // The reader names only parts the engine reads; should one slip
        // through, it is no reading.
        r.error = "rings unclear";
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

// An image to read, or the line of standard input that named none.
struct Input {
    std::string path;
    std::string refusal;
};

int readPhotos(Context& c, const cli::PhotoRequest& request) {
    std::vector<Input> inputs;
    if (request.images.size() == 1 && request.images.front() == "-") {
        cli::LineReader lines(c.streams.in);
        while (const std::optional<cli::LineReader::Line> line = lines.next())
            inputs.push_back(line->tooLong ? Input{{}, cli::tooLongText(line->number)} : Input{std::string(line->text), {}});
    } else {
        for (const std::string& image : request.images) inputs.push_back({image, {}});
    }

    if (!request.annotate.empty()) {
        std::error_code error;
        fs::create_directories(request.annotate, error);
        if (!fs::is_directory(request.annotate))
            return cli::usageError(c, "--annotate: cannot make the folder '" + request.annotate + "'" +
                                          (error ? ": " + error.message() : ""));
        if (access(request.annotate.c_str(), W_OK | X_OK) != 0)
            return cli::usageError(c, "--annotate: cannot write into '" + request.annotate + "'");
        std::map<fs::path, const std::string*> named;
        for (const Input& input : inputs)
            if (input.refusal.empty()) named.emplace(resolved(input.path), &input.path);
        for (const Input& input : inputs) {
            if (!input.refusal.empty()) continue;
            const auto same = named.find(resolved(annotationPath(request.annotate, input.path)));
            if (same != named.end())
                return cli::usageError(c, "--annotate: the picture of '" + input.path +
                                              "' would overwrite the input '" + *same->second + "'");
        }
    }

    photo::ReadOptions options;
    options.rings = request.rings;
    photo::Reader reader(options);
    int status = cli::ok;
    for (const Input& input : inputs) {
        if (!input.refusal.empty()) {
            printRecord(c.out.text(), c.format, Record{input.path, {}, {}, {}, input.refusal});
            c.out.lineDone();
            status = cli::refused;
            continue;
        }
        const std::string& path = input.path;
        const photo::Image image = photo::readImageFile(path);
        const Record record = readOne(path, image, reader);
        printRecord(c.out.text(), c.format, record);
        c.out.lineDone();
        if (!record.error.empty()) status = cli::refused;
        if (request.annotate.empty() || image.bgr.empty()) continue;

        const fs::path output = annotationPath(request.annotate, path);
        const std::vector<unsigned char> png = photo::encodePng(photo::annotated(image.bgr, record.reading, caption(record)));
        if (png.empty() || !photo::writeFile(output, png)) {
            c.err.text() += "ringcode: cannot write " + output.string() + ": " + std::strerror(errno) + "\n";
            c.err.flush();
            status = cli::refused;
        }
    }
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

    const int status = ringcode::cli::run(args, {stdin, stdout, stderr}, readPhotos);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        std::fprintf(stderr, "ringcode: cannot write the output: %s\n", std::strerror(error));
        return ringcode::cli::refused;
    }
    return status;
}

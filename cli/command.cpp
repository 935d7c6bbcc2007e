#include "cli/command.h"

#include "cli/printing.h"
#include "engine/ringcode.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#ifndef RINGCODE_VERSION
#error "RINGCODE_VERSION must name the project's version"
#endif

namespace ringcode::cli {

namespace {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The name a colour goes by on the command line.
std::string nameOf(const RingColour& colour) { return std::string(colour.name); }

std::optional<RingColourId> colourNamed(std::string_view name) {
    std::string wanted = lowerAscii(name);
    if (wanted == "grey") wanted = "gray";
    for (const RingColour& colour : ringColours)
        if (nameOf(colour) == wanted) return colour.id;
    return std::nullopt;
}

std::string usageText() {
    std::string colours;
    for (const RingColour& colour : ringColours) {
        colours += ' ';
        colours += nameOf(colour);
        if (colour.id == RingColourId::gray) colours += " (grey)";
    }
    return "usage: ringcode read [--capacitor] COLOUR COLOUR COLOUR [COLOUR]\n"
           "       ringcode find [--rings 4|5] [--multiplier ohm|kohm|mohm] [--no-round]\n"
           "                     [--capacitor] [--] TEXT\n"
           "       ringcode decode [--format F] BAND...\n"
           "       ringcode value [--capacitor] [--format F] TEXT\n"
           "       ringcode encode [--bands 3|4|5|6] [--tolerance PCT] [--tcr PPM]\n"
           "                       [--capacitor] [--format F] VALUE\n"
           "       ringcode nearest [--series E3|E6|E12|E24|E48|E96|E192] [--capacitor]\n"
           "                        [--format F] VALUE\n"
           "       ringcode series [--format F] NAME\n"
           "       ringcode COMMAND --help\n"
           "       ringcode --help\n"
           "       ringcode --version\n"
           "Three colours are the value rings of a four-ring component, four those of a\n"
           "five-ring one. COLOUR is one of:\n"
           " " + colours + "\n"
           "BAND is a colour as above, pink, purple, an IEC code (BK ... PK) or a Russian\n"
           "colour word. F is text (the default), tsv or json. A single - in place of\n"
           "BAND..., TEXT, VALUE or NAME reads one item a line from standard input.\n";
}

// The top-level help is the usage above; each command's own comes from CLI11.
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
        if (app->get_parent() == nullptr) return usageText();
        return CLI::Formatter::make_help(app, std::move(name), mode);
    }
};

// Answers go out a block at a time, or a line at a time to a terminal.
class Output {
public:
    explicit Output(std::FILE* stream) : stream_(stream) {
        const int fd = stream ? fileno(stream) : -1;
        interactive_ = fd >= 0 && isatty(fd) == 1;
    }
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    std::string& text() { return text_; }
    void lineDone() {
        if (interactive_ || text_.size() >= 1 << 16) flush();
    }
    void flush() {
        if (!text_.empty()) std::fwrite(text_.data(), 1, text_.size(), stream_);
        text_.clear();
        if (interactive_) std::fflush(stream_);
    }

private:
    std::FILE* stream_;
    std::string text_;
    bool interactive_ = false;
};

struct Context {
    const Streams& streams;
    Output out;
    Output err;
    Format format = Format::text;
};

int usageError(Context& c, std::string_view reason) {
    c.err.text() += "ringcode: " + std::string(reason) + "\n" + usageText();
    return usage;
}

int failure(Context& c, std::string_view message) {
    c.err.text() += "ringcode: " + std::string(message) + "\n";
    return refused;
}

int printed(Context& c, std::string line) {
    c.out.text() += std::move(line) + "\n";
    return ok;
}

// ------------------------------------------------------------ read and find

int read(Context& c, const std::vector<std::string>& names, bool capacitor) {
    if (names.size() != 3 && names.size() != 4)
        return usageError(c, "read takes three or four colours, not " + std::to_string(names.size()));

    std::array<RingColourId, 4> rings{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<RingColourId> id = colourNamed(names[i]);
        if (!id) return usageError(c, "unknown colour '" + names[i] + "'");
        rings[i] = *id;
    }
    const auto ringcount = static_cast<std::uint8_t>(names.size() + 1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int ring = static_cast<int>(i) + 1;
        if (!offeredColours(ring, ringcount).contains(rings[i]))
            return failure(c, "ring " + std::to_string(ring) + " cannot be " + nameOf(ringColour(rings[i])));
    }

    // Rings set by hand carry the code the colour dialog records with their colour.
    RingState state;
    state.ringcount = ringcount;
    state.kind = capacitor ? Kind::capacitor : Kind::resistor;
    state.code1 = ringColour(rings[0]).code;
    state.code2 = ringColour(rings[1]).code;
    state.code3 = ringColour(rings[2]).code;
    state.ring3 = ringColour(rings[2]).value;
    if (ringcount == 5) {
        state.code4 = ringColour(rings[3]).code;
        state.ring4 = ringColour(rings[3]).value;
    }
    const std::optional<Reading> reading = readRings(state);
    if (!reading) return failure(c, "these rings cannot be read");
    return printed(c, reading->text());
}

int find(Context& c, FindRequest request, const std::vector<std::string>& texts) {
    if (texts.size() != 1) return usageError(c, "find takes one TEXT, not " + std::to_string(texts.size()));
    request.entry = texts.front();
    const std::optional<Finding> finding = findRings(request);
    if (!finding) return failure(c, refusalText);

    std::string line = finding->actualvalue + "\t";
    for (std::size_t i = 0; i < finding->colours.size(); ++i) {
        const RingColour* colour = findRingColour(finding->colours[i]);
        if (i > 0) line += ' ';
        line += colour ? nameOf(*colour) : "?";
    }
    line += '\t';
    line += finding->reading.text();
    return printed(c, std::move(line));
}

// -------------------------------------------------- the commands for parts

// One item's answer: a line appended to out, or why there is none.
using Answer = std::optional<Refusal>;

// Answers the item given as arguments, or with a single "-" every line of
// standard input, in order; a refused line answers with its reason and the
// run goes on.
template <class Answerer>
int answer(Context& c, const std::vector<std::string>& args, Answerer&& answerer) {
    if (args.size() != 1 || args.front() != "-") {
        std::string item;
        for (const std::string& arg : args) {
            if (!item.empty()) item += ' ';
            item += arg;
        }
        const Answer refusal = answerer(std::string_view(item), c.out.text());
        if (!refusal) return ok;
        if (refusal->usage) return usageError(c, refusal->reason);
        return failure(c, refusal->reason);
    }

    int status = ok;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    ssize_t length = 0;
    while ((length = getline(&buffer, &capacity, c.streams.in)) > 0) {
        std::string_view line(buffer, static_cast<std::size_t>(length));
        if (line.back() == '\n') line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (const Answer refusal = answerer(line, c.out.text())) {
            printRefusal(c.out.text(), c.format, line, refusal->reason);
            status = refused;
        }
        c.out.lineDone();
    }
    std::free(buffer);
    return status;
}

// The bands of one part, separated by spaces or tabs.
Answer decodeLine(std::string_view line, std::string& out, Format format) {
    std::array<std::string_view, 6> words{};
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        const std::size_t end = std::min(line.find_first_of(" \t", i), line.size());
        if (count < words.size()) words[count] = line.substr(i, end - i);
        ++count;
        i = end;
    }
    if (count > words.size()) return Refusal{bandCountRefusal(count), true};
    const Result<Decoded> decoded = decodeBands(std::span<const std::string_view>(words.data(), count));
    if (!decoded.ok) return decoded.refusal;
    printDecoded(out, format, line, *decoded.ok);
    return std::nullopt;
}

Kind kindOf(bool capacitor) { return capacitor ? Kind::capacitor : Kind::resistor; }

struct EncodeOptions {
    int bands = 4;
    std::string tolerance;
    std::optional<int> tcr;
};

}  // namespace

int run(std::span<const std::string_view> args, const Streams& streams) {
    Context c{streams, Output(streams.out), Output(streams.err)};

    // CLI11 takes "-5" for a negative number, where find has always called it
    // an unknown option; "--" still lets such a text through.
    if (!args.empty() && args.front() == "find") {
        for (const std::string_view arg : args.subspan(1)) {
            if (arg == "--") break;
            if (arg.size() > 1 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9')
                return usageError(c, "unknown option '" + std::string(arg) + "'");
        }
    }

    CLI::App app("Resistor and capacitor colour codes, both ways.", "ringcode");
    app.set_help_flag("--help", "Print the usage and exit");
    app.set_version_flag("--version", "ringcode " RINGCODE_VERSION);
    app.require_subcommand(1);
    app.formatter(std::make_shared<HelpFormatter>());

    std::string format = "text";
    auto addFormat = [&format](CLI::App* command) {
        command->add_option("--format", format, "text (the default), tsv or json")
            ->check(CLI::IsMember({"text", "tsv", "json"}));
    };

    bool capacitor = false;
    std::vector<std::string> items;

    CLI::App* readCommand = app.add_subcommand("read", "The value of four or five rings, as the window reads it");
    readCommand->add_flag("--capacitor", capacitor, "A capacitor: picofarads");
    readCommand->add_option("colours", items, "The value rings' colours, first ring first");

    FindRequest request;
    std::string rings = "4", multiplier = "ohm";
    bool noRound = false;
    CLI::App* findCommand = app.add_subcommand("find", "The rings for a whole number, as the window finds them");
    findCommand->add_option("--rings", rings, "4 or 5 rings")->check(CLI::IsMember({"4", "5"}));
    findCommand->add_option("--multiplier", multiplier, "ohm, kohm or mohm")
        ->check(CLI::IsMember({"ohm", "kohm", "mohm"}));
    findCommand->add_flag("--no-round", noRound, "Raise the last digit for any digit dropped");
    findCommand->add_flag("--capacitor", capacitor, "A capacitor: picofarads");
    findCommand->add_option("text", items, "The number");

    CLI::App* decodeCommand = app.add_subcommand("decode", "The value, tolerance and series of a part's bands");
    addFormat(decodeCommand);
    decodeCommand->add_option("bands", items, "The bands, first band first, or - for standard input")
        ->required();

    CLI::App* valueCommand = app.add_subcommand("value", "Every reading of a marking or a written value");
    valueCommand->add_flag("--capacitor", capacitor, "Read capacitor markings");
    addFormat(valueCommand);
    valueCommand->add_option("text", items, "The marking, or - for standard input")->required();

    EncodeOptions encode;
    CLI::App* encodeCommand = app.add_subcommand("encode", "The bands that carry a value");
    encodeCommand->add_option("--bands", encode.bands, "3, 4, 5 or 6 bands (default 4)")
        ->check(CLI::IsMember({3, 4, 5, 6}));
    encodeCommand->add_option("--tolerance", encode.tolerance, "Tolerance in percent");
    encodeCommand->add_option("--tcr", encode.tcr, "Temperature coefficient in ppm/K (6 bands)");
    encodeCommand->add_flag("--capacitor", capacitor, "A capacitor, coded in picofarads");
    addFormat(encodeCommand);
    encodeCommand->add_option("value", items, "The value, or - for standard input")->required();

    std::string seriesOption = "E24";
    CLI::App* nearestCommand = app.add_subcommand("nearest", "The nearest preferred value and its neighbours");
    nearestCommand->add_option("--series", seriesOption, "E3, E6, E12, E24 (the default), E48, E96 or E192")
        ->check([](const std::string& name) {
            return seriesNamed(name) ? std::string() : "no series is called '" + name + "'";
        });
    nearestCommand->add_flag("--capacitor", capacitor, "A capacitor's value");
    addFormat(nearestCommand);
    nearestCommand->add_option("value", items, "The value, or - for standard input")->required();

    CLI::App* seriesCommand = app.add_subcommand("series", "The values of one decade of a series");
    addFormat(seriesCommand);
    seriesCommand->add_option("name", items, "E3 ... E192, or - for standard input")->required();

    static constexpr std::string_view commands[] = {"read",  "find",    "decode", "value",
                                                    "encode", "nearest", "series"};
    if (!args.empty() && !args.front().starts_with('-') &&
        std::find(std::begin(commands), std::end(commands), args.front()) == std::end(commands))
        return usageError(c, "unknown command '" + std::string(args.front()) + "'");

    std::vector<std::string> argv;
    argv.reserve(args.size());
    for (auto it = args.rbegin(); it != args.rend(); ++it) argv.emplace_back(*it);
    try {
        app.parse(argv);  // CLI11 takes the arguments last first
    } catch (const CLI::CallForHelp&) {
        c.out.text() += app.help();
        return ok;
    } catch (const CLI::CallForVersion& version) {
        return printed(c, version.what());
    } catch (const CLI::ParseError& e) {
        return usageError(c, e.what());
    }

    c.format = format == "json" ? Format::json : format == "tsv" ? Format::tsv : Format::text;
    const Kind kind = kindOf(capacitor);
    if (readCommand->parsed()) return read(c, items, capacitor);
    if (findCommand->parsed()) {
        request.ringcount = rings == "5" ? 5 : 4;
        request.multiplier = multiplier == "kohm"   ? Multiplier::kohm
                             : multiplier == "mohm" ? Multiplier::mohm
                                                    : Multiplier::ohm;
        request.round = !noRound;
        request.kind = kind;
        return find(c, request, items);
    }
    if (decodeCommand->parsed()) {
        if (items.size() != 1 || items.front() != "-") {
            std::vector<std::string_view> words(items.begin(), items.end());
            Result<Decoded> decoded = decodeBands(words);
            if (!decoded.ok)
                return decoded.refusal.usage ? usageError(c, decoded.refusal.reason)
                                             : failure(c, decoded.refusal.reason);
            std::string joined;
            for (const std::string& w : items) joined += (joined.empty() ? "" : " ") + w;
            printDecoded(c.out.text(), c.format, joined, *decoded.ok);
            return ok;
        }
        return answer(c, items, [&c](std::string_view line, std::string& out) {
            return decodeLine(line, out, c.format);
        });
    }
    if (valueCommand->parsed()) {
        return answer(c, items, [&c, kind](std::string_view text, std::string& out) -> Answer {
            const Result<Marking> marking = readMarking(text, kind);
            if (!marking.ok) return marking.refusal;
            printMarking(out, c.format, text, *marking.ok);
            return std::nullopt;
        });
    }
    if (encodeCommand->parsed()) {
        EncodeRequest wanted;
        wanted.bands = encode.bands;
        if (!encode.tolerance.empty()) {
            std::string_view percent = encode.tolerance;
            if (percent.back() == '%') percent.remove_suffix(1);
            wanted.tolerancePercent = parseDecimal(percent);
            if (!wanted.tolerancePercent)
                return usageError(c, "--tolerance takes a percentage, not '" + encode.tolerance + "'");
        }
        if (encode.tcr) {
            if (*encode.tcr < 0 || *encode.tcr > 1000)
                return usageError(c, "no band carries a temperature coefficient of " +
                                         std::to_string(*encode.tcr) + " ppm/K");
            wanted.tcrPpmPerK = static_cast<std::int16_t>(*encode.tcr);
        }
        // A request no value could satisfy is a usage error before any input.
        if (const Result<Encoded> check = encodeBands({Decimal{1, 0}, Unit::ohm}, wanted);
            !check.ok && check.refusal.usage)
            return usageError(c, check.refusal.reason);
        return answer(c, items, [&c, kind, wanted](std::string_view text, std::string& out) -> Answer {
            const Result<Marking> marking = readMarking(text, kind);
            if (!marking.ok) return marking.refusal;
            EncodeRequest asked = wanted;
            if (const std::optional<Decimal>& given = marking.ok->tolerancePercent) {
                if (asked.tolerancePercent && normalized(*asked.tolerancePercent) != normalized(*given))
                    return Refusal{"the text gives a tolerance of " + decimalText(*given) +
                                   " %, --tolerance another"};
                asked.tolerancePercent = given;
            }
            const Value value = marking.ok->readings[0].value;  // the first reading counts
            const Result<Encoded> encoded = encodeBands(value, asked);
            if (!encoded.ok) return Refusal{encoded.refusal.reason};
            printEncoded(out, c.format, text, value, *encoded.ok);
            return std::nullopt;
        });
    }
    if (nearestCommand->parsed()) {
        const Series series = *seriesNamed(seriesOption);
        return answer(c, items, [&c, kind, series](std::string_view text, std::string& out) -> Answer {
            const Result<Marking> marking = readMarking(text, kind);
            if (!marking.ok) return marking.refusal;
            const Value value = marking.ok->readings[0].value;
            const Result<Nearest> nearest = nearestValues(value, series);
            if (!nearest.ok) return nearest.refusal;
            printNearest(out, c.format, text, value, series, *nearest.ok);
            return std::nullopt;
        });
    }
    return answer(c, items, [&c](std::string_view text, std::string& out) -> Answer {
        std::string_view name = text;
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
        const std::optional<Series> series = seriesNamed(name);
        if (!series)
            return Refusal{"no series is called '" + std::string(name) +
                           "': E3, E6, E12, E24, E48, E96 or E192"};
        printSeries(out, c.format, text, *series);
        return std::nullopt;
    });
}

Outcome run(std::span<const std::string_view> args, std::string_view input) {
    std::string in(input);  // fmemopen takes a buffer it may write to
    std::FILE* inStream = in.empty() ? std::fopen("/dev/null", "r") : fmemopen(in.data(), in.size(), "r");
    char* outBuffer = nullptr;
    char* errBuffer = nullptr;
    std::size_t outSize = 0, errSize = 0;
    std::FILE* outStream = open_memstream(&outBuffer, &outSize);
    std::FILE* errStream = open_memstream(&errBuffer, &errSize);

    Outcome outcome;
    outcome.status = run(args, {inStream, outStream, errStream});
    std::fclose(outStream);
    std::fclose(errStream);
    if (inStream) std::fclose(inStream);
    outcome.out.assign(outBuffer, outSize);
    outcome.err.assign(errBuffer, errSize);
    std::free(outBuffer);
    std::free(errBuffer);
    return outcome;
}

}  // namespace ringcode::cli

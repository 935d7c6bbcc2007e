// The ringcode command line: the usage, and which command runs. Each command
// is a unit of its own (commands.h); what they share is in context.h.
#include "cli/command.h"
#include "cli/commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#ifndef RINGCODE_VERSION
#error "RINGCODE_VERSION must name the project's version"
#endif

namespace ringcode::cli {

// Lists the colours from ringColours in table order, each after a space, with gray also given as
// grey. The whole text doubles as the top-level help.
std::string usageText() {
    std::string colours;
    for (const RingColour& colour : ringColours) {
        colours += ' ';
        colours += colour.name;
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
           "       ringcode combine [--series S | --stock FILE] [--min V] [--max V] [--exclude V]...\n"
           "                        [--parts 1|2|3|4] [--top K] [--capacitor] [--format F] TARGET\n"
           "       ringcode divide [--series S | --stock FILE] [--min V] [--max V] [--exclude V]...\n"
           "                       [--parts 2|3|4] [--top K] [--total Z] [--total-min Z] [--total-max Z]\n"
           "                       [--load R] [--tolerance PCT] [--vin VOLTS] [--format F] RATIO|VOUT\n"
           "       ringcode photo [--format F] [--annotate DIR] [--rings auto|4|5] IMAGE...\n"
           "       ringcode COMMAND --help\n"
           "       ringcode --help\n"
           "       ringcode --version\n"
           "Three colours are the value rings of a four-ring component, four those of a\n"
           "five-ring one. COLOUR is one of:\n"
           " " + colours + "\n"
           "BAND is a colour as above, pink, purple, an IEC code (BK ... PK) or a Russian\n"
           "colour word. F is text (the default), tsv or json. A single - in place of\n"
           "BAND..., TEXT, VALUE, NAME, TARGET, RATIO or IMAGE... reads one item a line\n"
           "from standard input.\n";
}

namespace {

// The top-level help is the usage above; each command's own comes from CLI11.
class HelpFormatter : public CLI::Formatter {
public:
    // Only the root app, which has no parent, gets the usage text; subcommands keep CLI11's
    // layout.
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
        if (app->get_parent() == nullptr) return usageText();
        return CLI::Formatter::make_help(app, std::move(name), mode);
    }
};

// Runs the checks that must precede CLI11 first, then registers the commands and parses. The
// return is the status the run should end with.
int parsedAndRun(Context& c, std::span<const std::string_view> args) {
    // CLI11 takes "-5" for a negative number, where find has always called it
    // an unknown option; "--" still lets such a text through.
    if (!args.empty() && args.front() == "find") {
        // For example, find -5 is refused as an unknown option, while find -- -5 passes -5 on as
        // text. Only a dash followed by a digit is caught.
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
    for (const auto add : {addRead, addFind, addDecode, addValue, addEncode, addNearest, addSeries, addCombine, addDivide, addPhoto}) add(app, c);

    // A first argument that is not an option and names no registered command is refused here, with
    // its own name in the message. Arguments beginning with '-' go on to CLI11.
    if (!args.empty() && !args.front().starts_with('-') &&
        app.get_subcommands([&](CLI::App* command) { return command->get_name() == args.front(); }).empty())
        return usageError(c, "unknown command '" + std::string(args.front()) + "'");

    for (const std::string_view command : {"combine", "divide", "photo"})
        if (!args.empty() && args.front() == command) c.ownHelp = command;

    // "--annotate=" with nothing joined: CLI11 would take the next argument
    // for its value, a file for a folder.
    for (const std::string_view arg : args) {
        if (arg == "--") break;
        // Caught only when the first '=' is the last character: --annotate= is refused, but
        // --annotate=dir is not. The scan stops at -- so later texts pass.
        if (arg.starts_with("--") && arg.find('=') == arg.size() - 1)
            return usageError(c, "option '" + std::string(arg.substr(0, arg.size() - 1)) + "' has nothing after '='");
    }

    std::vector<std::string> argv;
    argv.reserve(args.size());
    for (auto it = args.rbegin(); it != args.rend(); ++it) argv.emplace_back(*it);
    try {
        app.parse(argv);  // CLI11 takes the arguments last first; the command runs within
    } catch (const CLI::CallForHelp&) {
        c.out.text() += app.help();
        return ok;
    } catch (const CLI::CallForVersion& version) {
        return printed(c, version.what());
    } catch (const CLI::ParseError& e) {
        return usageError(c, e.what());
    }
    // Set by the chosen command's callback during the parse.
    return c.status;
}

}  // namespace

int run(std::span<const std::string_view> args, const Streams& streams, PhotoAnswerer readPhotos) {
    Context c{streams, Output(streams.out), Output(streams.err)};
    c.readPhotos = readPhotos;
    const int status = parsedAndRun(c, args);
    // When writing standard output succeeds, the command's status stands. Otherwise the error
    // names errno's text and the status becomes at least refused, keeping a worse one.
    if (c.out.flush()) return status;
    c.err.text() += "ringcode: cannot write the output: " + std::string(std::strerror(c.out.error())) + "\n";
    return std::max(status, int{refused});
}

Outcome run(std::span<const std::string_view> args, std::string_view input) {
    std::string in(input);  // fmemopen takes a buffer it may write to
    // An empty input opens /dev/null rather than a memory stream of size zero. Either open may
    // fail and leave the stream null, which is why it is closed only when set.
    std::FILE* inStream = in.empty() ? std::fopen("/dev/null", "r") : fmemopen(in.data(), in.size(), "r");
    char* outBuffer = nullptr;
    char* errBuffer = nullptr;
    std::size_t outSize = 0, errSize = 0;
    // open_memstream allocates the buffers and keeps their pointers and sizes up to date on flush
    // and close.
    std::FILE* outStream = open_memstream(&outBuffer, &outSize);
    std::FILE* errStream = open_memstream(&errBuffer, &errSize);

    Outcome outcome;
    outcome.status = run(args, {inStream, outStream, errStream});
    // The streams are closed before the buffers are read, since only then are the buffer pointers
    // and sizes final.
    std::fclose(outStream);
    std::fclose(errStream);
    if (inStream) std::fclose(inStream);
    outcome.out.assign(outBuffer, outSize);
    outcome.err.assign(errBuffer, errSize);
    // The memory streams' buffers belong to the caller once closed, and are freed after copying.
    std::free(outBuffer);
    std::free(errBuffer);
    return outcome;
}

}  // namespace ringcode::cli

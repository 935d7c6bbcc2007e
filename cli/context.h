// What the commands share: where they write, how they refuse, the --format
// option and the batch loop. Each command is a unit of its own (commands.h)
// built on these.
#pragma once

#include "cli/command.h"
#include "cli/lines.h"
#include "cli/printing.h"
#include "engine/ringcode.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ringcode::cli {

// Answers go out a block at a time, or a line at a time to a terminal. Once
// a write fails (a closed pipe, a full disk) nothing more is written, and the
// run ends there, as cat's does.
class Output {
public:
    explicit Output(std::FILE* stream);
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    std::string& text() { return text_; }
    void lineDone() {
        if (interactive_ || text_.size() >= 1 << 16) flush();
    }
    // Whether all written so far reached the stream.
    bool flush();
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }  // errno of the failed write

private:
    std::FILE* stream_;
    std::string text_;
    bool interactive_ = false;
    int error_ = 0;
};

struct Context {
    const Streams& streams;
    Output out;
    Output err;
    Format format = Format::text;
    int status = ok;  // what the command that ran left
    // A command whose options are too many for the usage: its usage errors
    // point at its own --help instead.
    std::string_view ownHelp = {};
    PhotoAnswerer readPhotos = nullptr;  // none: photo starts the photo program
};

// The usage of every command, printed with --help and after a usage error.
std::string usageText();

int usageError(Context& c, std::string_view reason);
int failure(Context& c, std::string_view message);
int printed(Context& c, std::string line);

// Adds --format; the choice is in c.format by the time the command runs.
void addFormat(CLI::App* command, Context& c);

// A percentage as the options take one: a number, with or without "%".
std::optional<Decimal> parsePercent(std::string_view text);

inline Kind kindOf(bool capacitor) { return capacitor ? Kind::capacitor : Kind::resistor; }

// One item's answer: a line appended to out, or why there is none.
using Answer = std::optional<Refusal>;

// Answers the item given as arguments, or with a single "-" every line of
// standard input, in order; a refused line, one too long among them, answers
// with its reason and the run goes on.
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
    LineReader lines(c.streams.in);
    while (const std::optional<LineReader::Line> line = lines.next()) {
        const Answer refusal =
            line->tooLong ? Answer(Refusal{tooLongText(line->number)}) : answerer(line->text, c.out.text());
        if (refusal) {
            printRefusal(c.out.text(), c.format, line->text, refusal->reason);
            status = refused;
        }
        c.out.lineDone();
        if (c.out.failed()) return refused;  // told by run()
    }
    if (lines.failed()) return failure(c, "cannot read standard input");
    return status;
}

}  // namespace ringcode::cli

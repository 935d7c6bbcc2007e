// What the commands share: where they write, how they refuse, the --format
// option and the batch loop. Each command is a unit of its own (commands.h)
// built on these.
#pragma once

#include "cli/command.h"
#include "cli/printing.h"
#include "engine/ringcode.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ringcode::cli {

// Answers go out a block at a time, or a line at a time to a terminal.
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
    void flush();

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
    int status = ok;  // what the command that ran left
    PhotoReader readPhotos = nullptr;  // none: photo starts the photo program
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

}  // namespace ringcode::cli

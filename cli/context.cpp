/*
 * Holds the buffered output and the helpers every command uses to print or refuse. Output gathers
 * text in memory and writes it on flush, keeping the first failed write's errno so that later
 * flushes write nothing. usageError, failure and printed append to the context's buffers and
 * return the exit status the command then leaves.
 */
#include "cli/context.h"
#include "cli/json.h"

#include <cerrno>

namespace ringcode::cli {

Output::Output(std::FILE* stream) : stream_(stream) {
    const int fd = stream ? fileno(stream) : -1;
    interactive_ = fd >= 0 && isatty(fd) == 1;
}

bool Output::flush() {
    // errno is cleared first, so a failed write that sets none is kept as EIO rather than an older
    // code; the text is dropped whether or not it was written.
    errno = 0;
    if (error_ == 0 && !text_.empty() &&
        (std::fwrite(text_.data(), 1, text_.size(), stream_) != text_.size() || std::fflush(stream_) != 0))
        error_ = errno != 0 ? errno : EIO;
    text_.clear();
    return error_ == 0;
}

int usageError(Context& c, std::string_view reason) {
    c.err.text() += "ringcode: " + shown(reason) + "\n";
    if (c.ownHelp.empty()) c.err.text() += usageText();
    else c.err.text() += "Try 'ringcode " + std::string(c.ownHelp) + " --help' for more information.\n";
    return usage;
}

int failure(Context& c, std::string_view message) {
    c.err.text() += "ringcode: " + shown(message) + "\n";
    return refused;
}

int printed(Context& c, std::string line) {
    c.out.text() += std::move(line) + "\n";
    return ok;
}

void addFormat(CLI::App* command, Context& c) {
    command
        ->add_option_function<std::string>(
            "--format",
            [&c](const std::string& name) {
                c.format = name == "json" ? Format::json : name == "tsv" ? Format::tsv : Format::text;
            },
            "text (the default), tsv or json")
        ->check(CLI::IsMember({"text", "tsv", "json"}));
}

std::optional<Decimal> parsePercent(std::string_view text) {
    if (text.ends_with('%')) text.remove_suffix(1);
    return parseDecimal(text);
}

}  // namespace ringcode::cli

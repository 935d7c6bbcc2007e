// Lines of input, each read with a limit: batch lines on standard input and
// the lines of a stock list alike. A line without an end (a binary file given
// by mistake, a pipe that never sends a newline) costs no more memory than a
// short one.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace ringcode::cli {

// The most bytes a line may hold, its end ("\n" or "\r\n") not counted. A
// value, a ratio or a stock line has no reason to be longer than a few
// hundred.
inline constexpr std::size_t lineLimit = 4096;

class LineReader {
public:
    explicit LineReader(std::FILE* in);

    struct Line {
        std::string_view text;  // without its end; empty when too long
        std::size_t number = 0;  // from 1
        bool tooLong = false;    // the rest of it is skipped, unstored, by the next call
    };

    // The next line (the last may lack its newline), or none at the end of
    // the input or at a read error. A line is returned as too long as soon
    // as it passes the limit, so that an endless one is refused at once.
    std::optional<Line> next();

    // The reading stopped at an error, not at the end.
    bool failed() const { return std::ferror(in_) != 0; }

private:
    std::FILE* in_;
    std::string line_;  // lineLimit + 1 bytes: a line and a '\r' that may end it
    std::size_t number_ = 0;
    bool skipping_ = false;
};

// "line 7 is longer than 4096 bytes"
std::string tooLongText(std::size_t number);

}  // namespace ringcode::cli

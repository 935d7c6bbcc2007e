#include "cli/lines.h"

namespace ringcode::cli {

LineReader::LineReader(std::FILE* in) : in_(in) { line_.reserve(lineLimit + 1); }

std::optional<LineReader::Line> LineReader::next() {
    // A byte at a time from the stream's own buffer: unlike fread, this
    // returns as soon as a line is in, so a batch answers a line at a time.
    int ch = 0;
    if (skipping_) {
        while ((ch = getc_unlocked(in_)) != EOF && ch != '\n') {
        }
        skipping_ = false;
        if (ch == EOF) return std::nullopt;
    }
    line_.clear();
    while ((ch = getc_unlocked(in_)) != EOF && ch != '\n') {
        if (line_.size() > lineLimit) {  // past the limit even if a '\r' ends it
            skipping_ = true;
            return Line{{}, ++number_, true};
        }
        line_ += static_cast<char>(ch);
    }
    if (ch == EOF && (line_.empty() || failed())) return std::nullopt;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    if (line_.size() > lineLimit) return Line{{}, ++number_, true};
    return Line{line_, ++number_, false};
}

std::string tooLongText(std::size_t number) {
    return "line " + std::to_string(number) + " is longer than " + std::to_string(lineLimit) + " bytes";
}

}  // namespace ringcode::cli

#include "cli/lines.h"

namespace ringcode::cli {

LineReader::LineReader(std::FILE* in) : in_(in), line_(lineLimit + 1, '\0') {}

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
    std::size_t size = 0;
    while ((ch = getc_unlocked(in_)) != EOF && ch != '\n') {
        if (size == line_.size()) {  // past the limit even if a '\r' ends it
            skipping_ = true;
            return Line{{}, ++number_, true};
        }
        line_[size++] = static_cast<char>(ch);
    }
    if (ch == EOF && (size == 0 || failed())) return std::nullopt;
    if (size > 0 && line_[size - 1] == '\r') --size;
    if (size > lineLimit) return Line{{}, ++number_, true};
    return Line{std::string_view(line_).substr(0, size), ++number_, false};
}

std::string tooLongText(std::size_t number) {
    return "line " + std::to_string(number) + " is longer than " + std::to_string(lineLimit) + " bytes";
}

}  // namespace ringcode::cli

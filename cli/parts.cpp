/*
 * Builds the set of parts that combine and divide search, from a series between --min and --max or
 * from a stock list file, then takes away each --exclude value. addPartOptions registers the
 * options with CLI11, and partsOnHand reads them once parsing is done. Each refusal passes true,
 * which marks it a usage refusal. A stock list is read a line at a time, and its distinct values
 * are counted as they come, so an oversized list is refused before it fills memory.
 */
#include "cli/parts.h"

#include "cli/lines.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

namespace ringcode::cli {

void addPartOptions(CLI::App* command, PartOptions& options, int fewestParts, int defaultParts) {
    // Set before the option is added, so the default holds when --parts is not given.
    options.parts = defaultParts;
    // The placeholders name what each option takes, as a person reads them,
    // not the type that holds it; the ranges are in the descriptions.
    command->add_option("--series", options.series, "E3 ... E192 (default E24): every value between --min and --max")
        ->type_name("SERIES")
        ->check([](const std::string& name) {
            return seriesNamed(name) ? std::string() : "no series is called '" + name + "'";
        });
    command->add_option("--stock", options.stock, "A file of the values on hand, one a line")->type_name("FILE");
    command->add_option("--min", options.min, "The smallest series value (default 1 ohm, 1 pF)")->type_name("VALUE");
    command->add_option("--max", options.max, "The largest series value (default 10 Mohm, 1000 uF)")
        ->type_name("VALUE");
    // Each --exclude takes exactly one value and repeats accumulate. Without
    // allow_extra_args(false), "--exclude 1k 2k" would also swallow 2k, which must stay a
    // positional argument.
    command->add_option("--exclude", options.exclude, "A value not to use (repeat the option for more)")
        ->type_name("VALUE")
        ->type_size(1)
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
    command->add_option("--parts", options.parts,
                        "At most this many parts, " + std::to_string(fewestParts) + " to 4 (default " +
                            std::to_string(defaultParts) + ")")
        ->type_name("N")
        ->check(CLI::Range(fewestParts, 4).description(""));
    command->add_option("--top", options.top, "Print this many, 1 to 100 (default 5)")
        ->type_name("K")
        ->check(CLI::Range(1, 100).description(""));
}

Result<Decimal> optionValue(std::string_view option, std::string_view text, Kind kind) {
    const Result<Marking> marking = readMarking(text, kind);
    // The reason is prefixed with the option's name, as "--min: …", so the user knows which option
    // failed.
    if (!marking.ok) return Result<Decimal>::refused(std::string(option) + ": " + marking.refusal.reason, true);
    Result<Decimal> out;
    // Only the first reading is kept, normalized, so that equal values compare equal later.
    out.ok = normalized(marking.ok->readings[0].value.amount);
    return out;
}

namespace {

// Sorted by significand and exponent, duplicates dropped: a normalized
// Decimal is the one way of writing its value.
void dropDuplicates(std::vector<Decimal>& values) {
    // The sort orders by exponent, then significand. Because each value is normalized, equal
    // values end up as equal, adjacent Decimals for std::unique to drop.
    const auto key = [](const Decimal& d) { return std::pair(d.exponent, d.significand); };
    std::sort(values.begin(), values.end(), [&](const Decimal& a, const Decimal& b) { return key(a) < key(b); });
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

// Deleter for the unique_ptr, so the file is closed on every return from stockList.
struct ClosedFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The values of a stock list, one a line as `value` reads them, blank lines
// and comments skipped, read a line at a time with the lines' limit. Only
// its distinct values are kept: once they pass `most`, the list is refused
// without reading on, so that no list, however long, fills the memory.
Result<PartSet> stockList(const PartOptions& options, Kind kind, Searched searched) {
    using R = Result<PartSet>;
    const std::string cannot = "cannot read the stock list '" + options.stock + "': ";
    // A folder or a device (/dev/zero) is no list; a pipe may be one.
    struct stat status {};
    // stat runs before fopen so that a folder or a device is refused by its type; reading
    // /dev/zero would never reach a line end.
    if (stat(options.stock.c_str(), &status) != 0) return R::refused(cannot + std::strerror(errno), true);
    if (S_ISDIR(status.st_mode)) return R::refused(cannot + "it is a folder", true);
    if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode))
        return R::refused(cannot + "it is neither a file nor a pipe", true);
    const std::unique_ptr<std::FILE, ClosedFile> file(std::fopen(options.stock.c_str(), "rb"));
    if (!file) return R::refused(cannot + std::strerror(errno), true);

    // each --exclude takes at most one away
    const std::size_t most = partLimit(options.parts, searched) + options.exclude.size();
    std::vector<Decimal> values;
    LineReader lines(file.get());
    std::size_t bytes = 0;
    while (const std::optional<LineReader::Line> line = lines.next()) {
        if (line->tooLong) return R::refused("stock " + tooLongText(line->number), true);
        // The +1 counts the line end that the reader drops, so bytes tracks the file's size up to
        // any "\r".
        bytes += line->text.size() + 1;
        if (line->number > stockLineLimit || bytes > stockByteLimit)
            return R::refused("the stock list is longer than one may be, " + std::to_string(stockLineLimit) +
                                  " lines and " + std::to_string(stockByteLimit >> 20) + " MiB",
                              true);
        std::string_view text = line->text;
        // A byte-order mark, as some editors write one, is no part of the first value.
        if (line->number == 1 && text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());
        const std::optional<Result<Decimal>> entry = stockEntry(text, kind);
        // A blank line or a comment gives no entry at all and is skipped.
        if (!entry) continue;
        if (!entry->ok)
            return R::refused("stock line " + std::to_string(line->number) + ": " + entry->refusal.reason, true);
        values.push_back(*entry->ok);
        // Duplicates are dropped only once the vector passes 2 × most + 1, which keeps the sorts
        // rare. With most = 100 the first sort comes at 202 values: at most 100 distinct go on
        // reading, 101 or more refuse. Values may still hold duplicates when the loop ends.
        if (values.size() > 2 * most + 1) {
            dropDuplicates(values);
            if (values.size() > most)
                return R::refused(tooManyValues("more than " + std::to_string(most), options.parts, searched), true);
        }
    }
    // next() also stops at a read error, so this tells a failed read from the end of the list.
    if (lines.failed()) return R::refused(cannot + std::strerror(errno), true);
    return R{partSet(std::move(values), kind == Kind::capacitor ? Unit::farad : Unit::ohm), {}};
}

}  // namespace

bool stockSharesTheBatch(const PartOptions& options, std::FILE* in) {
    // Only a stock list given alongside the single batch item "-" can collide with standard input.
    if (options.stock.empty() || options.items.size() != 1 || options.items.front() != "-") return false;
    for (const char* name : {"/dev/stdin", "/dev/fd/0", "/proc/self/fd/0"})
        if (options.stock == name) return true;
    struct stat stock {}, input {};
    // A null stream gives fd −1 and so no match. Otherwise the stock path and the input are the
    // same file when device and inode agree.
    const int fd = in ? fileno(in) : -1;
    return fd >= 0 && stat(options.stock.c_str(), &stock) == 0 && fstat(fd, &input) == 0 &&
           stock.st_dev == input.st_dev && stock.st_ino == input.st_ino;
}

Result<PartSet> partsOnHand(const PartOptions& options, Kind kind, Searched searched) {
    using R = Result<PartSet>;
    const Unit unit = kind == Kind::capacitor ? Unit::farad : Unit::ohm;
    const std::size_t limit = partLimit(options.parts, searched);
    R parts;
    if (!options.stock.empty()) {
        // A stock list is the whole set, so any series bound given with it is refused rather than
        // ignored.
        if (!options.series.empty() || !options.min.empty() || !options.max.empty())
            return R::refused("--stock takes no --series, --min or --max: it lists the parts on hand", true);
        parts = stockList(options, kind, searched);
    } else {
        // The --series check lets only names seriesNamed knows through, so the dereference finds a
        // value.
        const Series series = options.series.empty() ? Series::e24 : *seriesNamed(options.series);
        // The defaults: 1 Ω to 10 MΩ for resistors, 1 pF to 1 mF for capacitors.
        Decimal min = unit == Unit::ohm ? Decimal{1, 0} : Decimal{1, -12};
        Decimal max = unit == Unit::ohm ? Decimal{1, 7} : Decimal{1, -3};
        if (!options.min.empty()) {
            const Result<Decimal> given = optionValue("--min", options.min, kind);
            if (!given.ok) return R::refused(given.refusal.reason, true);
            min = *given.ok;
        }
        if (!options.max.empty()) {
            const Result<Decimal> given = optionValue("--max", options.max, kind);
            if (!given.ok) return R::refused(given.refusal.reason, true);
            max = *given.ok;
        }
        // seriesParts gets the limit so it can refuse a range that lists too many values.
        parts = seriesParts(series, min, max, unit, limit);
    }
    // A refused set is passed on as it is, before any --exclude is read.
    if (!parts.ok) return parts;
    std::vector<Decimal> excluded;
    for (const std::string& text : options.exclude) {
        const Result<Decimal> value = optionValue("--exclude", text, kind);
        if (!value.ok) return R::refused(value.refusal.reason, true);
        excluded.push_back(*value.ok);
    }
    // Every --exclude has read correctly before any value is removed; one bad value refuses the
    // whole call.
    exclude(*parts.ok, excluded);
    return parts;
}

}  // namespace ringcode::cli

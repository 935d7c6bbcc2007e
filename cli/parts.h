// The parts on hand, as combine and divide take them: a series between two
// values, or a stock list, less the values excluded.
#pragma once

#include "cli/context.h"
#include "engine/networks.h"

#include <cstdio>

namespace ringcode::cli {

struct PartOptions {
    std::string series;  // empty: E24 unless a stock list is given
    std::string stock;
    std::string min, max;
    std::vector<std::string> exclude;
    int parts = 0;
    std::size_t top = 5;
    std::vector<std::string> items;
};

// Whether the stock list is the standard input the batch ("-") reads too:
// the list would take the batch's lines, or the batch would find none.
bool stockSharesTheBatch(const PartOptions& options, std::FILE* in);

// --series, --stock, --min, --max, --exclude, --parts (from..to, default) and --top.
void addPartOptions(CLI::App* command, PartOptions& options, int fewestParts, int defaultParts);

// A value written as `value` reads it (its first reading), for an option.
Result<Decimal> optionValue(std::string_view option, std::string_view text, Kind kind);

// The set the options describe; a usage refusal for a series range too wide
// to list, a stock list that is no file or pipe or cannot be read, a stock
// line that does not read, reads as zero or is too long, a stock list of
// more values than the search takes (found without reading it all), and one
// longer than stockLineLimit lines or stockByteLimit bytes, however few its
// values. Whether the search takes the set is the engine's to say.
Result<PartSet> partsOnHand(const PartOptions& options, Kind kind, Searched searched);

// The most lines and bytes a stock list may hold: twice the most values any
// search takes, with room for comments; reading them takes well under a
// second.
inline constexpr std::size_t stockLineLimit = 200'000;
inline constexpr std::size_t stockByteLimit = std::size_t{16} << 20;

}  // namespace ringcode::cli

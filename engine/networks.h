// Networks of parts in series and in parallel: which parts on hand make a
// value (combining) or a ratio (dividing), exactly. Values are GMP rationals;
// doubles only point the search at candidates, exact arithmetic ranks them.
#pragma once

#include "engine/fraction.h"
#include "engine/kind.h"
#include "engine/quantity.h"
#include "engine/result.h"
#include "engine/series.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ringcode {

// The values a search takes, parts, targets and totals alike: from 10^-300
// to 10^300, both included, where doubles carry every network of them
// without underflow or overflow.
inline constexpr int valueRangeExponent = 300;
bool inValueRange(const Fraction& value);
// "from 1e-300 to 1e300"
std::string valueRangeText();

// Two parts closer together than one part in 10^separationExponent are
// refused: the doubles that find candidates could not tell apart the
// networks they make, and the search would have to rank them all exactly.
inline constexpr int separationExponent = 12;

// A stock with two values closer together than one part in
// 10^crowdedExponent is crowded: only there can networks tie so densely that
// a search gives up rather than rank them all (ranking.h's budget). Integer
// stocks up to 100000 and every E series lie further apart.
inline constexpr int crowdedExponent = 5;

// The kinds of parts on hand: distinct values, smallest first.
struct PartSet {
    Unit unit = Unit::ohm;
    std::vector<Decimal> values;
};

// What a search makes of the parts: networks for a value, or dividers.
enum class Searched : std::uint8_t { networks, dividers };
// "networks", "dividers"
const char* searchedName(Searched searched);

// How many kinds of parts a search of networks (or dividers) of up to n
// parts takes: the 3- and 4-part searches take time, and the 4-part ones
// memory, that grow with the square of it; a 4-part divider search, which
// bisects the tables of pairs once for each two parts, the most.
std::size_t partLimit(int maxParts, Searched searched = Searched::networks);
// The refusal of more values than that: "2001 values are too many for ...",
// howMany being "2001" or "more than 2000".
std::string tooManyValues(const std::string& howMany, int maxParts, Searched searched);

// Every value of the series between min and max, both included, in any decade.
// Refused (usage) when min is not positive or the range holds more than limit.
Result<PartSet> seriesParts(Series series, Decimal min, Decimal max, Unit unit, std::size_t limit);

// One line of a stock list: none for a blank line or a comment ('#' after
// any spaces), else its value as `value` reads it (its first reading),
// refused (usage) when it does not read or is not positive.
std::optional<Result<Decimal>> stockEntry(std::string_view line, Kind kind);

// The UTF-8 byte-order mark a stock list may start with, skipped.
inline constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// One value a line, as stockEntry reads them. A line it refuses refuses the
// list naming its number (usage).
Result<PartSet> stockParts(std::string_view text, Kind kind);

// These values as a part set: distinct, smallest first.
PartSet partSet(std::vector<Decimal> values, Unit unit);

// Whether two of a set's values lie closer than crowdedExponent allows.
bool crowded(const PartSet& parts);

// The set less these values (a value not in it changes nothing).
void exclude(PartSet& parts, std::span<const Decimal> values);

enum class Joining : std::uint8_t { series, parallel };

// One part, or two or more members joined; members largest first.
struct Node {
    std::size_t part = 0;  // index into the part set, for a part
    bool isPart = true;
    Joining joining = Joining::series;
    std::vector<Node> members;
    Fraction value;
};

// "(680 Ком ∥ 2,4 Ком) + 750 ом": '+' series, '∥' parallel, brackets round
// a joining within a joining.
// partText writes each part: the window's value text unless told otherwise.
std::string networkText(const Node& node, const PartSet& parts,
                        std::string (*partText)(const Value&) = valueText);

struct Combination {
    Node network;
    std::string text;
    int parts = 0;
    int distinct = 0;
    Fraction value;
    Fraction error;  // (value - target) / target
};

namespace detail {
struct Tables;
}

// What a search did: how many candidates it ranked exactly, a figure that
// stays near K and the parts however many networks tie.
struct SearchStatistics {
    std::size_t ranked = 0;
};

// Why a search gave up: so many networks lay as near the target as the best
// ones, each within what the doubles can tell, that ranking them exactly
// would take minutes.
inline constexpr const char* searchGivesUp =
    "too many networks lie as near the target as one another to rank them in time; "
    "a target a little further from the parts' grid, fewer parts or a shorter stock list answers";

// The most parts a network, or both legs of a divider, may have.
inline constexpr int mostParts = 4;

}  // namespace ringcode

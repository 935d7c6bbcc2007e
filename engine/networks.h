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

// The search for networks of up to maxParts parts (1 to 4) from a part set;
// built once, then asked for any number of targets.
class Combiner {
public:
    // Refused (usage) when maxParts is not 1 to 4, the set is empty, holds a
    // part that is not positive, or more than partLimit(maxParts) values.
    static Result<Combiner> make(PartSet parts, int maxParts);
    ~Combiner();
    Combiner(Combiner&&) noexcept;
    Combiner& operator=(Combiner&&) noexcept;

    // The top networks for a positive target, best first: the smaller
    // |value - target|, fewer parts, fewer distinct values, a value below the
    // target before one above, the larger parts (largest first) first, then
    // the text in byte order. Refused when more networks tie within what
    // the doubles can tell than a search ranks (searchGivesUp).
    Result<std::vector<Combination>> best(const Fraction& target, std::size_t top,
                                          SearchStatistics* statistics = nullptr) const;

    // The range a network can reach: the smallest part over maxParts to
    // maxParts times the largest.
    Fraction lowest() const;
    Fraction highest() const;

    const PartSet& parts() const;

private:
    Combiner(PartSet parts, int maxParts);
    std::unique_ptr<detail::Tables> tables_;
};

// What a divider search is asked for; what is not given takes its default.
struct DividerRequest {
    int maxParts = 2;                   // 2 to 4, both legs together
    std::optional<Fraction> load;       // across R2
    std::optional<Fraction> total;      // the preferred R1 + R2: 10 k, or the window's middle
    std::optional<Fraction> totalMin;   // the window of R1 + R2: total / 10 ...
    std::optional<Fraction> totalMax;   // ... to total × 10
    std::optional<Fraction> tolerance;  // a fraction of one: 1 % is 1/100
};

// A request with its defaults filled in.
struct DividerOptions {
    int maxParts = 2;
    std::optional<Fraction> load;
    Fraction total, totalMin, totalMax;
    std::optional<Fraction> tolerance;
};

struct Division {
    Node r1, r2;
    std::string r1Text, r2Text;
    int parts = 0;
    int distinct = 0;
    Fraction ratio;
    Fraction error;  // (ratio - target) / target
    Fraction total;  // R1 + R2, without the load
    std::optional<Fraction> ratioMin, ratioMax;
};

// The search for dividers R1 (input to output) and R2 (output to ground).
class Divider {
public:
    // Refused (usage) for a part set Combiner::make refuses, maxParts not 2
    // to 4, a load or total not positive, an empty window, or a tolerance
    // not from 0 up to 1.
    static Result<Divider> make(PartSet parts, const DividerRequest& request);
    ~Divider();
    Divider(Divider&&) noexcept;
    Divider& operator=(Divider&&) noexcept;

    // The top dividers for a ratio strictly between 0 and 1, best first: the
    // smaller |k - target|, fewer parts, R1 + R2 nearer the preferred total,
    // fewer distinct values, a ratio below the target before one above, then
    // R1's text and R2's in byte order. None when no divider lies in the
    // window; refused as Combiner::best is.
    Result<std::vector<Division>> best(const Fraction& target, std::size_t top,
                                       SearchStatistics* statistics = nullptr) const;

    const PartSet& parts() const;
    const DividerOptions& options() const;

private:
    Divider(PartSet parts, DividerOptions options);
    std::unique_ptr<detail::Tables> tables_;
    DividerOptions options_;
};

}  // namespace ringcode

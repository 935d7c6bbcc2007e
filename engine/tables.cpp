/*
 * Builds the tables a search walks from one part set: each part as an exact fraction and as a
 * double, a list of single parts, and, for searches of four or more parts, every pair joined by
 * sum and by reciprocal, sorted by key. makeUnits rescales the parts to whole multiples of the
 * smallest power of ten among their exponents. markRunsOnce, reached through markRuns, groups
 * adjacent pair entries of one exact value. partSetRefusal says why a search cannot take a part
 * set.
 */
#include "engine/tables.h"
#include "engine/ranking.h"

#include <algorithm>
#include <limits>

namespace ringcode::detail {

Tables::Tables(PartSet p, int most) : parts(std::move(p)), maxParts(most) {
    for (const Decimal& d : parts.values) {
        // Each double is taken from the exact fraction just stored, so the two forms of a part
        // agree.
        exact.push_back(fractionOf(d));
        approx.push_back(exact.back().get_d());
    }
    makeUnits();
    crowded = ringcode::crowded(parts);
    for (std::size_t i = 0; i < approx.size(); ++i)
        single.items.push_back({approx[i], static_cast<std::uint32_t>(i), 0});
    // Below four parts no pair lists are built, and both entries of pairs stay empty.
    if (maxParts < 4) return;
    for (const Join j : {sum, reciprocal}) {
        List& list = pairs[j];
        list.pairs = true;
        list.joining = j;
        // n parts give n(n+1)/2 pairs with a ≤ b, each part also paired with itself; 3 parts give
        // 6.
        list.items.reserve(approx.size() * (approx.size() + 1) / 2);
        for (std::uint32_t a = 0; a < approx.size(); ++a)
            for (std::uint32_t b = a; b < approx.size(); ++b)
                list.items.push_back({joined(j, approx[a], approx[b]), a, b});
        std::sort(list.items.begin(), list.items.end(),
                  [](const Item& x, const Item& y) { return x.key < y.key; });
    }
}

std::optional<std::size_t> Tables::budget() const {
    if (!crowded) return std::nullopt;
    return crowdedBudget;
}

void Tables::makeUnits() {
    if (parts.values.empty()) return;
    // Parts 4.7 (47, exponent -1) and 22 (22, exponent 0) give least -1, units 47 and 220, and a
    // unit of 1/10.
    std::int32_t least = parts.values.front().exponent;
    for (const Decimal& d : parts.values) least = std::min(least, d.exponent);
    for (const Decimal& d : parts.values) {
        Wide w = d.significand;
        for (std::int32_t e = least; e < d.exponent; ++e)
            if (__builtin_mul_overflow(w, Wide{10}, &w) || w > std::numeric_limits<std::int64_t>::max()) {
                // One part that does not fit an int64 clears every unit, so each exact unit
                // computation then reports none.
                units.clear();
                return;
            }
        units.push_back({w, 1});
    }
    unit = fractionOf({1, least});
}

// Entries of one exact value lie together, their doubles a rounding apart.
void Tables::markRunsOnce(const List& list) const {
    if (units.empty() || !list.pairs) return;
    const std::size_t n = list.items.size();
    std::vector<std::uint32_t> starts(n), ends(n);
    auto valueOf = [&](std::size_t i) {
        const Item& item = list.items[i];
        return list.joining == sum ? exactSum(units[item.a], units[item.b])
                                   : exactReciprocalSum(units[item.a], units[item.b]);
    };
    std::size_t start = 0;
    std::optional<Exact> first;  // the run's value, made once a key comes near its first
    bool made = false;
    // i runs to n so that the last run is closed when i reaches n.
    for (std::size_t i = 1; i <= n; ++i) {
        // Keys further apart than their roundings hold other values.
        bool same = false;
        // Only a key within the margin of the run's first key is compared exactly, and the first
        // entry's exact value is computed once per run.
        if (i < n && list.items[i].key - list.items[start].key <= list.items[i].key * margin) {
            if (!made) first = valueOf(start), made = true;
            const std::optional<Exact> value = valueOf(i);
            // An overflow on either side counts as a different value and ends the run.
            const std::optional<int> order = first && value ? exactCompare(*value, *first) : std::nullopt;
            same = order && *order == 0;
        }
        if (same) continue;
        for (std::size_t k = start; k < i; ++k) {
            starts[k] = static_cast<std::uint32_t>(start);
            ends[k] = static_cast<std::uint32_t>(i);
        }
        start = i;
        made = false;
    }
    list.runStarts = std::move(starts);
    list.runEnds = std::move(ends);
}

// The checks run in order: empty set, non-positive part, value range, part count, then separation.
// The first that fails gives the message.
std::optional<std::string> partSetRefusal(const PartSet& parts, int maxParts, Searched searched) {
    if (parts.values.empty()) return "no parts to join: the set of parts is empty";
    for (const Decimal& value : parts.values)
        if (value.significand <= 0) return "a part of " + valueText({value, parts.unit}) + " makes no network";
    for (const Decimal& value : parts.values)
        if (!inValueRange(fractionOf(value)))
            return "a part of " + valueText({value, parts.unit}) + " lies outside the values a search takes, " +
                   valueRangeText();
    if (parts.values.size() > partLimit(maxParts, searched))
        return tooManyValues(std::to_string(parts.values.size()), maxParts, searched);
    // Sorted as a part set is; adjacent values are the closest.
    const PartSet sorted = partSet(parts.values, parts.unit);
    // apart is 10^separationExponent. With exponent 6, a = 100 and b = 100.00005 give (b - a) ×
    // apart = 50 < 100, so the set is refused.
    const Fraction apart = 1 / fractionOf({1, -separationExponent});
    for (std::size_t i = 1; i < sorted.values.size(); ++i) {
        const Fraction a = fractionOf(sorted.values[i - 1]), b = fractionOf(sorted.values[i]);
        if ((b - a) * apart < a)
            return valueText({sorted.values[i - 1], parts.unit}) + " and " + valueText({sorted.values[i], parts.unit}) +
                   " differ by less than one part in 10^" + std::to_string(separationExponent) +
                   ": the search cannot tell apart the networks they make; take one of them";
    }
    return std::nullopt;
}

}  // namespace ringcode::detail

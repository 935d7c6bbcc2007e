// The two-pass ranker on candidates planted by hand: its answer must be the
// first K of every candidate sorted exactly, whatever the doubles say.
#include "engine/ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

namespace ringcode::detail {
namespace {

constexpr double ulp = 0x1p-53;

struct Planted {
    Fraction exact;
    double approx;  // what a search would have computed
    int parts;
    int tieBreak;  // the last key: smaller first
};

struct Ranked {
    int key = 0;
    Fraction absError;
    int partCount = 0;
    bool above = false;
    int tieBreak = 0;

    int parts() const { return partCount; }
    bool operator<(const Ranked& o) const {
        if (absError != o.absError) return absError < o.absError;
        if (partCount != o.partCount) return partCount < o.partCount;
        if (above != o.above) return !above;
        return tieBreak < o.tieBreak;
    }
};

struct Item {
    double key;
    int index;
};
struct List {
    std::vector<Item> items;
};

Ranked rankOf(const std::vector<Planted>& planted, int index, const Fraction& target) {
    const Planted& p = planted[static_cast<std::size_t>(index)];
    return {index, abs(p.exact - target), p.parts, p.exact > target, p.tieBreak};
}

// The candidates as a search lists them: a sorted list for each group, the
// groups visited in the order given.
// The best K, or none where the search spent its budget, in steps.
std::optional<std::vector<Ranked>> bestWithin(const std::vector<Planted>& planted,
                                              const std::vector<std::vector<int>>& groups, const Fraction& target,
                                              std::size_t top, std::optional<std::size_t> budget) {
    std::vector<std::pair<List, int>> lists;
    for (const std::vector<int>& group : groups) {
        List list;
        for (const int i : group) list.items.push_back({planted[static_cast<std::size_t>(i)].approx, i});
        std::sort(list.items.begin(), list.items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
        lists.emplace_back(std::move(list), planted[static_cast<std::size_t>(group.front())].parts);
    }
    auto search = [&](auto& visit, Pass) {
        for (const auto& [list, parts] : lists) {
            if (visit.closed(parts)) continue;
            const auto [low, high] = visit.bounds();
            visit.range(list, 0, list.items.size(), [](double x) { return x; }, true,
                        [&](std::size_t i) { return list.items[i].index; }, parts, low, high);
        }
    };
    auto rank = [&](int key) -> std::optional<Ranked> { return rankOf(planted, key, target); };
    auto objective = [&](int key) -> std::optional<Fraction> { return planted[static_cast<std::size_t>(key)].exact; };
    return bestRanked<int, Ranked>(top, target, search, rank, objective, budget);
}

std::vector<Ranked> rankedBy(const std::vector<Planted>& planted, const std::vector<std::vector<int>>& groups,
                             const Fraction& target, std::size_t top) {
    std::optional<std::vector<Ranked>> best = bestWithin(planted, groups, target, top, crowdedBudget);
    EXPECT_TRUE(best.has_value()) << "a few planted candidates spend no budget";
    return best.value_or(std::vector<Ranked>{});
}

std::vector<int> expectedBest(const std::vector<Planted>& planted, const Fraction& target, std::size_t top) {
    std::vector<Ranked> all;
    for (std::size_t i = 0; i < planted.size(); ++i) all.push_back(rankOf(planted, static_cast<int>(i), target));
    std::sort(all.begin(), all.end());
    std::vector<int> keys;
    for (std::size_t i = 0; i < std::min(top, all.size()); ++i) keys.push_back(all[i].key);
    return keys;
}

std::vector<int> keysOf(const std::vector<Ranked>& ranked) {
    std::vector<int> keys;
    for (const Ranked& r : ranked) keys.push_back(r.key);
    return keys;
}

// Galloped to from any hint, in or past the range, the first entry that
// satisfies a predicate is the one a scan from the start finds.
TEST(Ranking, AGallopFromAnyHintFindsTheFirstEntry) {
    List list;
    for (const double key : {1.0, 2.0, 2.0, 2.0, 3.0, 5.0, 8.0, 8.0, 13.0}) list.items.push_back({key, 0});
    const std::size_t n = list.items.size();
    for (std::size_t lo = 0; lo <= n; ++lo)
        for (std::size_t hi = lo; hi <= n; ++hi)
            for (const double threshold : {0.0, 1.0, 2.0, 2.5, 8.0, 13.0, 20.0}) {
                std::size_t first = lo;
                while (first < hi && list.items[first].key < threshold) ++first;
                for (std::size_t hint = 0; hint <= n + 2; ++hint)
                    EXPECT_EQ(firstWhereFrom(list, lo, hi, hint, [&](double x) { return x >= threshold; }), first)
                        << lo << " " << hi << " " << threshold << " from " << hint;
            }
}

// Many candidates share each exact error, above and below the target, in
// every part count, more than one batch of them: the ties are broken by the
// keys alone, never by where the search met them.
TEST(Ranking, PlantedTiesComeOutInTheExactOrder) {
    std::mt19937 random(7);
    const Fraction target(1, 3);
    std::vector<Planted> planted;
    // Two lists for each part count, as a search has several.
    std::vector<std::vector<int>> groups(8);
    std::vector<int> lastKeys(5000);  // all different, so the order is total
    std::iota(lastKeys.begin(), lastKeys.end(), 0);
    std::shuffle(lastKeys.begin(), lastKeys.end(), random);
    for (int i = 0; i < 5000; ++i) {
        const int step = static_cast<int>(random() % 6);  // few distinct errors: many ties
        const Fraction err(step, 1000000);
        const Fraction exact = random() % 2 == 0 ? Fraction(target + err) : Fraction(target - err);
        const int parts = 1 + static_cast<int>(random() % 4);
        planted.push_back({exact, exact.get_d(), parts, lastKeys[static_cast<std::size_t>(i)]});
        groups[static_cast<std::size_t>(parts - 1) * 2 + random() % 2].push_back(i);
    }
    for (const std::size_t top : {1U, 7U, 100U, 400U}) {
        SCOPED_TRACE(top);
        EXPECT_EQ(keysOf(rankedBy(planted, groups, target, top)), expectedBest(planted, target, top));
    }
}

// A flood of candidates that tie on the error must each be ranked: a search
// with a budget smaller than the flood gives up, saying so rather than
// answering from what it ranked; one with none ranks them all. Only a flood
// within one part in 100000 of the target spends the budget: one that
// misses it by more is ranked in full.
TEST(Ranking, OnlyASearchWithABudgetGivesUpAndOnlyNearTheTarget) {
    const Fraction target(1, 3);
    struct Row {
        Fraction err;
        bool givesUp;
    };
    for (const Row& row : {Row{Fraction(1, 1000000), true}, Row{target / 100000, true},
                           Row{Fraction(target / 100000) + Fraction(1, 1000000000000), false},
                           Row{Fraction(1, 1000), false}}) {
        SCOPED_TRACE(row.err.get_str());
        std::vector<Planted> planted;
        std::vector<int> flood;
        for (int i = 0; i < 3000; ++i) {
            const Fraction exact = i % 2 == 0 ? Fraction(target + row.err) : Fraction(target - row.err);
            planted.push_back({exact, exact.get_d(), 2, 3000 - i});
            flood.push_back(i);
        }
        const std::optional<std::vector<Ranked>> budgeted = bestWithin(planted, {flood}, target, 10, 1000 * rankSteps);
        EXPECT_EQ(budgeted.has_value(), !row.givesUp);
        if (budgeted) {
            EXPECT_EQ(keysOf(*budgeted), expectedBest(planted, target, 10));
        }
        const std::optional<std::vector<Ranked>> all = bestWithin(planted, {flood}, target, 10, std::nullopt);
        ASSERT_TRUE(all.has_value());
        EXPECT_EQ(keysOf(*all), expectedBest(planted, target, 10));
    }
}

// Once the K-th best is exact, candidates of more parts are closed out; one
// of as many parts must still be let in, for it can win on a later key. Here
// it comes after a whole batch, when the K kept are already both exact.
TEST(Ranking, AnExactHitOfAsManyPartsAfterTheKeptOnesStillRanks) {
    const Fraction target(1);
    std::vector<Planted> planted = {{1, 1.0, 2, 5}, {1, 1.0, 2, 3}};
    // Near misses that crowd within the bound, to fill a batch first.
    std::vector<int> nearMisses;
    for (int i = 0; i < 3000; ++i) {
        const Fraction exact = target + Fraction(i + 1, 100000000) / 1000000000000;
        planted.push_back({exact, exact.get_d(), 2, 0});
        nearMisses.push_back(static_cast<int>(planted.size()) - 1);
    }
    planted.push_back({1, 1.0, 2, 1});  // exact, as many parts, the smallest last key
    planted.push_back({1, 1.0, 3, 0});  // exact, more parts: closed out, rightly
    const std::vector<std::vector<int>> groups = {{0, 1}, nearMisses, {static_cast<int>(planted.size()) - 2},
                                                  {static_cast<int>(planted.size()) - 1}};
    const std::vector<int> expected = {static_cast<int>(planted.size()) - 2, 1};
    EXPECT_EQ(keysOf(rankedBy(planted, groups, target, 2)), expected);
    EXPECT_EQ(expectedBest(planted, target, 2), expected);
}

// A candidate whose double is as far off as a divider's ratio can be (40
// units in the last place, its parts' doubles truncated) is still collected:
// here it ties on the error and wins as the one below the target. The
// targets' doubles are truncated too: 1/10's lies below it.
TEST(Ranking, CandidatesAtTheMarginsEdgeAreKept) {
    for (const Fraction& target : {Fraction(1, 3), Fraction(1, 10), Fraction(2, 3)}) {
        const Fraction d = target / 1000000000000;
        for (const double off : {-40.0, 40.0}) {
            SCOPED_TRACE(target.get_str() + " " + std::to_string(off));
            const Fraction below = target - d, above = target + d;
            // The one below drifts outwards (off < 0) or the one above does.
            const double belowApprox = below.get_d() * (off < 0 ? 1 + off * ulp : 1);
            const double aboveApprox = above.get_d() * (off > 0 ? 1 + off * ulp : 1);
            const std::vector<Planted> planted = {{above, aboveApprox, 1, 0}, {below, belowApprox, 1, 0}};
            EXPECT_EQ(keysOf(rankedBy(planted, {{0}, {1}}, target, 1)), std::vector<int>{1});
            EXPECT_EQ(keysOf(rankedBy(planted, {{0, 1}}, target, 2)), (std::vector<int>{1, 0}));
        }
    }
}

}  // namespace
}  // namespace ringcode::detail

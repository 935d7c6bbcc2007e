// What the searches refuse to be made with, and the divider's window as it
// is filled in when not given. Their answers are tested through ringcode
// combine and divide, against an enumeration.
#include "engine/combine.h"
#include "engine/divide.h"
#include "engine/networks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace ringcode {
namespace {

PartSet ohms(std::vector<Decimal> values) { return {Unit::ohm, std::move(values)}; }

PartSet manyValues(std::size_t count) {
    std::vector<Decimal> values;
    for (std::size_t i = 1; i <= count; ++i) values.push_back({static_cast<std::int64_t>(i), 0});
    return ohms(values);
}

TEST(Networks, SearchesRefuseWhatTheyCannotSearch) {
    struct Row {
        PartSet parts;
        int maxParts;
        std::string reason;
    };
    const std::vector<Row> rows = {
        {ohms({}), 2, "empty"},
        {ohms({{10, 0}, {0, 0}}), 2, "makes no network"},
        {ohms({{-47, 0}}), 3, "makes no network"},
        {ohms({{1, 0}}), 0, "1 to 4"},
        {ohms({{1, 0}}), 5, "1 to 4"},
        {manyValues(2001), 4, "at most 2000"},
        {manyValues(3001), 3, "at most 3000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        const Result<Combiner> made = Combiner::make(row.parts, row.maxParts);
        EXPECT_FALSE(made.ok.has_value());
        EXPECT_TRUE(made.refusal.usage);
        EXPECT_NE(made.refusal.reason.find(row.reason), std::string::npos) << made.refusal.reason;
    }
    EXPECT_TRUE(Combiner::make(manyValues(2000), 4).ok.has_value());
    EXPECT_TRUE(Combiner::make(manyValues(3000), 3).ok.has_value());
    // A 4-part divider search bisects the tables of pairs for each two parts.
    DividerRequest four;
    four.maxParts = 4;
    const Result<Divider> tooMany = Divider::make(manyValues(1401), four);
    ASSERT_FALSE(tooMany.ok.has_value());
    EXPECT_NE(tooMany.refusal.reason.find("at most 1400"), std::string::npos) << tooMany.refusal.reason;
    EXPECT_TRUE(Divider::make(manyValues(1400), four).ok.has_value());
}

PartSet seriesSet(Series series, Decimal min, Decimal max) {
    const Result<PartSet> parts = seriesParts(series, min, max, Unit::ohm, 100000);
    EXPECT_TRUE(parts.ok.has_value()) << parts.refusal.reason;
    return parts.ok ? *parts.ok : PartSet{};
}

// Only a crowded stock lets a search give up: one with two values closer
// than one part in 100000. No stock a person keeps is crowded.
TEST(Networks, OnlyValuesCloserThanOnePartIn100000Crowd) {
    struct Row {
        const char* what;
        PartSet parts;
        bool crowded;
    };
    const std::vector<Row> rows = {
        {"E192, 1 Ω to 10 MΩ", seriesSet(Series::e192, {1, 0}, {1, 7}), false},
        {"the integers 1 to 2000", manyValues(2000), false},
        {"exactly one part in 100000 apart", ohms({{100000, 0}, {100001, 0}}), false},
        {"just closer", ohms({{100001, 0}, {100002, 0}}), true},
        {"0.5 mΩ apart near 1 kΩ", ohms({{10000000, -4}, {10000005, -4}}), true},
        {"far apart but for one pair", ohms({{1, 0}, {47, 0}, {4700001, -5}, {100, 0}}), true},
    };
    for (const Row& row : rows) EXPECT_EQ(crowded(row.parts), row.crowded) << row.what;
}

// Networks that hit the target exactly may be countless: the integers 1 to
// 400 make 10 k from four parts in over a million ways. Only the K best and
// what ties with them on the later keys are ranked exactly, not every hit:
// the count stays a small multiple of K, where a cut-off that never closed
// ranks every network within reach.
TEST(Networks, ExactTiesAreNotAllRanked) {
    struct Row {
        PartSet parts;
        Fraction target;
        std::size_t top;
    };
    const std::vector<Row> rows = {
        {manyValues(400), 1000, 1},
        {manyValues(400), 1000, 5},
        {manyValues(400), Fraction(1001, 2), 20},
        {seriesSet(Series::e192, {1, 0}, {1, 7}), 10000, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target.get_str() + " top " + std::to_string(row.top));
        const Result<Combiner> made = Combiner::make(row.parts, 4);
        ASSERT_TRUE(made.ok.has_value()) << made.refusal.reason;
        SearchStatistics statistics;
        const Result<std::vector<Combination>> best = made.ok->best(row.target, row.top, &statistics);
        ASSERT_TRUE(best.ok.has_value()) << best.refusal.reason;
        const std::vector<Combination>& found = *best.ok;
        ASSERT_EQ(found.size(), row.top);
        EXPECT_EQ(found.back().error, 0) << "every answer hits the target";
        EXPECT_LE(statistics.ranked, 40 * row.top + 2000);
    }
}

Fraction ratio(std::int64_t num, std::int64_t den) {
    Fraction q(static_cast<long>(num), static_cast<long>(den));
    q.canonicalize();
    return q;
}

// The keys a network ranks by, but its text: the error, fewer parts, fewer
// distinct values, below the target before above, larger parts first.
struct RankKey {
    Fraction error;
    int parts = 0, distinct = 0;
    bool above = false;
    std::vector<Fraction> negatedLargestFirst;

    bool operator<(const RankKey& o) const {
        return std::tie(error, parts, distinct, above, negatedLargestFirst) <
               std::tie(o.error, o.parts, o.distinct, o.above, o.negatedLargestFirst);
    }
    bool operator==(const RankKey& o) const = default;
    friend void PrintTo(const RankKey& k, std::ostream* os) {
        *os << "error " << k.error.get_str() << ", " << k.parts << " parts, " << k.distinct << " distinct, "
            << (k.above ? "above" : "below") << ", parts";
        for (const Fraction& p : k.negatedLargestFirst) *os << " " << Fraction(-p).get_str();
    }
};

RankKey rankKey(const Fraction& value, const Fraction& target, std::vector<Fraction> parts) {
    std::sort(parts.begin(), parts.end(), std::greater<>());
    RankKey key{abs(value - target), static_cast<int>(parts.size()), 0, value > target, {}};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i == 0 || parts[i] != parts[i - 1]) ++key.distinct;
        key.negatedLargestFirst.push_back(-parts[i]);
    }
    return key;
}

void collectParts(const Node& node, const PartSet& set, std::vector<Fraction>& into) {
    if (node.isPart) into.push_back(fractionOf(set.values[node.part]));
    for (const Node& member : node.members) collectParts(member, set, into);
}

RankKey rankKey(const Combination& c, const Fraction& target, const PartSet& set) {
    std::vector<Fraction> parts;
    collectParts(c.network, set, parts);
    EXPECT_EQ(c.value, c.network.value);
    EXPECT_EQ(c.parts, static_cast<int>(parts.size()));
    return rankKey(c.value, target, parts);
}

// Every network of up to four parts, enumerated in fractions by how it
// splits at its top joining: one part, a pair, a part joined to a part
// joined to a pair (three parts: a part joined to a pair), or two pairs.
// Each value is increasing in the pair, so for each choice of the rest only
// the pairs either side of the one that would hit the target can come
// nearest; this gives the best key of all, that of the top network.
class EveryNetwork {
public:
    explicit EveryNetwork(const PartSet& set) {
        for (const Decimal& d : set.values) values_.push_back(fractionOf(d));
        for (std::size_t a = 0; a < values_.size(); ++a)
            for (std::size_t b = a; b < values_.size(); ++b)
                for (const bool series : {true, false})
                    pairs_.push_back({join(series, values_[a], values_[b]), {values_[a], values_[b]}});
        std::sort(pairs_.begin(), pairs_.end(), [](const Pair& x, const Pair& y) { return x.value < y.value; });
    }

    RankKey best(const Fraction& target) const {
        std::optional<RankKey> best;
        auto offer = [&](const Fraction& value, std::vector<Fraction> parts) {
            if (best && abs(value - target) > best->error) return;
            const RankKey key = rankKey(value, target, std::move(parts));
            if (!best || key < *best) best = key;
        };
        // The pairs either side of where `inner`, the pair's value that
        // would hit the target, lies (none: above them all), each with every
        // pair of the same value.
        auto around = [&](const std::optional<Fraction>& inner, auto visit) {
            const auto at = inner ? std::lower_bound(pairs_.begin(), pairs_.end(), *inner,
                                                     [](const Pair& p, const Fraction& v) { return p.value < v; })
                                  : pairs_.end();
            for (const auto side : {at, at == pairs_.begin() ? pairs_.end() : at - 1}) {
                if (side == pairs_.end()) continue;
                for (auto p = side; p != pairs_.end() && p->value == side->value; ++p) visit(*p);
                for (auto p = side; p != pairs_.begin() && (p - 1)->value == side->value; --p) visit(*(p - 1));
            }
        };
        for (const Fraction& a : values_) offer(a, {a});
        for (const Pair& p : pairs_) offer(p.value, {p.parts[0], p.parts[1]});
        for (const Fraction& a : values_)
            for (const bool series : {true, false}) {
                const std::optional<Fraction> mid = inverse(target, a, series);
                around(mid, [&](const Pair& p) { offer(join(series, a, p.value), {a, p.parts[0], p.parts[1]}); });
                for (const Fraction& b : values_)
                    for (const bool inner : {true, false}) {
                        around(mid ? inverse(*mid, b, inner) : std::nullopt, [&](const Pair& p) {
                            offer(join(series, a, join(inner, b, p.value)), {a, b, p.parts[0], p.parts[1]});
                        });
                    }
            }
        for (const Pair& q : pairs_)
            for (const bool series : {true, false})
                around(inverse(target, q.value, series), [&](const Pair& p) {
                    offer(join(series, q.value, p.value), {q.parts[0], q.parts[1], p.parts[0], p.parts[1]});
                });
        return *best;
    }

private:
    struct Pair {
        Fraction value;
        std::array<Fraction, 2> parts;
    };

    static Fraction join(bool series, const Fraction& x, const Fraction& y) {
        return series ? Fraction(x + y) : Fraction(x * y / (x + y));
    }
    // The y for which x joined to y makes the target: 0 when every y makes
    // more, none when every y makes less.
    static std::optional<Fraction> inverse(const Fraction& target, const Fraction& x, bool series) {
        if (series) return target > x ? Fraction(target - x) : Fraction(0);
        if (target >= x) return std::nullopt;
        return Fraction(1 / (1 / target - 1 / x));
    }

    std::vector<Fraction> values_;
    std::vector<Pair> pairs_;
};

// E192 from 10 to 100 Ω, four parts: targets a person asks for that were
// once refused, series sums tying by the hundred thousand at the error of
// the first bound; the best network of each, as enumerated.
TEST(Networks, OneDecadeOfE192AnswersEveryTarget) {
    const PartSet decade = seriesSet(Series::e192, {10, 0}, {100, 0});
    const Result<Combiner> made = Combiner::make(decade, 4);
    ASSERT_TRUE(made.ok.has_value()) << made.refusal.reason;
    const EveryNetwork every(decade);
    for (const Fraction& target : {ratio(16675, 100), ratio(15138, 100), ratio(18523, 100), ratio(17768, 100)}) {
        SCOPED_TRACE(target.get_str());
        const Result<std::vector<Combination>> best = made.ok->best(target, 1);
        ASSERT_TRUE(best.ok.has_value()) << best.refusal.reason;
        ASSERT_EQ(best.ok->size(), 1U);
        EXPECT_EQ(rankKey(best.ok->front(), target, decade), every.best(target));
    }
}

// The most values a four-part search takes, on a grid: 1000 + i / 2000 Ω.
// Near 4 kΩ only sums of four parts come close (a network with a parallel
// joining, or of three parts, stays below 3504 Ω), and a sum's error is that
// of its grid points' total. A target on the grid is hit in millions of ways
// (a flood); one just off it is missed by as much in millions of ways (a
// near-flood). The first K are the sums of the nearest total with the fewest
// distinct values, the larger parts first, found here by the total alone;
// halfway between two totals, those below the target first.
TEST(Networks, FloodsAtTheSizeLimitRankAsEnumerated) {
    constexpr std::int64_t count = 2000;
    std::vector<Decimal> grid;
    for (std::int64_t i = 0; i < count; ++i) grid.push_back({10'000'000 + 5 * i, -4});
    const PartSet set = ohms(grid);
    const Result<Combiner> made = Combiner::make(set, 4);
    ASSERT_TRUE(made.ok.has_value()) << made.refusal.reason;
    auto part = [](std::int64_t i) { return ratio(2'000'000 + i, 2000); };

    struct Row {
        Fraction target;
        std::size_t top;
    };
    const std::vector<Row> rows = {
        {ratio(40'014'995, 10'000), 100},  // on the grid: total 2999
        {ratio(40'010'001, 10'000), 100},  // 1/10000 above total 2000
        {ratio(400'100'025, 100'000), 20},  // halfway between totals 2000 and 2001
        {ratio(400'200'024, 100'000), 5},  // 24/100000 above total 4000
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target.get_str());
        // The nearest total; the sums of it with at most three distinct
        // values, each of which has some value twice: i + i + k + l.
        // Halfway between two totals, the one below comes first.
        const Fraction halfBelow = (row.target - 4000) * 2000 - Fraction(1, 2);
        mpz_class nearest;
        mpz_cdiv_q(nearest.get_mpz_t(), halfBelow.get_num_mpz_t(), halfBelow.get_den_mpz_t());
        const std::int64_t total = nearest.get_si();
        // Each sum as its distinct count and its indices largest first; the
        // best `top` kept, fewer distinct values first, then larger parts.
        std::vector<std::pair<int, std::array<std::int64_t, 4>>> sums;
        auto keepBest = [&] {
            std::sort(sums.begin(), sums.end(), [](const auto& x, const auto& y) {
                return x.first != y.first ? x.first < y.first : x.second > y.second;
            });
            sums.erase(std::unique(sums.begin(), sums.end()), sums.end());
            if (sums.size() > row.top) sums.resize(row.top);
        };
        auto sum = [&](std::array<std::int64_t, 4> indices) {
            for (const std::int64_t i : indices)
                if (i < 0 || i >= count) return;
            std::sort(indices.begin(), indices.end(), std::greater<>());
            int distinct = 1;
            for (std::size_t i = 1; i < indices.size(); ++i) distinct += indices[i] != indices[i - 1];
            sums.push_back({distinct, indices});
            if (sums.size() > 8 * row.top + 1000) keepBest();
        };
        for (std::int64_t i = 0; i < count; ++i) {
            sum({i, i, i, total - 3 * i});
            for (std::int64_t k = 0; k < count; ++k) sum({i, i, k, total - 2 * i - k});
        }
        keepBest();
        ASSERT_EQ(sums.size(), row.top);
        std::vector<RankKey> expected;
        for (std::size_t r = 0; r < row.top; ++r) {
            std::vector<Fraction> parts;
            Fraction value;
            for (const std::int64_t i : sums[r].second) {
                parts.push_back(part(i));
                value += part(i);
            }
            expected.push_back(rankKey(value, row.target, parts));
        }

        const Result<std::vector<Combination>> best = made.ok->best(row.target, row.top);
        ASSERT_TRUE(best.ok.has_value()) << best.refusal.reason;
        ASSERT_EQ(best.ok->size(), row.top);
        for (std::size_t r = 0; r < row.top; ++r)
            EXPECT_EQ(rankKey((*best.ok)[r], row.target, set), expected[r]) << "rank " << r + 1;
    }
}

// Values the doubles cannot tell apart: 1000 + i / 1000 + d(i) × 10^-13,
// d(i) from 1 to 9. Near 4 kΩ only sums of four parts come close, and a
// sum's error is that of its index total and its total of d, exactly; sums
// as near as the K-th but for a few parts in 10^16 must still enter. The
// target 4000.5 + 20 × 10^-13: the sums of index total 500, ranked by
// |d total - 20|, below before above, fewer distinct values, larger parts.
TEST(Networks, ValuesTheDoublesCannotTellApartRankAsEnumerated) {
    constexpr std::int64_t count = 300, indexTotal = 500, dTotal = 20;
    constexpr std::size_t top = 10;
    auto d = [](std::int64_t i) { return 1 + (7 * i * i + 3 * i) % 9; };
    std::vector<Decimal> values;
    for (std::int64_t i = 0; i < count; ++i)
        values.push_back({10'000'000'000'000'000 + i * 10'000'000'000 + d(i), -13});
    const PartSet set = ohms(values);
    const Result<Combiner> made = Combiner::make(set, 4);
    ASSERT_TRUE(made.ok.has_value()) << made.refusal.reason;
    const Fraction target = ratio(40'005'000'000'000'020, 10'000'000'000'000);

    // Each sum i ≥ j ≥ k ≥ l of the index total by its keys; the best kept.
    using Sum = std::tuple<std::int64_t, bool, int, std::array<std::int64_t, 4>>;
    std::vector<Sum> sums;
    auto keepBest = [&] {
        std::sort(sums.begin(), sums.end(), [](const Sum& x, const Sum& y) {
            if (std::get<0>(x) != std::get<0>(y)) return std::get<0>(x) < std::get<0>(y);
            if (std::get<1>(x) != std::get<1>(y)) return !std::get<1>(x);
            if (std::get<2>(x) != std::get<2>(y)) return std::get<2>(x) < std::get<2>(y);
            return std::get<3>(x) > std::get<3>(y);
        });
        if (sums.size() > top) sums.resize(top);
    };
    for (std::int64_t l = 0; 4 * l <= indexTotal; ++l)
        for (std::int64_t k = l; l + 3 * k <= indexTotal; ++k)
            for (std::int64_t j = k; l + k + 2 * j <= indexTotal; ++j) {
                const std::int64_t i = indexTotal - j - k - l;
                if (i >= count) continue;
                const std::int64_t off = d(i) + d(j) + d(k) + d(l) - dTotal;
                const int distinct = 1 + (j != i) + (k != j) + (l != k);
                sums.push_back({off < 0 ? -off : off, off > 0, distinct, {i, j, k, l}});
                if (sums.size() > 4096) keepBest();
            }
    keepBest();
    ASSERT_EQ(sums.size(), top);

    const Result<std::vector<Combination>> best = made.ok->best(target, top);
    ASSERT_TRUE(best.ok.has_value()) << best.refusal.reason;
    ASSERT_EQ(best.ok->size(), top);
    for (std::size_t r = 0; r < top; ++r) {
        std::vector<Fraction> parts;
        Fraction value;
        for (const std::int64_t i : std::get<3>(sums[r])) {
            parts.push_back(fractionOf(values[static_cast<std::size_t>(i)]));
            value += parts.back();
        }
        EXPECT_EQ(rankKey((*best.ok)[r], target, set), rankKey(value, target, parts)) << "rank " << r + 1;
    }
}

// The same values, 1000 of them: four-part sums near 4001.5 come within a
// few parts in 10^16 of one another by the million, more than a search
// tells apart in time, and it says so rather than answer from some of them.
TEST(Networks, AFloodOnACrowdedStockIsRefused) {
    auto d = [](std::int64_t i) { return 1 + (7 * i * i + 3 * i) % 9; };
    std::vector<Decimal> values;
    for (std::int64_t i = 0; i < 1000; ++i) values.push_back({10'000'000'000'000'000 + i * 10'000'000'000 + d(i), -13});
    const Result<Combiner> made = Combiner::make(ohms(values), 4);
    ASSERT_TRUE(made.ok.has_value()) << made.refusal.reason;
    const Result<std::vector<Combination>> best = made.ok->best(ratio(8003, 2), 1);
    ASSERT_FALSE(best.ok.has_value());
    EXPECT_FALSE(best.refusal.usage);
    EXPECT_EQ(best.refusal.reason, searchGivesUp);
}

TEST(Networks, DividersRefuseWhatTheyCannotSearch) {
    const PartSet parts = ohms({{1, 3}, {2, 3}});
    struct Row {
        DividerRequest request;
        std::string reason;
    };
    std::vector<Row> rows(7);
    rows[0].request.maxParts = 1, rows[0].reason = "2 to 4";
    rows[1].request.maxParts = 5, rows[1].reason = "2 to 4";
    rows[2].request.total = 0, rows[2].reason = "more than 0";
    rows[3].request.load = -1, rows[3].reason = "more than 0";
    rows[4].request.totalMin = 20000, rows[4].request.totalMax = 10000, rows[4].reason = "empty";
    // Only one end given: the other from the default total, 10 k.
    rows[5].request.totalMin = 200000, rows[5].reason = "empty";
    rows[6].request.tolerance = 1, rows[6].reason = "tolerance";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        const Result<Divider> made = Divider::make(parts, row.request);
        EXPECT_FALSE(made.ok.has_value());
        EXPECT_TRUE(made.refusal.usage);
        EXPECT_NE(made.refusal.reason.find(row.reason), std::string::npos) << made.refusal.reason;
    }
    EXPECT_FALSE(Divider::make(ohms({{0, 0}, {1, 0}}), {}).ok.has_value());
}

TEST(Networks, TheDividersWindowIsFilledInFromWhatIsGiven) {
    struct Row {
        std::optional<Fraction> total, totalMin, totalMax;
        Fraction wantTotal, wantMin, wantMax;
    };
    const std::vector<Row> rows = {
        {{}, {}, {}, 10000, 1000, 100000},
        {4700, {}, {}, 4700, 470, 47000},
        {{}, 2000, 30000, 16000, 2000, 30000},  // the window's middle
        {{}, 2000, {}, 10000, 2000, 100000},
        {{}, {}, 5000, 10000, 1000, 5000},
        {22000, {}, 30000, 22000, 2200, 30000},
    };
    for (const Row& row : rows) {
        DividerRequest request;
        request.total = row.total;
        request.totalMin = row.totalMin;
        request.totalMax = row.totalMax;
        const Result<Divider> made = Divider::make(ohms({{1, 3}}), request);
        ASSERT_TRUE(made.ok.has_value()) << made.refusal.reason;
        const DividerOptions& o = made.ok->options();
        EXPECT_EQ(o.total, row.wantTotal);
        EXPECT_EQ(o.totalMin, row.wantMin);
        EXPECT_EQ(o.totalMax, row.wantMax);
    }
}

}  // namespace
}  // namespace ringcode

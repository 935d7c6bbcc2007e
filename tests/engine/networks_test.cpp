// What the searches refuse to be made with, and the divider's window as it
// is filled in when not given. Their answers are tested through ringcode
// combine and divide, against an enumeration.
#include "engine/networks.h"

#include <gtest/gtest.h>

#include <string>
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
}

PartSet seriesSet(Series series, Decimal min, Decimal max) {
    const Result<PartSet> parts = seriesParts(series, min, max, Unit::ohm, 100000);
    EXPECT_TRUE(parts.ok.has_value()) << parts.refusal.reason;
    return parts.ok ? *parts.ok : PartSet{};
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

// A grid of values and a target just off it: four-part sums land on the
// grid points either side in hundreds of thousands of ways, all exactly as
// far from the target, and the doubles cannot tell them apart. The search
// gives up, saying so, once it has ranked its budget; on the grid point
// itself the same set answers.
TEST(Networks, AFloodOfEqualErrorsIsRefusedOnceTheBudgetIsSpent) {
    std::vector<Decimal> grid;
    for (std::int64_t i = 0; i < 250; ++i) grid.push_back({10'000'000 + 5 * i, -4});  // 1000 + i / 2000
    const Result<Combiner> made = Combiner::make(ohms(grid), 4);
    ASSERT_TRUE(made.ok.has_value()) << made.refusal.reason;

    SearchStatistics statistics;
    const Result<std::vector<Combination>> off = made.ok->best(Fraction(40'002'491, 10'000), 3, &statistics);
    EXPECT_FALSE(off.ok.has_value());
    EXPECT_NE(off.refusal.reason.find("too many networks"), std::string::npos) << off.refusal.reason;
    EXPECT_FALSE(off.refusal.usage);
    EXPECT_LE(statistics.ranked, std::size_t{150'000});

    const Result<std::vector<Combination>> on = made.ok->best(Fraction(4'000'249, 1'000), 3);
    ASSERT_TRUE(on.ok.has_value()) << on.refusal.reason;
    ASSERT_EQ(on.ok->size(), 3U);
    EXPECT_EQ(on.ok->back().error, 0);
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

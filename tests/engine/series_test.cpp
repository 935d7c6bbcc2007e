// Preferred values: which series hold a value, and the nearest of a series.
#include "engine/ringcode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ringcode {
namespace {

TEST(Series, NamesInAnyCase) {
    EXPECT_EQ(seriesNamed("E24"), Series::e24);
    EXPECT_EQ(seriesNamed("e192"), Series::e192);
    EXPECT_EQ(seriesNamed("E5"), std::nullopt);
    EXPECT_EQ(seriesNamed("E2"), std::nullopt);
    EXPECT_EQ(seriesNamed("24"), std::nullopt);
    EXPECT_EQ(seriesNamed(""), std::nullopt);
}

struct NearestRow {
    Series series;
    Decimal value, nearest, below, above;
};

TEST(Series, NearestAndNeighbours) {
    using enum Series;
    const std::vector<NearestRow> rows = {
        {e24, {48, 2}, {47, 2}, {47, 2}, {51, 2}},
        {e24, {47, 2}, {47, 2}, {47, 2}, {47, 2}},
        {e96, {48, 2}, {475, 1}, {475, 1}, {487, 1}},
        // Across the decade: 9.6 lies between 9.1 and 10.
        {e24, {96, -1}, {1, 1}, {91, -1}, {1, 1}},
        {e24, {95, 0}, {91, 0}, {91, 0}, {1, 2}},
        {e3, {33, 0}, {47, 0}, {22, 0}, {47, 0}},
        {e3, {1, 0}, {1, 0}, {1, 0}, {1, 0}},
        // √(10 × 22) ≈ 14.83: 14.8 goes down, 14.9 up.
        {e3, {148, -1}, {1, 1}, {1, 1}, {22, 0}},
        {e3, {149, -1}, {22, 0}, {1, 1}, {22, 0}},
        // A tie by ratio goes to the larger: 10 × 1000 = 100².
        {e3, {1, 2}, {1, 2}, {1, 2}, {1, 2}},
        {e6, {12345678901234, 0}, {15, 12}, {1, 13}, {15, 12}},
        {e192, {1, -3}, {1, -3}, {1, -3}, {1, -3}},
        {e192, {9999, -6}, {1, -2}, {988, -5}, {1, -2}},
    };
    for (const NearestRow& row : rows) {
        SCOPED_TRACE(std::string(seriesName(row.series)) + " " + decimalText(row.value));
        const Result<Nearest> n = nearestValues({row.value, Unit::ohm}, row.series);
        ASSERT_TRUE(n.ok) << n.refusal.reason;
        EXPECT_EQ(decimalText(n.ok->nearest.amount), decimalText(row.nearest));
        EXPECT_EQ(decimalText(n.ok->below.amount), decimalText(row.below));
        EXPECT_EQ(decimalText(n.ok->above.amount), decimalText(row.above));
    }
    EXPECT_FALSE(nearestValues({{0, 0}, Unit::ohm}, Series::e24).ok);
}

// Every value of 1 to 4 significant digits in a decade against a rule of its
// own: the candidates of three decades compared by the logarithm of their
// ratio, leaving out the few that lie too close to a tie to tell this way.
TEST(Series, NearestAgreesWithTheLogarithm) {
    for (std::size_t s = 0; s < seriesCount; ++s) {
        const auto series = static_cast<Series>(s);
        std::vector<long double> candidates, logs;
        for (int decade = 2; decade <= 4; ++decade) {
            for (const std::uint16_t v : seriesValues(series)) {
                candidates.push_back(v * std::pow(10.0L, decade - (v < 100 ? 1 : 2)));
                logs.push_back(std::log(candidates.back()));
            }
        }
        for (int significand = 1000; significand < 10000; ++significand) {
            const long double v = significand;  // 1000 to 9999 ohms
            long double best = 0, bestDistance = 1e9L, second = 1e9L;
            long double below = 0, above = 0;
            const long double logV = std::log(v);
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                const long double c = candidates[i];
                const long double distance = std::fabs(logs[i] - logV);
                if (distance < bestDistance || (distance == bestDistance && c > best)) {
                    second = bestDistance;
                    bestDistance = distance;
                    best = c;
                } else if (distance < second) {
                    second = distance;
                }
                if (c <= v) below = c;
                if (c >= v && above == 0) above = c;
            }
            const Result<Nearest> n = nearestValues({{significand, 0}, Unit::ohm}, series);
            ASSERT_TRUE(n.ok);
            auto asNumber = [](const Value& x) {
                return std::stold(decimalText(x.amount));
            };
            EXPECT_EQ(asNumber(n.ok->below), below) << significand;
            EXPECT_EQ(asNumber(n.ok->above), above) << significand;
            if (second - bestDistance > 1e-12L) {
                EXPECT_EQ(asNumber(n.ok->nearest), best) << significand;
            }
        }
    }
}

TEST(Series, HoldingTheSignificantDigits) {
    EXPECT_EQ(seriesHolding({47, 2}), 0b1001111);  // E3-E24 and E192's 470
    EXPECT_EQ(seriesHolding({0, 0}), 0);
    EXPECT_EQ(seriesHolding({1001, 0}), 0);
    EXPECT_EQ(seriesHolding({92, -1}), 0b1000000);  // E192's irregular 920
}

}  // namespace
}  // namespace ringcode

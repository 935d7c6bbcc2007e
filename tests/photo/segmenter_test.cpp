// The ring segmenter: its network loads or is refused cleanly, and its
// column chances are read as rings the way the reader relies on.
#include "photo/segmenter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace ringcode::photo {
namespace {

// Index 0 of a column's chances is the body, and paint(b) puts each paint at 1 + its Band's
// number, which is the layout the built columns follow.
constexpr std::size_t body = 0;
std::size_t paint(Band b) {
    return 1 + static_cast<std::size_t>(b);
}

// Columns that are bare body except where a stretch is given a paint.
struct Stretch {
    int begin, end;
    std::size_t kind;
    float chance;
};

std::vector<ColumnChances> columnsOf(int length, const std::vector<Stretch>& stretches) {
    std::vector<ColumnChances> columns(static_cast<std::size_t>(length));
    for (auto& c : columns) c[body] = 1;
    for (const Stretch& s : stretches)
        for (int x = s.begin; x < s.end; ++x) {
            auto& c = columns[static_cast<std::size_t>(x)];
            // Cleared first, so the body's 1 set above does not linger beside the stretch's
            // shares.
            c = {};
            c[s.kind] = s.chance;
            c[body] = (1 - s.chance) / 2;
            // Added, not set, so an orange stretch at 0.8 ends with orange 0.9 and body 0.1, still
            // summing to 1.
            c[paint(Band::orange)] += (1 - s.chance) / 2;  // a little doubt towards orange
        }
    return columns;
}

struct Expected {
    int begin, end;
    Band likeliest;
};

TEST(Segmenter, ColumnsReadAsRings) {
    const struct {
        const char* name;
        std::vector<Stretch> stretches;
        int first, last, narrowest;
        std::vector<Expected> rings;
    } rows[] = {
        {"two rings apart", {{10, 14, paint(Band::red), 0.8f}, {20, 23, paint(Band::gold), 0.6f}}, 0, 40, 2,
         {{10, 14, Band::red}, {20, 23, Band::gold}}},
        {"a speck narrower than a ring", {{10, 14, paint(Band::red), 0.8f}, {20, 21, paint(Band::gold), 0.9f}}, 0, 40, 2,
         {{10, 14, Band::red}}},
        {"two colours side by side are two rings", {{10, 14, paint(Band::brown), 0.7f}, {14, 18, paint(Band::black), 0.7f}},
         0, 40, 2, {{10, 14, Band::brown}, {14, 18, Band::black}}},
        {"only the body's columns count", {{2, 6, paint(Band::red), 0.8f}, {30, 36, paint(Band::gold), 0.8f}}, 4, 33, 2,
         {{4, 6, Band::red}, {30, 33, Band::gold}}},
        {"limits past the strip are held to it", {{0, 3, paint(Band::red), 0.8f}, {37, 40, paint(Band::gold), 0.8f}}, -5,
         90, 2, {{0, 3, Band::red}, {37, 40, Band::gold}}},
        {"bare body", {}, 0, 40, 2, {}},
    };
    // Each row paints 40 columns and reads them between first and last. A run narrower than
    // narrowest is dropped: with 2, the speck from 20 to 21 goes. Limits of -5 and 90 are held to
    // 0 and 40.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto columns = columnsOf(40, row.stretches);
        const auto rings = segmentedRings(columns, row.first, row.last, row.narrowest);
        ASSERT_EQ(rings.size(), row.rings.size());
        for (std::size_t i = 0; i < rings.size(); ++i) {
            EXPECT_EQ(rings[i].begin, row.rings[i].begin);
            EXPECT_EQ(rings[i].end, row.rings[i].end);
            const auto& p = rings[i].paint;
            // A ring's paint is indexed by Band alone, with no body slot, so the likeliest index
            // is compared with the Band's own number, not with paint().
            const auto top = static_cast<std::size_t>(std::max_element(p.begin(), p.end()) - p.begin());
            EXPECT_EQ(top, static_cast<std::size_t>(row.rings[i].likeliest));
            double sum = 0;
            for (const double v : p) sum += v;
            EXPECT_NEAR(sum, 1.0, 1e-9);  // a share of the paints, the body left out
        }
    }
}

TEST(Segmenter, RingChanceIsTheColumnsShareOfPaint) {
    const auto rings = segmentedRings(columnsOf(40, {{10, 14, paint(Band::red), 0.8f}}), 0, 40, 2);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_NEAR(rings[0].ring, 0.9, 1e-6);  // 0.8 red and 0.1 orange: a tenth is body
    // Red's share of the paint alone is 0.8 / 0.9, about 0.889.
    EXPECT_NEAR(rings[0].paint[static_cast<std::size_t>(Band::red)], 0.8 / 0.9, 1e-6);
}

TEST(Segmenter, NetworkLoadsOrIsRefused) {
    // The built-in network must load. A plain 60 by 300 strip yields one chance set per column,
    // each summing to 1.
    auto builtin = Segmenter::builtin();
    ASSERT_TRUE(builtin.has_value());
    const cv::Mat strip(60, 300, CV_8UC3, cv::Scalar(120, 170, 210));
    const auto columns = builtin->columns(strip);
    ASSERT_EQ(columns.size(), 300u);
    for (const auto& c : columns) {
        float sum = 0;
        for (const float p : c) sum += p;
        EXPECT_NEAR(sum, 1.0f, 1e-4f);
    }
    EXPECT_TRUE(builtin->columns(cv::Mat()).empty());

    const std::string garbage = "not a network at all";
    // Bytes that are no network, no bytes at all, a missing file and a folder all come back as an
    // empty optional.
    EXPECT_FALSE(Segmenter::fromBytes(garbage.data(), garbage.size()).has_value());
    EXPECT_FALSE(Segmenter::fromBytes(nullptr, 0).has_value());
    EXPECT_FALSE(Segmenter::fromFile("/nonexistent/segmenter.onnx").has_value());
    EXPECT_FALSE(Segmenter::fromFile("/").has_value());  // a folder
}

}  // namespace
}  // namespace ringcode::photo

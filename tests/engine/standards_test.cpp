// The engine's tables against the reference files they come from, and the
// series against each other.
#include "engine/ringcode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef RINGCODE_DATA_DIR
#error "RINGCODE_DATA_DIR must name engine/data"
#endif

namespace ringcode {
namespace {

using Row = std::vector<std::string>;

// The data rows of a reference file, comments left out.
std::vector<Row> rowsOf(const std::string& file) {
    // Opens the file under the data directory; the EXPECT fails the test if the file is missing,
    // but an empty list of rows is still returned, so the callers' size checks then fail too.
    std::ifstream in(std::string(RINGCODE_DATA_DIR) + "/" + file);
    EXPECT_TRUE(in) << file;
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and lines starting with '#' are comments, not data.
        if (line.empty() || line[0] == '#') continue;
        Row row;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) row.push_back(field);
        // getline yields no empty last field after a trailing tab, so one is added here to keep
        // the column count: "a\tb\t" gives "a", "b", "".
        if (!line.empty() && line.back() == '\t') row.emplace_back();
        rows.push_back(row);
    }
    return rows;
}

std::vector<int> numbersOf(const std::string& text) {
    // Reads whitespace-separated integers until the first token that is not a number, so "10 15
    // 22" gives {10, 15, 22}.
    std::istringstream in(text);
    std::vector<int> out;
    for (int n = 0; in >> n;) out.push_back(n);
    return out;
}

std::vector<int> valuesOf(Series s) {
    const auto values = seriesValues(s);
    return {values.begin(), values.end()};
}

std::vector<int> everyNth(const std::vector<int>& values, std::size_t n) {
    std::vector<int> out;
    // Keeps indices 0, n, 2n and so on, so six values with n = 2 give those at 0, 2 and 4.
    for (std::size_t i = 0; i < values.size(); i += n) out.push_back(values[i]);
    return out;
}

TEST(Standards, ColourCodeIsTheReferenceTable) {
    const std::vector<Row> rows = rowsOf("colours.tsv");
    // One header row plus one row per band, and row i describes band i - 1, so the file must list
    // colours in the enum's order.
    ASSERT_EQ(rows.size(), 1 + bandCount);
    ASSERT_EQ(rows[0][0], "colour");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row[0]);
        ASSERT_EQ(row.size(), 8U);
        const Band band = static_cast<Band>(i - 1);
        EXPECT_EQ(bandName(band), row[0]);
        EXPECT_EQ(bandNamed(row[0]), band);
        // Both the first and second columns must name the same band.
        EXPECT_EQ(bandNamed(row[1]), band);

        // What the colour means in each place, read through the engine's own
        // band reading: a digit, a multiplier, a tolerance, a coefficient.
        const std::vector<Band> asDigit{band, Band::black, Band::black, Band::black, Band::brown};
        // Five bands with this colour as the first digit give colour × 100 ohms. An empty or "0"
        // digit column must be refused, since the first ring cannot be zero.
        const Result<Part> digit = readBands(asDigit);
        if (row[2].empty() || row[2] == "0") {
            EXPECT_FALSE(digit.ok);
        } else {
            ASSERT_TRUE(digit.ok) << digit.refusal.reason;
            EXPECT_EQ(digit.ok->value.amount, normalized({std::stoll(row[2]) * 100, 0}));
        }
        const std::vector<Band> asMultiplier{Band::brown, Band::black, band, Band::brown};
        // Brown, black, then this colour as multiplier: 10 × 10^exponent. An empty column means
        // the colour is no multiplier and must be refused.
        const Result<Part> multiplier = readBands(asMultiplier);
        if (row[3].empty()) {
            EXPECT_FALSE(multiplier.ok);
        } else {
            ASSERT_TRUE(multiplier.ok) << multiplier.refusal.reason;
            EXPECT_EQ(multiplier.ok->value.amount, normalized({10, std::stoi(row[3])}));
        }
        const std::vector<Band> asTolerance{Band::brown, Band::black, Band::red, band};
        // This colour in the fourth place is read as the tolerance, compared as decimal text with
        // the file's column.
        const Result<Part> tolerance = readBands(asTolerance);
        if (row[4].empty()) {
            EXPECT_FALSE(tolerance.ok);
        } else {
            ASSERT_TRUE(tolerance.ok) << tolerance.refusal.reason;
            EXPECT_EQ(decimalText(*tolerance.ok->tolerancePercent), row[4]);
        }
        const std::vector<Band> asTcr{Band::brown, Band::black, Band::black,
                                      Band::red,   Band::brown, band};
        // Six bands with this colour last read it as the temperature coefficient in ppm/K.
        const Result<Part> tcr = readBands(asTcr);
        if (row[6].empty()) {
            EXPECT_FALSE(tcr.ok);
        } else {
            ASSERT_TRUE(tcr.ok) << tcr.refusal.reason;
            EXPECT_EQ(tcr.ok->tcrPpmPerK, std::stoi(row[6]));
        }
    }
}

TEST(Standards, SeriesAreTheReferenceTable) {
    const std::vector<Row> rows = rowsOf("e-series.tsv");
    ASSERT_EQ(rows.size(), 1 + seriesCount);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i][0]);
        const auto series = seriesNamed(rows[i][0]);
        ASSERT_TRUE(series);
        // The file's row order must match the enum's order of series.
        EXPECT_EQ(static_cast<std::size_t>(*series), i - 1);
        EXPECT_EQ(seriesName(*series), rows[i][0]);
        // Columns are name, tolerance and the space-separated significant values.
        EXPECT_EQ(decimalText(seriesTolerance(*series)), rows[i][1]);
        EXPECT_EQ(valuesOf(*series), numbersOf(rows[i][2]));
    }
}

TEST(Standards, Eia96IsTheReferenceTable) {
    const std::vector<Row> rows = rowsOf("eia-96.tsv");
    const std::vector<int> e96 = valuesOf(Series::e96);
    bool letters = false;
    int codes = 0;
    for (const Row& row : rows) {
        // Rows whose first field is "code" are headers. A row starting "letter" switches to the
        // second section, the multiplier letters.
        if (row[0] == "code") continue;
        if (row[0] == "letter") {
            letters = true;
            continue;
        }
        if (!letters) {
            // The n-th code is the n-th value of E96, and reads as it with A (×1).
            ++codes;
            EXPECT_EQ(std::stoi(row[0]), codes);
            EXPECT_EQ(std::stoi(row[1]), e96[static_cast<std::size_t>(codes - 1)]);
            // The code followed by A (×1) must read as the E96 value. found() can hold readings by
            // several schemes, so only the last is checked.
            const Result<Marking> m = readMarking(row[0] + "A", Kind::resistor);
            ASSERT_TRUE(m.ok) << row[0];
            const SchemeReading& last = m.ok->found().back();
            EXPECT_EQ(last.scheme, Scheme::eia96);
            EXPECT_EQ(last.value.amount, normalized({std::stoll(row[1]), 0}));
        } else {
            // Code 01 stands for 100, so each letter must give 100 × 10^its exponent.
            const Result<Marking> m = readMarking("01" + row[0], Kind::resistor);
            ASSERT_TRUE(m.ok) << row[0];
            EXPECT_EQ(m.ok->found().back().value.amount, normalized({100, std::stoi(row[1])}))
                << row[0];
        }
    }
    // The code section must hold exactly 96 consecutive codes.
    EXPECT_EQ(codes, 96);
}

TEST(Standards, EachSeriesIsEveryOtherValueOfTheNext) {
    EXPECT_EQ(valuesOf(Series::e3), everyNth(valuesOf(Series::e6), 2));
    EXPECT_EQ(valuesOf(Series::e6), everyNth(valuesOf(Series::e12), 2));
    EXPECT_EQ(valuesOf(Series::e12), everyNth(valuesOf(Series::e24), 2));
    EXPECT_EQ(valuesOf(Series::e48), everyNth(valuesOf(Series::e96), 2));
    EXPECT_EQ(valuesOf(Series::e96), everyNth(valuesOf(Series::e192), 2));
    // Follows from the two lines above it, checked directly as every fourth value of E192.
    EXPECT_EQ(valuesOf(Series::e48), everyNth(valuesOf(Series::e192), 4));
    // E24 has twice E12's values, and so on up: the counts give the names.
    for (std::size_t i = 0; i < seriesCount; ++i) {
        const auto s = static_cast<Series>(i);
        // The name of each series is "E" followed by its count of values.
        EXPECT_EQ("E" + std::to_string(seriesValues(s).size()), seriesName(s));
    }
}

}  // namespace
}  // namespace ringcode

// The colour table's look-ups, the offers of the colour dialog and the
// finding's rounding step.
#include "engine/ringcode.h"
#include "support.h"
#include "tests/support/design.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ringcode {
namespace {

using enum RingColourId;
using support::colourOf;

using design::colourRows;
using ColourRow = design::ColourRow;

// For every row of the design's colour table, the entry found by value must carry the row's id,
// name and caption, and must be the very object ringColour gives for that id. Addresses are
// compared, so a second entry with equal contents would fail. The colour's code must equal the
// row's code.
TEST(ColourTable, EachColourValueGivesItsEntryAndCode) {
    for (const ColourRow& row : colourRows) {
        SCOPED_TRACE(row.name);
        const RingColour* entry = findRingColour(row.value);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->id, row.id);
        EXPECT_EQ(entry->name, row.name);
        EXPECT_EQ(entry->caption, row.caption);
        EXPECT_EQ(&ringColour(row.id), entry);
        EXPECT_EQ(codeOfColour(row.value), std::optional<Code>(row.code));
    }
}

// None of these values appears in the colour table, so each must give a null entry and no code. A
// value that matches the table only after masking or rounding still counts as no ring colour.
TEST(ColourTable, OtherColoursAreNoRingColours) {
    // Pure blue and the body are near misses; recognition is by exact value.
    for (Colour other : {clBody, Colour{0x00FF0000}, Colour{0x00D70001}, Colour{0x015AA8C8},
                         Colour{0xFFFFFFFF}, Colour{0x00C0C0C1}, Colour{0x80000000}}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(findRingColour(other), nullptr);
        EXPECT_EQ(codeOfColour(other), std::nullopt);
    }
    // Pins the body colour to its plain integer value, so a change to the constant fails here as
    // well as wherever it is compared.
    EXPECT_EQ(clBody, Colour{10806271});
}

// Builds the whole expected table for rings 1 to 4 and codes 0 to 255. Codes 0 to 9 give the digit
// colours in index order, except that ring 1 has none for code 0. Code 10 gives gold only on rings
// 3 and 4, and code 11 gives silver only on ring 4. Every other pair gives none: ring 3 with code
// 10 is gold, but ring 2 with code 10 is nothing.
TEST(ColourTable, FindingColoursEachRingByItsCodes) {
    const std::array<RingColourId, 10> digitColours{black, brown, red, orange, yellow,
                                                    green, blue, violet, gray, white};
    for (int ring = 1; ring <= 4; ++ring) {
        for (int code = 0; code <= 255; ++code) {
            SCOPED_TRACE("ring " + std::to_string(ring) + " code " + std::to_string(code));
            std::optional<Colour> expected;
            // The code is the index, so code 2 picks red and code 9 picks white.
            if (code <= 9 && !(ring == 1 && code == 0))
                expected = colourOf(digitColours[static_cast<std::size_t>(code)]);
            if (code == 10 && ring >= 3) expected = colourOf(gold);
            if (code == 11 && ring == 4) expected = colourOf(silver);
            EXPECT_EQ(findingColour(ring, static_cast<Code>(code)), expected);
        }
    }
    // Rings outside 1 to 4 give no colour, even for codes that have one on a valid ring.
    for (int ring : {-1, 0, 5, 6, 1000})
        for (int code : {0, 1, 9, 10, 11})
            EXPECT_EQ(findingColour(ring, static_cast<Code>(code)), std::nullopt)
                << "ring " << ring << " code " << code;
}

// Gold must give a divisor of 100, silver 1000, and every other table colour 1.
TEST(ColourTable, OnlyGoldAndSilverDivide) {
    for (const ColourRow& row : colourRows) {
        SCOPED_TRACE(row.name);
        const int expected = row.id == gold ? 100 : row.id == silver ? 1000 : 1;
        EXPECT_EQ(multiplierDivisor(row.value), expected);
    }
    // Brown, gold and silver share code 1; only the colour tells them apart.
    EXPECT_EQ(multiplierDivisor(clBody), 1);
    // Colours outside the table also divide by 1; only gold and silver values change the divisor.
    EXPECT_EQ(multiplierDivisor(0x005AA8C9), 1);
    EXPECT_EQ(multiplierDivisor(0x00C0C0C0 | 0x01000000), 1);
}

// The steps must equal the design's tolerance rows in number and in order. The colour for index i
// must be row i's ring colour.
TEST(ColourTable, ToleranceStepsInListOrder) {
    const auto& rows = design::toleranceRows;
    ASSERT_EQ(toleranceSteps.size(), std::size(rows));
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
        const design::ToleranceRow& row = rows[i];
        SCOPED_TRACE(row.listText);
        const ToleranceStep& step = toleranceSteps[static_cast<std::size_t>(i)];
        EXPECT_EQ(step.listText, row.listText);
        EXPECT_EQ(step.ring, row.ring);
        EXPECT_EQ(step.caption, row.caption);
        EXPECT_EQ(toleranceColour(i), std::optional<Colour>(row.ring));
    }
    // Negative indices and indices from 6 up, out to both extremes of int, give no colour rather
    // than reading past the list.
    for (int outside : {-1, 6, 255, -2147483647 - 1, 2147483647})
        EXPECT_EQ(toleranceColour(outside), std::nullopt) << outside;
}

// The body colour alone counts as unset. Every table colour counts as set, and so does a value
// found nowhere in the table.
TEST(ColourTable, AValueRingIsSetByAnyColourButTheBody) {
    EXPECT_FALSE(isSet(clBody));
    for (const ColourRow& row : colourRows) EXPECT_TRUE(isSet(row.value)) << row.name;
    EXPECT_TRUE(isSet(0x00A4E3FE));
}

// ----------------------------------------------------------------- offers

TEST(ColourOffers, EachRingOffersItsColours) {
    // All ten digit colours, black to white.
    const ColourSet digits{black, brown, red, orange, yellow, green, blue, violet, gray, white};
    // The ten digits less black.
    const ColourSet firstDigit{brown, red, orange, yellow, green, blue, violet, gray, white};
    // The third ring of four offers black to violet plus gold and silver, so no gray or white.
    const ColourSet multiplierOfFour{black, brown, red,  orange, yellow,
                                     green, blue,  violet, gold,  silver};
    // The fourth ring of five offers black to blue plus gold and silver.
    const ColourSet multiplierOfFive{black, brown, red, orange, yellow, green, blue, gold, silver};
    struct Row {
        int ring;
        std::uint8_t ringcount;
        ColourSet offered;
    };
    // The fourth ring of four offers nothing. A ring outside 1 to the ring count, or a ring count
    // other than 4 or 5, also gives an empty set.
    const Row rows[] = {
        {1, 4, firstDigit},       {1, 5, firstDigit},       {2, 4, digits},
        {2, 5, digits},           {3, 4, multiplierOfFour}, {3, 5, digits},
        {4, 4, ColourSet{}},      {4, 5, multiplierOfFive}, {0, 4, ColourSet{}},
        {5, 5, ColourSet{}},      {-1, 4, ColourSet{}},     {1, 3, ColourSet{}},
        {2, 0, ColourSet{}},      {3, 255, ColourSet{}},    {4, 6, ColourSet{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("ring " + std::to_string(row.ring) + " of " + std::to_string(row.ringcount));
        const ColourSet got = offeredColours(row.ring, row.ringcount);
        // Checking colour by colour names each wrong colour in the failure before the sets are
        // compared whole.
        for (const RingColour& c : ringColours)
            EXPECT_EQ(got.contains(c.id), row.offered.contains(c.id)) << c.name;
        EXPECT_EQ(got, row.offered);
    }
    // The offer used without a ring must be the ten digits.
    EXPECT_EQ(standardOffer(), digits);
}

// ----------------------------------------------------------------- rounding

TEST(Roundvalue, AddsOneToTheLastDigitAndCarries) {
    // Codes before and after rounding, for a four- or five-ring reading.
    struct Row {
        std::uint8_t ringcount;
        std::array<Code, 4> before, after;
    };
    // One is added to the last digit and the carry runs leftwards. When the first digit overflows,
    // the digits become 1,0(,0) and the multiplier goes up by one. For example, 99 × 10^2 plus one
    // step is 100 × 10^2, shown as 10 × 10^3, so {9,9,2,0} becomes {1,0,3,0}. With four rings the
    // fourth code is left untouched.
    const Row rows[] = {
        // Four rings: the second digit is the last; code4 is no part of it.
        {4, {4, 7, 2, 1}, {4, 8, 2, 1}},
        {4, {4, 9, 2, 1}, {5, 0, 2, 1}},
        {4, {9, 9, 2, 0}, {1, 0, 3, 0}},
        {4, {9, 9, 6, 4}, {1, 0, 7, 4}},
        {4, {1, 0, 1, 0}, {1, 1, 1, 0}},
        {4, {9, 8, 7, 6}, {9, 9, 7, 6}},
        // Five rings: the third digit is the last, code4 the multiplier.
        {5, {4, 7, 5, 1}, {4, 7, 6, 1}},
        {5, {4, 7, 9, 1}, {4, 8, 0, 1}},
        {5, {4, 9, 9, 1}, {5, 0, 0, 1}},
        {5, {9, 9, 9, 2}, {1, 0, 0, 3}},
        {5, {9, 9, 9, 5}, {1, 0, 0, 6}},
        {5, {9, 0, 9, 0}, {9, 1, 0, 0}},
    };
    // Traces print the codes before rounding and the ring count, so a failing row can be told from
    // the others.
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.before) + " with " +
                     std::to_string(row.ringcount) + " rings");
        EXPECT_EQ(roundvalue(row.before, row.ringcount), row.after);
    }
}

}  // namespace
}  // namespace ringcode

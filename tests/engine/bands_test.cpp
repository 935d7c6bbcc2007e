// Reading parts from their bands, and the bands for a value.
#include "engine/ringcode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ringcode {
namespace {

// The colour words as the code orders them: digit n is word n; the
// multipliers 10^-1 to 10^-3 are gold, silver and pink.
const std::vector<std::string> words = {"black", "brown", "red",   "orange", "yellow",
                                        "green", "blue",  "violet", "gray",  "white",
                                        "gold",  "silver", "pink"};

// Maps a multiplier exponent to its colour word: 0 to 9 index the digit words directly, and
// negatives fold past white, so -1 gives 9+1 = 10 (gold), -2 gives 11 (silver) and -3 gives 12
// (pink); exponents outside -3 to 9 index past the table.
std::string multiplierWord(int exponent) {
    return exponent >= 0 ? words[static_cast<std::size_t>(exponent)]
                         : words[static_cast<std::size_t>(9 - exponent)];
}

// Cuts the text at each single space into views of the text itself, so the text must outlive the
// result; two spaces in a row yield an empty word, a leading space yields an empty first word, a
// trailing space yields none, and empty text yields no words.
std::vector<std::string_view> split(const std::string& text) {
    std::vector<std::string_view> out;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        out.push_back(rest.substr(0, space));
        if (space == std::string_view::npos) break;
        rest.remove_prefix(space + 1);
    }
    return out;
}

// The views from split point into bands, which stays alive for the whole decodeBands call.
Result<Decoded> decode(const std::string& bands) {
    const std::vector<std::string_view> w = split(bands);
    return decodeBands(w);
}

// One decoding case: value is a significand and a power of ten, so {47, 2} is 4700 ohms; tolerance
// is compared as the text decimalText prints; an empty reversed means the other end does not read
// as a part.
struct DecodeRow {
    std::string bands;
    Decimal value;                       // ohms
    std::optional<std::string> tolerance;  // percent
    std::optional<int> tcr;
    std::optional<Decimal> reversed;     // the value read from the other end
};

// The reversed value is the bands read backwards: "yellow violet red" turned round is red, violet,
// yellow, that is 27 × 10^4, so {27, 4}.
TEST(Bands, DecodeReadsEachBandCount) {
    const std::vector<DecodeRow> rows = {
        // The zero-ohm link.
        {"black", {0, 0}, std::nullopt, std::nullopt, std::nullopt},
        // Three bands: no tolerance band, ±20 %.
        {"yellow violet red", {47, 2}, "20", std::nullopt, Decimal{27, 4}},
        {"yellow violet red gold", {47, 2}, "5", std::nullopt, std::nullopt},
        {"brown black black red brown", {1, 4}, "1", std::nullopt, Decimal{12, 1}},
        {"brown black black red brown red", {1, 4}, "1", 50, std::nullopt},
        {"orange orange black brown violet black", {33, 2}, "0.1", 250, std::nullopt},
        // Under 10 ohms with gold, silver and pink multipliers.
        {"yellow violet gold gold", {47, -1}, "5", std::nullopt, std::nullopt},
        {"yellow violet silver gold", {47, -2}, "5", std::nullopt, std::nullopt},
        {"yellow violet pink gold", {47, -3}, "5", std::nullopt, std::nullopt},
        {"brown black gold silver", {1, 0}, "10", std::nullopt, std::nullopt},
        {"red red black gold brown", {22, 0}, "1", std::nullopt, std::nullopt},
        {"brown black black silver brown", {1, 0}, "1", std::nullopt, std::nullopt},
        {"brown black black pink brown", {1, -1}, "1", std::nullopt, std::nullopt},
        {"white white white white gray", {999, 9}, "0.01", std::nullopt, std::nullopt},
        // The 2016 tolerances: gray 0.01, orange 0.05, yellow 0.02.
        {"brown black black brown orange", {1, 3}, "0.05", std::nullopt, Decimal{31, 1}},
        {"brown black black brown yellow", {1, 3}, "0.02", std::nullopt, Decimal{41, 1}},
        // Reversed: both ends read as a part.
        {"brown black red red", {1, 3}, "2", std::nullopt, Decimal{22, 0}},
        {"red brown black brown", {21, 0}, "1", std::nullopt, Decimal{1, 2}},
        // A palindrome offers nothing from the other end.
        {"red black red", {2, 3}, "20", std::nullopt, std::nullopt},
        // Words: any case, grey, purple, IEC codes, Russian with or without ё.
        {"YELLOW Purple Red GOLD", {47, 2}, "5", std::nullopt, std::nullopt},
        {"ye vt rd gd", {47, 2}, "5", std::nullopt, std::nullopt},
        {"BN GY grey SR", {18, 8}, "10", std::nullopt, std::nullopt},
        {"жёлтый фиолетовый красный золотой", {47, 2}, "5", std::nullopt, std::nullopt},
        {"ЖЕЛТЫЙ ФИОЛЕТОВЫЙ КРАСНЫЙ ЗОЛОТИСТЫЙ", {47, 2}, "5", std::nullopt, std::nullopt},
        {"Зелёный синий Чёрный серебряный", {56, 0}, "10", std::nullopt, std::nullopt},
        {"коричневый белый голубой серебристый", {19, 6}, "10", std::nullopt, std::nullopt},
        {"серый черный розовый", {8, -2}, "20", std::nullopt, std::nullopt},
    };
    for (const DecodeRow& row : rows) {
        SCOPED_TRACE(row.bands);
        const Result<Decoded> d = decode(row.bands);
        // ASSERT rather than EXPECT, because the checks below dereference d.ok.
        ASSERT_TRUE(d.ok) << d.refusal.reason;
        EXPECT_EQ(d.ok->part.value, (Value{row.value, Unit::ohm}));
        EXPECT_EQ(d.ok->part.tolerancePercent.has_value(), row.tolerance.has_value());
        // Only the text is compared here; a mismatch in presence is already reported by the check
        // above.
        if (row.tolerance && d.ok->part.tolerancePercent) {
            EXPECT_EQ(decimalText(*d.ok->part.tolerancePercent), *row.tolerance);
        }
        EXPECT_EQ(d.ok->part.tcrPpmPerK, row.tcr);
        // ASSERT, because the next check dereferences reversed.
        ASSERT_EQ(d.ok->reversed.has_value(), row.reversed.has_value());
        if (row.reversed) {
            EXPECT_EQ(d.ok->reversed->value.amount, *row.reversed);
        }
    }
}

// Each row lists every E-series whose values contain the significand: "orange black red" reads 30,
// which only e24 holds, and 103 from "brown black orange" is in none, nor is the zero-ohm link.
TEST(Bands, DecodeNamesTheSeriesOfTheDigits) {
    struct Row {
        std::string bands;
        std::vector<Series> series;
    };
    using enum Series;
    const std::vector<Row> rows = {
        {"brown black red gold", {e3, e6, e12, e24, e48, e96, e192}},
        {"yellow violet red gold", {e3, e6, e12, e24, e192}},
        {"brown gray red gold", {e12, e24, e192}},
        {"orange black red gold", {e24}},
        {"yellow violet green red brown", {e96, e192}},
        {"brown black green red brown", {e48, e96, e192}},
        {"brown black red red brown", {e96, e192}},
        {"brown black yellow red brown", {e192}},
        {"brown black orange red brown", {}},
        {"black", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bands);
        const Result<Decoded> d = decode(row.bands);
        ASSERT_TRUE(d.ok) << d.refusal.reason;
        SeriesSet expected = 0;
        // Sets one bit per series at the enum's underlying value; the cast is needed because the
        // shift and the | promote to unsigned. An empty list leaves the mask at 0.
        for (const Series s : row.series) expected = static_cast<SeriesSet>(expected | 1U << static_cast<unsigned>(s));
        EXPECT_EQ(d.ok->series, expected);
    }
}

// Refusals must match the reason text exactly; usage is set only when the band count itself is
// wrong, not when a single band has a colour its position cannot take.
TEST(Bands, DecodeRefusesNamingTheBand) {
    struct Row {
        std::string bands;
        std::string reason;
        bool usage;
    };
    const std::vector<Row> rows = {
        {"black brown red gold", "band 1 (first digit) cannot be black", false},
        {"gold brown red gold", "band 1 (first digit) cannot be gold", false},
        {"brown gold red gold", "band 2 (second digit) cannot be gold", false},
        {"brown black pink red gold", "band 3 (third digit) cannot be pink", false},
        {"brown black black red pink", "band 5 (tolerance) cannot be pink", false},
        {"brown black red white", "band 4 (tolerance) cannot be white", false},
        {"brown black red black", "band 4 (tolerance) cannot be black", false},
        {"brown black black red brown white", "band 6 (temperature coefficient) cannot be white", false},
        {"brown black black red brown gold", "band 6 (temperature coefficient) cannot be gold", false},
        {"red", "band 1 cannot be red: a single band is black, a zero-ohm link", false},
        {"brown black mauve gold", "band 3: no colour is called 'mauve'", false},
        {"brown black", "a part has 1 band (a zero-ohm link) or 3 to 6 bands, not 2", true},
        {"brown black red red red red red", "a part has 1 band (a zero-ohm link) or 3 to 6 bands, not 7", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bands);
        const Result<Decoded> d = decode(row.bands);
        ASSERT_FALSE(d.ok);
        EXPECT_EQ(d.refusal.reason, row.reason);
        EXPECT_EQ(d.refusal.usage, row.usage);
    }
    // An empty word list is refused too; its reason is not checked.
    EXPECT_FALSE(decodeBands({}).ok);
}

// A word names a colour only when it is the whole name: a prefix, one letter
// more, a trailing NUL or a name that shares its first letters is none.
TEST(Bands, AWordNamesAColourOnlyWhole) {
    using namespace std::string_literals;
    // The s suffix keeps embedded NULs, so "red\0" is four characters and "\0" one; rows cover
    // upper and lower case, Cyrillic words cut short or with a letter too many, a trailing space,
    // long runs and a single non-ASCII byte.
    const std::vector<std::pair<std::string, std::optional<Band>>> rows = {
        {"RED", Band::red},
        {"Gy", Band::gray},
        {"ЗОЛОТИСТЫЙ", Band::gold},
        {"серебряный", Band::silver},
        {"СЕРЕБРИСТЫЙ", Band::silver},
        {"ЖЁЛТЫЙ", Band::yellow},
        {"re", std::nullopt},
        {"reds", std::nullopt},
        {"red\0"s, std::nullopt},
        {"\0"s, std::nullopt},
        {"", std::nullopt},
        {"bk ", std::nullopt},
        {"золотисты", std::nullopt},
        {"серебр", std::nullopt},
        {"серебристыйй", std::nullopt},
        {"blackblackblackblackblackblack", std::nullopt},
        {std::string(64, 'a'), std::nullopt},
        {"\xD0", std::nullopt},
    };
    for (const auto& [word, band] : rows) {
        SCOPED_TRACE(word);
        EXPECT_EQ(bandNamed(word), band);
    }
}

// Value faults, such as too many significant digits or a multiplier outside pink to white, are not
// usage faults; bad band counts, tolerances or coefficients in the request are. 4751 ohms is 4,751
// with four digits, and 0.001 ohms needs 10 × 10^-4, one step below pink.
TEST(Bands, EncodeRefusesWhatTheBandsCannotCarry) {
    struct Row {
        Value value;
        EncodeRequest request;
        std::string reason;
        bool usage;
    };
    const std::vector<Row> rows = {
        {{{475, 1}, Unit::ohm}, {}, "4,75 Ком has 3 significant digits; 4 bands carry 2", false},
        {{{4751, 0}, Unit::ohm}, {5, {}, {}}, "4,751 Ком has 4 significant digits; 5 bands carry 3", false},
        {{{1, -3}, Unit::ohm}, {}, "0,001 ом needs a multiplier of 10^-4; the bands carry 10^-3 (pink) to 10^9 (white)", false},
        {{{1, 11}, Unit::ohm}, {}, "100 Гом needs a multiplier of 10^10; the bands carry 10^-3 (pink) to 10^9 (white)", false},
        {{{0, 0}, Unit::ohm}, {}, "0 ohms is a zero-ohm link: one black band", false},
        {{{1, 3}, Unit::ohm}, {2, {}, {}}, "the bands are 3, 4, 5 or 6, not 2", true},
        {{{1, 3}, Unit::ohm}, {3, Decimal{5, 0}, {}}, "3 bands have no tolerance band: their tolerance is 20 %", true},
        {{{1, 3}, Unit::ohm}, {4, Decimal{3, 0}, {}}, "no band carries a tolerance of 3 %", true},
        {{{1, 3}, Unit::ohm}, {4, Decimal{2, 1}, {}}, "no band carries a tolerance of 20 %", true},
        {{{1, 3}, Unit::ohm}, {6, {}, std::int16_t{7}}, "no band carries a temperature coefficient of 7 ppm/K", true},
        {{{1, 3}, Unit::ohm}, {5, {}, std::int16_t{50}}, "only 6 bands carry a temperature coefficient", true},
    };
    // The reason is used as the trace because a Value has no text of its own here.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        const Result<Encoded> e = encodeBands(row.value, row.request);
        ASSERT_FALSE(e.ok);
        EXPECT_EQ(e.refusal.reason, row.reason);
        EXPECT_EQ(e.refusal.usage, row.usage);
    }
}

// 100 nF is 100 000 pF, that is 10 × 10^4: brown, black, yellow; the default request gives four
// bands with gold, 5 %.
TEST(Bands, CapacitorsAreCodedInPicofarads) {
    const Result<Encoded> e = encodeBands({{1, -7}, Unit::farad}, {});  // 100 nF
    ASSERT_TRUE(e.ok) << e.refusal.reason;
    // Copies the bands that used() yields into a vector so they can be compared as a whole.
    const std::vector<Band> bands(e.ok->used().begin(), e.ok->used().end());
    EXPECT_EQ(bands, (std::vector<Band>{Band::brown, Band::black, Band::yellow, Band::gold}));
}

// Every value 3, 4, 5 and 6 bands can carry, encoded and read back, against
// bands written by the code's own rule: the digits' colours, then the
// multiplier's, then tolerance and coefficient.
TEST(Bands, EveryCarriedValueEncodesAndDecodes) {
    // The tolerance text and coefficient expected for one way of finishing a part, with tail the
    // colours that carry them; tcr matters only for six bands.
    struct Extra {
        std::string tolerance;
        int tcr;
        std::vector<std::string> tail;  // the bands after the multiplier
    };
    struct Count {
        int bands;
        std::vector<Extra> extras;
    };
    // Three bands carry no tolerance band, yet decoding and encoding both report 20 %, so the one
    // case has an empty tail.
    const std::vector<Count> counts = {
        {3, {{"20", 0, {}}}},
        {4, {{"5", 0, {"gold"}}, {"10", 0, {"silver"}}, {"1", 0, {"brown"}}, {"0.05", 0, {"orange"}}}},
        {5, {{"1", 0, {"brown"}}, {"0.01", 0, {"gray"}}, {"0.25", 0, {"blue"}}}},
        {6, {{"1", 100, {"brown", "brown"}}, {"0.5", 250, {"green", "black"}}, {"2", 1, {"red", "gray"}}}},
    };
    // Counts every round trip; the total is 13 × (90 + 4 × 90 + 3 × 900 + 3 × 900) = 76050.
    int checked = 0;
    for (const Count& count : counts) {
        // Five and six bands carry three digits, three and four carry two.
        const int digits = count.bands >= 5 ? 3 : 2;
        // Significands run from 10 to 99 or 100 to 999, so the first digit is never black, which
        // band 1 refuses.
        const int low = digits == 2 ? 10 : 100, high = low * 10;
        for (const Extra& extra : count.extras) {
            EncodeRequest request;
            request.bands = count.bands;
            // A three-band request must leave tolerance unset, since one with a tolerance is
            // refused.
            if (count.bands > 3) request.tolerancePercent = parseDecimal(extra.tolerance);
            if (count.bands == 6) request.tcrPpmPerK = static_cast<std::int16_t>(extra.tcr);
            for (int significand = low; significand < high; ++significand) {
                // Thirteen multipliers, pink (10^-3) through white (10^9), the whole range the
                // bands carry.
                for (int exponent = -3; exponent <= 9; ++exponent) {
                    std::vector<std::string> expected;
                    const std::string digitText = std::to_string(significand);
                    for (const char c : digitText) expected.push_back(words[static_cast<std::size_t>(c - '0')]);
                    expected.push_back(multiplierWord(exponent));
                    expected.insert(expected.end(), extra.tail.begin(), extra.tail.end());

                    // Built through normalized so it matches the form decoding returns; both sides
                    // of the check at 277 then compare alike.
                    const Value value{normalized({significand, exponent}), Unit::ohm};
                    const Result<Encoded> e = encodeBands(value, request);
                    ASSERT_TRUE(e.ok) << significand << "e" << exponent << ": " << e.refusal.reason;
                    std::vector<std::string> got;
                    for (const Band b : e.ok->used()) got.emplace_back(bandName(b));
                    ASSERT_EQ(got, expected) << significand << "e" << exponent;
                    // The encoded tolerance is checked even for three bands, where it is the
                    // implied 20.
                    EXPECT_EQ(decimalText(e.ok->tolerancePercent), extra.tolerance);

                    std::string joined;
                    // Joins with single spaces and none before the first word, so split gives back
                    // exactly the expected words.
                    for (const std::string& w : expected) joined += (joined.empty() ? "" : " ") + w;
                    const Result<Decoded> d = decode(joined);
                    ASSERT_TRUE(d.ok) << joined << ": " << d.refusal.reason;
                    ASSERT_EQ(d.ok->part.value, value) << joined;
                    // Dereferenced without a check, because every band count here, three included,
                    // yields a tolerance.
                    EXPECT_EQ(decimalText(*d.ok->part.tolerancePercent), extra.tolerance);
                    // A coefficient is expected only from six bands; fewer must report none.
                    EXPECT_EQ(d.ok->part.tcrPpmPerK,
                              count.bands == 6 ? std::optional<std::int16_t>(static_cast<std::int16_t>(extra.tcr))
                                               : std::nullopt);
                    ++checked;
                }
            }
        }
    }
    // 90 two-digit and 900 three-digit significands, 13 multipliers each.
    EXPECT_EQ(checked, 13 * (90 * 1 + 90 * 4 + 900 * 3 + 900 * 3));
}

}  // namespace
}  // namespace ringcode

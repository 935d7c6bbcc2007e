// Written values and markings: every reading a text allows, per scheme.
#include "engine/ringcode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ringcode {
namespace {

// One reading expected of a text. The amount is a significand and a power of ten, so {47, 2} is 47
// × 10^2 = 4700.
struct Expected {
    Scheme scheme;
    Decimal amount;  // ohms or farads
};

// A text with its readings in the order they must come. Tolerance and voltage are given as
// decimalText strings, absent when the text has none.
struct Row {
    std::string text;
    std::vector<Expected> readings;
    std::optional<std::string> tolerance = std::nullopt;
    std::optional<std::string> voltage = std::nullopt;
};

// Reads each text as the given kind and requires success, printing the refusal otherwise. The
// readings must match in number and then one by one, by scheme, exact amount and the unit the kind
// implies. Tolerance and voltage are compared as text, or must both be absent.
void expectReadings(const std::vector<Row>& rows, Kind kind) {
    for (const Row& row : rows) {
        SCOPED_TRACE("'" + row.text + "'");
        const Result<Marking> m = readMarking(row.text, kind);
        ASSERT_TRUE(m.ok) << m.refusal.reason;
        // Stops here on a count mismatch, so the loop below never indexes past either list.
        ASSERT_EQ(m.ok->count, row.readings.size());
        for (std::size_t i = 0; i < row.readings.size(); ++i) {
            // Schemes are compared by name so that a failure prints readable text.
            EXPECT_EQ(schemeName(m.ok->readings[i].scheme), schemeName(row.readings[i].scheme));
            EXPECT_EQ(m.ok->readings[i].value.amount, row.readings[i].amount)
                << decimalText(m.ok->readings[i].value.amount);
            // The unit follows the kind alone: ohm for resistors, farad otherwise.
            EXPECT_EQ(m.ok->readings[i].value.unit, kind == Kind::resistor ? Unit::ohm : Unit::farad);
        }
        // Compared through decimalText, so "6,3 V" must come out as "6.3".
        EXPECT_EQ(m.ok->tolerancePercent ? std::optional(decimalText(*m.ok->tolerancePercent)) : std::nullopt,
                  row.tolerance);
        EXPECT_EQ(m.ok->voltage ? std::optional(decimalText(*m.ok->voltage)) : std::nullopt, row.voltage);
    }
}

using enum Scheme;

// When a text allows several readings they come in the order number, rkm, eia96, as with "10R". In
// the letter code the letter stands where the point goes and scales by its prefix: "4K7" is 4.7 ×
// 10^3 = {47, 2}. In the SMD codes the last digit counts zeros: "472" is 47 × 10^2.
TEST(Marking, ResistorReadings) {
    expectReadings(
        {
            // The letter code: the letter is the decimal point.
            {"4K7", {{rkm, {47, 2}}}},
            {"4k7", {{rkm, {47, 2}}}},
            {"R47", {{rkm, {47, -2}}}},
            {"4R7", {{rkm, {47, -1}}}},
            {"2r7", {{rkm, {27, -1}}}},
            {"0R22", {{rkm, {22, -2}}}},
            {"100R", {{number, {1, 2}}, {rkm, {1, 2}}}},
            {"1M5", {{rkm, {15, 5}}}},
            {"4M7", {{rkm, {47, 5}}}},
            {"2G2", {{rkm, {22, 8}}}},
            {"1T", {{rkm, {1, 12}}}},
            {"4L7", {{rkm, {47, -4}}}},
            // Lower-case m is milli, never mega.
            {"4m7", {{rkm, {47, -4}}}},
            {"47m", {{number, {47, -3}}, {rkm, {47, -3}}}},
            {"47M", {{number, {47, 6}}, {rkm, {47, 6}}}},
            // 10R is ten ohms first; as an EIA-96 code, 124 × 10^-2.
            {"10R", {{number, {1, 1}}, {rkm, {1, 1}}, {eia96, {124, -2}}}},
            // Written numbers, prefixes and units, one space each side.
            {"4.7k", {{number, {47, 2}}}},
            {"4,7 k", {{number, {47, 2}}}},
            {"1k ohm", {{number, {1, 3}}}},
            {"1 Ω", {{number, {1, 0}}}},
            {"1 kΩ", {{number, {1, 3}}}},
            {"2.2 ohms", {{number, {22, -1}}}},
            {"10 Ohms", {{number, {1, 1}}}},
            {"330Ohm", {{number, {33, 1}}}},
            {"0.47", {{number, {47, -2}}}},
            {".47", {{number, {47, -2}}}},
            {"1.5 MΩ", {{number, {15, 5}}}},
            {"10 µ", {{number, {1, -5}}}},
            // SMD codes: significant digits and a count of zeros.
            {"472", {{number, {472, 0}}, {smd3, {47, 2}}}},
            {"4702", {{number, {4702, 0}}, {smd4, {47, 3}}}},
            {"100", {{number, {1, 2}}, {smd3, {1, 1}}}},
            {"000", {{number, {0, 0}}, {smd3, {0, 0}}}},
            {"0000", {{number, {0, 0}}, {smd4, {0, 0}}}},
            {"0", {{number, {0, 0}}}},
            // Zeros after the last other digit are no significant digits.
            {"1000000000000000000000000", {{number, {1, 24}}}},
            {"4k700000000000000000000000", {{rkm, {47, 2}}}},
            {"0.000000000000000000001", {{number, {1, -21}}}},
            // EIA-96: the n-th value of E96 and a letter.
            {"01C", {{eia96, {1, 4}}}},
            {"01Z", {{eia96, {1, -1}}}},
            {"96F", {{eia96, {976, 5}}}},
            {"68x", {{eia96, {499, -1}}}},
            {"01R", {{number, {1, 0}}, {rkm, {1, 0}}, {eia96, {1, 0}}}},
            // Around the text, and after it tolerance and voltage.
            {"  4k7\t", {{rkm, {47, 2}}}},
            {"4k7\r", {{rkm, {47, 2}}}},
            {"18.7k±1%", {{number, {187, 2}}}, "1"},
            {"18.7k 1%", {{number, {187, 2}}}, "1"},
            {"4k7 +/-5%", {{rkm, {47, 2}}}, "5"},
            {"4k7/+-5 %", {{rkm, {47, 2}}}, "5"},
            {"4k7 ±0.1%", {{rkm, {47, 2}}}, "0.1"},
            {"1k 250V 1%", {{number, {1, 3}}, {rkm, {1, 3}}}, "1", "250"},
            {"1k 1% 6,3 V", {{number, {1, 3}}, {rkm, {1, 3}}}, "1", "6.3"},
        },
        Kind::resistor);
}

// A bare number is in picofarads, so "22" is 22 × 10^-12. In the three-digit code the third digit
// counts zeros: "104" is 10 × 10^4 pF = {1, -7}. A third digit of 8 or 9 divides instead: "158" is
// 15 × 10^-2 pF = {15, -14}, and "109" is 10 × 10^-1 pF = {1, -12}.
TEST(Marking, CapacitorReadings) {
    expectReadings(
        {
            {"4n7", {{rkm, {47, -10}}}},
            {"p47", {{rkm, {47, -14}}}},
            {"4u7", {{rkm, {47, -7}}}},
            {"4µ7", {{rkm, {47, -7}}}},
            {"4μ7", {{rkm, {47, -7}}}},
            {"2m2", {{rkm, {22, -4}}}},
            // A bare number is picofarads.
            {"22", {{number, {22, -12}}}},
            {"4.7", {{number, {47, -13}}}},
            {"100 nF", {{number, {1, -7}}}},
            {"100n", {{number, {1, -7}}, {rkm, {1, -7}}}},
            {"0.1uF", {{number, {1, -7}}}},
            {"1 F", {{number, {1, 0}}}},
            {"470 pF", {{number, {47, -11}}}},
            // The three-digit code in picofarads; 8 and 9 divide.
            {"104", {{number, {104, -12}}, {code, {1, -7}}}},
            {"470", {{number, {47, -11}}, {code, {47, -12}}}},
            {"109", {{number, {109, -12}}, {code, {1, -12}}}},
            {"158", {{number, {158, -12}}, {code, {15, -14}}}},
            {"10uF/35V", {{number, {1, -5}}}, std::nullopt, "35"},
            {"100n 50V 10%", {{number, {1, -7}}, {rkm, {1, -7}}}, "10", "50"},
            {"220µF 16 V ±20%", {{number, {22, -5}}}, "20", "16"},
        },
        Kind::capacitor);
}

// Reasons must match exactly. Positions count from 1 and by character, not byte, so 'з' is at 1
// and the space in "4k7 €" at 4. Bytes that form no character are named in hex. The 19th
// significant digit is refused, as the limit is 18. Empty or blank text gives "no value given",
// and a marking of the other kind adds a hint after a semicolon.
TEST(Marking, RefusalsNameTheCharacter) {
    struct Refused {
        std::string text;
        Kind kind;
        std::string reason;
    };
    const std::vector<Refused> rows = {
        {"4 7", Kind::resistor, "cannot read '4 7': unexpected '7' at character 3"},
        {"4x7", Kind::resistor, "cannot read '4x7': unexpected 'x' at character 2"},
        {"DNP", Kind::resistor, "cannot read 'DNP': unexpected 'D' at character 1"},
        {"1nF/C0G", Kind::capacitor, "cannot read '1nF/C0G': unexpected '/' at character 4"},
        {"4k7  ohm", Kind::resistor, "cannot read '4k7  ohm': unexpected ' ' at character 4"},
        {"4.7.1k", Kind::resistor, "cannot read '4.7.1k': unexpected '.' at character 4"},
        {"1%", Kind::resistor, "cannot read '1%': unexpected '%' at character 2"},
        {"R", Kind::resistor, "cannot read 'R': it ends too early"},
        {"97A", Kind::resistor, "cannot read '97A': unexpected 'A' at character 3"},
        {"00A", Kind::resistor, "cannot read '00A': unexpected 'A' at character 3"},
        {"зеленый", Kind::resistor, "cannot read 'зеленый': unexpected 'з' at character 1"},
        {"4k7 €", Kind::resistor, "cannot read '4k7 €': unexpected ' ' at character 4"},
        {"1k\xff", Kind::resistor, "cannot read '1k\xff': unexpected byte 0xFF at character 3"},
        // A sequence broken off is named by all its bytes.
        {"1k\xE2\x82", Kind::resistor, "cannot read '1k\xE2\x82': unexpected bytes 0xE2 0x82 at character 3"},
        {"1\xF0\x9F\x98k", Kind::resistor,
         "cannot read '1\xF0\x9F\x98k': unexpected bytes 0xF0 0x9F 0x98 at character 2"},
        {"1234567890123456789", Kind::resistor,
         "cannot read '1234567890123456789': unexpected '9' at character 19 (more significant digits "
         "than 18)"},
        {"", Kind::resistor, "no value given"},
        {" \r", Kind::resistor, "no value given"},
        // The other kind's marking is pointed out.
        {"100nF", Kind::resistor,
         "cannot read '100nF': unexpected 'F' at character 5; a capacitor's value? (--capacitor)"},
        {"4k7", Kind::capacitor,
         "cannot read '4k7': unexpected '7' at character 3; a resistor's value? (no --capacitor)"},
    };
    // Each text must be refused, and with exactly this reason.
    for (const Refused& row : rows) {
        SCOPED_TRACE("'" + row.text + "'");
        const Result<Marking> m = readMarking(row.text, row.kind);
        ASSERT_FALSE(m.ok);
        EXPECT_EQ(m.refusal.reason, row.reason);
    }
}

// The prefix is chosen so the number shows without trailing zeros, with a comma as the decimal
// point: {105, 4} is 1050000, shown "1,05 Мом". Past the largest prefix the number grows instead,
// so {1, 15} shows "1000 Том". Below the smallest it shows a fraction, as in "0,47 Пф". Farad
// prefixes from n upwards are shown in Latin letters.
TEST(Marking, ValueTextsAreTheWindowsUnits) {
    struct Shown {
        Value value;
        std::string text;
    };
    const std::vector<Shown> rows = {
        {{{47, 2}, Unit::ohm}, "4,7 Ком"},
        {{{47, -2}, Unit::ohm}, "0,47 ом"},
        {{{47, -4}, Unit::ohm}, "0,0047 ом"},
        {{{0, 0}, Unit::ohm}, "0 ом"},
        {{{999, 0}, Unit::ohm}, "999 ом"},
        {{{1, 3}, Unit::ohm}, "1 Ком"},
        {{{105, 4}, Unit::ohm}, "1,05 Мом"},
        {{{999, 9}, Unit::ohm}, "999 Гом"},
        {{{1, 15}, Unit::ohm}, "1000 Том"},
        {{{47, -11}, Unit::farad}, "470 Пф"},
        {{{1, -7}, Unit::farad}, "100 nF"},
        {{{47, -7}, Unit::farad}, "4,7 µF"},
        {{{1, -3}, Unit::farad}, "1 mF"},
        {{{15, -1}, Unit::farad}, "1,5 F"},
        {{{47, -14}, Unit::farad}, "0,47 Пф"},
    };
    // Each value's text must match exactly, and the expected text is printed on a failure.
    for (const Shown& row : rows) EXPECT_EQ(valueText(row.value), row.text) << row.text;
}

}  // namespace
}  // namespace ringcode

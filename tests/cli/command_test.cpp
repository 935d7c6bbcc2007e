// The command layer in-process: the same run() the executable calls, with its
// input and output in memory, for what needs many runs or a closer look.
#include "cli/command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace ringcode::cli {
namespace {

// Forwards to the command layer's run with the arguments viewed as a span over this vector, so
// each test can pass a braced list of literals and, if it needs one, standard input as a string.
Outcome run(std::vector<std::string_view> args, std::string_view input = {}) {
    return ::ringcode::cli::run(std::span<const std::string_view>(args), input);
}

// Splits the output at each newline and parses each piece as one JSON document; a piece that is
// not JSON throws and fails the test.
std::vector<nlohmann::json> jsonLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::size_t start = 0;
    // end is found in the condition, and start then moves one past that newline, so no piece holds
    // a newline.
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(nlohmann::json::parse(out.substr(start, end - start)));
    // Text after the last newline is never parsed: for "{}\n{}" start stops at 3, not 5, and this
    // check reports it.
    EXPECT_EQ(start, out.size()) << "the last line has no newline";
    return lines;
}

// An exact value: integers, no trailing zero digit, the unit named.
void expectExactValue(const nlohmann::json& value, std::string_view unit) {
    // ASSERT leaves this helper at once, so the lookups below only ever run on an object.
    ASSERT_TRUE(value.is_object()) << value;
    EXPECT_EQ(value.size(), 3U) << value;
    ASSERT_TRUE(value["significand"].is_number_integer()) << value;
    EXPECT_TRUE(value["exponent"].is_number_integer()) << value;
    EXPECT_EQ(value["unit"], unit);
    const auto s = value["significand"].get<std::int64_t>();
    // Zero must come with exponent 0, and any other significand must have its trailing zeros moved
    // into the exponent: 470 Ω as 47 with exponent 1, never 470 with 0.
    if (s == 0) EXPECT_EQ(value["exponent"], 0);
    else EXPECT_NE(s % 10, 0) << value;
}

TEST(CommandLayer, JsonFieldsOfEveryCommand) {
    // Lines of six, four and one band, so the fields are checked on each band count; the last line
    // is a lone black band.
    const std::string input = "brown black black red brown red\nbrown black red red\nblack\n";
    for (const nlohmann::json& line : jsonLines(run({"decode", "--format", "json", "-"}, input).out)) {
        SCOPED_TRACE(line.dump());
        expectExactValue(line["value"], "Ω");
        EXPECT_TRUE(line["tolerance_percent"].is_string() || line["tolerance_percent"].is_null());
        EXPECT_TRUE(line["tcr_ppm_per_k"].is_number_integer() || line["tcr_ppm_per_k"].is_null());
        EXPECT_TRUE(line["series"].is_array());
        // reversed is null or an object, and only an object is checked further.
        if (!line["reversed"].is_null()) {
            expectExactValue(line["reversed"]["value"], "Ω");
            EXPECT_TRUE(line["reversed"]["tolerance_percent"].is_string());
        }
    }

    const auto value = jsonLines(run({"value", "--format", "json", "100n 50V 10%", "--capacitor"}).out);
    ASSERT_EQ(value.size(), 1U);
    ASSERT_EQ(value[0]["readings"].size(), 2U);
    for (const nlohmann::json& reading : value[0]["readings"]) {
        expectExactValue(reading["value"], "F");
        EXPECT_EQ(reading["tolerance_percent"], "10");
        EXPECT_EQ(reading["voltage_v"], "50");
    }
    EXPECT_EQ(value[0]["readings"][0]["scheme"], "number");
    EXPECT_EQ(value[0]["readings"][1]["scheme"], "rkm");

    // A six-band answer carries the tolerance as text and the TCR as an integer.
    const auto encode = jsonLines(run({"encode", "--bands", "6", "--format", "json", "0.1"}).out);
    ASSERT_EQ(encode.size(), 1U);
    expectExactValue(encode[0]["value"], "Ω");
    EXPECT_EQ(encode[0]["bands"], nlohmann::json({"brown", "black", "black", "pink", "brown", "brown"}));
    EXPECT_EQ(encode[0]["tolerance_percent"], "1");
    EXPECT_EQ(encode[0]["tcr_ppm_per_k"], 100);

    // The comma is taken as the decimal point; with no --series the answer names E24.
    const auto nearest = jsonLines(run({"nearest", "--format", "json", "1,05"}).out);
    ASSERT_EQ(nearest.size(), 1U);
    for (const char* field : {"value", "nearest", "below", "above"}) expectExactValue(nearest[0][field], "Ω");
    EXPECT_EQ(nearest[0]["series"], "E24");

    // The series holds one decade as integers, the first being 100.
    const auto series = jsonLines(run({"series", "--format", "json", "E48"}).out);
    ASSERT_EQ(series.size(), 1U);
    EXPECT_EQ(series[0]["tolerance_percent"], "2");
    EXPECT_EQ(series[0]["values"].size(), 48U);
    EXPECT_EQ(series[0]["values"][0], 100);
}

// A batch of every marking of two E96 decades and a bad line after each: the
// answers come in order, one a line.
TEST(CommandLayer, BatchAnswersInOrder) {
    std::string input;
    std::vector<std::string> expected;
    const std::vector<std::string> letters = {"Z", "Y", "R", "X", "S", "A", "B", "H", "C", "D", "E", "F"};
    // 96 codes times 12 letters give 1152 markings; each is followed by the same text plus "!",
    // which must be refused.
    for (int code = 1; code <= 96; ++code) {
        for (const std::string& letter : letters) {
            // Codes below 10 get a leading zero: 7 becomes "07".
            const std::string text = (code < 10 ? "0" : "") + std::to_string(code) + letter;
            input += text + "\n" + text + "!\n";
        }
    }
    const Outcome outcome = run({"value", "--format", "json", "-"}, input);
    // One refused line makes the status of the whole batch refused, yet each error goes to out as
    // its own line, so err stays empty.
    EXPECT_EQ(outcome.status, refused);
    EXPECT_EQ(outcome.err, "");
    const auto lines = jsonLines(outcome.out);
    // 96 × 12 × 2 = 2304 lines, one answer for each input line.
    ASSERT_EQ(lines.size(), 96U * letters.size() * 2);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        // Only the last reading must be eia96; other schemes may come before it.
        EXPECT_EQ(lines[i]["readings"].back()["scheme"], "eia96") << lines[i];
        EXPECT_EQ(lines[i + 1]["input"], lines[i]["input"].get<std::string>() + "!");
        EXPECT_TRUE(lines[i + 1]["error"].is_string());
    }
}

TEST(CommandLayer, JsonStaysValidWhateverTheInput) {
    // Three lines: one with a 0xFF byte, a lone 0xC3, and one of a quote, a backslash, a tab and
    // 0x01.
    const std::string input = "4k7\xff\n\xc3\n\"\\\t\x01\n";
    const Outcome outcome = run({"value", "--format", "json", "-"}, input);
    EXPECT_EQ(outcome.status, refused);
    const auto lines = jsonLines(outcome.out);
    ASSERT_EQ(lines.size(), 3U);
    for (const auto& line : lines) EXPECT_TRUE(line["error"].is_string()) << line;
    // The third input comes back unchanged once parsed, so quote, backslash, tab and control byte
    // survive the escaping.
    EXPECT_EQ(lines[2]["input"], "\"\\\t\x01");
}

// A batch line holds at most 4096 bytes, its end ("\n" or "\r\n") not
// counted: a longer one answers with an error naming it, and the lines
// after it are read as ever.
TEST(CommandLayer, ALineLongerThanTheLimitIsRefusedAndTheRestRead) {
    constexpr std::size_t limit = 4096;
    struct Case {
        std::size_t length;
        std::string_view end;
        bool read;
    };
    for (const Case& c : {Case{limit, "\n", true}, Case{limit, "\r\n", true}, Case{limit + 1, "\n", false},
                          Case{limit + 1, "\r\n", false}, Case{limit, "", true}, Case{limit + 1, "", false},
                          Case{limit * 100, "\n", false}}) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes, then " + testing::PrintToString(std::string(c.end)));
        // 4R7, padded with the spaces `value` ignores to the length.
        const std::string input = "100R\n" + std::string(c.length - 3, ' ') + "4R7" + std::string(c.end) +
                                  (c.end.empty() ? "" : "4R7\n");
        const Outcome outcome = run({"value", "-"}, input);
        EXPECT_EQ(outcome.status, c.read ? ok : refused);
        EXPECT_EQ(outcome.out, "number: 100 ом; rkm: 100 ом\n" +
                                   std::string(c.read ? "rkm: 4,7 ом\n" : "error: line 2 is longer than 4096 bytes\n") +
                                   (c.end.empty() ? "" : "rkm: 4,7 ом\n"));
        EXPECT_EQ(outcome.err, "");
    }
}

TEST(CommandLayer, ABatchLineWithTheWrongBandCountIsRefusedNotAUsageError) {
    // The empty third line counts as 0 bands; each wrong count is answered in out with the refused
    // status, not as a usage error.
    const Outcome outcome = run({"decode", "-"}, "brown black\nbrown black red red red red red\n\n");
    EXPECT_EQ(outcome.status, refused);
    EXPECT_EQ(outcome.out,
              "error: a part has 1 band (a zero-ohm link) or 3 to 6 bands, not 2\n"
              "error: a part has 1 band (a zero-ohm link) or 3 to 6 bands, not 7\n"
              "error: a part has 1 band (a zero-ohm link) or 3 to 6 bands, not 0\n");
}

TEST(CommandLayer, EachCommandHasItsOwnHelp) {
    for (const std::string_view command : {"read", "find", "decode", "value", "encode", "nearest", "series"}) {
        SCOPED_TRACE(command);
        // Help goes to out with status ok and names the command after "ringcode ".
        const Outcome outcome = run({command, "--help"});
        EXPECT_EQ(outcome.status, ok);
        EXPECT_NE(outcome.out.find("ringcode " + std::string(command)), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.err, "");
    }
}

TEST(CommandLayer, TextsAfterTheCommandAreOneValue) {
    EXPECT_EQ(run({"value", "4.7", "k"}).out, "number: 4,7 Ком\n");
    EXPECT_EQ(run({"encode", "1k", "ohm", "1%"}).out, "brown black red brown; 1 Ком ±1 %\n");
    // The separate texts "4" and "7" are refused rather than read as 47.
    EXPECT_EQ(run({"value", "4", "7"}).status, refused);
}

}  // namespace
}  // namespace ringcode::cli

// The ringcode executable run as a user runs it: arguments in, exact output
// and exit status out.
#include "tests/support/program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#ifndef RINGCODE_EXE
#error "RINGCODE_EXE must name the ringcode executable"
#endif

namespace {

using Result = velbrin::testing::ProgramRun;

// Runs ringcode with the arguments and the input on its standard input;
// stdout goes to stdoutPath when one is given.
Result ringcode(const std::vector<std::string>& args, const char* stdoutPath = nullptr,
                const std::string& input = {}) {
    // RINGCODE_EXE is defined by the build as the executable's path.
    return velbrin::testing::runProgram(RINGCODE_EXE, args, input, stdoutPath);
}

// The usage is taken from the program itself, so the usage-error test compares against whatever
// --help prints.
std::string usage() { return ringcode({"--help"}).out; }

// The exact refusal each rejected find value writes to standard error; in a batch the same text
// follows "error: " on standard output.
const std::string refusal = "ringcode: Величина компонента - целое число от 1 до 999М\n";

// A run and all it should give: exit status, standard output and error.
struct Expected {
    std::vector<std::string> args;
    int status;
    std::string out, err;
};

// SCOPED_TRACE adds each row's arguments to any failure, so the failing row can be found.
void expectRuns(const std::vector<Expected>& rows) {
    for (const Expected& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.args));
        const Result run = ringcode(row.args);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.err, row.err);
    }
}

// Three rings give two digits and a multiplier: yellow violet red is 47 × 100 = 4700, and silver
// as multiplier gives 0.47. Four rings give three digits: brown black green brown is 105 × 10 =
// 1050. A capacitor reads in picofarads: brown black yellow is 10 × 10⁴ pF, shown as 100 nF.
TEST(RingcodeCommand, ReadPrintsTheValue) {
    expectRuns({
        {{"read", "yellow", "violet", "red"}, 0, "4,7 Ком\n", ""},
        {{"read", "yellow", "violet", "silver"}, 0, "0,47 ом\n", ""},
        {{"read", "brown", "black", "green", "brown"}, 0, "1,05 Ком\n", ""},
        {{"read", "brown", "black", "black", "yellow"}, 0, "1 Мом\n", ""},
        {{"read", "--capacitor", "brown", "black", "yellow"}, 0, "100 nF\n", ""},
        {{"read", "brown", "black", "green", "silver", "--capacitor"}, 0, "1,05 Пф\n", ""},
        {{"read", "--capacitor", "brown", "black", "green"}, 0, "1 µF\n", ""},
        // Any letter case, and grey for gray.
        {{"read", "YELLOW", "Violet", "GOLD"}, 0, "4,7 ом\n", ""},
        {{"read", "brown", "Grey", "red"}, 0, "1,8 Ком\n", ""},
        {{"read", "--", "white", "white", "white", "blue"}, 0, "999 Мом\n", ""},
    });
}

// The refused colours depend on each ring's role: black as a first digit, and silver as a digit.
// In a three-ring part, ring 3 is the multiplier. grey is reported as gray.
TEST(RingcodeCommand, ReadRefusesAColourItsRingCannotTake) {
    expectRuns({
        {{"read", "black", "brown", "red"}, 1, "", "ringcode: ring 1 cannot be black\n"},
        {{"read", "brown", "gold", "red"}, 1, "", "ringcode: ring 2 cannot be gold\n"},
        {{"read", "brown", "black", "grey"}, 1, "", "ringcode: ring 3 cannot be gray\n"},
        {{"read", "brown", "black", "white"}, 1, "", "ringcode: ring 3 cannot be white\n"},
        {{"read", "brown", "black", "silver", "red"}, 1, "", "ringcode: ring 3 cannot be silver\n"},
        {{"read", "brown", "black", "black", "violet"}, 1, "", "ringcode: ring 4 cannot be violet\n"},
    });
}

// Each line holds the number, the rings and the value they read back as. With the default four
// rings two digits are kept, so 4750 reads back as 4,8; five rings keep three digits. The
// multiplier option scales the number first, so kohm turns 999 into 999000. As a capacitor in
// picofarads, 47000 pF is 47 nF.
TEST(RingcodeCommand, FindPrintsCaptionRingsAndReadBack) {
    expectRuns({
        {{"find", "--rings", "4", "4750"}, 0, "4750\tyellow gray red brown\t4,8 Ком\n", ""},
        {{"find", "4750"}, 0, "4750\tyellow gray red brown\t4,8 Ком\n", ""},
        {{"find", "--rings", "5", "4750"}, 0, "4750\tyellow violet green brown\t4,75 Ком\n", ""},
        {{"find", "--rings=5", "--no-round", "4701"}, 0, "4701\tyellow violet brown brown\t4,71 Ком\n", ""},
        {{"find", "--rings", "5", "4701"}, 0, "4701\tyellow violet black brown\t4,7 Ком\n", ""},
        {{"find", "--multiplier", "kohm", "999"}, 0, "999000\tbrown black green orange\t1 Мом\n", ""},
        {{"find", "--multiplier=mohm", "990"}, 0, "990000000\twhite white violet blue\t990 Мом\n", ""},
        {{"find", "5"}, 0, "5\tgreen black gold silver\t5 ом\n", ""},
        {{"find", "--rings", "5", "5"}, 0, "5\tgreen black black silver\t5 ом\n", ""},
        {{"find", "--capacitor", "--multiplier", "kohm", "47"}, 0,
         "47000\tyellow violet orange red\t47 nF\n", ""},
        // The text as given: leading spaces, hex, and '--' before a dash.
        {{"find", "   47"}, 0, "47\tyellow violet black gold\t47 ом\n", ""},
        {{"find", "$2F"}, 0, "47\tyellow violet black gold\t47 ом\n", ""},
        {{"find", "--", "+0047"}, 0, "47\tyellow violet black gold\t47 ом\n", ""},
    });
}

// A single "-" reads the numbers from standard input, as every command that
// takes one item reads its items; a refused line answers on its own line.
TEST(RingcodeCommand, FindReadsStandardInputForADash) {
    const Result run = ringcode({"find", "--rings", "5", "-"}, nullptr, "4750\n0\n$2F\n");
    // Status 1 because one line was refused, yet every line is answered in order, the refusal on
    // standard output with nothing on standard error.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "4750\tyellow violet green brown\t4,75 Ком\n"
                       "error: Величина компонента - целое число от 1 до 999М\n"
                       "47\tyellow violet black gold\t47 ом\n");
    EXPECT_EQ(run.err, "");
}

// Each row exits 1 with the refusal alone. The rows cover negatives, zero, the empty string,
// trailing space, a leading tab (unlike leading spaces), a decimal comma, the 0x prefix, and
// values past 990000000 once multiplied: 990001 kohm and 991 mohm both exceed it.
TEST(RingcodeCommand, FindRefusesWhatTheEntryFieldRefuses) {
    const std::vector<std::vector<std::string>> rows = {
        {"find", "--", "-5"},
        {"find", "--", "-2147483648"},
        {"find", "0"},
        {"find", ""},
        {"find", "47 "},
        {"find", "\t47"},
        {"find", "4,7"},
        {"find", "0x2F"},
        {"find", "990000001"},
        {"find", "--multiplier", "kohm", "990001"},
        {"find", "--multiplier", "mohm", "991"},
        {"find", "$FFFFFFFF"},
    };
    for (const std::vector<std::string>& args : rows) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Result run = ringcode(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, refusal);
    }
}

// Usage errors exit 2, unlike refused values, which exit 1. "-5" without "--" is read as an option
// and so is a usage error here.
TEST(RingcodeCommand, UsageErrorsGiveAReasonAndTheUsage) {
    const std::string help = usage();
    ASSERT_NE(help, "");
    const std::vector<std::vector<std::string>> rows = {
        {},
        {"decode"},
        {"read", "brown", "black"},
        {"read", "brown", "black", "red", "red", "red"},
        {"read", "pink", "black", "red"},
        {"read", "--resistor", "brown", "black", "red"},
        {"find"},
        {"find", "1", "2"},
        {"find", "-5"},
        {"find", "--rings", "6", "47"},
        {"find", "--rings"},
        {"find", "--multiplier", "gohm", "47"},
        {"find", "--round", "47"},
        {"--verbose"},
        {"decode", "brown", "black"},
        {"decode", "--format", "xml", "black"},
        // Nothing joined: the next argument is no value of the option's.
        {"decode", "--format=", "json", "brown", "black", "red"},
        {"value"},
        {"value", "--bands", "4", "4k7"},
        {"encode", "--bands", "7", "4k7"},
        {"encode", "--tolerance", "3", "4k7"},
        {"encode", "--tcr", "50", "4k7"},
        {"encode", "--bands", "3", "--tolerance", "5", "4k7"},
        {"nearest", "--series", "E5", "4k7"},
        {"series"},
    };
    for (const std::vector<std::string>& args : rows) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Result run = ringcode(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // One line of reason, then the usage.
        const std::size_t endOfReason = run.err.find('\n');
        ASSERT_NE(endOfReason, std::string::npos);
        EXPECT_EQ(run.err.rfind("ringcode: ", 0), 0U) << run.err;
        EXPECT_EQ(run.err.substr(endOfReason + 1), help);
    }
}

TEST(RingcodeCommand, HelpAndVersion) {
    const Result help = ringcode({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: ringcode read [--capacitor] COLOUR COLOUR COLOUR [COLOUR]\n", 0),
              0U)
        << help.out;
    EXPECT_NE(help.out.find("ringcode find [--rings 4|5]"), std::string::npos);

    const Result version = ringcode({"--version"});
    EXPECT_EQ(version.status, 0);
    // RINGCODE_VERSION comes from the build, as RINGCODE_EXE does.
    EXPECT_EQ(version.out, "ringcode " RINGCODE_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST(RingcodeCommand, AFailedWriteIsNoSuccess) {
    // Every write to /dev/full fails with ENOSPC, so each command must end with a nonzero status
    // and a message.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"--version"}, {"find", "4750"},
          {"read", "yellow", "violet", "red"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Result run = ringcode(args, "/dev/full");
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err, "");
    }
}

// A batch whose output has nowhere to go (a full disk, a closed standard
// output) ends at its first failed write, as cat does, and says so once: it
// does not read on to the end of its input.
TEST(RingcodeCommand, ABatchEndsAtItsFirstFailedWrite) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    // mkdtemp replaces the Xs with a fresh name and creates the folder.
    char dir[] = "/tmp/velbrin-batch-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const struct {
        std::vector<std::string> args;
        std::string line;
    } commands[] = {{{"value", "-"}, "4k7\n"}, {{"decode", "--format", "json", "-"}, "yellow violet red\n"}};
    const struct {
        const char* out;
        int error;
    } outputs[] = {{"/dev/full", ENOSPC}, {nullptr, EBADF}};
    for (const auto& command : commands) {
        const std::string input = std::string(dir) + "/lines";
        {
            std::ofstream out(input);
            for (int i = 0; i < 200'000; ++i) out << command.line;
        }
        // 200,000 lines of 4 bytes make 800,000 bytes for value, and 18-byte lines make 3,600,000
        // for decode; less than a quarter may be read before the program stops.
        const off_t size = static_cast<off_t>(200'000 * command.line.size());
        for (const auto& output : outputs) {
            SCOPED_TRACE(::testing::PrintToString(command.args) + (output.out ? " to /dev/full" : " closed"));
            const velbrin::testing::PartlyRead run = velbrin::testing::runWithOutputGone(RINGCODE_EXE, command.args, input, output.out);
            EXPECT_EQ(run.run.status, 1);
            EXPECT_EQ(run.run.err, "ringcode: cannot write the output: " + std::string(std::strerror(output.error)) + "\n");
            // readTo is how far into the input runWithOutputGone found the program had read.
            EXPECT_GE(run.readTo, 0);
            EXPECT_LT(run.readTo, size / 4);
        }
        unlink(input.c_str());
    }
    rmdir(dir);
}

// The commands for parts, one of each in every format, with the fields in
// the order scripts read them.
TEST(RingcodeParts, EachCommandInEachFormat) {
    const std::vector<std::string> bands{"yellow", "violet", "red", "gold"};
    // Appends the band colours to the command's arguments.
    auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The tsv row holds the value in ohms, the unit, the tolerance, an empty TCR field, the series
    // and two empty trailing fields. red red black brown also reads reversed: brown black red red
    // is 10 × 100 = 1000 at 2 %. Three bands default to 20 %.
    expectRuns({
        {with({"decode"}, bands), 0, "4,7 Ком ±5 %; series E3 E6 E12 E24 E192\n", ""},
        {with({"decode", "--format", "tsv"}, bands), 0, "4700\tΩ\t5\t\tE3 E6 E12 E24 E192\t\t\n", ""},
        {with({"decode", "--format=json"}, bands), 0,
         R"({"input":"yellow violet red gold","value":{"significand":47,"exponent":2,"unit":"Ω"},)"
         R"("tolerance_percent":"5","tcr_ppm_per_k":null,"series":["E3","E6","E12","E24","E192"],)"
         R"("reversed":null})" "\n",
         ""},
        {{"decode", "brown", "black", "black", "red", "brown", "red"}, 0,
         "10 Ком ±1 % 50 ppm/K; series E3 E6 E12 E24 E48 E96 E192\n", ""},
        {{"decode", "red", "red", "black", "brown"}, 0, "22 ом ±1 %; series E3 E6 E12 E24; reversed 1 Ком ±2 %\n",
         ""},
        {{"decode", "black"}, 0, "0 ом (zero-ohm link)\n", ""},
        {{"value", "472"}, 0, "number: 472 ом; smd3: 4,7 Ком\n", ""},
        {{"value", "--format", "tsv", "18.7k±1%"}, 0, "Ω\t1\t\tnumber\t18700\n", ""},
        {{"value", "--capacitor", "--format", "json", "10uF/35V"}, 0,
         R"({"input":"10uF/35V","readings":[{"scheme":"number","value":{"significand":1,"exponent":-5,)"
         R"("unit":"F"},"voltage_v":"35"}]})" "\n",
         ""},
        {{"encode", "4k7"}, 0, "yellow violet red gold; 4,7 Ком ±5 %\n", ""},
        {{"encode", "--bands", "6", "--tcr", "50", "--format", "tsv", "4k75"}, 0,
         "yellow violet green brown brown red\t4750\tΩ\t1\t50\n", ""},
        {{"encode", "--bands", "3", "--format", "json", "R47"}, 0,
         R"({"input":"R47","value":{"significand":47,"exponent":-2,"unit":"Ω"},)"
         R"("bands":["yellow","violet","silver"],"tolerance_percent":"20","tcr_ppm_per_k":null})" "\n",
         ""},
        {{"nearest", "4k8"}, 0, "E24: 4,7 Ком (below 4,7 Ком, above 5,1 Ком)\n", ""},
        {{"nearest", "--series", "E96", "--format", "tsv", "4k8"}, 0, "4750\t4750\t4870\tΩ\tE96\n", ""},
        {{"nearest", "--capacitor", "--series", "e6", "--format", "json", "5n"}, 0,
         R"({"input":"5n","value":{"significand":5,"exponent":-9,"unit":"F"},"series":"E6",)"
         R"("nearest":{"significand":47,"exponent":-10,"unit":"F"},)"
         R"("below":{"significand":47,"exponent":-10,"unit":"F"},)"
         R"("above":{"significand":68,"exponent":-10,"unit":"F"}})" "\n",
         ""},
        {{"series", "E12"}, 0, "E12 ±10 %: 10 12 15 18 22 27 33 39 47 56 68 82\n", ""},
        {{"series", "--format", "tsv", "E6"}, 0, "E6\t20\t10 15 22 33 47 68\n", ""},
        {{"series", "--format", "json", "E3"}, 0,
         R"({"input":"E3","series":"E3","tolerance_percent":"40","values":[10,22,47]})" "\n", ""},
    });
}

TEST(RingcodeParts, RefusalsNameWhatIsWrong) {
    // Refusals exit 1 and name the band by its position and role, or the character where reading
    // stopped.
    expectRuns({
        {{"decode", "black", "brown", "red", "gold"}, 1, "",
         "ringcode: band 1 (first digit) cannot be black\n"},
        {{"decode", "brown", "black", "red", "pink"}, 1, "", "ringcode: band 4 (tolerance) cannot be pink\n"},
        {{"decode", "brown", "black", "taupe", "gold"}, 1, "",
         "ringcode: band 3: no colour is called 'taupe'\n"},
        {{"value", "4 7"}, 1, "", "ringcode: cannot read '4 7': unexpected '7' at character 3\n"},
        {{"value", "1nF/C0G", "--capacitor"}, 1, "",
         "ringcode: cannot read '1nF/C0G': unexpected '/' at character 4\n"},
        {{"encode", "4k75"}, 1, "", "ringcode: 4,75 Ком has 3 significant digits; 4 bands carry 2\n"},
        {{"nearest", "0"}, 1, "", "ringcode: 0 has no nearest preferred value\n"},
        {{"series", "E5"}, 1, "", "ringcode: no series is called 'E5': E3, E6, E12, E24, E48, E96 or E192\n"},
    });
}

// Each line answered on its own line, in order; a bad line in the middle
// answers with its error and the rest still run; the status tells of it.
// The stock list and the batch cannot share standard input: the list
// would take the batch's lines.
TEST(RingcodeParts, AStockListAndABatchCannotBothReadStandardInput) {
    for (const std::string command : {"combine", "divide"}) {
        SCOPED_TRACE(command);
        // /dev/stdin as the stock file clashes with "-" as the batch, so this is a usage error
        // with status 2.
        const Result run = ringcode({command, "--stock", "/dev/stdin", "-"}, nullptr, "1k\n2k\n");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("cannot both be read from standard input"), std::string::npos) << run.err;
    }
    // Alone, the stock list reads both lines: with 1k and 2k, 2k + 1k gives the 3k asked for.
    const Result alone = ringcode({"combine", "--stock", "/dev/stdin", "--parts", "2", "3k"}, nullptr, "1k\n2k\n");
    EXPECT_EQ(alone.status, 0);
    EXPECT_EQ(alone.out.substr(0, alone.out.find('\n')), "2 Ком + 1 Ком = 3 Ком, 0 ppm");
}

// What the help shows for each option is what it takes, one value each.
TEST(RingcodeParts, HelpNamesWhatEachOptionTakes) {
    for (const std::string command : {"combine", "divide"}) {
        SCOPED_TRACE(command);
        const std::string help = ringcode({command, "--help"}).out;
        // Each option's placeholder is followed by a space, so a longer text does not match by
        // chance.
        for (const std::string shown : {"--exclude VALUE ", "--top K ", "--parts N ", "--stock FILE ", "--min VALUE "})
            EXPECT_NE(help.find(shown), std::string::npos) << shown << "\n" << help;
        const std::string options = help.substr(help.find("Options:"));
        // The options section must not show generic type names, repeated-value markers or ranges.
        for (const std::string hidden : {"TEXT ...", "UINT", "INT:INT", " in ["})
            EXPECT_EQ(options.find(hidden), std::string::npos) << hidden << "\n" << help;
    }
}

TEST(RingcodeParts, BatchModeGoesOnPastABadLine) {
    struct Batch {
        std::vector<std::string> args;
        std::string input, out;
    };
    // A CRLF line ending is accepted, as 4k7 shows. Each bad line gives one error line in the
    // command's own format, here an error field in tsv and JSON.
    const std::vector<Batch> rows = {
        {{"value", "-"}, "4k7\r\nDNP\n100R\n",
         "rkm: 4,7 Ком\nerror: cannot read 'DNP': unexpected 'D' at character 1\n"
         "number: 100 ом; rkm: 100 ом\n"},
        {{"decode", "--format", "tsv", "-"}, "brown black red gold\nbrown black\nblack\n",
         "1000\tΩ\t5\t\tE3 E6 E12 E24 E48 E96 E192\t\t\n"
         "error\ta part has 1 band (a zero-ohm link) or 3 to 6 bands, not 2\n"
         "0\tΩ\t\t\t\t\t\n"},
        {{"encode", "--format", "json", "-"}, "1k\n1k5 ohm ±1%\n2k2\n",
         R"({"input":"1k","value":{"significand":1,"exponent":3,"unit":"Ω"},"bands":["brown","black","red","gold"],"tolerance_percent":"5","tcr_ppm_per_k":null})" "\n"
         R"({"input":"1k5 ohm ±1%","error":"cannot read '1k5 ohm ±1%': unexpected ' ' at character 4"})" "\n"
         R"({"input":"2k2","value":{"significand":22,"exponent":2,"unit":"Ω"},"bands":["red","red","red","gold"],"tolerance_percent":"5","tcr_ppm_per_k":null})" "\n"},
        {{"nearest", "--series", "E12", "-"}, "100\n0\n1k\n",
         "E12: 100 ом (below 100 ом, above 100 ом)\nerror: 0 has no nearest preferred value\n"
         "E12: 1 Ком (below 1 Ком, above 1 Ком)\n"},
        {{"series", "-"}, "E3\nE4\nE6\n",
         "E3 ±40 %: 10 22 47\nerror: no series is called 'E4': E3, E6, E12, E24, E48, E96 or E192\n"
         "E6 ±20 %: 10 15 22 33 47 68\n"},
    };
    for (const Batch& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.args));
        const Result run = ringcode(row.args, nullptr, row.input);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.err, "");
    }
    // Without a bad line the run succeeds, and no input gives no output.
    const Result good = ringcode({"value", "-"}, nullptr, "4k7\n4R7");
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, "rkm: 4,7 Ком\nrkm: 4,7 ом\n");
    const Result none = ringcode({"decode", "-"}, nullptr, "");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
}

// A megabyte without a newline, of every byte but the newline, is no line to
// read: it answers with an error naming it, and the line after it is read.
TEST(RingcodeParts, AnEndlessLineIsRefusedAndTheNextRead) {
    std::string input;
    // The bytes 0 to 255 repeat, with 10 left out, until 1,048,576 bytes, NULs included, all
    // before the first newline.
    for (std::size_t i = 0; input.size() < 1 << 20; ++i)
        if (i % 256 != '\n') input += static_cast<char>(i % 256);
    input += "\n4k7\n";
    const Result run = ringcode({"value", "-"}, nullptr, input);
    EXPECT_EQ(run.status, 1);
    // The long line gets one error, and reading resumes at the line after it.
    EXPECT_EQ(run.out, "error: line 1 is longer than 4096 bytes\nrkm: 4,7 Ком\n");
    EXPECT_EQ(run.err, "");
}

}  // namespace

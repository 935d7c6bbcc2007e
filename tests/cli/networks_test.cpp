// combine and divide in-process: the worked examples, what they refuse, and
// their rankings against an enumeration of every network written here, on
// part sets small enough to enumerate.
#include "cli/command.h"

#include <gmpxx.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace ringcode::cli {
namespace {

using Json = nlohmann::json;

Outcome run(std::vector<std::string> args, std::string_view input = {}) {
    std::vector<std::string_view> views(args.begin(), args.end());
    return ::ringcode::cli::run(std::span<const std::string_view>(views), input);
}

std::vector<Json> jsonLines(const std::string& out) {
    std::vector<Json> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(Json::parse(out.substr(start, end - start)));
    EXPECT_EQ(start, out.size()) << "the last line has no newline";
    return lines;
}

std::vector<std::string> textLines(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    return lines;
}

std::string firstLine(const Outcome& outcome) {
    EXPECT_EQ(outcome.status, ok) << outcome.err;
    const std::vector<std::string> lines = textLines(outcome.out);
    return lines.empty() ? std::string() : lines.front();
}

Json only(const Outcome& outcome) {
    EXPECT_EQ(outcome.status, ok) << outcome.err;
    const std::vector<Json> lines = jsonLines(outcome.out);
    EXPECT_EQ(lines.size(), 1U);
    return lines.empty() ? Json() : lines.front();
}

// The i-th result of an answer. An answer with fewer fails the test here,
// with a message, rather than reading past the end of the list.
const Json& result(const Json& answer, std::size_t i = 0) {
    const auto results = answer.find("results");
    if (results == answer.end() || !results->is_array() || results->size() <= i) {
        ADD_FAILURE() << "no result " << i + 1 << " in " << answer.dump();
        throw std::out_of_range("no result " + std::to_string(i + 1));
    }
    return (*results)[i];
}

mpq_class fraction(const Json& exact) {
    mpq_class q(exact.at("fraction").get<std::string>());
    return q;
}

// A part's value from its JSON object.
mpq_class partValue(const Json& part) {
    mpq_class q(part.at("significand").get<std::int64_t>());
    mpz_class ten;
    const int e = part.at("exponent").get<int>();
    mpz_ui_pow_ui(ten.get_mpz_t(), 10, static_cast<unsigned long>(std::abs(e)));
    if (e >= 0) q *= ten;
    else q /= ten;
    return q;
}

// The value of a tree, resistors' rules or capacitors'.
mpq_class treeValue(const Json& node, bool capacitor) {
    if (node.contains("significand")) return partValue(node);
    const bool series = node.contains("series");
    const bool adds = series != capacitor;
    mpq_class total;
    for (const Json& member : node.at(series ? "series" : "parallel")) {
        const mpq_class v = treeValue(member, capacitor);
        total += adds ? v : mpq_class(1 / v);
    }
    return adds ? total : mpq_class(1 / total);
}

// ------------------------------------------------------------ worked examples

TEST(Combine, WorkedExamples) {
    EXPECT_EQ(firstLine(run({"combine", "--series", "E6", "--parts", "2", "9k"})), "6,8 Ком + 2,2 Ком = 9 Ком, 0 ppm");
    EXPECT_EQ(firstLine(run({"combine", "--series", "E24", "--parts", "2", "--exclude", "1k", "1k"})),
              "2 Ком ∥ 2 Ком = 1 Ком, 0 ppm");
    // Each --exclude takes one value.
    EXPECT_EQ(firstLine(run({"combine", "--series", "E24", "--parts", "2", "--exclude", "1k", "--exclude", "2k", "1k"})),
              "11 Ком ∥ 1,1 Ком = 1 Ком, 0 ppm");  // the larger parts first

    struct Row {
        std::vector<std::string> args;
        std::string network, value, ppm;
    };
    for (const Row& row : std::vector<Row>{
             {{"--parts", "3", "3141.59"}, "3,6 Мом ∥ 8,2 Ком ∥ 5,1 Ком", "2509200000/798697", "8.565"},
             {{"--parts", "3", "--max", "1M", "3141.59"}, "(680 Ком ∥ 2,4 Ком) + 750 ом", "2679750/853", "-9.803"},
         }) {
        std::vector<std::string> args{"combine", "--series", "E24", "--format", "json"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const Json first = result(only(run(args)));
        EXPECT_EQ(first["network"], row.network);
        EXPECT_EQ(first["value"]["fraction"], row.value);
        EXPECT_EQ(first["error_ppm"], row.ppm);
        EXPECT_EQ(treeValue(first["tree"], false), mpq_class(row.value));
    }

    const Json tie = only(run({"combine", "--series", "E12", "--parts", "3", "--format", "json", "33.3k"}));
    std::vector<std::string> firstTwo{result(tie, 0)["network"], result(tie, 1)["network"]};
    std::sort(firstTwo.begin(), firstTwo.end());
    EXPECT_EQ(firstTwo, (std::vector<std::string>{"15 Ком + 15 Ком + 3,3 Ком", "33 Ком + 150 ом + 150 ом"}));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(result(tie, i)["error"]["fraction"], "0");
        EXPECT_EQ(result(tie, i)["distinct"], 2);
    }

    const Json caps = only(run({"combine", "--capacitor", "--series", "E12", "--parts", "2", "--format", "json", "7n5"}));
    const Json& best = result(caps, 0);
    EXPECT_EQ(best["network"], "15 nF + 15 nF");
    EXPECT_EQ(best["tree"], Json::parse(R"({"series":[{"significand":15,"exponent":-9,"unit":"F"},)"
                                        R"({"significand":15,"exponent":-9,"unit":"F"}]})"));
    EXPECT_EQ(best["value"]["fraction"], "3/400000000");
    EXPECT_EQ(best["value"]["unit"], "F");
}

TEST(Divide, WorkedExamples) {
    const Json plain = only(run({"divide", "--series", "E24", "--format", "json", "0.24"}));
    const Json& first = result(plain, 0);
    EXPECT_EQ(first["r1"]["network"], "5,1 Ком");
    EXPECT_EQ(first["r2"]["network"], "1,6 Ком");
    EXPECT_EQ(first["ratio"]["fraction"], "16/67");
    EXPECT_EQ(first["error_ppm"], "-4975.124");
    EXPECT_EQ(plain["ratio"]["fraction"], "6/25");

    const Json window = only(run({"divide", "--series", "E24", "--parts", "3", "--total-min", "9.5k", "--total-max",
                                  "10.5k", "--format", "json", "0.24"}));
    bool example = false;
    EXPECT_EQ(result(window, 0)["ratio"]["fraction"], "6/25");
    for (const Json& r : window["results"]) {
        const mpq_class total = fraction(r["total"]);
        EXPECT_TRUE(total >= 9500 && total <= 10500) << r;
        example = example || (r["r1"]["network"] == "4,3 Ком + 3,3 Ком" && r["r2"]["network"] == "2,4 Ком");
    }
    EXPECT_TRUE(example) << window;
}

// ------------------------------------------------- an enumeration of its own

struct Net {
    std::string key;  // canonical: members of a joining sorted, joinings of one kind flattened
    char join = 'L';  // 'S' adds values, 'P' adds reciprocals, 'L' a part
    std::vector<std::string> members;
    mpq_class value;
    std::vector<int> parts;  // indices, sorted
};

Net joinNets(char join, const Net& a, const Net& b) {
    Net n;
    n.join = join;
    for (const Net* x : {&a, &b}) {
        if (x->join == join) n.members.insert(n.members.end(), x->members.begin(), x->members.end());
        else n.members.push_back(x->key);
    }
    std::sort(n.members.begin(), n.members.end());
    n.key = std::string(1, join) + "(";
    for (const std::string& m : n.members) n.key += m + ",";
    n.key += ")";
    n.value = join == 'S' ? mpq_class(a.value + b.value) : mpq_class(1 / (1 / a.value + 1 / b.value));
    n.parts = a.parts;
    n.parts.insert(n.parts.end(), b.parts.begin(), b.parts.end());
    std::sort(n.parts.begin(), n.parts.end());
    return n;
}

// Every distinct network of exactly 1, 2, ... most parts, by part count.
std::vector<std::vector<Net>> everyNetwork(const std::vector<mpq_class>& values, int most) {
    std::vector<std::vector<Net>> byCount(static_cast<std::size_t>(most) + 1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        Net n;
        n.key = std::to_string(i);
        n.members = {n.key};
        n.value = values[i];
        n.parts = {static_cast<int>(i)};
        byCount[1].push_back(n);
    }
    for (int count = 2; count <= most; ++count) {
        std::map<std::string, Net> found;
        for (int left = 1; left < count; ++left)
            for (const Net& a : byCount[static_cast<std::size_t>(left)])
                for (const Net& b : byCount[static_cast<std::size_t>(count - left)])
                    for (const char join : {'S', 'P'}) {
                        Net n = joinNets(join, a, b);
                        found.emplace(n.key, std::move(n));
                    }
        for (auto& [key, n] : found) byCount[static_cast<std::size_t>(count)].push_back(std::move(n));
    }
    return byCount;
}

int distinct(std::vector<int> parts) {
    std::sort(parts.begin(), parts.end());
    return static_cast<int>(std::unique(parts.begin(), parts.end()) - parts.begin());
}

// The values of a series over whole decades, as the tests name them.
std::vector<mpq_class> seriesValues(const std::vector<int>& decade, int firstPower, int decades, int scalePower) {
    std::vector<mpq_class> values;
    for (int d = 0; d < decades; ++d)
        for (const int v : decade) {
            mpq_class q(v);
            const int power = firstPower + d + scalePower;
            mpz_class ten;
            mpz_ui_pow_ui(ten.get_mpz_t(), 10, static_cast<unsigned long>(std::abs(power)));
            if (power >= 0) q *= ten;
            else q /= ten;
            q.canonicalize();
            values.push_back(q);
        }
    return values;
}

const std::vector<int> e3{10, 22, 47}, e6{10, 15, 22, 33, 47, 68},
    e12{10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};

struct SmallSet {
    std::string series;
    const std::vector<int>* decade;
    std::string min, max;
    int firstPower, decades;  // the first value is the first digits × 10^firstPower
    bool capacitor;
    int parts;
};

const std::vector<SmallSet> smallSets = {
    {"E3", &e3, "10", "4.7k", 0, 3, false, 4},      // 9 values
    {"E6", &e6, "100", "6.8k", 1, 2, false, 3},     // 12 values
    {"E12", &e12, "10", "820", 0, 2, false, 3},     // 24 values
    {"E3", &e3, "1n", "470n", -10, 3, true, 4},     // capacitors, 9 values
    {"E12", &e12, "100p", "8n2", -11, 2, true, 2},  // 24 values
    {"E6", &e6, "10", "680", 0, 2, false, 1},       // single parts, 12 values
};

std::vector<mpq_class> valuesOf(const SmallSet& set) {
    return seriesValues(*set.decade, set.firstPower, set.decades, 0);
}

mpq_class frac(long p, long q) {
    mpq_class r(p, q);
    r.canonicalize();
    return r;
}

// A stock list in a file of its own, gone with the test.
struct StockFile {
    std::string path;
    explicit StockFile(const std::string& text) {
        char name[] = "/tmp/ringcode-stock-XXXXXX";
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        if (fd >= 0) close(fd);
        path = name;
        std::ofstream(path) << text;
    }
    ~StockFile() { std::remove(path.c_str()); }
};

// The parts of an answer's tree, largest first.
void collectParts(const Json& node, std::vector<mpq_class>& into) {
    if (node.contains("significand")) {
        into.push_back(partValue(node));
        return;
    }
    for (const Json& member : node.at(node.contains("series") ? "series" : "parallel")) collectParts(member, into);
}

std::vector<mpq_class> largestFirst(std::vector<mpq_class> parts) {
    std::sort(parts.begin(), parts.end(), std::greater<>());
    return parts;
}

// Where the order's keys all tie, the texts must be in byte order.
template <class Key, class Text>
void expectTextOrder(const std::vector<Key>& keys, const std::vector<Text>& texts) {
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (keys[i - 1] == keys[i]) {
            EXPECT_LT(texts[i - 1], texts[i]) << "ranks " << i << " and " << i + 1;
        }
    }
}

// A target as the test gives it: its text and its exact value (in ohms or
// farads), so that no answer of the program's decides what was asked.
struct Target {
    std::string text;
    mpq_class value;
};

// The first `top` of combine's answer against the enumerated networks, by
// the whole documented order: the error, fewer parts, fewer distinct values,
// below the target before above, the larger parts first, then the text.
void expectRanking(std::vector<std::string> args, const std::vector<mpq_class>& values, int parts, bool capacitor,
                   const std::vector<Target>& targets, std::size_t top = 12) {
    const auto byCount = everyNetwork(values, parts);
    for (const Target& target : targets) {
        SCOPED_TRACE(::testing::PrintToString(args) + " " + target.text);
        std::vector<std::string> asked = args;
        asked.insert(asked.end(), {"--parts", std::to_string(parts), "--top", std::to_string(top), "--format", "json",
                                   target.text});
        if (capacitor) asked.push_back("--capacitor");
        const Json answer = only(run(asked));
        const mpq_class& goal = target.value;
        EXPECT_EQ(partValue(answer["target"]), goal);

        // Larger parts first: their values negated, smaller first.
        using Key = std::tuple<mpq_class, int, int, bool, std::vector<mpq_class>>;
        auto keyOf = [&](const mpq_class& value, int count, int distinctCount, std::vector<mpq_class> partValues) {
            std::vector<mpq_class> negated;
            for (const mpq_class& v : largestFirst(std::move(partValues))) negated.push_back(-v);
            return Key{abs(value - goal), count, distinctCount, value > goal, negated};
        };
        std::vector<Key> expected;
        for (const auto& nets : byCount)
            for (const Net& n : nets) {
                std::vector<mpq_class> partValues;
                for (const int i : n.parts) partValues.push_back(values[static_cast<std::size_t>(i)]);
                expected.push_back(keyOf(n.value, static_cast<int>(n.parts.size()), distinct(n.parts), partValues));
            }
        std::sort(expected.begin(), expected.end());
        const Json& results = answer["results"];
        ASSERT_EQ(results.size(), std::min<std::size_t>(top, expected.size()));
        std::vector<Key> got;
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < results.size(); ++i) {
            const Json& r = results[i];
            const mpq_class value = fraction(r["value"]);
            EXPECT_EQ(treeValue(r["tree"], capacitor), value) << r;
            EXPECT_EQ(fraction(r["error"]), mpq_class((value - goal) / goal)) << r;
            std::vector<mpq_class> partValues;
            collectParts(r["tree"], partValues);
            got.push_back(keyOf(value, r["parts"].get<int>(), r["distinct"].get<int>(), partValues));
            EXPECT_EQ(got.back(), expected[i]) << "rank " << i + 1 << ": " << r;
            texts.push_back(r["network"]);
        }
        expectTextOrder(got, texts);
        std::sort(texts.begin(), texts.end());
        EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end()) << "a network listed twice";
    }
}

TEST(Combine, RankingAgreesWithEveryNetworkEnumerated) {
    const mpq_class nano = frac(1, 1000000000);
    for (const SmallSet& set : smallSets) {
        // Targets: near the ends, between values, and ones some network hits.
        const std::vector<Target> targets =
            set.capacitor ? std::vector<Target>{{"1n", nano}, {"3n14", mpq_class(frac(314, 100) * nano)},
                                                {"7n5", mpq_class(frac(15, 2) * nano)}, {"12n", mpq_class(12 * nano)},
                                                {"50p", mpq_class(nano / 20)}, {"99n", mpq_class(99 * nano)}}
                          : std::vector<Target>{{"3141.59", frac(314159, 100)}, {"33.3", frac(333, 10)},
                                                {"1k", 1000}, {"7.77", frac(777, 100)}, {"12345", 12345},
                                                {"500", 500}};
        expectRanking({"combine", "--series", set.series, "--min", set.min, "--max", set.max}, valuesOf(set),
                      set.parts, set.capacitor, targets);
    }
}

TEST(Combine, RankingFromAStockListAgreesWithEveryNetworkEnumerated) {
    // Values of no series, one listed twice, with a comment and a blank line.
    const StockFile stock("# odd values\n1\n3\n7.5\n50\n\n120\n1k5\n1500\n4k7\n0.33\n");
    const std::vector<mpq_class> values = {mpq_class(33, 100), 1, 3, mpq_class(15, 2), 50, 120, 1500, 4700};
    for (int parts = 2; parts <= 4; ++parts)
        expectRanking({"combine", "--stock", stock.path}, values, parts, false,
                      {{"1", 1}, {"2.5", frac(5, 2)}, {"100", 100}, {"1234.5", frac(2469, 2)}, {"0.1", frac(1, 10)},
                       {"30k", 30000}, {"77", 77}});
}

// Values whose networks tie on purpose: many hit a target exactly with as many
// parts, (a + b) ∥ (a + b) and (a ∥ a) + (b ∥ b) tie on every key but the
// text, and the same error lies above and below.
TEST(Combine, PlantedTiesRankByEveryKey) {
    const StockFile stock("1\n2\n3\n4\n6\n12\n");
    const std::vector<mpq_class> values = {1, 2, 3, 4, 6, 12};
    for (int parts = 3; parts <= 4; ++parts)
        expectRanking({"combine", "--stock", stock.path}, values, parts, false,
                      {{"2", 2}, {"5", 5}, {"2.5", frac(5, 2)}, {"2.4", frac(12, 5)}, {"1.2", frac(6, 5)}}, 30);
}

// A target just above 6 2/3 on the integers 1 to 11: many networks make
// 6 2/3 and miss it below by as much, so that the K-th kept is tied by
// candidates below the target, which pass it by their larger parts alone.
TEST(Combine, TiesBelowTheTargetPassByTheirLargerParts) {
    std::string text;
    std::vector<mpq_class> values;
    for (int i = 1; i <= 11; ++i) {
        text += std::to_string(i) + "\n";
        values.push_back(i);
    }
    const StockFile stock(text);
    expectRanking({"combine", "--stock", stock.path}, values, 4, false,
                  {{"6.666666667", frac(6666666667, 1000000000)}}, 30);
}

struct DividerCase {
    std::vector<std::string> partOptions;  // the parts on hand
    std::vector<mpq_class> values;
    int parts;
    std::vector<std::string> options;
    std::optional<mpq_class> load;
    mpq_class total, low, high;
};

// The first `top` of divide's answer against every divider enumerated, by the
// whole documented order: the error, fewer parts, R1 + R2 nearer the total,
// fewer distinct values, below the target before above, then R1's text and
// R2's.
void expectDividers(const DividerCase& test, const std::vector<Target>& ratios, std::size_t top = 10) {
    const auto byCount = everyNetwork(test.values, test.parts - 1);
    for (const Target& ratio : ratios) {
        SCOPED_TRACE(::testing::PrintToString(test.partOptions) + " parts " + std::to_string(test.parts) + " " +
                     ratio.text + " " + ::testing::PrintToString(test.options));
        std::vector<std::string> args{"divide", "--parts", std::to_string(test.parts), "--top", std::to_string(top),
                                      "--format", "json"};
        args.insert(args.end(), test.partOptions.begin(), test.partOptions.end());
        args.insert(args.end(), test.options.begin(), test.options.end());
        args.push_back(ratio.text);
        const Outcome outcome = run(args);
        const mpq_class& goal = ratio.value;

        using Key = std::tuple<mpq_class, int, mpq_class, int, bool>;
        auto closeness = [&](const mpq_class& total) {
            const mpq_class up = total / test.total;
            return up >= 1 ? up : mpq_class(1 / up);
        };
        std::vector<Key> expected;
        for (int n1 = 1; n1 < test.parts; ++n1)
            for (int n2 = 1; n1 + n2 <= test.parts; ++n2)
                for (const Net& r1 : byCount[static_cast<std::size_t>(n1)])
                    for (const Net& r2 : byCount[static_cast<std::size_t>(n2)]) {
                        const mpq_class total = r1.value + r2.value;
                        if (total < test.low || total > test.high) continue;
                        const mpq_class low =
                            test.load ? mpq_class(r2.value * *test.load / (r2.value + *test.load)) : r2.value;
                        const mpq_class k = low / (r1.value + low);
                        std::vector<int> parts = r1.parts;
                        parts.insert(parts.end(), r2.parts.begin(), r2.parts.end());
                        expected.emplace_back(abs(k - goal), n1 + n2, closeness(total), distinct(parts), k > goal);
                    }
        std::sort(expected.begin(), expected.end());
        if (expected.empty()) {
            EXPECT_EQ(outcome.status, refused);
            continue;
        }
        const Json answer = only(outcome);
        EXPECT_EQ(fraction(answer["ratio"]), goal);
        const Json& results = answer["results"];
        ASSERT_EQ(results.size(), std::min(top, expected.size()));
        std::vector<Key> got;
        std::vector<std::pair<std::string, std::string>> texts;
        for (std::size_t i = 0; i < results.size(); ++i) {
            const Json& r = results[i];
            const mpq_class r1 = treeValue(r["r1"]["tree"], false), r2 = treeValue(r["r2"]["tree"], false);
            const mpq_class total = fraction(r["total"]);
            EXPECT_EQ(total, r1 + r2);
            const mpq_class k = fraction(r["ratio"]);
            got.emplace_back(abs(k - goal), r["parts"].get<int>(), closeness(total), r["distinct"].get<int>(), k > goal);
            EXPECT_EQ(got.back(), expected[i]) << "rank " << i + 1 << ": " << r;
            texts.emplace_back(r["r1"]["network"], r["r2"]["network"]);
        }
        expectTextOrder(got, texts);
    }
}

TEST(Divide, RankingAgreesWithEveryDividerEnumerated) {
    auto series = [](std::size_t set) {
        const SmallSet& s = smallSets[set];
        return std::vector<std::string>{"--series", s.series, "--min", s.min, "--max", s.max};
    };
    const std::vector<DividerCase> cases = {
        {series(0), valuesOf(smallSets[0]), 2, {}, {}, 10000, 1000, 100000},
        {series(0), valuesOf(smallSets[0]), 3, {"--total", "4k7"}, {}, 4700, 470, 47000},
        {series(0), valuesOf(smallSets[0]), 4, {"--total-min", "2k", "--total-max", "30k"}, {}, 16000, 2000, 30000},
        {series(1), valuesOf(smallSets[1]), 3, {"--load", "10k", "--total-min", "1k", "--total-max", "5k"},
         mpq_class(10000), 3000, 1000, 5000},
        {series(0), valuesOf(smallSets[0]), 4, {"--load", "22k", "--total", "10k", "--total-max", "12k"},
         mpq_class(22000), 10000, 1000, 12000},
    };
    for (const DividerCase& test : cases)
        expectDividers(test, {{"0.24", frac(6, 25)}, {"1/3", frac(1, 3)}, {"0.5", frac(1, 2)}, {"0.9", frac(9, 10)},
                              {"0.0123", frac(123, 10000)}});
}

// Values crowded into one ohm, where networks of four parts come nearest
// each other and many tie exactly.
TEST(Combine, CrowdedValuesRankAsEnumerated) {
    std::string text;
    std::vector<mpq_class> values;
    for (int i = 0; i < 10; ++i) {
        text += "1000." + std::to_string(i) + "\n";
        values.push_back(frac(10000 + i, 10));
    }
    const StockFile stock(text);
    expectRanking({"combine", "--stock", stock.path}, values, 4, false,
                  {{"1000.45", frac(200090, 200)}, {"1000.5", frac(2001, 2)}, {"500.2", frac(2501, 5)},
                   {"1333.4", frac(6667, 5)}, {"2000.3", frac(20003, 10)}},
                  30);
}

// Floods of exact hits: many networks of as many parts hit the target
// exactly, so that the later keys alone decide, on integers and on values
// on a fine grid, in series, in parallel and mixed.
TEST(Combine, FloodsOfExactHitsRankAsEnumerated) {
    std::string integers, grid;
    std::vector<mpq_class> integerValues, gridValues;
    for (int i = 1; i <= 10; ++i) {
        integers += std::to_string(i) + "\n";
        integerValues.push_back(i);
        grid += "2." + std::to_string(100 + i).substr(1) + "\n";  // 2.01 ... 2.10
        gridValues.push_back(frac(200 + i, 100));
    }
    const StockFile integerStock(integers), gridStock(grid);
    for (const std::size_t top : {2U, 20U}) {
        expectRanking({"combine", "--stock", integerStock.path}, integerValues, 4, false,
                      {{"22", 22}, {"15", 15}, {"3", 3}, {"2.4", frac(12, 5)}, {"7.5", frac(15, 2)}}, top);
        expectRanking({"combine", "--stock", gridStock.path}, gridValues, 4, false,
                      {{"8.3", frac(83, 10)}, {"6.25", frac(625, 100)}, {"1.03", frac(103, 100)}}, top);
    }
}

TEST(Divide, FloodsOfExactHitsRankAsEnumerated) {
    std::string integers;
    std::vector<mpq_class> values;
    for (int i = 1; i <= 9; ++i) {
        integers += std::to_string(i) + "\n";
        values.push_back(i);
    }
    const StockFile stock(integers);
    const std::vector<std::string> options{"--stock", stock.path};
    const std::vector<DividerCase> cases = {
        {options, values, 4, {"--total", "20", "--total-min", "2", "--total-max", "40"}, {}, 20, 2, 40},
        {options, values, 4, {"--total", "6", "--total-min", "2", "--total-max", "40"}, {}, 6, 2, 40},
        {options, values, 3, {"--total", "12", "--total-min", "2", "--total-max", "30"}, {}, 12, 2, 30},
        {options, values, 4, {"--load", "12", "--total", "10", "--total-min", "2", "--total-max", "40"},
         mpq_class(12), 10, 2, 40},
    };
    for (const DividerCase& test : cases)
        expectDividers(test, {{"1/4", frac(1, 4)}, {"1/2", frac(1, 2)}, {"1/3", frac(1, 3)}, {"0.6", frac(3, 5)}});
    // A load of 2 Ω: the exact hits with R1 given have an R2 well above
    // what the ratio alone says, and their R1 + R2 with it.
    expectDividers({options, values, 4, {"--load", "2", "--total", "10", "--total-min", "2", "--total-max", "40"},
                    mpq_class(2), 10, 2, 40},
                   {{"1/2", frac(1, 2)}, {"2/5", frac(2, 5)}}, 40);
}

// Small stocks on which each rule of the divider's ranking, reversed or
// weakened, once gave a wrong answer: R1 + R2's nearness to the total, a
// stretch of fewer parts than the K-th kept, the R1 + R2 of the exact hits
// with R1 fixed and with R2 fixed, and an exact hit whose R1 + R2 is the
// window's very top (R1 = 1140, R2 = 1140 + 1140), which is in it.
TEST(Divide, EachRankingRuleHoldsOnTheStocksThatExposeIt) {
    struct Row {
        long first, step;  // the stock in hundredths: first + i × step, count values
        int count;
        std::vector<std::string> options;
        mpq_class total, low, high;
        Target ratio;
        std::size_t top;
        int parts = 4;
    };
    const std::vector<Row> rows = {
        {100, 1, 13, {"--total", "1"}, 1, frac(1, 10), 10, {"1/4", frac(1, 4)}, 1},   // 1, 1.01 ... 1.12
        {10000, 5000, 13, {}, 10000, 1000, 100000, {"1/4", frac(1, 4)}, 50},        // 100, 150 ... 700
        {4700, 2350, 12, {}, 10000, 1000, 100000, {"1/2", frac(1, 2)}, 10},         // 47, 70.5 ... 305.5
        {100000, 250, 8, {}, 10000, 1000, 100000, {"1/4", frac(1, 4)}, 5},          // 1000, 1002.5 ... 1017.5
        {100000, 2000, 8, {"--total", "3000", "--total-min", "1000", "--total-max", "3420"},  // 1000, 1020 ... 1140
         3000, 1000, 3420, {"2/3", frac(2, 3)}, 20, 3},
    };
    for (const Row& row : rows) {
        std::string text;
        std::vector<mpq_class> values;
        for (int i = 0; i < row.count; ++i) {
            const long hundredths = row.first + i * row.step;
            values.push_back(frac(hundredths, 100));
            text += std::to_string(hundredths / 100) + "." + std::to_string(100 + hundredths % 100).substr(1) + "\n";
        }
        const StockFile stock(text);
        expectDividers({{"--stock", stock.path}, values, row.parts, row.options, {}, row.total, row.low, row.high},
                       {row.ratio}, row.top);
    }
}

// The first K of any answer are the first K of a longer one: a tie at the
// K-th place goes the same way whatever K is asked for. The integers to 200
// and to 100 hit these targets in thousands of ways, so that the search
// judges what ties the K-th before it ranks it, down to the text:
// (3 + 2) ∥ (3 + 2) and (3 ∥ 3) + (2 ∥ 2) tie on every other key.
TEST(Networks, EachTopIsTheStartOfALongerOne) {
    const StockFile small("1\n2\n3\n4\n6\n12\n"), five("1\n2\n3\n4\n5\n");
    std::string hundred, more;
    for (int i = 1; i <= 200; ++i) (i <= 100 ? hundred : more) += std::to_string(i) + "\n";
    const StockFile to200(hundred + more), to100(hundred);
    // 2 and 3 among 199 values from 9.01 to 11 (10 left out): the best of
    // 2.5 are those twins, found after a flood of near misses.
    std::string twins = "2\n3\n", grid;
    for (int i = 901; i <= 1100; ++i)
        if (i != 1000) twins += std::to_string(i / 100) + "." + std::to_string(100 + i % 100).substr(1) + "\n";
    for (int i = 100; i <= 151; ++i) grid += "1." + std::to_string(100 + i % 100).substr(1) + "\n";
    std::string coarse;  // 1, 1.05 ... 5.1
    for (int i = 100; i <= 510; i += 5) coarse += std::to_string(i / 100) + "." + std::to_string(100 + i % 100).substr(1) + "\n";
    const StockFile twinStock(twins), gridStock(grid), coarseStock(coarse);  // gridStock: 1, 1.01 ... 1.51
    const std::vector<std::vector<std::string>> asks = {
        {"combine", "--stock", twinStock.path, "--parts", "4", "2.5"},
        {"divide", "--stock", gridStock.path, "--parts", "4", "--total", "10", "--total-min", "1", "--total-max", "100000",
         "0.45"},
        {"divide", "--stock", coarseStock.path, "--parts", "4", "--total", "20", "--total-min", "1", "--total-max",
         "100000", "0.2345"},
        {"combine", "--stock", to200.path, "--parts", "4", "100"},
        {"combine", "--stock", to200.path, "--parts", "4", "100.3"},
        {"combine", "--stock", to100.path, "--parts", "4", "1.8"},  // (17 + 1) ∥ (1 + 1) among them
        {"divide", "--stock", to100.path, "--parts", "4", "--total", "150", "--total-min", "1", "--total-max", "400", "1/3"},
        {"divide", "--stock", to100.path, "--parts", "4", "--total", "150", "--total-min", "1", "--total-max", "400", "0.3"},
        {"combine", "--stock", small.path, "--parts", "4", "2"},
        {"combine", "--stock", small.path, "--parts", "4", "2.4"},
        {"combine", "--stock", small.path, "--parts", "4", "5"},
        {"divide", "--stock", five.path, "--parts", "4", "--total", "10", "--total-min", "1", "--total-max", "20", "1/2"},
        {"divide", "--stock", five.path, "--parts", "4", "--total", "10", "--total-min", "1", "--total-max", "20", "1/3"},
    };
    constexpr std::size_t longest = 40;
    for (const std::vector<std::string>& ask : asks) {
        SCOPED_TRACE(::testing::PrintToString(ask));
        auto answer = [&](std::size_t top) {
            std::vector<std::string> args = ask;
            args.insert(args.end() - 1, {"--top", std::to_string(top)});
            const Outcome outcome = run(args);
            EXPECT_EQ(outcome.status, ok) << outcome.err;
            return textLines(outcome.out);
        };
        const std::vector<std::string> all = answer(longest);
        ASSERT_EQ(all.size(), longest);
        for (std::size_t top = 1; top < longest; ++top)
            EXPECT_EQ(answer(top), std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(top)))
                << "top " << top;
    }
}

// Small values, so that many dividers tie on every key but the texts: R1 =
// 1 + 4 and R1 = 2 + 3 over R2 = 5, for one.
TEST(Divide, PlantedTiesRankByEveryKey) {
    const StockFile stock("1\n2\n3\n4\n5\n");
    const DividerCase test{{"--stock", stock.path}, {1, 2, 3, 4, 5}, 4, {"--total", "10", "--total-min", "1",
                                                                         "--total-max", "20"},
                           {}, 10, 1, 20};
    expectDividers(test, {{"1/2", frac(1, 2)}, {"1/3", frac(1, 3)}, {"0.4", frac(2, 5)}, {"0.45", frac(9, 20)}});
}

// R1 + R2 at the window's very end is inside it: the second pass's window
// is widened by the margin, as the doubles of 2.013 + 2.397 may fall
// outside 4.41.
TEST(Divide, DividersAtTheWindowsEndsAreKept) {
    const StockFile stock("2.013\n2.397\n");
    const DividerCase test{{"--stock", stock.path},
                           {frac(2013, 1000), frac(2397, 1000)},
                           2,
                           {"--total-min", "1.1025", "--total-max", "4.41"},
                           {},
                           frac(551250, 200000),
                           frac(11025, 10000),
                           frac(441, 100)};
    expectDividers(test, {{"15/23", frac(15, 23)}, {"0.5", frac(1, 2)}, {"0.456", frac(456, 1000)}});
}

// An answer with fewer results than a test reads fails that test with a
// message; it does not read past the list.
TEST(Networks, AnAnswerWithoutResultsFailsTheTestThatReadsOne) {
    EXPECT_NONFATAL_FAILURE(
        {
            try {
                result(Json::parse(R"({"input": "1k", "results": []})"));
            } catch (const std::out_of_range&) {
            }
        },
        "no result 1");
}

TEST(Divide, ToleranceGivesTheWorstCases) {
    // 1 % on 9,1 Ком over 3 Ком from 12 V: lowest 2,97 / (2,97 + 9,191).
    const StockFile stock("9.1k\n3k\n");
    const Json answer = only(run({"divide", "--stock", stock.path, "--tolerance", "1%", "--vin", "12", "--format",
                                  "json", "--top", "1", "3V"}));
    const Json& r = result(answer, 0);
    EXPECT_EQ(r["ratio"]["fraction"], "30/121");
    EXPECT_EQ(fraction(r["ratio_min"]), frac(2970, 2970 + 9191));
    EXPECT_EQ(fraction(r["ratio_max"]), frac(3030, 3030 + 9009));
    EXPECT_EQ(fraction(r["vout"]), frac(360, 121));
    EXPECT_EQ(fraction(r["vout_min"]), frac(2970 * 12, 2970 + 9191));
    EXPECT_EQ(fraction(r["vout_max"]), frac(3030 * 12, 3030 + 9009));
    EXPECT_EQ(r["vout"]["unit"], "V");
}

// ----------------------------------------------------- refusals and batches

TEST(Networks, RefusalsAndUsageErrors) {
    const StockFile file("# on hand\n1k\n\n1000\n4k7 ±1%\n2.2k\nten\n");
    const std::string& stock = file.path;
    const StockFile zero("1k\n\n0R\n2k\n");
    const StockFile longLine("1k\n2k\n" + std::string(5000, '1') + "\n3k\n");
    std::string values;  // 2001 values, one more than a 4-part search takes
    for (int i = 1; i <= 2001; ++i) values += std::to_string(i) + "\n";
    const StockFile many(values);
    for (int i = 2002; i <= 5000; ++i) values += std::to_string(i) + "\n";
    const StockFile manyMore(values);
    // One value on more lines than a stock list may have, and a list of
    // few lines longer than its bytes allow: each refused as it is read.
    std::string ones;
    for (int i = 0; i < 200'001; ++i) ones += "1\n";
    const StockFile tooManyLines(ones);
    std::string comments;
    for (int i = 0; i < 4200; ++i) comments += std::string(4000, '#') + "\n";
    const StockFile tooManyBytes("1\n" + comments);
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string reason;  // a part of the first line of standard error
    };
    const std::vector<Row> rows = {
        {{"combine", "0"}, 1, "makes no network"},
        {{"combine", "abc"}, 1, "cannot read"},
        {{"combine", "--parts", "5", "1k"}, 2, "--parts"},
        {{"combine", "--parts", "0", "1k"}, 2, "--parts"},
        {{"combine", "--top", "0", "1k"}, 2, "--top"},
        {{"combine", "--top", "101", "1k"}, 2, "--top"},
        {{"combine", "--series", "E5", "1k"}, 2, "E5"},
        {{"combine", "--series", "E3", "--min", "5", "--max", "9", "1k"}, 2, "empty"},
        {{"combine", "--min", "10k", "--max", "1k", "1k"}, 2, "--min"},
        {{"combine", "--series", "E6", "--exclude", "1k", "--min", "1k", "--max", "1k", "1k"}, 2, "empty"},
        {{"combine", "--stock", stock, "--series", "E6", "1k"}, 2, "--stock"},
        {{"combine", "--stock", stock, "--min", "1", "1k"}, 2, "--stock"},
        {{"combine", "--stock", stock, "1k"}, 2, "line 7"},
        {{"combine", "--stock", "/nonexistent/stock", "1k"}, 2, "cannot read the stock list '/nonexistent/stock'"},
        {{"combine", "--stock", "/", "1k"}, 2, "it is a folder"},
        {{"combine", "--stock", "/dev/zero", "1k"}, 2, "it is neither a file nor a pipe"},
        {{"combine", "--stock", zero.path, "1k"}, 2, "stock line 3: a part of 0 ом makes no network"},
        {{"combine", "--stock", longLine.path, "1k"}, 2, "stock line 3 is longer than 4096 bytes"},
        {{"combine", "--stock", many.path, "--parts", "4", "1k"}, 2,
         "2001 values are too many for networks of up to 4 parts: the search takes at most 2000; take fewer values, "
         "or fewer parts"},
        // Refused before its end: the list is not kept whole to be counted.
        {{"combine", "--stock", manyMore.path, "--parts", "4", "1k"}, 2, "more than 2000 values are too many"},
        {{"divide", "--stock", many.path, "--parts", "4", "0.5"}, 2,
         "2001 values are too many for dividers of up to 4 parts: the search takes at most 1400"},
        {{"divide", "--series", "E192", "--min", "1", "--max", "1G", "--parts", "4", "0.5"}, 2, "more than 1400 values of E192"},
        {{"combine", "--stock", tooManyLines.path, "1k"}, 2, "the stock list is longer than one may be, 200000 lines"},
        {{"divide", "--stock", tooManyBytes.path, "0.5"}, 2, "200000 lines and 16 MiB"},
        {{"combine", "--min", "0", "1k"}, 2, "--min must be more than 0"},
        {{"combine", "--exclude", "x", "1k"}, 2, "--exclude"},
        {{"combine", "--series", "E192", "--min", "1m", "--max", "1T", "--parts", "4", "1k"}, 2, "2000"},
        {{"divide", "0"}, 1, "between 0 and 1"},
        {{"divide", "1"}, 1, "between 0 and 1"},
        {{"divide", "3/2"}, 1, "between 0 and 1"},
        {{"divide", "1/0"}, 1, "cannot read"},
        {{"divide", "x"}, 1, "cannot read"},
        {{"divide", "--vin", "5", "5V"}, 1, "between 0 and"},
        {{"divide", "--vin", "5", "0"}, 1, "between 0 and"},
        {{"divide", "--vin", "5", "abc"}, 1, "cannot read"},
        {{"divide", "--series", "E3", "--total-min", "1", "--total-max", "1.5", "0.5"}, 1, "no divider"},
        {{"divide", "--parts", "1", "0.5"}, 2, "--parts"},
        {{"divide", "--parts", "5", "0.5"}, 2, "--parts"},
        {{"divide", "--vin", "0", "1"}, 2, "--vin"},
        {{"divide", "--vin", "x", "1"}, 2, "--vin"},
        {{"divide", "--total", "0", "0.5"}, 2, "--total"},
        {{"divide", "--total-min", "abc", "0.5"}, 2, "--total-min"},
        {{"divide", "--total-max", "0", "0.5"}, 2, "--total-max"},
        {{"divide", "--load", "0", "0.5"}, 2, "--load"},
        {{"divide", "--total-min", "10k", "--total-max", "1k", "0.5"}, 2, "exceeds"},
        {{"divide", "--tolerance", "100", "0.5"}, 2, "--tolerance"},
        {{"divide", "--tolerance", "x", "0.5"}, 2, "--tolerance"},
        {{"divide", "--tolerance", "-1", "0.5"}, 2, "--tolerance"},
        {{"divide", "--stock", zero.path, "0.5"}, 2, "stock line 3"},
        {{"divide", "--stock", stock, "--max", "1M", "0.5"}, 2, "--stock"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.args));
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.out, "");
        const std::string first = outcome.err.substr(0, outcome.err.find('\n'));
        EXPECT_NE(first.find(row.reason), std::string::npos) << outcome.err;
        EXPECT_EQ(first.rfind("ringcode: ", 0), 0U) << outcome.err;
        // A usage error points at the command's own help, not the whole usage.
        if (row.status == usage) {
            EXPECT_EQ(outcome.err.substr(first.size()),
                      "\nTry 'ringcode " + row.args.front() + " --help' for more information.\n");
        }
    }
}

// A stock list may come through a pipe, as from a shell's <(...).
// 10^n written out, as `value` reads it: no exponent.
std::string powerOfTen(int n) {
    if (n >= 0) return "1" + std::string(static_cast<std::size_t>(n), '0');
    return "0." + std::string(static_cast<std::size_t>(-n - 1), '0') + "1";
}

// Parts, targets and totals from 1e-300 to 1e300 are taken, both ends
// included; beyond them doubles underflow or overflow, and they are refused
// when read, saying why. Parts closer than one part in 10^12 are refused.
TEST(Networks, ValuesTheDoublesCannotCarryAreRefused) {
    const StockFile tiny("5\n" + powerOfTen(-301) + "\n"), huge("5\n" + powerOfTen(301) + "\n");
    const StockFile smallest(powerOfTen(-300) + "\n"), largest(powerOfTen(300) + "\n");
    const StockFile tooClose("1000\n1000.0000000009\n"), justApart("1000\n1000.000000001\n");
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string reason;
    };
    const std::vector<Row> rows = {
        {{"combine", "--stock", tiny.path, "10"}, 2, "stock line 2: a part of"},
        {{"combine", "--stock", huge.path, "10"}, 2, "stock line 2: a part of"},
        {{"combine", "--min", powerOfTen(-301), "10"}, 2, "--min"},
        {{"combine", "--max", powerOfTen(301), "10"}, 2, "--max"},
        {{"combine", powerOfTen(-301)}, 1, "a target of"},
        {{"combine", powerOfTen(301)}, 1, "a target of"},
        {{"combine", "--stock", tooClose.path, "1k"}, 2, "differ by less than one part in 10^12"},
        {{"divide", "--load", powerOfTen(301), "0.5"}, 2, "--load"},
        {{"divide", "--total-min", powerOfTen(-301), "0.5"}, 2, "--total-min"},
        {{"divide", powerOfTen(-301)}, 1, "within 1e-300 of 0 or 1"},
        {{"divide", "0.9" + std::string(300, '9')}, 1, "within 1e-300 of 0 or 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.args));
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_NE(outcome.err.find(row.reason), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    // The ends themselves are taken, and answered exactly.
    const mpq_class tenToThe300 = mpq_class(mpz_class(powerOfTen(300)));
    const Json low = only(run({"combine", "--stock", smallest.path, "--parts", "4", "--format", "json",
                               "0." + std::string(299, '0') + "2"}));
    EXPECT_EQ(fraction(result(low)["value"]), mpq_class(2 / tenToThe300));
    const Json high = only(run({"combine", "--stock", largest.path, "--parts", "4", "--format", "json",
                                "5" + std::string(299, '0')}));
    EXPECT_EQ(fraction(result(high)["value"]), mpq_class(tenToThe300 / 2));
    EXPECT_EQ(run({"combine", "--stock", justApart.path, "2k"}).status, ok);
}

// Whatever a line holds is echoed so that it cannot drive a terminal:
// control bytes and broken UTF-8 are written as "\x1B", in messages and in
// text and TSV answers alike, and a broken sequence is named by its bytes.
TEST(Networks, ControlBytesAreEchoedEscaped) {
    struct Row {
        std::vector<std::string> args;
        std::string input;
        std::string err, out;  // what each must hold
    };
    const std::vector<Row> rows = {
        {{"combine", "1\x1b[31m2\a"}, "", "cannot read '1\\x1B[31m2\\x07': unexpected byte 0x1B", ""},
        {{"combine", "1\xE2\x82" "2"}, "", "cannot read '1\\xE2\\x822': unexpected bytes 0xE2 0x82 at character 2",
         ""},
        {{"combine", "-"}, std::string("\x1b]0;x\a\n1\0002\n", 11), "",
         "error: cannot read '\\x1B]0;x\\x07'"},
        {{"combine", "--format", "tsv", "-"}, "\x1b[2J\n", "", "error\tcannot read '\\x1B[2J'"},
        {{"divide", "--format", "tsv", "-"}, "1/3\x1b\n", "", "error\tcannot read '1/3\\x1B'"},
        {{"combine", "--format", "tsv", "--series", "E3", "-"}, "\x1b" "1k\n", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.args));
        const Outcome outcome = run(row.args, row.input);
        EXPECT_NE(outcome.err.find(row.err), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.out.find(row.out), std::string::npos) << outcome.out;
        for (const std::string* text : {&outcome.out, &outcome.err})
            for (const char c : *text)
                EXPECT_FALSE((c >= 0 && c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) << *text;
    }
    // NUL within a batch line, as read, is escaped too.
    const Outcome nul = run({"combine", "-"}, std::string("1\0002\n", 4));
    EXPECT_NE(nul.out.find("'1\\x002'"), std::string::npos) << nul.out;
}

// A stock list saved with a byte-order mark reads as one without.
TEST(Networks, AStockListsByteOrderMarkIsSkipped) {
    const StockFile marked("\xEF\xBB\xBF" "1k\n2k\n"), plain("1k\n2k\n");
    const Outcome withMark = run({"combine", "--stock", marked.path, "--parts", "2", "3k"});
    EXPECT_EQ(withMark.status, ok) << withMark.err;
    EXPECT_EQ(withMark.out, run({"combine", "--stock", plain.path, "--parts", "2", "3k"}).out);
    EXPECT_EQ(firstLine(withMark), "2 Ком + 1 Ком = 3 Ком, 0 ppm");
}

TEST(Networks, AStockListMayComeThroughAPipe) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string_view text = "# from a pipe\n6k8\n2k2\n";
    ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(ends[1]);
    const Outcome outcome = run({"combine", "--stock", "/dev/fd/" + std::to_string(ends[0]), "--parts", "2", "9k"});
    close(ends[0]);
    EXPECT_EQ(firstLine(outcome), "6,8 Ком + 2,2 Ком = 9 Ком, 0 ppm");
}

// A capacitor's bare number is picofarads, the target's and the options' alike.
TEST(Networks, ACapacitorsBareNumberIsPicofarads) {
    const Outcome outcome = run({"combine", "--capacitor", "--series", "E12", "--min", "100", "--max", "120",
                                 "--parts", "1", "--format", "json", "110"});
    const Json answer = only(outcome);
    EXPECT_EQ(partValue(answer["target"]), frac(110, 1000000000000));
    ASSERT_EQ(answer["results"].size(), 2U);
    for (const Json& r : answer["results"]) {
        const mpq_class part = treeValue(r["tree"], true);
        EXPECT_TRUE(part == frac(100, 1000000000000) || part == frac(120, 1000000000000)) << r;
    }
}

// TSV: whatever spaces and tabs a line has around its value, each answer has
// its fields and no more, the input among them as it reads.
TEST(Networks, TsvFieldsAreTheirOwnWhateverTheLine) {
    struct Row {
        std::vector<std::string> args;
        std::string input, first;  // first: the input field of each answer
        std::size_t fields;
    };
    for (const Row& row : std::vector<Row>{
             {{"combine", "--parts", "1"}, "4k7\t\n", "4k7", 6},
             {{"combine", "--parts", "2"}, "\t 4k7 \r\n", "4k7", 6},
             {{"divide"}, "1/3\t\n", "1/3", 8},
             {{"divide"}, "1\t/\t3\n", "1 / 3", 8},
             {{"divide", "--tolerance", "1", "--vin", "5"}, "\t3V3\n", "3V3", 13},
         }) {
        std::vector<std::string> args = row.args;
        args.insert(args.end(), {"--top", "2", "--format", "tsv", "-"});
        SCOPED_TRACE(::testing::PrintToString(args) + " " + ::testing::PrintToString(row.input));
        const Outcome outcome = run(args, row.input);
        EXPECT_EQ(outcome.status, ok) << outcome.err;
        const std::vector<std::string> lines = textLines(outcome.out);
        ASSERT_EQ(lines.size(), 2U) << outcome.out;
        for (const std::string& line : lines) {
            EXPECT_EQ(line.substr(0, line.find('\t')), row.first) << line;
            EXPECT_EQ(static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1, row.fields) << line;
        }
    }
}

// "0 ppm" is exact; a miss too small to show keeps its sign.
TEST(Networks, AnErrorTooSmallToShowKeepsItsSign) {
    const StockFile stock("1k\n");
    struct Row {
        std::string target, ppm;
    };
    for (const Row& row : std::vector<Row>{{"1000", "0"},
                                           {"999.9999999", "+0"},  // 1 kΩ above it by 0.0001 ppm
                                           {"1000.0000001", "\u2212" "0"},
                                           {"1000.000001", "\u2212" "0.001"}}) {
        SCOPED_TRACE(row.target);
        EXPECT_EQ(firstLine(run({"combine", "--stock", stock.path, "--parts", "1", row.target})),
                  "1 Ком = 1 Ком, " + row.ppm + " ppm");
    }
    const Outcome single = run({"combine", "--stock", stock.path, "--parts", "1", "100"});
    EXPECT_EQ(single.err, "ringcode: warning: 100 ом lies below 1 Ком, the least one part of the set makes; "
                          "the closest is off by +9000000 ppm\n");
}

TEST(Networks, ATargetOutOfReachIsAnsweredWithAWarning) {
    const Outcome high = run({"combine", "--series", "E6", "--min", "1k", "--max", "10k", "--parts", "2", "1M"});
    EXPECT_EQ(high.status, ok);
    EXPECT_EQ(firstLine(high), "10 Ком + 10 Ком = 20 Ком, −980000 ppm");
    EXPECT_NE(high.err.find("warning"), std::string::npos) << high.err;
    EXPECT_NE(high.err.find("−980000 ppm"), std::string::npos) << high.err;
    const Outcome low = run({"combine", "--series", "E6", "--min", "1k", "--max", "10k", "--parts", "2", "100"});
    EXPECT_EQ(firstLine(low), "1 Ком ∥ 1 Ком = 500 ом, +4000000 ppm");
    EXPECT_NE(low.err.find("below"), std::string::npos) << low.err;
    EXPECT_EQ(run({"combine", "--series", "E6", "--parts", "2", "1k"}).err, "");
}

TEST(Networks, ABatchGoesOnPastABadLine) {
    const Outcome combined = run({"combine", "--series", "E6", "--parts", "2", "--top", "2", "--format", "tsv", "-"},
                                 "9k\r\nnine\n0\n1k\n");
    EXPECT_EQ(combined.status, refused);
    EXPECT_EQ(combined.err, "");
    const std::vector<std::string> lines = textLines(combined.out);
    ASSERT_EQ(lines.size(), 6U) << combined.out;
    EXPECT_EQ(lines[0], "9k\t1\t6800 + 2200\t9000\t0\t2");
    EXPECT_EQ(lines[1].substr(0, 5), "9k\t2\t");
    EXPECT_EQ(lines[2].substr(0, 6), "error\t");
    EXPECT_EQ(lines[3].substr(0, 6), "error\t");
    EXPECT_EQ(lines[4], "1k\t1\t1000\t1000\t0\t1");
    EXPECT_EQ(lines[5].substr(0, 5), "1k\t2\t");

    const Outcome divided = run({"divide", "--series", "E24", "--format", "json", "-"}, "0.24\n1.5\n1/3\n");
    EXPECT_EQ(divided.status, refused);
    const std::vector<Json> json = jsonLines(divided.out);
    ASSERT_EQ(json.size(), 3U);
    EXPECT_EQ(result(json[0], 0)["ratio"]["fraction"], "16/67");
    EXPECT_EQ(json[1]["input"], "1.5");
    EXPECT_TRUE(json[1]["error"].is_string());
    EXPECT_EQ(json[2]["ratio"]["fraction"], "1/3");
    EXPECT_EQ(json[2]["results"].size(), 5U);
}

// Whatever the input, every line is JSON and every fraction in lowest terms
// with a positive denominator.
void expectLowestTerms(const Json& node) {
    if (node.is_object()) {
        if (node.contains("fraction")) {
            const std::string text = node["fraction"];
            mpq_class q(text);
            mpq_class reduced = q;
            reduced.canonicalize();
            EXPECT_EQ(q.get_num(), reduced.get_num()) << text;
            EXPECT_EQ(q.get_den(), reduced.get_den()) << text;
            EXPECT_FALSE(q.get_den() == 1 && text.find('/') != std::string::npos) << text;
            EXPECT_TRUE(node["decimal"].is_string());
        }
        for (const auto& [k, v] : node.items()) expectLowestTerms(v);
    } else if (node.is_array()) {
        for (const Json& v : node) expectLowestTerms(v);
    }
}

TEST(Networks, JsonStaysValidAndExactWhateverTheInput) {
    const std::string input = "4k7\xff\n\xc3\n\"\\\t\x01\n0,000001\n999G\n3k14159\n1p\n\n0.000000000000000001\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"combine", "--series", "E12", "--parts", "3", "--format", "json", "-"},
          {"combine", "--capacitor", "--series", "E6", "--format", "json", "-"}}) {
        const Outcome outcome = run(args, input);
        EXPECT_EQ(outcome.status, refused);
        for (const Json& line : jsonLines(outcome.out)) expectLowestTerms(line);
    }
    const std::string ratios = "0.5\n1/3\n0,999999\n0.000001\n2/4\n7/1000\n\xff\n0.3333333333333333333\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"divide", "--series", "E24", "--parts", "3", "--tolerance", "5", "--format", "json", "-"},
          {"divide", "--vin", "12", "--load", "47k", "--format", "json", "-"}}) {
        const Outcome outcome = run(args, ratios);
        EXPECT_EQ(outcome.status, refused);  // \xff is no ratio
        const std::vector<Json> lines = jsonLines(outcome.out);
        EXPECT_EQ(lines.size(), 8U);  // one a line, refused or not
        for (const Json& line : lines) expectLowestTerms(line);
    }
}

}  // namespace
}  // namespace ringcode::cli

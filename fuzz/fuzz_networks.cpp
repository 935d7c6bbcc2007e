// Fuzzes the texts of combine and divide, ratios, output voltages and stock
// lists, and the searches on the parts a stock text lists: no input may crash
// them, a value that reads must read back the same from its exact text, and
// every network found must have the value it claims, in the order claimed.
//
// Input: one byte of settings (bits 0-1: the most parts less one; bit 2:
// capacitors; bit 3: divide instead of combine), then a first line (read as a
// ratio, a voltage and a target) and the stock list.
#include "engine/combine.h"
#include "engine/divide.h"
#include "engine/networks.h"
#include "engine/ringcode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using namespace ringcode;

// Aborting makes the fuzzer record the input as a crash.
[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "fuzz_networks: %s for '%.*s'\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

// A network's value from its members, by the rules of its joinings.
Fraction valueOf(const Node& node, const PartSet& parts) {
    if (node.isPart) return fractionOf(parts.values[node.part]);
    // Resistors add in series and capacitors in parallel; the other joining adds reciprocals and
    // inverts the sum. For example, 2 and 3 ohm in parallel give 1/2 + 1/3 = 5/6, inverted to 6/5.
    const bool adds = (node.joining == Joining::series) == (parts.unit == Unit::ohm);
    Fraction total;
    int count = 0;
    for (const Node& member : node.members) {
        const Fraction v = valueOf(member, parts);
        total += adds ? v : Fraction(1 / v);
        ++count;
    }
    // A joining of fewer than two members is no network, so it is reported as a crash.
    if (count < 2) std::abort();
    return adds ? total : Fraction(1 / total);
}

// Counts the leaves, which is what Combination::parts must equal.
int partsOf(const Node& node) {
    if (node.isPart) return 1;
    int n = 0;
    for (const Node& member : node.members) n += partsOf(member);
    return n;
}

void checkTexts(std::string_view line) {
    if (const std::optional<Fraction> ratio = parseRatio(line)) {
        if (*ratio < 0) fail("a negative ratio", line);
        // A ratio must read back unchanged from its own text.
        if (parseRatio(fractionText(*ratio)) != ratio) fail("a ratio that does not read back", line);
    }
    if (const std::optional<Fraction> volts = parseVoltage(line)) {
        if (*volts < 0) fail("a negative voltage", line);
        // A voltage must be an exact decimal, since the only text written for it here is
        // decimalText with a V.
        if (const std::optional<Decimal> d = exactDecimal(*volts)) {
            if (parseVoltage(decimalText(*d) + "V") != volts) fail("a voltage that does not read back", line);
        } else {
            fail("a voltage that is no decimal", line);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t settings = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // With no newline the whole text is the line; clamping end + 1 makes the stock empty both then
    // and after a trailing newline.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    const std::string_view stock = text.substr(std::min(end + 1, text.size()));
    checkTexts(line);

    const Kind kind = (settings & 4) != 0 ? Kind::capacitor : Kind::resistor;
    const Result<PartSet> parts = stockParts(stock, kind);
    if (!parts.ok) {
        // A stock text may be refused only as a usage error.
        if (!parts.refusal.usage) fail("a stock refusal that is no usage error", stock);
        return 0;
    }
    const std::vector<Decimal>& values = parts.ok->values;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i].significand <= 0 || (i > 0 && fractionOf(values[i - 1]) >= fractionOf(values[i])))
            fail("a stock list not positive, distinct and ascending", stock);
    // The searches run only on one to eight parts.
    if (values.empty() || values.size() > 8) return 0;

    // most is 1 to 4 from the two low bits; settings 2 gives 3.
    const int most = 1 + (settings & 3);
    if ((settings & 8) == 0) {
        const Result<Marking> marking = readMarking(line, kind);
        if (!marking.ok) return 0;
        const Fraction target = fractionOf(marking.ok->readings[0].value.amount);
        if (target <= 0) return 0;
        const Result<Combiner> made = Combiner::make(*parts.ok, most);
        if (!made.ok) fail("a small stock list refused", stock);
        const Combiner& combiner = *made.ok;
        const Result<std::vector<Combination>> best = combiner.best(target, 7);
        if (!best.ok) fail("a small search gave up", line);
        const std::vector<Combination>& found = *best.ok;
        // With at least one part in stock and one part allowed, a network must be found.
        if (found.empty()) fail("no network", line);
        for (std::size_t i = 0; i < found.size(); ++i) {
            const Combination& c = found[i];
            // Each value is recomputed from its tree, and its error must be the exact relative
            // error: 11 against a target of 10 gives 1/10.
            if (valueOf(c.network, *parts.ok) != c.value || c.error != (c.value - target) / target)
                fail("a network whose value is not what it says", line);
            if (partsOf(c.network) != c.parts || c.parts > most) fail("a network of the wrong size", line);
            if (i > 0) {
                const Combination& p = found[i - 1];
                const Fraction a = abs(p.error), b = abs(c.error);
                // Order is by absolute error, then by fewer parts; only neighbouring entries are
                // compared for a repeated text.
                if (a > b || (a == b && p.parts > c.parts)) fail("networks out of order", line);
                if (p.text == c.text) fail("a network listed twice", line);
            }
        }
    } else if (most >= 2) {
        const std::optional<Fraction> ratio = parseRatio(line);
        // Only ratios strictly between 0 and 1 are searched.
        if (!ratio || *ratio <= 0 || *ratio >= 1) return 0;
        DividerRequest request;
        request.maxParts = most;
        request.totalMin = Fraction(1, 1000);
        request.totalMax = 1000000000;
        request.tolerance = Fraction(1, 100);
        const Result<Divider> made = Divider::make(*parts.ok, request);
        if (!made.ok) fail("a small stock list refused", stock);
        const Divider& divider = *made.ok;
        const Result<std::vector<Division>> best = divider.best(*ratio, 7);
        if (!best.ok) fail("a small search gave up", line);
        const std::vector<Division>& found = *best.ok;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const Division& d = found[i];
            const Fraction r1 = valueOf(d.r1, *parts.ok), r2 = valueOf(d.r2, *parts.ok);
            // The ratio is r2 over the total: r1 = 3 and r2 = 1 give 1/4 and a total of 4.
            if (d.ratio != r2 / (r1 + r2) || d.total != r1 + r2) fail("a divider that is not what it says", line);
            if (!(*d.ratioMin < d.ratio && d.ratio < *d.ratioMax)) fail("tolerance bounds not around the ratio", line);
            // Dividers are ordered by absolute error alone; parts are not compared.
            if (i > 0 && abs(found[i - 1].error) > abs(d.error)) fail("dividers out of order", line);
        }
    }
    return 0;
}

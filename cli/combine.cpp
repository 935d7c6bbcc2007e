// combine: the networks of parts on hand nearest to a value.
#include "cli/commands.h"
#include "cli/network_printing.h"
#include "cli/parts.h"

#include <memory>

namespace ringcode::cli {

namespace {

// The shared part options plus --capacitor, which sets the kind used both for the parts on hand
// and for reading each target.
struct CombineOptions : PartOptions {
    bool capacitor = false;
};

int combine(Context& c, const CombineOptions& options) {
    const Kind kind = kindOf(options.capacitor);
    if (stockSharesTheBatch(options, c.streams.in))
        return usageError(c, "--stock and the targets cannot both be read from standard input: give the stock "
                             "list as a file, or the targets as arguments");
    Result<PartSet> parts = partsOnHand(options, kind, Searched::networks);
    if (!parts.ok) return usageError(c, parts.refusal.reason);
    Result<Combiner> made = Combiner::make(std::move(*parts.ok), options.parts);  // built once for every target
    if (!made.ok) return usageError(c, made.refusal.reason);
    const Combiner& combiner = *made.ok;
    // answer calls this once for each target item. A Refusal carries the reason for that item;
    // nullopt means its networks were written to out.
    return answer(c, options.items, [&](std::string_view text, std::string& out) -> Answer {
        const Result<Marking> marking = readMarking(text, kind);
        if (!marking.ok) return Refusal{marking.refusal.reason};
        // Only the first of the marking's readings is taken as the target.
        const Value target = marking.ok->readings[0].value;
        const Fraction goal = fractionOf(target.amount);
        // A zero or negative goal is refused before any search, as is one outside the range
        // valueRangeText names.
        if (goal <= 0) return Refusal{"a target of " + valueText(target) + " makes no network"};
        if (!inValueRange(goal))
            return Refusal{"a target of " + valueText(target) + " lies outside the values a search takes, " +
                           valueRangeText()};
        const Result<std::vector<Combination>> best = combiner.best(goal, options.top);
        if (!best.ok) return Refusal{best.refusal.reason};
        const std::vector<Combination>& found = *best.ok;
        // A target beyond what the set reaches is still answered with the closest networks. A
        // warning on the error stream names the reachable edge and the closest network's error in
        // ppm. When nothing is found, no warning is given.
        const bool low = goal < combiner.lowest(), high = goal > combiner.highest();
        if ((low || high) && !found.empty()) {
            // The edge is shown rounded, in the target's unit.
            const Value edge{roundedDecimal(low ? combiner.lowest() : combiner.highest()), target.unit};
            c.err.text() += "ringcode: warning: " + valueText(target) + " lies " + (low ? "below " : "above ") +
                            valueText(edge) + ", the " + (low ? "least " : "most ") +
                            (options.parts == 1 ? "one part of the set makes"
                                                : std::to_string(options.parts) + " parts of the set make") +
                            "; the closest is off by " + signedPpm(found.front().error) +
                            " ppm\n";
        }
        printCombinations(out, c.format, text, target, combiner.parts(), found);
        return std::nullopt;
    });
}

}  // namespace

void addCombine(CLI::App& app, Context& c) {
    // Held by a shared pointer that the callback copies, so the options live on after this
    // function until the command runs. c is captured by reference and must outlive the parse.
    auto options = std::make_shared<CombineOptions>();
    CLI::App* command = app.add_subcommand("combine", "The networks of up to 4 parts nearest to a value");
    addPartOptions(command, *options, 1, 3);
    command->add_flag("--capacitor", options->capacitor, "Capacitors: a bare number is picofarads");
    addFormat(command, c);
    command->add_option("target", options->items, "The value, or - for standard input")->required();
    command->footer(std::string(ppmNote));
    // CLI11 runs this during the parse; the status it stores is what parsedAndRun returns.
    command->callback([&c, options] { c.status = combine(c, *options); });
}

}  // namespace ringcode::cli

// find: the rings for a whole number, as the window finds them.
#include "cli/commands.h"

#include <memory>

namespace ringcode::cli {

namespace {

// rings and multiplier stay strings; CLI11's IsMember checks hold them to the names listed.
struct FindOptions {
    std::string rings = "4";
    std::string multiplier = "ohm";
    bool noRound = false;
    bool capacitor = false;
    std::vector<std::string> texts;
};

int find(Context& c, const FindOptions& options) {
    // Exactly one TEXT is taken, and text is not marked required, so giving none is refused here
    // as "not 0".
    if (options.texts.size() != 1)
        return usageError(c, "find takes one TEXT, not " + std::to_string(options.texts.size()));
    FindRequest request;
    request.entry = options.texts.front();
    // Any rings value other than "5" means 4, and the check lets through only "4" or "5".
    request.ringcount = options.rings == "5" ? 5 : 4;
    request.multiplier = options.multiplier == "kohm"   ? Multiplier::kohm
                         : options.multiplier == "mohm" ? Multiplier::mohm
                                                        : Multiplier::ohm;
    request.round = !options.noRound;
    request.kind = kindOf(options.capacitor);
    // A single "-" reads the numbers from standard input, one a line, as
    // the other commands read their items.
    return answer(c, options.texts, [&](std::string_view text, std::string& out) -> Answer {
        FindRequest asked = request;
        // Each line copies the request and swaps only entry, so the options apply to every number
        // alike.
        asked.entry = text;
        const std::optional<Finding> finding = findRings(asked);
        if (!finding) return Refusal{std::string(refusalText)};
        // The line is the found value, a tab, the ring names separated by single spaces, a tab,
        // then the reading's text.
        out += finding->actualvalue + "\t";
        for (std::size_t i = 0; i < finding->colours.size(); ++i) {
            const RingColour* colour = findRingColour(finding->colours[i]);
            if (i > 0) out += ' ';
            // A colour with no table entry prints as "?" rather than ending the answer.
            out += colour ? colour->name : "?";
        }
        out += '\t';
        out += finding->reading.text();
        out += '\n';
        return std::nullopt;
    });
}

}  // namespace

void addFind(CLI::App& app, Context& c) {
    auto options = std::make_shared<FindOptions>();
    CLI::App* command = app.add_subcommand("find", "The rings for a whole number, as the window finds them");
    command->add_option("--rings", options->rings, "4 or 5 rings")->check(CLI::IsMember({"4", "5"}));
    command->add_option("--multiplier", options->multiplier, "ohm, kohm or mohm")
        ->check(CLI::IsMember({"ohm", "kohm", "mohm"}));
    command->add_flag("--no-round", options->noRound, "Raise the last digit for any digit dropped");
    command->add_flag("--capacitor", options->capacitor, "A capacitor: picofarads");
    command->add_option("text", options->texts, "The number, or - for standard input");
    command->callback([&c, options] { c.status = find(c, *options); });
}

}  // namespace ringcode::cli

// nearest: the nearest preferred value and its neighbours.
#include "cli/commands.h"

#include <memory>

namespace ringcode::cli {

namespace {

struct NearestOptions {
    std::string series = "E24";
    bool capacitor = false;
    std::vector<std::string> values;
};

int nearest(Context& c, const NearestOptions& options) {
    const Series series = *seriesNamed(options.series);  // the option's check let only names through
    const Kind kind = kindOf(options.capacitor);
    return answer(c, options.values, [&c, kind, series](std::string_view text, std::string& out) -> Answer {
        const Result<Marking> marking = readMarking(text, kind);
        if (!marking.ok) return marking.refusal;
        const Value value = marking.ok->readings[0].value;
        const Result<Nearest> found = nearestValues(value, series);
        if (!found.ok) return found.refusal;
        printNearest(out, c.format, text, value, series, *found.ok);
        return std::nullopt;
    });
}

}  // namespace

void addNearest(CLI::App& app, Context& c) {
    auto options = std::make_shared<NearestOptions>();
    CLI::App* command = app.add_subcommand("nearest", "The nearest preferred value and its neighbours");
    command->add_option("--series", options->series, "E3, E6, E12, E24 (the default), E48, E96 or E192")
        ->check([](const std::string& name) {
            return seriesNamed(name) ? std::string() : "no series is called '" + name + "'";
        });
    command->add_flag("--capacitor", options->capacitor, "A capacitor's value");
    addFormat(command, c);
    command->add_option("value", options->values, "The value, or - for standard input")->required();
    command->callback([&c, options] { c.status = nearest(c, *options); });
}

}  // namespace ringcode::cli

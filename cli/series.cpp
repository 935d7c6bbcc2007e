// series: the values of one decade of a series.
#include "cli/commands.h"

#include <memory>

namespace ringcode::cli {

namespace {

// Each name is trimmed of spaces and tabs at both ends before the lookup, but printSeries gets the
// untrimmed text as the input it echoes. An unknown name is refused with the list of valid names,
// and returning nullopt marks success.
int series(Context& c, const std::vector<std::string>& names) {
    return answer(c, names, [&c](std::string_view text, std::string& out) -> Answer {
        std::string_view name = text;
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
        const std::optional<Series> named = seriesNamed(name);
        if (!named)
            return Refusal{"no series is called '" + std::string(name) + "': E3, E6, E12, E24, E48, E96 or E192"};
        printSeries(out, c.format, text, *named);
        return std::nullopt;
    });
}

}  // namespace

// The vector is shared with the callback, so the storage CLI11 binds the argument to stays alive
// until the command runs.
void addSeries(CLI::App& app, Context& c) {
    auto names = std::make_shared<std::vector<std::string>>();
    CLI::App* command = app.add_subcommand("series", "The values of one decade of a series");
    addFormat(command, c);
    command->add_option("name", *names, "E3 ... E192, or - for standard input")->required();
    command->callback([&c, names] { c.status = series(c, *names); });
}

}  // namespace ringcode::cli

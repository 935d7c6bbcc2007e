#include "cli/parts.h"

#include <fstream>
#include <sstream>

namespace ringcode::cli {

void addPartOptions(CLI::App* command, PartOptions& options, int fewestParts, int defaultParts) {
    options.parts = defaultParts;
    command->add_option("--series", options.series, "E3 ... E192 (default E24): every value between --min and --max")
        ->check([](const std::string& name) {
            return seriesNamed(name) ? std::string() : "no series is called '" + name + "'";
        });
    command->add_option("--stock", options.stock, "A file of the values on hand, one a line");
    command->add_option("--min", options.min, "The smallest series value (default 1 ohm, 1 pF)");
    command->add_option("--max", options.max, "The largest series value (default 10 Mohm, 1000 uF)");
    command->add_option("--exclude", options.exclude, "A value not to use (repeat the option for more)")
        ->allow_extra_args(false);
    command->add_option("--parts", options.parts,
                        "At most this many parts, " + std::to_string(fewestParts) + " to 4 (default " +
                            std::to_string(defaultParts) + ")")
        ->check(CLI::Range(fewestParts, 4));
    command->add_option("--top", options.top, "Print this many, 1 to 100 (default 5)")->check(CLI::Range(1, 100));
}

Result<Decimal> optionValue(std::string_view option, std::string_view text, Kind kind) {
    const Result<Marking> marking = readMarking(text, kind);
    if (!marking.ok) return Result<Decimal>::refused(std::string(option) + ": " + marking.refusal.reason, true);
    Result<Decimal> out;
    out.ok = normalized(marking.ok->readings[0].value.amount);
    return out;
}

Result<PartSet> partsOnHand(const PartOptions& options, Kind kind) {
    using R = Result<PartSet>;
    const Unit unit = kind == Kind::capacitor ? Unit::farad : Unit::ohm;
    const std::size_t limit = partLimit(options.parts);
    R parts;
    if (!options.stock.empty()) {
        if (!options.series.empty() || !options.min.empty() || !options.max.empty())
            return R::refused("--stock takes no --series, --min or --max: it lists the parts on hand", true);
        std::ifstream file(options.stock, std::ios::binary);
        std::ostringstream text;
        if (file) text << file.rdbuf();
        if (!file || file.bad()) return R::refused("cannot read the stock list '" + options.stock + "'", true);
        parts = stockParts(text.str(), kind);
    } else {
        const Series series = options.series.empty() ? Series::e24 : *seriesNamed(options.series);
        Decimal min = unit == Unit::ohm ? Decimal{1, 0} : Decimal{1, -12};
        Decimal max = unit == Unit::ohm ? Decimal{1, 7} : Decimal{1, -3};
        if (!options.min.empty()) {
            const Result<Decimal> given = optionValue("--min", options.min, kind);
            if (!given.ok) return R::refused(given.refusal.reason, true);
            min = *given.ok;
        }
        if (!options.max.empty()) {
            const Result<Decimal> given = optionValue("--max", options.max, kind);
            if (!given.ok) return R::refused(given.refusal.reason, true);
            max = *given.ok;
        }
        parts = seriesParts(series, min, max, unit, limit);
    }
    if (!parts.ok) return parts;
    std::vector<Decimal> excluded;
    for (const std::string& text : options.exclude) {
        const Result<Decimal> value = optionValue("--exclude", text, kind);
        if (!value.ok) return R::refused(value.refusal.reason, true);
        excluded.push_back(*value.ok);
    }
    exclude(*parts.ok, excluded);
    return parts;
}

}  // namespace ringcode::cli

// divide: the dividers of parts on hand nearest to a ratio.
#include "cli/commands.h"
#include "cli/network_printing.h"
#include "cli/parts.h"

#include <memory>

namespace ringcode::cli {

namespace {

// Keeps each divider option as raw text, so it is parsed and checked only when the command runs,
// with a message that names it.
struct DivideOptions : PartOptions {
    std::string total, totalMin, totalMax, load, tolerance, vin;
};

// A resistance option: reads as `value` reads it and is positive.
Result<Fraction> positive(std::string_view option, const std::string& text) {
    const Result<Decimal> value = optionValue(option, text, Kind::resistor);
    // A value that cannot be read becomes a usage refusal carrying the reader's reason.
    if (!value.ok) return Result<Fraction>::refused(value.refusal.reason, true);
    // The sign is tested on the significand before any conversion, so 0 and negatives never reach
    // the range check.
    if (value.ok->significand <= 0)
        return Result<Fraction>::refused(std::string(option) + " must be more than 0, not '" + text + "'", true);
    Result<Fraction> out;
    out.ok = fractionOf(*value.ok);
    // A positive value still has to fall inside the range a search covers; outside it is a usage
    // error too.
    if (!inValueRange(*out.ok))
        return Result<Fraction>::refused(std::string(option) + " '" + text +
                                             "' lies outside the values a search takes, " + valueRangeText(),
                                         true);
    return out;
}

int divide(Context& c, const DivideOptions& options) {
    // Every option is checked before any target is read: --vin, the four resistances, --tolerance,
    // then the stock, each failure being a usage error.
    DividerRequest wanted;
    wanted.maxParts = options.parts;
    std::optional<Fraction> vin;
    if (!options.vin.empty()) {
        vin = parseVoltage(options.vin);
        // Each output voltage is later divided by this one, so 0 or less is refused.
        if (!vin || *vin <= 0) return usageError(c, "--vin takes a voltage more than 0, not '" + options.vin + "'");
    }
    // Each tuple pairs the option's name, for messages, with its text and the request field it
    // fills; empty text leaves that field unset.
    for (auto [option, text, into] : {std::tuple{"--total", &options.total, &wanted.total},
                                      std::tuple{"--total-min", &options.totalMin, &wanted.totalMin},
                                      std::tuple{"--total-max", &options.totalMax, &wanted.totalMax},
                                      std::tuple{"--load", &options.load, &wanted.load}}) {
        if (text->empty()) continue;
        const Result<Fraction> value = positive(option, *text);
        if (!value.ok) return usageError(c, value.refusal.reason);
        *into = *value.ok;
    }
    if (!options.tolerance.empty()) {
        const std::optional<Decimal> given = parsePercent(options.tolerance);
        // A percentage from 0 up to below 100 is taken: "100%" parses as 100 and is refused.
        if (!given || given->significand < 0 || fractionOf(*given) >= 100)
            return usageError(c, "--tolerance takes a percentage, at least 0 and below 100, not '" + options.tolerance + "'");
        // Kept as a fraction of one: 5% becomes 5 / 100 = 1/20.
        wanted.tolerance = fractionOf(*given) / 100;
    }

    // The stock and the targets cannot both come from standard input; this is checked before
    // partsOnHand runs.
    if (stockSharesTheBatch(options, c.streams.in))
        return usageError(c, "--stock and the targets cannot both be read from standard input: give the stock "
                             "list as a file, or the targets as arguments");
    Result<PartSet> parts = partsOnHand(options, Kind::resistor, Searched::dividers);
    if (!parts.ok) return usageError(c, parts.refusal.reason);
    Result<Divider> made = Divider::make(std::move(*parts.ok), wanted);  // built once for every target
    if (!made.ok) return usageError(c, made.refusal.reason);
    const Divider& divider = *made.ok;
    // The total window the divider settled on is kept only to quote it when no divider fits.
    const DividerOptions& window = divider.options();
    return answer(c, options.items, [&](std::string_view text, std::string& out) -> Answer {
        DivideTarget target;
        // Only whether --tolerance was given is passed on here; the value itself went into the
        // divider's request.
        target.tolerance = wanted.tolerance.has_value();
        if (vin) {
            const std::optional<Fraction> vout = parseVoltage(text);
            if (!vout) return Refusal{"cannot read '" + std::string(text) + "' as an output voltage"};
            if (*vout <= 0 || *vout >= *vin)
                return Refusal{"the output voltage " + std::string(text) + " must lie strictly between 0 and " +
                               options.vin};
            target.vin = vin;
            // With --vin each target is a voltage: 3.3 with --vin 5 gives the ratio 3.3 / 5 =
            // 0.66.
            target.ratio = *vout / *vin;
        } else {
            const std::optional<Fraction> ratio = parseRatio(text);
            if (!ratio) return Refusal{"cannot read '" + std::string(text) + "' as a ratio (0.24, 0,24 or 1/3)"};
            if (*ratio <= 0 || *ratio >= 1)
                return Refusal{"the ratio " + std::string(text) + " must lie strictly between 0 and 1"};
            target.ratio = *ratio;
        }
        // Testing 1 - ratio as well refuses ratios close to 1 as well as those close to 0.
        if (!inValueRange(target.ratio) || !inValueRange(1 - target.ratio))
            return Refusal{"the ratio of " + std::string(text) + " lies within 1e-" +
                           std::to_string(valueRangeExponent) + " of 0 or 1, closer than a search can take"};
        // best is asked for options.top divisions; an empty answer is refused with the window
        // quoted.
        const Result<std::vector<Division>> best = divider.best(target.ratio, options.top);
        if (!best.ok) return Refusal{best.refusal.reason};
        const std::vector<Division>& found = *best.ok;
        if (found.empty())
            return Refusal{"no divider of up to " + std::to_string(options.parts) + " parts has R1 + R2 from " +
                           valueText({roundedDecimal(window.totalMin), Unit::ohm}) + " to " +
                           valueText({roundedDecimal(window.totalMax), Unit::ohm})};
        printDivisions(out, c.format, text, target, divider.parts(), found);
        return std::nullopt;
    });
}

}  // namespace

void addDivide(CLI::App& app, Context& c) {
    auto options = std::make_shared<DivideOptions>();
    CLI::App* command = app.add_subcommand("divide", "The dividers of up to 4 resistors nearest to a ratio");
    addPartOptions(command, *options, 2, 2);
    command->add_option("--total", options->total, "The preferred R1 + R2 (default 10k)");
    command->add_option("--total-min", options->totalMin, "The least R1 + R2 (default --total / 10)");
    command->add_option("--total-max", options->totalMax, "The most R1 + R2 (default --total x 10)");
    command->add_option("--load", options->load, "A load across R2");
    command->add_option("--tolerance", options->tolerance, "Each part off by up to this percentage");
    command->add_option("--vin", options->vin, "The input voltage: the argument is then the output voltage");
    addFormat(command, c);
    command->add_option("ratio", options->items, "The ratio R2 / (R1 + R2), or with --vin the output voltage, "
                                                  "or - for standard input")
        ->required();
    command->footer(std::string(ppmNote));
    command->callback([&c, options] { c.status = divide(c, *options); });
}

}  // namespace ringcode::cli

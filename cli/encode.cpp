// encode: the bands that carry a value.
#include "cli/commands.h"

#include <memory>

namespace ringcode::cli {

namespace {

// Option values as given; tcr stays empty unless --tcr appears, so an absent coefficient differs
// from 0.
struct EncodeOptions {
    int bands = 4;
    std::string tolerance;
    std::optional<int> tcr;
    bool capacitor = false;
    std::vector<std::string> values;
};

// Options are checked once before the loop, and an invalid one ends the run before any item is
// read.
int encode(Context& c, const EncodeOptions& options) {
    EncodeRequest wanted;
    wanted.bands = options.bands;
    if (!options.tolerance.empty()) {
        // The percentage is read once here and compared below with any tolerance a line's own text
        // gives.
        wanted.tolerancePercent = parsePercent(options.tolerance);
        if (!wanted.tolerancePercent)
            return usageError(c, "--tolerance takes a percentage, not '" + options.tolerance + "'");
    }
    if (options.tcr) {
        // The range is checked before the cast to int16_t, so 70000 is refused instead of being
        // narrowed.
        if (*options.tcr < 0 || *options.tcr > 1000)
            return usageError(c, "no band carries a temperature coefficient of " + std::to_string(*options.tcr) +
                                     " ppm/K");
        wanted.tcrPpmPerK = static_cast<std::int16_t>(*options.tcr);
    }
    // A request no value could satisfy is a usage error before any input.
    if (const Result<Encoded> check = encodeBands({Decimal{1, 0}, Unit::ohm}, wanted);
        !check.ok && check.refusal.usage)
        return usageError(c, check.refusal.reason);

    const Kind kind = kindOf(options.capacitor);
    // wanted is captured by copy and copied again for each line, so a tolerance taken from one
    // line's text never carries over to the next.
    return answer(c, options.values, [&c, kind, wanted](std::string_view text, std::string& out) -> Answer {
        const Result<Marking> marking = readMarking(text, kind);
        if (!marking.ok) return marking.refusal;
        EncodeRequest asked = wanted;
        if (const std::optional<Decimal>& given = marking.ok->tolerancePercent) {
            // Tolerances are compared normalized, so 5 and 5.0 agree; when --tolerance and the
            // text both give one and they differ, the line is refused.
            if (asked.tolerancePercent && normalized(*asked.tolerancePercent) != normalized(*given))
                return Refusal{"the text gives a tolerance of " + decimalText(*given) + " %, --tolerance another"};
            asked.tolerancePercent = given;
        }
        const Value value = marking.ok->readings[0].value;  // the first reading counts
        const Result<Encoded> encoded = encodeBands(value, asked);
        // Only the reason is kept, so a refusal here never counts as a usage error.
        if (!encoded.ok) return Refusal{encoded.refusal.reason};
        printEncoded(out, c.format, text, value, *encoded.ok);
        return std::nullopt;
    });
}

}  // namespace

void addEncode(CLI::App& app, Context& c) {
    auto options = std::make_shared<EncodeOptions>();
    CLI::App* command = app.add_subcommand("encode", "The bands that carry a value");
    command->add_option("--bands", options->bands, "3, 4, 5 or 6 bands (default 4)")
        ->check(CLI::IsMember({3, 4, 5, 6}));
    command->add_option("--tolerance", options->tolerance, "Tolerance in percent");
    command->add_option("--tcr", options->tcr, "Temperature coefficient in ppm/K (6 bands)");
    command->add_flag("--capacitor", options->capacitor, "A capacitor, coded in picofarads");
    addFormat(command, c);
    command->add_option("value", options->values, "The value, or - for standard input")->required();
    command->callback([&c, options] { c.status = encode(c, *options); });
}

}  // namespace ringcode::cli

// value: every reading of a marking or a written value.
#include "cli/commands.h"

#include <memory>

namespace ringcode::cli {

namespace {

struct ValueOptions {
    bool capacitor = false;
    std::vector<std::string> texts;
};

// The kind is worked out once from the flag and captured by value. For each text, a failed
// readMarking returns its refusal unchanged; otherwise printMarking echoes the original text.
int value(Context& c, const ValueOptions& options) {
    const Kind kind = kindOf(options.capacitor);
    return answer(c, options.texts, [&c, kind](std::string_view text, std::string& out) -> Answer {
        const Result<Marking> marking = readMarking(text, kind);
        if (!marking.ok) return marking.refusal;
        printMarking(out, c.format, text, *marking.ok);
        return std::nullopt;
    });
}

}  // namespace

// The callback's shared_ptr keeps the parsed flag and texts alive after this function returns.
void addValue(CLI::App& app, Context& c) {
    auto options = std::make_shared<ValueOptions>();
    CLI::App* command = app.add_subcommand("value", "Every reading of a marking or a written value");
    command->add_flag("--capacitor", options->capacitor, "Read capacitor markings");
    addFormat(command, c);
    command->add_option("text", options->texts, "The marking, or - for standard input")->required();
    command->callback([&c, options] { c.status = value(c, *options); });
}

}  // namespace ringcode::cli

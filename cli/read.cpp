// read: the value of a component's value rings, as the window reads it.
#include "cli/commands.h"

#include <array>
#include <memory>

namespace ringcode::cli {

namespace {

// ASCII capitals are lowered and "grey" becomes "gray" before an exact match against the names in
// ringColours. Other bytes are left as they are, so names in other scripts match only as written.
std::optional<RingColourId> colourNamed(std::string_view name) {
    std::string wanted(name);
    for (char& ch : wanted)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (wanted == "grey") wanted = "gray";
    for (const RingColour& colour : ringColours)
        if (colour.name == wanted) return colour.id;
    return std::nullopt;
}

struct ReadOptions {
    bool capacitor = false;
    std::vector<std::string> colours;
};

// The ring count is one more than the number of value colours, so three colours mean four rings
// and four mean five. Each colour is checked against offeredColours for its position at that count
// before any state is built.
int read(Context& c, const ReadOptions& options) {
    const std::vector<std::string>& names = options.colours;
    if (names.size() != 3 && names.size() != 4)
        return usageError(c, "read takes three or four colours, not " + std::to_string(names.size()));

    std::array<RingColourId, 4> rings{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<RingColourId> id = colourNamed(names[i]);
        if (!id) return usageError(c, "unknown colour '" + names[i] + "'");
        rings[i] = *id;
    }
    const auto ringcount = static_cast<std::uint8_t>(names.size() + 1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int ring = static_cast<int>(i) + 1;
        if (!offeredColours(ring, ringcount).contains(rings[i]))
            return failure(c, "ring " + std::to_string(ring) + " cannot be " +
                                  std::string(ringColour(rings[i]).name));
    }

    // Rings set by hand carry the code the colour dialog records with their colour.
    RingState state;
    state.ringcount = ringcount;
    state.kind = kindOf(options.capacitor);
    state.code1 = ringColour(rings[0]).code;
    state.code2 = ringColour(rings[1]).code;
    state.code3 = ringColour(rings[2]).code;
    state.ring3 = ringColour(rings[2]).value;
    // With four rings only code1 to code3 and ring3 are set, and code4 and ring4 keep RingState's
    // defaults.
    if (ringcount == 5) {
        state.code4 = ringColour(rings[3]).code;
        state.ring4 = ringColour(rings[3]).value;
    }
    // Colours that passed the position check can still have no reading, and that case fails
    // instead of printing.
    const std::optional<Reading> reading = readRings(state);
    if (!reading) return failure(c, "these rings cannot be read");
    return printed(c, reading->text());
}

}  // namespace

// The options live in a shared_ptr that the callback holds, so the storage CLI11 writes into
// outlives addRead. c is captured by reference and must outlive the parse.
void addRead(CLI::App& app, Context& c) {
    auto options = std::make_shared<ReadOptions>();
    CLI::App* command = app.add_subcommand("read", "The value of four or five rings, as the window reads it");
    command->add_flag("--capacitor", options->capacitor, "A capacitor: picofarads");
    command->add_option("colours", options->colours, "The value rings' colours, first ring first");
    command->callback([&c, options] { c.status = read(c, *options); });
}

}  // namespace ringcode::cli

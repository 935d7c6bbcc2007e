// decode: the value, tolerance and series of a part's bands.
#include "cli/commands.h"

#include <array>
#include <memory>

namespace ringcode::cli {

namespace {

// The bands of one part, separated by spaces or tabs.
Answer decodeLine(std::string_view line, std::string& out, Format format) {
    // Only six words are kept, but every word is counted, so extra bands are refused by their
    // count rather than cut off.
    std::array<std::string_view, 6> words{};
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (count < words.size()) words[count] = line.substr(i, end - i);
        ++count;
        i = end;
    }
    // For example, seven words give count 7 and are refused here, before decodeBands is called.
    if (count > words.size()) return Refusal{bandCountRefusal(count), true};
    const Result<Decoded> decoded = decodeBands(std::span<const std::string_view>(words.data(), count));
    if (!decoded.ok) return decoded.refusal;
    printDecoded(out, format, line, *decoded.ok);
    return std::nullopt;
}

int decode(Context& c, const std::vector<std::string>& bands) {
    // Only a lone "-" goes through the batch loop and decodeLine; arguments skip the six-word
    // array, so decodeBands alone judges their count.
    if (bands.size() == 1 && bands.front() == "-")
        return answer(c, bands, [&c](std::string_view line, std::string& out) {
            return decodeLine(line, out, c.format);
        });

    // Bands given as arguments may be any number: the count is refused by name.
    const std::vector<std::string_view> words(bands.begin(), bands.end());
    const Result<Decoded> decoded = decodeBands(words);
    // A refusal marked usage prints the usage as well, and any other is a plain failure with
    // status refused.
    if (!decoded.ok)
        return decoded.refusal.usage ? usageError(c, decoded.refusal.reason) : failure(c, decoded.refusal.reason);
    std::string joined;
    // The echoed input is the arguments joined by single spaces, e.g. brown black red.
    for (const std::string& word : bands) joined += (joined.empty() ? "" : " ") + word;
    printDecoded(c.out.text(), c.format, joined, *decoded.ok);
    return ok;
}

}  // namespace

void addDecode(CLI::App& app, Context& c) {
    auto bands = std::make_shared<std::vector<std::string>>();
    CLI::App* command = app.add_subcommand("decode", "The value, tolerance and series of a part's bands");
    addFormat(command, c);
    command->add_option("bands", *bands, "The bands, first band first, or - for standard input")->required();
    command->callback([&c, bands] { c.status = decode(c, *bands); });
}

}  // namespace ringcode::cli

/*
 * Gives the chance of each paint colour for a ring from a fitted multinomial logistic table.
 * parseColourModel checks the table's text: ten means and scales, a degree, a temperature, and one
 * weight row per colour whose length matches the degree. features standardises and clamps the ten
 * plain measures of ring and body, then appends their products. colourChances takes each colour's
 * biased dot product with those features, divides by the temperature and applies a softmax. The
 * built-in table is parsed once, on first use.
 */
#include "photo/colours.h"

#include "photo/decode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace ringcode::photo {
namespace {

// Ring Lab, body Lab, their difference, and the log ratio of the spreads.
constexpr std::size_t plainCount = 10;
// Standardised features are held within this many spreads of the mean, so
// that no colour is extrapolated far: scripts/fit-photo.py's CLIP, which
// must match (df055bf, "features held to the fitted range").
constexpr double fittedRange = 4.0;

// Degree 1 gives 10, degree 2 gives 10 + 55 = 65, and degree 3 gives 65 + 220 = 285. A weight row
// holds one more, for the bias.
std::size_t expandedCount(int degree) {
    std::size_t n = plainCount;
    if (degree >= 2) n += plainCount * (plainCount + 1) / 2;
    if (degree >= 3) n += plainCount * (plainCount + 1) * (plainCount + 2) / 6;
    return n;
}

#include "photo/model/colours.inc"

// The features in the order the fitting script makes them: the plain ones
// standardised, then every product of two of them (i <= j), then of three.
std::vector<double> features(const ColourModel& model, const Look& ring, const Look& body) {
    std::array<double, plainCount> z{};
    for (std::size_t c = 0; c < 3; ++c) {
        const int i = static_cast<int>(c);
        z[c] = ring.lab[i];
        z[c + 3] = body.lab[i];
        z[c + 6] = ring.lab[i] - body.lab[i];
    }
    // Adding one to each spread keeps the log finite when a spread is 0; equal spreads give 0.
    z[9] = std::log((ring.spread + 1.0) / (body.spread + 1.0));
    // held to the range the table was fitted on, as the fitting script holds them
    for (std::size_t i = 0; i < plainCount; ++i)
        z[i] = std::clamp((z[i] - model.mean[i]) / model.scale[i], -fittedRange, fittedRange);
    std::vector<double> out(z.begin(), z.end());
    out.reserve(expandedCount(model.degree));
    // Products are taken with i <= j (and j <= k), in the order the weight rows expect; another
    // order would pair each weight with the wrong product.
    if (model.degree >= 2)
        for (std::size_t i = 0; i < plainCount; ++i)
            for (std::size_t j = i; j < plainCount; ++j) out.push_back(z[i] * z[j]);
    if (model.degree >= 3)
        for (std::size_t i = 0; i < plainCount; ++i)
            for (std::size_t j = i; j < plainCount; ++j)
                for (std::size_t k = j; k < plainCount; ++k) out.push_back(z[i] * z[j] * z[k]);
    return out;
}

// Splits on spaces and tabs. Any word that is not wholly a finite number empties the result, which
// the callers' size checks then refuse.
std::vector<double> numbers(std::string_view line) {
    std::vector<double> out;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > at) {
            // from_chars, not strtod: the same numbers in every locale
            const std::string_view word = line.substr(at, end - at);
            double v = 0;
            const auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), v);
            if (error != std::errc() || stop != word.data() + word.size() || !std::isfinite(v)) return {};
            out.push_back(v);
        }
        at = end;
    }
    return out;
}

}  // namespace

std::optional<ColourModel> parseColourModel(std::string_view text) {
    ColourModel model;
    std::size_t weightsSeen = 0;
    while (!text.empty()) {
        // With no newline left, find gives npos, which the min turns into the rest of the text.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line[0] == '#') continue;
        const std::size_t space = line.find(' ');
        // A key with nothing after it refuses the table.
        if (space == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, space);
        line.remove_prefix(space + 1);
        // A repeated mean or scale line replaces the earlier one.
        if (key == "mean") {
            model.mean = numbers(line);
        } else if (key == "scale") {
            model.scale = numbers(line);
        } else if (key == "degree") {
            const auto d = numbers(line);
            if (d.size() != 1 || (d[0] != 1 && d[0] != 2 && d[0] != 3)) return std::nullopt;
            model.degree = static_cast<int>(d[0]);
        } else if (key == "temperature") {
            const auto t = numbers(line);
            if (t.size() != 1 || t[0] <= 0) return std::nullopt;
            model.temperature = t[0];
        } else {
            const std::size_t gap = line.find(' ');
            if (key != "colour" || gap == std::string_view::npos) return std::nullopt;
            const auto band = bandNamed(line.substr(0, gap));
            if (!band || static_cast<std::size_t>(*band) >= paintCount) return std::nullopt;
            auto w = numbers(line.substr(gap + 1));
            // The length is checked against the degree read so far (2 when none has been). A
            // degree line therefore belongs before the colour lines: 66 numbers per colour at
            // degree 2.
            if (w.size() != expandedCount(model.degree) + 1) return std::nullopt;
            auto& slot = model.weights[static_cast<std::size_t>(*band)];
            // A colour given twice replaces its row without being counted twice, so each of the
            // twelve must appear.
            if (slot.empty()) ++weightsSeen;
            slot = std::move(w);
        }
    }
    if (model.mean.size() != plainCount || model.scale.size() != plainCount || weightsSeen != paintCount)
        return std::nullopt;
    // Scales divide the features, so each must be positive; NaN fails this test too.
    for (double s : model.scale)
        if (!(s > 0)) return std::nullopt;
    return model;
}

std::optional<ColourModel> colourModelFile(const std::string& path) {
    const FileBytes file = readFile(path);
    // The file's refusal reason is not kept: an unreadable file gives none, as an invalid table
    // does.
    if (file.refused) return std::nullopt;
    return parseColourModel(std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
}

const ColourModel& builtinColourModel() {
    // Throws `std::bad_optional_access` on first use should the built-in text not parse.
    static const ColourModel model = parseColourModel(builtinColours).value();
    return model;
}

std::array<double, paintCount> colourChances(const ColourModel& model, const Look& ring, const Look& body) {
    const auto x = features(model, ring, body);
    std::array<double, paintCount> logit{};
    for (std::size_t c = 0; c < paintCount; ++c) {
        const auto& w = model.weights[c];
        double s = w[0];
        // w[0] is the bias; w[i + 1] weighs feature i.
        for (std::size_t i = 0; i < x.size(); ++i) s += w[i + 1] * x[i];
        // A temperature above 1 flattens the chances and one below 1 sharpens them.
        logit[c] = s / model.temperature;
    }
    // Subtracting the largest logit keeps exp from overflowing and leaves the ratios unchanged.
    // Logits 1000 and 999 give exp(0) and exp(-1), so chances of about 0.73 and 0.27.
    const double top = *std::max_element(logit.begin(), logit.end());
    double sum = 0;
    std::array<double, paintCount> p{};
    for (std::size_t c = 0; c < paintCount; ++c) sum += p[c] = std::exp(logit[c] - top);
    for (auto& v : p) v /= sum;
    return p;
}

}  // namespace ringcode::photo

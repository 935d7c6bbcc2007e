/*
 * Turns calibration text into two (weight, confidence) tables and a threshold, and uses them to
 * give weighed values their confidences. parseCalibration reads lines of a key and numbers: one
 * "threshold", one "apart" and one "agreed" table, each checked as it is read. The built-in
 * calibrations are parsed once, on first use, and `value()` throws `std::bad_optional_access`
 * should their text not parse. calibrated interpolates in the table chosen by agreement, and judge
 * uses it for the likeliest value, sharing the rest among the others.
 */
#include "photo/calibration.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>

namespace ringcode::photo {
namespace {

#include "photo/model/calibration.inc"
#include "photo/model/ringcalibration.inc"

// Accepts a word only when all of it parses as a number in [0, 1]: "0.5x" and "nan" are refused,
// the latter by the range test.
bool number(const std::string& word, double& out) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out);
    return error == std::errc() && end == word.data() + word.size() && out >= 0 && out <= 1;
}

}  // namespace

std::optional<Calibration> parseCalibration(std::string_view text) {
    Calibration calibration;
    bool haveThreshold = false;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key;
        // Blank lines and lines whose first word starts with '#' are skipped.
        if (!(words >> key) || key.starts_with('#')) continue;
        if (key == "threshold") {
            std::string word;
            if (!(words >> word) || !number(word, calibration.threshold)) return std::nullopt;
            haveThreshold = true;
        } else if (key == "apart" || key == "agreed") {
            auto& table = calibration.tables[key == "agreed" ? 1 : 0];
            // A table named twice refuses the whole text.
            if (!table.empty()) return std::nullopt;
            for (std::string w, c; words >> w >> c;) {
                std::pair<double, double> point;
                if (!number(w, point.first) || !number(c, point.second)) return std::nullopt;
                // Weights must strictly rise and confidences not fall: (0.5, 0.6) after (0.5, 0.7)
                // is refused.
                if (!table.empty() && (point.first <= table.back().first || point.second < table.back().second))
                    return std::nullopt;
                table.push_back(point);
            }
            // Two points at least, so that calibrated always has a segment to interpolate in.
            if (table.size() < 2) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!haveThreshold || calibration.tables[0].empty() || calibration.tables[1].empty()) return std::nullopt;
    return calibration;
}

const Calibration& builtinCalibration() {
    static const Calibration calibration = parseCalibration(builtinCalibrationText).value();
    return calibration;
}

const Calibration& ringReaderCalibration() {
    static const Calibration calibration = parseCalibration(ringReaderCalibrationText).value();
    return calibration;
}

double calibrated(const Calibration& calibration, double weight, bool agreed) {
    const auto& table = calibration.tables[agreed ? 1 : 0];
    if (weight <= table.front().first) return table.front().second;
    if (weight >= table.back().first) return table.back().second;
    // The weight lies strictly inside the table here, so `above` is neither the first point nor
    // the end. With points (0.2, 0.3) and (0.6, 0.7), weight 0.4 gives t = 0.5 and confidence 0.5.
    const auto above = std::upper_bound(table.begin(), table.end(), weight,
                                        [](double w, const auto& point) { return w < point.first; });
    const auto below = above - 1;
    const double t = (weight - below->first) / (above->first - below->first);
    return below->second + t * (above->second - below->second);
}

Judged judge(const Weighing& weighing, const Calibration& calibration) {
    Judged judged;
    if (weighing.values.empty()) return judged;
    judged.weight = weighing.values.front().weight;
    judged.agreed = weighing.agreed;
    const double confidence = calibrated(calibration, judged.weight, judged.agreed);
    // The others share 1 - confidence in proportion to their weights. With a top weight of 0.6 and
    // a confidence of 0.8, rest is 0.5, so a value weighing 0.3 gets 0.15. No other value is given
    // more than the top one. A top weight of 1 leaves the others nothing and avoids dividing by
    // zero.
    const double rest = judged.weight < 1 ? (1 - confidence) / (1 - judged.weight) : 0;
    for (const WeighedValue& value : weighing.values)
        judged.values.push_back({value, std::min(confidence, value.weight * rest)});
    // Set apart from the loop, which gave the likeliest value min(confidence, weight × rest)
    // rather than its table value.
    judged.values.front().confidence = confidence;
    judged.sure = confidence >= calibration.threshold;
    return judged;
}

}  // namespace ringcode::photo

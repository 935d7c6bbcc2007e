// The calibration: the weight the witnesses give the likeliest value turned
// into its confidence, the chance that it is right, as measured on photos of
// values the tables were not fitted on. A monotone table for readings whose
// two witnesses each find this value likeliest, and one for the rest; made by
// scripts/fit-calibration.py, with the threshold below which the answer is
// "cannot tell".
#pragma once

#include "photo/weighing.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ringcode::photo {

struct Calibration {
    // (weight, confidence) points, weights rising, confidences not falling;
    // [0] when the witnesses' likeliest values differ, [1] when they agree
    std::array<std::vector<std::pair<double, double>>, 2> tables;
    double threshold = 1;  // a likeliest value less likely than this: "cannot tell"
};

// The calibration from its text, or none when it is not one (points out of
// order, a confidence that falls, a number out of [0, 1]).
std::optional<Calibration> parseCalibration(std::string_view text);

// The witnesses' that weigh ring by ring, and the ring reader's (whose
// tables say whether those witnesses find its likeliest value likeliest).
const Calibration& builtinCalibration();
const Calibration& ringReaderCalibration();

// The confidence in a value weighed so: the chance that it is right.
double calibrated(const Calibration& calibration, double weight, bool agreed);

// A value weighed, and the chance that it is right.
struct JudgedValue {
    WeighedValue weighed;
    double confidence = 0;  // its weight calibrated
};

// The values weighed, with their confidences.
struct Judged {
    std::vector<JudgedValue> values;  // likeliest first
    double weight = 0;                // the likeliest value's weight, before calibration
    bool agreed = false;              // both witnesses found it likeliest
    bool sure = false;                // its confidence reaches the threshold
};

// The likeliest value's confidence from the table; the others share what is
// left in the proportion the witnesses gave them.
Judged judge(const Weighing& weighing, const Calibration& calibration);

}  // namespace ringcode::photo

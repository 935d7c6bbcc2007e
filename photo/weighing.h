// The weighing: every way the rings found could make a part (which of them
// are rings, which end is first, which colour each is) weighed by the
// colours' chances and by what real parts look like, the values summed for
// each witness, and the two witnesses' shares multiplied together: a weight,
// which calibration.h turns into a confidence.
#pragma once

#include "engine/bands.h"
#include "photo/ringcolours.h"
#include "photo/rings.h"

#include <opencv2/core.hpp>

#include <vector>

namespace ringcode::photo {

// One value the rings may make.
struct WeighedValue {
    std::vector<Band> rings;           // its likeliest rings, first digit first
    double weight = 0;                 // as both witnesses weigh it, before calibration
    std::vector<cv::Point2d> centres;  // where those rings lie, first first
};

struct Weighing {
    std::vector<WeighedValue> values;  // likeliest first; none when no rings make a part
    bool agreed = false;               // each witness alone finds the likeliest value likeliest too
};

// How often real parts carry these rings (which read as `part`): their
// tolerance and multiplier rings, and their value's place in the series.
double partLikeness(const std::vector<Band>& rings, const Part& part);

// `rings`: 0 to decide, or the part's ring count.
Weighing weighReadings(const Seen& seen, const Witnesses& witnesses, int rings);

}  // namespace ringcode::photo

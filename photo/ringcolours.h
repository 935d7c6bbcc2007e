// The rings' colours: each ring found, by each of the two witnesses, with
// the chance of each paint and the chance that it is a painted ring at all.
#pragma once

#include "photo/colours.h"
#include "photo/rings.h"

#include <array>
#include <vector>

namespace ringcode::photo {

// One ring found, and what it may be.
struct Evidence {
    RingSpan span;
    std::array<double, paintCount> chances;
    double ring = 0;  // the chance that it is a painted ring at all
};

// The rings as two witnesses that seldom err alike see them: the stretches
// that differ from the body's colour, told apart by the colour table, and
// the segmenter's rings.
struct Witnesses {
    std::vector<Evidence> byColour, bySegmenter;
};

Witnesses colourRings(const Seen& seen, const ColourModel& model);

}  // namespace ringcode::photo

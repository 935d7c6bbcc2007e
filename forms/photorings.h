// The rings the main window would set for a photo's reading, decided before
// anything is set: a reading the window cannot show whole is told as such.
#pragma once

#include "engine/ringcode.h"
#include "photoclient/photoreading.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RingPlan {
    std::uint8_t ringcount = 4;                      // 4 or 5, the tolerance ring counted in
    std::vector<ringcode::RingColourId> valueRings;  // rings 1 to ringcount - 1
    int toleranceIndex = 0;                          // into ringcode::toleranceSteps
};

struct RingPlanOrLack {
    std::optional<RingPlan> plan;
    // What the window lacks for the reading, in Russian; empty with a plan.
    std::string lack;
};

// The plan for a reading's best candidate. Its value rings must be colours
// the colour dialog offers at their places, its tolerance one of the list's,
// and the rings must show the reader's own value.
RingPlanOrLack ringPlan(const PhotoReading& reading);

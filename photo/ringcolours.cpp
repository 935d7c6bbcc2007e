#include "photo/ringcolours.h"

#include <algorithm>
#include <cmath>

namespace ringcode::photo {
namespace {

// A stretch this far in colour from the body is as likely a painted ring as
// not, and the chance rises over about this much more (cf73fc7, the first
// reader, measured by bench/photo/measure.py on rig/ and closeup/ folds; its
// history says no more of how they were chosen).
constexpr double evenStrength = 9.0, strengthScale = 2.0;
// The segmenter's word that a run is a ring is never taken as certain either
// way (c702c35, the segmenter's own commit).
constexpr double surestRing = 0.02;

// The chance that a stretch of the body this different from its colour is a
// painted ring rather than shading or glare.
double ringChance(double strength) {
    return 1 / (1 + std::exp(-(strength - evenStrength) / strengthScale));
}

// The rings as the segmenter sees them; their colours take the colour
// table's word too, at half weight (its square root).
std::vector<Evidence> segmentedEvidence(const Seen& seen, const ColourModel& model) {
    const Look body{seen.upright.bodyLab, seen.upright.bodySpread};
    std::vector<Evidence> found;
    for (const auto& r : seen.segmented) {
        Evidence e{spanAt(seen.upright, r.begin, r.end), {}, std::clamp(r.ring, surestRing, 1 - surestRing)};
        e.span.strength = static_cast<float>(r.ring);
        const auto table = colourChances(model, {e.span.lab, e.span.spread}, body);
        double sum = 0;
        for (std::size_t c = 0; c < paintCount; ++c) sum += e.chances[c] = r.paint[c] * std::sqrt(table[c]);
        for (auto& p : e.chances) p /= sum;
        found.push_back(e);
    }
    return found;
}

std::vector<Evidence> classicalEvidence(const Seen& seen, const ColourModel& model) {
    const Look body{seen.upright.bodyLab, seen.upright.bodySpread};
    std::vector<Evidence> found;
    for (const auto& r : seen.rings)
        found.push_back({r, colourChances(model, {r.lab, r.spread}, body),
                         ringChance(r.strength)});
    return found;
}

}  // namespace

Witnesses colourRings(const Seen& seen, const ColourModel& model) {
    return {classicalEvidence(seen, model), segmentedEvidence(seen, model)};
}

}  // namespace ringcode::photo

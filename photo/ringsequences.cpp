/*
 * Turns each frame's chances of no ring or of each paint into weighed ring values. A prefix beam
 * search keeps the likeliest paint sequences. Each sequence is read forwards and backwards
 * wherever its length fits the ring count, and the parts it makes are weighed and summed by value.
 * For the best sequence of each value, a Viterbi pass finds the frames that spell each ring, and
 * their middles become centres along the cut.
 */
#include "photo/ringsequences.h"

#include "engine/quantity.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace ringcode::photo {
namespace {

// As many sequences as are weighed: the 12th likeliest of a clear strip
// spells well under a thousandth of its chance (measured on the fitting's
// strips when the ring reader was first fitted).
constexpr std::size_t beamWidth = 12;
// A paint this unlikely in a frame starts no new sequence there.
constexpr float unlikeliestPaint = 1e-4F;
// No part has more rings; a longer sequence makes none, however it is read.
constexpr std::size_t longestSequence = 8;

using Prefix = std::vector<Band>;

struct Ends {
    double inNone = 0, inLast = 0;  // the chance of the prefix so far, ending in a frame of none or of its last paint
    double total() const { return inNone + inLast; }
};

// Entry 0 of a frame is the chance of no ring, so paint c is stored at 1 + c.
float paintChance(const FrameChances& frame, Band paint) { return frame[1 + static_cast<std::size_t>(paint)]; }

}  // namespace

// Starts from the empty prefix with chance 1. With no frames that prefix is the only result; with
// a beam of 0 the result is empty.
std::vector<RingSequence> likeliestSequences(const std::vector<FrameChances>& frames, std::size_t beam) {
    std::map<Prefix, Ends> beams{{Prefix{}, Ends{1, 0}}};
    for (const FrameChances& frame : frames) {
        std::map<Prefix, Ends> next;
        for (const auto& [prefix, ends] : beams) {
            // A frame of none keeps the prefix, whichever way the prefix ended.
            next[prefix].inNone += ends.total() * frame[0];
            // Repeating the last paint only lengthens a run that already ends in it; it spells no
            // new ring.
            if (!prefix.empty()) next[prefix].inLast += ends.inLast * paintChance(frame, prefix.back());
            // A full prefix still lives on through none and repeats, but it grows no further.
            if (prefix.size() >= longestSequence) continue;
            for (std::size_t c = 0; c < paintCount; ++c) {
                const auto paint = static_cast<Band>(c);
                const float q = paintChance(frame, paint);
                // Skipping unlikely paints keeps the number of prefixes per frame small.
                if (q < unlikeliestPaint) continue;
                Prefix longer = prefix;
                longer.push_back(paint);
                // a paint again straight after itself needs a frame of none between
                next[longer].inLast += (!prefix.empty() && prefix.back() == paint ? ends.inNone : ends.total()) * q;
            }
        }
        // The map is ordered by prefix, so ranking by total chance needs a copy.
        std::vector<std::pair<Prefix, Ends>> ranked(next.begin(), next.end());
        const std::size_t kept = std::min(beam, ranked.size());
        // Only the kept front is ordered; prefixes with equal totals may land either side of the
        // cut.
        std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(kept), ranked.end(),
                          [](const auto& a, const auto& b) { return a.second.total() > b.second.total(); });
        ranked.resize(kept);
        beams = std::map<Prefix, Ends>(ranked.begin(), ranked.end());
    }
    std::vector<RingSequence> out;
    for (const auto& [prefix, ends] : beams) out.push_back({prefix, ends.total()});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.chance > b.chance; });
    return out;
}

// The states are none, paint 0, none, paint 1, and so on: even states are none and state s is
// paint s / 2.
std::vector<double> ringFrames(const std::vector<FrameChances>& frames, const std::vector<Band>& paints) {
    // Viterbi over CTC's states: none, paint 1, none, paint 2, ..., none
    const std::size_t states = 2 * paints.size() + 1, count = frames.size();
    if (paints.empty() || count == 0) return {};
    const auto chance = [&](std::size_t t, std::size_t s) {
        // The floor keeps the logarithm finite when a chance is zero.
        return std::log(std::max(1e-30F, s % 2 == 0 ? frames[t][0] : paintChance(frames[t], paints[s / 2])));
    };
    constexpr double never = -1e300;
    std::vector<std::vector<double>> best(count, std::vector<double>(states, never));
    std::vector<std::vector<std::size_t>> from(count, std::vector<std::size_t>(states, 0));
    // A path may start in the leading none or go straight to the first paint.
    best[0][0] = chance(0, 0);
    best[0][1] = chance(0, 1);
    for (std::size_t t = 1; t < count; ++t)
        for (std::size_t s = 0; s < states; ++s) {
            std::size_t arg = s;
            double top = best[t - 1][s];
            const auto consider = [&](std::size_t p) {
                if (best[t - 1][p] > top) top = best[t - 1][p], arg = p;
            };
            if (s >= 1) consider(s - 1);
            // Jumping over a none is allowed only between two different paints. Two alike paints
            // need a frame of none between them, so A A needs at least three frames.
            if (s >= 2 && s % 2 == 1 && paints[s / 2] != paints[s / 2 - 1]) consider(s - 2);
            // A state no earlier state can reach stays at never.
            if (top <= never) continue;
            best[t][s] = top + chance(t, s);
            from[t][s] = arg;
        }
    // A path may end in the trailing none or in the last paint.
    std::size_t s = best[count - 1][states - 1] >= best[count - 1][states - 2] ? states - 1 : states - 2;
    if (best[count - 1][s] <= never) return {};
    std::vector<double> first(paints.size(), -1), last(paints.size(), -1);
    // Walking back from the end, the first frame seen in a state is its last frame and the latest
    // one seen is its first.
    for (std::size_t t = count; t-- > 0;) {
        if (s % 2 == 1) {
            if (last[s / 2] < 0) last[s / 2] = static_cast<double>(t);
            first[s / 2] = static_cast<double>(t);
        }
        s = from[t][s];
    }
    std::vector<double> middles;
    // The middle of frames 3 to 6 is (3 + 6 + 1) / 2 = 5, the centre of the half-open run [3, 7).
    for (std::size_t i = 0; i < paints.size(); ++i) middles.push_back((first[i] + last[i] + 1) / 2);
    return middles;
}

Weighing weighSequences(const std::vector<FrameChances>& frames, const StripCut& cut, int rings) {
    struct Total {
        double weight = 0, best = 0;
        std::vector<Band> rings;     // the likeliest rings of the value, first first
        std::vector<Band> sequence;  // and the sequence read so, along the strip
        bool reversed = false;
    };
    // Values are keyed by their normalised amount, so different ring readings of one value add
    // together.
    std::map<std::tuple<std::int64_t, std::int32_t>, Total> totals;
    double all = 0, made = 0, weights = 0;
    for (const RingSequence& sequence : likeliestSequences(frames, beamWidth)) {
        all += sequence.chance;
        bool makesPart = false;
        for (const bool reversed : {false, true}) {
            std::vector<Band> read = sequence.paints;
            if (reversed) std::reverse(read.begin(), read.end());
            const std::size_t n = read.size();
            // With rings at 0, only four or five paints make a part.
            if (rings == 0 ? n != 4 && n != 5 : n != static_cast<std::size_t>(rings)) continue;
            const Result<Part> part = readBands(read);
            if (!part.ok) continue;
            makesPart = true;
            const double w = sequence.chance * partLikeness(read, *part.ok);
            const Decimal amount = normalized(part.ok->value.amount);
            Total& total = totals[{amount.significand, amount.exponent}];
            total.weight += w;
            weights += w;
            // The total keeps its summed weight and takes the rings, sequence and direction of its
            // heaviest reading.
            if (w > total.best) total = {total.weight, w, read, sequence.paints, reversed};
        }
        // A sequence that makes a part either way counts once towards made.
        if (makesPart) made += sequence.chance;
    }
    Weighing weighing;
    if (weights <= 0 || all <= 0) return weighing;
    for (const auto& [key, total] : totals) {
        WeighedValue& value = weighing.values.emplace_back();
        value.rings = total.rings;
        // For example, a value holding half of all the parts' weight, where 0.8 of all sequence
        // chance made a part, weighs 0.4.
        value.weight = total.weight / weights * (made / all);
        // The frames are found on the sequence as it lies along the strip. Reversing them puts the
        // centres in the order of the value's rings.
        std::vector<double> at = ringFrames(frames, total.sequence);
        if (total.reversed) std::reverse(at.begin(), at.end());
        for (const double f : at) value.centres.push_back(framePoint(cut, f, static_cast<int>(frames.size())));
    }
    std::sort(weighing.values.begin(), weighing.values.end(), [](const auto& a, const auto& b) { return a.weight > b.weight; });
    return weighing;
}

}  // namespace ringcode::photo

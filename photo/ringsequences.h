// The ring reader's frames made values: the likeliest ring sequences they
// spell (a prefix beam search, as CTC is decoded), each read either way
// where it makes a part, weighed by how often real parts carry those rings,
// summed by value.
#pragma once

#include "engine/bands.h"
#include "photo/ringreader.h"
#include "photo/weighing.h"

#include <cstddef>
#include <vector>

namespace ringcode::photo {

struct RingSequence {
    std::vector<Band> paints;  // along the strip, its first column first
    double chance = 0;         // the frames' chance of spelling it
};

// The `beam` likeliest sequences, likeliest first.
std::vector<RingSequence> likeliestSequences(const std::vector<FrameChances>& frames, std::size_t beam);

// Where each ring of a sequence is read: the middle of the frames that
// spell it on the likeliest way of spelling it, in frames from the strip's
// start. Empty when the frames cannot spell it.
std::vector<double> ringFrames(const std::vector<FrameChances>& frames, const std::vector<Band>& paints);

// Every value the frames' likeliest sequences make, likeliest first: its
// weight is its share of all the parts' weight times the share of the
// sequences' chance that makes a part at all. `rings`: 0 for four or five,
// or the part's ring count. The rings' centres lie along `cut`.
Weighing weighSequences(const std::vector<FrameChances>& frames, const StripCut& cut, int rings);

}  // namespace ringcode::photo

// What reading one image may cost. The costs are estimates in microseconds
// of one core, made from what is known before the work is done (pixels,
// bytes, coding), so the same file always gets the same answer whatever the
// machine and whatever else it is doing.
#pragma once

#include <cstdint>

namespace ringcode::photo {

// Every image is read within 2 s of CPU; this leaves room for the estimates'
// error and for what is not charged (starting, writing the answer).
inline constexpr std::int64_t imageBudgetMicros = 1'500'000;

// The least a photo's reading costs however small it is: the detector's
// pass and the photo read whole, which the decoding must leave room for.
// Measured as CPU time (release, 80 photos of rig/, closeup/, several/ and
// valued/ decoded for the reader): 38 and 45 ms at the median, 174 ms at
// most together.
inline constexpr std::int64_t wholeReadingMicros = 180'000;
// A part read in its region: this much, and this much a pixel of the region
// as the finder looks at it (at most readerSide across). Fitted on the 183
// regions of those photos: 15 ms and 0.25 us a pixel; their readings took
// 22 ms at the median, 139 ms at most. The ring reader then reads at most
// four strips, 2.6 ms each (one core, OpenCV's dnn, 100 runs): 11 ms more.
inline constexpr std::int64_t leastReadingMicros = 26'000;
inline constexpr double readingMicrosPerPixel = 0.26;

// What decoding a photo must leave for reading it: its whole reading and
// parts (two of 800×600 pixels, a dozen of 200×200) the first time; the
// parts a second time, finer, for its small parts, once the whole reading is
// charged.
inline constexpr std::int64_t keptForPartsMicros = 300'000;
inline constexpr std::int64_t keptForReadingMicros = wholeReadingMicros + keptForPartsMicros;

class Budget {
public:
    explicit Budget(std::int64_t micros = imageBudgetMicros) : left_(micros) {}

    // Takes the cost when it fits, and nothing when it does not.
    bool take(std::int64_t micros) {
        if (micros > left_) return false;
        left_ -= micros;
        return true;
    }
    std::int64_t left() const { return left_; }

private:
    std::int64_t left_;
};

}  // namespace ringcode::photo

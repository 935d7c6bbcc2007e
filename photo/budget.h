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

// What decoding a photo must leave for reading its parts, the first time
// and a second time, finer, for its small parts: about eight parts' worth.
inline constexpr std::int64_t keptForReadingMicros = 400'000;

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

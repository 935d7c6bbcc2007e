// The search for networks of parts that make a value, from engine/networks.h's
// part sets.
#pragma once

#include "engine/networks.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace ringcode {

// The search for networks of up to maxParts parts (1 to 4) from a part set;
// built once, then asked for any number of targets.
class Combiner {
public:
    // Refused (usage) when maxParts is not 1 to 4, the set is empty, holds a
    // part that is not positive, or more than partLimit(maxParts) values.
    static Result<Combiner> make(PartSet parts, int maxParts);
    ~Combiner();
    Combiner(Combiner&&) noexcept;
    Combiner& operator=(Combiner&&) noexcept;

    // The top networks for a positive target, best first: the smaller
    // |value - target|, fewer parts, fewer distinct values, a value below the
    // target before one above, the larger parts (largest first) first, then
    // the text in byte order. Refused when more networks tie within what
    // the doubles can tell than a search ranks (searchGivesUp).
    Result<std::vector<Combination>> best(const Fraction& target, std::size_t top,
                                          SearchStatistics* statistics = nullptr) const;

    // The range a network can reach: the smallest part over maxParts to
    // maxParts times the largest.
    Fraction lowest() const;
    Fraction highest() const;

    const PartSet& parts() const;

private:
    Combiner(PartSet parts, int maxParts);
    std::unique_ptr<detail::Tables> tables_;
};

}  // namespace ringcode

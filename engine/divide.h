// The search for dividers of parts that make a ratio, from engine/networks.h's
// part sets.
#pragma once

#include "engine/networks.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ringcode {

// What a divider search is asked for; what is not given takes its default.
struct DividerRequest {
    int maxParts = 2;                   // 2 to 4, both legs together
    std::optional<Fraction> load;       // across R2
    std::optional<Fraction> total;      // the preferred R1 + R2: 10 k, or the window's middle
    std::optional<Fraction> totalMin;   // the window of R1 + R2: total / 10 ...
    std::optional<Fraction> totalMax;   // ... to total × 10
    std::optional<Fraction> tolerance;  // a fraction of one: 1 % is 1/100
};

// A request with its defaults filled in.
struct DividerOptions {
    int maxParts = 2;
    std::optional<Fraction> load;
    Fraction total, totalMin, totalMax;
    std::optional<Fraction> tolerance;
};

struct Division {
    Node r1, r2;
    std::string r1Text, r2Text;
    int parts = 0;
    int distinct = 0;
    Fraction ratio;
    Fraction error;  // (ratio - target) / target
    Fraction total;  // R1 + R2, without the load
    std::optional<Fraction> ratioMin, ratioMax;
};

// The search for dividers R1 (input to output) and R2 (output to ground).
class Divider {
public:
    // Refused (usage) for a part set Combiner::make refuses, maxParts not 2
    // to 4, a load or total not positive, an empty window, or a tolerance
    // not from 0 up to 1.
    static Result<Divider> make(PartSet parts, const DividerRequest& request);
    ~Divider();
    Divider(Divider&&) noexcept;
    Divider& operator=(Divider&&) noexcept;

    // The top dividers for a ratio strictly between 0 and 1, best first: the
    // smaller |k - target|, fewer parts, R1 + R2 nearer the preferred total,
    // fewer distinct values, a ratio below the target before one above, then
    // R1's text and R2's in byte order. None when no divider lies in the
    // window; refused as Combiner::best is.
    Result<std::vector<Division>> best(const Fraction& target, std::size_t top,
                                       SearchStatistics* statistics = nullptr) const;

    const PartSet& parts() const;
    const DividerOptions& options() const;

private:
    Divider(PartSet parts, DividerOptions options);
    std::unique_ptr<detail::Tables> tables_;
    DividerOptions options_;
};

}  // namespace ringcode

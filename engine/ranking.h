// The exact ranking of a search that finds its candidates in doubles: the
// networks' and the dividers' alike. Internal to the engine.
//
// A search walks sorted lists, each entry a candidate whose quantity (a
// value, a ratio) is a monotone function of the entry's key. Two passes run
// the same search:
// - the first keeps the best K distinct candidates found next to where each
//   list crosses the target; their exact errors bound the K-th best;
// - the second collects every candidate within that bound of the target,
//   and every so often ranks what it collected exactly, keeps the best K and
//   narrows the bound to the K-th of them.
// The doubles only choose what is ranked: the bound's ends are widened by
// more than a double quantity can be off by, so no candidate that could rank
// among the first K is left out, and the answer is what an exhaustive exact
// search gives.
#pragma once

#include "engine/fraction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace ringcode::detail {

inline constexpr double infinity = std::numeric_limits<double>::infinity();

// How far a quantity computed in doubles may be from its exact value,
// relative to it, with u = 2^-53. A part's double is its rational converted
// by truncation (1/10 becomes 0.09999999999999999167), so off by less than
// 2u, not u. Adding positive numbers adds u to the larger of their errors,
// and a reciprocal adds u, so a joining of reciprocals (three operations)
// adds 3u: a network of four parts (three joinings deep at most) is off by
// at most 2u + 9u = 11u. A divider's ratio with a load L (a double off by
// 2u too), R2 L / (R1 (R2 + L) + R2 L), has a numerator off by 11u + 2u + u,
// R1 (R2 + L) off by 11u + 12u + u, the denominator by 25u, and a division:
// 40u (without a load, R2 / (R1 + R2): 24u). A bound's end is a rational
// truncated once (2u), then widened and rounded (u): a candidate at the
// end's exact value is still inside when the margin is at least 40u + 3u,
// and 64u leaves room for the second-order terms.
inline constexpr double margin = 0x1p-47;  // 64 × 2^-53 ≈ 7.1e-15

// What a search on a crowded stock (networks.h) may do before it gives up,
// in steps: ranking a candidate exactly (fractions, about 6 µs) costs
// rankSteps, looking at one in a ties walk (128-bit integers, 0.1–0.2 µs)
// one step. Ordinary sets rank a few thousand at most, even where exact hits
// come in millions; only values packed far closer than any stock a person
// keeps (1000 values 0.5 mΩ apart, a ratio just off one they make) tie in
// floods of hundreds of thousands, each within what the doubles can tell.
// There the search gives up after about 1.5 s on one core rather than run
// for minutes (the budget measured so on that divider, with the 0.5 mΩ
// combine floods still answered within it); on any other stock it has no
// budget and never gives up.
inline constexpr std::size_t rankSteps = 32;
inline constexpr std::size_t crowdedBudget = 300'000 * rankSteps;
// Floods tie round a near hit. The budget is spent only once K candidates
// lie within one part in nearHitParts of the target: a search whose K best
// all miss it by more is answered however long it takes (a few seconds
// where it was measured).
inline constexpr long nearHitParts = 100'000;

// The first index in [lo, hi) of a sorted list whose key satisfies a
// predicate that is false and then true along the list.
template <class List, class Pred>
[[gnu::always_inline]] inline std::size_t firstWhere(const List& list, std::size_t lo, std::size_t hi, Pred pred) {
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (pred(list.items[mid].key)) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

// The same, galloped to from a hint where it lies near: from one stretch to
// the next the crossing mostly moves a few entries, and a bisection of the
// whole list costs a cache miss on each of its first steps.
template <class List, class Pred>
[[gnu::always_inline]] inline std::size_t firstWhereFrom(const List& list, std::size_t lo, std::size_t hi,
                                                         std::size_t hint, Pred pred) {
    hint = std::clamp(hint, lo, hi);
    if (hint == hi || pred(list.items[hint].key)) {
        std::size_t top = hint;  // pred holds here (or past the end); the first lies at or below
        for (std::size_t step = 1;; step *= 2) {
            if (top - lo < step) return firstWhere(list, lo, top, pred);
            const std::size_t probe = top - step;
            if (!pred(list.items[probe].key)) return firstWhere(list, probe + 1, top, pred);
            top = probe;
        }
    }
    std::size_t bottom = hint + 1;  // pred fails below here
    for (std::size_t step = 1;; step *= 2) {
        const std::size_t probe = bottom + step - 1;
        if (probe >= hi) return firstWhere(list, bottom, hi, pred);
        if (pred(list.items[probe].key)) return firstWhere(list, bottom, probe, pred);
        bottom = probe + 1;
    }
}

// The first pass's keeper: the best K distinct candidates by double error
// and parts.
template <class Key>
class Bound {
public:
    explicit Bound(std::size_t top) : top_(top) {}

    // The K-th best error in doubles, or infinity while fewer are kept.
    double keptError() const { return full() ? heap_.front().err : infinity; }
    bool full() const { return heap_.size() >= top_; }
    std::vector<Key> keys() const {
        std::vector<Key> out;
        for (const Entry& e : heap_) out.push_back(e.key);
        return out;
    }

    bool wants(double err, int parts) const {
        return !full() || std::pair(err, parts) < std::pair(heap_.front().err, heap_.front().parts);
    }
    void offer(const Key& key, double err, int parts) {
        for (const Entry& e : heap_)
            if (e.key == key) return;
        heap_.push_back({err, parts, key});
        std::push_heap(heap_.begin(), heap_.end());
        if (heap_.size() > top_) {
            std::pop_heap(heap_.begin(), heap_.end());
            heap_.pop_back();
        }
    }

private:
    struct Entry {
        double err;
        int parts;
        Key key;
        bool operator<(const Entry& o) const { return std::pair(err, parts) < std::pair(o.err, o.parts); }
    };
    std::size_t top_;
    std::vector<Entry> heap_;
};

// The second pass's keeper: every candidate within the bound, ranked exactly
// a batch at a time so that only the best K are kept. It holds at most a
// batch and K ranked candidates, however densely the candidates crowd
// round the target.
//
// Ranked is ordered best first by operator< and has `key`, `absError` (the
// exact |quantity - target|) and `parts()`. rank(key) ranks a candidate, or
// gives none when it is no candidate (a divider outside its window);
// objective(key) gives its exact quantity, or none likewise.
template <class Key, class Ranked, class Rank, class Objective>
class Collector {
public:
    // found: candidates a first pass found, which bound the K-th best error.
    // budget: the steps it may take, none for no limit.
    Collector(std::size_t top, const Fraction& target, std::span<const Key> found, Rank rank, Objective objective,
              std::optional<std::size_t> budget)
        : top_(top), batch_(std::max<std::size_t>(4 * top, 1024)), target_(target), goal_(target.get_d()),
          rank_(std::move(rank)), objective_(std::move(objective)), budget_(budget) {
        narrowBy(found);
    }

    // The quantities a candidate may have: within the bound of the target,
    // the ends widened by the margin.
    std::pair<double, double> bounds() const { return {low_, high_}; }
    double goal() const { return goal_; }
    const Fraction& target() const { return target_; }
    std::size_t top() const { return top_; }
    // Once the K-th best is exact, no candidate of more parts can pass it;
    // one of as many parts still can, on the later keys. A search that has
    // spent its budget is closed to all.
    bool closed(int parts) const { return exhausted_ || (exactZero_ && parts > keptParts_); }
    // Whether the search gave up, its budget spent: what is kept is then no answer.
    bool exhausted() const { return exhausted_; }

    // Whether K are kept: the search then tells each candidate from the K-th
    // exactly before it collects any.
    bool full() const { return kept_.size() >= top_; }
    // Whether the K-th best hits the target: only an exact hit can still
    // enter, and only by the later keys.
    bool exactZero() const { return exactZero_; }
    // The K-th best, when K are kept.
    const Ranked& last() const { return kept_.back(); }
    // Grows each time the K-th best changes.
    std::size_t generation() const { return generation_; }

    void add(const Key& key, double quantity, int parts) {
        if (closed(parts)) return;
        pending_.push_back({key, quantity});
        if (pending_.size() >= batch_) compress();
    }

    // Ranks a candidate at once and keeps it if it passes the K-th; its
    // ranking, or none when it is no candidate or already kept.
    std::optional<Ranked> rankNow(const Key& key) {
        if (exhausted_ || std::binary_search(keys_.begin(), keys_.end(), key)) return std::nullopt;
        charge(rankSteps);
        if (exhausted_) return std::nullopt;
        ++ranked_;
        std::optional<Ranked> r = rank_(key);
        if (!r || !(*r < kept_.back())) return r;
        kept_.insert(std::upper_bound(kept_.begin(), kept_.end(), *r), *r);
        // The keys told one in, one out: sorting them all again for each
        // candidate cost a quarter of a flood's time.
        keys_.erase(std::lower_bound(keys_.begin(), keys_.end(), kept_.back().key));
        keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), r->key), r->key);
        kept_.pop_back();
        settleBound();
        return r;
    }

    // Spends steps of the budget, once K candidates come near the target;
    // the search gives up once it is spent.
    void charge(std::size_t steps) {
        if (!budget_ || !near_) return;
        steps_ += steps;
        if (steps_ > *budget_) exhausted_ = true;
    }

    // How many candidates were ranked exactly: a count that grows with the
    // candidates that tie, when the cut-off fails to close on them.
    std::size_t ranked() const { return ranked_; }

    std::vector<Ranked> result() {
        compress();
        return std::move(kept_);
    }

private:
    // K candidates bound the K-th best error by the largest of theirs,
    // exactly; fewer, or keys that are no candidate, bound nothing.
    void narrowBy(std::span<const Key> keys) {
        if (keys.size() < top_) return;
        std::optional<Fraction> largest;
        for (const Key& key : keys) {
            const std::optional<Fraction> v = objective_(key);
            if (!v) return;
            const Fraction err = abs(*v - target_);
            if (!largest || err > *largest) largest = err;
        }
        narrow(*largest);
    }

    // To candidates no further from the target than error.
    void narrow(const Fraction& error) {
        if (!near_ && error * nearHitParts <= abs(target_)) near_ = true;
        const double low = Fraction(target_ - error).get_d(), high = Fraction(target_ + error).get_d();
        low_ = std::max(low_, low > 0 ? low * (1 - margin) : -infinity);
        high_ = std::min(high_, high * (1 + margin));
    }

    void compress() {
        std::sort(pending_.begin(), pending_.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        pending_.erase(std::unique(pending_.begin(), pending_.end(),
                                   [](const auto& x, const auto& y) { return x.first == y.first; }),
                       pending_.end());
        std::erase_if(pending_, [&](const auto& p) { return std::binary_search(keys_.begin(), keys_.end(), p.first); });
        // The K nearest by their doubles bound the K-th best error exactly;
        // only what lies within that bound is ranked.
        if (pending_.size() > top_) {
            std::vector<std::pair<double, std::size_t>> nearest;
            nearest.reserve(pending_.size());
            for (std::size_t i = 0; i < pending_.size(); ++i)
                nearest.emplace_back(std::abs(pending_[i].second - goal_), i);
            std::nth_element(nearest.begin(), nearest.begin() + static_cast<std::ptrdiff_t>(top_ - 1), nearest.end());
            std::vector<Key> nearestKeys;
            for (std::size_t i = 0; i < top_; ++i) nearestKeys.push_back(pending_[nearest[i].second].first);
            narrowBy(nearestKeys);
            std::erase_if(pending_, [&](const auto& p) { return p.second < low_ || p.second > high_; });
        }
        charge(pending_.size() * rankSteps);
        if (exhausted_) {
            pending_.clear();
            return;
        }
        ranked_ += pending_.size();
        for (const auto& p : pending_)
            if (std::optional<Ranked> r = rank_(p.first)) kept_.push_back(std::move(*r));
        pending_.clear();
        std::sort(kept_.begin(), kept_.end());
        if (kept_.size() > top_) kept_.resize(top_);
        settle();
    }

    // After the kept changed: their keys, and once K are kept, the bound
    // narrowed to the K-th.
    void settle() {
        keys_.clear();
        for (const Ranked& r : kept_) keys_.push_back(r.key);
        std::sort(keys_.begin(), keys_.end());
        settleBound();
    }
    void settleBound() {
        if (kept_.size() == top_) {
            narrow(kept_.back().absError);
            exactZero_ = kept_.back().absError == 0;
            keptParts_ = kept_.back().parts();
            ++generation_;
        }
    }

    std::size_t top_, batch_;
    Fraction target_;
    double goal_;
    Rank rank_;
    Objective objective_;
    double low_ = -infinity, high_ = infinity;
    std::vector<std::pair<Key, double>> pending_;
    std::vector<Key> keys_;
    std::vector<Ranked> kept_;
    std::optional<std::size_t> budget_;
    bool exactZero_ = false, exhausted_ = false, near_ = false;
    int keptParts_ = 0;
    std::size_t ranked_ = 0, generation_ = 0, steps_ = 0;
};

// What the passes ask of a list: `items[i].key`, sorted; f(key) the
// candidate's quantity, monotone along the list (increasing or not);
// make(i) the candidate's key. The search calls range() for the stretch of a
// list whose quantities may lie within bounds(), as (low, high).

template <class BoundT>
struct FirstPass {
    BoundT& bound;
    double target;

    // Only a bound is sought here: pruning by the doubles alone does no harm.
    std::pair<double, double> bounds() const { return {target - bound.keptError(), target + bound.keptError()}; }
    bool closed(int) const { return false; }

    template <class List, class F, class Make>
    void range(const List& list, std::size_t lo, std::size_t hi, F f, bool increasing, Make make, int parts,
               double, double) {
        const std::size_t i = increasing ? firstWhere(list, lo, hi, [&](double x) { return f(x) >= target; })
                                         : firstWhere(list, lo, hi, [&](double x) { return f(x) <= target; });
        for (std::size_t j = i > lo ? i - 1 : i; j <= i && j < hi; ++j) {
            const double err = std::abs(f(list.items[j].key) - target);
            if (bound.wants(err, parts)) bound.offer(make(j), err, parts);
        }
    }
};

template <class CollectorT>
struct SecondPass {
    CollectorT& collector;

    std::pair<double, double> bounds() const { return collector.bounds(); }
    bool closed(int parts) const { return collector.closed(parts); }

    template <class List, class F, class Make>
    void range(const List& list, std::size_t lo, std::size_t hi, F f, bool increasing, Make make, int parts,
               double low, double high) {
        // Walked outwards from where the list crosses the target, nearest
        // first, so that the bound narrows as early as it can; the range is
        // mostly short: walked, not bisected, to its ends.
        const double goal = collector.goal();
        const std::size_t cross = increasing ? firstWhere(list, lo, hi, [&](double x) { return f(x) >= goal; })
                                             : firstWhere(list, lo, hi, [&](double x) { return f(x) <= goal; });
        std::size_t up = cross, down = cross;
        bool upOpen = up < hi, downOpen = down > lo;
        while (upOpen || downOpen) {
            for (const bool upwards : {true, false}) {
                if (!(upwards ? upOpen : downOpen)) continue;
                const std::size_t j = upwards ? up++ : --down;
                const double y = f(list.items[j].key);
                if (y < low || y > high) {
                    (upwards ? upOpen : downOpen) = false;
                    continue;
                }
                collector.add(make(j), y, parts);
                if (collector.closed(parts)) return;
                std::tie(low, high) = collector.bounds();
                if (upwards ? up >= hi : down <= lo) (upwards ? upOpen : downOpen) = false;
            }
        }
    }
};

enum class Pass : std::uint8_t { first, second };

// The best K candidates, best first. search(visit, pass) runs the search with
// a pass's visitor: the first may look at fewer parts than the second.
// ranked, when given, counts the candidates ranked exactly. None when the
// search spent its budget, in steps, before it could tell the K best.
template <class Key, class Ranked, class Search, class Rank, class Objective>
std::optional<std::vector<Ranked>> bestRanked(std::size_t top, const Fraction& target, Search&& search, Rank rank,
                               Objective objective, std::optional<std::size_t> budget,
                               std::size_t* ranked = nullptr) {
    if (top == 0) return std::vector<Ranked>{};
    const double goal = target.get_d();
    Bound<Key> bound(top);
    FirstPass<Bound<Key>> first{bound, goal};
    search(first, Pass::first);
    const std::vector<Key> found = bound.keys();
    Collector<Key, Ranked, Rank, Objective> collector(top, target, found, std::move(rank), std::move(objective), budget);
    SecondPass<decltype(collector)> second{collector};
    search(second, Pass::second);
    std::vector<Ranked> out = collector.result();
    if (ranked) *ranked = collector.ranked();
    if (collector.exhausted()) return std::nullopt;
    return out;
}

}  // namespace ringcode::detail

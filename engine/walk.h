// The walk of a search over its tables, beside the ranking (ranking.h):
// for each choice of outer parts (a form's), the stretch of a list whose
// quantity may lie within the bounds. Before K candidates are kept it hands
// the stretch to the pass; once they are, it tells each candidate from the
// K-th kept exactly (Standing), judges those that tie it by the keys after
// the error (Verdict), and collects only what may pass. The forms that drive
// it are combine's and divide's. Internal to the engine.
#pragma once

#include "engine/exact.h"
#include "engine/keys.h"
#include "engine/ranking.h"
#include "engine/tables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace ringcode::detail {

// A search's step functions, the lists' keys in and a quantity out: called
// in every bisection, so always inlined where the compiler would not.
#define INLINE_STEP __attribute__((always_inline))

// How near R1 + R2 lies to the preferred total: the larger of total / preferred
// and preferred / total, exactly.
inline Fraction closenessTo(const Fraction& total, const Fraction& preferred) {
    const Fraction up = total / preferred;
    return up >= 1 ? up : Fraction(1 / up);
}

// What a search visits for each choice of outer parts: a list, the range of
// it to search, the quantity compared with the target as a monotone function
// of the list's key, the total R1 + R2 (increasing, dividers only) and the
// candidate an index makes.
struct Window {
    bool on = false;
    double low = 0, high = infinity;
};

// The parts every candidate of a stretch of a list shares: a form's outer
// parts, which the list's entries join.
struct Outer {
    std::array<std::uint32_t, 4> parts{};
    std::size_t n = 0;

    Outer() = default;
    Outer(std::initializer_list<std::size_t> given) {
        for (const std::size_t p : given) parts[n++] = static_cast<std::uint32_t>(p);
    }
    // A list's entry as outer parts: a part, or a pair's two.
    Outer(const List& list, std::size_t i) {
        parts[n++] = list.items[i].a;
        if (list.pairs) parts[n++] = list.items[i].b;
    }
    Outer with(std::size_t p) const {
        Outer o = *this;
        o.parts[o.n++] = static_cast<std::uint32_t>(p);
        return o;
    }
    std::size_t distinctCount() const {
        std::size_t m = n;
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (parts[i] == parts[j]) {
                    --m;
                    break;
                }
        return m;
    }
    // The distinct parts, ascending, and how many there are.
    std::pair<std::array<std::uint32_t, 4>, std::size_t> values() const {
        std::array<std::uint32_t, 4> out = parts;
        sortFew(out, n, std::less<>());
        std::size_t m = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (m == 0 || out[i] != out[m - 1]) out[m++] = out[i];
        return {out, m};
    }
};

// What the ties walk does with a stretch, judged by the keys after the error
// against the K-th kept, which is exact: every candidate of the stretch is
// surely behind it; only those made of the outer parts alone can still pass
// it; those with at most one value besides them; those with no more
// distinct values than it; or any may.
enum class Verdict : std::uint8_t { skip, outerPartsOnly, oneValueMore, fewerDistinct, rankEach };

// By fewer distinct values: a candidate has at least the outer parts'.
inline Verdict byDistinct(int outerDistinct, int keptDistinct) {
    if (outerDistinct > keptDistinct) return Verdict::skip;
    if (outerDistinct == keptDistinct) return Verdict::outerPartsOnly;
    if (outerDistinct + 1 == keptDistinct) return Verdict::oneValueMore;
    return Verdict::fewerDistinct;
}

// A candidate's parts: its stretch's outer parts and its list entry's, a
// part or a pair.
inline Makeup makeupOf(const Outer& outer, std::uint32_t a, std::optional<std::uint32_t> b) {
    Makeup z;
    auto add = [&](std::uint32_t part) {
        if (static_cast<std::size_t>(z.parts) < z.largestFirst.size())
            z.largestFirst[static_cast<std::size_t>(z.parts++)] = part;
    };
    for (std::size_t k = 0; k < outer.n; ++k) add(outer.parts[k]);
    add(a);
    if (b) add(*b);
    countDistinct(z);
    return z;
}
inline Makeup makeupOf(const Outer& outer, const List& list, std::size_t i) {
    const Item& item = list.items[i];
    return makeupOf(outer, item.a, list.pairs ? std::optional(item.b) : std::nullopt);
}

// A stretch's exact hits, where its candidates' keys after the error can
// tell without ranking each: a divider's R1 + R2 (none when no divider of
// the stretch can hit the target in the window); nothing for networks.
struct NoHits {
    std::optional<Fraction> operator()() const { return std::nullopt; }
    static constexpr bool told = false;
};

// Where a candidate stands against the K-th kept, told exactly in 128-bit
// integers: nearer the target, as near (below or above it), further, or
// unknown where the integers overflow or a divider lies near its window's
// ends, and only a ranking can tell.
enum class Standing : std::uint8_t { nearer, tiesBelow, tiesAbove, further, unknown };

// Where the bounds crossed the list in the last of a run of stretches (the
// outer parts growing one at a time), and how far that moved from the one
// before: the next crossing mostly lies about as far on again.
struct Crossing {
    std::size_t at = 0;
    std::ptrdiff_t moved = 0;

    std::size_t next() const {
        const std::ptrdiff_t guess = static_cast<std::ptrdiff_t>(at) + moved;
        return guess > 0 ? static_cast<std::size_t>(guess) : 0;
    }
    void found(std::size_t i) {
        moved = static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(at);
        at = i;
    }
};

// A stretch of a list, as the walk visits it: its entries [lo, hi); f(key)
// the quantity compared with the target, monotone along it (increasing or
// not); total(key) a divider's R1 + R2, increasing; make(tokens) the
// candidate an entry makes; parts its part count; outer the parts all of
// them share.
template <class F, class T, class Make>
struct Stretch {
    const List& list;
    std::size_t lo, hi;
    F f;
    bool increasing;
    T total;
    Make make;
    int parts;
    Outer outer;
    // The crossings of the run of stretches it belongs to, if any.
    Crossing* crossing = nullptr;
};

// Spelled out: clang before 17 deduces no aggregate's arguments by itself.
template <class F, class T, class Make, class... Rest>
Stretch(const List&, std::size_t, std::size_t, F, bool, T, Make, int, Outer, Rest...) -> Stretch<F, T, Make>;

template <class Visit>
struct Search {
    const Tables& tables;
    const Window& window;
    Visit& visit;
    std::optional<Fraction> preferredTotal = std::nullopt;  // dividers': R1 + R2 wanted
    // What a quantity is multiplied by to be told in the tables' units:
    // 1 / unit for a network's value, 1 for a divider's ratio.
    Fraction scale = 1;
    std::optional<Exact> loadUnits = std::nullopt;  // dividers': the load, in units
    bool exactUnits = true;  // false where the load does not fit the units
    // The ties walk's stretch: indices and distinct values, kept for reuse.
    std::vector<std::pair<std::size_t, std::uint8_t>> stretch_ = {};
    // The quantities that tie the K-th kept, target ∓ its error, in units,
    // for the K-th of that generation.
    std::optional<Exact> tieBelow_ = std::nullopt, tieAbove_ = std::nullopt;
    // Dividers': the R1 + R2 as near the preferred total as the K-th's,
    // below and above it, in units; and the last candidate's R1 + R2.
    std::optional<Exact> asNearBelow_ = std::nullopt, asNearAbove_ = std::nullopt, candidateTotal_ = std::nullopt;
    std::size_t tieGeneration_ = 0;

    std::pair<double, double> bounds() const { return visit.bounds(); }

    // hits: the stretch's exact hits' R1 + R2, for dividers.
    template <class F, class T, class Make, class Hits = NoHits>
    [[gnu::always_inline]] void operator()(const Stretch<F, T, Make>& stretch, Hits hits = {}) {
        // Taken apart into locals: the hot path keeps them in registers.
        const List& list = stretch.list;
        std::size_t lo = stretch.lo, hi = stretch.hi;
        const F f = stretch.f;
        const bool increasing = stretch.increasing;
        const T total = stretch.total;
        const Make make = stretch.make;
        const int parts = stretch.parts;
        const Outer outer = stretch.outer;
        if (lo >= hi || visit.closed(parts)) return;
        const std::pair<double, double> bounds = visit.bounds();
        const double low = bounds.first, high = bounds.second;
        auto outside = [&](std::size_t from, std::size_t to) {
            const double x = f(list.items[from].key), y = f(list.items[to - 1].key);
            return low > std::max(x, y) || high < std::min(x, y);
        };
        if (outside(lo, hi)) return;
        if (window.on) {
            if (total(list.items[lo].key) > window.high || total(list.items[hi - 1].key) < window.low) return;
            if (total(list.items[lo].key) < window.low)
                lo = firstWhere(list, lo, hi, [&](double x) { return total(x) >= window.low; });
            if (total(list.items[hi - 1].key) > window.high)
                hi = firstWhere(list, lo, hi, [&](double x) { return total(x) > window.high; });
            if (lo >= hi || outside(lo, hi)) return;
        }
        if constexpr (requires { visit.collector.full(); }) {
            if (visit.collector.full()) {
                if (visit.collector.exactZero() && passedOver(parts, outer, hits)) return;
                // Mostly nothing lies within the bounds: seen here, in line.
                auto within = [&](double x) INLINE_STEP { return increasing ? f(x) >= low : f(x) <= high; };
                Crossing* crossing = stretch.crossing;
                lo = crossing ? firstWhereFrom(list, lo, hi, crossing->next(), within) : firstWhere(list, lo, hi, within);
                if (crossing) crossing->found(lo);
                if (lo >= hi) return;
                if (const double y = f(list.items[lo].key); increasing ? y > high : y < low) return;
                const Stretch<F, T, Make> inBounds{list, lo, hi, f, increasing, total, make, parts, outer};
                if (visit.collector.exactZero()) exactTies(inBounds, hits, low, high);
                else nearTies(inBounds, low, high);
                return;
            }
        }
        visit.range(list, lo, hi, f, increasing, [&](std::size_t i) { return canonicalKey(make(list.tokens(i))); },
                    parts, low, high);
    }

    // Only exact hits can still enter, and a flood of them may tie on the
    // error: they are judged by the later keys before any is ranked, and a
    // stretch none of whose hits can pass the K-th is not walked.
    // Whether no candidate of a stretch can pass the K-th kept, by the keys
    // after the error alone (an exact hit's R1 + R2 for a divider).
    template <class Hits>
    [[gnu::always_inline]] bool passedOver(int parts, const Outer& outer, Hits& hits) {
        const auto& kept = visit.collector.last();
        if (parts != kept.parts()) return parts > kept.parts();
        if constexpr (std::remove_cvref_t<Hits>::told) return dividerPassedOver(kept, parts, outer, hits);
        else return static_cast<int>(outer.distinctCount()) > kept.makeup.distinct;
    }
    template <class Kept, class Hits>
    [[gnu::noinline]] bool dividerPassedOver(const Kept& kept, int parts, const Outer& outer, Hits& hits) {
        const std::optional<Fraction> z = hits();
        if (!z) return true;
        return verdict(kept, parts, outer.distinctCount(), closenessTo(*z)) == Verdict::skip;
    }
    Fraction closenessTo(const Fraction& total) const { return detail::closenessTo(total, *preferredTotal); }

    // A candidate's quantity in units, exactly, or none where it overflows.
    std::optional<Exact> unitsOf(const Tokens& network) const { return tables.unitsOf(network); }
    std::optional<Exact> unitsOf(const TokenPair& divider) {
        const std::optional<Exact> r1 = tables.unitsOf(divider.first), r2 = tables.unitsOf(divider.second);
        if (!r1 || !r2) return std::nullopt;
        candidateTotal_ = exactSum(*r1, *r2);
        const std::optional<Exact> low = loadUnits ? exactReciprocalSum(*r2, *loadUnits) : r2;
        if (!low) return std::nullopt;
        const std::optional<Exact> whole = exactSum(*r1, *low);
        Wide num = 0, den = 0;
        if (!whole || __builtin_mul_overflow(low->num, whole->den, &num) ||
            __builtin_mul_overflow(low->den, whole->num, &den))
            return std::nullopt;
        return Exact{num, den};
    }

    // The candidate against the K-th kept; totalNear is a divider's R1 + R2
    // in doubles, which near the window's ends only a ranking tells.
    template <class Candidate>
    Standing standing(const Candidate& candidate, double totalNear) {
        auto& collector = visit.collector;
        if (tieGeneration_ != collector.generation()) {
            tieGeneration_ = collector.generation();
            const Fraction& error = collector.last().absError;
            tieBelow_ = exactOf(Fraction((collector.target() - error) * scale));
            tieAbove_ = exactOf(Fraction((collector.target() + error) * scale));
            if constexpr (requires { collector.last().closeness; }) {
                const Fraction& closeness = collector.last().closeness;
                asNearBelow_ = exactOf(Fraction(*preferredTotal / closeness / tables.unit));
                asNearAbove_ = exactOf(Fraction(*preferredTotal * closeness / tables.unit));
            }
        }
        candidateTotal_.reset();
        if (window.on && !(totalNear > window.low * (1 + 2 * margin) && totalNear < window.high * (1 - 2 * margin)))
            return Standing::unknown;
        const std::optional<Exact> q = exactUnits ? unitsOf(candidate) : std::nullopt;
        if (!q || !tieBelow_ || !tieAbove_) return Standing::unknown;
        const std::optional<int> below = exactCompare(*q, *tieBelow_), above = exactCompare(*q, *tieAbove_);
        if (!below || !above) return Standing::unknown;
        if (*below == 0) return Standing::tiesBelow;
        if (*above == 0) return Standing::tiesAbove;
        return *below > 0 && *above < 0 ? Standing::nearer : Standing::further;
    }

    // Whether a candidate as near the target as the K-th kept may pass it
    // by the later keys; true where they cannot be told without a ranking.
    bool tiedMayPass(const Tokens&, const Makeup& z, bool above) const {
        return mayPass(visit.collector.last(), z, above);
    }
    bool tiedMayPass(const TokenPair& divider, const Makeup& z, bool above) const {
        const auto& kept = visit.collector.last();
        if (z.parts != kept.parts()) return z.parts < kept.parts();
        if (!candidateTotal_ || !asNearBelow_ || !asNearAbove_) return true;
        const std::optional<int> below = exactCompare(*candidateTotal_, *asNearBelow_),
                                 above_ = exactCompare(*candidateTotal_, *asNearAbove_);
        if (!below || !above_) return true;
        if (*below < 0 || *above_ > 0) return false;
        if (*below > 0 && *above_ < 0) return true;
        if (z.distinct != kept.makeup.distinct) return z.distinct < kept.makeup.distinct;
        if (above != kept.above) return !above;
        // Only the texts are left: a flood of dividers may tie up to them.
        const TokenPair key = canonicalKey(divider);
        std::optional<std::string> r1 = tables.quickText(key.first), r2 = tables.quickText(key.second);
        if (!r1 || !r2) return true;
        return std::pair(*r1, *r2) < kept.textsOf();
    }

    // The K-th kept misses the target: a candidate nearer than it enters; one
    // exactly as near enters only by the later keys, judged before it is
    // ranked. A run of entries of one exact value is told from the K-th by
    // one of them. Out of line: the search's hot path above stays small
    // enough to inline.
    template <class F, class T, class Make>
    [[gnu::noinline]] void nearTies(const Stretch<F, T, Make>& stretch, double low, double high) {
        const List& list = stretch.list;
        const std::size_t lo = stretch.lo, hi = stretch.hi;
        const F& f = stretch.f;
        const bool increasing = stretch.increasing;
        const T& total = stretch.total;
        const Make& make = stretch.make;
        const int parts = stretch.parts;
        const Outer& outer = stretch.outer;
        auto& collector = visit.collector;
        const std::size_t distinct = outer.distinctCount();
        Verdict judged = verdict(collector.last(), parts, distinct, std::nullopt);
        // What passes is collected, to be ranked a batch at a time: where
        // values crowd, candidates each a little nearer come by thousands.
        auto collect = [&](const auto& candidate, double x) {
            const std::size_t before = collector.generation();
            collector.add(canonicalKey(candidate), f(x), parts);
            if (collector.generation() != before) {
                std::tie(low, high) = collector.bounds();
                judged = verdict(collector.last(), parts, distinct, std::nullopt);
            }
        };
        auto ranked = [&](const auto& candidate, double x, const Makeup& z) {
            const Standing s = standing(candidate, total(x));
            if (s == Standing::further) return;
            if ((s == Standing::tiesBelow || s == Standing::tiesAbove) &&
                (judged == Verdict::skip || !tiedMayPass(candidate, z, s == Standing::tiesAbove)))
                return;
            collect(candidate, x);
        };
        // What the runs that tie the K-th leave to be sought below.
        Verdict sought = Verdict::skip;
        // The entries [from, to) of one run; false once they lie outside the
        // bounds, where the walk in that direction ends.
        auto run = [&](std::size_t from, std::size_t to) {
            for (std::size_t j = from; j < to && !collector.exhausted();) {
                collector.charge(1);
                const double x = list.items[j].key, y = f(x);
                if (y < low || y > high) return false;
                const auto first = make(list.tokens(j));
                // Well inside the bounds the doubles alone say nearer: the
                // bounds' ends lie the margin outside the K-th's error.
                const bool inside = y > low * (1 + 3 * margin) && y < high * (1 - 3 * margin);
                const Standing s = inside ? Standing::nearer : standing(first, total(x));
                const bool ties = s == Standing::tiesBelow || s == Standing::tiesAbove;
                if (ties && list.pairs) {
                    // Where one candidate ties, thousands may: the run
                    // beside it is told with it from now on.
                    tables.markRuns(list);
                    to = std::max(to, std::min(hi, list.runEnd(j)));
                }
                const Verdict forRun = ties ? runVerdict(first, judged, parts, distinct) : Verdict::rankEach;
                if (s == Standing::further || forRun == Verdict::skip) return true;
                if (forRun == Verdict::outerPartsOnly || (forRun == Verdict::oneValueMore && list.pairs)) {
                    sought = std::max(sought, forRun);
                    return true;
                }
                // One by one until the K-th changes; the rest of the run is
                // then told again.
                const std::size_t generation = collector.generation();
                for (; j < to && collector.generation() == generation && !collector.exhausted(); ++j) {
                    collector.charge(1);
                    if (s == Standing::nearer) {
                        collect(make(list.tokens(j)), list.items[j].key);
                        continue;
                    }
                    const Makeup z = makeupOf(outer, list, j);
                    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(first)>, Tokens>)
                        if (ties && !mayPass(collector.last(), z, s == Standing::tiesAbove)) continue;
                    ranked(make(list.tokens(j)), list.items[j].key, z);
                }
            }
            return true;
        };
        // Outwards from where the list crosses the target, nearest first, so
        // that the bound narrows as early as it can.
        // Galloped to from the bounds' start: the stretch within them is
        // mostly short.
        const double goal = collector.goal();
        auto crossed = [&](double x) { return increasing ? f(x) >= goal : f(x) <= goal; };
        std::size_t from = lo, step = 1;
        while (from + step < hi && !crossed(list.items[from + step].key)) {
            from += step;
            step *= 2;
        }
        const std::size_t cross = firstWhere(list, from, std::min(hi, from + step + 1), crossed);
        std::size_t up = cross, down = cross;
        bool upOpen = up < hi, downOpen = down > lo;
        while ((upOpen || downOpen) && !collector.exhausted()) {
            if (upOpen) {
                const std::size_t end = std::min(hi, list.runEnd(up));
                upOpen = run(up, end) && end < hi;
                up = end;
            }
            if (downOpen) {
                const std::size_t start = std::max(lo, list.runStart(down - 1));
                downOpen = run(start, down) && start > lo;
                down = start;
            }
        }
        if (sought != Verdict::skip) seekOwn(stretch, sought, low, high, ranked);
    }

    // What a run of candidates that tie the K-th on the error may pass it
    // by: for networks the stretch's verdict; a divider's run shares its
    // R1 + R2, told against the K-th's from the run's first candidate.
    Verdict runVerdict(const Tokens&, Verdict stretch, int, std::size_t) const { return stretch; }
    Verdict runVerdict(const TokenPair&, Verdict stretch, int parts, std::size_t outerDistinct) const {
        const auto& kept = visit.collector.last();
        if (parts != kept.parts()) return stretch;
        if (!candidateTotal_ || !asNearBelow_ || !asNearAbove_) return Verdict::rankEach;
        const std::optional<int> below = exactCompare(*candidateTotal_, *asNearBelow_),
                                 above = exactCompare(*candidateTotal_, *asNearAbove_);
        if (!below || !above) return Verdict::rankEach;
        if (*below < 0 || *above > 0) return Verdict::skip;
        if (*below > 0 && *above < 0) return Verdict::rankEach;
        return byDistinct(static_cast<int>(outerDistinct), kept.makeup.distinct);
    }

    // The entries of a list made of the outer parts alone, or (a list of
    // pairs) with at most one value besides them, wherever they lie: each
    // sought, not walked to, and handed to ranked(candidate, key, makeup).
    template <class F, class T, class Make, class Ranked>
    void seekOwn(const Stretch<F, T, Make>& stretch, const Verdict& judged, const double& low, const double& high,
                 Ranked& ranked) {
        const List& list = stretch.list;
        const std::size_t lo = stretch.lo, hi = stretch.hi;
        const F& f = stretch.f;
        const bool increasing = stretch.increasing;
        const T& total = stretch.total;
        const Make& make = stretch.make;
        const Outer& outer = stretch.outer;
        auto& collector = visit.collector;
        // Named, not bound: clang 14 cannot capture a structured binding.
        const auto ownValues = outer.values();
        const std::array<std::uint32_t, 4>& own = ownValues.first;
        const std::size_t distinct = ownValues.second;
        const auto& approx = tables.approx;
        if (judged == Verdict::oneValueMore && list.pairs) {
            // For each outer part, and for one value twice, the parts whose
            // pair's quantity lies within the bounds, by bisection.
            const List& single = tables.single;
            for (std::size_t p = 0; p <= distinct && judged == Verdict::oneValueMore; ++p) {
                const bool twice = p == distinct;
                auto y = [&](double x) { return f(joined(list.joining, twice ? x : approx[own[p]], x)); };
                const std::size_t n = single.items.size();
                const std::size_t from = increasing ? firstWhere(single, 0, n, [&](double x) { return y(x) >= low; })
                                                    : firstWhere(single, 0, n, [&](double x) { return y(x) <= high; });
                for (std::size_t c = from; c < n && judged == Verdict::oneValueMore && !collector.exhausted(); ++c) {
                    collector.charge(1);
                    const double yc = y(approx[c]);
                    if (increasing ? yc > high : yc < low) break;
                    const auto a = static_cast<std::uint32_t>(twice ? c : own[p]), b = static_cast<std::uint32_t>(c);
                    const double x = joined(list.joining, approx[a], approx[b]);
                    if (window.on && (total(x) < window.low || total(x) > window.high)) continue;
                    const Makeup z = makeupOf(outer, a, b);
                    if (!mayPass(collector.last(), z, false)) continue;
                    ranked(make(join(list.joining, leaf(std::min(a, b)), leaf(std::max(a, b)))), x, z);
                }
            }
        }
        if (judged != Verdict::outerPartsOnly) return;
        for (std::size_t p = 0; p < distinct; ++p) {
            for (std::size_t q = list.pairs ? p : distinct - 1; q < distinct; ++q) {
                const std::uint32_t a = own[p], b = own[q];
                if (!list.pairs && (a < lo || a >= hi)) continue;
                const double x = list.pairs ? joined(list.joining, approx[a], approx[b]) : approx[a];
                const double y = f(x);
                if (y < low || y > high) continue;
                if (window.on && (total(x) < window.low || total(x) > window.high)) continue;
                ranked(make(list.pairs ? join(list.joining, leaf(a), leaf(b)) : leaf(a)), x,
                       makeupOf(outer, a, list.pairs ? std::optional(b) : std::nullopt));
            }
        }
    }

    // The K-th kept hits the target: only exact hits can still enter.
    template <class F, class T, class Make, class Hits>
    [[gnu::noinline]] void exactTies(const Stretch<F, T, Make>& stretch, Hits& hits, double low, double high) {
        const List& list = stretch.list;
        const std::size_t lo = stretch.lo, hi = stretch.hi;
        const F& f = stretch.f;
        const bool increasing = stretch.increasing;
        const T& total = stretch.total;
        const Make& make = stretch.make;
        const int parts = stretch.parts;
        const Outer& outer = stretch.outer;
        auto& collector = visit.collector;
        const std::size_t distinct = outer.distinctCount();
        std::optional<Fraction> hitCloseness;
        if constexpr (std::remove_cvref_t<Hits>::told) {
            if (parts == collector.last().parts()) {
                const std::optional<Fraction> z = hits();
                if (!z) return;
                hitCloseness = closenessTo(*z);
            }
        }
        Verdict judged = verdict(collector.last(), parts, distinct, hitCloseness);
        auto ranked = [&](const auto& candidate, double x, const Makeup& z) {
            const Standing standsAt = standing(candidate, total(x));
            if (standsAt == Standing::further || (standsAt == Standing::tiesBelow && !tiedMayPass(candidate, z, false)))
                return;
            if (const auto r = collector.rankNow(canonicalKey(candidate)); r && r->absError == 0 && !hitCloseness)
                hitCloseness = closenessOf(*r);
            judged = verdict(collector.last(), parts, distinct, hitCloseness);
        };
        // A list of pairs holds few entries with at most one value besides
        // the outer parts: they are sought, not walked to.
        auto walking = [&] {
            return !collector.exhausted() &&
                   (judged == Verdict::fewerDistinct || judged == Verdict::rankEach ||
                    (judged == Verdict::oneValueMore && !list.pairs));
        };
        if (walking()) {
            // The stretch within the bounds, walked (it is mostly short),
            // with each candidate's distinct values, counted without ranking.
            stretch_.clear();
            std::array<std::size_t, 9> count{};
            for (std::size_t j = lo; j < hi && !collector.exhausted(); ++j) {
                collector.charge(1);
                const double y = f(list.items[j].key);
                if (increasing ? y > high : y < low) break;
                const auto d = static_cast<std::uint8_t>(makeupOf(outer, list, j).distinct);
                stretch_.emplace_back(j, d);
                ++count[d];
            }
            if (stretch_.empty()) return;
            // The candidates with the fewest distinct values first: once K
            // hits of them are kept, the rest are surely behind, unranked.
            std::size_t fewest = 0;
            for (std::size_t seen = 0; fewest + 1 < count.size() && seen < collector.top(); seen += count[++fewest]) {
            }
            for (const bool first : {true, false}) {
                for (std::size_t i = 0; i < stretch_.size() && walking(); ++i) {
                    collector.charge(1);
                    if ((stretch_[i].second <= fewest) != first) continue;
                    const std::size_t j = stretch_[i].first;
                    const Makeup z = makeupOf(outer, list, j);
                    if ((judged == Verdict::fewerDistinct || judged == Verdict::oneValueMore) && !mayPass(collector.last(), z, false))
                        continue;
                    ranked(make(list.tokens(j)), list.items[j].key, z);
                }
            }
        }
        if (!collector.exhausted()) seekOwn(stretch, judged, low, high, ranked);
    }
};

inline constexpr auto noTotal = [](double) INLINE_STEP { return 0.0; };

// The first pass looks at networks of one part fewer: that bounds the error
// well enough, at a fraction of the cost, and the second pass narrows the
// bound as it ranks what it collects.
inline int firstParts(int maxParts) { return std::min(maxParts, std::max(2, maxParts - 1)); }

}  // namespace ringcode::detail

// The search for networks of a value. Every network of 2 to 4 parts is some
// outer parts joined to an inner network x, and its value is a monotone
// function of x: a ⊕ x, (a ⊕ b) ⊕ x, a ⊕ (b ⊕' x), Y ⊕ X. The inner networks
// come from sorted lists: the parts themselves, and for four parts the
// tables of every 2-part sum and reciprocal sum. For each choice of outer
// parts the walk (walk.h) finds where the function crosses the target; what
// the lists offer is ranked exactly in two passes (ranking.h).
#include "engine/combine.h"
#include "engine/keys.h"
#include "engine/ranking.h"
#include "engine/tables.h"
#include "engine/walk.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ringcode {

namespace detail {

namespace {

struct RankedNetwork {
    Tokens key;
    Fraction value, absError;
    Makeup makeup;
    bool above = false;
    const Tables* tables = nullptr;
    mutable std::optional<std::string> text;  // made when a tie needs it

    const std::string& textOf() const {
        if (!text) text = networkText(tables->node(key), tables->parts);
        return *text;
    }
    int parts() const { return makeup.parts; }
    bool operator<(const RankedNetwork& o) const {
        if (absError != o.absError) return absError < o.absError;
        if (makeup.parts != o.makeup.parts) return makeup.parts < o.makeup.parts;
        if (makeup.distinct != o.makeup.distinct) return makeup.distinct < o.makeup.distinct;
        if (above != o.above) return !above;
        if (largerParts(makeup, o.makeup)) return true;
        if (largerParts(o.makeup, makeup)) return false;
        return textOf() < o.textOf();
    }
};

// Networks: after the error come the parts, the distinct values, then (for
// exact hits, never above) the larger parts.
Verdict verdict(const RankedNetwork& kept, int parts, std::size_t outerDistinct, const std::optional<Fraction>&) {
    if (parts != kept.parts()) return parts > kept.parts() ? Verdict::skip : Verdict::rankEach;
    return byDistinct(static_cast<int>(outerDistinct), kept.makeup.distinct);
}

// Whether a candidate that ties the K-th kept on the error may still pass
// it by the later keys.
bool mayPass(const RankedNetwork& kept, const Makeup& z, bool above) {
    if (z.parts != kept.makeup.parts) return z.parts < kept.makeup.parts;
    if (z.distinct != kept.makeup.distinct) return z.distinct < kept.makeup.distinct;
    if (above != kept.above) return !above;
    return !largerParts(kept.makeup, z);
}

// Networks have no R1 + R2.
std::optional<Fraction> closenessOf(const RankedNetwork&) { return std::nullopt; }

// Every form of network of up to maxParts parts, as outer parts and a list.
template <class S>
void combineForms(const Tables& t, int most, S& search) {
    const List& single = t.single;
    const std::size_t n = single.items.size();
    const auto& values = t.approx;
    auto part = [](std::uint32_t i) { return leaf(i); };
    auto index = [](std::size_t i) { return static_cast<std::uint32_t>(i); };

    search(Stretch{single, 0, n, [](double x) INLINE_STEP { return x; }, true, noTotal, [](const Tokens& x) { return x; }, 1, Outer{}});
    if (most < 2) return;
    for (const Join j : {sum, reciprocal}) {
        for (std::size_t a = 0; a < n; ++a) {
            search(Stretch{single, a, n, [&](double x) INLINE_STEP { return joined(j, values[a], x); }, true, noTotal,
                   [&](const Tokens& x) { return join(j, part(index(a)), x); }, 2, Outer{a}});
        }
    }
    // Below, each form's least value over the rest grows with b (and a): once
    // it passes the bound, so does every later one.
    for (const Join j : {sum, reciprocal}) {
        if (most < 3) break;
        const Join otherJoin = other(j);
        // a ⊕ b ⊕ x, a ≤ b ≤ x
        for (std::size_t a = 0; a < n; ++a) {
            if (joined(j, joined(j, values[a], values[a]), values[a]) > search.bounds().second) break;
            for (std::size_t b = a; b < n; ++b) {
                const double ab = joined(j, values[a], values[b]);
                if (joined(j, ab, values[b]) > search.bounds().second) break;
                search(Stretch{single, b, n, [&](double x) INLINE_STEP { return joined(j, ab, x); }, true, noTotal,
                       [&](const Tokens& x) { return join(j, join(j, part(index(a)), part(index(b))), x); },
                       3, Outer{a, b}});
            }
        }
        // a ⊕ (b ⊕' x), b ≤ x
        for (std::size_t a = 0; a < n; ++a) {
            if (joined(j, values[a], joined(otherJoin, values[0], values[0])) > search.bounds().second) break;
            for (std::size_t b = 0; b < n; ++b) {
                if (joined(j, values[a], joined(otherJoin, values[b], values[b])) > search.bounds().second) break;
                search(Stretch{single, b, n, [&](double x) INLINE_STEP { return joined(j, values[a], joined(otherJoin, values[b], x)); }, true, noTotal,
                       [&](const Tokens& x) { return join(j, part(index(a)), join(otherJoin, part(index(b)), x)); }, 3,
                       Outer{a, b}});
            }
        }
    }
    if (most < 4) return;
    for (const Join j : {sum, reciprocal}) {
        const Join otherJoin = other(j);
        for (const List* inner : {&t.pairs[sum], &t.pairs[reciprocal]}) {
            const List& list = *inner;
            const std::size_t m = list.items.size();
            const double least = list.items.front().key;
            // (a ⊕ b) ⊕ X, a ≤ b; the crossing moves little from one b to the next.
            for (std::size_t a = 0; a < n; ++a) {
                if (joined(j, joined(j, values[a], values[a]), least) > search.bounds().second) break;
                Crossing crossing;
                for (std::size_t b = a; b < n; ++b) {
                    const double ab = joined(j, values[a], values[b]);
                    if (joined(j, ab, least) > search.bounds().second) break;
                    search(Stretch{list, 0, m, [&](double x) INLINE_STEP { return joined(j, ab, x); }, true, noTotal,
                           [&](const Tokens& x) { return join(j, join(j, part(index(a)), part(index(b))), x); },
                           4, Outer{a, b}, &crossing});
                }
            }
            // a ⊕ (b ⊕' X)
            for (std::size_t a = 0; a < n; ++a) {
                if (joined(j, values[a], joined(otherJoin, values[0], least)) > search.bounds().second) break;
                Crossing crossing;
                for (std::size_t b = 0; b < n; ++b) {
                    if (joined(j, values[a], joined(otherJoin, values[b], least)) > search.bounds().second) break;
                    search(Stretch{list, 0, m, [&](double x) INLINE_STEP { return joined(j, values[a], joined(otherJoin, values[b], x)); }, true, noTotal,
                           [&](const Tokens& x) { return join(j, part(index(a)), join(otherJoin, part(index(b)), x)); },
                           4, Outer{a, b}, &crossing});
                }
            }
        }
        // Two pairs of the other joining, joined: Y ⊕ X with X at or after Y.
        const List& list = t.pairs[otherJoin];
        const std::size_t m = list.items.size();
        Crossing crossing;
        for (std::size_t y = 0; y < m; ++y) {
            const double yv = list.items[y].key;
            if (joined(j, yv, yv) > search.bounds().second) break;
            search(Stretch{list, y, m, [&](double x) INLINE_STEP { return joined(j, yv, x); }, true, noTotal,
                   [&](const Tokens& x) { return join(j, list.tokens(y), x); }, 4, Outer(list, y), &crossing});
        }
    }
}

}  // namespace

}  // namespace detail

using detail::Tables;

Result<Combiner> Combiner::make(PartSet parts, int maxParts) {
    using R = Result<Combiner>;
    if (maxParts < 1 || maxParts > mostParts)
        return R::refused("a network takes 1 to " + std::to_string(mostParts) + " parts, not " +
                              std::to_string(maxParts),
                          true);
    if (std::optional<std::string> refusal = detail::partSetRefusal(parts, maxParts, Searched::networks)) return R::refused(*refusal, true);
    R out;
    out.ok.emplace(Combiner(partSet(std::move(parts.values), parts.unit), maxParts));
    return out;
}

Combiner::Combiner(PartSet parts, int maxParts) : tables_(std::make_unique<Tables>(std::move(parts), maxParts)) {}
Combiner::~Combiner() = default;
Combiner::Combiner(Combiner&&) noexcept = default;
Combiner& Combiner::operator=(Combiner&&) noexcept = default;

const PartSet& Combiner::parts() const { return tables_->parts; }

Fraction Combiner::lowest() const {
    if (tables_->exact.empty()) return 0;
    return tables_->exact.front() / tables_->maxParts;
}
Fraction Combiner::highest() const {
    if (tables_->exact.empty()) return 0;
    return tables_->exact.back() * tables_->maxParts;
}

Result<std::vector<Combination>> Combiner::best(const Fraction& target, std::size_t top,
                                                 SearchStatistics* statistics) const {
    using R = Result<std::vector<Combination>>;
    using namespace detail;
    const Tables& t = *tables_;
    if (t.exact.empty() || top == 0 || target <= 0 || !inValueRange(target)) return R{std::vector<Combination>{}, {}};
    const Window none;
    auto search = [&](auto& visit, Pass pass) {
        Search<std::remove_reference_t<decltype(visit)>> s{t, none, visit, std::nullopt, Fraction(1 / t.unit)};
        combineForms(t, pass == Pass::first ? firstParts(t.maxParts) : t.maxParts, s);
    };
    auto rank = [&](const Tokens& key) -> std::optional<RankedNetwork> {
        RankedNetwork r;
        r.key = key;
        r.value = t.value(key);
        r.absError = abs(r.value - target);
        r.above = r.value > target;
        r.makeup = makeupOf(key);
        r.tables = &t;
        return r;
    };
    auto objective = [&](const Tokens& key) -> std::optional<Fraction> { return t.value(key); };

    std::optional<std::vector<RankedNetwork>> ranked =
        bestRanked<Tokens, RankedNetwork>(top, target, search, rank, objective, t.budget(), statistics ? &statistics->ranked : nullptr);
    if (!ranked) return R::refused(searchGivesUp);
    std::vector<Combination> out;
    for (RankedNetwork& r : *ranked) {
        Combination c;
        c.network = t.node(r.key);
        c.text = r.textOf();
        c.parts = r.makeup.parts;
        c.distinct = r.makeup.distinct;
        c.value = r.value;
        c.error = (r.value - target) / target;
        out.push_back(std::move(c));
    }
    return R{std::move(out), {}};
}

}  // namespace ringcode

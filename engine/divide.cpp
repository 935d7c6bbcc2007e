// The search for dividers: R1 from the input to the output, R2 from the
// output to ground. Every divider of up to 4 parts fixes one leg (a part,
// or for two pairs a pair) and runs the other through the outer parts and a
// list, as combine's forms do; the ratio falls as R1 grows and rises as R2
// grows. The walk (walk.h) and the ranking (ranking.h) are combine's.
#include "engine/divide.h"
#include "engine/keys.h"
#include "engine/ranking.h"
#include "engine/tables.h"
#include "engine/walk.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ringcode {

namespace detail {

namespace {

struct RankedDivider {
    TokenPair key;
    Fraction ratio, absError, closeness, total;
    Makeup makeup;
    bool above = false;
    const Tables* tables = nullptr;
    mutable std::optional<std::pair<std::string, std::string>> texts;  // made when a tie needs them

    const std::pair<std::string, std::string>& textsOf() const {
        if (!texts)
            texts = std::pair(networkText(tables->node(key.first), tables->parts),
                              networkText(tables->node(key.second), tables->parts));
        return *texts;
    }
    int parts() const { return makeup.parts; }
    bool operator<(const RankedDivider& o) const {
        if (absError != o.absError) return absError < o.absError;
        if (makeup.parts != o.makeup.parts) return makeup.parts < o.makeup.parts;
        if (closeness != o.closeness) return closeness < o.closeness;
        if (makeup.distinct != o.makeup.distinct) return makeup.distinct < o.makeup.distinct;
        if (above != o.above) return !above;
        return textsOf() < o.textsOf();
    }
};

// Dividers: after the error come the parts, then R1 + R2's nearness to the
// total, then the distinct values. The exact hits of one stretch share their
// R1 + R2: one leg is fixed, and the ratio fixes the other. So the first hit
// ranked says how near all of them are (hitCloseness).
Verdict verdict(const RankedDivider& kept, int parts, std::size_t outerDistinct,
                const std::optional<Fraction>& hitCloseness) {
    if (parts != kept.parts()) return parts > kept.parts() ? Verdict::skip : Verdict::rankEach;
    if (!hitCloseness) return Verdict::rankEach;
    const int order = cmp(*hitCloseness, kept.closeness);
    if (order != 0) return order > 0 ? Verdict::skip : Verdict::rankEach;
    return byDistinct(static_cast<int>(outerDistinct), kept.makeup.distinct);
}

// Asked only where the parts and R1 + R2 tie: the distinct values come next.
bool mayPass(const RankedDivider& kept, const Makeup& z, bool) { return z.distinct <= kept.makeup.distinct; }

std::optional<Fraction> closenessOf(const RankedDivider& r) { return r.closeness; }

// The quantities of a divider in doubles.
// With a load L, R2 L / (R1 (R2 + L) + R2 L): one division, not four, in
// the bisections' every step (ranking.h's margin counts its rounding).
struct RatioInDoubles {
    double load = 0;  // 0: none
    double operator()(double r1, double r2) const {
        if (load > 0) {
            const double top = r2 * load;
            return top / (r1 * (r2 + load) + top);
        }
        return r2 / (r1 + r2);
    }
};

// R2 with the load across it, exactly.
Fraction loaded(const Fraction& r2, const std::optional<Fraction>& load) {
    if (!load) return r2;
    return r2 * *load / (r2 + *load);
}

// The R1 + R2 of the dividers that hit the target exactly with one leg
// given: the ratio fixes the other. None when no such divider lies in the
// window.
struct HitTotals {
    Fraction target;
    std::optional<Fraction> load;
    Fraction totalMin, totalMax;
    double preferred = 0;  // R1 + R2 wanted

    std::optional<Fraction> inWindow(const Fraction& z) const {
        if (z < totalMin || z > totalMax) return std::nullopt;
        return z;
    }
    std::optional<Fraction> withR1(const Fraction& r1) const {
        const Fraction low = target * r1 / (1 - target);  // R2 with the load across it
        if (!load) return inWindow(r1 + low);
        if (low >= *load) return std::nullopt;
        return inWindow(r1 + low * *load / (*load - low));
    }
    std::optional<Fraction> withR2(const Fraction& r2) const {
        return inWindow(loaded(r2, load) * (1 - target) / target + r2);
    }
};

// A stretch's hit total, worked out once for every stretch that shares its
// fixed leg.
template <class Get>
struct HitTotalOnce {
    Get get;
    std::optional<std::optional<Fraction>>* cache;
    static constexpr bool told = true;
    std::optional<Fraction> operator()() const {
        if (!*cache) *cache = get();
        return **cache;
    }
};
template <class Get>
HitTotalOnce(Get, std::optional<std::optional<Fraction>>*) -> HitTotalOnce<Get>;

// Every divider of up to maxParts parts: one leg fixed, the other outer parts
// and a list; the ratio falls as R1 grows and rises as R2 grows.
template <class S>
void divideForms(const Tables& t, int most, const RatioInDoubles& ratio, const Window& window, const HitTotals& hits,
                 S& search) {
    const List& single = t.single;
    const std::size_t n = single.items.size();
    const auto& values = t.approx;
    auto part = [](std::size_t i) { return leaf(static_cast<std::uint32_t>(i)); };
    // A leg alone above the window's top makes no divider in it.
    auto fits = [&](double leg) { return !window.on || leg <= window.high; };

    // The fixed part whose exact hits come nearest the preferred total
    // first (c / k with R2 = c, c / (1 - k) with R1 = c, the load aside):
    // when many dividers hit the target exactly, the K-th kept is then
    // soon one that the later fixed parts' hits cannot pass.
    std::vector<std::size_t> order;
    for (std::size_t c = 0; c < n && fits(values[c]); ++c) order.push_back(c);
    const double goal = hits.target.get_d();
    auto nearness = [&](std::size_t c) {
        double best = infinity;
        for (const double z : {values[c] / goal, values[c] / (1 - goal)})
            best = std::min(best, std::abs(std::log(z / hits.preferred)));
        return best;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return nearness(x) < nearness(y); });
    for (const std::size_t c : order) {
        const double fixed = values[c];
        std::optional<std::optional<Fraction>> cR1, cR2;
        const HitTotalOnce givenR1{[&] { return hits.withR1(t.exact[c]); }, &cR1};
        const HitTotalOnce givenR2{[&] { return hits.withR2(t.exact[c]); }, &cR2};
        // R1 = x, R2 = c
        search(Stretch{single, 0, n, [&](double x) INLINE_STEP { return ratio(x, fixed); }, false, [&](double x) INLINE_STEP { return x + fixed; },
               [&](const Tokens& x) { return TokenPair{x, part(c)}; }, 2, Outer{c}}, givenR2);
        // The other leg b ⊕ x, x from a list starting at `from`: R1 = c with
        // R2 = b ⊕ x, and R1 = b ⊕ x with R2 = c. The leg's least value grows
        // with b, and with it the ratio of the one and falls that of the other.
        auto legs = [&](const List& list, bool fromB, int parts) {
            const std::size_t m = list.items.size();
            for (const Join j : {sum, reciprocal}) {
                // The crossing moves little from one b to the next.
                Crossing r2Crossing, r1Crossing;
                for (std::size_t b = 0; b < n; ++b) {
                    const std::size_t from = fromB ? b : 0;
                    if (from >= m) break;
                    // A leg of one joining throughout, b ⊕ (x ⊕ y), is found
                    // from its least part b, so its least value is b ⊕ b ⊕ b.
                    const double vb = values[b];
                    const double leg = list.pairs && list.joining == j ? joined(j, vb, joined(j, vb, vb))
                                                                       : joined(j, vb, list.items[from].key);
                    if (!fits(fixed + leg)) break;
                    const std::pair<double, double> bounds = search.bounds();
                    const double low = bounds.first, high = bounds.second;
                    const bool asR2 = !(ratio(fixed, leg) > high), asR1 = !(ratio(leg, fixed) < low);
                    if (!asR2 && !asR1) break;
                    if (asR2)
                        search(Stretch{list, from, m, [&](double x) INLINE_STEP { return ratio(fixed, joined(j, vb, x)); }, true,
                               [&](double x) INLINE_STEP { return fixed + joined(j, vb, x); },
                               [&](const Tokens& x) { return TokenPair{part(c), join(j, part(b), x)}; },
                               parts, Outer{c, b}, &r2Crossing}, givenR1);
                    if (asR1)
                        search(Stretch{list, from, m, [&](double x) INLINE_STEP { return ratio(joined(j, vb, x), fixed); }, false,
                               [&](double x) INLINE_STEP { return fixed + joined(j, vb, x); },
                               [&](const Tokens& x) { return TokenPair{join(j, part(b), x), part(c)}; },
                               parts, Outer{c, b}, &r1Crossing}, givenR2);
                }
            }
        };
        if (most >= 3) legs(single, true, 3);
        if (most >= 4)
            for (const List* inner : {&t.pairs[sum], &t.pairs[reciprocal]}) legs(*inner, false, 4);
    }
    if (most < 4) return;
    // R1 = Y, R2 = X, two pairs each; the ratio falls as Y grows.
    for (const List* outer : {&t.pairs[sum], &t.pairs[reciprocal]}) {
        for (const List* inner : {&t.pairs[sum], &t.pairs[reciprocal]}) {
            const List& list = *inner;
            const double largest = list.items.back().key;
            Crossing crossing;  // the crossing moves little from one Y to the next
            for (std::size_t y = 0; y < outer->items.size() && fits(outer->items[y].key); ++y) {
                const double r1 = outer->items[y].key;
                if (ratio(r1, largest) < search.bounds().first) break;
                std::optional<std::optional<Fraction>> cY;
                search(Stretch{list, 0, list.items.size(), [&](double x) INLINE_STEP { return ratio(r1, x); }, true,
                       [&](double x) INLINE_STEP { return r1 + x; },
                       [&](const Tokens& x) { return TokenPair{outer->tokens(y), x}; }, 4,
                       Outer(*outer, y), &crossing}, HitTotalOnce{[&] { return hits.withR1(t.value(outer->tokens(y))); }, &cY});
            }
        }
    }
}


Fraction ratioOf(const Fraction& r1, const Fraction& r2, const std::optional<Fraction>& load) {
    const Fraction low = loaded(r2, load);
    return low / (r1 + low);
}

}  // namespace

}  // namespace detail

using detail::Tables;

namespace {

std::string ohmsText(const Fraction& q) { return valueText({roundedDecimal(q), Unit::ohm}); }

}  // namespace

Result<Divider> Divider::make(PartSet parts, const DividerRequest& request) {
    using R = Result<Divider>;
    if (request.maxParts < 2 || request.maxParts > mostParts)
        return R::refused("a divider takes 2 to " + std::to_string(mostParts) + " parts, not " +
                              std::to_string(request.maxParts),
                          true);
    if (std::optional<std::string> refusal = detail::partSetRefusal(parts, request.maxParts, Searched::dividers))
        return R::refused(*refusal, true);
    for (const auto& [given, what] : {std::pair{&request.load, "the load"}, std::pair{&request.total, "R1 + R2"},
                                      std::pair{&request.totalMin, "the least R1 + R2"},
                                      std::pair{&request.totalMax, "the most R1 + R2"}})
        if (*given && **given <= 0) return R::refused(std::string(what) + " must be more than 0", true);
        else if (*given && !inValueRange(**given))
            return R::refused(std::string(what) + " lies outside the values a search takes, " + valueRangeText(),
                              true);
    if (request.tolerance && (*request.tolerance < 0 || *request.tolerance >= 1))
        return R::refused("a tolerance lies from 0 up to 100 %", true);

    DividerOptions o;
    o.maxParts = request.maxParts;
    o.load = request.load;
    o.tolerance = request.tolerance;
    // The window's middle is the preferred total when only the window is given.
    o.total = request.total                           ? *request.total
              : request.totalMin && request.totalMax ? Fraction((*request.totalMin + *request.totalMax) / 2)
                                                     : Fraction(10000);
    o.totalMin = request.totalMin ? *request.totalMin : Fraction(o.total / 10);
    o.totalMax = request.totalMax ? *request.totalMax : Fraction(o.total * 10);
    if (o.totalMin > o.totalMax)
        return R::refused("the window of R1 + R2 is empty: its minimum " + ohmsText(o.totalMin) +
                              " exceeds its maximum " + ohmsText(o.totalMax),
                          true);
    R out;
    out.ok.emplace(Divider(partSet(std::move(parts.values), parts.unit), std::move(o)));
    return out;
}

Divider::Divider(PartSet parts, DividerOptions options)
    : tables_(std::make_unique<Tables>(std::move(parts), options.maxParts)), options_(std::move(options)) {}
Divider::~Divider() = default;
Divider::Divider(Divider&&) noexcept = default;
Divider& Divider::operator=(Divider&&) noexcept = default;

const PartSet& Divider::parts() const { return tables_->parts; }
const DividerOptions& Divider::options() const { return options_; }

Result<std::vector<Division>> Divider::best(const Fraction& target, std::size_t top,
                                             SearchStatistics* statistics) const {
    using R = Result<std::vector<Division>>;
    using namespace detail;
    const Tables& t = *tables_;
    const DividerOptions& o = options_;
    if (t.exact.empty() || top == 0 || target <= 0 || target >= 1 || !inValueRange(target) ||
        !inValueRange(1 - target))
        return R{std::vector<Division>{}, {}};
    RatioInDoubles ratio;
    if (o.load) ratio.load = o.load->get_d();
    const double zmin = o.totalMin.get_d(), zmax = o.totalMax.get_d();
    // The first pass keeps only dividers surely inside the window.
    const Window inner{true, zmin * (1 + margin), zmax * (1 - margin)};
    const Window outer{true, zmin * (1 - margin), zmax * (1 + margin)};
    const HitTotals hits{target, o.load, o.totalMin, o.totalMax, o.total.get_d()};
    const std::optional<Exact> loadUnits = o.load ? exactOf(Fraction(*o.load / t.unit)) : std::nullopt;
    auto search = [&](auto& visit, Pass pass) {
        const Window& window = pass == Pass::first ? inner : outer;
        Search<std::remove_reference_t<decltype(visit)>> s{t, window, visit, o.total, 1, loadUnits, !o.load || loadUnits};
        divideForms(t, pass == Pass::first ? firstParts(t.maxParts) : t.maxParts, ratio, window, hits, s);
    };
    auto rank = [&](const TokenPair& key) -> std::optional<RankedDivider> {
        RankedDivider r;
        r.key = key;
        const Fraction v1 = t.value(key.first), v2 = t.value(key.second);
        r.total = v1 + v2;
        if (r.total < o.totalMin || r.total > o.totalMax) return std::nullopt;
        r.ratio = ratioOf(v1, v2, o.load);
        r.absError = abs(r.ratio - target);
        r.above = r.ratio > target;
        const Fraction up = r.total / o.total;
        r.closeness = up >= 1 ? up : Fraction(1 / up);
        r.makeup = makeupOf(key.first, &key.second);
        r.tables = &t;
        return r;
    };
    auto objective = [&](const TokenPair& key) -> std::optional<Fraction> {
        const Fraction v1 = t.value(key.first), v2 = t.value(key.second);
        const Fraction total = v1 + v2;
        if (total < o.totalMin || total > o.totalMax) return std::nullopt;
        return ratioOf(v1, v2, o.load);
    };

    std::optional<std::vector<RankedDivider>> ranked = bestRanked<TokenPair, RankedDivider>(
        top, target, search, rank, objective, t.budget(), statistics ? &statistics->ranked : nullptr);
    if (!ranked) return R::refused(searchGivesUp);
    std::vector<Division> out;
    for (RankedDivider& r : *ranked) {
        Division d;
        d.parts = r.makeup.parts;
        d.distinct = r.makeup.distinct;
        d.ratio = r.ratio;
        d.error = (r.ratio - target) / target;
        d.total = r.total;
        d.r1 = t.node(r.key.first);
        d.r2 = t.node(r.key.second);
        if (o.tolerance) {
            // Every part of a leg off the same way moves the leg by the same
            // factor; the ratio is lowest with R2 low and R1 high.
            const Fraction low = 1 - *o.tolerance, high = 1 + *o.tolerance;
            d.ratioMin = ratioOf(d.r1.value * high, d.r2.value * low, o.load);
            d.ratioMax = ratioOf(d.r1.value * low, d.r2.value * high, o.load);
        }
        d.r1Text = r.textsOf().first;
        d.r2Text = r.textsOf().second;
        out.push_back(std::move(d));
    }
    return R{std::move(out), {}};
}

}  // namespace ringcode

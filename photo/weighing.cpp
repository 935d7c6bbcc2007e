#include "photo/weighing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace ringcode::photo {
namespace {

// The tuned numbers. Each names the commit that brought it; cf73fc7 is the
// first reader, measured by bench/photo/measure.py on rig/ and closeup/ folds,
// and its history says no more of how each of its numbers was chosen.

// The weight of "none of these": rings misfound, or colours the table has not
// seen; a reading must stand well above it (9402468, "a share of weight for
// no valid reading").
constexpr double unexplained = 0.04;
// At most this many of the strongest rings found are weighed (cf73fc7).
constexpr std::size_t mostRings = 8;
// A choice of rings this unlikely to be the rings is not weighed (cf73fc7).
constexpr double unlikeliestChoice = 1e-6;
// Which way a part reads: the log ratio of its end gaps and of its end
// margins, weighed so (9402468, "direction from the gaps and the ends").
constexpr double gapsWeight = 4.0, endsWeight = 1.0;
// A ring's colours weighed are those with at least this chance, at most this
// many of them (cf73fc7).
constexpr double unlikeliestColour = 0.02;
constexpr std::size_t mostColours = 4;
// A colouring this far below the best so far is dropped (9402468).
constexpr double prune = 1e-4;
// A part's first ring is black this seldom (cf73fc7).
constexpr double blackFirst = 0.01;
// One witness that missed a value does not rule it out alone (c702c35, the
// segmenter's own commit, which made the two witnesses).
constexpr double witnessFloor = 0.02;

// Tolerance rings as parts carry them: gold on four rings, brown on five. The
// table came with the first reader (cf73fc7); 9402468 lowered its rarer
// entries (gold on five rings from 0.12 to 0.1, the rarest from 0.005 to
// 0.003).
double toleranceWeight(std::size_t count, Band band) {
    if (count == 4) {
        switch (band) {
            case Band::gold: return 0.85;
            case Band::silver: return 0.04;
            case Band::brown:
            case Band::red: return 0.01;
            default: return 0.003;
        }
    }
    switch (band) {
        case Band::brown: return 0.55;
        case Band::red: return 0.15;
        case Band::gold: return 0.1;
        case Band::green:
        case Band::blue: return 0.04;
        case Band::silver:
        case Band::violet:
        case Band::gray: return 0.01;
        default: return 0.003;
    }
}

// Multiplier rings as parts carry them (cf73fc7).
double multiplierWeight(Band band) {
    switch (band) {
        case Band::violet:
        case Band::gray:
        case Band::white: return 0.02;
        case Band::silver: return 0.1;
        default: return 1;
    }
}

// Values outside the series the part's tolerance calls for are rare (cf73fc7).
double seriesWeight(std::size_t count, const Part& part) {
    const SeriesSet held = seriesHolding(part.value.amount);
    const auto has = [&](Series s) { return (held >> static_cast<int>(s)) & 1; };
    if (count == 4) return has(Series::e12) ? 1.0 : has(Series::e24) ? 0.6 : 0.03;
    return has(Series::e24) || has(Series::e96) ? 1.0 : 0.05;
}

}  // namespace

double partLikeness(const std::vector<Band>& rings, const Part& part) {
    const std::size_t count = rings.size();
    double w = toleranceWeight(count, rings[count - 1]) * multiplierWeight(rings[count - 2]) * seriesWeight(count, part);
    if (rings[0] == Band::black) w *= blackFirst;
    return w;
}

namespace {

struct Choice {
    std::vector<Band> rings;
    std::vector<std::size_t> spans;  // which rings found, in reading order
    double weight = 0;
};

struct ValueTotal {
    Choice best;
    double weight = 0;
};

using ValueKey = std::tuple<std::int64_t, std::int32_t>;

// Two rings painted alike look alike on one body, whatever the light: how
// much likelier a colour distance is between rings of one colour than
// between rings of two (measured on the development photos' rings, in
// 25d1563).
double alikeWeight(const cv::Vec3f& a, const cv::Vec3f& b) {
    const double dl = (a[0] - b[0]) * 0.8, da = a[1] - b[1], db = a[2] - b[2];
    const double d = std::sqrt(dl * dl + da * da + db * db);
    return d < 3 ? 3.0 : d < 5 ? 1.5 : d < 8 ? 0.6 : d < 12 ? 0.2 : 0.1;
}

// Every colouring of one choice of rings read one way, its weight added to
// its value's total.
void weighColourings(const std::vector<std::array<double, paintCount>>& chances, const std::vector<cv::Vec3f>& labs,
                     const std::vector<std::size_t>& order, double prior, std::map<ValueKey, ValueTotal>& totals) {
    const std::size_t count = order.size();
    // each ring's likely colours only: the rest add nothing that matters
    std::vector<std::vector<std::pair<Band, double>>> likely(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& p = chances[order[i]];
        std::vector<std::pair<Band, double>> options;
        for (std::size_t c = 0; c < paintCount; ++c)
            if (p[c] >= unlikeliestColour) options.emplace_back(static_cast<Band>(c), p[c]);
        std::sort(options.begin(), options.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        if (options.size() > mostColours) options.resize(mostColours);
        if (options.empty()) return;
        likely[i] = std::move(options);
    }
    // depth first, dropping a colouring as soon as it is far below the best
    std::vector<Band> rings(count);
    double best = 0;
    const auto visit = [&](auto&& self, std::size_t i, double w) -> void {
        if (w < best * prune) return;
        if (i == count) {
            const Result<Part> part = readBands(rings);
            if (!part.ok) return;
            w *= partLikeness(rings, *part.ok);
            // each ring against the likest earlier ring of its colour: the
            // pairs of one colour are not independent of each other
            for (std::size_t b = 1; b < count; ++b) {
                double most = 0;
                for (std::size_t a = 0; a < b; ++a)
                    if (rings[a] == rings[b]) most = std::max(most, alikeWeight(labs[order[a]], labs[order[b]]));
                if (most > 0) w *= most;
            }
            best = std::max(best, w);
            const Decimal amount = normalized(part.ok->value.amount);
            auto& total = totals[{amount.significand, amount.exponent}];
            total.weight += w;
            if (w > total.best.weight) total.best = {rings, order, w};
            return;
        }
        for (const auto& [band, p] : likely[i]) {
            rings[i] = band;
            self(self, i + 1, w * p);
        }
    };
    visit(visit, 0, prior);
}

// Every reading of one set of rings found, weighed: the totals by value, and
// their sum with what no valid part explains.
struct Weighed {
    std::vector<RingSpan> found;
    std::map<ValueKey, ValueTotal> totals;
    double sum = 0;
};

Weighed weigh(const Seen& seen, std::vector<Evidence> evidence, int rings) {
    if (evidence.size() > mostRings) {
        std::vector<Evidence> strongest = evidence;
        std::nth_element(strongest.begin(), strongest.begin() + static_cast<std::ptrdiff_t>(mostRings - 1),
                         strongest.end(), [](const auto& a, const auto& b) { return a.ring > b.ring; });
        const double floor = strongest[mostRings - 1].ring;
        std::vector<Evidence> kept;
        for (const auto& e : evidence)
            if (e.ring >= floor && kept.size() < mostRings) kept.push_back(e);
        evidence = std::move(kept);
    }
    const Strip& body = seen.upright;
    Weighed weighed;
    std::vector<RingSpan>& found = weighed.found;
    std::vector<std::array<double, paintCount>> chances;
    std::vector<cv::Vec3f> labs;
    for (const auto& e : evidence) {
        found.push_back(e.span);
        chances.push_back(e.chances);
        labs.push_back(e.span.lab);
    }
    std::vector<std::size_t> counts;
    if (rings == 4 || rings == 5)
        counts = {static_cast<std::size_t>(rings)};
    else
        counts = {4, 5};
    double all = 0;
    const std::size_t n = found.size();
    for (const std::size_t count : counts) {
        if (n < count) continue;
        // every choice of `count` of the rings found, in order along the body
        std::vector<bool> chosen(n, false);
        std::fill(chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(count), true);
        do {
            std::vector<std::size_t> order;
            double segmentation = 1;
            for (std::size_t i = 0; i < n; ++i) {
                const double p = evidence[i].ring;
                segmentation *= chosen[i] ? p : 1 - p;
                if (chosen[i]) order.push_back(i);
            }
            if (segmentation < unlikeliestChoice) continue;
            // the wider gap comes before the tolerance ring
            const auto gap = [&](std::size_t a, std::size_t b) {
                return std::max(1.0, static_cast<double>(found[b].begin) - (found[a].end));
            };
            // and the first ring lies nearer its end of the body than the last
            const double ratio = std::log(gap(order[count - 2], order[count - 1]) / gap(order[0], order[1]));
            const double ends = std::log(std::max(1.0, static_cast<double>(body.last - found[order[count - 1]].end)) /
                                         std::max(1.0, static_cast<double>(found[order[0]].begin - body.first)));
            const double forward = 1 / (1 + std::exp(-(gapsWeight * ratio + endsWeight * ends)));
            all += segmentation;
            weighColourings(chances, labs, order, segmentation * forward, weighed.totals);
            std::vector<std::size_t> back(order.rbegin(), order.rend());
            weighColourings(chances, labs, back, segmentation * (1 - forward), weighed.totals);
        } while (std::prev_permutation(chosen.begin(), chosen.end()));
    }
    // The weights are chances of the rings and colours seen; what no valid
    // part explains counts against every value.
    weighed.sum = unexplained * all;
    for (const auto& [key, total] : weighed.totals) weighed.sum += total.weight;
    return weighed;
}

// A value as both ways of finding the rings see it.
struct Agreed {
    double weight = 0;
    Choice best;                                   // the likelier of the two readings of it
    double bestShare = 0;                          // its share of its own witness's weight
    const std::vector<RingSpan>* found = nullptr;  // the rings that reading chose among
};

// The colour table's rings and the segmenter's are two witnesses that seldom
// err alike: a value's weight is the product of the shares each gives it,
// and so is "none of these", all normalised. A floor keeps one witness that
// missed a value from ruling it out alone, yet a value only one of them sees
// stays far below one both see.
std::map<ValueKey, Agreed> agreed(const Weighed& a, const Weighed& b) {
    const auto share = [](const Weighed& w, const ValueKey& key) {
        const auto it = w.totals.find(key);
        return it == w.totals.end() || w.sum <= 0 ? 0.0 : it->second.weight / w.sum;
    };
    const auto unexplainedShare = [](const Weighed& w) {
        double explained = 0;
        for (const auto& [key, total] : w.totals) explained += w.sum > 0 ? total.weight / w.sum : 0;
        return std::max(0.0, 1 - explained);
    };
    std::map<ValueKey, Agreed> out;
    double all = (unexplainedShare(a) + witnessFloor) * (unexplainedShare(b) + witnessFloor);
    for (const Weighed* w : {&a, &b}) {
        if (w->sum <= 0) continue;
        for (const auto& [key, total] : w->totals) {
            Agreed& value = out[key];
            if (value.found == nullptr) {
                value.weight = (share(a, key) + witnessFloor) * (share(b, key) + witnessFloor);
                all += value.weight;
            }
            if (value.found == nullptr || total.best.weight / w->sum > value.bestShare) {
                value.best = total.best;
                value.bestShare = total.best.weight / w->sum;
                value.found = &w->found;
            }
        }
    }
    for (auto& [key, value] : out) value.weight /= all;
    return out;
}

}  // namespace

Weighing weighReadings(const Seen& seen, const Witnesses& witnesses, int rings) {
    const Weighed byColour = weigh(seen, witnesses.byColour, rings);
    const Weighed bySegmenter = weigh(seen, witnesses.bySegmenter, rings);
    const std::map<ValueKey, Agreed> totals = agreed(byColour, bySegmenter);
    std::vector<const Agreed*> ranked;
    for (const auto& [key, total] : totals) ranked.push_back(&total);
    std::sort(ranked.begin(), ranked.end(), [](const auto* a, const auto* b) { return a->weight > b->weight; });
    Weighing weighing;
    for (const Agreed* value : ranked) {
        WeighedValue& out = weighing.values.emplace_back();
        out.rings = value->best.rings;
        out.weight = value->weight;
        for (const std::size_t i : value->best.spans) out.centres.push_back(value->found->at(i).centre);
    }
    const auto likeliest = [](const Weighed& w) {
        const auto top = std::max_element(w.totals.begin(), w.totals.end(), [](const auto& a, const auto& b) {
            return a.second.weight < b.second.weight;
        });
        return top == w.totals.end() ? std::optional<ValueKey>() : top->first;
    };
    for (const auto& [key, total] : totals)
        if (!ranked.empty() && &total == ranked.front())
            weighing.agreed = likeliest(byColour) == key && likeliest(bySegmenter) == key;
    return weighing;
}

}  // namespace ringcode::photo

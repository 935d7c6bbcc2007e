// The search for networks and dividers.
//
// Every network of 2 to 4 parts is some outer parts joined to an inner
// network x, and its value is a monotone function of x: a ⊕ x, (a ⊕ b) ⊕ x,
// a ⊕ (b ⊕' x), Y ⊕ X. The inner networks come from sorted lists: the parts
// themselves, and for four parts the tables of every 2-part sum and
// reciprocal sum. For each choice of outer parts a bisection finds where the
// function crosses the target. What the lists offer is ranked exactly in two
// passes (engine/ranking.h).
#include "engine/networks.h"
#include "engine/exact.h"
#include "engine/ranking.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace ringcode {

namespace detail {

namespace {

// sum: the values add (resistors in series, capacitors in parallel);
// reciprocal: their reciprocals add.
enum Join : std::uint8_t { sum = 0, reciprocal = 1 };

constexpr Join other(Join j) { return j == sum ? reciprocal : sum; }

double joined(Join j, double x, double y) { return j == sum ? x + y : 1.0 / (1.0 / x + 1.0 / y); }

// A network in prefix order: a part's index, or a joining with its arity
// followed by its members.
using Token = std::uint32_t;
constexpr Token nodeBit = 0x8000'0000U;
constexpr Token nodeToken(Join j, unsigned arity) { return nodeBit | (Token{j} << 8) | arity; }
constexpr bool isNode(Token t) { return (t & nodeBit) != 0; }
constexpr Join joinOf(Token t) { return static_cast<Join>((t >> 8) & 1U); }
constexpr unsigned arityOf(Token t) { return t & 0xFFU; }

struct Tokens {
    std::array<Token, 8> t{};
    std::uint8_t n = 0;

    void push(Token x) { t[n++] = x; }
    void append(const Tokens& o) {
        for (std::size_t i = 0; i < o.n; ++i) push(o.t[i]);
    }
    friend bool operator<(const Tokens& a, const Tokens& b) {
        return std::lexicographical_compare(a.t.begin(), a.t.begin() + a.n, b.t.begin(), b.t.begin() + b.n);
    }
    friend bool operator==(const Tokens& a, const Tokens& b) {
        return std::equal(a.t.begin(), a.t.begin() + a.n, b.t.begin(), b.t.begin() + b.n);
    }
};

Tokens leaf(std::uint32_t part) {
    Tokens s;
    s.push(part);
    return s;
}

Tokens join(Join j, const Tokens& a, const Tokens& b) {
    Tokens s;
    s.push(nodeToken(j, 2));
    s.append(a);
    s.append(b);
    return s;
}

std::size_t subtreeEnd(const Tokens& s, std::size_t p) {
    std::size_t need = 1;
    while (need > 0) {
        const Token x = s.t[p++];
        --need;
        if (isNode(x)) need += arityOf(x);
    }
    return p;
}

// The same network with joinings of one kind flattened and members sorted:
// equal networks have equal canonical tokens.
Tokens canonical(const Tokens& s, std::size_t& p) {
    const Token head = s.t[p++];
    if (!isNode(head)) return leaf(head);
    std::array<Tokens, 4> members;
    std::size_t m = 0;
    for (unsigned k = 0; k < arityOf(head); ++k) {
        const Tokens c = canonical(s, p);
        if (isNode(c.t[0]) && joinOf(c.t[0]) == joinOf(head)) {
            std::size_t q = 1;
            for (unsigned i = 0; i < arityOf(c.t[0]); ++i) {
                const std::size_t e = subtreeEnd(c, q);
                Tokens sub;
                for (std::size_t j = q; j < e; ++j) sub.push(c.t[j]);
                members[m++] = sub;
                q = e;
            }
        } else {
            members[m++] = c;
        }
    }
    // At most four members: an insertion sort.
    for (std::size_t i = 1; i < m; ++i)
        for (std::size_t j = i; j > 0 && members[j] < members[j - 1]; --j) std::swap(members[j], members[j - 1]);
    Tokens out;
    out.push(nodeToken(joinOf(head), static_cast<unsigned>(m)));
    for (std::size_t i = 0; i < m; ++i) out.append(members[i]);
    return out;
}

Tokens canonical(const Tokens& s) {
    std::size_t p = 0;
    return canonical(s, p);
}

using TokenPair = std::pair<Tokens, Tokens>;

Tokens canonicalKey(const Tokens& s) { return canonical(s); }
TokenPair canonicalKey(const TokenPair& s) { return {canonical(s.first), canonical(s.second)}; }

// One entry of a sorted list: a part (b unused) or a pair a ≤ b joined.
struct Item {
    double key;
    std::uint32_t a, b;
};

struct List {
    std::vector<Item> items;
    bool pairs = false;
    Join joining = sum;

    // A pair list's runs of entries of one exact value: where the run of
    // each entry starts and ends. Made when a search first needs them (a
    // candidate that ties the K-th); empty where the values do not fit the
    // units.
    mutable std::vector<std::uint32_t> runStarts, runEnds;
    mutable std::once_flag runsMade;

    Tokens tokens(std::size_t i) const {
        const Item& item = items[i];
        return pairs ? join(joining, leaf(item.a), leaf(item.b)) : leaf(item.a);
    }
    std::size_t runStart(std::size_t i) const { return runStarts.empty() ? i : runStarts[i]; }
    std::size_t runEnd(std::size_t i) const { return runEnds.empty() ? i + 1 : runEnds[i]; }
};

}  // namespace

struct Tables {
    PartSet parts;
    int maxParts = 1;
    std::vector<double> approx;
    std::vector<Fraction> exact;
    List single;
    std::array<List, 2> pairs;  // by Join

    // The parts as whole multiples of one unit, a power of ten; none when
    // some part would not fit a 64-bit integer so.
    std::vector<Exact> units;
    Fraction unit = 1;

    Tables(PartSet p, int most) : parts(std::move(p)), maxParts(most) {
        for (const Decimal& d : parts.values) {
            exact.push_back(fractionOf(d));
            approx.push_back(exact.back().get_d());
        }
        makeUnits();
        for (std::size_t i = 0; i < approx.size(); ++i)
            single.items.push_back({approx[i], static_cast<std::uint32_t>(i), 0});
        if (maxParts < 4) return;
        for (const Join j : {sum, reciprocal}) {
            List& list = pairs[j];
            list.pairs = true;
            list.joining = j;
            list.items.reserve(approx.size() * (approx.size() + 1) / 2);
            for (std::uint32_t a = 0; a < approx.size(); ++a)
                for (std::uint32_t b = a; b < approx.size(); ++b)
                    list.items.push_back({joined(j, approx[a], approx[b]), a, b});
            std::sort(list.items.begin(), list.items.end(),
                      [](const Item& x, const Item& y) { return x.key < y.key; });
        }
    }

    // Entries of one exact value lie together, their doubles a rounding
    // apart: a search tells one of them from the K-th for the whole run.
    void markRuns(const List& list) const {
        std::call_once(list.runsMade, [&] { markRunsOnce(list); });
    }
    void markRunsOnce(const List& list) const {
        if (units.empty() || !list.pairs) return;
        const std::size_t n = list.items.size();
        std::vector<std::uint32_t> starts(n), ends(n);
        auto valueOf = [&](std::size_t i) {
            const Item& item = list.items[i];
            return list.joining == sum ? exactSum(units[item.a], units[item.b])
                                       : exactReciprocalSum(units[item.a], units[item.b]);
        };
        std::size_t start = 0;
        std::optional<Exact> first;  // the run's value, made once a key comes near its first
        bool made = false;
        for (std::size_t i = 1; i <= n; ++i) {
            // Keys further apart than their roundings hold other values.
            bool same = false;
            if (i < n && list.items[i].key - list.items[start].key <= list.items[i].key * margin) {
                if (!made) first = valueOf(start), made = true;
                const std::optional<Exact> value = valueOf(i);
                const std::optional<int> order = first && value ? exactCompare(*value, *first) : std::nullopt;
                same = order && *order == 0;
            }
            if (same) continue;
            for (std::size_t k = start; k < i; ++k) {
                starts[k] = static_cast<std::uint32_t>(start);
                ends[k] = static_cast<std::uint32_t>(i);
            }
            start = i;
            made = false;
        }
        list.runStarts = std::move(starts);
        list.runEnds = std::move(ends);
    }

    void makeUnits() {
        if (parts.values.empty()) return;
        std::int32_t least = parts.values.front().exponent;
        for (const Decimal& d : parts.values) least = std::min(least, d.exponent);
        for (const Decimal& d : parts.values) {
            Wide w = d.significand;
            for (std::int32_t e = least; e < d.exponent; ++e)
                if (__builtin_mul_overflow(w, Wide{10}, &w) || w > std::numeric_limits<std::int64_t>::max()) {
                    units.clear();
                    return;
                }
            units.push_back({w, 1});
        }
        unit = fractionOf({1, least});
    }

    // A network's value in units, exactly, or none when it overflows.
    std::optional<Exact> unitsOf(const Tokens& s, std::size_t& p) const {
        const Token head = s.t[p++];
        if (!isNode(head)) return units[head];
        const Join j = joinOf(head);
        std::optional<Exact> total = unitsOf(s, p);
        for (unsigned k = 1; k < arityOf(head) && total; ++k) {
            const std::optional<Exact> member = unitsOf(s, p);
            if (!member) return std::nullopt;
            total = j == sum ? exactSum(*total, *member) : exactReciprocalSum(*total, *member);
        }
        return total;
    }
    std::optional<Exact> unitsOf(const Tokens& s) const {
        if (units.empty()) return std::nullopt;
        std::size_t p = 0;
        return unitsOf(s, p);
    }

    Fraction value(const Tokens& s, std::size_t& p) const {
        const Token head = s.t[p++];
        if (!isNode(head)) return exact[head];
        const Join j = joinOf(head);
        Fraction total;
        for (unsigned k = 0; k < arityOf(head); ++k) {
            const Fraction member = value(s, p);
            total += j == sum ? member : Fraction(1 / member);
        }
        if (j == reciprocal) total = 1 / total;
        return total;
    }
    Fraction value(const Tokens& s) const {
        std::size_t p = 0;
        return value(s, p);
    }

    Node node(const Tokens& s, std::size_t& p) const {
        const Token head = s.t[p++];
        Node n;
        if (!isNode(head)) {
            n.part = head;
            n.value = exact[head];
            return n;
        }
        n.isPart = false;
        // Resistors add in series, capacitors in parallel.
        const bool addsInSeries = parts.unit == Unit::ohm;
        n.joining = (joinOf(head) == sum) == addsInSeries ? Joining::series : Joining::parallel;
        std::vector<std::pair<std::string, Node>> members;
        for (unsigned k = 0; k < arityOf(head); ++k) {
            Node member = node(s, p);
            members.emplace_back(networkText(member, parts), std::move(member));
        }
        std::sort(members.begin(), members.end(), [](const auto& x, const auto& y) {
            if (x.second.value != y.second.value) return x.second.value > y.second.value;
            return x.first < y.first;
        });
        for (auto& member : members) {
            n.value += joinOf(head) == sum ? member.second.value : Fraction(1 / member.second.value);
            n.members.push_back(std::move(member.second));
        }
        if (joinOf(head) == reciprocal) n.value = 1 / n.value;
        return n;
    }
    Node node(const Tokens& s) const {
        std::size_t p = 0;
        return node(s, p);
    }

    // A network's text as networkText writes it, made from the units and
    // each part's text, made once: no GMP. None where the units overflow.
    std::optional<std::string> quickText(const Tokens& s) const {
        if (units.empty()) return std::nullopt;
        std::size_t p = 0;
        bool isPart = false;
        std::optional<std::pair<Exact, std::string>> made = quickText(s, p, isPart);
        if (!made) return std::nullopt;
        return std::move(made->second);
    }

private:
    mutable std::vector<std::optional<std::string>> partTexts_;

    const std::string& partText(Token part) const {
        if (partTexts_.empty()) partTexts_.resize(parts.values.size());
        std::optional<std::string>& text = partTexts_[part];
        if (!text) text = valueText({parts.values[part], parts.unit});
        return *text;
    }

    std::optional<std::pair<Exact, std::string>> quickText(const Tokens& s, std::size_t& p, bool& isPart) const {
        const Token head = s.t[p++];
        isPart = !isNode(head);
        if (isPart) return std::pair(units[head], partText(head));
        struct Member {
            Exact value;
            std::string text;
            bool isPart;
        };
        std::vector<Member> members;
        for (unsigned k = 0; k < arityOf(head); ++k) {
            bool memberIsPart = false;
            std::optional<std::pair<Exact, std::string>> member = quickText(s, p, memberIsPart);
            if (!member) return std::nullopt;
            members.push_back({member->first, std::move(member->second), memberIsPart});
        }
        // Largest first, then by text, as Tables::node orders them.
        bool overflow = false;
        std::sort(members.begin(), members.end(), [&](const Member& x, const Member& y) {
            const std::optional<int> order = exactCompare(x.value, y.value);
            if (!order) overflow = true;
            if (order && *order != 0) return *order > 0;
            return x.text < y.text;
        });
        if (overflow) return std::nullopt;
        const bool addsInSeries = parts.unit == Unit::ohm;
        const bool series = (joinOf(head) == sum) == addsInSeries;
        std::optional<Exact> value = members.front().value;
        std::string text;
        for (const Member& member : members) {
            if (&member != &members.front())
                value = joinOf(head) == sum ? exactSum(*value, member.value) : exactReciprocalSum(*value, member.value);
            if (!value) return std::nullopt;
            if (!text.empty()) text += series ? " + " : " \u2225 ";
            if (!member.isPart) text += '(';
            text += member.text;
            if (!member.isPart) text += ')';
        }
        return std::pair(*value, std::move(text));
    }
};

namespace {

struct Sizes {
    int parts = 0, distinct = 0;
    std::array<Token, 4> largestFirst{};  // part indices, largest first
};

void addParts(const Tokens& s, Sizes& z) {
    // No network has more parts than the array holds; the test says so to
    // the compiler too.
    for (std::size_t i = 0; i < s.n && static_cast<std::size_t>(z.parts) < z.largestFirst.size(); ++i)
        if (!isNode(s.t[i])) z.largestFirst[static_cast<std::size_t>(z.parts++)] = s.t[i];
}

void finish(Sizes& z) {
    // At most four: an insertion sort.
    auto& p = z.largestFirst;
    for (std::size_t i = 1; i < static_cast<std::size_t>(z.parts) && i < p.size(); ++i)
        for (std::size_t j = i; j > 0 && p[j] > p[j - 1]; --j) std::swap(p[j], p[j - 1]);
    z.distinct = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(z.parts); ++i)
        if (i == 0 || z.largestFirst[i] != z.largestFirst[i - 1]) ++z.distinct;
}

Sizes sizesOf(const Tokens& a, const Tokens* b = nullptr) {
    Sizes z;
    addParts(a, z);
    if (b) addParts(*b, z);
    finish(z);
    return z;
}

// Larger parts first, compared largest first.
bool largerParts(const Sizes& x, const Sizes& y) {
    return std::lexicographical_compare(y.largestFirst.begin(), y.largestFirst.begin() + y.parts,
                                        x.largestFirst.begin(), x.largestFirst.begin() + x.parts);
}

struct RankedNetwork {
    Tokens key;
    Fraction value, absError;
    Sizes sizes;
    bool above = false;
    const Tables* tables = nullptr;
    mutable std::optional<std::string> text;  // made when a tie needs it

    const std::string& textOf() const {
        if (!text) text = networkText(tables->node(key), tables->parts);
        return *text;
    }
    int parts() const { return sizes.parts; }
    bool operator<(const RankedNetwork& o) const {
        if (absError != o.absError) return absError < o.absError;
        if (sizes.parts != o.sizes.parts) return sizes.parts < o.sizes.parts;
        if (sizes.distinct != o.sizes.distinct) return sizes.distinct < o.sizes.distinct;
        if (above != o.above) return !above;
        if (largerParts(sizes, o.sizes)) return true;
        if (largerParts(o.sizes, sizes)) return false;
        return textOf() < o.textOf();
    }
};

struct RankedDivider {
    TokenPair key;
    Fraction ratio, absError, closeness, total;
    Sizes sizes;
    bool above = false;
    const Tables* tables = nullptr;
    mutable std::optional<std::pair<std::string, std::string>> texts;  // made when a tie needs them

    const std::pair<std::string, std::string>& textsOf() const {
        if (!texts)
            texts = std::pair(networkText(tables->node(key.first), tables->parts),
                              networkText(tables->node(key.second), tables->parts));
        return *texts;
    }
    int parts() const { return sizes.parts; }
    bool operator<(const RankedDivider& o) const {
        if (absError != o.absError) return absError < o.absError;
        if (sizes.parts != o.sizes.parts) return sizes.parts < o.sizes.parts;
        if (closeness != o.closeness) return closeness < o.closeness;
        if (sizes.distinct != o.sizes.distinct) return sizes.distinct < o.sizes.distinct;
        if (above != o.above) return !above;
        return textsOf() < o.textsOf();
    }
};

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
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t j = i; j > 0 && out[j] < out[j - 1]; --j) std::swap(out[j], out[j - 1]);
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
Verdict byDistinct(int outerDistinct, int keptDistinct) {
    if (outerDistinct > keptDistinct) return Verdict::skip;
    if (outerDistinct == keptDistinct) return Verdict::outerPartsOnly;
    if (outerDistinct + 1 == keptDistinct) return Verdict::oneValueMore;
    return Verdict::fewerDistinct;
}

// Networks: after the error come the parts, the distinct values, then (for
// exact hits, never above) the larger parts.
Verdict verdict(const RankedNetwork& kept, int parts, std::size_t outerDistinct, const std::optional<Fraction>&) {
    if (parts != kept.parts()) return parts > kept.parts() ? Verdict::skip : Verdict::rankEach;
    return byDistinct(static_cast<int>(outerDistinct), kept.sizes.distinct);
}

// A candidate's parts: its stretch's outer parts and its list entry's, a
// part or a pair.
Sizes sizesOf(const Outer& outer, std::uint32_t a, std::optional<std::uint32_t> b) {
    Sizes z;
    auto add = [&](std::uint32_t part) {
        if (static_cast<std::size_t>(z.parts) < z.largestFirst.size())
            z.largestFirst[static_cast<std::size_t>(z.parts++)] = part;
    };
    for (std::size_t k = 0; k < outer.n; ++k) add(outer.parts[k]);
    add(a);
    if (b) add(*b);
    finish(z);
    return z;
}
Sizes sizesOf(const Outer& outer, const List& list, std::size_t i) {
    const Item& item = list.items[i];
    return sizesOf(outer, item.a, list.pairs ? std::optional(item.b) : std::nullopt);
}

// Whether a candidate that ties the K-th kept on the error may still pass
// it by the later keys.
bool mayPass(const RankedNetwork& kept, const Sizes& z, bool above) {
    if (z.parts != kept.sizes.parts) return z.parts < kept.sizes.parts;
    if (z.distinct != kept.sizes.distinct) return z.distinct < kept.sizes.distinct;
    if (above != kept.above) return !above;
    return !largerParts(kept.sizes, z);
}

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
    return byDistinct(static_cast<int>(outerDistinct), kept.sizes.distinct);
}

// Asked only where the parts and R1 + R2 tie: the distinct values come next.
bool mayPass(const RankedDivider& kept, const Sizes& z, bool) { return z.distinct <= kept.sizes.distinct; }

// A stretch's exact hits, where its candidates' keys after the error can
// tell without ranking each: a divider's R1 + R2 (none when no divider of
// the stretch can hit the target in the window); nothing for networks.
struct NoHits {
    std::optional<Fraction> operator()() const { return std::nullopt; }
    static constexpr bool told = false;
};

std::optional<Fraction> closenessOf(const RankedNetwork&) { return std::nullopt; }
std::optional<Fraction> closenessOf(const RankedDivider& r) { return r.closeness; }

// Where a candidate stands against the K-th kept, told exactly in 128-bit
// integers: nearer the target, as near (below or above it), further, or
// unknown where the integers overflow or a divider lies near its window's
// ends, and only a ranking can tell.
enum class Standing : std::uint8_t { nearer, tiesBelow, tiesAbove, further, unknown };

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

    // increasing: whether f grows along the list; make(tokens) the
    // candidate a list's entry makes; outer the parts all of them share.
    template <class F, class T, class Make, class Hits = NoHits>
    [[gnu::always_inline]] void operator()(const List& list, std::size_t lo, std::size_t hi, F f, bool increasing, T total, Make make,
                    int parts, const Outer& outer, Hits hits = {}) {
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
                lo = increasing ? firstWhere(list, lo, hi, [&](double x) { return f(x) >= low; })
                                : firstWhere(list, lo, hi, [&](double x) { return f(x) <= high; });
                if (lo >= hi) return;
                if (const double y = f(list.items[lo].key); increasing ? y > high : y < low) return;
                if (visit.collector.exactZero()) exactTies(list, lo, hi, f, increasing, total, make, parts, outer, hits, low, high);
                else nearTies(list, lo, hi, f, increasing, total, make, parts, outer, low, high);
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
        else return static_cast<int>(outer.distinctCount()) > kept.sizes.distinct;
    }
    template <class Kept, class Hits>
    [[gnu::noinline]] bool dividerPassedOver(const Kept& kept, int parts, const Outer& outer, Hits& hits) {
        const std::optional<Fraction> z = hits();
        if (!z) return true;
        return verdict(kept, parts, outer.distinctCount(), closenessTo(*z)) == Verdict::skip;
    }
    Fraction closenessTo(const Fraction& total) const {
        const Fraction up = total / *preferredTotal;
        return up >= 1 ? up : Fraction(1 / up);
    }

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
    bool tiedMayPass(const Tokens&, const Sizes& z, bool above) const {
        return mayPass(visit.collector.last(), z, above);
    }
    bool tiedMayPass(const TokenPair& divider, const Sizes& z, bool above) const {
        const auto& kept = visit.collector.last();
        if (z.parts != kept.parts()) return z.parts < kept.parts();
        if (!candidateTotal_ || !asNearBelow_ || !asNearAbove_) return true;
        const std::optional<int> below = exactCompare(*candidateTotal_, *asNearBelow_),
                                 above_ = exactCompare(*candidateTotal_, *asNearAbove_);
        if (!below || !above_) return true;
        if (*below < 0 || *above_ > 0) return false;
        if (*below > 0 && *above_ < 0) return true;
        if (z.distinct != kept.sizes.distinct) return z.distinct < kept.sizes.distinct;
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
    [[gnu::noinline]] void nearTies(const List& list, std::size_t lo, std::size_t hi, F f, bool increasing, T total,
                                    Make make, int parts, const Outer& outer, double low, double high) {
        auto& collector = visit.collector;
        const std::size_t distinct = outer.distinctCount();
        Verdict v = verdict(collector.last(), parts, distinct, std::nullopt);
        // What passes is collected, to be ranked a batch at a time: where
        // values crowd, candidates each a little nearer come by thousands.
        auto collect = [&](const auto& candidate, double x) {
            const std::size_t before = collector.generation();
            collector.add(canonicalKey(candidate), f(x), parts);
            if (collector.generation() != before) {
                std::tie(low, high) = collector.bounds();
                v = verdict(collector.last(), parts, distinct, std::nullopt);
            }
        };
        auto ranked = [&](const auto& candidate, double x, const Sizes& z) {
            const Standing s = standing(candidate, total(x));
            if (s == Standing::further) return;
            if ((s == Standing::tiesBelow || s == Standing::tiesAbove) &&
                (v == Verdict::skip || !tiedMayPass(candidate, z, s == Standing::tiesAbove)))
                return;
            collect(candidate, x);
        };
        // What the runs that tie the K-th leave to be sought below.
        Verdict sought = Verdict::skip;
        // The entries [from, to) of one run; false once they lie outside the
        // bounds, where the walk in that direction ends.
        auto run = [&](std::size_t from, std::size_t to) {
            for (std::size_t j = from; j < to && !collector.exhausted();) {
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
                const Verdict judged = ties ? runVerdict(first, v, parts, distinct) : Verdict::rankEach;
                if (s == Standing::further || judged == Verdict::skip) return true;
                if (judged == Verdict::outerPartsOnly || (judged == Verdict::oneValueMore && list.pairs)) {
                    sought = std::max(sought, judged);
                    return true;
                }
                // One by one until the K-th changes; the rest of the run is
                // then told again.
                const std::size_t generation = collector.generation();
                for (; j < to && collector.generation() == generation && !collector.exhausted(); ++j) {
                    if (s == Standing::nearer) {
                        collect(make(list.tokens(j)), list.items[j].key);
                        continue;
                    }
                    const Sizes z = sizesOf(outer, list, j);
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
        if (sought != Verdict::skip) seekOwn(list, lo, hi, f, increasing, total, make, outer, sought, low, high, ranked);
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
        return byDistinct(static_cast<int>(outerDistinct), kept.sizes.distinct);
    }

    // The entries of a list made of the outer parts alone, or (a list of
    // pairs) with at most one value besides them, wherever they lie: each
    // sought, not walked to, and handed to ranked(candidate, key, sizes).
    template <class F, class T, class Make, class Ranked>
    void seekOwn(const List& list, std::size_t lo, std::size_t hi, F f, bool increasing, T total, Make make,
                 const Outer& outer, const Verdict& v, const double& low, const double& high, Ranked& ranked) {
        auto& collector = visit.collector;
        const auto [own, distinct] = outer.values();
        const auto& v0 = tables.approx;
        if (v == Verdict::oneValueMore && list.pairs) {
            // For each outer part, and for one value twice, the parts whose
            // pair's quantity lies within the bounds, by bisection.
            const List& single = tables.single;
            for (std::size_t p = 0; p <= distinct && v == Verdict::oneValueMore; ++p) {
                const bool twice = p == distinct;
                auto y = [&](double x) { return f(joined(list.joining, twice ? x : v0[own[p]], x)); };
                const std::size_t n = single.items.size();
                const std::size_t from = increasing ? firstWhere(single, 0, n, [&](double x) { return y(x) >= low; })
                                                    : firstWhere(single, 0, n, [&](double x) { return y(x) <= high; });
                for (std::size_t c = from; c < n && v == Verdict::oneValueMore && !collector.exhausted(); ++c) {
                    const double yc = y(v0[c]);
                    if (increasing ? yc > high : yc < low) break;
                    const auto a = static_cast<std::uint32_t>(twice ? c : own[p]), b = static_cast<std::uint32_t>(c);
                    const double x = joined(list.joining, v0[a], v0[b]);
                    if (window.on && (total(x) < window.low || total(x) > window.high)) continue;
                    const Sizes z = sizesOf(outer, a, b);
                    if (!mayPass(collector.last(), z, false)) continue;
                    ranked(make(join(list.joining, leaf(std::min(a, b)), leaf(std::max(a, b)))), x, z);
                }
            }
        }
        if (v != Verdict::outerPartsOnly) return;
        for (std::size_t p = 0; p < distinct; ++p) {
            for (std::size_t q = list.pairs ? p : distinct - 1; q < distinct; ++q) {
                const std::uint32_t a = own[p], b = own[q];
                if (!list.pairs && (a < lo || a >= hi)) continue;
                const double x = list.pairs ? joined(list.joining, v0[a], v0[b]) : v0[a];
                const double y = f(x);
                if (y < low || y > high) continue;
                if (window.on && (total(x) < window.low || total(x) > window.high)) continue;
                ranked(make(list.pairs ? join(list.joining, leaf(a), leaf(b)) : leaf(a)), x,
                       sizesOf(outer, a, list.pairs ? std::optional(b) : std::nullopt));
            }
        }
    }

    // The K-th kept hits the target: only exact hits can still enter.
    template <class F, class T, class Make, class Hits>
    [[gnu::noinline]] void exactTies(const List& list, std::size_t lo, std::size_t hi, F f, bool increasing, T total, Make make, int parts,
              const Outer& outer, Hits& hits, double low, double high) {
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
        Verdict v = verdict(collector.last(), parts, distinct, hitCloseness);
        auto ranked = [&](const auto& candidate, double x, const Sizes& z) {
            const Standing standsAt = standing(candidate, total(x));
            if (standsAt == Standing::further || (standsAt == Standing::tiesBelow && !tiedMayPass(candidate, z, false)))
                return;
            if (const auto r = collector.rankNow(canonicalKey(candidate)); r && r->absError == 0 && !hitCloseness)
                hitCloseness = closenessOf(*r);
            v = verdict(collector.last(), parts, distinct, hitCloseness);
        };
        // A list of pairs holds few entries with at most one value besides
        // the outer parts: they are sought, not walked to.
        auto walking = [&] {
            return !collector.exhausted() &&
                   (v == Verdict::fewerDistinct || v == Verdict::rankEach ||
                    (v == Verdict::oneValueMore && !list.pairs));
        };
        if (walking()) {
            // The stretch within the bounds, walked (it is mostly short),
            // with each candidate's distinct values, counted without ranking.
            stretch_.clear();
            std::array<std::size_t, 9> count{};
            for (std::size_t j = lo; j < hi; ++j) {
                const double y = f(list.items[j].key);
                if (increasing ? y > high : y < low) break;
                const auto d = static_cast<std::uint8_t>(sizesOf(outer, list, j).distinct);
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
                    if ((stretch_[i].second <= fewest) != first) continue;
                    const std::size_t j = stretch_[i].first;
                    const Sizes z = sizesOf(outer, list, j);
                    if ((v == Verdict::fewerDistinct || v == Verdict::oneValueMore) && !mayPass(collector.last(), z, false))
                        continue;
                    ranked(make(list.tokens(j)), list.items[j].key, z);
                }
            }
        }
        if (!collector.exhausted()) seekOwn(list, lo, hi, f, increasing, total, make, outer, v, low, high, ranked);
    }
};

// A search's step functions, the lists' keys in and a quantity out: called
// in every bisection, so always inlined where the compiler would not.
#define INLINE_STEP __attribute__((always_inline))

constexpr auto noTotal = [](double) INLINE_STEP { return 0.0; };

// The first pass looks at networks of one part fewer: that bounds the error
// well enough, at a fraction of the cost, and the second pass narrows the
// bound as it ranks what it collects.
int firstParts(int maxParts) { return std::min(maxParts, std::max(2, maxParts - 1)); }

// Every form of network of up to maxParts parts, as outer parts and a list.
template <class S>
void combineForms(const Tables& t, int most, S& search) {
    const List& single = t.single;
    const std::size_t n = single.items.size();
    const auto& v = t.approx;
    auto part = [](std::uint32_t i) { return leaf(i); };
    auto index = [](std::size_t i) { return static_cast<std::uint32_t>(i); };

    search(single, 0, n, [](double x) INLINE_STEP { return x; }, true, noTotal, [](const Tokens& x) { return x; }, 1, Outer{});
    if (most < 2) return;
    for (const Join j : {sum, reciprocal}) {
        for (std::size_t a = 0; a < n; ++a) {
            search(single, a, n, [&](double x) INLINE_STEP { return joined(j, v[a], x); }, true, noTotal,
                   [&](const Tokens& x) { return join(j, part(index(a)), x); }, 2, Outer{a});
        }
    }
    // Below, each form's least value over the rest grows with b (and a): once
    // it passes the bound, so does every later one.
    for (const Join j : {sum, reciprocal}) {
        if (most < 3) break;
        const Join k = other(j);
        // a ⊕ b ⊕ x, a ≤ b ≤ x
        for (std::size_t a = 0; a < n; ++a) {
            if (joined(j, joined(j, v[a], v[a]), v[a]) > search.bounds().second) break;
            for (std::size_t b = a; b < n; ++b) {
                const double ab = joined(j, v[a], v[b]);
                if (joined(j, ab, v[b]) > search.bounds().second) break;
                search(single, b, n, [&](double x) INLINE_STEP { return joined(j, ab, x); }, true, noTotal,
                       [&](const Tokens& x) { return join(j, join(j, part(index(a)), part(index(b))), x); },
                       3, Outer{a, b});
            }
        }
        // a ⊕ (b ⊕' x), b ≤ x
        for (std::size_t a = 0; a < n; ++a) {
            if (joined(j, v[a], joined(k, v[0], v[0])) > search.bounds().second) break;
            for (std::size_t b = 0; b < n; ++b) {
                if (joined(j, v[a], joined(k, v[b], v[b])) > search.bounds().second) break;
                search(single, b, n, [&](double x) INLINE_STEP { return joined(j, v[a], joined(k, v[b], x)); }, true, noTotal,
                       [&](const Tokens& x) { return join(j, part(index(a)), join(k, part(index(b)), x)); }, 3,
                       Outer{a, b});
            }
        }
    }
    if (most < 4) return;
    for (const Join j : {sum, reciprocal}) {
        const Join k = other(j);
        for (const List* inner : {&t.pairs[sum], &t.pairs[reciprocal]}) {
            const List& list = *inner;
            const std::size_t m = list.items.size();
            const double least = list.items.front().key;
            // (a ⊕ b) ⊕ X, a ≤ b
            for (std::size_t a = 0; a < n; ++a) {
                if (joined(j, joined(j, v[a], v[a]), least) > search.bounds().second) break;
                for (std::size_t b = a; b < n; ++b) {
                    const double ab = joined(j, v[a], v[b]);
                    if (joined(j, ab, least) > search.bounds().second) break;
                    search(list, 0, m, [&](double x) INLINE_STEP { return joined(j, ab, x); }, true, noTotal,
                           [&](const Tokens& x) { return join(j, join(j, part(index(a)), part(index(b))), x); },
                           4, Outer{a, b});
                }
            }
            // a ⊕ (b ⊕' X)
            for (std::size_t a = 0; a < n; ++a) {
                if (joined(j, v[a], joined(k, v[0], least)) > search.bounds().second) break;
                for (std::size_t b = 0; b < n; ++b) {
                    if (joined(j, v[a], joined(k, v[b], least)) > search.bounds().second) break;
                    search(list, 0, m, [&](double x) INLINE_STEP { return joined(j, v[a], joined(k, v[b], x)); }, true, noTotal,
                           [&](const Tokens& x) { return join(j, part(index(a)), join(k, part(index(b)), x)); },
                           4, Outer{a, b});
                }
            }
        }
        // Two pairs of the other joining, joined: Y ⊕ X with X at or after Y.
        const List& list = t.pairs[k];
        const std::size_t m = list.items.size();
        for (std::size_t y = 0; y < m; ++y) {
            const double yv = list.items[y].key;
            if (joined(j, yv, yv) > search.bounds().second) break;
            search(list, y, m, [&](double x) INLINE_STEP { return joined(j, yv, x); }, true, noTotal,
                   [&](const Tokens& x) { return join(j, list.tokens(y), x); }, 4, Outer(list, y));
        }
    }
}

// The quantities of a divider in doubles.
struct Ratio {
    double load = 0;  // 0: none
    double r2(double r) const { return load > 0 ? 1.0 / (1.0 / r + 1.0 / load) : r; }
    double operator()(double r1, double r2raw) const {
        const double low = r2(r2raw);
        return low / (r1 + low);
    }
};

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
        const Fraction low = load ? Fraction(r2 * *load / (r2 + *load)) : r2;
        return inWindow(low * (1 - target) / target + r2);
    }
};

// A stretch's hit total, worked out once for every stretch that shares its
// fixed leg.
template <class Get>
struct Told {
    Get get;
    std::optional<std::optional<Fraction>>* cache;
    static constexpr bool told = true;
    std::optional<Fraction> operator()() const {
        if (!*cache) *cache = get();
        return **cache;
    }
};
template <class Get>
Told(Get, std::optional<std::optional<Fraction>>*) -> Told<Get>;

// Every divider of up to maxParts parts: one leg fixed, the other outer parts
// and a list; the ratio falls as R1 grows and rises as R2 grows.
template <class S>
void divideForms(const Tables& t, int most, const Ratio& k, const Window& window, const HitTotals& hits,
                 S& search) {
    const List& single = t.single;
    const std::size_t n = single.items.size();
    const auto& v = t.approx;
    auto part = [](std::size_t i) { return leaf(static_cast<std::uint32_t>(i)); };
    // A leg alone above the window's top makes no divider in it.
    auto fits = [&](double leg) { return !window.on || leg <= window.high; };

    // The fixed part whose exact hits come nearest the preferred total
    // first (c / k with R2 = c, c / (1 - k) with R1 = c, the load aside):
    // when many dividers hit the target exactly, the K-th kept is then
    // soon one that the later fixed parts' hits cannot pass.
    std::vector<std::size_t> order;
    for (std::size_t c = 0; c < n && fits(v[c]); ++c) order.push_back(c);
    const double goal = hits.target.get_d();
    auto nearness = [&](std::size_t c) {
        double best = infinity;
        for (const double z : {v[c] / goal, v[c] / (1 - goal)})
            best = std::min(best, std::abs(std::log(z / hits.preferred)));
        return best;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return nearness(x) < nearness(y); });
    for (const std::size_t c : order) {
        const double fixed = v[c];
        std::optional<std::optional<Fraction>> cR1, cR2;
        const Told givenR1{[&] { return hits.withR1(t.exact[c]); }, &cR1};
        const Told givenR2{[&] { return hits.withR2(t.exact[c]); }, &cR2};
        // R1 = x, R2 = c
        search(single, 0, n, [&](double x) INLINE_STEP { return k(x, fixed); }, false, [&](double x) INLINE_STEP { return x + fixed; },
               [&](const Tokens& x) { return TokenPair{x, part(c)}; }, 2, Outer{c}, givenR2);
        // The other leg b ⊕ x, x from a list starting at `from`: R1 = c with
        // R2 = b ⊕ x, and R1 = b ⊕ x with R2 = c. The leg's least value grows
        // with b, and with it the ratio of the one and falls that of the other.
        auto legs = [&](const List& list, bool fromB, int parts) {
            const std::size_t m = list.items.size();
            for (const Join j : {sum, reciprocal}) {
                for (std::size_t b = 0; b < n; ++b) {
                    const std::size_t from = fromB ? b : 0;
                    if (from >= m) break;
                    const double vb = v[b], leg = joined(j, vb, list.items[from].key);
                    if (!fits(fixed + leg)) break;
                    const std::pair<double, double> bounds = search.bounds();
                    const double low = bounds.first, high = bounds.second;
                    const bool asR2 = !(k(fixed, leg) > high), asR1 = !(k(leg, fixed) < low);
                    if (!asR2 && !asR1) break;
                    if (asR2)
                        search(list, from, m, [&](double x) INLINE_STEP { return k(fixed, joined(j, vb, x)); }, true,
                               [&](double x) INLINE_STEP { return fixed + joined(j, vb, x); },
                               [&](const Tokens& x) { return TokenPair{part(c), join(j, part(b), x)}; },
                               parts, Outer{c, b}, givenR1);
                    if (asR1)
                        search(list, from, m, [&](double x) INLINE_STEP { return k(joined(j, vb, x), fixed); }, false,
                               [&](double x) INLINE_STEP { return fixed + joined(j, vb, x); },
                               [&](const Tokens& x) { return TokenPair{join(j, part(b), x), part(c)}; },
                               parts, Outer{c, b}, givenR2);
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
            for (std::size_t y = 0; y < outer->items.size() && fits(outer->items[y].key); ++y) {
                const double r1 = outer->items[y].key;
                if (k(r1, largest) < search.bounds().first) break;
                std::optional<std::optional<Fraction>> cY;
                search(list, 0, list.items.size(), [&](double x) INLINE_STEP { return k(r1, x); }, true,
                       [&](double x) INLINE_STEP { return r1 + x; },
                       [&](const Tokens& x) { return TokenPair{outer->tokens(y), x}; }, 4,
                       Outer(*outer, y), Told{[&] { return hits.withR1(t.value(outer->tokens(y))); }, &cY});
            }
        }
    }
}

Fraction loaded(const Fraction& r2, const std::optional<Fraction>& load) {
    if (!load) return r2;
    return r2 * *load / (r2 + *load);
}

Fraction ratioOf(const Fraction& r1, const Fraction& r2, const std::optional<Fraction>& load) {
    const Fraction low = loaded(r2, load);
    return low / (r1 + low);
}

}  // namespace

}  // namespace detail

using detail::Tables;

namespace {

// Why a search of up to maxParts parts cannot take this set, if it cannot.
std::optional<std::string> partSetRefusal(const PartSet& parts, int maxParts, Searched searched) {
    if (parts.values.empty()) return "no parts to join: the set of parts is empty";
    for (const Decimal& value : parts.values)
        if (value.significand <= 0) return "a part of " + valueText({value, parts.unit}) + " makes no network";
    for (const Decimal& value : parts.values)
        if (!inValueRange(fractionOf(value)))
            return "a part of " + valueText({value, parts.unit}) + " lies outside the values a search takes, " +
                   valueRangeText();
    if (parts.values.size() > partLimit(maxParts, searched))
        return tooManyValues(std::to_string(parts.values.size()), maxParts, searched);
    // Sorted as a part set is; adjacent values are the closest.
    const PartSet sorted = partSet(parts.values, parts.unit);
    const Fraction apart = 1 / fractionOf({1, -separationExponent});
    for (std::size_t i = 1; i < sorted.values.size(); ++i) {
        const Fraction a = fractionOf(sorted.values[i - 1]), b = fractionOf(sorted.values[i]);
        if ((b - a) * apart < a)
            return valueText({sorted.values[i - 1], parts.unit}) + " and " + valueText({sorted.values[i], parts.unit}) +
                   " differ by less than one part in 10^" + std::to_string(separationExponent) +
                   ": the search cannot tell apart the networks they make; take one of them";
    }
    return std::nullopt;
}

std::string ohmsText(const Fraction& q) { return valueText({roundedDecimal(q), Unit::ohm}); }

}  // namespace

Result<Combiner> Combiner::make(PartSet parts, int maxParts) {
    using R = Result<Combiner>;
    if (maxParts < 1 || maxParts > mostParts)
        return R::refused("a network takes 1 to " + std::to_string(mostParts) + " parts, not " +
                              std::to_string(maxParts),
                          true);
    if (std::optional<std::string> refusal = partSetRefusal(parts, maxParts, Searched::networks)) return R::refused(*refusal, true);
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
        r.sizes = sizesOf(key);
        r.tables = &t;
        return r;
    };
    auto objective = [&](const Tokens& key) -> std::optional<Fraction> { return t.value(key); };

    std::optional<std::vector<RankedNetwork>> ranked =
        bestRanked<Tokens, RankedNetwork>(top, target, search, rank, objective, statistics ? &statistics->ranked : nullptr);
    if (!ranked) return R::refused(searchGivesUp);
    std::vector<Combination> out;
    for (RankedNetwork& r : *ranked) {
        Combination c;
        c.network = t.node(r.key);
        c.text = r.textOf();
        c.parts = r.sizes.parts;
        c.distinct = r.sizes.distinct;
        c.value = r.value;
        c.error = (r.value - target) / target;
        out.push_back(std::move(c));
    }
    return R{std::move(out), {}};
}

}  // namespace ringcode

namespace ringcode {

Result<Divider> Divider::make(PartSet parts, const DividerRequest& request) {
    using R = Result<Divider>;
    if (request.maxParts < 2 || request.maxParts > mostParts)
        return R::refused("a divider takes 2 to " + std::to_string(mostParts) + " parts, not " +
                              std::to_string(request.maxParts),
                          true);
    if (std::optional<std::string> refusal = partSetRefusal(parts, request.maxParts, Searched::dividers))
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
    Ratio k;
    if (o.load) k.load = o.load->get_d();
    const double zmin = o.totalMin.get_d(), zmax = o.totalMax.get_d();
    // The first pass keeps only dividers surely inside the window.
    const Window inner{true, zmin * (1 + margin), zmax * (1 - margin)};
    const Window outer{true, zmin * (1 - margin), zmax * (1 + margin)};
    const HitTotals hits{target, o.load, o.totalMin, o.totalMax, o.total.get_d()};
    const std::optional<Exact> loadUnits = o.load ? exactOf(Fraction(*o.load / t.unit)) : std::nullopt;
    auto search = [&](auto& visit, Pass pass) {
        const Window& window = pass == Pass::first ? inner : outer;
        Search<std::remove_reference_t<decltype(visit)>> s{t, window, visit, o.total, 1, loadUnits, !o.load || loadUnits};
        divideForms(t, pass == Pass::first ? firstParts(t.maxParts) : t.maxParts, k, window, hits, s);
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
        r.sizes = sizesOf(key.first, &key.second);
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
        top, target, search, rank, objective, statistics ? &statistics->ranked : nullptr);
    if (!ranked) return R::refused(searchGivesUp);
    std::vector<Division> out;
    for (RankedDivider& r : *ranked) {
        Division d;
        d.parts = r.sizes.parts;
        d.distinct = r.sizes.distinct;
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

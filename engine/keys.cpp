/*
 * Reads prefix-order networks recursively. canonical rebuilds each joining from its canonical
 * members, splices in members of a child with the same join and sorts them. makeupOf pools the
 * part indices of one network or both divider legs, sorts them descending and counts the distinct
 * ones, which largerParts then compares.
 */
#include "engine/keys.h"

#include <functional>

namespace ringcode::detail {

namespace {

std::size_t subtreeEnd(const Tokens& s, std::size_t p) {
    std::size_t need = 1;
    // need counts subtrees still to read: each token uses one and a joining adds its arity. For
    // [sum/2, 3, 5], need goes 1, 2, 1, 0, so it ends at 3.
    while (need > 0) {
        const Token x = s.t[p++];
        --need;
        if (isNode(x)) need += arityOf(x);
    }
    return p;
}

Tokens canonical(const Tokens& s, std::size_t& p) {
    const Token head = s.t[p++];
    if (!isNode(head)) return leaf(head);
    std::array<Tokens, 4> members;
    std::size_t m = 0;
    for (unsigned k = 0; k < arityOf(head); ++k) {
        const Tokens c = canonical(s, p);
        // Children are already canonical, so a same-join child is flat and its members splice in
        // directly: sum(sum(5, 2), 3) becomes sum(2, 3, 5). Each member holds at least one part,
        // so members never outnumber the parts.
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
    sortFew(members, m, std::less<>());
    Tokens out;
    out.push(nodeToken(joinOf(head), static_cast<unsigned>(m)));
    for (std::size_t i = 0; i < m; ++i) out.append(members[i]);
    return out;
}

}  // namespace

Tokens canonical(const Tokens& s) {
    std::size_t p = 0;
    return canonical(s, p);
}

Tokens canonicalKey(const Tokens& s) { return canonical(s); }
// Each leg is made canonical on its own, and R1 and R2 are never swapped.
TokenPair canonicalKey(const TokenPair& s) { return {canonical(s.first), canonical(s.second)}; }

namespace {

void addParts(const Tokens& s, Makeup& z) {
    // No network has more parts than the array holds; the test says so to
    // the compiler too.
    for (std::size_t i = 0; i < s.n && static_cast<std::size_t>(z.parts) < z.largestFirst.size(); ++i)
        if (!isNode(s.t[i])) z.largestFirst[static_cast<std::size_t>(z.parts++)] = s.t[i];
}

}  // namespace

void countDistinct(Makeup& z) {
    sortFew(z.largestFirst, static_cast<std::size_t>(z.parts), std::greater<>());
    z.distinct = 0;
    // Equal indices are adjacent after the sort: [3, 1, 3] sorts to [3, 3, 1], which counts 2.
    for (std::size_t i = 0; i < static_cast<std::size_t>(z.parts); ++i)
        if (i == 0 || z.largestFirst[i] != z.largestFirst[i - 1]) ++z.distinct;
}

Makeup makeupOf(const Tokens& a, const Tokens* b) {
    Makeup z;
    addParts(a, z);
    if (b) addParts(*b, z);
    countDistinct(z);
    return z;
}

bool largerParts(const Makeup& x, const Makeup& y) {
    // Compares the largest indices first. When one list is a prefix of the other, the shorter list
    // counts as smaller: [5, 2] is larger than [5].
    return std::lexicographical_compare(y.largestFirst.begin(), y.largestFirst.begin() + y.parts,
                                        x.largestFirst.begin(), x.largestFirst.begin() + x.parts);
}

}  // namespace ringcode::detail

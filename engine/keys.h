// Networks as keys: a network in prefix order of part indices and joinings,
// its canonical form (equal networks, equal keys), and its makeup (how many
// parts, how many distinct, largest first), the keys after the error that
// rank it. Internal to the engine.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace ringcode::detail {

// At most four items: an insertion sort, far cheaper than std::sort there.
template <class T, std::size_t N, class Less>
void sortFew(std::array<T, N>& items, std::size_t count, Less less) {
    for (std::size_t i = 1; i < count && i < N; ++i)
        for (std::size_t j = i; j > 0 && less(items[j], items[j - 1]); --j) std::swap(items[j], items[j - 1]);
}

// sum: the values add (resistors in series, capacitors in parallel);
// reciprocal: their reciprocals add.
enum Join : std::uint8_t { sum = 0, reciprocal = 1 };

constexpr Join other(Join j) { return j == sum ? reciprocal : sum; }

inline double joined(Join j, double x, double y) { return j == sum ? x + y : 1.0 / (1.0 / x + 1.0 / y); }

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

inline Tokens leaf(std::uint32_t part) {
    Tokens s;
    s.push(part);
    return s;
}

inline Tokens join(Join j, const Tokens& a, const Tokens& b) {
    Tokens s;
    s.push(nodeToken(j, 2));
    s.append(a);
    s.append(b);
    return s;
}

// The same network with joinings of one kind flattened and members sorted:
// equal networks have equal canonical tokens.
Tokens canonical(const Tokens& s);

using TokenPair = std::pair<Tokens, Tokens>;

Tokens canonicalKey(const Tokens& s);
TokenPair canonicalKey(const TokenPair& s);

struct Makeup {
    int parts = 0, distinct = 0;
    std::array<Token, 4> largestFirst{};  // part indices, largest first
};

// A network's makeup, or both legs' of a divider together.
Makeup makeupOf(const Tokens& a, const Tokens* b = nullptr);
// After parts were added to largestFirst: sorted, and the distinct counted.
void countDistinct(Makeup& z);

// Larger parts first, compared largest first.
bool largerParts(const Makeup& x, const Makeup& y);

}  // namespace ringcode::detail

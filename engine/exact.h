// Exact values of networks in 128-bit integers: the parts as whole multiples
// of one unit (a power of ten), a network as an unreduced ratio of them. It
// tells a candidate from the K-th best exactly at a few nanoseconds, where a
// GMP ranking takes microseconds; any step that would overflow says so, and
// the caller ranks with GMP instead. Internal to the engine.
#pragma once

#include "engine/fraction.h"

#include <cstdint>
#include <optional>

namespace ringcode::detail {

__extension__ typedef __int128 Wide;

// num / den, den > 0, not reduced.
struct Exact {
    Wide num = 0, den = 1;
};

inline std::optional<Exact> exactSum(const Exact& x, const Exact& y) {
    Wide a = 0, b = 0, s = 0, d = 0;
    if (x.den == y.den) {
        if (__builtin_add_overflow(x.num, y.num, &s)) return std::nullopt;
        return Exact{s, x.den};
    }
    if (__builtin_mul_overflow(x.num, y.den, &a) || __builtin_mul_overflow(y.num, x.den, &b) ||
        __builtin_add_overflow(a, b, &s) || __builtin_mul_overflow(x.den, y.den, &d))
        return std::nullopt;
    return Exact{s, d};
}

// 1 / (1/x + 1/y) for positive x and y.
inline std::optional<Exact> exactReciprocalSum(const Exact& x, const Exact& y) {
    Wide a = 0, b = 0, s = 0, n = 0;
    if (__builtin_mul_overflow(x.num, y.den, &a) || __builtin_mul_overflow(y.num, x.den, &b) ||
        __builtin_add_overflow(a, b, &s) || __builtin_mul_overflow(x.num, y.num, &n))
        return std::nullopt;
    return Exact{n, s};
}

// The sign of x - y, or none when the products overflow.
inline std::optional<int> exactCompare(const Exact& x, const Exact& y) {
    Wide a = 0, b = 0;
    if (__builtin_mul_overflow(x.num, y.den, &a) || __builtin_mul_overflow(y.num, x.den, &b)) return std::nullopt;
    return (a > b) - (a < b);
}

// A GMP integer as a Wide, when it fits with room for a sign.
inline std::optional<Wide> wideOf(const mpz_class& z) {
    if (mpz_sizeinbase(z.get_mpz_t(), 2) > 125) return std::nullopt;
    mpz_class magnitude = abs(z);
    const mpz_class high = magnitude >> 64;
    const mpz_class low = magnitude - (high << 64);
    const Wide w = (static_cast<Wide>(high.get_ui()) << 64) | static_cast<Wide>(low.get_ui());
    return sgn(z) < 0 ? -w : w;
}

inline std::optional<Exact> exactOf(const Fraction& q) {
    const std::optional<Wide> num = wideOf(q.get_num()), den = wideOf(q.get_den());
    if (!num || !den) return std::nullopt;
    return Exact{*num, *den};
}

}  // namespace ringcode::detail

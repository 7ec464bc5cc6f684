// a^-1 mod p by a binary extended Euclidean algorithm, one step at a time.
// Each step waits on the one before and does little else; a kernel takes the
// steps between the vectors of a row update, whose work does not depend on
// them, so the processor runs both at once and the wait is hidden. What the
// kernels call is always inlined: a copy of it compiled for a vector
// instruction set must never be the one the program links.
//
// A step is a subtraction, a count of trailing zeros, a shift and a select,
// a few cycles one after the other, where a step of the division-based
// algorithm waits on a division (bench/HISTORY.md, section 33). It needs p
// odd; for an even p the steps end at once and finish_inverse divides.
#pragma once

#include "word/wordmod.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace polygcd {

// Two odd numbers u and v that start at p and a with their powers of 2
// removed, and their coefficients cu and cv: each step replaces the larger
// by |u - v| shifted right to odd, by `shifts` in all, and keeps
//     u * cv + v * cu = p,
// so that both coefficients stay at most p. Modulo p, a * c = +-x * 2^shifts
// for each of the two (x, c), with opposite signs; `flip` says whether the
// sign of u's is + (it changes whenever the larger of the two was u). When
// u = v, that is gcd(a, p), and for gcd 1, a^-1 = (+'s coefficient) *
// 2^-shifts.
struct InverseSteps {
    std::uint64_t u, v;
    std::uint64_t cu, cv;
    std::uint64_t p_inverse; // -p^-1 mod 2^64, to divide by 2^shifts
    unsigned shifts;
    bool flip;
};

// The first state for a < p. For an even p, or a = 0, it is already done,
// with u = v = a.
inline InverseSteps inverse_steps(std::uint64_t a, std::uint64_t p) {
    if (p % 2 == 0 || a == 0)
        return {a, a, 0, 0, 0, 0, false};
    // Newton's iteration doubles the correct low bits of 1/p each time,
    // from the 5 of 3p xor 2: 80 after four. It does not wait on the steps.
    std::uint64_t x = (3 * p) ^ 2;
    for (int i = 0; i < 4; ++i)
        x *= 2 - p * x;
    const int zeros = __builtin_ctzll(a);
    return {p, a >> zeros, 0, 1, -x, static_cast<unsigned>(zeros), false};
}

__attribute__((always_inline)) inline bool inverse_steps_done(const InverseSteps &s) {
    return s.u == s.v;
}

// One step, or nothing once the steps have ended. Without a branch on which
// of the two is larger, which is random: a mispredicted branch would cost
// more than the step. u and v are below 2^63, so the sign of v - u says
// which is larger, and v - u and |v - u| have the same trailing zeros.
__attribute__((always_inline)) inline void take_inverse_step(InverseSteps &s) {
    if (inverse_steps_done(s))
        return;
    const std::uint64_t d = s.v - s.u;
    const int zeros = __builtin_ctzll(d);
    const auto signed_d = static_cast<std::int64_t>(d);
    const auto u_larger = static_cast<std::uint64_t>(signed_d >> 63); // all ones or none
    const auto difference = static_cast<std::uint64_t>(signed_d < 0 ? -signed_d : signed_d);
    const std::uint64_t c_smaller = s.cu ^ ((s.cu ^ s.cv) & u_larger);
    s.u += d & u_larger; // the smaller of the two
    s.v = difference >> zeros;
    s.cv += s.cu;
    s.cu = c_smaller << zeros;
    s.shifts += static_cast<unsigned>(zeros);
    s.flip ^= (u_larger & 1) != 0;
}

// The row loop of a kernel that takes steps as it goes: group(i) for the
// groups of Group residues of a row of n, from i = 0, with a step of
// inverse, when there is one, before every Spacing residues while steps
// remain; returns where the whole groups end (the kernel finishes the rest).
// Once the steps are done, Unroll groups go in each turn of the loop.
template <std::size_t Group, class Groups, std::size_t... J>
__attribute__((always_inline)) inline void groups_of_one_step(std::size_t i, const Groups &group,
                                                              std::index_sequence<J...>) {
    (group(i + J * Group), ...);
}
// The first part of groups_with_steps, below: the groups with a step before
// every Spacing residues while steps remain; returns where they end.
template <std::size_t Group, std::size_t Spacing, class Groups>
__attribute__((always_inline)) inline std::size_t
groups_while_steps(std::size_t n, InverseSteps *inverse, const Groups &group) {
    static_assert(Spacing % Group == 0, "a step's residues are whole groups");
    std::size_t i = 0;
    if (inverse != nullptr) {
        // The steps on a copy of their own: the rows' stores might write
        // *inverse for all the compiler knows, which would send each step
        // through memory, and its wait with it.
        InverseSteps steps = *inverse;
        for (; i + Spacing <= n && !inverse_steps_done(steps); i += Spacing) {
            take_inverse_step(steps);
            groups_of_one_step<Group>(i, group, std::make_index_sequence<Spacing / Group>{});
        }
        *inverse = steps;
    }
    return i;
}
template <std::size_t Group, std::size_t Spacing, std::size_t Unroll = 1, class Groups>
__attribute__((always_inline)) inline std::size_t
groups_with_steps(std::size_t n, InverseSteps *inverse, const Groups &group) {
    std::size_t i = groups_while_steps<Group, Spacing>(n, inverse, group);
    if (Unroll > 1)
        for (; i + Unroll * Group <= n; i += Unroll * Group)
            groups_of_one_step<Group>(i, group, std::make_index_sequence<Unroll>{});
    for (; i + Group <= n; i += Group)
        group(i);
    return i;
}

// x * 2^-k mod p for x < p, 1 <= k <= 64, p odd, given p_inverse = -p^-1
// mod 2^64: x + m p is a multiple of 2^k for m = x p_inverse mod 2^k, and
// (x + m p) / 2^k < 2p.
inline std::uint64_t divide_by_power_of_2(std::uint64_t x, unsigned k, std::uint64_t p,
                                          std::uint64_t p_inverse) {
    const std::uint64_t m = x * p_inverse & (~std::uint64_t{0} >> (64 - k));
    const uint128 t = static_cast<uint128>(m) * p + x;
    return reduce_once(static_cast<std::uint64_t>(t >> k), p);
}

// a^-1 mod p by the division-based extended Euclidean algorithm, for any p;
// false where a has none.
bool inverse_by_division(std::uint64_t &x, std::uint64_t a, std::uint64_t p);

// Takes the steps still to take; then x = a^-1 mod p, or false, leaving x
// alone, when a has none (it shares a factor with p, or is 0).
inline bool finish_inverse(std::uint64_t &x, InverseSteps &s, std::uint64_t p) {
    if (p % 2 == 0)
        return inverse_by_division(x, s.u, p);
    while (!inverse_steps_done(s))
        take_inverse_step(s);
    if (s.u != 1)
        return false;
    std::uint64_t y = s.flip ? s.cu : s.cv;
    unsigned k = s.shifts;
    // Below 2^32 the shifts stay below 64.
    if (k > 64) {
        y = divide_by_power_of_2(y, 64, p, s.p_inverse);
        k -= 64;
    }
    x = divide_by_power_of_2(y, k, p, s.p_inverse);
    return true;
}

} // namespace polygcd

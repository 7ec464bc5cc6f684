// a^-1 mod p by the extended Euclidean algorithm, one step at a time. Each
// step waits on a division and does little else; a kernel takes the steps
// between the vectors of a row update, whose work does not depend on them,
// so the processor runs both at once and the wait is hidden. What the kernels call is always
// inlined: a copy of it compiled for a vector instruction set must never be the one the program
// links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace polygcd {

// The last two remainders of the sequence that starts at (p, a), and their
// coefficients of a, kept as magnitudes because the signs alternate: r0's
// coefficient is +t0 after an odd number of steps, -t0 after an even one.
// Every magnitude stays at most p, so nothing overflows.
struct InverseSteps {
    std::uint64_t r0, r1;
    std::uint64_t t0, t1;
    bool odd; // steps taken, mod 2
};

// The first state for a < p.
inline InverseSteps inverse_steps(std::uint64_t a, std::uint64_t p) { return {p, a, 0, 1, false}; }

__attribute__((always_inline)) inline bool inverse_steps_done(const InverseSteps &s) {
    return s.r1 == 0;
}

// One step, or nothing once the sequence has ended. Below 2^32 the division
// is on 32-bit words, for processors whose 64-bit division is slow
// (bench/HISTORY.md, section 9). Quotient and remainder are taken from the
// one division, which gives both.
__attribute__((always_inline)) inline void take_inverse_step(InverseSteps &s) {
    if (inverse_steps_done(s))
        return;
    std::uint64_t q = 0, r2 = 0;
    if (s.r0 >> 32 == 0) {
        const auto r0 = static_cast<std::uint32_t>(s.r0), r1 = static_cast<std::uint32_t>(s.r1);
        q = r0 / r1;
        r2 = r0 % r1;
    } else {
        q = s.r0 / s.r1;
        r2 = s.r0 % s.r1;
    }
    const std::uint64_t t2 = s.t0 + q * s.t1;
    s.r0 = s.r1;
    s.r1 = r2;
    s.t0 = s.t1;
    s.t1 = t2;
    s.odd = !s.odd;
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
    if (inverse != nullptr)
        for (; i + Spacing <= n && !inverse_steps_done(*inverse); i += Spacing) {
            take_inverse_step(*inverse);
            groups_of_one_step<Group>(i, group, std::make_index_sequence<Spacing / Group>{});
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

// Takes the steps still to take; then x = a^-1 mod p, or false, leaving x
// alone, when a has none (it shares a factor with p, or is 0).
inline bool finish_inverse(std::uint64_t &x, InverseSteps &s, std::uint64_t p) {
    while (!inverse_steps_done(s))
        take_inverse_step(s);
    if (s.r0 != 1)
        return false;
    x = s.odd ? s.t0 : p - s.t0;
    return true;
}

} // namespace polygcd

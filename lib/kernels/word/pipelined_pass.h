// A vector kernel's pass over a row in groups of four residues, each
// group's update in two halves run apart: the AVX2 and NEON kernels' rows.
// Always inlined, as the row loops are (word/inverse_steps.h): a copy
// compiled for a vector instruction set must never be the one the program
// links.
#pragma once

#include "word/inverse_steps.h"

#include <cstddef>
#include <cstdint>

namespace polygcd {

// Rows, a kernel's type for one kind of row, updates the four residues at
// r, b1, b0 in two halves: first_half(r, b1, b0) returns what second_half(r,
// that) finishes and stores. A whole update is the one after the other.
template <class Rows>
__attribute__((always_inline)) inline void
update(const Rows &rows, std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0) {
    rows.second_half(r, rows.first_half(r, b1, b0));
}

// A pass of rows' updates over the whole groups of a row of n, with a step
// of inverse before every Spacing residues as groups_with_steps takes them;
// returns where they end. Each group's first half goes before the second
// half of the group two back: one update after another, each a long chain
// of dependent instructions, left too few independent ones in the
// processor's window. This order measured faster than that, than the group
// one back, and than two groups a stage at a time, which spilled registers
// (bench/HISTORY.md, section 22). The first half of a group reads nothing
// the second halves before it write.
template <std::size_t Spacing, class Rows>
__attribute__((always_inline)) inline std::size_t
pipelined_pass(const Rows &rows, std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0,
               std::size_t n, InverseSteps *inverse) {
    if (n < 8) {
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4)
            update(rows, r + i, b1 + i, b0 + i);
        return i;
    }
    auto older = rows.first_half(r, b1, b0), newer = rows.first_half(r + 4, b1 + 4, b0 + 4);
    // The groups at i + 8 and i + 12 begin, those at i and i + 4 end.
    const auto eight = [&](std::size_t i) {
        const auto next = rows.first_half(r + i + 8, b1 + i + 8, b0 + i + 8);
        rows.second_half(r + i, older);
        const auto after = rows.first_half(r + i + 12, b1 + i + 12, b0 + i + 12);
        rows.second_half(r + i + 4, newer);
        older = next;
        newer = after;
    };
    std::size_t end = 8 + groups_with_steps<8, Spacing>(n - 8, inverse, eight);
    rows.second_half(r + end - 8, older);
    rows.second_half(r + end - 4, newer);
    if (end + 4 <= n) {
        update(rows, r + end, b1 + end, b0 + end);
        end += 4;
    }
    return end;
}

// The same on rows in a form no portable kernel reads (word/row_form.h).
// The first residues of a row, fewer than a group, go one at a time
// (rows.update_one), and whole groups from there to the row's end, where
// the next quotient reads its coefficients as soon as they are stored; the
// last residues copied into a group of their own and back made it wait
// longer (bench/HISTORY.md, section 22).
template <std::size_t Spacing, class Rows>
__attribute__((always_inline)) inline void
pass_in_form(const Rows &rows, std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0,
             std::size_t n, InverseSteps *inverse) {
    const std::size_t k = n % 4;
    for (std::size_t i = 0; i < k; ++i)
        rows.update_one(r + i, b1 + i, b0 + i);
    pipelined_pass<Spacing>(rows, r + k, b1 + k, b0 + k, n - k, inverse);
}

} // namespace polygcd

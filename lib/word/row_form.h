// The forms in which euklid may hold its rows. Words hold residues in
// 0..p-1; a kernel whose row updates run faster on a form of their own keeps
// the rows in it from euklid's start to its end (kernel.h), so that each
// update skips the conversions in and out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace polygcd {

enum class RowForm {
    words,
    // For p < 2^53: the residue as the integer x congruent to it with |x| <=
    // (p + 1) / 2, a double (exact there), its bits in the word. Zero is 0.0
    // or -0.0.
    balanced_doubles,
};

inline std::uint64_t bits_of(double x) {
    std::uint64_t w = 0;
    std::memcpy(&w, &x, sizeof w);
    return w;
}

inline double double_of(std::uint64_t w) {
    double x = 0;
    std::memcpy(&x, &w, sizeof x);
    return x;
}

// A residue v < p as the integer of least magnitude congruent to it, a
// double: the balanced form's value, and the vector kernels' multipliers in
// it. Always inlined, as tail_as_group below, for those kernels.
// Without a branch: on random residues one would be mispredicted half the
// time, at the start of every row.
__attribute__((always_inline)) inline double balanced_double(std::uint64_t v, std::uint64_t p) {
    const std::uint64_t down = v > p / 2 ? p : 0;
    return static_cast<double>(static_cast<std::int64_t>(v) - static_cast<std::int64_t>(down));
}

// A residue v < p as the form holds it, and back.
inline std::uint64_t to_form(RowForm form, std::uint64_t v, std::uint64_t p) {
    return form == RowForm::words ? v : bits_of(balanced_double(v, p));
}

inline std::uint64_t from_form(RowForm form, std::uint64_t w, std::uint64_t p) {
    if (form == RowForm::words)
        return w;
    const auto x = static_cast<std::int64_t>(double_of(w));
    return static_cast<std::uint64_t>(x < 0 ? x + static_cast<std::int64_t>(p) : x);
}

// The same for every coefficient.
inline void to_form(RowForm form, std::vector<std::uint64_t> &x, std::uint64_t p) {
    if (form != RowForm::words)
        for (std::uint64_t &w : x)
            w = to_form(form, w, p);
}

inline void from_form(RowForm form, std::vector<std::uint64_t> &x, std::uint64_t p) {
    if (form != RowForm::words)
        for (std::uint64_t &w : x)
            w = from_form(form, w, p);
}

// For a kernel's rows in a form of its own, which no portable kernel can
// finish: the last n residues of a row, fewer than a group, copied into a
// group of their own, update(r, b1, b0) on it, and the results copied back.
// Always inlined, as the row loops are (inverse_steps.h): a copy compiled
// for a vector instruction set must never be the one the program links.
template <std::size_t Group, class Update>
__attribute__((always_inline)) inline void tail_as_group(std::uint64_t *r, const std::uint64_t *b1,
                                                         const std::uint64_t *b0, std::size_t n,
                                                         const Update &update) {
    std::uint64_t rt[Group] = {}, b1t[Group] = {}, b0t[Group] = {};
    for (std::size_t i = 0; i < n; ++i) {
        rt[i] = r[i];
        b1t[i] = b1[i];
        b0t[i] = b0[i];
    }
    update(rt, b1t, b0t);
    for (std::size_t i = 0; i < n; ++i)
        r[i] = rt[i];
}

} // namespace polygcd

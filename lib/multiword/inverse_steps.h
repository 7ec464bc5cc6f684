// x^-1 mod p for a multi-word odd p, by Bernstein and Yang's division steps
// (safegcd, in its variable-time form), 62 steps a batch: each batch works
// out its steps on the lowest limbs alone, then applies them to the whole
// numbers as one matrix. A batch is taken in three parts, one at a time,
// so that they may go between pieces of other work that does not depend on
// them; euklid takes an inverse whole, between two divisions (taken between
// pieces of a division's rows, it measured slower: bench/HISTORY.md,
// section 20).
// No allocation and no library: each batch is plain arithmetic on 128-bit
// integers.
#pragma once

#include <cstdint>

namespace polygcd {

// The most limbs of 62 bits the numbers take: p below 2^1087, with room for
// a sign and a factor of 2 (d and e below lie in (-2p, p)).
constexpr int max_inverse_limbs = 18;
// The most 64-bit words p and x take.
constexpr int max_inverse_words = 18;

// p, and what the steps need of it.
struct InverseModulus {
    int limbs = 0; // of 62 bits
    int words = 0; // of 64 bits, p's and the inverses'
    std::int64_t p[max_inverse_limbs] = {};
    std::uint64_t p_inv62 = 0;                  // p^-1 mod 2^62
    std::int64_t scale[max_inverse_limbs] = {}; // the inverse comes out times this
};

// p odd of the given 64-bit words, low first (words <= max_inverse_words,
// p < 2^1087); the inverses come out times scale (< p, of as many words),
// or plain when scale is nullptr.
InverseModulus inverse_modulus(const std::uint64_t *p, int words,
                               const std::uint64_t *scale = nullptr);

// The state of one inverse: the numbers f and g whose gcd the steps run
// to, from (p, x), and d and e with d x = f scale and e x = g scale mod p.
struct MultiwordInverseSteps {
    int length = 0; // f's and g's limbs in use, which fall as they shrink
    std::int64_t eta = -1;
    bool done = false;
    // A batch is taken in three parts, each short enough for the processor
    // to run alongside other work: its steps, on the lowest limbs, which
    // give the matrix u, v, q, r; the matrix applied to d and e; then to f
    // and g.
    int part = 0;
    std::int64_t u = 0, v = 0, q = 0, r = 0;
    std::int64_t f[max_inverse_limbs], g[max_inverse_limbs];
    std::int64_t d[max_inverse_limbs], e[max_inverse_limbs];
};

// The first state for x < p, of m.words 64-bit words.
MultiwordInverseSteps inverse_steps(const std::uint64_t *x, const InverseModulus &m);

inline bool inverse_steps_done(const MultiwordInverseSteps &s) { return s.done; }

// A third of a batch of steps, or nothing once they have reached gcd(p, x).
void take_inverse_step(MultiwordInverseSteps &s, const InverseModulus &m);

// Takes the steps still to take; then out = x^-1 scale mod p, of m.words
// words, or false, leaving out alone, when x has no inverse (it shares a
// factor with p, or is 0).
bool finish_inverse(std::uint64_t *out, MultiwordInverseSteps &s, const InverseModulus &m);

// out = x^-1 scale mod p at once.
bool inverse(std::uint64_t *out, const std::uint64_t *x, const InverseModulus &m);

} // namespace polygcd

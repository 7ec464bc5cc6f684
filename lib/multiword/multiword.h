// Residues of several machine words, for moduli wider than a word: each
// coefficient is a fixed number of limbs in Montgomery form (x stands for
// x R mod p, R = 2^(limb bits * limbs)), and a polynomial is one array of
// limbs, laid out as its kernel wants it (layout.h).
#pragma once

#include "multiword/inverse_steps.h"
#include "multiword/layout.h"

#include <NTL/ZZ.h>
#include <NTL/ZZ_pX.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace polygcd {

struct MultiwordKernel;

// The widest modulus multi-word residues serve, in bits; past it, and for an
// even modulus (which Montgomery's reduction cannot take), euklid runs the
// library's big-integer loop.
constexpr long max_multiword_bits = 1087;

// Whether multi-word residues serve p: p odd, 2^63 <= p < 2^max_multiword_bits.
inline bool multiword_serves(const NTL::ZZ &p) {
    return NTL::IsOdd(p) && NTL::NumBits(p) >= 64 && NTL::NumBits(p) <= max_multiword_bits;
}

// The limbs a residue takes in layout, for a modulus of the given width in
// bits: N limbs of 52 or 46 bits serve moduli below 2^(B N - 1), N limbs of
// 64 bits all moduli below 2^(64 N).
int multiword_limbs(long bits, LimbLayout layout);

// A modulus p that multiword_serves, and what Montgomery's arithmetic needs
// of it, in the limbs of one layout; and the kernel that works in them, for
// euklid (euklid/multiword_euklid.h).
struct MultiwordModulus {
    const MultiwordKernel *kernel = nullptr;
    LimbLayout layout = LimbLayout::bits64;
    NTL::ZZ p;
    int limbs = 0; // a residue's limbs
    std::vector<std::uint64_t> p_limbs;
    std::uint64_t neg_inv = 0;     // -p^-1 mod 2^(limb bits)
    InverseModulus inverse;        // p for inverses in steps, which come out times R^2
    std::vector<std::uint64_t> r3; // R^3 mod p: turns a plain inverse into a Montgomery one
    NTL::ZZ r;                     // R mod p: turns a residue into Montgomery form
};

// p in the limbs of layout, for no kernel yet; p must be one multiword_serves.
MultiwordModulus multiword_modulus(const NTL::ZZ &p, LimbLayout layout);

// A polynomial of residues modulo some MultiwordModulus m, normalised (no
// zero leading coefficient; the zero polynomial has size 0). Limb j of
// coefficient i is at limbs[i * m.limbs + j] in a coefficient-major layout,
// at limbs[j * stride + i] in a limb-major one.
struct MultiwordPoly {
    std::size_t size = 0;   // coefficients: the degree plus 1, 0 for zero
    std::size_t stride = 0; // limb-major: the coefficients a row of limbs has room for
    std::vector<std::uint64_t> limbs;
};

inline long deg(const MultiwordPoly &x) { return static_cast<long>(x.size) - 1; }

// Conversions from and to the library's polynomials, whose modulus must be m.p.
void conv(MultiwordPoly &x, const NTL::ZZ_pX &a, const MultiwordModulus &m);
void conv(NTL::ZZ_pX &x, const MultiwordPoly &a, const MultiwordModulus &m);

// out = x^-1 mod p, for x < p of n 64-bit words (n <= max_inverse_words) and
// p odd: GMP's extended Euclid on (x + p, p), whose cofactor of x + p is the
// inverse of x, and which finds a common factor. Returns false, leaving out
// alone, when x has no inverse. Scratch on the stack: no allocation.
bool inverse_words(std::uint64_t *out, const std::uint64_t *x, const std::uint64_t *p, int n);

// -p^-1 mod 2^64 for odd p0, by Newton's iteration.
std::uint64_t negated_inverse(std::uint64_t p0);

} // namespace polygcd

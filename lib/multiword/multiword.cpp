/*
 * Moves polynomials between NTL's form and arrays of Montgomery limbs, and computes the constants
 * of a modulus that both directions need. The public functions choose a limb class at run time
 * through with_layout and hand over to a template in the anonymous namespace. A MultiwordModulus
 * must be built first: its layout and limb count select the same class again in each conv, and its
 * r scales the coefficients on the way in. inverse_words and negated_inverse work on plain 64-bit
 * words and use none of that state.
 */
#include "multiword/multiword.h"
#include "multiword/limbs.h"

#include <gmp.h>

using namespace NTL;

namespace polygcd {

using namespace limbs;

namespace {

// z < 2^(64 Limbs::words) as that many 64-bit words, low first.
template <class Limbs> void to_words(u64 *w, const ZZ &z) {
    // BytesFromZZ writes the low byte first and fills the rest with zeros, so w holds the words in
    // order on a little-endian machine.
    BytesFromZZ(reinterpret_cast<unsigned char *>(w), z, 8L * Limbs::words);
}

template <class Limbs> void to_limbs(u64 *x, const ZZ &z) {
    u64 w[Limbs::words];
    to_words<Limbs>(w, z);
    Limbs::from_words(x, w);
}

template <class Limbs> std::vector<u64> limbs_of(const ZZ &z) {
    std::vector<u64> x(Limbs::limbs);
    to_limbs<Limbs>(x.data(), z);
    return x;
}

template <class Limbs> MultiwordModulus modulus_in(const ZZ &p, LimbLayout layout) {
    MultiwordModulus m;
    m.layout = layout;
    m.p = p;
    m.limbs = Limbs::limbs;
    m.p_limbs = limbs_of<Limbs>(p);
    // Shifting a 64-bit one by 64 is undefined, so full-width limbs take all ones directly. For
    // narrower limbs the low bits of the inverse mod 2^64 are the inverse mod 2^bits.
    const u64 mask = Limbs::bits == 64 ? ~u64{0} : (u64{1} << Limbs::bits) - 1;
    m.neg_inv = negated_inverse(NTL::conv<unsigned long>(trunc_ZZ(p, 64))) & mask;
    m.r = power2_ZZ(Limbs::bits * Limbs::limbs) % p;
    u64 p_words[Limbs::words], r2_words[Limbs::words];
    to_words<Limbs>(p_words, p);
    to_words<Limbs>(r2_words, MulMod(m.r, m.r, p));
    m.inverse = inverse_modulus(p_words, Limbs::words, r2_words);
    m.r3 = limbs_of<Limbs>(PowerMod(m.r, 3, p));
    return m;
}

template <class Limbs>
void to_multiword(MultiwordPoly &x, const ZZ_pX &a, const MultiwordModulus &m) {
    x.size = static_cast<std::size_t>(a.rep.length());
    x.stride = x.size;
    x.limbs.assign(x.size * Limbs::limbs, 0);
    const std::size_t cs = coefficient_step<Limbs>(), ls = limb_step<Limbs>(x.stride);
    ZZ t;
    u64 c[Limbs::limbs];
    for (std::size_t i = 0; i < x.size; ++i) {
        // t = a R mod p is below p, so it fits the limbs without a further reduction.
        MulMod(t, rep(a.rep[static_cast<long>(i)]), m.r, m.p);
        to_limbs<Limbs>(c, t);
        for (int j = 0; j < Limbs::limbs; ++j)
            x.limbs[i * cs + static_cast<std::size_t>(j) * ls] = c[j];
    }
}

template <class Limbs>
void from_multiword(ZZ_pX &x, const MultiwordPoly &a, const MultiwordModulus &m) {
    constexpr int L = Limbs::limbs;
    const Modulus<L> fixed = fixed_modulus<L>(m);
    const std::size_t cs = coefficient_step<Limbs>(), ls = limb_step<Limbs>(a.stride);
    // A Montgomery product divides by R, so multiplying x R by a plain 1 leaves x itself.
    u64 one[L] = {1}, c[L], plain[L], w[Limbs::words];
    x.rep.SetLength(static_cast<long>(a.size));
    for (std::size_t i = 0; i < a.size; ++i) {
        for (int j = 0; j < L; ++j)
            c[j] = a.limbs[i * cs + static_cast<std::size_t>(j) * ls];
        Limbs::mul(plain, c, one, fixed);
        Limbs::to_words(w, plain);
        // The residue is reduced already; LoopHole, a back door into a ZZ_p
        // that NTL declares but its manual does not document, takes it as it is.
        ZZFromBytes(x.rep[static_cast<long>(i)].LoopHole(),
                    reinterpret_cast<const unsigned char *>(w), 8L * Limbs::words);
    }
    x.normalize();
}

int limb_bits(LimbLayout layout) {
    switch (layout) {
    case LimbLayout::bits52:
        return 52;
    case LimbLayout::bits46:
        return 46;
    case LimbLayout::bits64:
        break;
    }
    return 64;
}

} // namespace

int multiword_limbs(long bits, LimbLayout layout) {
    if (layout == LimbLayout::bits64) // p < 2^(64N)
        return static_cast<int>((bits + 63) / 64);
    // The least N with bits <= B N - 1: at 52 bits a limb, a 103-bit p takes 103 / 52 + 1 = 2
    // limbs, a 104-bit one 3.
    return static_cast<int>(bits / limb_bits(layout) + 1);
}

static_assert(64L * max_limbs64 >= max_multiword_bits, "N limbs of 64 bits serve p below 2^(64N)");
static_assert(52 * max_limbs52 - 1 >= max_multiword_bits, "the widest modulus fits 52-bit limbs");
static_assert(46 * max_limbs46 - 1 >= max_multiword_bits, "the widest modulus fits 46-bit limbs");

MultiwordModulus multiword_modulus(const ZZ &p, LimbLayout layout) {
    return with_layout(layout, multiword_limbs(NumBits(p), layout),
                       [&](auto residues) { return modulus_in<decltype(residues)>(p, layout); });
}

void conv(MultiwordPoly &x, const ZZ_pX &a, const MultiwordModulus &m) {
    with_layout(m.layout, m.limbs,
                [&](auto residues) { to_multiword<decltype(residues)>(x, a, m); });
}

void conv(ZZ_pX &x, const MultiwordPoly &a, const MultiwordModulus &m) {
    with_layout(m.layout, m.limbs,
                [&](auto residues) { from_multiword<decltype(residues)>(x, a, m); });
}

bool inverse_words(std::uint64_t *out, const std::uint64_t *x, const std::uint64_t *p, int n) {
    static_assert(sizeof(mp_limb_t) == sizeof(std::uint64_t), "GMP's limbs are 64-bit words");
    constexpr int room = max_inverse_words + 2;
    // u needs a limb beyond n for the carry of x + p, and GMP may write one limb more to s than v
    // has.
    mp_limb_t u[room] = {}, v[room] = {}, g[room], s[room];
    for (int i = 0; i < n; ++i) {
        u[i] = x[i];
        v[i] = p[i];
    }
    u[n] = mpn_add_n(u, u, v, n); // x + p >= p, as GMP needs the first to be
    mp_size_t un = n + 1, vn = n;
    // GMP wants the top limb of v non-zero. Since x + p >= p, un stays at least vn after both are
    // trimmed.
    while (un > 0 && u[un - 1] == 0)
        --un;
    while (vn > 0 && v[vn - 1] == 0)
        --vn;
    mp_size_t sn = 0;
    const mp_size_t gn = mpn_gcdext(g, s, &sn, u, un, v, vn);
    // For x = 0 the gcd is p itself, so zero is turned away here too.
    if (gn != 1 || g[0] != 1)
        return false;
    // The inverse is s, or p - |s| when s is negative; |s| < p.
    mp_limb_t inv[room] = {};
    for (mp_size_t i = 0; i < (sn < 0 ? -sn : sn); ++i)
        inv[i] = s[i];
    // The sign of sn is the sign of s. With p = 7 and x = 3, a cofactor of -2 gives 7 - 2 = 5, and
    // 3 * 5 = 15 = 1 mod 7.
    if (sn < 0) {
        for (int i = 0; i < n; ++i)
            v[i] = p[i]; // GMP has consumed v
        mpn_sub_n(inv, v, inv, n);
    }
    for (int i = 0; i < n; ++i)
        out[i] = inv[i];
    return true;
}

std::uint64_t negated_inverse(std::uint64_t p0) {
    std::uint64_t inv = p0; // right to 3 bits for odd p0; each step doubles them
    // The correct bits go 3, 6, 12, 24, 48, 96, past 64 at the fifth step; one more leaves an
    // exact inverse unchanged. Unsigned wraparound does the reduction mod 2^64.
    for (int i = 0; i < 6; ++i)
        inv *= 2 - p0 * inv;
    return 0 - inv;
}

} // namespace polygcd

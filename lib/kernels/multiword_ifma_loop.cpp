// euklid on multi-word residues for the IFMA kernel: each residue is L
// limbs of 52 bits in Montgomery form (R = 2^(52 L)), and a polynomial keeps
// limb j of all its coefficients in row j, so that one vector holds limb j
// of eight coefficients. This is the loop around the row updates, in
// baseline code; the rows are in wide_ifma.cpp.
#include "euklid/multiword_euklid.h"
#include "kernels/multiword_kernel.h"
#include "kernels/multiword_rows.h"

#include <gmp.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

using namespace NTL;

namespace polygcd {

namespace {

__extension__ typedef unsigned __int128 u128;
using u64 = std::uint64_t;

constexpr u64 low52 = (u64{1} << 52) - 1;

// L limbs of 52 bits hold p < 2^(52 L - 1): a sum of two products of
// residues then stays below R p, as one Montgomery reduction of it needs.
constexpr int min_limbs = ifma_min_limbs, max_limbs = ifma_max_limbs;
static_assert(52 * max_limbs - 1 >= max_wide_bits, "the widest modulus served fits");

template <int L> struct Modulus {
    u64 p[L];
    u64 neg_inv; // -p^-1 mod 2^52
    u64 r3[L];   // R^3 mod p: turns a plain inverse into a Montgomery one
    u64 one[L];
};

// --- Scalar arithmetic on 52-bit limbs, for the few steps per division ---

// out = x y / R mod p, in [0, p), operand by operand.
template <int L> void mont_mul(u64 *out, const u64 *x, const u64 *y, const Modulus<L> &m) {
    u128 t[2 * L + 1] = {};
    for (int i = 0; i < L; ++i)
        for (int j = 0; j < L; ++j)
            t[i + j] += static_cast<u128>(x[i]) * y[j];
    for (int k = 0; k < L; ++k) {
        const u64 q = (static_cast<u64>(t[k]) * m.neg_inv) & low52;
        for (int i = 0; i < L; ++i)
            t[k + i] += static_cast<u128>(q) * m.p[i];
        t[k + 1] += t[k] >> 52; // the low 52 bits of t[k] are now 0
    }
    // Normalise to limbs, then subtract p once if the value reached it.
    u64 c[L + 1];
    u128 carry = 0;
    for (int i = 0; i < L; ++i) {
        carry += t[L + i];
        c[i] = static_cast<u64>(carry) & low52;
        carry >>= 52;
    }
    c[L] = static_cast<u64>(carry);
    u64 d[L];
    std::int64_t borrow = 0;
    for (int i = 0; i < L; ++i) {
        const std::int64_t v =
            static_cast<std::int64_t>(c[i]) - static_cast<std::int64_t>(m.p[i]) + borrow;
        d[i] = static_cast<u64>(v) & low52;
        borrow = v >> 52;
    }
    const bool below = c[L] == 0 && borrow < 0;
    for (int i = 0; i < L; ++i)
        out[i] = below ? c[i] : d[i];
}

// r = r - c mod p, for r, c in [0, p).
template <int L> void sub_mod(u64 *r, const u64 *c, const Modulus<L> &m) {
    std::int64_t borrow = 0;
    for (int i = 0; i < L; ++i) {
        const std::int64_t v =
            static_cast<std::int64_t>(r[i]) - static_cast<std::int64_t>(c[i]) + borrow;
        r[i] = static_cast<u64>(v) & low52;
        borrow = v >> 52;
    }
    if (borrow < 0) {
        u64 carry = 0;
        for (int i = 0; i < L; ++i) {
            const u64 v = r[i] + m.p[i] + carry;
            r[i] = v & low52;
            carry = v >> 52;
        }
    }
}

// 52-bit limbs to and from 64-bit ones (for GMP and the library).
template <int L> constexpr int words = (52 * L + 63) / 64;

template <int L> void to_words(mp_limb_t *w, const u64 *x) {
    for (int i = 0; i < words<L>; ++i)
        w[i] = 0;
    for (int i = 0; i < L; ++i) {
        const int bit = 52 * i, word = bit / 64, shift = bit % 64;
        w[word] |= x[i] << shift;
        if (shift > 12 && word + 1 < words<L>)
            w[word + 1] |= x[i] >> (64 - shift);
    }
}

template <int L> void from_words(u64 *x, const mp_limb_t *w) {
    for (int i = 0; i < L; ++i) {
        const int bit = 52 * i, word = bit / 64, shift = bit % 64;
        u64 v = w[word] >> shift;
        if (shift > 12 && word + 1 < words<L>)
            v |= w[word + 1] << (64 - shift);
        x[i] = v & low52;
    }
}

template <int L> void to_limbs(u64 *x, const ZZ &z) {
    mp_limb_t w[words<L>];
    BytesFromZZ(reinterpret_cast<unsigned char *>(w), z, 8L * words<L>);
    from_words<L>(x, w);
}

template <int L> void to_ZZ(ZZ &z, const u64 *x) {
    mp_limb_t w[words<L>];
    to_words<L>(w, x);
    ZZFromBytes(z, reinterpret_cast<const unsigned char *>(w), 8L * words<L>);
}

// The Montgomery inverse of x_mont, as in wide_euklid.cpp: inverse_words
// on 64-bit words, then times R^3 / R.
template <int L> bool mont_inverse(u64 *out, const u64 *x_mont, const Modulus<L> &m) {
    constexpr int W = words<L>;
    static_assert(W <= max_inverse_words, "inverse_words takes the widest residue");
    mp_limb_t x[W], p[W], inv[W];
    to_words<L>(x, x_mont);
    to_words<L>(p, m.p);
    if (!inverse_words(inv, x, p, W))
        return false;
    u64 inv_limbs[L];
    from_words<L>(inv_limbs, inv);
    mont_mul<L>(out, inv_limbs, m.r3, m);
    return true;
}

template <int L> Modulus<L> modulus_of(const ZZ &p) {
    Modulus<L> m{};
    to_limbs<L>(m.p, p);
    m.neg_inv = negated_inverse(m.p[0]) & low52;
    ZZ r3;
    PowerMod(r3, power2_ZZ(52L * L) % p, 3, p);
    to_limbs<L>(m.r3, r3);
    m.one[0] = 1;
    return m;
}

// --- Polynomials: limb j of coefficient i at limbs[j * stride + i] ---

struct Rows {
    std::size_t stride = 0; // coefficients a row has room for
    std::size_t size = 0;   // coefficients: the degree plus 1, 0 for zero
    std::vector<u64> limbs;
};

template <int L> void get(u64 *c, const Rows &x, std::size_t i) {
    for (int j = 0; j < L; ++j)
        c[j] = x.limbs[j * x.stride + i];
}

template <int L> void put(Rows &x, std::size_t i, const u64 *c) {
    for (int j = 0; j < L; ++j)
        x.limbs[j * x.stride + i] = c[j];
}

template <int L> bool is_zero(const Rows &x, std::size_t i) {
    u64 any = 0;
    for (int j = 0; j < L; ++j)
        any |= x.limbs[j * x.stride + i];
    return any == 0;
}

template <int L> void normalize(Rows &x) {
    while (x.size > 0 && is_zero<L>(x, x.size - 1))
        --x.size;
}

template <int L> Rows to_rows(const ZZ_pX &a, const ZZ &p) {
    Rows x;
    x.size = static_cast<std::size_t>(a.rep.length());
    x.stride = x.size;
    x.limbs.assign(x.stride * L, 0);
    const ZZ r = power2_ZZ(52L * L) % p;
    ZZ t;
    u64 c[L];
    for (std::size_t i = 0; i < x.size; ++i) {
        MulMod(t, rep(a.rep[static_cast<long>(i)]), r, p);
        to_limbs<L>(c, t);
        put<L>(x, i, c);
    }
    return x;
}

template <int L> ZZ_pX to_ZZ_pX(const Rows &x, const Modulus<L> &m) {
    ZZ_pX a;
    a.rep.SetLength(static_cast<long>(x.size));
    u64 c[L], plain[L];
    for (std::size_t i = 0; i < x.size; ++i) {
        get<L>(c, x, i);
        mont_mul<L>(plain, c, m.one, m);
        // Reduced already; LoopHole, a back door into a ZZ_p that NTL
        // declares but its manual does not document, takes it as it is.
        to_ZZ<L>(a.rep[static_cast<long>(i)].LoopHole(), plain);
    }
    a.normalize();
    return a;
}

// a = a mod b in place, for deg a >= deg b >= 0, given inv the Montgomery
// inverse of b's leading coefficient: two quotient coefficients a pass.
template <int L>
void remainder(Rows &a, const Rows &b, const u64 *inv, const Modulus<L> &m, const WideRows &rows) {
    const std::size_t deg_b = b.size - 1;
    if (deg_b == 0) {
        a.size = 0;
        return;
    }
    std::size_t n = a.size - 1; // the top coefficient still to clear
    u64 q1[L], q0[L], top[L], next[L], t[L];
    for (;;) {
        get<L>(top, a, n);
        mont_mul<L>(q1, top, inv, m);
        if (n > deg_b) {
            get<L>(next, a, n - 1);
            get<L>(t, b, deg_b - 1);
            mont_mul<L>(t, t, q1, m);
            sub_mod<L>(next, t, m);
            mont_mul<L>(q0, next, inv, m);
            // Rows n - deg b .. n - 2 take both terms; row n - 1 - deg b only q0 b[0].
            rows.submul2[L](a.limbs.data() + (n - deg_b), a.stride, b.limbs.data(),
                            b.limbs.data() + 1, b.stride, deg_b - 1, q1, q0, m.p, m.neg_inv);
            rows.submul[L](a.limbs.data() + (n - 1 - deg_b), a.stride, b.limbs.data(), nullptr,
                           b.stride, 1, q0, nullptr, m.p, m.neg_inv);
            if (n < deg_b + 2)
                break;
            n -= 2;
        } else {
            rows.submul[L](a.limbs.data(), a.stride, b.limbs.data(), nullptr, b.stride, deg_b, q1,
                           nullptr, m.p, m.neg_inv);
            break;
        }
    }
    a.size = deg_b;
    normalize<L>(a);
}

template <int L>
bool euklid_limbs(ZZ_pX &x, const ZZ_pX &a_in, const ZZ_pX &b_in, const EuklidStep &step,
                  const WideRows &rows) {
    const ZZ &p = ZZ_p::modulus();
    const Modulus<L> m = modulus_of<L>(p);
    Rows a = to_rows<L>(a_in, p), b = to_rows<L>(b_in, p);
    if (a.size < b.size)
        std::swap(a, b);
    const long first_degree = static_cast<long>(b.size) - 1;
    while (b.size > 0) {
        if (step)
            step(static_cast<long>(b.size) - 1, first_degree);
        u64 lead[L], inv[L];
        get<L>(lead, b, b.size - 1);
        if (!mont_inverse<L>(inv, lead, m)) {
            x = to_ZZ_pX<L>(b, m);
            return false;
        }
        remainder<L>(a, b, inv, m, rows);
        std::swap(a, b);
    }
    x = to_ZZ_pX<L>(a, m);
    return true;
}

using Loop = bool (*)(ZZ_pX &, const ZZ_pX &, const ZZ_pX &, const EuklidStep &, const WideRows &);

template <std::size_t... I>
constexpr std::array<Loop, sizeof...(I)> loops(std::index_sequence<I...>) {
    return {&euklid_limbs<min_limbs + static_cast<int>(I)>...};
}

constexpr std::array<Loop, max_limbs - min_limbs + 1> loop_for_limbs =
    loops(std::make_index_sequence<max_limbs - min_limbs + 1>());

bool euklid_ifma(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b, const EuklidStep &step) {
    return euklid_52(x, a, b, step, ifma_wide_rows);
}

} // namespace

bool euklid_52(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b, const EuklidStep &step,
               const WideRows &rows) {
    const long limbs = NumBits(ZZ_p::modulus()) / 52 + 1;
    return loop_for_limbs[static_cast<std::size_t>(limbs - min_limbs)](x, a, b, step, rows);
}

const WideKernel ifma_wide_kernel = {"ifma", euklid_ifma};

} // namespace polygcd

#include "wide_euklid.h"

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

// The limb counts there is a loop for: N limbs hold p < 2^(64N - 1), so that
// a sum of two products of residues stays below R * p, R = 2^(64N), as
// Montgomery's reduction of it needs.
constexpr int min_limbs = 2, max_limbs = 17;

// A modulus of N limbs and what Montgomery's arithmetic needs of it.
template <int N> struct Modulus {
    u64 p[N];
    u64 neg_inv; // -p^-1 mod 2^64
    u64 r3[N];   // R^3 mod p: turns a plain inverse into a Montgomery one
    u64 one[N];  // 1, for converting out of Montgomery form
};

// Limbs, least significant first; a residue below p.
template <int N> using Limbs = std::array<u64, N>;

template <int N> bool at_least(const u64 *x, const u64 *p) {
    for (int i = N - 1; i >= 0; --i)
        if (x[i] != p[i])
            return x[i] > p[i];
    return true;
}

// x -= y, returning the borrow.
template <int N> u64 sub_limbs(u64 *x, const u64 *y) {
    u64 borrow = 0;
    for (int i = 0; i < N; ++i) {
        const u128 d = static_cast<u128>(x[i]) - y[i] - borrow;
        x[i] = static_cast<u64>(d);
        borrow = static_cast<u64>(d >> 64) & 1;
    }
    return borrow;
}

template <int N> void add_limbs(u64 *x, const u64 *y) {
    u64 carry = 0;
    for (int i = 0; i < N; ++i) {
        const u128 s = static_cast<u128>(x[i]) + y[i] + carry;
        x[i] = static_cast<u64>(s);
        carry = static_cast<u64>(s >> 64);
    }
}

// t += x * y, t of 2N + 1 limbs, which the sum must fit.
template <int N> void mul_add(u64 *t, const u64 *x, const u64 *y) {
    for (int i = 0; i < N; ++i) {
        u64 carry = 0;
        for (int j = 0; j < N; ++j) {
            const u128 s = static_cast<u128>(x[i]) * y[j] + t[i + j] + carry;
            t[i + j] = static_cast<u64>(s);
            carry = static_cast<u64>(s >> 64);
        }
        for (int k = i + N; carry != 0 && k <= 2 * N; ++k) {
            const u128 s = static_cast<u128>(t[k]) + carry;
            t[k] = static_cast<u64>(s);
            carry = static_cast<u64>(s >> 64);
        }
    }
}

// out = t / R mod p, for t < R * p (2N + 1 limbs, destroyed): Montgomery's
// reduction, then one subtraction of p, which leaves out in [0, p).
template <int N> void reduce(u64 *out, u64 *t, const Modulus<N> &m) {
    for (int i = 0; i < N; ++i) {
        const u64 q = t[i] * m.neg_inv;
        u64 carry = 0;
        for (int j = 0; j < N; ++j) {
            const u128 s = static_cast<u128>(q) * m.p[j] + t[i + j] + carry;
            t[i + j] = static_cast<u64>(s);
            carry = static_cast<u64>(s >> 64);
        }
        for (int k = i + N; carry != 0 && k <= 2 * N; ++k) {
            const u128 s = static_cast<u128>(t[k]) + carry;
            t[k] = static_cast<u64>(s);
            carry = static_cast<u64>(s >> 64);
        }
    }
    // t / R < 2p < R: the top limb is 0.
    for (int i = 0; i < N; ++i)
        out[i] = t[N + i];
    if (at_least<N>(out, m.p))
        sub_limbs<N>(out, m.p);
}

// x * y / R mod p.
template <int N> void mont_mul(u64 *out, const u64 *x, const u64 *y, const Modulus<N> &m) {
    u64 t[2 * N + 1] = {};
    mul_add<N>(t, x, y);
    reduce<N>(out, t, m);
}

// r = r - c mod p, for r, c in [0, p).
template <int N> void sub_mod(u64 *r, const u64 *c, const Modulus<N> &m) {
    if (sub_limbs<N>(r, c))
        add_limbs<N>(r, m.p);
}

// The row updates of the division, on Montgomery residues of N limbs each:
//   r[i] -= q * b[i]                  for i < n
//   r[i] -= q1 * b1[i] + q0 * b0[i]   for i < n, with one reduction a row
template <int N>
void submul(u64 *r, const u64 *b, std::size_t n, const u64 *q, const Modulus<N> &m) {
    for (std::size_t i = 0; i < n; ++i) {
        u64 c[N];
        mont_mul<N>(c, q, b + i * N, m);
        sub_mod<N>(r + i * N, c, m);
    }
}

template <int N>
void submul2(u64 *r, const u64 *b1, const u64 *b0, std::size_t n, const u64 *q1, const u64 *q0,
             const Modulus<N> &m) {
    for (std::size_t i = 0; i < n; ++i) {
        u64 t[2 * N + 1] = {};
        mul_add<N>(t, q1, b1 + i * N);
        mul_add<N>(t, q0, b0 + i * N);
        u64 c[N];
        reduce<N>(c, t, m);
        sub_mod<N>(r + i * N, c, m);
    }
}

// x^-1 mod p as a Montgomery residue (x^-1 R for the x that x_mont = x R
// stands for), or false when x shares a factor with p. GMP's extended Euclid
// on (x_mont + p, p): its cofactor of the first is the inverse of x_mont,
// and gcd(x_mont, p) = gcd(x, p) because p is odd. Its scratch is on the
// stack: no allocation per division.
template <int N> bool mont_inverse(u64 *out, const u64 *x_mont, const Modulus<N> &m) {
    mp_limb_t u[N + 1], v[N + 1], g[N + 1], s[N + 2];
    for (int i = 0; i < N; ++i) {
        u[i] = x_mont[i];
        v[i] = m.p[i];
    }
    add_limbs<N>(u, m.p); // x_mont + p < 2p < R
    mp_size_t un = N, vn = N;
    while (un > 0 && u[un - 1] == 0)
        --un;
    while (vn > 0 && v[vn - 1] == 0)
        --vn;
    mp_size_t sn = 0;
    const mp_size_t gn = mpn_gcdext(g, s, &sn, u, un, v, vn);
    if (gn != 1 || g[0] != 1)
        return false;
    // The inverse of x_mont is s, or p - |s| when s is negative; |s| < p.
    u64 inv[N] = {};
    for (mp_size_t i = 0; i < (sn < 0 ? -sn : sn); ++i)
        inv[i] = s[i];
    if (sn < 0) {
        u64 t[N];
        for (int i = 0; i < N; ++i)
            t[i] = m.p[i];
        sub_limbs<N>(t, inv);
        for (int i = 0; i < N; ++i)
            inv[i] = t[i];
    }
    // (x R)^-1 * R^3 / R = x^-1 R.
    mont_mul<N>(out, inv, m.r3, m);
    return true;
}

// A polynomial of Montgomery residues, N limbs a coefficient, degree 0
// first; normalised: no zero leading coefficient, the zero polynomial empty.
using LimbPoly = std::vector<u64>;

template <int N> long degree(const LimbPoly &x) { return static_cast<long>(x.size() / N) - 1; }

template <int N> bool is_zero(const u64 *x) {
    for (int i = 0; i < N; ++i)
        if (x[i] != 0)
            return false;
    return true;
}

template <int N> void normalize(LimbPoly &x) {
    std::size_t n = x.size() / N;
    while (n > 0 && is_zero<N>(x.data() + (n - 1) * N))
        --n;
    x.resize(n * N);
}

template <int N> void to_limbs(u64 *out, const ZZ &x) {
    BytesFromZZ(reinterpret_cast<unsigned char *>(out), x, 8 * N);
}

template <int N> Modulus<N> modulus_of(const ZZ &p) {
    Modulus<N> m{};
    to_limbs<N>(m.p, p);
    // Newton's iteration for p^-1 mod 2^64: each step doubles the bits.
    u64 inv = m.p[0];
    for (int i = 0; i < 6; ++i)
        inv *= 2 - m.p[0] * inv;
    m.neg_inv = 0 - inv;
    ZZ r3;
    PowerMod(r3, power2_ZZ(64 * N) % p, 3, p);
    to_limbs<N>(m.r3, r3);
    m.one[0] = 1;
    return m;
}

// a's coefficients as Montgomery residues: c R mod p each.
template <int N> LimbPoly to_limb_poly(const ZZ_pX &a, const ZZ &p) {
    const ZZ r = power2_ZZ(64 * N) % p;
    LimbPoly x(static_cast<std::size_t>(a.rep.length()) * N);
    ZZ t;
    for (long i = 0; i < a.rep.length(); ++i) {
        MulMod(t, rep(a.rep[i]), r, p);
        to_limbs<N>(x.data() + i * N, t);
    }
    return x;
}

template <int N> ZZ_pX to_ZZ_pX(const LimbPoly &x, const Modulus<N> &m) {
    ZZ_pX a;
    a.rep.SetLength(degree<N>(x) + 1);
    u64 c[N];
    for (long i = 0; i < a.rep.length(); ++i) {
        mont_mul<N>(c, x.data() + i * N, m.one, m);
        // The residue is reduced already; LoopHole, a back door into a ZZ_p
        // that NTL declares but its manual does not document, takes it as it is.
        ZZFromBytes(a.rep[i].LoopHole(), reinterpret_cast<const unsigned char *>(c), 8 * N);
    }
    a.normalize();
    return a;
}

// a = a mod b in place, for deg a >= deg b >= 0, given inv the Montgomery
// inverse of b's leading coefficient. As on words: the quotient is taken two
// coefficients at a time, each pair in one pass over the row.
template <int N>
void remainder(LimbPoly &a, const LimbPoly &b, const u64 *inv, const Modulus<N> &m) {
    const std::size_t deg_b = static_cast<std::size_t>(degree<N>(b));
    if (deg_b == 0) {
        a.clear();
        return;
    }
    const u64 *bp = b.data();
    u64 *ap = a.data();
    std::size_t n = static_cast<std::size_t>(degree<N>(a)); // the top coefficient still to clear
    const auto at = [](auto *x, std::size_t i) { return x + i * N; };
    for (;;) {
        u64 q1[N], q0[N];
        if (n > deg_b) {
            // x^(n - deg b) and x^(n - 1 - deg b) at once.
            mont_mul<N>(q1, at(ap, n), inv, m);
            u64 next[N], t[N];
            for (int i = 0; i < N; ++i)
                next[i] = at(ap, n - 1)[i];
            mont_mul<N>(t, at(bp, deg_b - 1), q1, m);
            sub_mod<N>(next, t, m);
            mont_mul<N>(q0, next, inv, m);
            // Rows n - deg b .. n - 2 take both terms; row n - 1 - deg b only q0 * b[0].
            submul2<N>(at(ap, n - deg_b), bp, at(bp, 1), deg_b - 1, q1, q0, m);
            submul<N>(at(ap, n - 1 - deg_b), bp, 1, q0, m);
            if (n < deg_b + 2)
                break;
            n -= 2;
        } else {
            mont_mul<N>(q1, at(ap, n), inv, m);
            submul<N>(ap, bp, deg_b, q1, m);
            break;
        }
    }
    a.resize(deg_b * N);
    normalize<N>(a);
}

template <int N>
bool euklid_limbs(ZZ_pX &x, const ZZ_pX &a_in, const ZZ_pX &b_in,
                  const std::function<void(long, long)> &step) {
    const ZZ &p = ZZ_p::modulus();
    const Modulus<N> m = modulus_of<N>(p);
    LimbPoly a = to_limb_poly<N>(a_in, p), b = to_limb_poly<N>(b_in, p);
    if (degree<N>(a) < degree<N>(b))
        std::swap(a, b);
    const long first_degree = degree<N>(b);
    while (!b.empty()) {
        if (step)
            step(degree<N>(b), first_degree);
        u64 inv[N];
        if (!mont_inverse<N>(inv, b.data() + b.size() - N, m)) {
            x = to_ZZ_pX<N>(b, m);
            return false;
        }
        remainder<N>(a, b, inv, m);
        std::swap(a, b);
    }
    x = to_ZZ_pX<N>(a, m);
    return true;
}

using Loop = bool (*)(ZZ_pX &, const ZZ_pX &, const ZZ_pX &,
                      const std::function<void(long, long)> &);

template <std::size_t... I>
constexpr std::array<Loop, sizeof...(I)> loops(std::index_sequence<I...>) {
    return {&euklid_limbs<min_limbs + static_cast<int>(I)>...};
}

constexpr std::array<Loop, max_limbs - min_limbs + 1> loop_for_limbs =
    loops(std::make_index_sequence<max_limbs - min_limbs + 1>());

} // namespace

static_assert(64 * max_limbs - 1 == max_wide_bits, "N limbs serve p below 2^(64N - 1)");

long wide_limbs(const ZZ &p) { return NumBits(p) / 64 + 1; }

bool wide_serves(const ZZ &p) {
    return IsOdd(p) && NumBits(p) >= 64 && NumBits(p) <= max_wide_bits;
}

bool wide_euklid(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b,
                 const std::function<void(long degree, long first_degree)> &step) {
    const long limbs = wide_limbs(ZZ_p::modulus());
    return loop_for_limbs[static_cast<std::size_t>(limbs - min_limbs)](x, a, b, step);
}

} // namespace polygcd

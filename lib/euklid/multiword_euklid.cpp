#include "euklid/multiword_euklid.h"
#include "kernels/multiword_kernel.h"

#include <gmp.h>
#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace NTL;

namespace polygcd {

namespace {

__extension__ typedef unsigned __int128 u128;
using u64 = std::uint64_t;

// The loops over limbs run a fixed number of times: unrolled whole, their
// limbs stay in registers.
#if defined(__clang__)
#define POLYGCD_UNROLL _Pragma("unroll")
#elif defined(__GNUC__)
#define POLYGCD_UNROLL _Pragma("GCC unroll 32")
#else
#define POLYGCD_UNROLL
#endif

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

// One limb of an addition or subtraction with carry: the processor's adc
// and sbb where there are intrinsics for them, which compilers keep in
// registers better than 128-bit arithmetic.
#if defined(__x86_64__)
inline u64 add_carry(u64 x, u64 y, unsigned char &carry) {
    unsigned long long sum = 0;
    carry = _addcarry_u64(carry, x, y, &sum);
    return sum;
}
inline u64 sub_borrow(u64 x, u64 y, unsigned char &borrow) {
    unsigned long long difference = 0;
    borrow = _subborrow_u64(borrow, x, y, &difference);
    return difference;
}
#else
inline u64 add_carry(u64 x, u64 y, unsigned char &carry) {
    const u128 s = static_cast<u128>(x) + y + carry;
    carry = static_cast<unsigned char>(s >> 64);
    return static_cast<u64>(s);
}
inline u64 sub_borrow(u64 x, u64 y, unsigned char &borrow) {
    const u128 d = static_cast<u128>(x) - y - borrow;
    borrow = static_cast<unsigned char>((d >> 64) & 1);
    return static_cast<u64>(d);
}
#endif

// x -= y, returning the borrow.
template <int N> u64 sub_limbs(u64 *x, const u64 *y) {
    unsigned char borrow = 0;
    POLYGCD_UNROLL
    for (int i = 0; i < N; ++i)
        x[i] = sub_borrow(x[i], y[i], borrow);
    return borrow;
}

// x += y & mask, returning the carry.
template <int N> u64 add_limbs(u64 *x, const u64 *y, u64 mask = ~u64{0}) {
    unsigned char carry = 0;
    POLYGCD_UNROLL
    for (int i = 0; i < N; ++i)
        x[i] = add_carry(x[i], y[i] & mask, carry);
    return carry;
}

// A sum of products of limbs, 192 bits wide: a column of a product, which
// holds up to 3N products of two limbs, fits it.
struct Column {
    u64 low = 0, middle = 0, high = 0;
    void add(u64 x, u64 y) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
        // GCC keeps this carry chain in registers only when it is spelt out.
        u64 hi;
        __asm__("mulq %[y]\n\t"
                "addq %%rax, %[low]\n\t"
                "adcq %%rdx, %[middle]\n\t"
                "adcq $0, %[high]"
                : [low] "+r"(low), [middle] "+r"(middle), [high] "+r"(high), "+a"(x), "=d"(hi)
                : [y] "r"(y)
                : "cc");
#else
        const u128 p = static_cast<u128>(x) * y;
        unsigned char carry = 0;
        low = add_carry(low, static_cast<u64>(p), carry);
        middle = add_carry(middle, static_cast<u64>(p >> 64), carry);
        high += carry;
#endif
    }
    // The lowest limb, which leaves as the rest moves down one limb.
    u64 shift() {
        const u64 limb = low;
        low = middle;
        middle = high;
        high = 0;
        return limb;
    }
};

// out = (x1 y1 + x0 y0) / R mod p, in [0, 2p); with Terms = 1 only x1 y1.
// Montgomery's reduction interleaved with the products column by column
// (product scanning), so that carries stay in registers; one reduction for
// both products, which is exact because x1 y1 + x0 y0 < 2p^2 < R p.
template <int N, int Terms>
inline void mont_product(u64 *out, const u64 *x1, const u64 *y1, const u64 *x0, const u64 *y0,
                         const u64 *p, u64 neg_inv) {
    u64 q[N];
    Column c;
    POLYGCD_UNROLL
    for (int k = 0; k < N; ++k) {
        POLYGCD_UNROLL
        for (int i = 0; i <= k; ++i) {
            c.add(x1[i], y1[k - i]);
            if (Terms == 2)
                c.add(x0[i], y0[k - i]);
        }
        POLYGCD_UNROLL
        for (int i = 0; i < k; ++i)
            c.add(q[i], p[k - i]);
        q[k] = c.low * neg_inv;
        c.add(q[k], p[0]);
        c.shift(); // 0
    }
    POLYGCD_UNROLL
    for (int k = N; k < 2 * N; ++k) {
        POLYGCD_UNROLL
        for (int i = k - N + 1; i < N; ++i) {
            c.add(x1[i], y1[k - i]);
            if (Terms == 2)
                c.add(x0[i], y0[k - i]);
            c.add(q[i], p[k - i]);
        }
        out[k - N] = c.shift();
    }
}

// x * y / R mod p, in [0, p). The corrections here and below are
// branch-free: on random residues a branch would be mispredicted half the
// time.
template <int N> void mont_mul(u64 *out, const u64 *x, const u64 *y, const Modulus<N> &m) {
    u64 c[N], t[N];
    mont_product<N, 1>(c, x, y, nullptr, nullptr, m.p, m.neg_inv);
    POLYGCD_UNROLL
    for (int i = 0; i < N; ++i)
        t[i] = c[i];
    const u64 keep = 0 - sub_limbs<N>(t, m.p); // c - p, unless that borrows
    POLYGCD_UNROLL
    for (int i = 0; i < N; ++i)
        out[i] = (c[i] & keep) | (t[i] & ~keep);
}

// r = r - c mod p, for r in [0, p) and c in [0, p).
template <int N> void sub_mod(u64 *r, const u64 *c, const Modulus<N> &m) {
    const u64 borrow = sub_limbs<N>(r, c);
    add_limbs<N>(r, m.p, 0 - borrow);
}

// r = r - c mod p, for r in [0, p) and c in [0, 2p): r - c lies in (-2p, p),
// and p is added once or twice while it is below 0.
template <int N> inline void sub_mod_twice(u64 *r, const u64 *c, const u64 *p) {
    u64 d[N];
    POLYGCD_UNROLL
    for (int i = 0; i < N; ++i)
        d[i] = r[i];
    const u64 below = sub_limbs<N>(d, c);
    const u64 back = add_limbs<N>(d, p, 0 - below);
    add_limbs<N>(d, p, 0 - (below & (back ^ 1)));
    POLYGCD_UNROLL
    for (int i = 0; i < N; ++i)
        r[i] = d[i];
}

// The row updates of the division, on Montgomery residues of N limbs each:
//   r[i] -= q1 * b1[i] + q0 * b0[i]   for i < n, with one reduction a row
//   (Terms = 2), or r[i] -= q1 * b1[i] (Terms = 1).
// The modulus and the multipliers are copied first: local, they cannot
// alias the row, so they stay in registers.
template <int N, int Terms>
void submul_rows(u64 *r, const u64 *b1, const u64 *b0, std::size_t n, const u64 *q1_in,
                 const u64 *q0_in, const Modulus<N> &m) {
    u64 p[N], q1[N], q0[N];
    POLYGCD_UNROLL
    for (int i = 0; i < N; ++i) {
        p[i] = m.p[i];
        q1[i] = q1_in[i];
        q0[i] = Terms == 2 ? q0_in[i] : 0;
    }
    const u64 neg_inv = m.neg_inv;
    for (std::size_t i = 0; i < n; ++i) {
        u64 c[N];
        mont_product<N, Terms>(c, q1, b1 + i * N, q0, Terms == 2 ? b0 + i * N : nullptr, p,
                               neg_inv);
        sub_mod_twice<N>(r + i * N, c, p);
    }
}

template <int N>
void submul(u64 *r, const u64 *b, std::size_t n, const u64 *q, const Modulus<N> &m) {
    submul_rows<N, 1>(r, b, nullptr, n, q, nullptr, m);
}

template <int N>
void submul2(u64 *r, const u64 *b1, const u64 *b0, std::size_t n, const u64 *q1, const u64 *q0,
             const Modulus<N> &m) {
    submul_rows<N, 2>(r, b1, b0, n, q1, q0, m);
}

// x^-1 mod p as a Montgomery residue (x^-1 R for the x that x_mont = x R
// stands for), or false when x shares a factor with p: inverse_words gives
// (x R)^-1, and gcd(x R, p) = gcd(x, p) because p is odd.
template <int N> bool mont_inverse(u64 *out, const u64 *x_mont, const Modulus<N> &m) {
    u64 inv[N] = {};
    if (!inverse_words(inv, x_mont, m.p, N))
        return false;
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
    BytesFromZZ(reinterpret_cast<unsigned char *>(out), x, 8L * N);
}

template <int N> Modulus<N> modulus_of(const ZZ &p) {
    Modulus<N> m{};
    to_limbs<N>(m.p, p);
    m.neg_inv = negated_inverse(m.p[0]);
    ZZ r3;
    PowerMod(r3, power2_ZZ(64L * N) % p, 3, p);
    to_limbs<N>(m.r3, r3);
    m.one[0] = 1;
    return m;
}

// a's coefficients as Montgomery residues: c R mod p each.
template <int N> LimbPoly to_limb_poly(const ZZ_pX &a, const ZZ &p) {
    const ZZ r = power2_ZZ(64L * N) % p;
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
        ZZFromBytes(a.rep[i].LoopHole(), reinterpret_cast<const unsigned char *>(c), 8L * N);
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
bool euklid_limbs(ZZ_pX &x, const ZZ_pX &a_in, const ZZ_pX &b_in, const EuklidStep &step) {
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

using Loop = bool (*)(ZZ_pX &, const ZZ_pX &, const ZZ_pX &, const EuklidStep &);

template <std::size_t... I>
constexpr std::array<Loop, sizeof...(I)> loops(std::index_sequence<I...>) {
    return {&euklid_limbs<min_limbs + static_cast<int>(I)>...};
}

constexpr std::array<Loop, max_limbs - min_limbs + 1> loop_for_limbs =
    loops(std::make_index_sequence<max_limbs - min_limbs + 1>());

} // namespace

static_assert(64 * max_limbs - 1 == max_wide_bits, "N limbs serve p below 2^(64N - 1)");

long wide_limbs(const ZZ &p) { return NumBits(p) / 64 + 1; }

bool inverse_words(std::uint64_t *out, const std::uint64_t *x, const std::uint64_t *p, int n) {
    static_assert(sizeof(mp_limb_t) == sizeof(std::uint64_t), "GMP's limbs are 64-bit words");
    constexpr int room = max_inverse_words + 2;
    mp_limb_t u[room] = {}, v[room] = {}, g[room], s[room];
    for (int i = 0; i < n; ++i) {
        u[i] = x[i];
        v[i] = p[i];
    }
    u[n] = mpn_add_n(u, u, v, n); // x + p >= p, as GMP needs the first to be
    mp_size_t un = n + 1, vn = n;
    while (un > 0 && u[un - 1] == 0)
        --un;
    while (vn > 0 && v[vn - 1] == 0)
        --vn;
    mp_size_t sn = 0;
    const mp_size_t gn = mpn_gcdext(g, s, &sn, u, un, v, vn);
    if (gn != 1 || g[0] != 1)
        return false;
    // The inverse is s, or p - |s| when s is negative; |s| < p.
    mp_limb_t inv[room] = {};
    for (mp_size_t i = 0; i < (sn < 0 ? -sn : sn); ++i)
        inv[i] = s[i];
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
    for (int i = 0; i < 6; ++i)
        inv *= 2 - p0 * inv;
    return 0 - inv;
}

bool wide_serves(const ZZ &p) {
    return IsOdd(p) && NumBits(p) >= 64 && NumBits(p) <= max_wide_bits;
}

namespace {

bool euklid_scalar(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b, const EuklidStep &step) {
    const long limbs = wide_limbs(ZZ_p::modulus());
    return loop_for_limbs[static_cast<std::size_t>(limbs - min_limbs)](x, a, b, step);
}

} // namespace

const WideKernel scalar_wide_kernel = {"scalar", euklid_scalar};

std::vector<const WideKernel *> runnable_wide_kernels() {
    std::vector<const WideKernel *> kernels = {&scalar_wide_kernel};
#if defined(POLYGCD_X86_KERNELS)
    if (find_kernel("ifma") != nullptr)
        kernels.push_back(&ifma_wide_kernel);
#endif
    return kernels;
}

const WideKernel &wide_kernel_for(const Kernel &k) {
    const std::vector<const WideKernel *> kernels = runnable_wide_kernels();
    for (const WideKernel *w : kernels)
        if (std::string(w->name) == k.name)
            return *w;
    return *kernels.back();
}

bool wide_euklid(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b, const EuklidStep &step) {
    return wide_kernel_for(current_kernel()).euklid(x, a, b, step);
}

} // namespace polygcd

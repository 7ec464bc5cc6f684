// Arithmetic on one multi-word residue at a time, in the layouts of
// limbs (kernels/multiword/rows.h): what the Euclidean loop does a few times
// per division (quotients, inverses, conversions), and what the portable
// kernel's rows are made of. Each layout is a type Limbs<L> for L limbs:
//   bits, limb_major      the layout
//   words                 64-bit words a residue takes
//   mul(out, x, y, m)     x y / R mod p, in [0, p)
//   sub(r, c, p)          r - c mod p, for r, c in [0, p)
//   to_words, from_words  a residue to and from 64-bit words, low first
#pragma once

#include "kernels/unroll.h"
#include "multiword/layout.h"
#include "multiword/multiword.h"

#include <cstddef>
#include <cstdint>
#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace polygcd::limbs {

__extension__ typedef unsigned __int128 u128;
using u64 = std::uint64_t;

// A modulus of L limbs, copied into fixed arrays for the loop's registers.
template <int L> struct Modulus {
    u64 p[L];
    u64 neg_inv; // -p^-1 mod 2^(limb bits)
    u64 r3[L];   // R^3 mod p
    // p in 64-bit words, low first, and -p^-1 mod 2^64: for the products of
    // limb-major residues taken on words (LimbMajor::mul).
    u64 p_words[L];
    u64 neg_inv_word;
};

// --- 64-bit limbs, coefficient-major ---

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

// out = (x1 y1 + x0 y0) / R mod p, with Terms = 1 only x1 y1; returned, the
// limb above out. Montgomery's reduction interleaved with the products column
// by column (product scanning), so that carries stay in registers; one
// reduction for both products, exact as x1 y1 + x0 y0 < 2p^2 < 2R p. The
// result lies below 2p, and fits out, for p < R / 2; for p of all 64N bits
// (P-256, a 1024-bit prime) below 3p, with up to 2 in the limb returned
// (below 2p, up to 1, with one term).
// With Steps < N, the reduction takes only Steps words: out, of 2N - Steps
// words, is (x1 y1 + x0 y0 + q p) / 2^(64 Steps) for the q that makes it whole.
template <int N, int Terms, int Steps = N>
inline u64 mont_product(u64 *out, const u64 *x1, const u64 *y1, const u64 *x0, const u64 *y0,
                        const u64 *p, u64 neg_inv) {
    u64 q[Steps];
    Column c;
    POLYGCD_UNROLL
    for (int k = 0; k < Steps; ++k) {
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
    for (int k = Steps; k < 2 * N; ++k) {
        POLYGCD_UNROLL
        for (int i = k - N + 1 > 0 ? k - N + 1 : 0; i < N && i <= k; ++i) {
            c.add(x1[i], y1[k - i]);
            if (Terms == 2)
                c.add(x0[i], y0[k - i]);
            if (i < Steps)
                c.add(q[i], p[k - i]);
        }
        out[k - Steps] = c.shift();
    }
    return c.low;
}

// Column k's terms x1[i] y1[k - i] (+ x0[i] y0[k - i]) and q[i] p[k - i] of
// mont_product_pair's two residues, into a and b. Inlined always, as a lambda
// that GCC did not inline measured 2.3 times slower.
template <int N, int Terms>
__attribute__((always_inline)) inline void
pair_terms(Column &a, Column &b, int i, int k, const u64 *x1, const u64 *y1, const u64 *x0,
           const u64 *y0, const u64 *qa, const u64 *qb, const u64 *p) {
    const u64 u = x1[i], w = p[k - i];
    a.add(u, y1[k - i]);
    b.add(u, y1[N + k - i]);
    if constexpr (Terms == 2) {
        const u64 v = x0[i];
        a.add(v, y0[k - i]);
        b.add(v, y0[N + k - i]);
    }
    a.add(qa[i], w);
    b.add(qb[i], w);
}

// mont_product on two residues at once, the second y1 and y0 at N limbs from
// the first (coefficient-major rows): out[0, N) and out[N, 2N), and in top
// the limb above each. The two sums' chains of additions are independent,
// so they run side by side, and x's and p's limbs serve both. Inlined
// always: GCC would call it, and the rows' sums would go through memory.
template <int N, int Terms>
__attribute__((always_inline)) inline void
mont_product_pair(u64 *out, u64 *top, const u64 *x1, const u64 *y1, const u64 *x0, const u64 *y0,
                  const u64 *p, u64 neg_inv) {
    u64 qa[N], qb[N];
    Column a, b;
    POLYGCD_UNROLL
    for (int k = 0; k < N; ++k) {
        POLYGCD_UNROLL
        for (int i = 0; i < k; ++i) {
            pair_terms<N, Terms>(a, b, i, k, x1, y1, x0, y0, qa, qb, p);
        }
        a.add(x1[k], y1[0]);
        b.add(x1[k], y1[N]);
        if constexpr (Terms == 2) {
            a.add(x0[k], y0[0]);
            b.add(x0[k], y0[N]);
        }
        qa[k] = a.low * neg_inv;
        qb[k] = b.low * neg_inv;
        a.add(qa[k], p[0]);
        b.add(qb[k], p[0]);
        a.shift(); // 0
        b.shift();
    }
    POLYGCD_UNROLL
    for (int k = N; k < 2 * N; ++k) {
        POLYGCD_UNROLL
        for (int i = k - N + 1; i < N; ++i) {
            pair_terms<N, Terms>(a, b, i, k, x1, y1, x0, y0, qa, qb, p);
        }
        out[k - N] = a.shift();
        out[k] = b.shift();
    }
    top[0] = a.low;
    top[1] = b.low;
}

// Whether p, of N limbs, takes all their bits: there a sum of two products
// reduces to below 3p, past N limbs (mont_product).
template <int N> inline bool full_width(const u64 *p) { return p[N - 1] >> 63 != 0; }

// r = r - (c + top 2^(64N)) mod p, for r in [0, p) and c + top 2^(64N) below
// 2p, top 0 (Wide false), or below 3p (Wide): r - c lies in (-2p, p) or
// (-3p, p), and p is added while it is below 0. The corrections are
// branch-free: on random residues a branch would be mispredicted half the
// time.
template <int N, bool Wide = false>
inline void sub_mod_sum(u64 *r, const u64 *c, u64 top, const u64 *p) {
    u64 d[N];
    POLYGCD_UNROLL
    for (int i = 0; i < N; ++i)
        d[i] = r[i];
    const u64 below = sub_limbs<N>(d, c);
    if constexpr (Wide) {
        // The limb above d, 0 or negative: -(below + top) >= -3.
        u64 high = 0 - below - top;
        POLYGCD_UNROLL
        for (int k = 0; k < 3; ++k)
            high += add_limbs<N>(d, p, 0 - (high >> 63));
    } else {
        const u64 back = add_limbs<N>(d, p, 0 - below);
        add_limbs<N>(d, p, 0 - (below & (back ^ 1)));
    }
    POLYGCD_UNROLL
    for (int i = 0; i < N; ++i)
        r[i] = d[i];
}

template <int L> struct Limbs64 {
    static constexpr int limbs = L, bits = 64, words = L;
    static constexpr bool limb_major = false;

    static void mul(u64 *out, const u64 *x, const u64 *y, const Modulus<L> &m) {
        u64 c[L], t[L];
        const u64 top = mont_product<L, 1>(c, x, y, nullptr, nullptr, m.p, m.neg_inv);
        POLYGCD_UNROLL
        for (int i = 0; i < L; ++i)
            t[i] = c[i];
        // c - p, unless that borrows from c's own limbs: c + top 2^(64L) < 2p.
        const u64 keep = 0 - (sub_limbs<L>(t, m.p) & (top ^ 1));
        POLYGCD_UNROLL
        for (int i = 0; i < L; ++i)
            out[i] = (c[i] & keep) | (t[i] & ~keep);
    }

    static void sub(u64 *r, const u64 *c, const u64 *p) {
        const u64 borrow = sub_limbs<L>(r, c);
        add_limbs<L>(r, p, 0 - borrow);
    }

    static void to_words(u64 *w, const u64 *x) {
        for (int i = 0; i < L; ++i)
            w[i] = x[i];
    }
    static void from_words(u64 *x, const u64 *w) { to_words(x, w); }
};

// --- Limbs of Bits < 64 bits, limb-major ---

// Limbs of 52 bits are IFMA's; of 46 bits, the AVX2 kernel's, whose sums of
// products of them are exact in doubles.
template <int Bits, int L> struct LimbMajor {
    static constexpr int limbs = L, bits = Bits, words = (Bits * L + 63) / 64;
    static constexpr bool limb_major = true;
    static constexpr u64 mask = (u64{1} << Bits) - 1;

    // The loop's few products per division. Up to 9 limbs, operand by
    // operand, loops GCC unrolls whole; from 10 up, that keeps the sums in
    // memory, and column by column (product scanning, Montgomery's reduction
    // interleaved, each column in two sums for two chains of additions); from
    // 12 limbs of 46 bits on 64-bit words, with about half the products. Each
    // measured faster there, and limbs of 52 bits on words did not
    // (bench/HISTORY.md, section 20).
    static void mul(u64 *out, const u64 *x, const u64 *y, const Modulus<L> &m) {
        u64 c[L + 1];
        if constexpr (L < 10)
            unreduced_by_operand(c, x, y, m);
        else if constexpr (Bits == 46 && L >= 12)
            unreduced_by_words(c, x, y, m);
        else
            unreduced_by_column(c, x, y, m);
        // Subtract p once if the value reached it.
        u64 d[L];
        std::int64_t borrow = 0;
        for (int i = 0; i < L; ++i) {
            const std::int64_t v =
                static_cast<std::int64_t>(c[i]) - static_cast<std::int64_t>(m.p[i]) + borrow;
            d[i] = static_cast<u64>(v) & mask;
            borrow = v >> Bits;
        }
        const bool below = c[L] == 0 && borrow < 0;
        for (int i = 0; i < L; ++i)
            out[i] = below ? c[i] : d[i];
    }

    // c = x y / R, limbs in [0, 2^Bits) and c[L] above them, c < 2p.
    static void unreduced_by_operand(u64 *c, const u64 *x, const u64 *y, const Modulus<L> &m) {
        u128 t[2 * L + 1] = {};
        for (int i = 0; i < L; ++i)
            for (int j = 0; j < L; ++j)
                t[i + j] += static_cast<u128>(x[i]) * y[j];
        for (int k = 0; k < L; ++k) {
            const u64 q = (static_cast<u64>(t[k]) * m.neg_inv) & mask;
            for (int i = 0; i < L; ++i)
                t[k + i] += static_cast<u128>(q) * m.p[i];
            t[k + 1] += t[k] >> Bits; // the low bits of t[k] are now 0
        }
        u128 carry = 0;
        for (int i = 0; i < L; ++i) {
            carry += t[L + i];
            c[i] = static_cast<u64>(carry) & mask;
            carry >>= Bits;
        }
        c[L] = static_cast<u64>(carry);
    }

    // The same, column k of the product and of the reduction's multiple q p
    // at a time: a column takes at most 2 L products of limbs, below
    // 2 L 2^(2 Bits) < 2^110, and what comes up from below.
    static void unreduced_by_column(u64 *c, const u64 *x, const u64 *y, const Modulus<L> &m) {
        u64 q[L];
        u128 column = 0;
        for (int k = 0; k < L; ++k) {
            u128 even = 0, odd = 0;
            int i = 0;
            for (; i < k; i += 2) {
                even += static_cast<u128>(x[i]) * y[k - i];
                odd += static_cast<u128>(x[i + 1]) * y[k - i - 1];
            }
            if (i == k)
                even += static_cast<u128>(x[k]) * y[0];
            for (i = 0; i + 1 < k; i += 2) {
                even += static_cast<u128>(q[i]) * m.p[k - i];
                odd += static_cast<u128>(q[i + 1]) * m.p[k - i - 1];
            }
            if (i < k)
                even += static_cast<u128>(q[i]) * m.p[k - i];
            column += even + odd;
            q[k] = (static_cast<u64>(column) * m.neg_inv) & mask;
            column += static_cast<u128>(q[k]) * m.p[0];
            column >>= Bits; // its low bits are now 0
        }
        for (int k = L; k < 2 * L - 1; ++k) {
            u128 even = 0, odd = 0;
            for (int i = k - L + 1; i < L; ++i) {
                even += static_cast<u128>(x[i]) * y[k - i];
                odd += static_cast<u128>(q[i]) * m.p[k - i];
            }
            column += even + odd;
            c[k - L] = static_cast<u64>(column) & mask;
            column >>= Bits;
        }
        c[L - 1] = static_cast<u64>(column) & mask;
        c[L] = static_cast<u64>(column >> Bits);
    }

    // The same on 64-bit words: R = 2^(Bits L) is 2^(64 (words - 1)) times
    // 2^last, so the reduction takes words - 1 whole words, then last bits.
    static void unreduced_by_words(u64 *c, const u64 *x, const u64 *y, const Modulus<L> &m) {
        constexpr int last = Bits * L - 64 * (words - 1); // in (0, 64]
        u64 xw[words], yw[words], t[words + 1];
        to_words(xw, x);
        to_words(yw, y);
        mont_product<words, 1, words - 1>(t, xw, yw, nullptr, nullptr, m.p_words, m.neg_inv_word);
        u64 q = t[0] * m.neg_inv_word;
        if constexpr (last < 64)
            q &= (u64{1} << last) - 1;
        u128 carry = 0;
        for (int i = 0; i < words; ++i) {
            carry += static_cast<u128>(q) * m.p_words[i] + t[i];
            t[i] = static_cast<u64>(carry);
            carry >>= 64;
        }
        t[words] += static_cast<u64>(carry);
        // t / 2^last < 2p < 2^(Bits L): L limbs, nothing above them.
        u64 w[words];
        for (int i = 0; i < words; ++i)
            w[i] = last == 64 ? t[i + 1] : (t[i] >> (last % 64)) | (t[i + 1] << ((64 - last) % 64));
        from_words(c, w);
        c[L] = 0;
    }

    static void sub(u64 *r, const u64 *c, const u64 *p) {
        std::int64_t borrow = 0;
        for (int i = 0; i < L; ++i) {
            const std::int64_t v =
                static_cast<std::int64_t>(r[i]) - static_cast<std::int64_t>(c[i]) + borrow;
            r[i] = static_cast<u64>(v) & mask;
            borrow = v >> Bits;
        }
        if (borrow < 0) {
            u64 carry = 0;
            for (int i = 0; i < L; ++i) {
                const u64 v = r[i] + p[i] + carry;
                r[i] = v & mask;
                carry = v >> Bits;
            }
        }
    }

    static void to_words(u64 *w, const u64 *x) {
        for (int i = 0; i < words; ++i)
            w[i] = 0;
        for (int i = 0; i < L; ++i) {
            const int bit = Bits * i, word = bit / 64, shift = bit % 64;
            w[word] |= x[i] << shift;
            if (shift > 64 - Bits && word + 1 < words)
                w[word + 1] |= x[i] >> (64 - shift);
        }
    }

    static void from_words(u64 *x, const u64 *w) {
        for (int i = 0; i < L; ++i) {
            const int bit = Bits * i, word = bit / 64, shift = bit % 64;
            u64 v = w[word] >> shift;
            if (shift > 64 - Bits && word + 1 < words)
                v |= w[word + 1] << (64 - shift);
            x[i] = v & mask;
        }
    }
};

template <int L> using Limbs52 = LimbMajor<52, L>;
template <int L> using Limbs46 = LimbMajor<46, L>;

// --- Where a coefficient's limbs are ---

// Limb j of coefficient i is at base[i * coefficient_step + j * limb_step].
template <class Limbs> std::size_t coefficient_step() {
    return Limbs::limb_major ? 1 : Limbs::limbs;
}
template <class Limbs> std::size_t limb_step(std::size_t stride) {
    return Limbs::limb_major ? stride : 1;
}

// --- From a limb count known at run time to one known at compile time ---

// f(Limbs<L>{}) for L = limbs, Min <= limbs <= Max.
template <template <int> class Limbs, int L, int Max, class F> auto with_limbs(int limbs, F &&f) {
    if constexpr (L == Max) {
        return f(Limbs<L>{});
    } else {
        if (limbs == L)
            return f(Limbs<L>{});
        return with_limbs<Limbs, L + 1, Max>(limbs, f);
    }
}

// The limb counts each layout serves: L limbs of 52 or 46 bits hold p <
// 2^(bits L - 1), so that a sum of two products of residues stays below R p,
// as one Montgomery reduction of it needs; L limbs of 64 bits hold p <
// 2^(64 L), as their rows take the one extra limb a sum may reach
// (mont_product); from 2^63 up to the widest multi-word modulus, so one
// limb of 64 bits for p below 2^64, two or more of 52 or 46.
constexpr int min_limbs64 = 1, min_limbs = 2;
constexpr int max_limbs64 = 17, max_limbs52 = 21, max_limbs46 = 24;

// f(Limbs<L>{}) for the layout's Limbs and L = limbs.
template <class F> auto with_layout(LimbLayout layout, int limbs, F &&f) {
    if (layout == LimbLayout::bits52)
        return with_limbs<Limbs52, min_limbs, max_limbs52>(limbs, f);
    if (layout == LimbLayout::bits46)
        return with_limbs<Limbs46, min_limbs, max_limbs46>(limbs, f);
    return with_limbs<Limbs64, min_limbs64, max_limbs64>(limbs, f);
}

// m in the fixed arrays of L limbs.
template <int L> Modulus<L> fixed_modulus(const MultiwordModulus &m) {
    Modulus<L> fixed{};
    for (int i = 0; i < L; ++i) {
        fixed.p[i] = m.p_limbs[static_cast<std::size_t>(i)];
        fixed.r3[i] = m.r3[static_cast<std::size_t>(i)];
    }
    fixed.neg_inv = m.neg_inv;
    NTL::BytesFromZZ(reinterpret_cast<unsigned char *>(fixed.p_words), m.p, 8L * L);
    fixed.neg_inv_word = negated_inverse(fixed.p_words[0]);
    return fixed;
}

} // namespace polygcd::limbs

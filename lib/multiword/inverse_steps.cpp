#include "multiword/inverse_steps.h"
#include "multiword/multiword.h"

#include <type_traits>

namespace polygcd {

namespace {

__extension__ typedef __int128 i128;
using u64 = std::uint64_t;
using i64 = std::int64_t;

constexpr u64 m62 = (u64{1} << 62) - 1;

// x of the given 64-bit words as n limbs of 62 bits, nonnegative.
void to_limbs62(i64 *out, const u64 *x, int words, int n) {
    for (int i = 0; i < n; ++i) {
        const int bit = 62 * i, word = bit / 64, shift = bit % 64;
        u64 v = word < words ? x[word] >> shift : 0;
        if (shift > 2 && word + 1 < words)
            v |= x[word + 1] << (64 - shift);
        out[i] = static_cast<i64>(v & m62);
    }
}

// x, of n limbs in [0, 2^62) and so nonnegative, as 64-bit words.
void to_words(u64 *out, const i64 *x, int n, int words) {
    for (int w = 0; w < words; ++w)
        out[w] = 0;
    for (int i = 0; i < n; ++i) {
        const int bit = 62 * i, word = bit / 64, shift = bit % 64;
        const u64 v = static_cast<u64>(x[i]);
        if (word < words)
            out[word] |= v << shift;
        if (shift > 2 && word + 1 < words)
            out[word + 1] |= v >> (64 - shift);
    }
}

// Carries of x moved up, so that every limb but the top one, which keeps
// the sign, lies in [0, 2^62).
void carry(i64 *x, int n) {
    for (int i = 0; i + 1 < n; ++i) {
        x[i + 1] += x[i] >> 62;
        x[i] = static_cast<i64>(static_cast<u64>(x[i]) & m62);
    }
}

bool negative(const i64 *x, int n) { return x[n - 1] < 0; }

// x += sign p, sign = 1 or -1, carried.
void add_p(i64 *x, const InverseModulus &m, i64 sign) {
    for (int i = 0; i < m.limbs; ++i)
        x[i] += sign * m.p[i];
    carry(x, m.limbs);
}

// The steps' matrix, times 2^62: after a batch, 2^62 (f, g) is
// (u f + v g, q f + r g) of the numbers before it.
struct Matrix {
    i64 u, v, q, r;
};

// 62 division steps of (eta, f, g) on the lowest 62 bits of f and g, which
// decide them; returns eta after them. Runs of steps that only halve g, or
// add f to it and halve, are taken at once: trailing zeros of g by one
// shift, and a multiple of f that clears up to 6 of g's low bits by one
// product.
i64 divsteps62(i64 eta, u64 f, u64 g, Matrix &t) {
    u64 u = 1, v = 0, q = 0, r = 1;
    int left = 62;
    for (;;) {
        // At most left zeros; the bit above g's ends the count.
        const int zeros = __builtin_ctzll(g | (~u64{0} << left));
        g >>= zeros;
        u <<= zeros;
        v <<= zeros;
        eta -= zeros;
        left -= zeros;
        if (left == 0)
            break;
        // g is odd. With eta < 0 the step swaps f and g (negating one).
        u64 w = 0;
        int limit = 0;
        if (eta < 0) {
            eta = -eta;
            const u64 x = f, y = u, z = v;
            f = g;
            g = 0 - x;
            u = q;
            q = 0 - y;
            v = r;
            r = 0 - z;
            // As many bits as the next eta + 1 steps allow, at most 6:
            // f (f^2 - 2) is -f^-1 mod 2^6 for odd f, so w = -g f^-1.
            limit = static_cast<int>(eta) + 1 > left ? left : static_cast<int>(eta) + 1;
            const u64 mask = (~u64{0} >> (64 - limit)) & 63;
            w = (f * g * (f * f - 2)) & mask;
        } else {
            // At most 4 bits: f + ((f + 1) & 4) * 2 is f^-1 mod 2^4.
            limit = static_cast<int>(eta) + 1 > left ? left : static_cast<int>(eta) + 1;
            const u64 mask = (~u64{0} >> (64 - limit)) & 15;
            w = f + (((f + 1) & 4) << 1);
            w = (0 - w * g) & mask;
        }
        g += f * w;
        q += u * w;
        r += v * w;
    }
    t = {static_cast<i64>(u), static_cast<i64>(v), static_cast<i64>(q), static_cast<i64>(r)};
    return eta;
}

// (d, e) = (u d + v e, q d + r e) / 2^62 mod p, for d and e in (-2p, p),
// which they stay in: a multiple of p makes each sum divisible by 2^62, and
// p is added where d or e is negative. |u| + |v| and |q| + |r| are at most
// 2^62, so no sum leaves 128 bits.
template <int n> void update_de_of(i64 *d, i64 *e, const Matrix &t, const InverseModulus &m) {
    const i64 sd = d[n - 1] >> 63, se = e[n - 1] >> 63;
    i64 md = (t.u & sd) + (t.v & se), me = (t.q & sd) + (t.r & se);
    i128 cd = static_cast<i128>(t.u) * d[0] + static_cast<i128>(t.v) * e[0];
    i128 ce = static_cast<i128>(t.q) * d[0] + static_cast<i128>(t.r) * e[0];
    md -= static_cast<i64>((m.p_inv62 * static_cast<u64>(cd) + static_cast<u64>(md)) & m62);
    me -= static_cast<i64>((m.p_inv62 * static_cast<u64>(ce) + static_cast<u64>(me)) & m62);
    cd += static_cast<i128>(m.p[0]) * md;
    ce += static_cast<i128>(m.p[0]) * me;
    cd >>= 62;
    ce >>= 62;
    for (int i = 1; i < n; ++i) {
        cd += static_cast<i128>(t.u) * d[i] + static_cast<i128>(t.v) * e[i] +
              static_cast<i128>(m.p[i]) * md;
        ce += static_cast<i128>(t.q) * d[i] + static_cast<i128>(t.r) * e[i] +
              static_cast<i128>(m.p[i]) * me;
        d[i - 1] = static_cast<i64>(static_cast<u64>(cd) & m62);
        e[i - 1] = static_cast<i64>(static_cast<u64>(ce) & m62);
        cd >>= 62;
        ce >>= 62;
    }
    d[n - 1] = static_cast<i64>(cd);
    e[n - 1] = static_cast<i64>(ce);
}

// (f, g) = (u f + v g, q f + r g) / 2^62 on their first n limbs, exact.
template <int n> void update_fg_of(i64 *f, i64 *g, const Matrix &t) {
    i128 cf = static_cast<i128>(t.u) * f[0] + static_cast<i128>(t.v) * g[0];
    i128 cg = static_cast<i128>(t.q) * f[0] + static_cast<i128>(t.r) * g[0];
    cf >>= 62;
    cg >>= 62;
    for (int i = 1; i < n; ++i) {
        cf += static_cast<i128>(t.u) * f[i] + static_cast<i128>(t.v) * g[i];
        cg += static_cast<i128>(t.q) * f[i] + static_cast<i128>(t.r) * g[i];
        f[i - 1] = static_cast<i64>(static_cast<u64>(cf) & m62);
        g[i - 1] = static_cast<i64>(static_cast<u64>(cg) & m62);
        cf >>= 62;
        cg >>= 62;
    }
    f[n - 1] = static_cast<i64>(cf);
    g[n - 1] = static_cast<i64>(cg);
}

// f(std::integral_constant<int, n>{}) for 1 <= n <= max_inverse_limbs: the
// updates with their limb count fixed, so that their loops are unrolled.
template <int N = 1, class F> void with_count(int n, F &&f) {
    if constexpr (N < max_inverse_limbs) {
        if (n != N)
            return with_count<N + 1>(n, f);
    }
    f(std::integral_constant<int, N>{});
}

void update_de(i64 *d, i64 *e, const Matrix &t, const InverseModulus &m) {
    with_count(m.limbs, [&](auto n) { update_de_of<n>(d, e, t, m); });
}

void update_fg(i64 *f, i64 *g, int n, const Matrix &t) {
    with_count(n, [&](auto count) { update_fg_of<count>(f, g, t); });
}

bool is_zero(const i64 *x, int n) {
    i64 any = 0;
    for (int i = 0; i < n; ++i)
        any |= x[i];
    return any == 0;
}

// 1 or -1 where x is, otherwise 0.
int unit_sign(const i64 *x, int n) {
    if (x[0] == 1 && is_zero(x + 1, n - 1))
        return 1;
    if (n == 1)
        return x[0] == -1 ? -1 : 0;
    for (int i = 0; i + 1 < n; ++i)
        if (static_cast<u64>(x[i]) != m62)
            return 0;
    return x[n - 1] == -1 ? -1 : 0;
}

} // namespace

InverseModulus inverse_modulus(const u64 *p, int words, const u64 *scale) {
    InverseModulus m;
    m.words = words;
    // p < 2^(64 words); d and e need two bits above it and a sign.
    int top = words;
    while (top > 1 && p[top - 1] == 0)
        --top;
    const int bits = 64 * top - __builtin_clzll(p[top - 1]);
    m.limbs = (bits + 2) / 62 + 1;
    to_limbs62(m.p, p, words, m.limbs);
    m.p_inv62 = (0 - negated_inverse(p[0])) & m62;
    if (scale != nullptr)
        to_limbs62(m.scale, scale, words, m.limbs);
    else
        m.scale[0] = 1;
    return m;
}

MultiwordInverseSteps inverse_steps(const u64 *x, const InverseModulus &m) {
    MultiwordInverseSteps s;
    s.length = m.limbs;
    for (int i = 0; i < m.limbs; ++i) {
        s.f[i] = m.p[i];
        s.d[i] = 0;
        s.e[i] = m.scale[i];
    }
    to_limbs62(s.g, x, m.words, m.limbs);
    return s;
}

void take_inverse_step(MultiwordInverseSteps &s, const InverseModulus &m) {
    if (s.done)
        return;
    Matrix t{s.u, s.v, s.q, s.r};
    switch (s.part) {
    case 0:
        s.eta = divsteps62(s.eta, static_cast<u64>(s.f[0]), static_cast<u64>(s.g[0]), t);
        s.u = t.u;
        s.v = t.v;
        s.q = t.q;
        s.r = t.r;
        s.part = 1;
        return;
    case 1:
        update_de(s.d, s.e, t, m);
        s.part = 2;
        return;
    default:
        break;
    }
    update_fg(s.f, s.g, s.length, t);
    s.part = 0;
    if (is_zero(s.g, s.length)) {
        s.done = true;
        return;
    }
    // Where the top limbs of both are only sign, the one below takes it.
    const int n = s.length;
    const i64 fn = s.f[n - 1], gn = s.g[n - 1];
    if (n >= 2 && (fn ^ (fn >> 63)) == 0 && (gn ^ (gn >> 63)) == 0) {
        s.f[n - 2] = static_cast<i64>(static_cast<u64>(s.f[n - 2]) | static_cast<u64>(fn) << 62);
        s.g[n - 2] = static_cast<i64>(static_cast<u64>(s.g[n - 2]) | static_cast<u64>(gn) << 62);
        --s.length;
    }
}

bool finish_inverse(u64 *out, MultiwordInverseSteps &s, const InverseModulus &m) {
    while (!s.done)
        take_inverse_step(s, m);
    // f = +-gcd(p, x), and d x = f scale.
    const int sign = unit_sign(s.f, s.length);
    if (sign == 0)
        return false;
    i64 *d = s.d;
    const int n = m.limbs;
    if (sign < 0) {
        for (int i = 0; i < n; ++i)
            d[i] = -d[i];
        carry(d, n);
    }
    // d lies in (-2p, 2p) now: into [0, p).
    while (negative(d, n))
        add_p(d, m, 1);
    for (;;) {
        add_p(d, m, -1);
        if (negative(d, n)) {
            add_p(d, m, 1);
            break;
        }
    }
    to_words(out, d, n, m.words);
    return true;
}

bool inverse(u64 *out, const u64 *x, const InverseModulus &m) {
    MultiwordInverseSteps s = inverse_steps(x, m);
    return finish_inverse(out, s, m);
}

} // namespace polygcd

#include "euklid/multiword_euklid.h"
#include "euklid/loop.h"
#include "euklid/wavefront.h"
#include "kernels/multiword/rows.h"
#include "multiword/limbs.h"

#include <NTL/ZZ_p.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace NTL;

namespace polygcd {

using namespace limbs;

namespace {

// Residues of the layout Limbs, whose limb count it fixes, for the
// Euclidean loop (euklid/loop.h).
template <class Limbs> struct Residues {
    static constexpr int L = Limbs::limbs;
    using Poly = MultiwordPoly;
    // The divisor's inverse, and the next one's where it was taken with it.
    struct Inverse {
        bool next_known = false;
        u64 inv[L], next[L];
    };
    // A division's quotient as the cofactors' updates take it: its terms
    // two coefficients at a time, as the division took them, each pair q1
    // x^(k+1) + q0 x^k, or one coefficient q1 x^k.
    struct Term {
        std::size_t k;
        bool pair;
        u64 q1[L], q0[L];
    };
    using Quotient = std::vector<Term>;

    const MultiwordKernel &k;
    const Modulus<L> m;
    const InverseModulus &inverses;
    Team *waves = nullptr; // a team to share the plain loop's divisions as a wavefront

    // Coefficient i: where its limbs start, and the step between them.
    static u64 *at(MultiwordPoly &x, std::size_t i) {
        return x.limbs.data() + i * coefficient_step<Limbs>();
    }
    static const u64 *at(const MultiwordPoly &x, std::size_t i) {
        return x.limbs.data() + i * coefficient_step<Limbs>();
    }

    static void get(u64 *c, const MultiwordPoly &x, std::size_t i) {
        const u64 *first = at(x, i);
        for (int j = 0; j < L; ++j)
            c[j] = first[static_cast<std::size_t>(j) * limb_step<Limbs>(x.stride)];
    }

    static void put(MultiwordPoly &x, std::size_t i, const u64 *c) {
        u64 *first = at(x, i);
        for (int j = 0; j < L; ++j)
            first[static_cast<std::size_t>(j) * limb_step<Limbs>(x.stride)] = c[j];
    }

    static bool is_zero(const u64 *c) {
        u64 any = 0;
        for (int j = 0; j < L; ++j)
            any |= c[j];
        return any == 0;
    }

    static void normalize(MultiwordPoly &x) {
        for (; x.size > 0; --x.size) {
            u64 c[L];
            get(c, x, x.size - 1);
            if (!is_zero(c))
                break;
        }
    }

    // x^-1 mod p as a Montgomery residue (x^-1 R for the x that x_mont = x R
    // stands for), or false when x shares a factor with p. Up to 5 limbs of
    // 62 bits (p below 2^308) by division steps, whose scale R^2 gives
    // (x R)^-1 R^2 = x^-1 R at once; they measured faster than GMP's there,
    // and not above (bench/HISTORY.md, section 18). GMP's inverse_words gives (x R)^-1,
    // and gcd(x R, p) = gcd(x, p) because p is odd; then (x R)^-1 R^3 / R.
    bool inverse(u64 *out, const u64 *x_mont) const {
        constexpr int W = Limbs::words;
        static_assert(W <= max_inverse_words, "inverse_words takes the widest residue");
        u64 x[W], p[W], inv[W], inv_limbs[L];
        Limbs::to_words(x, x_mont);
        if (inverses.limbs <= 5) {
            if (!polygcd::inverse(inv, x, inverses))
                return false;
            Limbs::from_words(out, inv);
            return true;
        }
        Limbs::to_words(p, m.p);
        if (!inverse_words(inv, x, p, W))
            return false;
        Limbs::from_words(inv_limbs, inv);
        Limbs::mul(out, inv_limbs, m.r3, m);
        return true;
    }

    // Inverses are taken two at a time: the divisor's and, for a division of
    // quotient degree 1, the next one's, from one inverse (Montgomery's
    // trick) and eleven products, which take less time than an inverse
    // (bench/HISTORY.md, section 20). With a = alpha x^(m + 1) + a1 x^m + a2 x^(m - 1) +
    // ... and b = beta x^m + b1 x^(m - 1) + b2 x^(m - 2) + ..., the
    // remainder's coefficient of degree m - 1 is r = a2 - q1 b2 - q0 b1,
    // q1 = alpha / beta, q0 = (a1 - q1 b1) / beta, so
    //   gamma = beta^2 r = beta (beta a2 - alpha b2) - (beta a1 - alpha b1) b1,
    // and with w = (beta gamma)^-1, beta^-1 = gamma w and r^-1 = beta^2 beta w.
    // Returns false where the quotient's degree is not 1 or m < 2, or where
    // beta gamma has no inverse (so where r is 0): the caller then takes
    // beta's inverse alone. Taken alongside the division before, in division steps between
    // pieces of its rows, the inverse measured slower (section 20 too).
    bool paired_inverses(u64 *inv, u64 *inv_next, const MultiwordPoly &a,
                         const MultiwordPoly &b) const {
        return a.size == b.size + 1 && b.size >= 3 &&
               paired_inverses(inv, inv_next, a, b, b.size - 1);
    }
    // The same for a of degree deg_b + 1 and b of degree deg_b >= 2, whatever
    // their sizes say (a wavefront's rows keep theirs).
    bool paired_inverses(u64 *inv, u64 *inv_next, const MultiwordPoly &a, const MultiwordPoly &b,
                         std::size_t deg_b) const {
        u64 alpha[L], beta[L], x[L], y[L], d1[L], d2[L], gamma[L], w[L];
        get(alpha, a, deg_b + 1);
        get(beta, b, deg_b);
        const auto difference = [&](u64 *out, std::size_t i) { // beta a[i] - alpha b[i - 1]
            get(x, a, i);
            Limbs::mul(out, beta, x, m);
            get(y, b, i - 1);
            Limbs::mul(y, alpha, y, m);
            Limbs::sub(out, y, m.p);
        };
        difference(d1, deg_b - 1);
        difference(d2, deg_b);
        get(x, b, deg_b - 1);
        Limbs::mul(gamma, beta, d1, m);
        Limbs::mul(d2, d2, x, m);
        Limbs::sub(gamma, d2, m.p);
        Limbs::mul(x, beta, gamma, m);
        if (!inverse(w, x))
            return false;
        Limbs::mul(inv, gamma, w, m);
        Limbs::mul(x, beta, beta, m);
        Limbs::mul(y, beta, w, m);
        Limbs::mul(inv_next, x, y, m);
        return true;
    }

    // r[i] -= q1 b[i] + q0 b[i + 1] for i < count, r at row first of a, i
    // from b's coefficient first: the rows of a two-term pass.
    void submul2(MultiwordPoly &a, std::size_t first, const MultiwordPoly &b, std::size_t from,
                 std::size_t count, const u64 *q1, const u64 *q0) const {
        k.submul2[L](at(a, first), a.stride, at(b, from), at(b, from + 1), b.stride, count, q1, q0,
                     m.p, m.neg_inv);
    }

    // a = a mod b in place, for deg a >= deg b >= 0, given inv the Montgomery
    // inverse of b's leading coefficient. The quotient is taken from the top
    // two coefficients at a time, each pair in one pass over the row
    // (submul2); on random inputs the quotient has degree 1, so that is one
    // pass per division. The quotient's terms go to quotient where it is not
    // null and the remainder is not 0 (where b is a constant, it is).
    void remainder(MultiwordPoly &a, const MultiwordPoly &b, const u64 *inv,
                   Quotient *quotient) const {
        const std::size_t deg_b = b.size - 1;
        if (deg_b == 0) {
            a.size = 0;
            return;
        }
        const MultiwordRow submul = k.submul[L];
        std::size_t n = a.size - 1; // the top coefficient still to clear
        u64 q1[L], q0[L], top[L], t[L];
        for (;;) {
            get(top, a, n);
            Limbs::mul(q1, top, inv, m);
            if (n > deg_b) {
                // x^(n - deg b) and x^(n - 1 - deg b) at once.
                u64 following[L];
                get(following, a, n - 1);
                get(t, b, deg_b - 1);
                Limbs::mul(t, t, q1, m);
                Limbs::sub(following, t, m.p);
                Limbs::mul(q0, following, inv, m);
                // Rows n - deg b .. n - 2 take both terms; row n - 1 - deg b
                // only q0 b[0], here rather than as a kernel's row of one,
                // which measured slower (bench/HISTORY.md, section 20).
                submul2(a, n - deg_b, b, 0, deg_b - 1, q1, q0);
                u64 last[L];
                get(last, a, n - 1 - deg_b);
                get(t, b, 0);
                Limbs::mul(t, q0, t, m);
                Limbs::sub(last, t, m.p);
                put(a, n - 1 - deg_b, last);
                if (quotient != nullptr)
                    quotient->push_back(pair_term(n - 1 - deg_b, q1, q0));
                if (n < deg_b + 2)
                    break;
                n -= 2;
            } else {
                submul(at(a, 0), a.stride, at(b, 0), nullptr, b.stride, deg_b, q1, nullptr, m.p,
                       m.neg_inv);
                if (quotient != nullptr)
                    quotient->push_back(single_term(q1));
                break;
            }
        }
        a.size = deg_b;
        normalize(a);
    }

    // The divisions a wavefront shares (euklid/wavefront.h), as on words:
    // of quotient degree 1, with a leading coefficient of the remainder that
    // has an inverse. Step s divides x[s % 2], of degree m + 1, by x[(s + 1)
    // % 2], of degree m, in place. The inverses come two at a time, as the
    // loop takes them.
    struct Wave {
        struct Record {
            std::size_t end = 0; // m: the pass's columns are [1, m)
            u64 q1[L] = {}, q0[L] = {};
        };
        static constexpr std::size_t first = 1;
        // The top block's columns before the next record: those the
        // inverses read, which are taken after them.
        static constexpr std::size_t lead_columns = 32;
        // A lighter top block measured level at 2^127 - 1 (bench/HISTORY.md,
        // section 26).
        static constexpr std::size_t top_lift = 0;

        const Residues &r;
        MultiwordPoly *x[2];
        const EuklidStep &step;
        long first_degree;
        bool next_known = false; // the inverse of the last remainder's leading coefficient
        u64 next[L] = {};
        bool after_known = false; // and of the one after, taken with it
        u64 after[L] = {};

        // The quotient of a, of degree m + 1, by b, given inv the inverse of
        // b's leading coefficient.
        Record record(const MultiwordPoly &a, const MultiwordPoly &b, std::size_t m,
                      const u64 *inv) const {
            Record q;
            q.end = m;
            u64 top[L], t[L];
            get(top, a, m + 1);
            Limbs::mul(q.q1, top, inv, r.m);
            get(top, a, m);
            get(t, b, m - 1);
            Limbs::mul(t, t, q.q1, r.m);
            Limbs::sub(top, t, r.m.p);
            Limbs::mul(q.q0, top, inv, r.m);
            return q;
        }

        void pass(const Record &q, std::uint64_t s, std::size_t lo, std::size_t hi) const {
            MultiwordPoly &d = *x[s % 2];
            const MultiwordPoly &b = *x[(s + 1) % 2];
            r.submul2(d, lo, b, lo - 1, hi - lo, q.q1, q.q0);
            if (lo == first) {
                u64 last[L], t[L];
                get(last, d, 0);
                get(t, b, 0);
                Limbs::mul(t, q.q0, t, r.m);
                Limbs::sub(last, t, r.m.p);
                put(d, 0, last);
            }
        }

        // A block's strip of columns, off the rows.
        struct Columns {
            MultiwordPoly x[2];
        };
        static Columns columns(std::size_t n) { return {{zero(n), zero(n)}}; }
        static void copy(MultiwordPoly &to, std::size_t at, const MultiwordPoly &from,
                         std::size_t lo, std::size_t n) {
            u64 c[L];
            for (std::size_t i = 0; i < n; ++i) {
                get(c, from, lo + i);
                put(to, at + i, c);
            }
        }
        void save(Columns &to, std::size_t at, std::size_t lo, std::size_t n) const {
            for (int i = 0; i < 2; ++i)
                copy(to.x[i], at, *x[i], lo, n);
        }
        void restore(std::size_t lo, const Columns &from, std::size_t at, std::size_t n,
                     std::uint64_t s) const {
            copy(*x[s % 2], lo, from.x[s % 2], at, n);
        }
        void pass(Columns &c, const Record &q, std::uint64_t s, std::size_t lo,
                  std::size_t hi) const {
            r.submul2(c.x[s % 2], lo, c.x[(s + 1) % 2], lo - 1, hi - lo, q.q1, q.q0);
        }

        bool top(const Record &q, std::uint64_t s, std::size_t lo, Record &following) {
            const std::size_t m = q.end;
            if (step)
                step(static_cast<long>(m), first_degree);
            MultiwordPoly &d = *x[s % 2];
            const MultiwordPoly &b = *x[(s + 1) % 2];
            r.submul2(d, lo, b, lo - 1, m - lo, q.q1, q.q0);
            u64 lead[L], inv[L];
            get(lead, d, m - 1);
            next_known = false;
            if (is_zero(lead))
                return false;
            if (after_known) {
                std::copy(after, after + L, inv);
                after_known = false;
            } else if (m >= 3 && r.paired_inverses(inv, after, b, d, m - 1)) {
                after_known = true;
            } else if (!r.inverse(inv, lead)) {
                return false;
            }
            std::copy(inv, inv + L, next);
            next_known = true;
            if (m < 3)
                return false;
            following = record(b, d, m - 1, inv);
            return true;
        }
    };

    // The divisions from here shared as a wavefront, while they are of its
    // kind and their rows long enough; a, b and the inverses as they would
    // be after the same divisions one by one.
    void run_ahead(MultiwordPoly &a, MultiwordPoly &b, Inverse &i, const EuklidStep &step,
                   long first_degree) const {
        if (waves == nullptr || b.size < 3 || a.size != b.size + 1)
            return;
        const std::size_t deg_b = b.size - 1, block_from = wavefront::shortest_block(*waves);
        const unsigned blocks =
            wavefront::blocks_for(Wave::first, deg_b, block_from, waves->size());
        if (blocks < 2 || !waves->own_backoff().share_next())
            return;
        Wave wave{*this, {&a, &b}, step, first_degree};
        u64 inv[L];
        if (i.next_known) {
            std::copy(i.next, i.next + L, inv);
        } else if (paired_inverses(inv, wave.after, a, b)) {
            wave.after_known = true;
        } else {
            u64 lead[L];
            get(lead, b, deg_b);
            if (!inverse(inv, lead))
                return; // the loop stops here as well
        }
        typename Wave::Record last;
        const std::uint64_t steps =
            run_wavefront(wave, *waves, blocks, block_from, wave.record(a, b, deg_b, inv), last);
        // Step s's remainder is in x[s % 2]: the last one is b's.
        if (steps % 2 == 1)
            std::swap(a, b);
        a.size = last.end + 1;
        b.size = last.end;
        normalize(b);
        i.next_known = wave.next_known;
        std::copy(wave.next, wave.next + L, i.next);
    }

    static long degree(const MultiwordPoly &x) { return deg(x); }
    // Converted in already, and out by the caller.
    void start(MultiwordPoly &, MultiwordPoly &) const {}
    void finish(MultiwordPoly &) const {}

    bool invert_lead(Inverse &i, const MultiwordPoly &a, const MultiwordPoly &b) const {
        if (i.next_known) {
            std::copy(i.next, i.next + L, i.inv);
            i.next_known = false;
            return true;
        }
        if (paired_inverses(i.inv, i.next, a, b)) {
            i.next_known = true;
            return true;
        }
        u64 lead[L];
        get(lead, b, b.size - 1);
        return inverse(i.inv, lead);
    }

    void remainder(MultiwordPoly &a, const MultiwordPoly &b, const Inverse &i, Quotient *q) const {
        if (q != nullptr)
            q->clear();
        remainder(a, b, i.inv, q);
    }

    static Term pair_term(std::size_t k, const u64 *q1, const u64 *q0) {
        Term t{k, true, {}, {}};
        std::copy(q1, q1 + L, t.q1);
        std::copy(q0, q0 + L, t.q0);
        return t;
    }
    static Term single_term(const u64 *q) {
        Term t{0, false, {}, {}};
        std::copy(q, q + L, t.q1);
        return t;
    }

    // Room for this many coefficients, all of them 0.
    static MultiwordPoly zero(std::size_t room) {
        MultiwordPoly x;
        x.stride = room;
        x.limbs.assign(room * L, 0);
        return x;
    }
    // 1 in Montgomery form, R mod p: R^3 taken out of the form twice.
    MultiwordPoly one(std::size_t room) const {
        MultiwordPoly x = zero(room);
        u64 plain_one[L] = {1}, r[L];
        Limbs::mul(r, m.r3, plain_one, m);
        Limbs::mul(r, r, plain_one, m);
        put(x, 0, r);
        x.size = 1;
        return x;
    }
    // x with room for size coefficients, those above its own 0.
    static void grow(MultiwordPoly &x, std::size_t size) {
        const std::size_t room = Limbs::limb_major ? x.stride : x.limbs.size() / L;
        if (size > room) {
            MultiwordPoly y = zero(size);
            u64 c[L];
            for (std::size_t i = 0; i < x.size; ++i) {
                get(c, x, i);
                put(y, i, c);
            }
            y.size = x.size;
            x = std::move(y);
        }
        const u64 none[L] = {};
        for (; x.size < size; ++x.size)
            put(x, x.size, none);
    }

    // u = u - q v, for q recorded by remainder: each term one pass over v,
    // by the kernel's rows as the division's terms, its two edge
    // coefficients here.
    void subtract_product(MultiwordPoly &u, const Quotient &q, const MultiwordPoly &v) const {
        if (v.size == 0 || q.empty())
            return;
        const std::size_t n = v.size;
        const Term &top = q.front();
        grow(u, std::max(u.size, top.k + (top.pair ? 1 : 0) + n));
        u64 c[L], t[L];
        const auto less = [&](std::size_t i, std::size_t j, const u64 *factor) {
            get(c, u, i);
            get(t, v, j);
            Limbs::mul(t, factor, t, m);
            Limbs::sub(c, t, m.p);
            put(u, i, c);
        };
        for (const Term &term : q) {
            if (term.pair) {
                k.submul2[L](at(u, term.k + 1), u.stride, at(v, 0), at(v, 1), v.stride, n - 1,
                             term.q1, term.q0, m.p, m.neg_inv);
                less(term.k, 0, term.q0);
                less(term.k + n, n - 1, term.q1);
            } else {
                k.submul[L](at(u, term.k), u.stride, at(v, 0), nullptr, v.stride, n, term.q1,
                            nullptr, m.p, m.neg_inv);
            }
        }
        normalize(u);
    }
};

} // namespace

static_assert(max_limbs52 <= max_row_limbs && max_limbs46 <= max_row_limbs &&
                  max_limbs64 <= max_row_limbs,
              "the kernels' tables hold every limb count");

MultiwordModulus multiword_modulus(const ZZ &p, const MultiwordKernel &k) {
    MultiwordModulus m = multiword_modulus(p, k.layout);
    m.kernel = &k;
    return m;
}

bool try_euklid(MultiwordPoly &x, MultiwordPoly a, MultiwordPoly b, const MultiwordModulus &m,
                const EuklidStep &step, Team *team) {
    const MultiwordKernel &k = *m.kernel;
    return with_layout(k.layout, m.limbs, [&](auto layout) {
        using Limbs = decltype(layout);
        Residues<Limbs> residues{k, fixed_modulus<Limbs::limbs>(m), m.inverse, team};
        return euklid_loop(x, std::move(a), std::move(b), residues, step);
    });
}

bool try_xeuklid(MultiwordPoly &x, LoopCofactors<MultiwordPoly> &c, MultiwordPoly a,
                 MultiwordPoly b, const MultiwordModulus &m, const EuklidStep &step) {
    const MultiwordKernel &k = *m.kernel;
    return with_layout(k.layout, m.limbs, [&](auto layout) {
        using Limbs = decltype(layout);
        Residues<Limbs> residues{k, fixed_modulus<Limbs::limbs>(m), m.inverse};
        return xeuklid_loop(x, c, std::move(a), std::move(b), residues, step);
    });
}

MultiwordPoly euklid(MultiwordPoly a, MultiwordPoly b, const MultiwordModulus &m,
                     const EuklidStep &step) {
    MultiwordPoly x;
    if (!try_euklid(x, std::move(a), std::move(b), m, step))
        ArithmeticError(non_invertible);
    return x;
}

void euklid(MultiwordPoly &x, const MultiwordPoly &a, const MultiwordPoly &b,
            const MultiwordModulus &m) {
    x = euklid(a, b, m);
}

bool try_euklid(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b, const MultiwordKernel &k,
                const EuklidStep &step) {
    return try_euklid(x, a, b, multiword_modulus(ZZ_p::modulus(), k), step);
}

bool try_euklid(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b, const MultiwordModulus &m,
                const EuklidStep &step, Team *team) {
    MultiwordPoly wa, wb, wx;
    conv(wa, a, m);
    conv(wb, b, m);
    const bool ok = try_euklid(wx, std::move(wa), std::move(wb), m, step, team);
    conv(x, wx, m);
    return ok;
}

} // namespace polygcd

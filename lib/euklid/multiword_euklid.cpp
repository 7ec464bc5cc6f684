#include "euklid/multiword_euklid.h"
#include "kernels/multiword_rows.h"
#include "multiword/limbs.h"

#include <NTL/ZZ_p.h>

#include <algorithm>
#include <utility>

using namespace NTL;

namespace polygcd {

using namespace limbs;

namespace {

constexpr const char *non_invertible = "ZZ_p: division by non-invertible element";

// The loop for residues of the layout Limbs, whose limb count it fixes.
template <class Limbs> struct Loop {
    static constexpr int L = Limbs::limbs;

    const MultiwordKernel &k;
    const Modulus<L> m;
    const InverseModulus &inverses;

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
    // stands for), or false when x shares a factor with p: inverse_words
    // gives (x R)^-1, and gcd(x R, p) = gcd(x, p) because p is odd; then
    // (x R)^-1 R^3 / R = x^-1 R.
    bool inverse(u64 *out, const u64 *x_mont) const {
        constexpr int W = Limbs::words;
        static_assert(W <= max_inverse_words, "inverse_words takes the widest residue");
        u64 x[W], p[W], inv[W], inv_limbs[L];
        Limbs::to_words(x, x_mont);
        Limbs::to_words(p, m.p);
        if (!inverse_words(inv, x, p, W))
            return false;
        Limbs::from_words(inv_limbs, inv);
        Limbs::mul(out, inv_limbs, m.r3, m);
        return true;
    }

    // Whether the next inverse is taken in steps alongside the division:
    // measured faster up to 5 limbs of 62 bits (p below 2^308), and not
    // above, where a batch's products grow with the limbs and GMP's inverse
    // after the division is as fast or faster (bench/README.md).
    bool steps_pay() const { return inverses.limbs <= 5; }

    // The inverse of the next divisor's leading coefficient, when the
    // division that made the divisor found it (found: whether it has one).
    struct NextInverse {
        bool known = false, found = false;
        u64 value[L] = {};
    };

    // Where steps do not pay, inverses are taken two at a time: the
    // divisor's and, for a division of quotient degree 1, the next one's,
    // from one inverse (Montgomery's trick) and eleven products, which at
    // these widths take less time than an inverse (bench/README.md).
    // With a = a[m + 1] x^(m + 1) + ..., b = beta x^m + ..., alpha = a[m + 1],
    // the remainder's coefficient of degree m - 1 is r = a[m - 1] - q1 b[m - 2]
    // - q0 b[m - 1], q1 = alpha / beta, q0 = (a[m] - q1 b[m - 1]) / beta, so
    //   gamma = beta^2 r = beta (beta a[m - 1] - alpha b[m - 2])
    //                    - (beta a[m] - alpha b[m - 1]) b[m - 1],
    // and with w = (beta gamma)^-1, beta^-1 = gamma w and r^-1 = beta^2 beta w.
    // Returns false where the quotient's degree is not 1, or beta gamma has
    // no inverse (so where r is 0); the caller then takes beta's inverse
    // alone.
    bool paired_inverses(u64 *inv, NextInverse &next, const MultiwordPoly &a,
                         const MultiwordPoly &b) const {
        const std::size_t deg_b = b.size - 1;
        if (a.size != b.size + 1 || deg_b < 2)
            return false;
        u64 alpha[L], beta[L], x[L], y[L], d1[L], d2[L], gamma[L];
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
        u64 w[L];
        Limbs::mul(x, beta, gamma, m);
        if (!inverse(w, x))
            return false;
        Limbs::mul(inv, gamma, w, m);
        Limbs::mul(x, beta, beta, m);
        Limbs::mul(y, beta, w, m);
        Limbs::mul(next.value, x, y, m);
        next.known = next.found = true;
        return true;
    }

    // The rows each piece of a pass takes while inverse steps remain: a part
    // of a batch of steps between two pieces, which the processor runs
    // alongside them. A multiple of every kernel's group of coefficients.
    static constexpr std::size_t rows_a_step = 16;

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
    // pass per division. The last pass of a pair ends at the new remainder's
    // leading coefficient; where steps_pay, its top rows go first, and the
    // inverse of that coefficient is taken a part of a batch of steps at a
    // time between pieces of the rest, and returned.
    NextInverse remainder(MultiwordPoly &a, const MultiwordPoly &b, const u64 *inv) const {
        NextInverse next;
        const std::size_t deg_b = b.size - 1;
        if (deg_b == 0) {
            a.size = 0;
            return next;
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
                // Rows n - deg b .. n - 2 take both terms; row n - 1 - deg b only q0 b[0].
                const std::size_t rows = deg_b - 1, first = n - deg_b;
                MultiwordInverseSteps steps;
                bool stepping = false;
                std::size_t done = 0;
                if (n == deg_b + 1 && rows > rows_a_step && steps_pay()) {
                    const std::size_t low = rows - rows_a_step;
                    submul2(a, first + low, b, low, rows_a_step, q1, q0);
                    u64 lead[L], lead_words[Limbs::words];
                    get(lead, a, n - 2);
                    if (!is_zero(lead)) {
                        Limbs::to_words(lead_words, lead);
                        steps = inverse_steps(lead_words, inverses);
                        stepping = true;
                        for (; done + rows_a_step <= low && !inverse_steps_done(steps);
                             done += rows_a_step) {
                            take_inverse_step(steps, inverses);
                            submul2(a, first + done, b, done, rows_a_step, q1, q0);
                        }
                    }
                    submul2(a, first + done, b, done, low - done, q1, q0);
                } else {
                    submul2(a, first, b, 0, rows, q1, q0);
                }
                submul(at(a, n - 1 - deg_b), a.stride, at(b, 0), nullptr, b.stride, 1, q0, nullptr,
                       m.p, m.neg_inv);
                if (stepping) {
                    u64 words[Limbs::words];
                    next.known = true;
                    next.found = finish_inverse(words, steps, inverses);
                    if (next.found)
                        Limbs::from_words(next.value, words);
                }
                if (n < deg_b + 2)
                    break;
                n -= 2;
            } else {
                submul(at(a, 0), a.stride, at(b, 0), nullptr, b.stride, deg_b, q1, nullptr, m.p,
                       m.neg_inv);
                break;
            }
        }
        a.size = deg_b;
        normalize(a);
        return next;
    }

    bool run(MultiwordPoly &x, MultiwordPoly a, MultiwordPoly b, const EuklidStep &step) const {
        if (deg(a) < deg(b))
            std::swap(a, b);
        const long first_degree = deg(b);
        NextInverse next;
        while (b.size > 0) {
            if (step)
                step(deg(b), first_degree);
            u64 inv[L];
            bool found = next.found;
            NextInverse paired;
            if (next.known) {
                std::copy(next.value, next.value + L, inv);
            } else if (steps_pay() || !paired_inverses(inv, paired, a, b)) {
                u64 lead[L];
                get(lead, b, b.size - 1);
                found = inverse(inv, lead);
            } else {
                found = true;
            }
            if (!found) {
                x = std::move(b);
                return false;
            }
            next = remainder(a, b, inv);
            if (paired.known)
                next = paired;
            std::swap(a, b);
        }
        x = std::move(a);
        return true;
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
                const EuklidStep &step) {
    const MultiwordKernel &k = *m.kernel;
    return with_layout(k.layout, m.limbs, [&](auto residues) {
        using Limbs = decltype(residues);
        const Loop<Limbs> loop{k, fixed_modulus<Limbs::limbs>(m), m.inverse};
        return loop.run(x, std::move(a), std::move(b), step);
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
    const MultiwordModulus m = multiword_modulus(ZZ_p::modulus(), k);
    MultiwordPoly wa, wb, wx;
    conv(wa, a, m);
    conv(wb, b, m);
    const bool ok = try_euklid(wx, std::move(wa), std::move(wb), m, step);
    conv(x, wx, m);
    return ok;
}

} // namespace polygcd

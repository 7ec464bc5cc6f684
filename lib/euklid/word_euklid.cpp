#include "euklid/euklid.h"
#include "euklid/loop.h"
#include "euklid/wavefront.h"
#include "process/team.h"
#include "word/inverse_steps.h"
#include "word/row_form.h"

#include <algorithm>
#include <vector>

namespace polygcd {

namespace {

// The row updates of a division, shared out by a team when there is one and
// the row is long enough: contiguous parts, each a multiple of eight
// residues (a vector of the 512-bit kernels) but the last, so that every
// part but the last runs whole vectors. The steps of an inverse go with the
// first part, which the calling thread runs.
struct RowJob {
    Submul submul;
    Submul2 submul2;
    std::uint64_t *r;
    const std::uint64_t *b1, *b0; // b0 null: submul with q1
    std::size_t n;
    std::uint64_t q1, q1s, q0, q0s, p;
    InverseSteps *inverse;
};

// Residues begin .. end of the job's rows, with the steps of its inverse or
// none.
void run_range(const RowJob &j, std::size_t begin, std::size_t end, InverseSteps *inverse) {
    if (j.b0 == nullptr)
        j.submul(j.r + begin, j.b1 + begin, end - begin, j.q1, j.q1s, j.p);
    else
        j.submul2(j.r + begin, j.b1 + begin, j.b0 + begin, end - begin, j.q1, j.q1s, j.q0, j.q0s,
                  j.p, inverse);
}

void run_part(const void *job, unsigned part, unsigned parts) {
    const RowJob &j = *static_cast<const RowJob *>(job);
    const PartRange range = part_of(j.n, part, parts, 8);
    if (range.begin != range.end)
        run_range(j, range.begin, range.end, part == 0 ? j.inverse : nullptr);
}

// One part runs the whole range itself: no division into shares to wait on.
void run_rows(const RowJob &job, Team *team) {
    if (team != nullptr && job.n >= team->split_from() && team->size() > 1)
        team->run(run_part, &job);
    else
        run_range(job, 0, job.n, job.inverse);
}

// The inverse of the next divisor's leading coefficient, when the division
// that made the divisor found it (found: whether it has one).
struct NextInverse {
    bool known = false;
    bool found = false;
    std::uint64_t value = 0;
};

// The rows of one euklid: the form they are held in, the kernel's updates on
// it, and the modulus.
struct Rows {
    RowForm form;
    Submul submul;
    Submul2 submul2;
    const WordModulus &by_p;

    std::uint64_t value(std::uint64_t w) const { return from_form(form, w, by_p.p); }
    std::uint64_t stored(std::uint64_t v) const { return to_form(form, v, by_p.p); }
    // Drops zero coefficients at the high end.
    void normalize(WordPoly &x) const {
        std::size_t n = x.size();
        while (n > 0 && value(x[n - 1]) == 0)
            --n;
        x.resize(n);
    }
};

// A division's quotient, as the cofactors' updates take it: its terms two
// coefficients at a time, as the division took them, each pair q1 x^(k+1) +
// q0 x^k, or one coefficient q1 x^k, with their Shoup multipliers.
struct QuotientTerm {
    std::size_t k;
    bool pair;
    std::uint64_t q1, q1s, q0, q0s;
};
using WordQuotient = std::vector<QuotientTerm>;

Rows rows_for(const Kernel &k, const WordModulus &by_p) {
    const RowForm form = row_form(k, by_p.p);
    if (form == RowForm::words)
        return {form, k.submul, k.submul2, by_p};
    return {form, k.in_form->submul, k.in_form->submul2, by_p};
}

// a = a mod b in place, for deg a >= deg b >= 0, given inv the inverse of
// b's leading coefficient; the quotient's terms go to quotient where it is
// not null and the remainder is not 0 (where b is a constant, it is). The quotient is taken from
// the top two coefficients at a time, each pair in one pass over the row (submul2); on random
// inputs the quotient has degree 1, so that is one pass per division. The last pass of a pair ends
// at the new remainder's leading coefficient: computed first, its inverse is taken alongside the
// pass, and returned. The coefficients the loop itself reads and writes go through the rows' form.
NextInverse remainder_in_place(WordPoly &a, const WordPoly &b, std::uint64_t inv, const Rows &rows,
                               Team *team, WordQuotient *quotient) {
    const WordModulus &by_p = rows.by_p;
    const std::uint64_t p = by_p.p;
    const std::size_t m = b.size() - 1; // deg b
    const std::uint64_t inv_s = shoup(inv, by_p);
    const std::uint64_t *bp = b.data();
    std::uint64_t *ap = a.data();
    std::size_t n = a.size() - 1; // the top coefficient still to clear
    const auto at = [&](const std::uint64_t *x, std::size_t i) { return rows.value(x[i]); };
    NextInverse next;
    if (m == 0) {
        a.clear();
        return next;
    }
    for (;;) {
        if (n > m) {
            // x^(n-m) and x^(n-1-m) at once.
            const std::uint64_t q1 = mul_shoup(at(ap, n), inv, inv_s, p);
            const std::uint64_t q1s = shoup(q1, by_p);
            const std::uint64_t next_top =
                sub_mod(at(ap, n - 1), mul_shoup(at(bp, m - 1), q1, q1s, p), p);
            const std::uint64_t q0 = mul_shoup(next_top, inv, inv_s, p);
            const std::uint64_t q0s = shoup(q0, by_p);
            // Rows n-m .. n-2 take both terms; row n-1-m only q0 * b[0].
            InverseSteps steps{};
            InverseSteps *inverse = nullptr;
            if (n == m + 1 && m >= 2) {
                const std::uint64_t t =
                    mul_shoup(at(bp, m - 2), q1, q1s, p) + mul_shoup(at(bp, m - 1), q0, q0s, p);
                const std::uint64_t lead = sub_mod(at(ap, m - 1), reduce_once(t, p), p);
                if (lead != 0) {
                    steps = inverse_steps(lead, p);
                    inverse = &steps;
                }
            }
            run_rows({rows.submul, rows.submul2, ap + (n - m), bp, bp + 1, m - 1, q1, q1s, q0, q0s,
                      p, inverse},
                     team);
            if (quotient != nullptr)
                quotient->push_back({n - 1 - m, true, q1, q1s, q0, q0s});
            ap[n - 1 - m] =
                rows.stored(sub_mod(at(ap, n - 1 - m), mul_shoup(at(bp, 0), q0, q0s, p), p));
            if (inverse != nullptr) {
                next.known = true;
                next.found = finish_inverse(next.value, steps, p);
            }
            if (n < m + 2)
                break;
            n -= 2;
        } else {
            const std::uint64_t q = mul_shoup(at(ap, n), inv, inv_s, p);
            const std::uint64_t qs = shoup(q, by_p);
            run_rows({rows.submul, rows.submul2, ap, bp, nullptr, m, q, qs, 0, 0, p, nullptr},
                     team);
            if (quotient != nullptr)
                quotient->push_back({0, false, q, qs, 0, 0});
            break;
        }
    }
    a.resize(m);
    rows.normalize(a);
    return next;
}

// The divisions a wavefront shares (euklid/wavefront.h): those of quotient
// degree 1 whose remainder's leading coefficient has an inverse, nearly all
// of a random pair's. Step s divides x[s % 2], of degree m + 1, by x[(s +
// 1) % 2], of degree m, in place: the loop's a and b, swapped each step.
struct WordWave : wavefront::WordRows {
    struct Record {
        std::size_t end = 0; // m, the divisor's degree: the pass's columns are [1, m)
        std::uint64_t q1 = 0, q1s = 0, q0 = 0, q0s = 0;
    };
    static constexpr std::size_t first = 1;
    // The top block's columns before the next record, with the steps of the
    // inverse taken alongside them (one every 16 residues in the vector
    // kernels: 64, where an inverse takes about 22 at 31 bits and 44 at 63);
    // 2048 measured level (bench/HISTORY.md, section 25).
    static constexpr std::size_t lead_columns = 1024;
    // The top block's part of the record and the inverse taken alongside
    // cost about so many columns: 1024 measured a little ahead of 0
    // (bench/HISTORY.md, section 26).
    static constexpr std::size_t top_lift = 1024;

    const Rows &rows;
    const EuklidStep &step;
    long first_degree;
    NextInverse next{}; // of the last step's remainder, as remainder_in_place's

    // The quotient of a, of degree m + 1, by b, given inv the inverse of
    // b's leading coefficient.
    Record record(const std::uint64_t *a, const std::uint64_t *b, std::size_t m,
                  std::uint64_t inv) const {
        const WordModulus &by_p = rows.by_p;
        const std::uint64_t p = by_p.p, inv_s = shoup(inv, by_p);
        Record r;
        r.end = m;
        r.q1 = mul_shoup(rows.value(a[m + 1]), inv, inv_s, p);
        r.q1s = shoup(r.q1, by_p);
        const std::uint64_t top =
            sub_mod(rows.value(a[m]), mul_shoup(rows.value(b[m - 1]), r.q1, r.q1s, p), p);
        r.q0 = mul_shoup(top, inv, inv_s, p);
        r.q0s = shoup(r.q0, by_p);
        return r;
    }

    void rows_of(std::uint64_t *d, const std::uint64_t *b, const Record &r, std::size_t lo,
                 std::size_t hi, InverseSteps *inverse) const {
        rows.submul2(d + lo, b + lo - 1, b + lo, hi - lo, r.q1, r.q1s, r.q0, r.q0s, rows.by_p.p,
                     inverse);
    }

    void pass(const Record &r, std::uint64_t s, std::size_t lo, std::size_t hi) const {
        std::uint64_t *d = x[s % 2];
        const std::uint64_t *b = x[(s + 1) % 2], p = rows.by_p.p;
        rows_of(d, b, r, lo, hi, nullptr);
        if (lo == first)
            d[0] = rows.stored(
                sub_mod(rows.value(d[0]), mul_shoup(rows.value(b[0]), r.q0, r.q0s, p), p));
    }

    // Step s on a strip's columns (wavefront::WordRows).
    void pass(Columns &c, const Record &r, std::uint64_t s, std::size_t lo, std::size_t hi) const {
        rows_of(c.x[s % 2].data(), c.x[(s + 1) % 2].data(), r, lo, hi, nullptr);
    }

    // As remainder_in_place: the remainder's leading coefficient first, its
    // inverse alongside the pass, then the next quotient.
    bool top(const Record &r, std::uint64_t s, std::size_t lo, Record &following) {
        const std::size_t m = r.end;
        if (step)
            step(static_cast<long>(m), first_degree);
        const std::uint64_t *d = x[s % 2], *b = x[(s + 1) % 2], p = rows.by_p.p;
        const std::uint64_t t = mul_shoup(rows.value(b[m - 2]), r.q1, r.q1s, p) +
                                mul_shoup(rows.value(b[m - 1]), r.q0, r.q0s, p);
        const std::uint64_t lead = sub_mod(rows.value(d[m - 1]), reduce_once(t, p), p);
        InverseSteps steps = inverse_steps(lead, p);
        rows_of(x[s % 2], b, r, lo, m, lead != 0 ? &steps : nullptr);
        next = {};
        if (lead == 0)
            return false;
        next.known = true;
        next.found = finish_inverse(next.value, steps, p);
        if (!next.found || m < 3)
            return false;
        following = record(b, d, m - 1, next.value);
        return true;
    }
};

// Words modulo p for the Euclidean loop (euklid/loop.h), in the rows'
// form, with the inverse of each divisor's leading coefficient taken
// alongside the division before where it can be.
struct WordResidues {
    using Poly = WordPoly;
    using Inverse = NextInverse;
    using Quotient = WordQuotient;
    const Rows rows;
    Team *team;
    Team *waves = nullptr; // a team to share the plain loop's divisions as a wavefront

    static long degree(const WordPoly &x) { return deg(x); }
    void start(WordPoly &a, WordPoly &b) const {
        to_form(rows.form, a, rows.by_p.p);
        to_form(rows.form, b, rows.by_p.p);
    }
    bool invert_lead(NextInverse &inv, const WordPoly &, const WordPoly &b) const {
        if (!inv.known)
            inv.found = inv_mod(inv.value, rows.value(b.back()), rows.by_p.p);
        return inv.found;
    }
    void remainder(WordPoly &a, const WordPoly &b, NextInverse &inv, WordQuotient *q) const {
        if (q != nullptr)
            q->clear();
        inv = remainder_in_place(a, b, inv.value, rows, team, q);
    }
    void finish(WordPoly &x) const { from_form(rows.form, x, rows.by_p.p); }

    // The divisions from here shared as a wavefront, while they are of its
    // kind and their rows long enough; a, b and inv as they would be after
    // the same divisions one by one. A division of another kind shares its
    // rows one by one; those of the wavefront's kind that it does not take
    // (rows too short, or the team late) run alone.
    void run_ahead(WordPoly &a, WordPoly &b, NextInverse &inv, const EuklidStep &step,
                   long first_degree) {
        if (waves == nullptr)
            return;
        team = waves;
        if (b.size() < 3 || a.size() != b.size() + 1)
            return;
        team = nullptr;
        const std::size_t m = b.size() - 1, block_from = wavefront::shortest_block(*waves);
        const unsigned blocks =
            wavefront::blocks_for(WordWave::first, m, block_from, waves->size());
        if (blocks < 2 || !waves->own_backoff().share_next())
            return;
        if (!inv.known) {
            inv.known = true;
            inv.found = inv_mod(inv.value, rows.value(b.back()), rows.by_p.p);
        }
        if (!inv.found)
            return;
        WordWave wave{{{a.data(), b.data()}}, rows, step, first_degree};
        WordWave::Record last;
        const std::uint64_t steps = run_wavefront(
            wave, *waves, blocks, block_from, wave.record(a.data(), b.data(), m, inv.value), last);
        // Step s's remainder is in x[s % 2]: the last one is b's.
        if (steps % 2 == 1)
            swap(a, b);
        a.resize(last.end + 1);
        b.resize(last.end);
        rows.normalize(b);
        inv = wave.next;
    }

    WordPoly zero(std::size_t room) const {
        WordPoly x;
        x.reserve(room);
        return x;
    }
    WordPoly one(std::size_t room) const {
        WordPoly x = zero(room);
        x.push_back(rows.stored(1));
        return x;
    }

    // u = u - q v, for q recorded by remainder: each term one pass over v,
    // by the kernel's rows as the division's terms, its two edge
    // coefficients here.
    void subtract_product(WordPoly &u, const WordQuotient &q, const WordPoly &v) const {
        if (v.empty() || q.empty())
            return;
        const std::uint64_t p = rows.by_p.p;
        const std::size_t n = v.size();
        const QuotientTerm &top = q.front();
        const std::size_t size = top.k + (top.pair ? 1 : 0) + n;
        if (u.size() < size)
            u.resize(size, rows.stored(0));
        const auto less = [&](std::uint64_t &x, std::uint64_t y, std::uint64_t c,
                              std::uint64_t cs) {
            x = rows.stored(sub_mod(rows.value(x), mul_shoup(rows.value(y), c, cs, p), p));
        };
        for (const QuotientTerm &t : q) {
            std::uint64_t *at = u.data() + t.k;
            if (t.pair) {
                run_rows({rows.submul, rows.submul2, at + 1, v.data(), v.data() + 1, n - 1, t.q1,
                          t.q1s, t.q0, t.q0s, p, nullptr},
                         team);
                less(at[0], v[0], t.q0, t.q0s);
                less(at[n], v[n - 1], t.q1, t.q1s);
            } else {
                run_rows({rows.submul, rows.submul2, at, v.data(), nullptr, n, t.q1, t.q1s, 0, 0, p,
                          nullptr},
                         team);
            }
        }
        rows.normalize(u);
    }
};

// For inputs a and b: the kernel by their length where by_p has none.
WordResidues residues_for(const WordModulus &by_p, Team *team, const WordPoly &a,
                          const WordPoly &b) {
    // word_modulus(p, k) made the kernel exact for p already.
    const Kernel &kernel = by_p.kernel != nullptr
                               ? *by_p.kernel
                               : kernel_for_modulus(by_p.p, std::max(a.size(), b.size()));
    return {rows_for(kernel, by_p), team, nullptr};
}

} // namespace

bool try_euklid(WordPoly &x, WordPoly a, WordPoly b, const WordModulus &by_p,
                const EuklidStep &step, Team *team) {
    WordResidues residues = residues_for(by_p, team, a, b);
    residues.waves = team;
    return euklid_loop(x, std::move(a), std::move(b), residues, step);
}

bool try_xeuklid(WordPoly &x, LoopCofactors<WordPoly> &c, WordPoly a, WordPoly b,
                 const WordModulus &by_p, const EuklidStep &step, Team *team) {
    WordResidues residues = residues_for(by_p, team, a, b);
    return xeuklid_loop(x, c, std::move(a), std::move(b), residues, step);
}

WordPoly euklid(WordPoly a, WordPoly b, const WordModulus &p, const EuklidStep &step, Team *team) {
    WordPoly x;
    if (!try_euklid(x, std::move(a), std::move(b), p, step, team))
        NTL::ArithmeticError(non_invertible);
    return x;
}

void euklid(WordPoly &x, const WordPoly &a, const WordPoly &b, const WordModulus &p) {
    x = euklid(a, b, p);
}

} // namespace polygcd

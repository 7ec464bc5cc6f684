// euklid by direct calls, in every form at every width, and the error path
// it shares with the library.
#include "euklid/euklid.h"
#include "euklid/euklid_reference.h"
#include "euklid/multiword_euklid.h"
#include "kernels/multiword/kernel.h"
#include "modulus/path.h"
#include "multiword/multiword.h"
#include "process/failure.h"

#include <NTL/ZZ_pX.h>
#include <NTL/lzz_pX.h>
#include <gtest/gtest.h>

#include <csignal>

#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

ZZ_pX poly(const char *text) {
    std::istringstream s(text);
    ZZ_pX x;
    s >> x;
    return x;
}

struct Case {
    long p;
    const char *a;
    const char *b;
    const char *result;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.a << ", " << c.b << " mod " << c.p; }

class Euklid : public testing::TestWithParam<Case> {};

TEST_P(Euklid, ReturnsTheLastNonzeroRemainderUnnormalised) {
    const Case &c = GetParam();
    ZZ_p::init(to_ZZ(c.p));
    const ZZ_pX a = poly(c.a), b = poly(c.b);
    const ZZ_pX expected = poly(c.result);

    EXPECT_EQ(euklid(a, b), expected);
    ZZ_pX x = poly("[1 2 3]");
    euklid(x, a, b);
    EXPECT_EQ(x, expected);
    // The inputs are the caller's and stay as they were.
    EXPECT_EQ(a, poly(c.a));
    EXPECT_EQ(b, poly(c.b));
}

INSTANTIATE_TEST_SUITE_P(Cases, Euklid,
                         testing::Values(Case{7, "[2 2]", "[4 4]", "[4 4]"}, // no swap
                                         Case{7, "[5]", "[1 1]", "[5]"},     // swap
                                         Case{7, "[]", "[3 6]", "[3 6]"},
                                         Case{7, "[3 6]", "[]", "[3 6]"}, Case{7, "[]", "[]", "[]"},
                                         Case{7, "[3 1 4]", "[3 1 4]", "[3 1 4]"},
                                         Case{7, "[1 2 1]", "[1 1]", "[1 1]"},
                                         // x^3 - 1 and x^2 - 1: remainder x - 1, then 0.
                                         Case{7, "[6 0 0 1]", "[6 0 1]", "[6 1]"},
                                         // (x+1)(x+2) and (x+1)(x+3): remainder 2x + 2.
                                         Case{7, "[2 3 1]", "[3 4 1]", "[6 6]"}));

// A long first quotient goes through the library's fast division; the result
// is still the GCD up to a constant.
TEST(Euklid, UnbalancedPairIsTheGcdUpToAConstant) {
    ZZ_p::init(to_ZZ(2147483647L));
    SetSeed(to_ZZ(7));
    const ZZ_pX g = random_ZZ_pX(4);
    const ZZ_pX a = g * random_ZZ_pX(400), b = g * random_ZZ_pX(3);
    const ZZ_pX monic = GCD(a, b);
    ASSERT_GE(deg(monic), 3);
    for (const ZZ_pX &x : {euklid(a, b), euklid(b, a)})
        EXPECT_EQ(x, LeadCoeff(x) * monic);
}

// A modulus of each width, prime and composite: words, multi-word residues
// and the library's big integers (even, or past the widest multi-word one).
struct Width {
    const char *name;
    ZZ p;
    ZZ factor; // of a composite p, for a leading coefficient without inverse; 0 for a prime
};

std::vector<Width> widths() {
    return {{"a word prime", to_ZZ(2147483647L), ZZ()},
            {"a composite word modulus", to_ZZ(1000001L * 999983L), to_ZZ(999983L)},
            {"a multi-word prime", power2_ZZ(127) - 1, ZZ()},
            {"a composite multi-word modulus", to_ZZ(3) * (power2_ZZ(127) - 1), to_ZZ(3)},
            {"a big-integer prime", power2_ZZ(1279) - 1, ZZ()},
            {"an even modulus", power2_ZZ(64), to_ZZ(2)}};
}

// The pairs each width is checked on: a planted common factor, swapped, and
// where the modulus is composite a divisor without inverse at the second
// step.
std::vector<std::pair<ZZ_pX, ZZ_pX>> pairs_for(const Width &w) {
    const ZZ_pX g = random_ZZ_pX(4);
    std::vector<std::pair<ZZ_pX, ZZ_pX>> pairs = {{g * random_ZZ_pX(30), g * random_ZZ_pX(25)},
                                                  {g * random_ZZ_pX(12), g * random_ZZ_pX(20)}};
    if (!IsZero(w.factor)) {
        ZZ_pX stuck = random_ZZ_pX(10);
        SetCoeff(stuck, 10, conv<ZZ_p>(w.factor));
        pairs.push_back({random_ZZ_pX(20) * stuck + stuck + 1, random_ZZ_pX(20) * stuck + stuck});
    }
    return pairs;
}

// x = euklid(a, b), euklid(x, a, b) with x any of the three, and try_euklid,
// which returns the divisor where a division cannot go on: all the
// textbook's result, on the library's polynomials, on words and on
// multi-word residues alike.
TEST(EuklidForms, OneShapeAtEveryWidth) {
    SetSeed(to_ZZ(29));
    for (const Width &w : widths()) {
        ZZ_p::init(w.p);
        const std::vector<std::pair<ZZ_pX, ZZ_pX>> pairs = pairs_for(w);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const auto &[a, b] = pairs[i];
            SCOPED_TRACE(std::string(w.name) + ", pair " + std::to_string(i));
            ZZ_pX expected;
            const bool ok = reference_euklid(expected, a, b);
            if (i == 2) {
                EXPECT_FALSE(ok) << "the planted pair stops";
            }

            ZZ_pX x = a;
            EXPECT_EQ(try_euklid(x, x, b), ok);
            EXPECT_EQ(x, expected);
            x = b;
            EXPECT_EQ(try_euklid(x, a, x), ok);
            EXPECT_EQ(x, expected);
            if (ok) {
                EXPECT_EQ(euklid(a, b), expected);
                x = a;
                euklid(x, x, b);
                EXPECT_EQ(x, expected);
                x = b;
                euklid(x, a, x);
                EXPECT_EQ(x, expected);
            }

            if (residues_for(w.p) == Residues::words) {
                const WordModulus p = word_modulus(conv<unsigned long>(w.p));
                WordPoly y = to_WordPoly(a);
                EXPECT_EQ(try_euklid(y, y, to_WordPoly(b), word_modulus(p.p, scalar_kernel)), ok);
                EXPECT_EQ(to_ZZ_pX(y), expected);
                if (ok) {
                    EXPECT_EQ(to_ZZ_pX(euklid(to_WordPoly(a), to_WordPoly(b), p)), expected);
                    y = to_WordPoly(b);
                    euklid(y, to_WordPoly(a), y, p);
                    EXPECT_EQ(to_ZZ_pX(y), expected);
                }
                // The library's word-size polynomials, under its zz_p modulus.
                zz_pPush push(conv<long>(w.p));
                zz_pX za, zb, z;
                conv(za, to_WordPoly(a));
                conv(zb, to_WordPoly(b));
                const auto same = [&](const zz_pX &got) {
                    EXPECT_EQ(to_ZZ_pX(to_WordPoly(got)), expected);
                };
                z = za;
                EXPECT_EQ(try_euklid(z, z, zb), ok);
                same(z);
                if (ok) {
                    same(euklid(za, zb));
                    z = zb;
                    euklid(z, za, z);
                    same(z);
                }
            } else if (residues_for(w.p) == Residues::multiword) {
                for (const MultiwordKernel *k : runnable_multiword_kernels()) {
                    SCOPED_TRACE(k->name);
                    const MultiwordModulus m = multiword_modulus(w.p, *k);
                    MultiwordPoly ma, mb;
                    conv(ma, a, m);
                    conv(mb, b, m);
                    MultiwordPoly y = ma;
                    ZZ_pX back;
                    EXPECT_EQ(try_euklid(y, y, mb, m), ok);
                    conv(back, y, m);
                    EXPECT_EQ(back, expected);
                    if (ok) {
                        conv(back, euklid(ma, mb, m), m);
                        EXPECT_EQ(back, expected);
                        y = mb;
                        euklid(y, ma, y, m);
                        conv(back, y, m);
                        EXPECT_EQ(back, expected);
                    }
                }
            }
        }
    }
}

// Callers' threads, each under its own modulus of another width, at once:
// every result is the one computed alone (no state is shared between them).
TEST(EuklidForms, ThreadsUnderTheirOwnModuliAtOnce) {
    struct Job {
        ZZ p;
        std::string a, b, expected; // in the bracketed form
    };
    const auto text = [](const ZZ_pX &x) {
        std::ostringstream s;
        s << x;
        return s.str();
    };
    std::vector<Job> jobs;
    SetSeed(to_ZZ(31));
    for (const ZZ &p :
         {to_ZZ(2147483647L), power2_ZZ(60) - 93, power2_ZZ(127) - 1, power2_ZZ(1279) - 1}) {
        ZZ_pPush push(p);
        const ZZ_pX a = random_ZZ_pX(300), b = random_ZZ_pX(250);
        ZZ_pX expected;
        ASSERT_TRUE(reference_euklid(expected, a, b));
        jobs.push_back({p, text(a), text(b), text(expected)});
    }
    std::vector<int> right(jobs.size() * 2, 0);
    std::vector<std::thread> threads;
    for (std::size_t j = 0; j < jobs.size(); ++j)
        for (int copy = 0; copy < 2; ++copy)
            threads.emplace_back([&, j, copy] {
                const Job &job = jobs[j];
                const bool word = job.p < NTL_SP_BOUND;
                ZZ_p::init(job.p);
                if (word)
                    zz_p::init(conv<long>(job.p));
                bool ok = true;
                for (int round = 0; round < 5; ++round) {
                    ok = ok &&
                         text(euklid(poly(job.a.c_str()), poly(job.b.c_str()))) == job.expected;
                    if (word) {
                        zz_pX a, b;
                        std::istringstream(job.a) >> a;
                        std::istringstream(job.b) >> b;
                        std::ostringstream x;
                        x << euklid(a, b);
                        ok = ok && x.str() == job.expected;
                    }
                }
                right[2 * j + static_cast<std::size_t>(copy)] = ok ? 1 : 0;
            });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(right, std::vector<int>(right.size(), 1));
}

// The step is told of every division, in order, at every width (polygcd's
// status line hangs on it): the divisors' degrees, and the first one's.
TEST(EuklidForms, TheStepIsToldOfEveryDivisionAtEveryWidth) {
    SetSeed(to_ZZ(30));
    for (const Width &w : widths()) {
        if (!IsZero(w.factor))
            continue;
        SCOPED_TRACE(w.name);
        ZZ_p::init(w.p);
        const ZZ_pX a = random_ZZ_pX(40), b = random_ZZ_pX(30);
        std::vector<long> expected;
        for (ZZ_pX x = a, y = b; !IsZero(y);) {
            expected.push_back(deg(y));
            ZZ_pX r = x % y;
            x = y;
            y = r;
        }
        std::vector<long> told;
        ZZ_pX result;
        ASSERT_TRUE(try_euklid(result, a, b, [&](long degree, long first_degree) {
            told.push_back(degree);
            EXPECT_EQ(first_degree, deg(b));
        }));
        EXPECT_EQ(told, expected);
    }
}

TEST(EuklidDeathTest, NonInvertibleLeadingCoefficientEndsTheRun) {
    EXPECT_EXIT(
        {
            install_error_handler();
            ZZ_p::init(to_ZZ(6));
            euklid(poly("[1 1]"), poly("[1 2]"));
        },
        testing::ExitedWithCode(1), "^ZZ_p: division by non-invertible element\n$");
}

// The library for callers raises its errors as the number library does, and
// never ends the process itself: without the programs' handler, that is the
// number library's message and abort(), as its own rem would give.
namespace {

void word_division_by_two_mod_6() {
    zz_p::init(6);
    zz_pX a, b;
    SetCoeff(a, 1);
    SetCoeff(b, 1, 2);
    euklid(a, b);
}

} // namespace

TEST(EuklidDeathTest, TheLibraryRaisesItsErrorsAsTheNumberLibraryDoes) {
    EXPECT_EXIT(
        {
            ZZ_p::init(to_ZZ(6));
            euklid(poly("[1 1]"), poly("[1 2]"));
        },
        testing::KilledBySignal(SIGABRT), "ZZ_p: division by non-invertible element");
    EXPECT_EXIT(word_division_by_two_mod_6(), testing::KilledBySignal(SIGABRT),
                "InvMod: inverse undefined");
    EXPECT_EXIT(
        {
            ZZ_p::init(to_ZZ(7));
            mereni(1, 10, 0, 1);
        },
        testing::KilledBySignal(SIGABRT), "mereni: krok must be at least 1");
}

// On a thread with no modulus set (the library's moduli are per thread),
// where the only polynomials are zero, each form does what the library's
// own GCD and XGCD do: zero, the zz_pX cofactors 1 and 0, and the library's
// error where its XGCD on ZZ_pX needs a 1 it has no modulus for. Nothing
// reads the missing modulus (that crashed).
TEST(EuklidForms, WithoutAModulusDoWhatTheLibraryDoes) {
    std::thread([] {
        ZZ_pX a, b, x = ZZ_pX(), d, s, t;
        EXPECT_TRUE(IsZero(euklid(a, b)));
        euklid(x, a, b);
        EXPECT_TRUE(IsZero(x));
        EXPECT_TRUE(try_euklid(x, a, b));
        EXPECT_TRUE(IsZero(x));
        zz_pX za, zb, zx, zd, zs, zt;
        EXPECT_TRUE(IsZero(euklid(za, zb)));
        EXPECT_TRUE(try_euklid(zx, za, zb));
        EXPECT_TRUE(IsZero(zx));
        xeuklid(zd, zs, zt, za, zb);
        EXPECT_TRUE(IsZero(zd) && IsOne(zs) && IsZero(zt));
        EXPECT_TRUE(try_xeuklid(zd, zs, zt, za, zb));
    }).join();
}

TEST(EuklidDeathTest, WithoutAModulusTheExtendedEuklidRaisesTheLibrarysError) {
    EXPECT_EXIT(std::thread([] {
                    ZZ_pX a, b, d, s, t;
                    xeuklid(d, s, t, a, b);
                }).join(),
                testing::KilledBySignal(SIGABRT),
                "ZZ_p constructor called while modulus undefined");
}

// The remainder sequence as values: each division's identity, each next
// dividing the divisor by the remainder, the last remainder zero and its
// divisor euklid's result, at every width; none for a zero input; under a
// composite modulus the divisions up to the one that cannot be made.
TEST(Divisions, AreEuklidsRemainderSequence) {
    SetSeed(to_ZZ(49));
    for (const ZZ &p : {to_ZZ(7), to_ZZ(2147483647L), power2_ZZ(127) - 1, power2_ZZ(64)}) {
        ZZ_p::init(p);
        for (const auto &[a, b] : {std::pair{random_ZZ_pX(30), random_ZZ_pX(40)},
                                   std::pair{random_ZZ_pX(25), random_ZZ_pX(25)}}) {
            std::vector<Division> steps;
            ZZ_pX x;
            const bool ok = try_euklid(x, a, b);
            EXPECT_EQ(try_divisions(steps, a, b), ok);
            if (!ok)
                continue;
            ASSERT_FALSE(steps.empty());
            EXPECT_EQ(steps.front().dividend, deg(a) < deg(b) ? b : a);
            for (std::size_t i = 0; i < steps.size(); ++i) {
                const Division &d = steps[i];
                EXPECT_EQ(d.quotient * d.divisor + d.remainder, d.dividend);
                EXPECT_LT(deg(d.remainder), deg(d.divisor));
                if (i + 1 < steps.size()) {
                    EXPECT_EQ(steps[i + 1].dividend, d.divisor);
                    EXPECT_EQ(steps[i + 1].divisor, d.remainder);
                }
            }
            EXPECT_TRUE(IsZero(steps.back().remainder));
            EXPECT_EQ(steps.back().divisor, x);
            EXPECT_EQ(divisions(a, b).size(), steps.size());
        }
    }
    ZZ_p::init(to_ZZ(7));
    EXPECT_TRUE(divisions(ZZ_pX(), poly("[1 2]")).empty());
    // Modulo 6: x^2 + 2x + 1 by 2x + 1, whose leading coefficient 2 has no
    // inverse: no division made, and false.
    ZZ_p::init(to_ZZ(6));
    std::vector<Division> steps(3);
    EXPECT_FALSE(try_divisions(steps, poly("[1 2 1]"), poly("[1 2]")));
    EXPECT_TRUE(steps.empty());
    // x^3 + 1 by x + 1 first, then that by the remainder 0: one division.
    EXPECT_TRUE(try_divisions(steps, poly("[1 0 0 1]"), poly("[1 1]")));
    EXPECT_EQ(steps.size(), 1u);
}

// The timing rows as values: a row per size, drawn as mereni draws them,
// and the runs, each timed on its own, add up to the row's total.
TEST(MereniRows, ARowPerSizeWhoseRunsAddUp) {
    ZZ_p::init(to_ZZ(2147483647L));
    for (const Timed what : {Timed::ntl_gcd, Timed::ntl_polygcd, Timed::euklid,
                             Timed::ntl_polygcd_xgcd, Timed::xeuklid}) {
        const std::vector<TimingRow> rows = mereni_rows(what, 10, 50, 20, 4);
        ASSERT_EQ(rows.size(), 3u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].size, 10 + 20 * static_cast<long>(i));
            EXPECT_LE(rows[i].fastest, rows[i].slowest);
            EXPECT_LE(4 * rows[i].fastest, rows[i].seconds + 1e-12);
            EXPECT_GE(4 * rows[i].slowest, rows[i].seconds - 1e-12);
        }
    }
    EXPECT_TRUE(mereni_rows(Timed::euklid, 5, 1, 1, 3).empty());
    ZZ_p::init(power2_ZZ(127) - 1);
    EXPECT_EQ(mereni_rows(Timed::euklid, 100, 100, 1, 2).size(), 1u);
}

} // namespace

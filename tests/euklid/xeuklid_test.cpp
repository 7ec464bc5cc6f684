// The extended euklid at every width and with every kernel this processor
// runs and the software models, against the textbook extended loop on the
// library's residues, and against NTL's XGCD.
#include "euklid/euklid.h"
#include "euklid/euklid_reference.h"
#include "euklid/multiword_euklid.h"
#include "kernels/kernel_models.h"
#include "modulus/path.h"
#include "multiword/multiword.h"
#include "process/team.h"
#include "support/primes.h"

#include <NTL/ZZ_pX.h>
#include <NTL/lzz_pX.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

struct Pair {
    std::string name;
    ZZ_pX a, b;
};

// The cases of the extended Euclid under the current modulus: each pair
// both ways round, the edges among them.
std::vector<Pair> pairs(long length) {
    std::vector<Pair> all;
    const auto add = [&](const std::string &name, const ZZ_pX &a, const ZZ_pX &b) {
        all.push_back({name, a, b});
        all.push_back({name + ", swapped", b, a});
    };
    const ZZ_pX g = random_ZZ_pX(4), c = ZZ_pX(random_ZZ_p() + 1);
    add("random", random_ZZ_pX(length), random_ZZ_pX(length - 3));
    add("equal degrees", random_ZZ_pX(length), random_ZZ_pX(length));
    add("planted factor", g * random_ZZ_pX(length / 2), g * random_ZZ_pX(length / 2 - 3));
    for (long d : {1L, 2L, 5L}) {
        const auto [a, b] = pair_with_quotients(g, std::vector<long>(6, d));
        add("quotients of degree " + std::to_string(d), a, b);
    }
    const auto [a, b] = pair_with_quotients(g, {40, 1, 2, 1, 3});
    add("a long first quotient", a, b);
    add("one divides the other", g * random_ZZ_pX(length / 2), g);
    add("zero and zero", ZZ_pX(), ZZ_pX());
    add("zero and a polynomial", ZZ_pX(), random_ZZ_pX(9));
    add("a constant and a polynomial", c, random_ZZ_pX(9));
    add("two constants", c, ZZ_pX(random_ZZ_p() + 1));
    return all;
}

// d, s and t as the textbook's extended loop gives them, of least degree.
void expect_textbook(const ZZ_pX &d, const ZZ_pX &s, const ZZ_pX &t, const Pair &pair) {
    ZZ_pX ed, es, et;
    ASSERT_TRUE(reference_xeuklid(ed, es, et, pair.a, pair.b));
    EXPECT_EQ(d, ed);
    EXPECT_EQ(s, es);
    EXPECT_EQ(t, et);
    EXPECT_EQ(s * pair.a + t * pair.b, d);
}

// Words, each kernel: the loop's cofactor, then the other from it.
void check_words(std::uint64_t p, const Kernel &k, const Pair &pair) {
    const bool swapped = deg(pair.a) < deg(pair.b);
    const ZZ_pX &larger = swapped ? pair.b : pair.a, &smaller = swapped ? pair.a : pair.b;
    WordPoly x;
    LoopCofactors<WordPoly> c;
    ASSERT_TRUE(try_xeuklid(x, c, to_WordPoly(larger), to_WordPoly(smaller), word_modulus(p, k)));
    // The last step on NTL's word-size polynomials below 2^60, and on its
    // big-integer ones above.
    WordPoly s, t;
    bezout_cofactors(s, t, c, to_WordPoly(pair.a), to_WordPoly(pair.b), modulus_path(p));
    expect_textbook(to_ZZ_pX(x), to_ZZ_pX(s), to_ZZ_pX(t), pair);
}

void check_multiword(const MultiwordKernel &k, const Pair &pair) {
    const bool swapped = deg(pair.a) < deg(pair.b);
    const ZZ_pX &larger = swapped ? pair.b : pair.a, &smaller = swapped ? pair.a : pair.b;
    const MultiwordModulus m = multiword_modulus(ZZ_p::modulus(), k);
    MultiwordPoly ma, mb, mx;
    LoopCofactors<MultiwordPoly> mc;
    conv(ma, larger, m);
    conv(mb, smaller, m);
    ASSERT_TRUE(try_xeuklid(mx, mc, ma, mb, m));
    ZZ_pX x, s, t;
    conv(x, mx, m);
    LoopCofactors<ZZ_pX> c;
    c.split = mc.split;
    for_each_cofactor(c, mc, [&m](ZZ_pX &out, const MultiwordPoly &in) { conv(out, in, m); });
    bezout_cofactors(s, t, c, pair.a, pair.b);
    expect_textbook(x, s, t, pair);
}

TEST(XEuklid, EveryKernelGivesTheTextbooksCofactorsOnWords) {
    SetSeed(to_ZZ(31));
    for (std::uint64_t p : boundary_primes()) {
        ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(p)));
        for (const Pair &pair : pairs(60))
            for (const Kernel *k : testable_kernels()) {
                SCOPED_TRACE(pair.name + ", p = " + std::to_string(p) + ", kernel " + k->name);
                check_words(p, *k, pair);
            }
    }
}

// Long enough that the loop splits its cofactors and the last step
// multiplies them through two FFT primes where the sums fit them (2^31 - 1,
// 2^50 - 27), through NTL's word-size polynomials where they do not (below
// 2^60), or as the big integers do above.
TEST(XEuklid, LongPairsSplitAndStillGiveTheTextbooksCofactors) {
    SetSeed(to_ZZ(37));
    for (const ZZ &p : {to_ZZ(2147483647L), power2_ZZ(50) - 27,
                        prime_at_or_below(power2_ZZ(60) - 1), power2_ZZ(63) - 25}) {
        ZZ_p::init(p);
        const ZZ_pX g = random_ZZ_pX(30);
        for (const Pair &pair :
             {Pair{"random", random_ZZ_pX(700), random_ZZ_pX(650)},
              Pair{"planted factor", g * random_ZZ_pX(500), g * random_ZZ_pX(480)},
              Pair{"swapped", random_ZZ_pX(600), random_ZZ_pX(700)}}) {
            SCOPED_TRACE(pair.name + ", " + std::to_string(NumBits(p)) + " bits");
            const std::uint64_t word = conv<unsigned long>(p);
            WordPoly x;
            LoopCofactors<WordPoly> c;
            const bool swapped = deg(pair.a) < deg(pair.b);
            ASSERT_TRUE(try_xeuklid(x, c, to_WordPoly(swapped ? pair.b : pair.a),
                                    to_WordPoly(swapped ? pair.a : pair.b), word_modulus(word)));
            EXPECT_TRUE(c.split);
            WordPoly s, t;
            bezout_cofactors(s, t, c, to_WordPoly(pair.a), to_WordPoly(pair.b), modulus_path(word));
            expect_textbook(to_ZZ_pX(x), to_ZZ_pX(s), to_ZZ_pX(t), pair);
        }
    }
}

TEST(XEuklid, EveryKernelGivesTheTextbooksCofactorsOnMultiwordResidues) {
    SetSeed(to_ZZ(32));
    // With P-256 and a 1024-bit prime, which take all their 64-bit limbs' bits.
    const std::vector<ZZ> moduli = {power2_ZZ(63) + 29,
                                    power2_ZZ(127) - 1,
                                    power2_ZZ(255) - 19,
                                    power2_ZZ(256) - power2_ZZ(224) + power2_ZZ(192) +
                                        power2_ZZ(96) - 1,
                                    prime_at_or_below(power2_ZZ(321) - 1),
                                    power2_ZZ(521) - 1,
                                    prime_at_or_below(power2_ZZ(1024) - 1),
                                    prime_at_or_below(power2_ZZ(max_multiword_bits) - 1)};
    for (const ZZ &p : moduli) {
        ZZ_p::init(p);
        for (const Pair &pair : pairs(30))
            for (const MultiwordKernel *k : testable_multiword_kernels()) {
                const MultiwordModulus m = multiword_modulus(p, *k);
                if (m.limbs < k->min_limbs || m.limbs > k->max_limbs)
                    continue;
                SCOPED_TRACE(pair.name + ", " + std::to_string(NumBits(p)) + " bits, kernel " +
                             k->name);
                check_multiword(*k, pair);
            }
    }
}

// The library's form at every width, the big integers' among them (an even
// modulus, and one past the multi-word residues), and NTL's XGCD: its
// cofactors times the constant that makes euklid's result of its monic one.
TEST(XEuklid, TheLibraryFormIsTheTextbooksAndNtlsTimesTheConstant) {
    SetSeed(to_ZZ(33));
    for (const ZZ &p : {to_ZZ(7), to_ZZ(2147483647L), power2_ZZ(61) - 1, power2_ZZ(127) - 1,
                        power2_ZZ(64), power2_ZZ(1279) - 1}) {
        ZZ_p::init(p);
        const bool prime = ProbPrime(p);
        for (const Pair &pair : pairs(24)) {
            SCOPED_TRACE(pair.name + ", " + std::to_string(NumBits(p)) + " bits");
            ZZ_pX d, s, t;
            if (!prime) {
                // An even modulus: where the sequence runs through.
                ZZ_pX x;
                if (!reference_euklid(x, pair.a, pair.b))
                    continue;
            }
            ASSERT_TRUE(try_xeuklid(d, s, t, pair.a, pair.b));
            expect_textbook(d, s, t, pair);
            if (!prime || IsZero(d))
                continue;
            ZZ_pX gcd, ns, nt;
            XGCD(gcd, ns, nt, pair.a, pair.b);
            const ZZ_p c = LeadCoeff(d);
            EXPECT_EQ(d, c * gcd);
            EXPECT_EQ(s, c * ns);
            EXPECT_EQ(t, c * nt);
        }
    }
}

// The example, and the conventions for zero inputs.
TEST(XEuklid, TheEdgesGiveTheirConventions) {
    ZZ_p::init(to_ZZ(7));
    ZZ_pX a, b, d, s, t;
    std::istringstream("[1 4 4 1] [2 4 6]") >> a >> b;
    xeuklid(d, s, t, a, b);
    EXPECT_EQ(text(d), "[4]");
    EXPECT_EQ(text(s), "[3 5]");
    EXPECT_EQ(text(t), "[4 1 5]");
    const ZZ_pX zero, x = a;
    xeuklid(d, s, t, zero, x);
    EXPECT_TRUE(d == x && IsZero(s) && IsOne(t));
    xeuklid(d, s, t, x, zero);
    EXPECT_TRUE(d == x && IsOne(s) && IsZero(t));
    xeuklid(d, s, t, zero, zero);
    EXPECT_TRUE(IsZero(d) && IsOne(s) && IsZero(t));
}

// Under a composite modulus the extended loop stops where euklid stops,
// with that divisor and no cofactors; or runs through where it does.
TEST(XEuklid, CompositeModuliStopWhereEuklidStops) {
    SetSeed(to_ZZ(34));
    int stopped = 0, through = 0;
    for (const ZZ &p : {to_ZZ(6), to_ZZ(30), to_ZZ(4294967296L), power2_ZZ(62) + 3,
                        power2_ZZ(127) + 1, power2_ZZ(128)}) {
        ZZ_p::init(p);
        for (const Pair &pair : pairs(30)) {
            SCOPED_TRACE(pair.name + ", p = " + std::to_string(conv<double>(p)));
            ZZ_pX expected, d, s, t;
            const bool ok = try_euklid(expected, pair.a, pair.b);
            (ok ? through : stopped) += 1;
            EXPECT_EQ(try_xeuklid(d, s, t, pair.a, pair.b), ok);
            EXPECT_EQ(d, expected);
            if (ok)
                expect_textbook(d, s, t, pair);
            else
                EXPECT_TRUE(IsZero(s) && IsZero(t));
        }
    }
    EXPECT_GT(stopped, 10);
    EXPECT_GT(through, 10);
}

// Any output may be an input, in both of the library's forms.
TEST(XEuklid, OutputsMayBeInputs) {
    SetSeed(to_ZZ(35));
    ZZ_p::init(to_ZZ(2147483647L));
    const ZZ_pX a = random_ZZ_pX(40), b = random_ZZ_pX(30);
    ZZ_pX d, s, t;
    xeuklid(d, s, t, a, b);
    ZZ_pX x = a, y = b, z;
    xeuklid(x, y, z, x, y);
    EXPECT_TRUE(x == d && y == s && z == t);
    x = a;
    y = b;
    xeuklid(y, x, z, x, y);
    EXPECT_TRUE(y == d && x == s && z == t);

    zz_pPush push(2147483647L);
    zz_pX za, zb, zd, zs, zt;
    conv(za, to_WordPoly(a));
    conv(zb, to_WordPoly(b));
    xeuklid(zd, zs, zt, za, zb);
    EXPECT_EQ(to_ZZ_pX(to_WordPoly(zd)), d);
    EXPECT_EQ(to_ZZ_pX(to_WordPoly(zs)), s);
    EXPECT_EQ(to_ZZ_pX(to_WordPoly(zt)), t);
    zz_pX u = zb;
    EXPECT_TRUE(try_xeuklid(u, zs, za, za, u));
    EXPECT_TRUE(u == zd && za == zt);
}

// With a team sharing every row of the remainders and the cofactors, the
// same bits as one thread.
TEST(XEuklid, ATeamGivesTheBitsOfOneThread) {
    SetSeed(to_ZZ(36));
    // A clock under which every part is on time: the team always shares.
    const Team::Clock on_time = [] { return std::int64_t{0}; };
    Team team(1, 1, on_time);
    for (std::uint64_t p : {2147483647UL, 1125899906842597UL, 9223372036854775783UL}) {
        ZZ_p::init(conv<ZZ>(static_cast<unsigned long>(p)));
        const WordPoly a = to_WordPoly(random_ZZ_pX(300)), b = to_WordPoly(random_ZZ_pX(290));
        for (const Kernel *k : testable_kernels()) {
            WordPoly x, tx;
            LoopCofactors<WordPoly> c, tc;
            ASSERT_TRUE(try_xeuklid(x, c, a, b, word_modulus(p, *k)));
            ASSERT_TRUE(try_xeuklid(tx, tc, a, b, word_modulus(p, *k), {}, &team));
            EXPECT_EQ(tx, x) << k->name;
            ASSERT_TRUE(c.split && tc.split) << k->name;
            for_each_cofactor(c, tc, [&](const WordPoly &one, const WordPoly &shared) {
                EXPECT_EQ(shared, one) << k->name;
            });
        }
    }
    EXPECT_GT(team.shared_jobs(), 1000u);
}

} // namespace

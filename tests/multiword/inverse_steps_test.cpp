// The multi-word inverse by division steps against the library's InvMod,
// on moduli of every width it serves and on the inputs where its steps
// change course: 0, 1, p - 1, powers of two, common factors, random ones.
#include "multiword/inverse_steps.h"
#include "multiword/multiword.h"

#include <NTL/ZZ.h>
#include <gtest/gtest.h>

#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

using Words = std::vector<std::uint64_t>;

Words words_of(const ZZ &x, int words) {
    Words w(static_cast<std::size_t>(words));
    BytesFromZZ(reinterpret_cast<unsigned char *>(w.data()), x, 8L * words);
    return w;
}

ZZ from_words(const Words &w) {
    ZZ x;
    ZZFromBytes(x, reinterpret_cast<const unsigned char *>(w.data()),
                8L * static_cast<long>(w.size()));
    return x;
}

int words_for(const ZZ &p) { return static_cast<int>((NumBits(p) + 63) / 64); }

// The inputs that matter for p, and some random ones.
std::vector<ZZ> inputs(const ZZ &p) {
    std::vector<ZZ> xs = {ZZ(0), ZZ(1), ZZ(2), ZZ(3), p - 1, p - 2, (p - 1) / 2, (p + 1) / 2};
    for (long k : {61L, 62L, 63L, 64L, 124L, NumBits(p) - 1})
        if (k < NumBits(p))
            xs.push_back(power2_ZZ(k));
    for (int i = 0; i < 40; ++i)
        xs.push_back(RandomBnd(p));
    return xs;
}

// x^-1 scale mod p as inverse gives it, taking its steps one at a time, or
// false where it finds none.
bool inverse_by_steps(ZZ &out, const ZZ &x, const ZZ &p, const ZZ &scale) {
    const int n = words_for(p);
    const Words pw = words_of(p, n), xw = words_of(x, n), sw = words_of(scale, n);
    const InverseModulus m = inverse_modulus(pw.data(), n, sw.data());
    MultiwordInverseSteps s = inverse_steps(xw.data(), m);
    int parts = 0;
    for (; !inverse_steps_done(s); ++parts)
        take_inverse_step(s, m);
    Words ow(static_cast<std::size_t>(n), 0);
    const bool found = finish_inverse(ow.data(), s, m);
    // A batch of 62 steps is taken in three parts, and the steps never need
    // more than about 2.9 times p's bits (Bernstein and Yang's bound).
    EXPECT_LE(parts, 3 * ((49 * NumBits(p) + 80) / 17 / 62 + 1));
    out = from_words(ow);
    return found;
}

TEST(MultiwordInverse, MatchesInvModOnEveryWidth) {
    SetSeed(ZZ(20261217));
    std::vector<ZZ> moduli = {power2_ZZ(63) + 29, power2_ZZ(64) - 59, power2_ZZ(127) - 1,
                              power2_ZZ(255) - 19, power2_ZZ(521) - 1};
    for (long bits : {124L, 125L, 186L, 187L, 1024L, max_multiword_bits}) {
        ZZ p = power2_ZZ(bits) - 1;
        while (!ProbPrime(p))
            p -= 2;
        moduli.push_back(p);
    }
    for (const ZZ &p : moduli) {
        const ZZ scale = power2_ZZ(46L * 24) % p;
        for (const ZZ &x : inputs(p)) {
            ZZ got;
            const bool found = inverse_by_steps(got, x, p, scale);
            ASSERT_EQ(found, !IsZero(x)) << "p = " << p << ", x = " << x;
            if (found) {
                ASSERT_EQ(got, MulMod(InvMod(x, p), scale, p)) << "p = " << p << ", x = " << x;
            }
        }
    }
}

// Odd composite moduli: a common factor is found, whatever its size, and
// the others are inverted.
TEST(MultiwordInverse, FindsCommonFactors) {
    SetSeed(ZZ(17));
    const ZZ q = NextPrime(power2_ZZ(300)), r = NextPrime(power2_ZZ(700));
    for (const ZZ &p : {ZZ(3) * q * r, q * r, q * q * q}) {
        std::vector<ZZ> xs = {q, r, q * 5, p - q, ZZ(3), power2_ZZ(64) * q};
        for (int i = 0; i < 20; ++i)
            xs.push_back(RandomBnd(p));
        for (ZZ x : xs) {
            x %= p;
            ZZ got;
            const bool found = inverse_by_steps(got, x, p, ZZ(1));
            ASSERT_EQ(found, GCD(x, p) == 1) << "x = " << x;
            if (found) {
                ASSERT_EQ(got, InvMod(x, p)) << "x = " << x;
            }
        }
    }
}

TEST(MultiwordInverse, AtOnceAsStepByStep) {
    const ZZ p = power2_ZZ(255) - 19, x = power2_ZZ(200) + 12345;
    const int n = words_for(p);
    const Words pw = words_of(p, n), xw = words_of(x, n);
    const InverseModulus m = inverse_modulus(pw.data(), n);
    Words ow(static_cast<std::size_t>(n), 0);
    ASSERT_TRUE(inverse(ow.data(), xw.data(), m));
    EXPECT_EQ(from_words(ow), InvMod(x, p));
    const Words zero(static_cast<std::size_t>(n), 0);
    Words kept = ow;
    EXPECT_FALSE(inverse(kept.data(), zero.data(), m));
    EXPECT_EQ(kept, ow); // left alone
}

} // namespace

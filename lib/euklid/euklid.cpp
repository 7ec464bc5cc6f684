#include "euklid/euklid.h"
#include "euklid/loop.h"
#include "euklid/multiword_euklid.h"
#include "modulus/path.h"

#include <utility>

using namespace NTL;

namespace polygcd {

namespace {

// The library's big integers for the Euclidean loop (euklid/loop.h), for a
// modulus wider than a word that multi-word residues do not serve (even, or
// past their widest). The divisor's leading coefficient is checked for an
// inverse, which the library's remainder would otherwise raise its error
// for. Polynomials are moved by swapping their coefficient vectors, which
// costs O(1), so the loop costs only its remainders.
struct BigIntegerResidues {
    using Poly = ZZ_pX;
    struct Inverse {};
    ZZVec tmp; // scratch of the remainders
    ZZ inverse;

    static long degree(const ZZ_pX &x) { return deg(x); }
    void start(ZZ_pX &a, ZZ_pX &) { tmp.SetSize(deg(a) + 1, ZZ_p::ExtendedModulusSize()); }
    void finish(ZZ_pX &) const {}
    bool invert_lead(Inverse &, const ZZ_pX &, const ZZ_pX &b) {
        return InvModStatus(inverse, rep(LeadCoeff(b)), ZZ_p::modulus()) == 0;
    }
    // Successive remainders usually differ in degree by one, where the
    // classical division is the fastest; it reuses the scratch instead of
    // allocating its own each time. PlainRem with a ZZVec scratch is an NTL
    // routine beyond its manual, declared in ZZ_pX.h, as is
    // NTL_ZZ_pX_DIV_CROSSOVER. A long quotient, as in an unbalanced first
    // step, goes to the library's rem, which switches to fast division.
    void remainder(ZZ_pX &a, const ZZ_pX &b, Inverse &) {
        if (deg(a) - deg(b) < NTL_ZZ_pX_DIV_CROSSOVER)
            PlainRem(r, a, b, tmp);
        else
            rem(r, a, b);
        swap(a, r);
    }
    ZZ_pX r;
};

bool try_big_integer_euklid(ZZ_pX &x, ZZ_pX a, ZZ_pX b, const EuklidStep &step) {
    BigIntegerResidues residues;
    return euklid_loop(x, std::move(a), std::move(b), residues, step);
}

// euklid's path, by the library's current modulus.
bool try_euklid_on_path(ZZ_pX &x, ZZ_pX a, ZZ_pX b, const ModulusPath &path,
                        const EuklidStep &step) {
    switch (path.residues) {
    case Residues::words: {
        WordPoly w;
        const bool ok = try_euklid(w, to_WordPoly(a), to_WordPoly(b), path.word, step);
        conv(x, w);
        return ok;
    }
    case Residues::multiword:
        return try_euklid(x, a, b, path.multiword, step);
    case Residues::big_integers:
        break;
    }
    return try_big_integer_euklid(x, std::move(a), std::move(b), step);
}

} // namespace

bool try_euklid(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b, const EuklidStep &step) {
    return try_euklid_on_path(x, a, b, modulus_path(ZZ_p::modulus()), step);
}

ZZ_pX euklid(ZZ_pX a, ZZ_pX b, const EuklidStep &step) {
    ZZ_pX x;
    // The loop takes the copies it works on.
    if (!try_euklid_on_path(x, std::move(a), std::move(b), modulus_path(ZZ_p::modulus()), step))
        ArithmeticError(non_invertible);
    return x;
}

ZZ_pX euklid(ZZ_pX a, ZZ_pX b) { return euklid(std::move(a), std::move(b), EuklidStep{}); }

void euklid(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b) { x = euklid(a, b); }

bool try_euklid(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b) {
    return try_euklid(x, a, b, EuklidStep{});
}

namespace {

// x = euklid of a and b, the words of the library's word-size polynomials,
// under its current zz_p modulus, below 2^63 always.
bool try_word_euklid(zz_pX &x, WordPoly a, WordPoly b) {
    const auto p = static_cast<std::uint64_t>(zz_p::modulus());
    WordPoly w;
    const bool ok = try_euklid(w, std::move(a), std::move(b), word_modulus(p));
    conv(x, w);
    return ok;
}

} // namespace

bool try_euklid(zz_pX &x, const zz_pX &a, const zz_pX &b) {
    return try_word_euklid(x, to_WordPoly(a), to_WordPoly(b));
}

zz_pX euklid(zz_pX a, zz_pX b) {
    WordPoly wa = to_WordPoly(a), wb = to_WordPoly(b);
    // The copies go once they are words.
    a.kill();
    b.kill();
    zz_pX x;
    // The error is the library's own: its inverse of the divisor's leading
    // coefficient raises what its remainder would have.
    if (!try_word_euklid(x, std::move(wa), std::move(wb)))
        inv(LeadCoeff(x));
    return x;
}

void euklid(zz_pX &x, const zz_pX &a, const zz_pX &b) { x = euklid(a, b); }

} // namespace polygcd

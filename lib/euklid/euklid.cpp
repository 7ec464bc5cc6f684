#include "euklid/euklid.h"
#include "euklid/multiword_euklid.h"
#include "kernels/multiword_kernel.h"

#include <utility>

using namespace NTL;

namespace polygcd {

namespace {

// r = a mod b on the library's residues. Successive remainders usually
// differ in degree by one, where the classical division is the fastest; it
// reuses the scratch tmp instead of allocating its own each time. PlainRem
// with a ZZVec scratch is an NTL routine beyond its manual, declared in
// ZZ_pX.h, as is NTL_ZZ_pX_DIV_CROSSOVER. A long quotient, as in an
// unbalanced first step, goes to the library's rem, which switches to fast
// division.
void remainder(ZZ_pX &r, const ZZ_pX &a, const ZZ_pX &b, ZZVec &tmp) {
    if (deg(a) - deg(b) < NTL_ZZ_pX_DIV_CROSSOVER)
        PlainRem(r, a, b, tmp);
    else
        rem(r, a, b);
}

// The big-integer loop, for a modulus wider than a word that multi-word
// residues do not serve (even, or past their widest). Before each division
// the divisor's leading coefficient is checked for an inverse, which the
// library's remainder would otherwise raise its error for.
bool try_big_integer_euklid(ZZ_pX &x, ZZ_pX a, ZZ_pX b, const EuklidStep &step) {
    // Polynomials are moved by swapping their coefficient vectors, which costs
    // O(1), so the loop costs only its remainders.
    ZZ_pX r;
    if (deg(a) < deg(b)) {
        swap(r, a);
        swap(a, b);
        swap(b, r);
    }
    ZZVec tmp(deg(a) + 1, ZZ_p::ExtendedModulusSize());
    ZZ inverse;
    const long first_degree = deg(b);
    while (b != 0) {
        if (step)
            step(deg(b), first_degree);
        if (InvModStatus(inverse, rep(LeadCoeff(b)), ZZ_p::modulus()) != 0) {
            swap(x, b);
            return false;
        }
        remainder(r, a, b, tmp);
        swap(a, b);
        swap(b, r);
    }
    swap(x, a);
    return true;
}

} // namespace

bool try_euklid(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b, const EuklidStep &step) {
    const ZZ &p = ZZ_p::modulus();
    if (fits_word(p)) {
        WordPoly w;
        const std::uint64_t word_p = NTL::conv<unsigned long>(p);
        const bool ok = try_euklid(w, to_WordPoly(a), to_WordPoly(b), word_modulus(word_p),
                                   kernel_for_modulus(word_p), step);
        conv(x, w);
        return ok;
    }
    if (multiword_serves(p))
        return try_euklid(x, a, b, multiword_kernel(NumBits(p)), step);
    return try_big_integer_euklid(x, a, b, step);
}

ZZ_pX euklid(ZZ_pX a, ZZ_pX b, const EuklidStep &step) {
    ZZ_pX x;
    // The big-integer loop takes the copies it works on.
    const ZZ &p = ZZ_p::modulus();
    const bool ok = fits_word(p) || multiword_serves(p)
                        ? try_euklid(x, a, b, step)
                        : try_big_integer_euklid(x, std::move(a), std::move(b), step);
    if (!ok)
        ArithmeticError("ZZ_p: division by non-invertible element");
    return x;
}

ZZ_pX euklid(ZZ_pX a, ZZ_pX b) { return euklid(std::move(a), std::move(b), EuklidStep{}); }

void euklid(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b) { x = euklid(a, b); }

bool try_euklid(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b) {
    return try_euklid(x, a, b, EuklidStep{});
}

namespace {

// x = euklid of a and b, the words of the library's word-size polynomials,
// under its current zz_p modulus.
bool try_word_euklid(zz_pX &x, WordPoly a, WordPoly b) {
    const auto p = static_cast<std::uint64_t>(zz_p::modulus());
    WordPoly w;
    const bool ok =
        try_euklid(w, std::move(a), std::move(b), word_modulus(p), kernel_for_modulus(p));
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

EuklidPath euklid_path(const ZZ &p) {
    if (fits_word(p))
        return {EuklidPath::words, kernel_for_modulus(NTL::conv<unsigned long>(p)).name};
    if (multiword_serves(p))
        return {EuklidPath::multiword, multiword_kernel(NumBits(p)).name};
    return {EuklidPath::big_integers, nullptr};
}

} // namespace polygcd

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
    using Quotient = ZZ_pX;
    ZZVec tmp; // scratch of the remainders
    ZZ inverse;
    ZZ_pX r;

    static long degree(const ZZ_pX &x) { return deg(x); }
    void start(ZZ_pX &a, ZZ_pX &) { tmp.SetSize(deg(a) + 1, ZZ_p::ExtendedModulusSize()); }
    void finish(ZZ_pX &) const {}
    bool invert_lead(Inverse &, const ZZ_pX &, const ZZ_pX &b) {
        return InvModStatus(inverse, rep(LeadCoeff(b)), ZZ_p::modulus()) == 0;
    }
    // Successive remainders usually differ in degree by one, where the
    // classical division is the fastest; it reuses the scratch instead of
    // allocating its own each time. PlainRem and PlainDivRem with a ZZVec
    // scratch are NTL routines beyond its manual, declared in ZZ_pX.h, as is
    // NTL_ZZ_pX_DIV_CROSSOVER. A long quotient, as in an unbalanced first
    // step, goes to the library's rem, which switches to fast division.
    void remainder(ZZ_pX &a, const ZZ_pX &b, Inverse &, ZZ_pX *q) {
        const bool plain = deg(a) - deg(b) < NTL_ZZ_pX_DIV_CROSSOVER;
        if (q == nullptr && plain)
            PlainRem(r, a, b, tmp);
        else if (q == nullptr)
            rem(r, a, b);
        else if (plain)
            PlainDivRem(*q, r, a, b, tmp);
        else
            DivRem(*q, r, a, b);
        swap(a, r);
    }
    static ZZ_pX zero(std::size_t) { return ZZ_pX(); }
    static ZZ_pX one(std::size_t) { return ZZ_pX(1); }
    static void subtract_product(ZZ_pX &u, const ZZ_pX &q, const ZZ_pX &v) { u -= q * v; }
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

// The extended loop on the path, for deg a >= deg b: x, and u, a's cofactor.
bool try_xeuklid_on_path(ZZ_pX &x, ZZ_pX &u, const ZZ_pX &a, const ZZ_pX &b,
                         const ModulusPath &path, const EuklidStep &step) {
    switch (path.residues) {
    case Residues::words: {
        WordPoly wx, wu;
        const bool ok = try_xeuklid(wx, wu, to_WordPoly(a), to_WordPoly(b), path.word, step);
        conv(x, wx);
        conv(u, wu);
        return ok;
    }
    case Residues::multiword: {
        const MultiwordModulus &m = path.multiword;
        MultiwordPoly ma, mb, mx, mu;
        conv(ma, a, m);
        conv(mb, b, m);
        const bool ok = try_xeuklid(mx, mu, std::move(ma), std::move(mb), m, step);
        conv(x, mx, m);
        conv(u, mu, m);
        return ok;
    }
    case Residues::big_integers:
        break;
    }
    BigIntegerResidues residues;
    return xeuklid_loop(x, u, a, b, residues, step);
}

// s and t from u, the cofactor of the larger of a and b: u larger + v
// smaller = d, exactly, and the smaller's leading coefficient is a unit,
// since the loop took its inverse first. On either of the library's forms.
template <class Poly>
void cofactors(Poly &s, Poly &t, const Poly &d, const Poly &u, const Poly &a, const Poly &b) {
    const bool swapped = deg(a) < deg(b);
    const Poly &larger = swapped ? b : a, &smaller = swapped ? a : b;
    Poly v;
    if (!IsZero(smaller))
        div(v, d - u * larger, smaller);
    s = swapped ? v : u;
    t = swapped ? u : v;
}

} // namespace

void bezout_cofactors(ZZ_pX &s, ZZ_pX &t, const ZZ_pX &d, const ZZ_pX &u, const ZZ_pX &a,
                      const ZZ_pX &b) {
    cofactors(s, t, d, u, a, b);
}

void bezout_cofactors(WordPoly &s, WordPoly &t, const WordPoly &d, const WordPoly &u,
                      const WordPoly &a, const WordPoly &b, const ModulusPath &path) {
    if (path.fits_word_library()) {
        // NTL's word-size polynomials multiply and divide faster.
        zz_pPush push(static_cast<long>(path.word.p));
        zz_pX zd, zu, za, zb, zs, zt;
        conv(zd, d);
        conv(zu, u);
        conv(za, a);
        conv(zb, b);
        cofactors(zs, zt, zd, zu, za, zb);
        s = to_WordPoly(zs);
        t = to_WordPoly(zt);
        return;
    }
    ZZ_pX zs, zt;
    cofactors(zs, zt, to_ZZ_pX(d), to_ZZ_pX(u), to_ZZ_pX(a), to_ZZ_pX(b));
    s = to_WordPoly(zs);
    t = to_WordPoly(zt);
}

bool try_xeuklid_loop(ZZ_pX &x, ZZ_pX &u, const ZZ_pX &a, const ZZ_pX &b, const EuklidStep &step) {
    const bool swapped = deg(a) < deg(b);
    return try_xeuklid_on_path(x, u, swapped ? b : a, swapped ? a : b,
                               modulus_path(ZZ_p::modulus()), step);
}

bool try_xeuklid(WordPoly &d, WordPoly &s, WordPoly &t, const WordPoly &a, const WordPoly &b,
                 const ModulusPath &path, const EuklidStep &step) {
    const bool swapped = deg(a) < deg(b);
    WordPoly u;
    s.clear();
    t.clear();
    const bool ok = try_xeuklid(d, u, swapped ? b : a, swapped ? a : b, path.word, step);
    if (ok)
        bezout_cofactors(s, t, d, u, a, b, path);
    return ok;
}

bool try_xeuklid(ZZ_pX &d, ZZ_pX &s, ZZ_pX &t, const ZZ_pX &a, const ZZ_pX &b,
                 const EuklidStep &step) {
    const ModulusPath path = modulus_path(ZZ_p::modulus());
    if (path.residues == Residues::words) {
        WordPoly wd, ws, wt;
        const bool ok = try_xeuklid(wd, ws, wt, to_WordPoly(a), to_WordPoly(b), path, step);
        // The outputs last: any of them may be an input.
        conv(d, wd);
        conv(s, ws);
        conv(t, wt);
        return ok;
    }
    const bool swapped = deg(a) < deg(b);
    ZZ_pX x, u, cs, ct;
    const bool ok = try_xeuklid_on_path(x, u, swapped ? b : a, swapped ? a : b, path, step);
    if (ok)
        bezout_cofactors(cs, ct, x, u, a, b);
    // The outputs last: any of them may be an input.
    swap(d, x);
    swap(s, cs);
    swap(t, ct);
    return ok;
}

bool try_xeuklid(ZZ_pX &d, ZZ_pX &s, ZZ_pX &t, const ZZ_pX &a, const ZZ_pX &b) {
    return try_xeuklid(d, s, t, a, b, EuklidStep{});
}

void xeuklid(ZZ_pX &d, ZZ_pX &s, ZZ_pX &t, const ZZ_pX &a, const ZZ_pX &b) {
    if (!try_xeuklid(d, s, t, a, b))
        ArithmeticError(non_invertible);
}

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

bool try_xeuklid(zz_pX &d, zz_pX &s, zz_pX &t, const zz_pX &a, const zz_pX &b) {
    const ModulusPath path = modulus_path(static_cast<std::uint64_t>(zz_p::modulus()));
    WordPoly wd, ws, wt;
    const bool ok = try_xeuklid(wd, ws, wt, to_WordPoly(a), to_WordPoly(b), path);
    // The outputs last: any of them may be an input.
    conv(d, wd);
    conv(s, ws);
    conv(t, wt);
    return ok;
}

void xeuklid(zz_pX &d, zz_pX &s, zz_pX &t, const zz_pX &a, const zz_pX &b) {
    // The error is the library's own, as euklid's.
    if (!try_xeuklid(d, s, t, a, b))
        inv(LeadCoeff(d));
}

} // namespace polygcd

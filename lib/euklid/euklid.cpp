#include "euklid/euklid.h"
#include "euklid/loop.h"
#include "euklid/multiword_euklid.h"
#include "modulus/path.h"

#include "process/team.h"

#include <NTL/BasicThreadPool.h>
#include <NTL/FFT_impl.h>

#include <algorithm>
#include <memory>
#include <utility>

using namespace NTL;

namespace polygcd {

namespace {

// Whether this thread has no modulus of the library's set (the library's
// moduli are its threads' own): then the only polynomials are zero, and
// each entry point does what the library's own GCD or XGCD does for them
// (zero; or its error, where its XGCD constructs a 1 it has no modulus for)
// instead of reading a modulus that is not there.
template <class Residue> bool no_modulus();
template <> bool no_modulus<ZZ_p>() { return ZZ_pInfo == nullptr; }
template <> bool no_modulus<zz_p>() { return zz_pInfo == nullptr; }

// The length of a product from which combine transforms the cofactors.
constexpr long fft_from = 256;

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

// A team for a caller that gave the library's thread boost more than one
// thread (SetNumThreads), as the library's own routines take them, where
// euklid's rows will be long enough to share; none by default.
std::unique_ptr<Team> boost_team(long degree) {
    const long threads = AvailableThreads();
    if (threads < 2 || degree < static_cast<long>(Team::default_split_from))
        return nullptr;
    return std::make_unique<Team>(static_cast<unsigned>(threads - 1));
}

// euklid's path, by the library's current modulus; without a team, the
// library's thread boost's.
bool try_euklid_on_path(ZZ_pX &x, ZZ_pX a, ZZ_pX b, const ModulusPath &path, const EuklidStep &step,
                        Team *team = nullptr) {
    std::unique_ptr<Team> boost;
    if (team == nullptr && path.residues != Residues::big_integers) {
        boost = boost_team(std::max(deg(a), deg(b)));
        team = boost.get();
    }
    switch (path.residues) {
    case Residues::words: {
        WordPoly w;
        const bool ok = try_euklid(w, to_WordPoly(a), to_WordPoly(b), path.word, step, team);
        conv(x, w);
        return ok;
    }
    case Residues::multiword:
        return try_euklid(x, a, b, path.multiword, step, team);
    case Residues::big_integers:
        break;
    }
    return try_big_integer_euklid(x, std::move(a), std::move(b), step);
}

// The loop's cofactors in another form, each converted by to.
template <class To, class From, class Convert>
LoopCofactors<To> converted(const LoopCofactors<From> &c, const Convert &to) {
    LoopCofactors<To> x;
    x.split = c.split;
    for_each_cofactor(x, c, to);
    return x;
}

// The extended loop on the path, for deg a >= deg b: x, and the cofactors.
bool try_xeuklid_on_path(ZZ_pX &x, LoopCofactors<ZZ_pX> &c, const ZZ_pX &a, const ZZ_pX &b,
                         const ModulusPath &path, const EuklidStep &step) {
    switch (path.residues) {
    case Residues::words: {
        WordPoly wx;
        LoopCofactors<WordPoly> wc;
        const bool ok = try_xeuklid(wx, wc, to_WordPoly(a), to_WordPoly(b), path.word, step);
        conv(x, wx);
        c = converted<ZZ_pX>(wc, [](ZZ_pX &out, const WordPoly &in) { conv(out, in); });
        return ok;
    }
    case Residues::multiword: {
        const MultiwordModulus &m = path.multiword;
        MultiwordPoly ma, mb, mx;
        LoopCofactors<MultiwordPoly> mc;
        conv(ma, a, m);
        conv(mb, b, m);
        const bool ok = try_xeuklid(mx, mc, std::move(ma), std::move(mb), m, step);
        conv(x, mx, m);
        c = converted<ZZ_pX>(mc, [&m](ZZ_pX &out, const MultiwordPoly &in) { conv(out, in, m); });
        return ok;
    }
    case Residues::big_integers:
        break;
    }
    BigIntegerResidues residues;
    return xeuklid_loop(x, c, a, b, residues, step);
}

// The cofactors of the loop's larger and smaller input from what it left.
template <class Poly> void combine(Poly &s, Poly &t, const LoopCofactors<Poly> &c) {
    if (!c.split) {
        s = c.s;
        t = c.t;
        return;
    }
    Poly s_out = c.s * c.s0 + c.t * c.s1;
    t = c.s * c.t0 + c.t * c.t1;
    s = s_out;
}

// The same on NTL's word-size polynomials, where the four products share
// their transforms: six forward and two back, where four products take
// twelve. Short ones multiply as the library does.
void combine(zz_pX &s, zz_pX &t, const LoopCofactors<zz_pX> &c) {
    const long top = std::max(deg(c.s0), deg(c.t0)), bottom = std::max(deg(c.s1), deg(c.t1));
    const long size = std::max(deg(c.s) + top, deg(c.t) + bottom) + 1;
    if (!c.split || size < fft_from || IsZero(c.s) || IsZero(c.t)) {
        combine<zz_pX>(s, t, c);
        return;
    }
    const long k = NextPowerOfTwo(size), len = FFTRoundUp(size, k);
    const auto transform = [&](const zz_pX &x) {
        fftRep r(INIT_SIZE, k);
        TofftRep_trunc(r, x, k, len);
        return r;
    };
    const fftRep u = transform(c.s), v = transform(c.t);
    const auto row = [&](zz_pX &x, const zz_pX &x0, const zz_pX &x1) {
        fftRep r0 = transform(x0), r1 = transform(x1);
        mul(r0, r0, u);
        mul(r1, r1, v);
        add(r0, r0, r1);
        FromfftRep(x, r0, 0, size - 1);
    };
    row(s, c.s0, c.s1);
    row(t, c.t0, c.t1);
}

// s and t of a and b from the loop's cofactors of the larger and the
// smaller, on either of the library's forms.
template <class Poly>
void cofactors(Poly &s, Poly &t, const LoopCofactors<Poly> &c, const Poly &a, const Poly &b) {
    combine(s, t, c);
    if (deg(a) < deg(b))
        swap(s, t);
}

} // namespace

void bezout_cofactors(ZZ_pX &s, ZZ_pX &t, const LoopCofactors<ZZ_pX> &c, const ZZ_pX &a,
                      const ZZ_pX &b) {
    cofactors(s, t, c, a, b);
}

namespace {

// combine on words modulo p by two of NTL's FFT primes q0 and q1, where the
// exact sums of products, below (len u + len v) (p - 1)^2, are below q0 q1:
// each prime's transforms then take one prime's work, where NTL's word-size
// polynomials modulo a p above about 2^47 take three primes' (a sixth of
// the extended Euclid's time at 2^50, n = 5000: bench/HISTORY.md, section
// 24). The two residues of each coefficient are put together by the Chinese
// remainder theorem and reduced modulo p. False, and nothing done, where
// the sums do not fit.
bool combine_by_two_primes(WordPoly &s, WordPoly &t, const LoopCofactors<WordPoly> &c,
                           std::uint64_t p) {
    // The primes, as the library's FFT contexts have them (its tables are
    // built with the first).
    std::uint64_t q[2];
    for (long i = 0; i < 2; ++i) {
        zz_pPush push(INIT_FFT, i);
        q[i] = static_cast<std::uint64_t>(zz_p::modulus());
    }
    const std::uint64_t q0 = q[0], q1 = q[1];
    const uint128 square = static_cast<uint128>(p - 1) * (p - 1);
    const uint128 room = static_cast<uint128>(q0) * q1;
    const auto terms = static_cast<uint128>(std::max<std::size_t>(c.s.size() + c.t.size(), 1));
    if (square != 0 && terms > (room - 1) / square)
        return false;
    WordPoly residues[2][2]; // [prime][s, t]
    for (long i = 0; i < 2; ++i) {
        zz_pPush push(INIT_FFT, i);
        zz_pX zs, zt;
        combine(zs, zt, converted<zz_pX>(c, [](zz_pX &out, const WordPoly &in) { conv(out, in); }));
        residues[i][0] = to_WordPoly(zs);
        residues[i][1] = to_WordPoly(zt);
    }
    // x = r0 + q0 ((r1 - r0) / q0 mod q1), below q0 q1, then mod p.
    const auto inverse =
        static_cast<std::uint64_t>(InvMod(static_cast<long>(q0 % q1), static_cast<long>(q1)));
    for (int k = 0; k < 2; ++k) {
        const WordPoly &r0 = residues[0][k], &r1 = residues[1][k];
        WordPoly &x = k == 0 ? s : t;
        x.assign(std::max(r0.size(), r1.size()), 0);
        for (std::size_t i = 0; i < x.size(); ++i) {
            const std::uint64_t a0 = i < r0.size() ? r0[i] : 0, a1 = i < r1.size() ? r1[i] : 0;
            const std::uint64_t d = a1 >= a0 % q1 ? a1 - a0 % q1 : a1 + q1 - a0 % q1;
            const auto h = static_cast<std::uint64_t>(static_cast<uint128>(d) * inverse % q1);
            x[i] = static_cast<std::uint64_t>((static_cast<uint128>(h) * q0 + a0) % p);
        }
        while (!x.empty() && x.back() == 0)
            x.pop_back();
    }
    return true;
}

} // namespace

void bezout_cofactors(WordPoly &s, WordPoly &t, const LoopCofactors<WordPoly> &c, const WordPoly &a,
                      const WordPoly &b, const ModulusPath &path) {
    const bool swapped = deg(a) < deg(b);
    WordPoly ws, wt;
    if (c.split && combine_by_two_primes(ws, wt, c, path.word.p)) {
        s = swapped ? wt : ws;
        t = swapped ? ws : wt;
        return;
    }
    if (path.fits_word_library()) {
        // NTL's word-size polynomials multiply faster.
        zz_pPush push(static_cast<long>(path.word.p));
        zz_pX zs, zt;
        combine(zs, zt, converted<zz_pX>(c, [](zz_pX &out, const WordPoly &in) { conv(out, in); }));
        s = to_WordPoly(swapped ? zt : zs);
        t = to_WordPoly(swapped ? zs : zt);
        return;
    }
    ZZ_pX zs, zt;
    combine(zs, zt, converted<ZZ_pX>(c, [](ZZ_pX &out, const WordPoly &in) { conv(out, in); }));
    s = to_WordPoly(swapped ? zt : zs);
    t = to_WordPoly(swapped ? zs : zt);
}

bool try_xeuklid_loop(ZZ_pX &x, LoopCofactors<ZZ_pX> &c, const ZZ_pX &a, const ZZ_pX &b,
                      const EuklidStep &step) {
    const bool swapped = deg(a) < deg(b);
    return try_xeuklid_on_path(x, c, swapped ? b : a, swapped ? a : b,
                               modulus_path(ZZ_p::modulus()), step);
}

bool try_xeuklid(WordPoly &d, WordPoly &s, WordPoly &t, const WordPoly &a, const WordPoly &b,
                 const ModulusPath &path, const EuklidStep &step) {
    const bool swapped = deg(a) < deg(b);
    LoopCofactors<WordPoly> c;
    s.clear();
    t.clear();
    const bool ok = try_xeuklid(d, c, swapped ? b : a, swapped ? a : b, path.word, step);
    if (ok)
        bezout_cofactors(s, t, c, a, b, path);
    return ok;
}

bool try_xeuklid(ZZ_pX &d, ZZ_pX &s, ZZ_pX &t, const ZZ_pX &a, const ZZ_pX &b,
                 const EuklidStep &step) {
    if (no_modulus<ZZ_p>()) {
        XGCD(d, s, t, a, b);
        return true;
    }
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
    ZZ_pX x, cs, ct;
    LoopCofactors<ZZ_pX> c;
    const bool ok = try_xeuklid_on_path(x, c, swapped ? b : a, swapped ? a : b, path, step);
    if (ok)
        bezout_cofactors(cs, ct, c, a, b);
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

bool try_euklid(ZZ_pX &x, const ZZ_pX &a, const ZZ_pX &b, const EuklidStep &step, Team *team) {
    if (no_modulus<ZZ_p>()) {
        GCD(x, a, b);
        return true;
    }
    return try_euklid_on_path(x, a, b, modulus_path(ZZ_p::modulus()), step, team);
}

ZZ_pX euklid(ZZ_pX a, ZZ_pX b, const EuklidStep &step) {
    ZZ_pX x;
    if (no_modulus<ZZ_p>()) {
        GCD(x, a, b);
        return x;
    }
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
    const std::unique_ptr<Team> team = boost_team(std::max(deg(a), deg(b)));
    WordPoly w;
    const bool ok = try_euklid(w, std::move(a), std::move(b), word_modulus(p), {}, team.get());
    conv(x, w);
    return ok;
}

} // namespace

bool try_euklid(zz_pX &x, const zz_pX &a, const zz_pX &b) {
    if (no_modulus<zz_p>()) {
        GCD(x, a, b);
        return true;
    }
    return try_word_euklid(x, to_WordPoly(a), to_WordPoly(b));
}

zz_pX euklid(zz_pX a, zz_pX b) {
    if (no_modulus<zz_p>())
        return GCD(a, b);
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
    if (no_modulus<zz_p>()) {
        XGCD(d, s, t, a, b);
        return true;
    }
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

// What the differential tests of euklid measure against: the textbook loop
// on the library's residues, pairs whose remainder sequence is fixed in
// advance, and the library's text of a polynomial.
#pragma once

#include <NTL/ZZ_pX.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The Euclidean loop as the textbook writes it, on ZZ_pX with the library's
// %. Returns false, with x the divisor, where a leading coefficient has no
// inverse modulo p.
inline bool reference_euklid(NTL::ZZ_pX &x, NTL::ZZ_pX a, NTL::ZZ_pX b) {
    if (deg(a) < deg(b))
        swap(a, b);
    while (b != 0) {
        if (!IsOne(GCD(rep(LeadCoeff(b)), NTL::ZZ_p::modulus()))) {
            x = b;
            return false;
        }
        NTL::ZZ_pX r = a % b;
        a = b;
        b = r;
    }
    x = a;
    return true;
}

// The extended loop as the textbook writes it: d as reference_euklid, and
// the cofactors s of a and t of b with s a + t b = d, kept beside each
// remainder. Returns false where reference_euklid does.
inline bool reference_xeuklid(NTL::ZZ_pX &d, NTL::ZZ_pX &s, NTL::ZZ_pX &t, NTL::ZZ_pX a,
                              NTL::ZZ_pX b) {
    const bool swapped = deg(a) < deg(b);
    if (swapped)
        swap(a, b);
    NTL::ZZ_pX u0(1), u1, v0, v1(1); // a = 1 a + 0 b, b = 0 a + 1 b
    while (b != 0) {
        if (!IsOne(GCD(rep(LeadCoeff(b)), NTL::ZZ_p::modulus()))) {
            d = b;
            return false;
        }
        NTL::ZZ_pX q, r;
        DivRem(q, r, a, b);
        a = b;
        b = r;
        NTL::ZZ_pX u = u0 - q * u1, v = v0 - q * v1;
        u0 = u1;
        u1 = u;
        v0 = v1;
        v1 = v;
    }
    d = a;
    s = swapped ? v0 : u0;
    t = swapped ? u0 : v0;
    return true;
}

// A pair whose remainder sequence is fixed in advance: from the last
// remainder g upwards, r[i-1] = q[i] * r[i] + r[i+1], with the quotient
// degrees given (the first one, for the top pair, first).
inline std::pair<NTL::ZZ_pX, NTL::ZZ_pX> pair_with_quotients(const NTL::ZZ_pX &g,
                                                             const std::vector<long> &degrees) {
    NTL::ZZ_pX below, above = g;
    for (auto d = degrees.rbegin(); d != degrees.rend(); ++d) {
        NTL::ZZ_pX q = NTL::random_ZZ_pX(*d + 1);
        SetCoeff(q, *d, NTL::random_ZZ_p() + 1); // degree exactly d, unless 1 + random is 0
        const NTL::ZZ_pX next = q * above + below;
        below = above;
        above = next;
    }
    return {above, below};
}

// x as the library's << writes it.
inline std::string text(const NTL::ZZ_pX &x) {
    std::ostringstream s;
    s << x;
    return s.str();
}

// polygcd: the textbook Euclidean algorithm on polynomials modulo p, and its
// extension to the Bezout cofactors, on NTL's own types and fast at every
// width of p, and the timing routine of NTL's GCD that polygcd-sweep runs.
//
//     #include <polygcd/polygcd.h>
//     c++ prog.cpp $(pkg-config --cflags --libs polygcd)
//     CMake: find_package(polygcd 1.0 REQUIRED), link polygcd::polygcd
//
// Everything here works under the calling thread's current modulus, as NTL's
// own routines do: ZZ_p::init (or a ZZ_pPush) for ZZ_pX, zz_p::init for
// zz_pX. Each thread may have its own modulus; the library keeps no other
// state a caller can see. It writes nothing but mereni's table, never ends
// the process and installs no handler: errors are raised through NTL's error
// mechanism, as NTL's own routines raise them (an exception where NTL was
// built with exceptions; otherwise NTL's message and abort(), after NTL's
// ErrorCallback).
//
// Threads: where a caller has given NTL's thread boost more than one thread
// (NTL::SetNumThreads), euklid and try_euklid share their divisions among
// that many, as NTL's own routines use them, for polynomials of at least
// 4096 coefficients modulo a word or a multi-word modulus; the result is the
// same to the bit. NTL's default is one thread, and so is euklid's. Since
// version 1.2.
//
// POLYGCD_KERNEL, when set in the environment, forces the kernel euklid
// computes with (see polygcd(1)); naming one this processor cannot run
// raises an error, as above.
#pragma once

#include <NTL/ZZ_pX.h>
#include <NTL/lzz_pX.h>

#include <vector>

#if defined(__GNUC__)
#define POLYGCD_API __attribute__((visibility("default")))
#else
#define POLYGCD_API
#endif

#define POLYGCD_VERSION_MAJOR 1
#define POLYGCD_VERSION_MINOR 1
#define POLYGCD_VERSION_PATCH 0

namespace polygcd {

/**************************************************************************\

                         The Euclidean algorithm

The result is the last nonzero remainder of the remainder sequence
a, b, a mod b, ..., taken as it comes out: a greatest common divisor up to a
nonzero constant, not made monic (NTL's GCD makes it monic). When deg a <
deg b the two are swapped first; when one input is zero the result is the
other; when both are, it is zero. The result is exactly what the
textbook loop on NTL gives,

    while (b != 0) { rem(r, a, b); a = b; b = r; }  // then the result is a

and what the polygcd program prints on its second line, byte for byte; it
is computed on machine words, on multi-word residues or on NTL's big
integers, whichever is fastest for the width of p, with the fastest kernel
the processor runs.

Each division needs the divisor's leading coefficient to be invertible
modulo p, which it always is when p is prime. When it is not, euklid raises
the error NTL's rem would: "ZZ_p: division by non-invertible element" for
ZZ_pX, "InvMod: inverse undefined" for zz_pX. try_euklid instead returns
false.

The output may be the same object as an input.

\**************************************************************************/

POLYGCD_API NTL::ZZ_pX euklid(NTL::ZZ_pX a, NTL::ZZ_pX b);
POLYGCD_API void euklid(NTL::ZZ_pX &x, const NTL::ZZ_pX &a, const NTL::ZZ_pX &b);
// x = euklid(a, b) under the current ZZ_p modulus, of any size.

POLYGCD_API NTL::zz_pX euklid(NTL::zz_pX a, NTL::zz_pX b);
POLYGCD_API void euklid(NTL::zz_pX &x, const NTL::zz_pX &a, const NTL::zz_pX &b);
// The same under the current zz_p modulus.

POLYGCD_API bool try_euklid(NTL::ZZ_pX &x, const NTL::ZZ_pX &a, const NTL::ZZ_pX &b);
POLYGCD_API bool try_euklid(NTL::zz_pX &x, const NTL::zz_pX &a, const NTL::zz_pX &b);
// x = euklid(a, b) and true; or false where a divisor's leading coefficient
// has no inverse modulo p, and x is then that divisor: the remainder at which
// the sequence stopped (its leading coefficient shares a factor with p).

/**************************************************************************\

                         The extended Euclidean algorithm

In NTL's own form (XGCD(d, s, t, a, b)): d = euklid(a, b), not monic, and
the cofactors s and t with

    s*a + t*b = d

of least degree (deg s < deg b - deg d and deg t < deg a - deg d where
those are positive): those the extended textbook algorithm yields, which
are NTL's XGCD cofactors times the constant c with d = c GCD(a, b). When
deg a < deg b, s still multiplies a and t multiplies b. When a is zero,
s = 0 and t = 1; when b is zero, s = 1 and t = 0, also when both are.

Errors as euklid raises them; try_xeuklid returns false instead, with d the
divisor whose leading coefficient has no inverse, and s and t zero. Any
output may be the same object as an input. Since version 1.1.

\**************************************************************************/

POLYGCD_API void xeuklid(NTL::ZZ_pX &d, NTL::ZZ_pX &s, NTL::ZZ_pX &t, const NTL::ZZ_pX &a,
                         const NTL::ZZ_pX &b);
POLYGCD_API bool try_xeuklid(NTL::ZZ_pX &d, NTL::ZZ_pX &s, NTL::ZZ_pX &t, const NTL::ZZ_pX &a,
                             const NTL::ZZ_pX &b);
// Under the current ZZ_p modulus, of any size.

POLYGCD_API void xeuklid(NTL::zz_pX &d, NTL::zz_pX &s, NTL::zz_pX &t, const NTL::zz_pX &a,
                         const NTL::zz_pX &b);
POLYGCD_API bool try_xeuklid(NTL::zz_pX &d, NTL::zz_pX &s, NTL::zz_pX &t, const NTL::zz_pX &a,
                             const NTL::zz_pX &b);
// Under the current zz_p modulus.

/**************************************************************************\

                         The remainder sequence

The divisions euklid(a, b) makes, as values: what polygcd --steps shows.
The first divides the larger of a and b (a where the degrees are equal) by
the other, each next the divisor by the remainder, and the last remainder
is zero: the last divisor is euklid's result. None where an input is zero.
Each division is dividend = quotient * divisor + remainder, under the
current ZZ_p modulus. The sequence takes room for all of its polynomials,
which grows with the square of the degree.

divisions raises euklid's error where a divisor's leading coefficient has
no inverse modulo p; try_divisions returns false instead, with steps the
divisions made before it. Since version 1.1.

\**************************************************************************/

struct Division {
    NTL::ZZ_pX dividend, quotient, divisor, remainder;
};

POLYGCD_API std::vector<Division> divisions(const NTL::ZZ_pX &a, const NTL::ZZ_pX &b);
POLYGCD_API bool try_divisions(std::vector<Division> &steps, const NTL::ZZ_pX &a,
                               const NTL::ZZ_pX &b);

/**************************************************************************\

                         Timing NTL's GCD

\**************************************************************************/

// What mereni_rows times: NTL's GCD on ZZ_pX (mereni's), NTL's GCD as the
// polygcd program runs it (on zz_pX for a prime below 2^60), euklid as it
// runs it, NTL's XGCD as it runs it, or the extended euklid (both
// cofactors); the columns of polygcd-sweep.
enum class Timed { ntl_gcd, ntl_polygcd, euklid, ntl_polygcd_xgcd, xeuklid };

// A row: the size, the processor seconds of its opak runs in all (as
// mereni's table has them), and the fastest and the slowest single run.
struct TimingRow {
    long size;
    double seconds, fastest, slowest;
};

POLYGCD_API std::vector<TimingRow> mereni_rows(Timed what, long mez1, long mez2, long krok,
                                               long opak);
// The rows of mereni's sweep, as values, of what: for each size mez1, mez1 +
// krok, ... up to mez2, a random pair drawn as mereni draws it, and what
// timed opak times on it, each run on its own too (one reading of clock()
// between runs). Preconditions and errors as mereni's; opak 0 gives rows
// of zeros. polygcd-sweep times its columns with the same sweep. Since
// version 1.1.

POLYGCD_API void mereni(long mez1, long mez2, long krok, long opak);
// For each size i = mez1, mez1 + krok, ... up to mez2 inclusive: draws a,
// then b, with NTL's random (i coefficients each, under the current ZZ_p
// modulus), times opak computations of NTL's GCD(a, b) on them with clock(),
// and then writes the table of sizes and processor seconds to standard
// output, as one line and a flush:
//
//     {{1,2e-06}, {5,4e-06}, {9,7e-06}, }
//
// Only the GCDs are timed. Preconditions: a modulus has been set, krok >= 1,
// mez1 >= 0; otherwise an error is raised as above ("mereni: krok must be
// at least 1", or NTL's own). A write that fails leaves std::cout's error
// state set, for the caller to check.

} // namespace polygcd

// euklid on multi-word residues (multiword/multiword.h): one Euclidean loop
// for every kernel and limb count, around the kernel's row updates; the
// remainders are computed in place in one array of limbs per polynomial.
#pragma once

#include "euklid/cofactors.h"
#include "euklid/step.h"
#include "multiword/multiword.h"

#include <NTL/ZZ_pX.h>

namespace polygcd {

class Team;

// p in the limbs of the kernel k, with k to run on them.
MultiwordModulus multiword_modulus(const NTL::ZZ &p, const MultiwordKernel &k);

// x = the last nonzero remainder of the Euclidean sequence of a and b, as
// euklid.h defines it, modulo m and with m's kernel. Returns false when a
// divisor's leading coefficient has no inverse modulo p; x is then that
// divisor, the step at which the sequence stopped. step, when given, is told
// the divisor's degree before each division, and the first one's. x may be
// a or b. With a team (process/team.h), the divisions are shared among its
// threads when their rows are long enough; the result is the same to the
// bit.
bool try_euklid(MultiwordPoly &x, MultiwordPoly a, MultiwordPoly b, const MultiwordModulus &m,
                const EuklidStep &step = {}, Team *team = nullptr);

// The extended loop, for deg a >= deg b: x as try_euklid, and the
// cofactors as the word form in euklid.h leaves them.
bool try_xeuklid(MultiwordPoly &x, LoopCofactors<MultiwordPoly> &c, MultiwordPoly a,
                 MultiwordPoly b, const MultiwordModulus &m, const EuklidStep &step = {});

// The same, raising the library's error non_invertible (euklid/step.h)
// where try_euklid returns false.
MultiwordPoly euklid(MultiwordPoly a, MultiwordPoly b, const MultiwordModulus &m,
                     const EuklidStep &step = {});

// x = euklid(a, b, m); x may be a or b.
void euklid(MultiwordPoly &x, const MultiwordPoly &a, const MultiwordPoly &b,
            const MultiwordModulus &m);

// try_euklid on the library's polynomials under its current modulus, which
// must be m.p: converted in, run, converted out.
bool try_euklid(NTL::ZZ_pX &x, const NTL::ZZ_pX &a, const NTL::ZZ_pX &b, const MultiwordModulus &m,
                const EuklidStep &step = {}, Team *team = nullptr);

// The same with the kernel k, for a current modulus that multiword_serves.
bool try_euklid(NTL::ZZ_pX &x, const NTL::ZZ_pX &a, const NTL::ZZ_pX &b, const MultiwordKernel &k,
                const EuklidStep &step = {});

} // namespace polygcd

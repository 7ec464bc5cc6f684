// The textbook Euclidean algorithm on polynomials modulo p, in one shape at
// every width of residue: on words (here), on multi-word residues
// (multiword_euklid.h), and on the library's polynomials under its current
// modulus, where the width of p picks one of those or the library's big
// integers. Each comes as x = euklid(a, b), as euklid(x, a, b) in place, and
// as try_euklid, which reports a leading coefficient without inverse instead
// of raising the library's error.
#pragma once

#include "euklid/cofactors.h"
#include "euklid/step.h"
#include "kernels/word/kernel.h"
#include "polygcd/polygcd.h"
#include "word/wordmod.h"
#include "word/wordpoly.h"

#include <NTL/ZZ_pX.h>

namespace polygcd {

class Team;
struct ModulusPath;

// On the library's polynomials, euklid and try_euklid are the API's
// (polygcd/polygcd.h): the last nonzero remainder, as it comes out, and the
// library's error non_invertible (euklid/step.h) for a divisor whose leading
// coefficient has no inverse. The residues and the kernel are those of
// modulus_path(p) (modulus/path.h). These forms also tell step of each
// division; with a team (process/team.h), words and multi-word residues
// share the divisions among its threads, with the same result to the bit.
NTL::ZZ_pX euklid(NTL::ZZ_pX a, NTL::ZZ_pX b, const EuklidStep &step);
bool try_euklid(NTL::ZZ_pX &x, const NTL::ZZ_pX &a, const NTL::ZZ_pX &b, const EuklidStep &step,
                Team *team = nullptr);

// The extended Euclid: d = euklid's result, and s a + t b = d with s and t
// of least degree. try_xeuklid returns false where euklid would; d is then
// that divisor, and s and t 0. Any output may be an input.
bool try_xeuklid(NTL::ZZ_pX &d, NTL::ZZ_pX &s, NTL::ZZ_pX &t, const NTL::ZZ_pX &a,
                 const NTL::ZZ_pX &b, const EuklidStep &step);

// The extended loop alone: x = euklid's result, and the cofactors of the
// larger of a and b (a where the degrees are equal) and the smaller as it
// leaves them (euklid/cofactors.h); false where try_xeuklid is. The
// cofactors' last step, bezout_cofactors, is the library's arithmetic,
// which a caller may want on another thread.
bool try_xeuklid_loop(NTL::ZZ_pX &x, LoopCofactors<NTL::ZZ_pX> &c, const NTL::ZZ_pX &a,
                      const NTL::ZZ_pX &b, const EuklidStep &step);

// s and t of a and b from what try_xeuklid_loop left of them.
void bezout_cofactors(NTL::ZZ_pX &s, NTL::ZZ_pX &t, const LoopCofactors<NTL::ZZ_pX> &c,
                      const NTL::ZZ_pX &a, const NTL::ZZ_pX &b);

// The same on words modulo p, with p's kernel (word_modulus(p, k) in
// kernels/word/kernel.h), or kernel_for_modulus(p) where it has none. With a
// team (process/team.h), each division's rows are shared out among its
// threads when they are long enough; the result is the same to the bit.
WordPoly euklid(WordPoly a, WordPoly b, const WordModulus &p, const EuklidStep &step = {},
                Team *team = nullptr);

// x = euklid(a, b, p); x may be a or b.
void euklid(WordPoly &x, const WordPoly &a, const WordPoly &b, const WordModulus &p);

// The same, or false where a divisor's leading coefficient has no inverse;
// x is then that divisor. x may be a or b.
bool try_euklid(WordPoly &x, WordPoly a, WordPoly b, const WordModulus &p,
                const EuklidStep &step = {}, Team *team = nullptr);

// The extended loop, for deg a >= deg b: x as try_euklid, and the cofactors
// of a and b as the loop leaves them (euklid/cofactors.h), of degrees below
// deg b - deg x and deg a - deg x once combined.
bool try_xeuklid(WordPoly &x, LoopCofactors<WordPoly> &c, WordPoly a, WordPoly b,
                 const WordModulus &p, const EuklidStep &step = {}, Team *team = nullptr);

// bezout_cofactors on words modulo the word p of path: on NTL's word-size
// polynomials where they hold p, otherwise under the library's current
// modulus, which must be p.
void bezout_cofactors(WordPoly &s, WordPoly &t, const LoopCofactors<WordPoly> &c, const WordPoly &a,
                      const WordPoly &b, const ModulusPath &path);

// The whole extended Euclid on words modulo the word p of path, with its
// kernel: d, s and t as on the library's polynomials; false where that is,
// with d the divisor and s and t 0. The outputs may not be inputs.
bool try_xeuklid(WordPoly &d, WordPoly &s, WordPoly &t, const WordPoly &a, const WordPoly &b,
                 const ModulusPath &path, const EuklidStep &step = {});

} // namespace polygcd

// The library's polynomials as FLINT's, for the benchmarks that time FLINT
// beside them; included where FLINT is (POLYGCD_HAVE_FLINT).
#pragma once

#include <NTL/ZZ_pX.h>
#include <flint/fmpz_mod_poly.h>

#include <sstream>

// f = x, coefficient by coefficient through their decimal text (the two
// libraries share no integer type), under FLINT's context ctx for the same
// modulus.
inline void to_flint(fmpz_mod_poly_t f, const NTL::ZZ_pX &x, const fmpz_mod_ctx_t ctx) {
    fmpz_t coefficient;
    fmpz_init(coefficient);
    for (long i = 0; i <= NTL::deg(x); ++i) {
        std::ostringstream digits;
        digits << NTL::rep(x.rep[i]);
        fmpz_set_str(coefficient, digits.str().c_str(), 10);
        fmpz_mod_poly_set_coeff_fmpz(f, i, coefficient, ctx);
    }
    fmpz_clear(coefficient);
}

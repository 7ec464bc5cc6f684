// The software model of the NEON instructions the arm64 kernel uses, for the
// tests on x86-64 (lib/kernels/word/neon.cpp compiled with POLYGCD_SIMD_MODEL): SIMDe's
// NEON, and the fused multiply-subtract on doubles, which SIMDe 0.7.4 lacks
// (and whose fused add it rounds twice without the instruction), written out
// from its definition: a - b c rounded once. Compiled with -fwrapv, as the
// x86 model is (simd_model.h).
#pragma once

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/arm/neon.h>

#include <cmath>
#include <cstring>

namespace polygcd {

namespace {

// vfmsq_f64: a - b c per lane, rounded once.
inline simde_float64x2_t model_vfmsq_f64(simde_float64x2_t a, simde_float64x2_t b,
                                         simde_float64x2_t c) {
    double x[2], y[2], z[2];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    std::memcpy(z, &c, sizeof z);
    for (int i = 0; i < 2; ++i)
        x[i] = std::fma(-y[i], z[i], x[i]);
    simde_float64x2_t r;
    std::memcpy(&r, x, sizeof x);
    return r;
}

} // namespace

} // namespace polygcd

// The kernel calls the instruction by its intrinsic's name; here it is the
// model's.
#undef vfmsq_f64
#define vfmsq_f64 polygcd::model_vfmsq_f64

// What this processor, and the system on it, let the vector kernels use.
// Each is false on a processor of another kind.
#pragma once

namespace polygcd {

bool runs_avx2();     // AVX2 and FMA
bool runs_avx512();   // AVX-512 F and DQ
bool runs_ifma();     // AVX-512 F and IFMA
bool runs_bmi2_adx(); // BMI2 and ADX
bool runs_neon();     // Advanced SIMD on arm64
inline bool runs_anywhere() { return true; }

} // namespace polygcd

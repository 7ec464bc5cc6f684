// Loops over a fixed, small number of limbs or residues, unrolled whole
// at every optimisation level: their values then stay in registers. At -O2
// GCC unrolls none of them by itself and keeps such arrays in memory.
#pragma once

#if defined(__clang__)
#define POLYGCD_UNROLL _Pragma("unroll")
#elif defined(__GNUC__)
#define POLYGCD_UNROLL _Pragma("GCC unroll 32")
#else
#define POLYGCD_UNROLL
#endif

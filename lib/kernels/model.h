// Each vector kernel file is compiled twice: for the programs, for its own
// instruction set, and for the tests, against an exact software model of
// those instructions (tests/kernels/simd_model.h, neon_model.h), which runs
// on any x86-64. The model's kernel is another object with another name, so
// that both can be linked into one test program: POLYGCD_KERNEL_OBJECT(avx2_kernel)
// is avx2_kernel, or avx2_kernel_model, and POLYGCD_KERNEL_NAME("avx2") is
// "avx2", or "avx2-model". The object is defined extern, since nothing
// declares the model's before it.
#pragma once

#if defined(POLYGCD_SIMD_MODEL)
#define POLYGCD_KERNEL_OBJECT(object) object##_model
#define POLYGCD_KERNEL_NAME(name) name "-model"
#else
#define POLYGCD_KERNEL_OBJECT(object) object
#define POLYGCD_KERNEL_NAME(name) name
#endif

// The benchmarks' stand-in for a 512-bit kernel's speed (avx2_proxy.cpp).
#pragma once

#include "kernels/kernel.h"

// Exact for p < 2^32; built on x86-64 only (POLYGCD_AVX2_PROXY), and runs
// only where the processor has AVX2.
extern const polygcd::Kernel avx2_proxy_kernel;

// The stand-in where it is built and this processor runs it, otherwise
// nullptr. Defined in a file compiled for baseline x86-64 (kernel_bench.cpp),
// so that the check never runs AVX2 code.
const polygcd::Kernel *runnable_avx2_proxy();

// The benchmarks' stand-in for a 512-bit kernel's speed (avx2_proxy.cpp).
#pragma once

#include "kernel.h"

// Exact for p < 2^32; runs only where the processor has AVX2.
extern const polygcd::Kernel avx2_proxy_kernel;

// The kernels the tests can run on this processor: every kernel it runs, and
// the software models of the vector kernels, which run on any x86-64.
#pragma once

#include "kernels/kernel.h"
#include "kernels/multiword_kernel.h"

#include <vector>

namespace polygcd {

// runnable_kernels(), then the models.
std::vector<const Kernel *> testable_kernels();

#if defined(POLYGCD_KERNEL_MODELS)
// The IFMA kernel for moduli wider than a word, its rows on the model.
extern const WideKernel ifma_model_wide_kernel;
#endif

// runnable_wide_kernels(), then the models.
std::vector<const WideKernel *> testable_wide_kernels();

} // namespace polygcd

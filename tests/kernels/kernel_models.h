// The kernels the tests can run on this processor: every kernel it runs, and
// the software models of the vector kernels (simd_model.h, neon_model.h),
// which run on any x86-64.
#pragma once

#include "kernels/multiword/kernel.h"
#include "kernels/word/kernel.h"

#include <vector>

namespace polygcd {

// runnable_kernels(), then the models.
std::vector<const Kernel *> testable_kernels();

// runnable_multiword_kernels(), then the models.
std::vector<const MultiwordKernel *> testable_multiword_kernels();

} // namespace polygcd

/*
 * Gathers the kernels the tests loop over; without POLYGCD_KERNEL_MODELS the lists hold just what
 * this processor runs.
 */
#include "kernels/kernel_models.h"

namespace polygcd {

#if defined(POLYGCD_KERNEL_MODELS)
// The vector kernels' files compiled against the models (kernels/model.h
// names them).
extern const Kernel avx2_kernel_model, avx512_kernel_model, ifma_kernel_model, neon_kernel_model;
extern const MultiwordKernel avx2_multiword_kernel_model, ifma_multiword_kernel_model;
#endif

std::vector<const Kernel *> testable_kernels() {
    // A local copy, so the models appended below stay out of what runnable_kernels() gives other
    // callers.
    std::vector<const Kernel *> kernels = runnable_kernels();
#if defined(POLYGCD_KERNEL_MODELS)
    kernels.insert(kernels.end(), {&avx2_kernel_model, &avx512_kernel_model, &ifma_kernel_model,
                                   &neon_kernel_model});
#endif
    return kernels;
}

std::vector<const MultiwordKernel *> testable_multiword_kernels() {
    std::vector<const MultiwordKernel *> kernels = runnable_multiword_kernels();
#if defined(POLYGCD_KERNEL_MODELS)
    // Models carry limits too: check layout and min_limbs to max_limbs before calling a row
    // update, as the row tests do.
    kernels.insert(kernels.end(), {&avx2_multiword_kernel_model, &ifma_multiword_kernel_model});
#endif
    return kernels;
}

} // namespace polygcd

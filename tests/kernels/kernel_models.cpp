/*
 * Both lists start from the kernels this processor runs and gain the models only where
 * POLYGCD_KERNEL_MODELS is defined; otherwise they stay as they came.
 */
#include "kernels/kernel_models.h"

namespace polygcd {

std::vector<const Kernel *> testable_kernels() {
    std::vector<const Kernel *> kernels = runnable_kernels();
#if defined(POLYGCD_KERNEL_MODELS)
    kernels.push_back(&avx2_model_kernel);
    kernels.push_back(&avx512_model_kernel);
    kernels.push_back(&ifma_model_kernel);
    kernels.push_back(&neon_model_kernel);
#endif
    return kernels;
}

std::vector<const MultiwordKernel *> testable_multiword_kernels() {
    std::vector<const MultiwordKernel *> kernels = runnable_multiword_kernels();
#if defined(POLYGCD_KERNEL_MODELS)
    // Two models here against four above, so the lists can't be paired by index.
    kernels.push_back(&avx2_model_multiword_kernel);
    kernels.push_back(&ifma_model_multiword_kernel);
#endif
    return kernels;
}

} // namespace polygcd

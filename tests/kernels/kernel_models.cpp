#include "kernels/kernel_models.h"
#if defined(POLYGCD_KERNEL_MODELS)
#include "kernels/multiword_rows.h"
#endif

namespace polygcd {

std::vector<const Kernel *> testable_kernels() {
    std::vector<const Kernel *> kernels = runnable_kernels();
#if defined(POLYGCD_KERNEL_MODELS)
    kernels.push_back(&avx512_model_kernel);
    kernels.push_back(&ifma_model_kernel);
#endif
    return kernels;
}

#if defined(POLYGCD_KERNEL_MODELS)
namespace {

bool euklid_ifma_model(NTL::ZZ_pX &x, const NTL::ZZ_pX &a, const NTL::ZZ_pX &b,
                       const EuklidStep &step) {
    return euklid_52(x, a, b, step, ifma_model_wide_rows);
}

} // namespace

const WideKernel ifma_model_wide_kernel = {"ifma-model", euklid_ifma_model};
#endif

std::vector<const WideKernel *> testable_wide_kernels() {
    std::vector<const WideKernel *> kernels = runnable_wide_kernels();
#if defined(POLYGCD_KERNEL_MODELS)
    kernels.push_back(&ifma_model_wide_kernel);
#endif
    return kernels;
}

} // namespace polygcd

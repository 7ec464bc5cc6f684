// The portable kernel: any 64-bit compiler with unsigned __int128.
#include "word/inverse_steps.h"
#include "kernels/kernel.h"
#include "word/wordmod.h"

namespace polygcd {

namespace {

void submul(std::uint64_t *r, const std::uint64_t *b, std::size_t n, std::uint64_t q,
            std::uint64_t qs, std::uint64_t p) {
    for (std::size_t i = 0; i < n; ++i)
        r[i] = sub_mod(r[i], mul_shoup(b[i], q, qs, p), p);
}

// The steps of the inverse come every second residue, so that the row's
// products between them hide the step's division.
void submul2(std::uint64_t *r, const std::uint64_t *b1, const std::uint64_t *b0, std::size_t n,
             std::uint64_t q1, std::uint64_t q1s, std::uint64_t q0, std::uint64_t q0s,
             std::uint64_t p, InverseSteps *inverse) {
    const auto residue = [&](std::size_t i) {
        const std::uint64_t t = mul_shoup(b1[i], q1, q1s, p) + mul_shoup(b0[i], q0, q0s, p);
        r[i] = sub_mod(r[i], reduce_once(t, p), p);
    };
    std::size_t i = 0;
    if (inverse != nullptr)
        for (; i + 2 <= n && !inverse_steps_done(*inverse); i += 2) {
            take_inverse_step(*inverse);
            residue(i);
            residue(i + 1);
        }
    for (; i < n; ++i)
        residue(i);
}

} // namespace

const Kernel scalar_kernel = {"scalar", 63, submul, submul2};

} // namespace polygcd

// One kernel's two-quotient row update, reps times on a seeded row, for
// counting the instructions a residue takes under an emulator, where times
// say nothing (bench/arm64_instructions.sh): the count at reps = R less the
// count at reps = 0, over R n. The rows are in the form the kernel keeps
// them in inside euklid for p.
//   row_instructions KERNEL P N REPS
#include "kernels/word/kernel.h"
#include "word/wordmod.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: row_instructions KERNEL P N REPS\n");
        return 2;
    }
    const polygcd::Kernel *k = polygcd::find_kernel(argv[1]);
    const std::uint64_t p = std::strtoull(argv[2], nullptr, 10);
    const std::size_t n = std::strtoull(argv[3], nullptr, 10);
    const long reps = std::strtol(argv[4], nullptr, 10);
    if (k == nullptr || p < 2 || 64 - __builtin_clzll(p) > k->max_modulus_bits) {
        std::fprintf(stderr, "row_instructions: no kernel %s for %s here\n", argv[1], argv[2]);
        return 1;
    }
    std::uint64_t seed = 20261217;
    const auto residue = [&] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return (seed >> 11) % p;
    };
    std::vector<std::uint64_t> r(n), b1(n), b0(n);
    for (std::size_t i = 0; i < n; ++i) {
        r[i] = residue();
        b1[i] = residue();
        b0[i] = residue();
    }
    const std::uint64_t q1 = residue(), q0 = residue();
    const std::uint64_t q1s = polygcd::shoup(q1, p), q0s = polygcd::shoup(q0, p);
    const polygcd::RowForm form = polygcd::row_form(*k, p);
    const polygcd::Submul2 submul2 =
        form == polygcd::RowForm::words ? k->submul2 : k->in_form->submul2;
    for (std::vector<std::uint64_t> *row : {&r, &b1, &b0})
        polygcd::to_form(form, *row, p);
    for (long i = 0; i < reps; ++i)
        submul2(r.data(), b1.data(), b0.data(), n, q1, q1s, q0, q0s, p, nullptr);
    polygcd::from_form(form, r, p);
    std::uint64_t sum = 0;
    for (std::uint64_t x : r)
        sum += x;
    std::printf("%llu\n", static_cast<unsigned long long>(sum)); // the work is used
    return 0;
}

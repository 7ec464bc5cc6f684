// The choice of a word kernel by the width of the modulus and the length of
// the input, from the measured order (kernels/word/kernel_order.h).
#include "kernels/word/kernel.h"
#include "kernels/word/kernel_order.h"
#include "support/primes.h"

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace NTL;
using namespace polygcd;

namespace {

const Kernel *built(const char *name) {
    for (const Kernel *k : built_kernels())
        if (std::string(name) == k->name)
            return k;
    return nullptr;
}

// The measured order as the tuning writes it: widths rising to 63 bits,
// each ending with a line for inputs of any length, lengths rising within
// one, and only kernels this build has.
TEST(KernelChoice, TheMeasuredOrderCoversEveryWidthAndLength) {
    int from_bits = 0;
    std::size_t from_length = 0;
    for (const KernelOrder &line : kernel_order) {
        EXPECT_GE(line.to_bits, from_bits);
        if (line.to_bits != from_bits) {
            EXPECT_EQ(from_length, 0u) << "the width before " << line.to_bits << " has an end";
        }
        EXPECT_GT(line.below_length, from_length);
        from_length = line.below_length == any_length ? 0 : line.below_length;
        from_bits = line.to_bits;
        for (const char *name : line.kernels) {
            if (name != nullptr) {
                EXPECT_NE(built(name), nullptr) << name;
            }
        }
    }
    EXPECT_EQ(from_bits, 63);
    EXPECT_EQ(from_length, 0u);
}

// At the corners of each line's widths and lengths, with every built kernel
// at hand, the first of its kernels exact for the width; without that one,
// the next; with the scalar kernel alone, the scalar kernel.
TEST(KernelChoice, EachLineAtItsEdges) {
    const std::vector<const Kernel *> &all = built_kernels();
    int from_bits = 1;
    std::size_t from_length = 0;
    for (const KernelOrder &line : kernel_order) {
        for (int bits : {from_bits + 1, line.to_bits})
            for (std::size_t length : {from_length, line.below_length - 1}) {
                SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(length));
                std::vector<const Kernel *> order;
                for (const char *name : line.kernels)
                    if (name != nullptr && built(name)->max_modulus_bits >= bits)
                        order.push_back(built(name));
                ASSERT_FALSE(order.empty());
                EXPECT_EQ(&fastest_for(bits, length, all), order[0]);
                if (order.size() > 1) {
                    std::vector<const Kernel *> without_first;
                    for (const Kernel *k : all)
                        if (k != order[0])
                            without_first.push_back(k);
                    EXPECT_EQ(&fastest_for(bits, length, without_first), order[1]);
                }
                EXPECT_EQ(&fastest_for(bits, length, {&scalar_kernel}), &scalar_kernel);
            }
        from_length = line.below_length == any_length ? 0 : line.below_length;
        if (from_length == 0)
            from_bits = line.to_bits;
    }
}

// Whatever this processor runs, the kernel for a modulus is exact for it at
// every length; kernel_choice names it from the shortest inputs to the
// longest, and says where it changes.
TEST(KernelChoice, ExactAtEveryLengthAndNamedByLength) {
    for (std::uint64_t p : boundary_primes()) {
        const int bits = 64 - __builtin_clzll(p);
        for (std::size_t length :
             {std::size_t{0}, std::size_t{3999}, std::size_t{4000}, std::size_t{1000000}})
            EXPECT_GE(kernel_for_modulus(p, length).max_modulus_bits, bits) << p;
        const std::string choice = kernel_choice(p), shortest = kernel_for_modulus(p, 0).name,
                          longest = kernel_for_modulus(p, any_length - 1).name;
        EXPECT_EQ(choice.rfind(shortest, 0), 0u) << choice;
        EXPECT_EQ(choice.substr(choice.size() - longest.size()), longest) << choice;
        EXPECT_EQ(choice.find(" coefficients, then ") != std::string::npos, shortest != longest)
            << choice;
    }
}

} // namespace

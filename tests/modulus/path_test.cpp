#include "kernels/multiword/kernel.h"
#include "kernels/word/kernel.h"
#include "modulus/path.h"

#include <gtest/gtest.h>

using namespace NTL;
using namespace polygcd;

namespace {

// How polygcd computes at each width, as --version and the plot say: the
// residues at the edges of each width, the kernel, and the library's GCD.
TEST(ModulusPath, NamesTheResiduesTheKernelAndTheLibrarysPolynomials) {
    const ModulusPath words = modulus_path(to_ZZ(7));
    EXPECT_EQ(words.residues, Residues::words);
    EXPECT_EQ(words.word.p, 7u);
    // Unforced, euklid takes its kernel by the length of each input.
    EXPECT_EQ(words.word.kernel, forced_kernel());
    EXPECT_EQ(words.kernel_name(), kernel_choice(7));
    EXPECT_TRUE(words.library_on_words());
    const ModulusPath composite = modulus_path(to_ZZ(6));
    EXPECT_EQ(composite.residues, Residues::words);
    EXPECT_FALSE(composite.library_on_words());
    const ModulusPath multiword = modulus_path(power2_ZZ(127) - 1);
    EXPECT_EQ(multiword.residues, Residues::multiword);
    EXPECT_EQ(multiword.multiword.p, power2_ZZ(127) - 1);
    EXPECT_EQ(multiword.multiword.kernel, &multiword_kernel(127));
    EXPECT_EQ(multiword.kernel_name(), multiword_kernel(127).name);
    EXPECT_FALSE(multiword.library_on_words());
    const ModulusPath big = modulus_path(power2_ZZ(127));
    EXPECT_EQ(big.residues, Residues::big_integers);
    EXPECT_TRUE(big.kernel_name().empty());
    const struct {
        ZZ p;
        Residues residues;
    } edges[] = {{power2_ZZ(63) - 1, Residues::words},
                 {power2_ZZ(63) + 1, Residues::multiword},
                 {power2_ZZ(max_multiword_bits) - 1, Residues::multiword},
                 {power2_ZZ(max_multiword_bits) + 1, Residues::big_integers},
                 {power2_ZZ(1279) - 1, Residues::big_integers}};
    for (const auto &e : edges) {
        EXPECT_EQ(residues_for(e.p), e.residues) << e.p;
        EXPECT_EQ(modulus_path(e.p).residues, e.residues) << e.p;
    }
}

} // namespace

// The test binary's entry point. CTest runs the black-box suites once more
// for each kernel with POLYGCD_KERNEL set; a kernel this processor cannot
// run ends the binary at once with the status CTest reports as skipped.
#include "kernels/multiword/kernel.h"
#include "kernels/word/kernel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

constexpr int skipped_status = 77;

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    const char *name = std::getenv("POLYGCD_KERNEL");
    bool runnable = name == nullptr || *name == '\0' || polygcd::find_kernel(name) != nullptr;
    for (const polygcd::MultiwordKernel *k : polygcd::runnable_multiword_kernels())
        runnable = runnable || std::string(k->name) == name;
    if (!runnable) {
        std::printf("skipped: this processor cannot run the %s kernel\n", name);
        return skipped_status;
    }
    return RUN_ALL_TESTS();
}

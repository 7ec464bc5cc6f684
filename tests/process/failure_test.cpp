// How the programs end a run on an error.
#include "process/failure.h"

#include <NTL/tools.h>
#include <gtest/gtest.h>

#include <new>

using namespace NTL;
using namespace polygcd;

namespace {

// When the library is built with exceptions its errors arrive as exceptions,
// and end the run the same way.
TEST(FailureDeathTest, ExceptionsEndTheRunWithTheirMessage) {
    const auto end_with = [](auto exception) {
        try {
            throw exception;
        } catch (...) {
            fail_current_exception();
        }
    };
    EXPECT_EXIT(end_with(ArithmeticErrorObject("ZZ_p: division by non-invertible element")),
                testing::ExitedWithCode(1), "^ZZ_p: division by non-invertible element\n$");
    EXPECT_EXIT(end_with(std::bad_alloc()), testing::ExitedWithCode(1), "^out of memory\n$");
}

TEST(FailureDeathTest, TrailingNewlinesBecomeOne) {
    EXPECT_EXIT(fail("bad input\n\n"), testing::ExitedWithCode(1), "^bad input\n$");
}

} // namespace

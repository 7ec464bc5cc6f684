// The software model of the instructions SIMDe lacks, against their
// definitions in Intel's manual, on the values where a slip would show: the
// top of 52 bits, bits above 52 in the inputs (ignored), wrap-around of the
// 64-bit sum, masks that must not touch the lanes they leave out, and the
// one rounding of a fused multiply-add and of a conversion to a double.
#include "simd_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace polygcd;

namespace {

constexpr std::uint64_t top52 = (std::uint64_t{1} << 52) - 1;

simde__m512i all(std::uint64_t x) { return simde_mm512_set1_epi64(static_cast<long long>(x)); }

TEST(SimdModel, MultiplyAddsTakeTheLowAndHigh52BitsOfThe104BitProduct) {
    // (2^52 - 1)^2 = 2^104 - 2^53 + 1: low 52 bits 1, high 52 bits 2^52 - 2.
    EXPECT_EQ(lanes(_mm512_madd52lo_epu64(all(0), all(top52), all(top52))).v[3], 1u);
    EXPECT_EQ(lanes(_mm512_madd52hi_epu64(all(0), all(top52), all(top52))).v[5], top52 - 1);
    // Bits above 52 of the factors are ignored; the addend is added whole,
    // modulo 2^64.
    const std::uint64_t high = std::uint64_t{0xfff} << 52;
    EXPECT_EQ(
        lanes(_mm512_madd52lo_epu64(all(~std::uint64_t{0}), all(high | 3), all(high | 5))).v[0],
        14u);
    EXPECT_EQ(lanes(_mm512_madd52hi_epu64(all(7), all(high | (std::uint64_t{1} << 51)),
                                          all(std::uint64_t{1} << 2)))
                  .v[7],
              7u + 2u);
}

TEST(SimdModel, MaskedLoadsAndStoresTouchOnlyTheirLanes) {
    std::uint64_t from[3] = {11, 22, 33}; // a tail of three: lanes 3..7 lie beyond it
    const Lanes loaded = lanes(_mm512_maskz_loadu_epi64(0b101, from));
    EXPECT_EQ(loaded.v[0], 11u);
    EXPECT_EQ(loaded.v[1], 0u);
    EXPECT_EQ(loaded.v[2], 33u);
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(loaded.v[i], 0u);

    std::uint64_t to[3] = {1, 2, 3};
    _mm512_mask_storeu_epi64(to, 0b110, all(9));
    EXPECT_EQ(to[0], 1u);
    EXPECT_EQ(to[1], 9u);
    EXPECT_EQ(to[2], 9u);
}

// (2^50 + 1)^2 = 2^100 + 2^51 + 1 is no double: one rounding leaves the 1
// to the fused subtraction, two would lose it.
TEST(SimdModel, FusedMultiplyAddsRoundOnce) {
    const double x = 1125899906842625.0; // 2^50 + 1
    const simde__m256d v = simde_mm256_set1_pd(x);
    const simde__m256d hi = simde_mm256_mul_pd(v, v);
    const auto first = [](simde__m256d y) { return double_lanes(y).v[0]; };
    EXPECT_EQ(first(_mm256_fmsub_pd(v, v, hi)), 1.0);
    EXPECT_EQ(first(_mm256_fnmadd_pd(v, v, hi)), -1.0);
    EXPECT_EQ(first(_mm256_fmadd_pd(v, v, simde_mm256_sub_pd(simde_mm256_setzero_pd(), hi))), 1.0);
    const simde__m512d w = simde_mm512_set1_pd(x);
    const simde__m512d hi8 = simde_mm512_mul_pd(w, w);
    const auto first8 = [](simde__m512d y) {
        double lanes[8];
        std::memcpy(lanes, &y, sizeof lanes);
        return lanes[0];
    };
    EXPECT_EQ(first8(_mm512_fmsub_pd(w, w, hi8)), 1.0);
    EXPECT_EQ(first8(_mm512_fnmadd_pd(w, w, hi8)), -1.0);
    EXPECT_EQ(first8(_mm512_fmadd_pd(w, w, simde_mm512_sub_pd(simde_mm512_setzero_pd(), hi8))),
              1.0);
}

// Above 2^53 a 64-bit integer rounds to the nearest double, ties to even;
// negative lanes keep their sign.
TEST(SimdModel, ConversionsToDoublesRoundToNearest) {
    const auto first8 = [](simde__m512d y) {
        double lanes[8];
        std::memcpy(lanes, &y, sizeof lanes);
        return lanes[0];
    };
    const std::uint64_t two53 = std::uint64_t{1} << 53;
    EXPECT_EQ(first8(_mm512_cvtepi64_pd(all(two53 + 1))), 9007199254740992.0);
    EXPECT_EQ(first8(_mm512_cvtepi64_pd(all(two53 + 3))), 9007199254740996.0);
    EXPECT_EQ(first8(_mm512_cvtepi64_pd(all((std::uint64_t{1} << 63) - 1))), 0x1p63);
    EXPECT_EQ(first8(_mm512_cvtepi64_pd(all(~std::uint64_t{0}))), -1.0);
}

} // namespace

// An exact software model of the AVX-512 instructions the vector kernels use,
// so that the tests can run the kernels on any x86-64 processor: the kernel
// files are compiled once more, for baseline x86-64, against this header in
// place of <immintrin.h> (POLYGCD_SIMD_MODEL). SIMDe models AVX2, FMA and
// AVX-512 F and DQ; the instructions it lacks or rounds differently (the
// masked 64-bit loads and stores, IFMA's 52-bit multiply-adds, the fused
// multiply-adds on doubles, and AVX-512 DQ's conversion of 64-bit integers to
// doubles) are written out below from their definitions.
// SIMDe computes on signed lanes, whose overflow C++ leaves undefined where
// the instructions wrap: whatever includes this is compiled with -fwrapv,
// which makes signed arithmetic wrap as they do.
#pragma once

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace polygcd {

namespace {

using mask8 = simde__mmask8;

struct Lanes {
    std::uint64_t v[8];
};

inline Lanes lanes(simde__m512i x) {
    Lanes l;
    std::memcpy(l.v, &x, sizeof l.v);
    return l;
}

inline simde__m512i vector(const Lanes &l) {
    simde__m512i x;
    std::memcpy(&x, l.v, sizeof l.v);
    return x;
}

// vmovdqu64 zero-masked: lanes off the mask are zero, and their memory is
// not read (it may not exist).
inline simde__m512i model_maskz_loadu_epi64(mask8 k, const void *from) {
    Lanes l{};
    const auto *p = static_cast<const unsigned char *>(from);
    for (int i = 0; i < 8; ++i)
        if ((k >> i) & 1)
            std::memcpy(&l.v[i], p + 8 * static_cast<std::size_t>(i), 8);
    return vector(l);
}

// vmovdqu64 to memory, masked: lanes off the mask leave their memory alone.
inline void model_mask_storeu_epi64(void *to, mask8 k, simde__m512i x) {
    const Lanes l = lanes(x);
    auto *p = static_cast<unsigned char *>(to);
    for (int i = 0; i < 8; ++i)
        if ((k >> i) & 1)
            std::memcpy(p + 8 * static_cast<std::size_t>(i), &l.v[i], 8);
}

__extension__ typedef unsigned __int128 model_u128;
constexpr std::uint64_t model_low52 = (std::uint64_t{1} << 52) - 1;

// vpmadd52luq: a + the low 52 bits of the 104-bit product of the low 52
// bits of b and c, per lane, the sum modulo 2^64.
inline simde__m512i model_madd52lo_epu64(simde__m512i a, simde__m512i b, simde__m512i c) {
    Lanes r = lanes(a);
    const Lanes x = lanes(b), y = lanes(c);
    for (int i = 0; i < 8; ++i)
        r.v[i] += static_cast<std::uint64_t>(static_cast<model_u128>(x.v[i] & model_low52) *
                                             (y.v[i] & model_low52)) &
                  model_low52;
    return vector(r);
}

// vpmadd52huq: a + the high 52 bits of that product.
inline simde__m512i model_madd52hi_epu64(simde__m512i a, simde__m512i b, simde__m512i c) {
    Lanes r = lanes(a);
    const Lanes x = lanes(b), y = lanes(c);
    for (int i = 0; i < 8; ++i)
        r.v[i] += static_cast<std::uint64_t>(
            (static_cast<model_u128>(x.v[i] & model_low52) * (y.v[i] & model_low52)) >> 52);
    return vector(r);
}

// vfmadd/vfmsub/vfnmadd on doubles: the product and the sum rounded once.
// SIMDe without the instructions rounds twice, which the kernels' exact
// products cannot take.
struct DoubleLanes {
    double v[4];
};

inline DoubleLanes double_lanes(simde__m256d x) {
    DoubleLanes l;
    std::memcpy(l.v, &x, sizeof l.v);
    return l;
}

// f on each lane of vectors of doubles, of four or eight lanes.
template <class V, class F> V fused(V a, V b, V c, F f) {
    constexpr std::size_t n = sizeof(V) / sizeof(double);
    double x[n], y[n], z[n], r[n];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    std::memcpy(z, &c, sizeof z);
    for (std::size_t i = 0; i < n; ++i)
        r[i] = f(x[i], y[i], z[i]);
    V out;
    std::memcpy(&out, r, sizeof r);
    return out;
}

template <class V> V model_fmadd(V a, V b, V c) {
    return fused(a, b, c, [](double x, double y, double z) { return std::fma(x, y, z); });
}
template <class V> V model_fmsub(V a, V b, V c) {
    return fused(a, b, c, [](double x, double y, double z) { return std::fma(x, y, -z); });
}
template <class V> V model_fnmadd(V a, V b, V c) {
    return fused(a, b, c, [](double x, double y, double z) { return std::fma(-x, y, z); });
}

// vcvtqq2pd: each signed 64-bit lane to the nearest double (the default
// rounding), as C++'s conversion rounds.
inline simde__m512d model_cvtepi64_pd(simde__m512i x) {
    const Lanes l = lanes(x);
    double r[8];
    for (int i = 0; i < 8; ++i)
        r[i] = static_cast<double>(static_cast<std::int64_t>(l.v[i]));
    simde__m512d out;
    std::memcpy(&out, r, sizeof r);
    return out;
}

} // namespace

} // namespace polygcd

// The kernels call the instructions by their intrinsics' names, which are
// reserved to the implementation; here they are the model's.
// clang-format off
// NOLINTBEGIN(bugprone-reserved-identifier)
#define _mm512_maskz_loadu_epi64 polygcd::model_maskz_loadu_epi64
#define _mm512_mask_storeu_epi64 polygcd::model_mask_storeu_epi64
#define _mm512_madd52lo_epu64 polygcd::model_madd52lo_epu64
#define _mm512_madd52hi_epu64 polygcd::model_madd52hi_epu64
#undef _mm512_cvtepi64_pd
#define _mm512_cvtepi64_pd polygcd::model_cvtepi64_pd
#undef _mm256_fmadd_pd
#undef _mm256_fmsub_pd
#undef _mm256_fnmadd_pd
#define _mm256_fmadd_pd polygcd::model_fmadd<simde__m256d>
#define _mm256_fmsub_pd polygcd::model_fmsub<simde__m256d>
#define _mm256_fnmadd_pd polygcd::model_fnmadd<simde__m256d>
#undef _mm512_fmadd_pd
#undef _mm512_fmsub_pd
#undef _mm512_fnmadd_pd
#define _mm512_fmadd_pd polygcd::model_fmadd<simde__m512d>
#define _mm512_fmsub_pd polygcd::model_fmsub<simde__m512d>
#define _mm512_fnmadd_pd polygcd::model_fnmadd<simde__m512d>
// NOLINTEND(bugprone-reserved-identifier)
// clang-format on

// Seeded random inputs for the benchmarks of euklid on words.
#pragma once

#include "word/wordpoly.h"

#include <NTL/ctools.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>

// Two polynomials of a_length and b_length random coefficients modulo p,
// a's drawn first, both normalized (so a top coefficient of 0 shortens them).
inline std::pair<polygcd::WordPoly, polygcd::WordPoly>
random_word_pair(std::size_t a_length, std::size_t b_length, std::uint64_t seed, std::uint64_t p) {
    std::mt19937_64 rng(seed);
    polygcd::WordPoly a(a_length), b(b_length);
    for (auto &c : a)
        c = rng() % p;
    for (auto &c : b)
        c = rng() % p;
    polygcd::normalize(a);
    polygcd::normalize(b);
    return {std::move(a), std::move(b)};
}

// Whether p is above NTL's word-size moduli, where its zz_pX cannot run:
// then the benchmark is skipped, saying so.
inline bool skipped_above_word_library(benchmark::State &state, std::uint64_t p) {
    if (p < (std::uint64_t{1} << NTL_SP_NBITS))
        return false;
    state.SkipWithError("p is above NTL's word-size moduli");
    return true;
}

// How polygcd computes modulo p, decided here once for every caller: the
// residues euklid works on, the modulus ready for them with its kernel, and
// the polynomials NTL's GCD runs on.
#pragma once

#include "multiword/multiword.h"
#include "word/wordmod.h"

#include <NTL/ZZ.h>

#include <string>

namespace polygcd {

// What euklid works on: words below 2^63 (word/wordmod.h); multi-word
// residues for an odd p up to max_multiword_bits (multiword/multiword.h);
// otherwise the library's big integers.
enum class Residues { words, multiword, big_integers };

struct ModulusPath {
    Residues residues = Residues::big_integers;
    WordModulus word{};         // words: p, with its kernel
    MultiwordModulus multiword; // multiword: p in its kernel's limbs, with the kernel
    // Whether NTL's GCD runs on its word-size zz_pX, which is faster and
    // takes a prime p below 2^NTL_SP_NBITS; otherwise on ZZ_pX. Found when
    // first asked, not when the path is made: the primality test costs more
    // than a small euklid.
    bool library_on_words() const;

    // Whether NTL's word-size zz_p can hold residues modulo p, p below
    // 2^NTL_SP_NBITS, prime or not: for arithmetic that needs no prime.
    bool fits_word_library() const;

    // The name of euklid's kernel, or kernels by the input's length
    // (kernel_choice in kernels/word/kernel.h); empty for big integers.
    std::string kernel_name() const;

  private:
    mutable signed char on_words_ = -1; // library_on_words, once known
};

// The residues alone, for a caller that needs no more (p >= 2): a residue,
// and the sum of two, fit an unsigned 64-bit word below 2^63.
inline Residues residues_for(const NTL::ZZ &p) {
    if (NTL::NumBits(p) <= 63)
        return Residues::words;
    return multiword_serves(p) ? Residues::multiword : Residues::big_integers;
}

// The whole path for p >= 2, its kernels as POLYGCD_KERNEL forces them or
// the fastest this processor runs.
ModulusPath modulus_path(const NTL::ZZ &p);

// The path of a word modulus p, 2 <= p < 2^63.
ModulusPath modulus_path(std::uint64_t p);

} // namespace polygcd

/*
 * Sorts a modulus by size into one of three paths and fills in only that path's modulus and
 * kernel; the queries then read the member that residues selects.
 */
#include "modulus/path.h"
#include "euklid/multiword_euklid.h"
#include "kernels/multiword/kernel.h"
#include "kernels/word/kernel.h"

#include <NTL/lzz_p.h>

namespace polygcd {

ModulusPath modulus_path(std::uint64_t p) {
    ModulusPath path;
    path.residues = Residues::words;
    // Unforced, euklid takes its kernel by the length of each input.
    const Kernel *forced = forced_kernel();
    path.word = forced != nullptr ? word_modulus(p, *forced) : word_modulus(p);
    return path;
}

ModulusPath modulus_path(const NTL::ZZ &p) {
    switch (residues_for(p)) {
    case Residues::words:
        // At most 63 bits here, so the conversion loses nothing.
        return modulus_path(static_cast<std::uint64_t>(NTL::conv<unsigned long>(p)));
    case Residues::multiword: {
        ModulusPath path;
        path.residues = Residues::multiword;
        path.multiword = multiword_modulus(p, multiword_kernel(NumBits(p)));
        return path;
    }
    case Residues::big_integers:
        break;
    }
    // Big integers keep the defaults, which need no kernel.
    return {};
}

bool ModulusPath::fits_word_library() const {
    // Only the words path sets word, so residues is tested before word.p means anything.
    return residues == Residues::words && word.p < (std::uint64_t{1} << NTL_SP_NBITS);
}

bool ModulusPath::library_on_words() const {
    // Negative means not yet asked. The size test comes first, sparing a larger p the primality
    // test.
    if (on_words_ < 0)
        on_words_ = fits_word_library() && is_prime(word.p) ? 1 : 0;
    return on_words_ == 1;
}

std::string ModulusPath::kernel_name() const {
    switch (residues) {
    case Residues::words:
        return word.kernel != nullptr ? word.kernel->name : kernel_choice(word.p);
    case Residues::multiword:
        return multiword.kernel->name;
    case Residues::big_integers:
        break;
    }
    return "";
}

} // namespace polygcd

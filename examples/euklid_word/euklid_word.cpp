// The same on NTL's word-size polynomials: reads a modulus below NTL's
// word bound and two polynomials, and prints euklid's result.
#include <polygcd/polygcd.h>

#include <iostream>

int main() {
    long p = 0;
    if (!(std::cin >> p) || p < 2 || p >= NTL_SP_BOUND) {
        std::cerr << "euklid_word: the modulus must be from 2 to " << NTL_SP_BOUND - 1 << "\n";
        return 1;
    }
    NTL::zz_p::init(p);
    NTL::zz_pX a, b, x;
    std::cin >> a >> b;
    if (!polygcd::try_euklid(x, a, b)) {
        std::cerr << "euklid_word: the remainder " << x
                  << " has no invertible leading coefficient\n";
        return 1;
    }
    std::cout << x << "\n";
}

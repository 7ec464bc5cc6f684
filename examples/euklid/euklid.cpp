// Reads a modulus p and two polynomials in NTL's notation, "7 [1 2 1] [1 1]",
// and prints their GCD by the textbook Euclidean algorithm: the second line
// polygcd prints for the same input.
#include <polygcd/polygcd.h>

#include <iostream>

int main() {
    NTL::ZZ p;
    NTL::ZZ_pX a, b;
    std::cin >> p;
    NTL::ZZ_p::init(p);
    std::cin >> a >> b;
    std::cout << polygcd::euklid(a, b) << "\n";
}

// Times NTL's GCD on random polynomials of growing size modulo p:
//     mereni P MEZ1 MEZ2 KROK OPAK
// prints the table polygcd-sweep prints for the same arguments.
#include <polygcd/polygcd.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char **argv) {
    if (argc != 6) {
        std::cerr << "usage: mereni P MEZ1 MEZ2 KROK OPAK\n";
        return 2;
    }
    NTL::ZZ_p::init(NTL::conv<NTL::ZZ>(argv[1]));
    polygcd::mereni(std::atol(argv[2]), std::atol(argv[3]), std::atol(argv[4]), std::atol(argv[5]));
    return std::cout ? 0 : 1;
}

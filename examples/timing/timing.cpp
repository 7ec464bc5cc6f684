// euklid timed by size, the rows as values:
//     timing P MEZ1 MEZ2 KROK OPAK
// prints a line per size: the size, the seconds of its OPAK runs in all,
// and the fastest and the slowest run.
#include <polygcd/polygcd.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char **argv) {
    if (argc != 6) {
        std::cerr << "usage: timing P MEZ1 MEZ2 KROK OPAK\n";
        return 2;
    }
    NTL::ZZ_p::init(NTL::conv<NTL::ZZ>(argv[1]));
    for (const polygcd::TimingRow &row :
         polygcd::mereni_rows(polygcd::Timed::euklid, std::atol(argv[2]), std::atol(argv[3]),
                              std::atol(argv[4]), std::atol(argv[5])))
        std::cout << row.size << ' ' << row.seconds << ' ' << row.fastest << ' ' << row.slowest
                  << '\n';
    return std::cout ? 0 : 1;
}

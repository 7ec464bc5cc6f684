// A reference for the whole-run benchmark: polygcd's run done the library's
// own way, with its stream input and its classical Euclid, PlainGCD.
#include <NTL/ZZ_pX.h>

#include <iostream>

using namespace NTL;

int main() {
    ZZ_pX a, b, c;
    long p;
    std::cin >> p;
    ZZ_p::init(to_ZZ(p));
    std::cin >> a >> b;
    c = GCD(a, b);
    std::cout << c << '\n' << std::flush;
    PlainGCD(c, a, b);
    std::cout << c << '\n' << std::flush;
    return 0;
}

// The divisions of euklid's remainder sequence: reads "p [a] [b]" as
// polygcd does and prints each division as polygcd --steps does,
//     # [1 2 1] = [1 1] * [1 1] + []
// or the library's error where a divisor's leading coefficient has no
// inverse modulo p.
#include <polygcd/polygcd.h>

#include <iostream>

int main() {
    NTL::ZZ p;
    NTL::ZZ_pX a, b;
    std::cin >> p;
    NTL::ZZ_p::init(p);
    std::cin >> a >> b;
    for (const polygcd::Division &d : polygcd::divisions(a, b))
        std::cout << "# " << d.dividend << " = " << d.quotient << " * " << d.divisor << " + "
                  << d.remainder << "\n";
    return std::cout ? 0 : 1;
}

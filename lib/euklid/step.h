// What euklid tells of its progress, and the error it raises.
#pragma once

#include <functional>

namespace polygcd {

// Told before each division of euklid: the degree of the divisor, and the
// degree of the first one; the sequence ends when it passes 0.
using EuklidStep = std::function<void(long degree, long first_degree)>;

// The library's error for a divisor whose leading coefficient has no
// inverse, as NTL's remainder on ZZ_pX raises it.
constexpr const char *non_invertible = "ZZ_p: division by non-invertible element";

} // namespace polygcd

// What euklid tells of its progress.
#pragma once

#include <functional>

namespace polygcd {

// Told before each division of euklid: the degree of the divisor, and the
// degree of the first one; the sequence ends when it passes 0.
using EuklidStep = std::function<void(long degree, long first_degree)>;

} // namespace polygcd

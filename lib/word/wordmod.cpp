#include "word/wordmod.h"
#include "word/inverse_steps.h"

namespace polygcd {

// The remainders of the sequence that starts at (p, a), and their
// coefficients of a as magnitudes, because the signs alternate: r0's is +t0
// after an odd number of steps, -t0 after an even one. Every magnitude stays
// at most p.
bool inverse_by_division(std::uint64_t &x, std::uint64_t a, std::uint64_t p) {
    std::uint64_t r0 = p, r1 = a, t0 = 0, t1 = 1;
    bool odd = false;
    while (r1 != 0) {
        const std::uint64_t q = r0 / r1, r2 = r0 % r1, t2 = t0 + q * t1;
        r0 = r1;
        r1 = r2;
        t0 = t1;
        t1 = t2;
        odd = !odd;
    }
    if (r0 != 1)
        return false;
    x = odd ? t0 : p - t0;
    return true;
}

bool inv_mod(std::uint64_t &x, std::uint64_t a, std::uint64_t p) {
    // The sequence must start from a residue below p, hence the reduction.
    InverseSteps steps = inverse_steps(a % p, p);
    return finish_inverse(x, steps, p);
}

namespace {

std::uint64_t pow_mod(std::uint64_t a, std::uint64_t e, std::uint64_t n) {
    std::uint64_t r = 1;
    for (a %= n; e != 0; e >>= 1, a = mul_mod(a, a, n))
        if (e & 1)
            r = mul_mod(r, a, n);
    return r;
}

} // namespace

bool is_prime(std::uint64_t n) {
    constexpr std::uint64_t bases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    if (n < 2)
        return false;
    // Settles every n up to 37; beyond here n is odd, so s >= 1.
    for (std::uint64_t b : bases)
        if (n % b == 0)
            return n == b;
    std::uint64_t d = n - 1;
    int s = 0;
    for (; d % 2 == 0; d /= 2)
        ++s;
    for (std::uint64_t b : bases) {
        // For n = 41, d = 5 and s = 3: base 2 gives 32, whose square is 40 = n - 1, so it passes.
        std::uint64_t x = pow_mod(b, d, n);
        if (x == 1 || x == n - 1)
            continue;
        int i = 1;
        for (; i < s; ++i) {
            x = mul_mod(x, x, n);
            if (x == n - 1)
                break;
        }
        if (i == s)
            return false;
    }
    return true;
}

} // namespace polygcd

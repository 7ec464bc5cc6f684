#include "wordmod.h"

namespace polygcd {

namespace {

// Extended Euclid on (a, p), keeping only the coefficient of a, on words of
// type U with signed coefficients of type S: the coefficients stay below p in
// absolute value. A p below 2^32 runs on 32-bit words, whose divisions are
// several times faster.
template <class U, class S> bool inverse(std::uint64_t &x, U a, U p) {
    U r0 = p, r1 = a % p;
    S s0 = 0, s1 = 1;
    while (r1 != 0) {
        const U q = r0 / r1;
        const U r2 = r0 - q * r1;
        const S s2 = s0 - static_cast<S>(q) * s1;
        r0 = r1;
        r1 = r2;
        s0 = s1;
        s1 = s2;
    }
    if (r0 != 1)
        return false;
    if (s0 < 0)
        s0 += static_cast<S>(p);
    x = static_cast<std::uint64_t>(s0);
    return true;
}

} // namespace

bool inv_mod(std::uint64_t &x, std::uint64_t a, std::uint64_t p) {
    __extension__ typedef __int128 int128;
    if (p >> 32 == 0)
        return inverse<std::uint32_t, std::int64_t>(x, static_cast<std::uint32_t>(a % p),
                                                    static_cast<std::uint32_t>(p));
    return inverse<std::uint64_t, int128>(x, a, p);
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
    for (std::uint64_t b : bases)
        if (n % b == 0)
            return n == b;
    std::uint64_t d = n - 1;
    int s = 0;
    for (; d % 2 == 0; d /= 2)
        ++s;
    for (std::uint64_t b : bases) {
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

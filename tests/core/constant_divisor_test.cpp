#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/constant_divisor.h"

using namespace kuv;

namespace {
// Euclidean quotient and remainder by a positive divisor, the slow way.
int64_t floorQuotient(int64_t a, int64_t b) {
    int64_t q = a / b;
    if (a % b < 0) --q;
    return q;
}
}  // namespace

// Divisors of every kind (powers of two, small, the largest below 2^31 that use the multiplier,
// the first above, large) against dividends at the edges of the multiplier's range, of both
// signs, up to ±2^53.
TEST(ConstantDivisor, AgreesWithDivision) {
    std::vector<int64_t> divisors;
    for (int64_t b = 1; b <= 1100; ++b) divisors.push_back(b);
    for (int64_t b : {65537LL, 1000003LL, 2147483645LL, 2147483646LL, 2147483647LL, 2147483648LL, 2147483649LL,
                      4294967311LL, 9007199254740991LL, 9007199254740992LL})
        divisors.push_back(b);
    std::vector<int64_t> dividends;
    for (int64_t a = -2100; a <= 2100; ++a) dividends.push_back(a);
    for (int64_t base : {1LL << 16, 1LL << 31, 1LL << 32, 1LL << 53})
        for (int64_t d = -3; d <= 3; ++d) {
            dividends.push_back(base + d);
            dividends.push_back(-(base + d));
        }
    for (int64_t a = 2147483647LL - 200000; a < 2147483647LL; a += 997) dividends.push_back(a);
    for (int64_t b : divisors) {
        const ConstantDivisor by(b);
        for (int64_t a : dividends) {
            if (a > (1LL << 53) || a < -(1LL << 53)) continue;
            const int64_t q = floorQuotient(a, b);
            ASSERT_EQ(by.quotient(a), q) << a << " DIV " << b;
            ASSERT_EQ(by.remainder(a), a - q * b) << a << " MOD " << b;
        }
    }
}

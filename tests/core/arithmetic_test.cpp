// The shared arithmetic: its fast paths against the definitions they stand in for, bit for bit
// (the sign of a zero included), and the class rules of results.
#include "core/arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace kuv {
namespace {

uint64_t bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
// Same double, same sign of zero; any NaN matches any NaN.
::testing::AssertionResult same(double actual, double expected) {
    if ((std::isnan(actual) && std::isnan(expected)) || bits(actual) == bits(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << actual << " instead of " << expected;
}

void expectDefinition(double a, double b) {
    SCOPED_TRACE(::testing::Message() << std::hexfloat << a << " by " << b);
    EXPECT_TRUE(same(arithmetic::quotient(a, b), arithmetic::quotientByDefinition(a, b)));
    EXPECT_TRUE(same(arithmetic::remainder(a, b), arithmetic::remainderByDefinition(a, b)));
    if (b >= 1 && b <= 9007199254740992.0 && b == std::floor(b)) {
        const ConstantDivisor by(static_cast<int64_t>(b));
        EXPECT_TRUE(same(arithmetic::quotient(a, by), arithmetic::quotientByDefinition(a, b)));
        EXPECT_TRUE(same(arithmetic::remainder(a, by), arithmetic::remainderByDefinition(a, b)));
    }
}

TEST(Arithmetic, DivModFastPathsGiveTheDefinition) {
    constexpr double kTwo53 = 9007199254740992.0;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero quotients of either sign, fractions held in integers, values beyond 2^53 and not
    // finite ones, divisors up to 2^53 and powers of two (the shift path).
    const std::vector<double> dividends{0.0, -0.0, 1, -1, 3, -3, 7, -7, 0.5, -2.5, 2147483647, 2147483648, -2147483648,
                                        kTwo53, -kTwo53, kTwo53 - 1, -kTwo53 + 1, kTwo53 + 2, -kTwo53 - 2, 1e300, -1e300,
                                        inf, -inf, nan};
    const std::vector<double> divisors{1, -1, 2, -2, 3, -3, 5, -5, 7, 8, 64, 1000, -1000, 0.5, 2147483647, 2147483648,
                                       kTwo53, -kTwo53, kTwo53 - 1, 1e300, inf};
    for (double a : dividends)
        for (double b : divisors) expectDefinition(a, b);

    // Random dividends near ±2^53 (where a − r stops being exact) and anywhere within it.
    std::mt19937_64 random(53);
    std::uniform_int_distribution<int64_t> near(0, 4000), divisor(1, 1000), wide(-(int64_t{1} << 53), int64_t{1} << 53);
    for (int i = 0; i < 20000; ++i) {
        const double sign = i % 2 ? 1 : -1;
        const double a = static_cast<double>(i % 4 == 3 ? wide(random) : static_cast<int64_t>(sign * kTwo53) -
                                                                            static_cast<int64_t>(sign) * near(random));
        double b = static_cast<double>(divisor(random));
        if (i % 3 == 0) b = -b;
        expectDefinition(a, b);
    }
}

TEST(Arithmetic, DivModByZeroGiveNotANumberNotATrap) {
    EXPECT_TRUE(std::isnan(arithmetic::quotient(7, 0)));
    EXPECT_TRUE(std::isnan(arithmetic::remainder(7, -0.0)));
}

TEST(Arithmetic, ResultsBelongToTheLeftOperandsClass) {
    const Number i2{2, KUVInteger::type()}, iHalf{0.5, KUVInteger::type()}, r2{2, KUVReal::type()};
    const Number iBig{1e308, KUVInteger::type()}, rBig{1e308, KUVReal::type()};
    // An integer holds whatever the double is; a real must be finite.
    EXPECT_EQ(arithmetic::add(i2, iHalf).type, KUVInteger::type());
    EXPECT_EQ(arithmetic::add(i2, iHalf).value, 2.5);
    EXPECT_EQ(arithmetic::add(r2, i2).type, KUVReal::type());
    EXPECT_TRUE(std::isinf(arithmetic::multiply(iBig, iBig).value));
    EXPECT_THROW(arithmetic::multiply(rBig, rBig), KUVError);
    EXPECT_EQ(arithmetic::divide(i2, i2).type, KUVReal::type());
    EXPECT_EQ(arithmetic::integerDivide(i2, r2).type, KUVInteger::type());
    EXPECT_EQ(arithmetic::exponent(i2, Number{-1, KUVInteger::type()}).value, 0.5);
    EXPECT_THROW(arithmetic::exponent(Number{-8, KUVReal::type()}, Number{0.5, KUVReal::type()}), KUVError);
    EXPECT_TRUE(std::signbit(arithmetic::minus(Number{0, KUVInteger::type()}).value));
}

TEST(Arithmetic, PowerAndComparisonsAtTheEdges) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(arithmetic::power(nan, 0), 1);
    EXPECT_TRUE(std::isnan(arithmetic::power(1, inf)));
    EXPECT_TRUE(std::isnan(arithmetic::power(-1, -inf)));
    EXPECT_TRUE(std::isnan(arithmetic::power(1, nan)));
    EXPECT_EQ(arithmetic::power(2, 10), 1024);
    EXPECT_TRUE(arithmetic::equal(0.0, -0.0));
    EXPECT_TRUE(arithmetic::notEqual(nan, nan));
    EXPECT_FALSE(arithmetic::lessEqual(nan, 1) || arithmetic::greaterEqual(nan, 1) || arithmetic::less(nan, 1) ||
                 arithmetic::greater(nan, 1));
}

}  // namespace
}  // namespace kuv

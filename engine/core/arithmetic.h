// The languages' arithmetic on numbers, defined once: + − × / DIV MOD ^, the two signs and the
// six comparisons on (double, class) pairs. `Value`'s operations, constant simplification and
// every run-time path compute with these functions and nothing else, so a constant and a variable
// holding the same number always give the same result.
//
// Every number is a double; its class (KUVInteger or KUVReal) decides what happens to the result:
// an operation belongs to its left operand, an integer result is never checked (it may be a
// fraction, rounded, infinite or not a number), a real result must be finite. DIV and MOD are
// Euclidean: r = the remainder of a by |b| (0 ≤ r < |b|), DIV = (a − r) / b in doubles, MOD = r.
//
// A zero divisor is the caller's to report (with kDivisionByZero / kModByZero at the operator):
// the functions here assume a divisor other than zero.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/constant_divisor.h"
#include "core/value.h"

// The operations run in every step of a running program: inlined wherever they are used.
#if defined(__GNUC__)
#define KUV_ARITHMETIC_INLINE [[gnu::always_inline]] inline
#else
#define KUV_ARITHMETIC_INLINE inline
#endif

namespace kuv {

// A number and its class (KUVInteger or KUVReal).
struct Number {
    double value;
    const KUVType* type;
};

namespace arithmetic {

inline constexpr std::u16string_view kDivisionByZero = u"Δεν μπορώ να διαιρέσω με το μηδέν";
inline constexpr std::u16string_view kModByZero = u"Δεν μπορώ να κάνω mod με το μηδέν";

KUV_ARITHMETIC_INLINE bool isNumberClass(const KUVType* t) { return isNumberType(t); }

// 0 and −0 both count; so do integer and real zeros.
KUV_ARITHMETIC_INLINE bool isZero(double divisor) { return divisor == 0; }

// A result of the left operand's class: an integer holds whatever the double is, a real must be
// finite ("Μη πεπερασμένο αριθμητικό αποτέλεσμα.").
KUV_ARITHMETIC_INLINE Number ofLeftClass(const KUVType* leftClass, double result) {
    if (leftClass == KUVInteger::type()) return {result, leftClass};
    if (!std::isfinite(result)) [[unlikely]] kuv::detail::throwNotFinite();
    return {result, KUVReal::type()};
}

KUV_ARITHMETIC_INLINE Number add(Number l, Number r) { return ofLeftClass(l.type, l.value + r.value); }
KUV_ARITHMETIC_INLINE Number subtract(Number l, Number r) { return ofLeftClass(l.type, l.value - r.value); }
KUV_ARITHMETIC_INLINE Number multiply(Number l, Number r) { return ofLeftClass(l.type, l.value * r.value); }

// Always a real.
KUV_ARITHMETIC_INLINE Number divide(Number l, Number r) { return ofLeftClass(KUVReal::type(), l.value / r.value); }

// The IEEE power, except that 1 and −1 raised to an infinite exponent, and any base raised to a
// not-a-number exponent, give not-a-number (C's pow gives 1); a zero exponent gives 1 always.
// Out of line: pow costs far more than the call.
[[gnu::noinline]] inline double power(double base, double exponent) {
    if (std::isnan(exponent)) return std::numeric_limits<double>::quiet_NaN();
    if (exponent == 0) return 1;
    if (std::fabs(base) == 1 && std::isinf(exponent)) return std::numeric_limits<double>::quiet_NaN();
    return std::pow(base, exponent);
}
KUV_ARITHMETIC_INLINE Number exponent(Number l, Number r) { return ofLeftClass(l.type, power(l.value, r.value)); }

KUV_ARITHMETIC_INLINE Number plus(Number v) { return v; }
KUV_ARITHMETIC_INLINE Number minus(Number v) { return {-v.value, v.type}; }  // −0 is kept; it prints as 0

// ---- DIV and MOD -------------------------------------------------------------------------------

// The definition, in doubles: fmod is exact and keeps the sign of a; adding |b| to a negative
// remainder is exact for whole numbers up to 2^53.
KUV_ARITHMETIC_INLINE double euclideanRemainder(double a, double b) {
    const double d = std::fabs(b);
    double r = std::fmod(a, d);
    if (r < 0) r += d;
    return r;
}
[[gnu::noinline]] inline double quotientByDefinition(double a, double b) { return (a - euclideanRemainder(a, b)) / b; }
[[gnu::noinline]] inline double remainderByDefinition(double a, double b) {
    const double r = euclideanRemainder(a, b);
    return r == 0 ? 0.0 : r;  // −6 MOD 3 is 0, never −0
}

// The exact paths. The number as an int64 when it is a whole number within ±2^53.
KUV_ARITHMETIC_INLINE bool smallWhole(double v, int64_t& out) {
    if (!(v >= -9007199254740992.0 && v <= 9007199254740992.0)) return false;
    out = static_cast<int64_t>(v);
    return static_cast<double>(out) == v;
}
// With whole a, b within ±2^53, the Euclidean quotient q is (a − r) / b exactly while a − r = q·b
// is itself a double, which |q·b| ≤ 2^53 guarantees. Outside that (a negative dividend within
// |b| of −2^53) a − r is rounded and DIV is the definition's rounded result, not q.
KUV_ARITHMETIC_INLINE bool exactQuotient(int64_t q, int64_t b) {
    const int64_t product = q * b;  // |q·b| ≤ |a| + |b| ≤ 2^54: no overflow
    return product >= -(int64_t{1} << 53) && product <= (int64_t{1} << 53);
}
// A zero quotient is (a − r) / b with a − r = +0: it has the divisor's sign (0 DIV −5 is −0).
KUV_ARITHMETIC_INLINE double quotientOf(int64_t q, int64_t b) {
    if (q == 0) return b < 0 ? -0.0 : 0.0;
    return static_cast<double>(q);
}

// a DIV b and a MOD b. Whole operands within ±2^53 take exact integer division, which gives the
// definition's result exactly; anything else computes the definition (a zero divisor, which the
// callers report before, gives not-a-number there rather than a trap). Left to the compiler to
// inline: the 64-bit division dwarfs a call.
inline double quotient(double a, double b) {
    int64_t x, y;
    if (smallWhole(a, x) && smallWhole(b, y) && y != 0) [[likely]] {
        int64_t q = x / y;
        if (x % y < 0) q += y > 0 ? -1 : 1;
        if (exactQuotient(q, y)) [[likely]] return quotientOf(q, y);
    }
    return quotientByDefinition(a, b);
}
inline double remainder(double a, double b) {
    int64_t x, y;
    if (smallWhole(a, x) && smallWhole(b, y) && y != 0) [[likely]] {
        int64_t rem = x % y;
        if (rem < 0) rem += y < 0 ? -y : y;
        return static_cast<double>(rem);
    }
    return remainderByDefinition(a, b);
}

// The same by a whole divisor fixed in advance (a literal), 1 ≤ divisor ≤ 2^53.
KUV_ARITHMETIC_INLINE double quotient(double a, const ConstantDivisor& by) {
    int64_t x;
    if (smallWhole(a, x)) [[likely]] {
        const int64_t q = by.quotient(x);
        // The divisor is positive: a zero quotient is +0.
        if (exactQuotient(q, by.divisor())) [[likely]] return static_cast<double>(q);
    }
    return quotientByDefinition(a, static_cast<double>(by.divisor()));
}
KUV_ARITHMETIC_INLINE double remainder(double a, const ConstantDivisor& by) {
    int64_t x;
    if (smallWhole(a, x)) [[likely]] return static_cast<double>(by.remainder(x));
    return remainderByDefinition(a, static_cast<double>(by.divisor()));
}

// DIV and MOD give integers whatever the operands' classes.
KUV_ARITHMETIC_INLINE Number integerDivide(Number l, Number r) { return {quotient(l.value, r.value), KUVInteger::type()}; }
KUV_ARITHMETIC_INLINE Number mod(Number l, Number r) { return {remainder(l.value, r.value), KUVInteger::type()}; }

// ---- Comparisons -------------------------------------------------------------------------------
// By numeric value, whatever the classes: 0 equals −0; not-a-number is unequal to and unordered
// with everything.

KUV_ARITHMETIC_INLINE bool equal(double a, double b) { return a == b; }
KUV_ARITHMETIC_INLINE bool notEqual(double a, double b) { return a != b; }
KUV_ARITHMETIC_INLINE bool less(double a, double b) { return a < b; }
KUV_ARITHMETIC_INLINE bool greater(double a, double b) { return a > b; }
KUV_ARITHMETIC_INLINE bool lessEqual(double a, double b) { return a <= b; }
KUV_ARITHMETIC_INLINE bool greaterEqual(double a, double b) { return a >= b; }

}  // namespace arithmetic
}  // namespace kuv

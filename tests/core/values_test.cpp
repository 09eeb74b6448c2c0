/*
 * Tests the value layer. It covers number printing in a shortest round-trip layout, integer and
 * real arithmetic with their different failure rules, and Euclidean DIV and MOD. It also covers
 * comparisons (numbers, strings by UTF-16 code unit, booleans), type names and per-type operation
 * tables, and the promotions chosen by assertTypeEquality. The last part covers the array cell
 * store and deepCopy. Integers are doubles that may overflow to infinity, become NaN or hold
 * fractions without raising. Reals must stay finite, or a KUVError without a position is raised.
 * Arrays come from createKUVArray and createDefaultValue and begin with no cells.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <random>

#include "core/error.h"
#include "core/text.h"
#include "core/value.h"

using namespace kuv;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// A double because createKUVArray takes its dimensions as doubles. kMaxIndex is the same number as
// an int64 key, the highest index in such a dimension.
constexpr double kMaxDim = 2147483647;  // Ψευδογλώσσα declares every dimension so
constexpr int64_t kMaxIndex = 2147483647;

// UTF-8 form of Value::print, so failures print readable text.
std::string printed(const Value& v) { return utf16ToUtf8(v.print()); }

Value integer(double v) { return KUVInteger::make(v); }
Value real(double v) { return KUVReal::make(v); }
Value text(const char* s) { return KUVString::make(u16(s)); }

// Runs `f`, expecting the position-less failure of a non-finite real.
template <class F>
void expectNonFinite(F&& f) {
    // ADD_FAILURE is non-fatal, so the caller's remaining cases still run. A KUVError with another
    // message, or one that carries a position, also fails.
    try {
        f();
        ADD_FAILURE() << "expected a non-finite failure";
    } catch (const KUVError& e) {
        EXPECT_EQ(utf16ToUtf8(e.message), "Μη πεπερασμένο αριθμητικό αποτέλεσμα.");
        EXPECT_FALSE(e.hasPosition());
    }
}
}  // namespace

// ---- Number printing ----------------------------------------------------------------------

struct PrintCase {
    double number;
    const char* text;
    // Gives gtest a readable label for each parameter in failure output.
    friend std::ostream& operator<<(std::ostream& o, const PrintCase& c) { return o << c.text; }
};

class NumberPrinting : public ::testing::TestWithParam<PrintCase> {};

TEST_P(NumberPrinting, ShortestRoundTripLayout) {
    // Checks printNumber directly and through both value classes. Reals are built only for finite
    // numbers, because KUVReal::make rejects infinity and NaN.
    const auto& c = GetParam();
    EXPECT_EQ(utf16ToUtf8(printNumber(c.number)), c.text);
    // Both numeric classes print alike (reals only when finite).
    EXPECT_EQ(printed(integer(c.number)), c.text);
    if (std::isfinite(c.number)) {
        EXPECT_EQ(printed(real(c.number)), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberPrinting,
    ::testing::Values(PrintCase{3, "3"}, PrintCase{7.0 / 2, "3.5"}, PrintCase{4.0 / 2, "2"},
                      PrintCase{0.1 + 0.2, "0.30000000000000004"}, PrintCase{1.0 / 3, "0.3333333333333333"},
                      PrintCase{1e20, "100000000000000000000"}, PrintCase{1e21, "1e+21"},
                      PrintCase{9223372036854775808.0, "9223372036854776000"}, PrintCase{0.000001, "0.000001"},
                      PrintCase{0.00000015, "1.5e-7"}, PrintCase{1e-7, "1e-7"}, PrintCase{123e-20, "1.23e-18"},
                      PrintCase{0.0000012345, "0.0000012345"}, PrintCase{-0.0, "0"}, PrintCase{0, "0"},
                      PrintCase{std::numeric_limits<double>::quiet_NaN(), "NaN"},
                      PrintCase{std::numeric_limits<double>::infinity(), "Infinity"},
                      PrintCase{-std::numeric_limits<double>::infinity(), "-Infinity"}, PrintCase{-1.5, "-1.5"},
                      PrintCase{-1e21, "-1e+21"}, PrintCase{-0.00000015, "-1.5e-7"},
                      PrintCase{123456789012345680000.0, "123456789012345680000"},
                      PrintCase{1.5e300, "1.5e+300"}, PrintCase{1.7976931348623157e308, "1.7976931348623157e+308"},
                      PrintCase{5e-324, "5e-324"}, PrintCase{12.5, "12.5"}, PrintCase{100, "100"},
                      PrintCase{0.1, "0.1"}, PrintCase{1234.5678, "1234.5678"}));

// Every finite double prints as text that reads back as the same double, with as few digits
// as the shortest conversion has.
TEST(NumberPrinting, RoundTripsWithShortestDigits) {
    // A fixed seed makes the 20000 doubles the same on every run.
    std::mt19937_64 rng(2024);
    // Drops the exponent part, keeps only digits, then trims zeros at both ends. "1.23e-18" →
    // "123" → 3, and "100000000000000000000" → "1" → 1, which matches the scientific "1e+20".
    auto significantDigits = [](std::string t) {
        if (auto e = t.find('e'); e != std::string::npos) t.resize(e);
        std::string digits;
        for (char c : t)
            if (c >= '0' && c <= '9') digits.push_back(c);
        digits.erase(0, digits.find_first_not_of('0'));
        digits.erase(digits.find_last_not_of('0') + 1);
        return digits.size();
    };
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = rng();
        // The mask keeps the sign and the 52 mantissa bits and clears the exponent, so every
        // fourth draw is subnormal, or zero, which is skipped.
        if (i % 4 == 0) bits &= 0x800FFFFFFFFFFFFFull;  // subnormals
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Infinities, NaN and zeros have fixed spellings, checked in the table above.
        if (!std::isfinite(v) || v == 0) continue;
        std::string text = utf16ToUtf8(printNumber(v));
        // strtod reading back the same double proves the round trip. std::to_chars with a format
        // and no precision gives the shortest digits that round-trip, so equal digit counts mean
        // printNumber adds no surplus digits.
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
        char shortest[40];
        auto res = std::to_chars(shortest, shortest + sizeof shortest, v, std::chars_format::scientific);
        ASSERT_EQ(significantDigits(text), significantDigits(std::string(shortest, res.ptr))) << text;
    }
}

TEST(NumberPrinting, IntegerArithmeticBeyondTwoToThe53IsRounded) {
    // 2^53 + 1 cannot be held in a double, so the sum rounds to 2^53 and that is what prints.
    Value big = integer(9007199254740992).add(integer(1));  // 2^53 + 1
    EXPECT_EQ(printed(big), "9007199254740992");
}

// ---- Arithmetic ---------------------------------------------------------------------------

struct DivModCase {
    double a, b, div, mod;
    friend std::ostream& operator<<(std::ostream& o, const DivModCase& c) { return o << c.a << " by " << c.b; }
};

class EuclideanDivision : public ::testing::TestWithParam<DivModCase> {};

TEST_P(EuclideanDivision, DivAndModSigns) {
    const auto& c = GetParam();
    // The remainder always lies in [0, |b|), and DIV is whatever makes a = b·div + mod. For −7 by
    // 2: 2·(−4) + 1 = −7. For 7 by −2: (−2)(−3) + 1 = 7.
    Value div = integer(c.a).integerDivide(integer(c.b));
    Value mod = integer(c.a).mod(integer(c.b));
    EXPECT_EQ(div.type(), KUVInteger::type());
    EXPECT_EQ(mod.type(), KUVInteger::type());
    EXPECT_EQ(div.number(), c.div) << c.a << " DIV " << c.b;
    EXPECT_EQ(mod.number(), c.mod) << c.a << " MOD " << c.b;
    // −6 MOD 3 and −0 MOD 5 could otherwise yield −0; the sign bit must be clear.
    EXPECT_FALSE(std::signbit(mod.number())) << c.a << " MOD " << c.b << " must not be -0";
}

INSTANTIATE_TEST_SUITE_P(Table, EuclideanDivision,
                         ::testing::Values(DivModCase{7, 2, 3, 1}, DivModCase{-7, 2, -4, 1}, DivModCase{7, -2, -3, 1},
                                           DivModCase{-7, -2, 4, 1}, DivModCase{-6, 3, -2, 0},
                                           DivModCase{6, -3, -2, 0}, DivModCase{0, 5, 0, 0},
                                           DivModCase{-0.0, 5, 0, 0}, DivModCase{1, 7, 0, 1},
                                           DivModCase{-1, 7, -1, 6}, DivModCase{9007199254740991, 2, 4503599627370495, 1},
                                           // integers may hold fractions (2 ^ -1); the same formula applies
                                           DivModCase{-0.5, 2, -1, 1.5}));

TEST(EuclideanDivision, NegativeZeroModPrintsZero) {
    // −6 MOD 3 gives zero, which must print as "0".
    EXPECT_EQ(printed(integer(-6).mod(integer(3))), "0");
}

struct PowerCase {
    double base, exponent, result;  // NaN result: expect not-a-number
    friend std::ostream& operator<<(std::ostream& o, const PowerCase& c) { return o << c.base << " ^ " << c.exponent; }
};

class IntegerPower : public ::testing::TestWithParam<PowerCase> {};

TEST_P(IntegerPower, UncheckedAndKeepsIntegerClass) {
    const auto& c = GetParam();
    // Integer powers never raise. Results outside the finite range stay integer class as infinity
    // or NaN.
    Value v = integer(c.base).exponent(integer(c.exponent));
    EXPECT_EQ(v.type(), KUVInteger::type());
    if (std::isnan(c.result))
        EXPECT_TRUE(std::isnan(v.number())) << c.base << " ^ " << c.exponent;
    else
        EXPECT_EQ(v.number(), c.result) << c.base << " ^ " << c.exponent;
}

// x^0 is 1 even for infinity and NaN. 1 and −1 raised to ±infinity, and 1 raised to NaN, give NaN
// here, where std::pow gives 1. 10^400 overflows to infinity, 0^−1 is infinity and (−8)^0.5 is
// NaN.
INSTANTIATE_TEST_SUITE_P(
    Table, IntegerPower,
    ::testing::Values(PowerCase{2, 10, 1024}, PowerCase{2, -1, 0.5}, PowerCase{2, -2, 0.25}, PowerCase{-2, 3, -8},
                      PowerCase{-2, -1, -0.5}, PowerCase{0, -1, kInf}, PowerCase{0, 0, 1}, PowerCase{5, 0, 1},
                      PowerCase{-5, 0, 1}, PowerCase{kInf, 0, 1}, PowerCase{std::nan(""), 0, 1},
                      PowerCase{10, 400, kInf}, PowerCase{1, kInf, std::nan("")}, PowerCase{-1, kInf, std::nan("")},
                      PowerCase{1, -kInf, std::nan("")}, PowerCase{1, std::nan(""), std::nan("")},
                      PowerCase{-8, 0.5, std::nan("")}, PowerCase{0, 5, 0}));

TEST(IntegerPower, PrintsFractionAndInfinity) {
    // Fractional and infinite integer results print through the same number layout.
    EXPECT_EQ(printed(integer(2).exponent(integer(-1))), "0.5");
    EXPECT_EQ(printed(integer(10).exponent(integer(400))), "Infinity");
    EXPECT_EQ(printed(integer(0).exponent(integer(-1))), "Infinity");
}

TEST(RealArithmetic, PowerAndDivision) {
    // 2^0.5 stays real, and √2 prints with the shortest digits that round-trip.
    Value root = real(2).exponent(real(0.5));
    EXPECT_EQ(root.type(), KUVReal::type());
    EXPECT_EQ(printed(root), "1.4142135623730951");
    EXPECT_EQ(printed(real(7).divide(integer(2))), "3.5");
    Value quotient = integer(7).divide(integer(2));  // division always gives a real
    EXPECT_EQ(quotient.type(), KUVReal::type());
    EXPECT_EQ(printed(integer(4).divide(integer(2))), "2");
    // A real raised to integer 0 gives a finite 1, so nothing is raised.
    EXPECT_EQ(real(2).exponent(integer(0)).number(), 1);
}

// Each case gives a real-class result that is not finite. The cases are building from infinity or
// NaN, a NaN power, 0^−1, overflowing multiply, add and subtract, and division by zero.
TEST(RealArithmetic, NonFiniteResultsFail) {
    expectNonFinite([] { KUVReal::make(kInf); });
    expectNonFinite([] { KUVReal::make(kNaN); });
    expectNonFinite([] { real(-8).exponent(real(0.5)); });
    expectNonFinite([] { real(0).exponent(integer(-1)); });
    expectNonFinite([] { real(1e300).multiply(real(1e300)); });
    expectNonFinite([] { real(1.7976931348623157e308).add(real(1.7976931348623157e308)); });
    // The real left operand decides the class, though the right one is an integer holding the
    // largest double.
    expectNonFinite([] { real(-1.7976931348623157e308).subtract(integer(1.7976931348623157e308)); });
    expectNonFinite([] { real(1).divide(real(0)); });
    // Dividing two integers fails as well, since division always yields a real and 1/0 is
    // infinite.
    expectNonFinite([] { integer(1).divide(integer(0)); });
    // An overflowed integer is infinite: 1.0 raised to it is not-a-number, and promoting it fails.
    expectNonFinite([] { real(1).exponent(integer(10).exponent(integer(400))); });
    // Promotion to real checks finiteness, so an infinite integer cannot become a real.
    expectNonFinite([] { integer(kInf).promote(KUVReal::type()); });
}

// The same overflows in the integer class give infinity, or NaN for inf − inf, instead of raising.
TEST(IntegerArithmetic, NeverFails) {
    EXPECT_EQ(integer(1e300).multiply(integer(1e300)).number(), kInf);
    EXPECT_TRUE(std::isnan(integer(kInf).subtract(integer(kInf)).number()));
    EXPECT_EQ(integer(1.7976931348623157e308).add(integer(1.7976931348623157e308)).type(), KUVInteger::type());
}

TEST(MixedOperands, ResultBelongsToLeftClass) {
    // The result takes the left operand's class, so integer 1 + real 0.5 is an integer holding
    // 1.5.
    Value intLeft = integer(1).add(real(0.5));
    EXPECT_EQ(intLeft.type(), KUVInteger::type());
    EXPECT_EQ(intLeft.number(), 1.5);
    Value realLeft = real(0.5).add(integer(1));
    EXPECT_EQ(realLeft.type(), KUVReal::type());
    EXPECT_EQ(realLeft.number(), 1.5);
    EXPECT_EQ(integer(3).multiply(real(0.5)).type(), KUVInteger::type());
    EXPECT_EQ(real(3).subtract(integer(1)).type(), KUVReal::type());
    // An integer base with a real exponent stays integer even though √2 is not whole.
    EXPECT_EQ(integer(2).exponent(real(0.5)).type(), KUVInteger::type());
}

TEST(UnaryOperations, KeepClassAndNegativeZeroPrintsZero) {
    // Negating integer 0 gives −0. The sign bit is kept in the value, but it prints as "0".
    Value negZero = integer(0).unaryMinus();
    EXPECT_TRUE(std::signbit(negZero.number()));
    EXPECT_EQ(negZero.type(), KUVInteger::type());
    EXPECT_EQ(printed(negZero), "0");
    EXPECT_EQ(real(2.5).unaryMinus().type(), KUVReal::type());
    EXPECT_EQ(real(2.5).unaryMinus().number(), -2.5);
    EXPECT_EQ(integer(-4).unaryPlus().number(), -4);
    // Promotion changes the class and keeps the number.
    Value promoted = integer(3).promote(KUVReal::type());
    EXPECT_EQ(promoted.type(), KUVReal::type());
    EXPECT_EQ(promoted.number(), 3);
}

TEST(Operations, UndefinedOperationsAreInternalFaults) {
    // Operations a type lacks in the operator table (see TypeQueries) raise KUVError: string +,
    // real MOD, boolean ordering and string negation.
    EXPECT_THROW(text("a").add(text("b")), KUVError);
    EXPECT_THROW(real(7).mod(integer(2)), KUVError);
    EXPECT_THROW(KUVBoolean::make(true).lessThan(KUVBoolean::make(false)), KUVError);
    EXPECT_THROW(text("a").unaryMinus(), KUVError);
}

// ---- Comparisons --------------------------------------------------------------------------

TEST(NumberComparison, ZeroSignAndNotANumber) {
    // Comparisons across classes compare the numbers, and 0 equals −0.
    EXPECT_TRUE(integer(0).equals(real(-0.0)));
    EXPECT_TRUE(integer(3).equals(real(3)));
    EXPECT_TRUE(real(2.5).lessThan(integer(3)));
    EXPECT_TRUE(integer(3).greaterEqualsThan(integer(3)));
    EXPECT_TRUE(integer(3).lessEqualsThan(real(3)));
    EXPECT_FALSE(integer(3).greaterThan(integer(3)));

    // Made from integers, because a real cannot hold NaN.
    Value nan = integer(kInf).subtract(integer(kInf));
    // NaN is unequal to everything, itself included, and every ordering test is false with NaN on
    // either side.
    for (const Value& other : {nan, integer(0), integer(kInf)}) {
        EXPECT_FALSE(nan.equals(other));
        EXPECT_TRUE(nan.notEquals(other));
        EXPECT_FALSE(nan.lessThan(other));
        EXPECT_FALSE(nan.greaterThan(other));
        EXPECT_FALSE(nan.lessEqualsThan(other));
        EXPECT_FALSE(nan.greaterEqualsThan(other));
        EXPECT_FALSE(other.lessEqualsThan(nan));
    }
}

struct StringOrderCase {
    const char* smaller;
    const char* larger;
    friend std::ostream& operator<<(std::ostream& o, const StringOrderCase& c) {
        return o << c.smaller << " < " << c.larger;
    }
};

class StringOrder : public ::testing::TestWithParam<StringOrderCase> {};

// Code-unit order explains each row. Uppercase Greek comes before lowercase, ά (U+03AC) before α
// (U+03B1), and Latin before Greek. A prefix comes before its extension.
TEST_P(StringOrder, ByUtf16CodeUnits) {
    Value a = text(GetParam().smaller), b = text(GetParam().larger);
    EXPECT_TRUE(a.lessThan(b));
    EXPECT_TRUE(a.lessEqualsThan(b));
    EXPECT_FALSE(a.greaterThan(b));
    EXPECT_FALSE(a.greaterEqualsThan(b));
    EXPECT_TRUE(b.greaterThan(a));
    EXPECT_FALSE(a.equals(b));
    EXPECT_TRUE(a.notEquals(b));
}

INSTANTIATE_TEST_SUITE_P(Table, StringOrder,
                         ::testing::Values(StringOrderCase{"αβ", "αβγ"}, StringOrderCase{"Β", "α"},
                                           StringOrderCase{"ά", "α"}, StringOrderCase{"ω", "ό"},
                                           StringOrderCase{"Ω", "α"}, StringOrderCase{"Z", "Α"},
                                           StringOrderCase{"Α", "α"}, StringOrderCase{"", "a"},
                                           StringOrderCase{"ab", "b"},
                                           // code units, not code points: U+10000 is D800 DC00, below U+FFFF
                                           StringOrderCase{"\U00010000", "\uFFFF"}));

TEST(StringOrder, EqualTexts) {
    EXPECT_TRUE(text("Καλημέρα").equals(text("Καλημέρα")));
    EXPECT_TRUE(text("x").lessEqualsThan(text("x")));
    EXPECT_TRUE(text("x").greaterEqualsThan(text("x")));
    EXPECT_FALSE(text("x").lessThan(text("x")));
}

// Booleans support only equality and print as fixed words.
TEST(BooleanValues, EqualityAndPrinting) {
    Value t = KUVBoolean::make(true), f = KUVBoolean::make(false);
    EXPECT_TRUE(t.equals(KUVBoolean::make(true)));
    EXPECT_TRUE(t.notEquals(f));
    EXPECT_FALSE(f.equals(t));
    EXPECT_EQ(printed(t), "ΑΛΗΘΗΣ");
    EXPECT_EQ(printed(f), "ΨΕΥΔΗΣ");
    EXPECT_EQ(printed(text("γειά σου")), "γειά σου");
    // Different kinds are simply unequal.
    EXPECT_FALSE(t.equals(integer(1)));
    EXPECT_TRUE(text("1").notEquals(integer(1)));
}

// ---- Printing failures and type-level operations -------------------------------------------

TEST(Printing, NonScalarsFailWithoutPosition) {
    // Arrays, void, functions and procedures cannot be printed. print raises a fixed message with
    // no position for each.
    TypeRef arrayType = createKUVArray(KUVInteger::type(), {3});
    // Function and procedure values wrap a CallableObject in a Ref with the matching type.
    Value fn(KUVFunction::type(), Ref<RefCounted>(new CallableObject));
    Value proc(KUVProcedure::type(), Ref<RefCounted>(new CallableObject));
    const std::pair<Value, const char*> cases[] = {
        {createDefaultValue(arrayType), "Program error: Cannot print array"},
        {KUVVoid::make(), "Program error: Cannot print void"},
        {fn, "Program error: Cannot print function"},
        {proc, "Program error: Cannot print procedure"},
    };
    for (const auto& [value, message] : cases) {
        try {
            value.print();
            ADD_FAILURE() << message;
        } catch (const KUVError& e) {
            EXPECT_EQ(utf16ToUtf8(e.message), message);
            EXPECT_FALSE(e.hasPosition());
        }
    }
}

TEST(TypeNames, PrintType) {
    const std::pair<const KUVType*, const char*> cases[] = {
        {KUVInteger::type(), "Ακέραια"},       {KUVReal::type(), "Πραγματική"},
        {KUVString::type(), "Χαρακτήρες"},     {KUVBoolean::type(), "Λογική"},
        {KUVVoid::type(), "Κενό"},             {KUVFunction::type(), "Συνάρτηση"},
        {KUVProcedure::type(), "Διαδικασία"}, {nullptr, "Άγνωστο"},
    };
    // A null type prints as "Άγνωστο". Array names are built from the component type's name and
    // the dimension count, in singular form for one dimension and plural from two.
    for (const auto& [type, name] : cases) EXPECT_EQ(utf16ToUtf8(printType(type)), name);
    EXPECT_EQ(utf16ToUtf8(printType(createKUVArray(KUVInteger::type(), {10}).get())),
              "Πίνακας από Ακέραια 1 διάστασης");
    EXPECT_EQ(utf16ToUtf8(printType(createKUVArray(KUVReal::type(), {3, 4}).get())),
              "Πίνακας από Πραγματική 2 διαστάσεων");
    EXPECT_EQ(utf16ToUtf8(printType(createKUVArray(KUVString::type(), {kMaxDim, kMaxDim, kMaxDim}).get())),
              "Πίνακας από Χαρακτήρες 3 διαστάσεων");
}

TEST(TypeQueries, ReadWriteAndOperations) {
    const KUVType* scalars[] = {KUVInteger::type(), KUVReal::type(), KUVString::type(), KUVBoolean::type()};
    TypeRef arrayType = createKUVArray(KUVInteger::type(), {5});
    // Integers, reals and strings can be read, booleans cannot. All four scalars can be written,
    // while arrays, void, callables and null can be neither read nor written.
    EXPECT_TRUE(canBeRead(KUVInteger::type()));
    EXPECT_TRUE(canBeRead(KUVReal::type()));
    EXPECT_TRUE(canBeRead(KUVString::type()));
    EXPECT_FALSE(canBeRead(KUVBoolean::type()));
    for (const KUVType* t : scalars) EXPECT_TRUE(canBeWritten(t));
    for (const KUVType* t : {arrayType.get(), KUVVoid::type(), KUVFunction::type(), KUVProcedure::type(),
                             static_cast<const KUVType*>(nullptr)}) {
        EXPECT_FALSE(canBeRead(t));
        EXPECT_FALSE(canBeWritten(t));
    }

    // The operator table: which operations each scalar type's values have.
    using O = Operation;
    struct Row {
        Operation op;
        bool integer, real, string, boolean;
    };
    // Read row by row: DIV and MOD exist only for integers, ordering for numbers and strings,
    // equality for all four scalars, and Serialize only for integers.
    const Row rows[] = {
        {O::Add, 1, 1, 0, 0},           {O::Subtract, 1, 1, 0, 0},       {O::Multiply, 1, 1, 0, 0},
        {O::Divide, 1, 1, 0, 0},        {O::IntegerDivide, 1, 0, 0, 0},  {O::Mod, 1, 0, 0, 0},
        {O::Exponent, 1, 1, 0, 0},      {O::Equals, 1, 1, 1, 1},         {O::NotEquals, 1, 1, 1, 1},
        {O::LessThan, 1, 1, 1, 0},      {O::GreaterThan, 1, 1, 1, 0},    {O::LessEqualsThan, 1, 1, 1, 0},
        {O::GreaterEqualsThan, 1, 1, 1, 0}, {O::UnaryPlus, 1, 1, 0, 0},  {O::UnaryMinus, 1, 1, 0, 0},
        {O::Print, 1, 1, 1, 1},         {O::Serialize, 1, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const bool expected[] = {r.integer, r.real, r.string, r.boolean};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(scalars[i]->hasOperation(r.op), expected[i])
                << utf16ToUtf8(printType(scalars[i])) << " operation " << static_cast<int>(r.op);
        // Arrays and void list only Print, even though printing them raises (see
        // NonScalarsFailWithoutPosition).
        EXPECT_EQ(arrayType->hasOperation(r.op), r.op == O::Print);
        EXPECT_EQ(KUVVoid::type()->hasOperation(r.op), r.op == O::Print);
    }

    // Only integer promotes, and only to real.
    EXPECT_EQ(KUVInteger::type()->promotable(), std::vector<const KUVType*>{KUVReal::type()});
    EXPECT_TRUE(KUVReal::type()->promotable().empty());
    EXPECT_TRUE(arrayType->promotable().empty());
}

// ---- assertTypeEquality -------------------------------------------------------------------

struct TypeEqualityCase {
    const char* name;
    const KUVType* left;
    const KUVType* right;
    bool allowLeft, allowRight;
    bool passes;
    const KUVType* promoteLeft;
    const KUVType* promoteRight;
};

TEST(AssertTypeEquality, Outcomes) {
    const KUVType* I = KUVInteger::type();
    const KUVType* R = KUVReal::type();
    const KUVType* S = KUVString::type();
    const KUVType* B = KUVBoolean::type();
    TypeRef ints10a = createKUVArray(I, {10}), ints10b = createKUVArray(I, {10}), ints11 = createKUVArray(I, {11});
    TypeRef ints10x1 = createKUVArray(I, {10, 1}), reals10 = createKUVArray(R, {10});
    TypeRef unknownSize = createKUVArray(I, {-1}), unknownSize2 = createKUVArray(I, {-1});
    // promoteLeft and promoteRight name the type to convert that side to. Int against real with
    // both sides open promotes the left. Locking the left makes that case fail, but real against
    // int with the left locked passes by promoting the right. Arrays match when component and
    // dimensions agree, even as separate objects and even for unknown size −1. A null type never
    // matches.
    const TypeEqualityCase cases[] = {
        {"int=int", I, I, true, true, true, nullptr, nullptr},
        {"int<real", I, R, true, true, true, R, nullptr},
        {"real>int", R, I, true, true, true, nullptr, R},
        {"int<real, left locked", I, R, false, true, false, nullptr, nullptr},
        {"real>int, right locked", R, I, true, false, false, nullptr, nullptr},
        {"real>int, left locked", R, I, false, true, true, nullptr, R},
        {"string/int", S, I, true, true, false, nullptr, nullptr},
        {"int/string", I, S, true, true, false, nullptr, nullptr},
        {"bool/bool", B, B, false, false, true, nullptr, nullptr},
        {"bool/int", B, I, true, true, false, nullptr, nullptr},
        {"unknown/int", nullptr, I, true, true, false, nullptr, nullptr},
        {"arrays [10]/[10]", ints10a.get(), ints10b.get(), true, true, true, nullptr, nullptr},
        {"arrays [-1]/[-1]", unknownSize.get(), unknownSize2.get(), true, true, true, nullptr, nullptr},
        {"arrays [10]/[11]", ints10a.get(), ints11.get(), true, true, false, nullptr, nullptr},
        {"arrays [10]/[10,1]", ints10a.get(), ints10x1.get(), true, true, false, nullptr, nullptr},
        {"arrays int/real", ints10a.get(), reals10.get(), true, true, false, nullptr, nullptr},
        {"array/int", ints10a.get(), I, true, true, false, nullptr, nullptr},
    };
    DebugInfoProvider node(Position{4, 2}, Position{4, 9});
    for (const auto& c : cases) {
        // Fields in order: node, left, right, allowLeft, allowRight.
        TypeEqualityRequest request{node, c.left, c.right, c.allowLeft, c.allowRight};
        if (c.passes) {
            TypeEqualityResult r = assertTypeEquality(request);
            EXPECT_EQ(r.promoteLeft, c.promoteLeft) << c.name;
            EXPECT_EQ(r.promoteRight, c.promoteRight) << c.name;
        } else {
            EXPECT_THROW(assertTypeEquality(request), KUVError) << c.name;
        }
    }
}

TEST(AssertTypeEquality, MessagesNameTheOriginalTypesAtTheNode) {
    DebugInfoProvider node(Position{4, 2}, Position{4, 9});
    TypeRef matrix = createKUVArray(KUVReal::type(), {3, 3});
    auto messageOf = [&](TypeEqualityRequest request) {
        try {
            assertTypeEquality(request);
        } catch (const KUVError& e) {
            EXPECT_EQ(e.start, (Position{4, 2}));
            EXPECT_EQ(e.end, (Position{4, 9}));
            return utf16ToUtf8(e.message);
        }
        return std::string("(no error)");
    };
    EXPECT_EQ(messageOf({node, KUVString::type(), KUVInteger::type()}),
              "Περίμενα οι τελεστέοι να είναι του ίδιου τύπου, αλλά έλαβα μη συμβατούς τύπους Χαρακτήρες και Ακέραια");
    // The names are those passed in, before the attempted promotion.
    EXPECT_EQ(messageOf({node, KUVInteger::type(), matrix.get()}),
              "Περίμενα οι τελεστέοι να είναι του ίδιου τύπου, αλλά έλαβα μη συμβατούς τύπους Ακέραια και Πίνακας "
              "από Πραγματική 2 διαστάσεων");
    // Every occurrence of each placeholder is replaced; LEFT_TYPE appears twice and both become
    // the left type's name.
    std::u16string templ = u16("Δεν μπορώ να αναθέσω RIGHT_TYPE σε LEFT_TYPE (LEFT_TYPE)");
    EXPECT_EQ(messageOf({node, KUVInteger::type(), KUVReal::type(), false, true, templ}),
              "Δεν μπορώ να αναθέσω Πραγματική σε Ακέραια (Ακέραια)");
}

// ---- Array cell storage -------------------------------------------------------------------

namespace {
using Keys = std::vector<int64_t>;

Value newArray(const KUVType* component, std::vector<double> dims) {
    return createDefaultValue(createKUVArray(component, std::move(dims)));
}

std::vector<Keys> writtenKeys(const Value& array) {
    std::vector<Keys> out;
    // forEachCell calls back once per stored cell; this collects their key vectors in visit order.
    array.array().forEachCell([&](std::span<const int64_t> keys, const Value&) { out.emplace_back(keys.begin(), keys.end()); });
    return out;
}

double cellNumber(const Value& array, Keys keys) {
    const Value* v = array.array().getValue(keys);
    // An empty cell gives NaN, so any EXPECT_EQ against a number fails for it.
    return v ? v->number() : kNaN;
}
}  // namespace

TEST(ArrayCells, FreshArrayAndOneCell) {
    // A fresh array has no cells, so getValue returns nullptr. An empty Value() removes a cell and
    // lowers cellCount. A key vector whose length differs from the dimension count raises
    // KUVError.
    Value a = newArray(KUVInteger::type(), {10, 10});
    EXPECT_TRUE(isKUVArray(a));
    EXPECT_FALSE(isKUVArray(integer(1)));
    EXPECT_EQ(a.array().getValue(Keys{3, 5}), nullptr);
    a.array().changeValue(Keys{3, 5}, integer(42));
    EXPECT_EQ(a.array().getValue(Keys{3, 4}), nullptr);
    EXPECT_EQ(a.array().getValue(Keys{5, 3}), nullptr);
    ASSERT_NE(a.array().getValue(Keys{3, 5}), nullptr);
    EXPECT_EQ(a.array().getValue(Keys{3, 5})->number(), 42);
    a.array().changeValue(Keys{3, 5}, integer(7));  // replaces
    EXPECT_EQ(cellNumber(a, {3, 5}), 7);
    EXPECT_EQ(a.array().cellCount(), 1u);
    a.array().changeValue(Keys{3, 5}, Value());  // "no value" empties the cell
    EXPECT_EQ(a.array().getValue(Keys{3, 5}), nullptr);
    EXPECT_EQ(a.array().cellCount(), 0u);
    EXPECT_THROW(a.array().getValue(Keys{3}), KUVError);
    EXPECT_THROW(a.array().changeValue(Keys{1, 2, 3}, integer(1)), KUVError);
}

TEST(ArrayCells, DefaultValuesAreDistinct) {
    TypeRef type = createKUVArray(KUVInteger::type(), {4});
    Value a = createDefaultValue(type), b = createDefaultValue(type);
    a.array().changeValue(Keys{1}, integer(1));
    EXPECT_EQ(b.array().getValue(Keys{1}), nullptr);
    EXPECT_EQ(a.type(), b.type());
    EXPECT_EQ(a.array().arrayType(), type);
}

// forEachCell must visit cells in lexicographic key order, whichever layout the declared sizes
// choose. Keys outside or below the declared range, and dimensions of unknown size −1, are stored
// too.
TEST(ArrayCells, IterationIsAscendingInEveryLayout) {
    struct Shape {
        const char* name;
        std::vector<double> dims;
        std::vector<Keys> writes;  // in scrambled order
    };
    const Shape shapes[] = {
        {"dense 1-D", {10}, {{7}, {1}, {10}, {3}}},
        {"dense 2-D", {3, 4}, {{3, 4}, {1, 2}, {2, 1}, {1, 1}, {3, 1}, {2, 4}}},
        {"huge 1-D", {kMaxDim}, {{kMaxIndex}, {5}, {1}, {1 << 20}, {70000}, {33}}},
        {"huge 2-D", {kMaxDim, kMaxDim}, {{2, 1}, {1, kMaxIndex}, {1, 1}, {kMaxIndex, 3}, {2, 40}}},
        {"huge 3-D", {kMaxDim, kMaxDim, kMaxDim}, {{kMaxIndex, kMaxIndex, kMaxIndex}, {1, 1, 2}, {1, 1, 1}, {1, 2, 1}}},
        // indexes outside the declared sizes are the interpreter's to reject; the storage keeps them
        {"dense with strays", {5}, {{3}, {0}, {6}, {-4}, {1}, {5}, {int64_t(1) << 40}}},
        {"unknown size", {-1, 3}, {{2, 2}, {-1, 0}, {1, 3}}},
    };
    for (const auto& shape : shapes) {
        Value a = newArray(KUVInteger::type(), shape.dims);
        for (const Keys& k : shape.writes) a.array().changeValue(k, integer(static_cast<double>(k.back())));
        std::vector<Keys> expected = shape.writes;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(writtenKeys(a), expected) << shape.name;
        EXPECT_EQ(a.array().cellCount(), expected.size()) << shape.name;
        for (const Keys& k : shape.writes) EXPECT_EQ(cellNumber(a, k), static_cast<double>(k.back())) << shape.name;
    }
}

TEST(ArrayCells, SparseMemoryForHugeDeclaredSizes) {
    {
        Value a = newArray(KUVReal::type(), {kMaxDim, kMaxDim});
        Value b = newArray(KUVInteger::type(), {kMaxDim, kMaxDim, kMaxDim});
        Value c = newArray(KUVString::type(), {kMaxDim});
        for (int64_t i = 0; i < 100; ++i) {
            // spread runs from 1 to 1 + 99·21474836 = 2126008764, inside kMaxIndex. The column
            // kMaxIndex − spread + 1 mirrors the row, so i = 0 writes {1, kMaxIndex}.
            int64_t spread = 1 + i * 21474836;  // across the whole declared range
            a.array().changeValue(Keys{spread, kMaxIndex - spread + 1}, real(0.5));
            b.array().changeValue(Keys{spread, spread, kMaxIndex - spread + 1}, integer(1));
            c.array().changeValue(Keys{spread}, text("x"));
        }
        EXPECT_EQ(a.array().cellCount(), 100u);
        EXPECT_EQ(b.array().cellCount(), 100u);
        EXPECT_EQ(c.array().cellCount(), 100u);
        // Written at i = 0, with spread 1.
        EXPECT_EQ(cellNumber(b, {1, 1, kMaxIndex}), 1);
        // Row kMaxIndex is never written, since the largest row is 2126008764.
        EXPECT_EQ(a.array().getValue(Keys{kMaxIndex, 1}), nullptr);
        // 100 scattered cells each: a couple of kilobytes per cell at most.
        EXPECT_LT(a.array().storageBytes(), size_t(200) << 10);
        EXPECT_LT(b.array().storageBytes(), size_t(200) << 10);
        EXPECT_LT(c.array().storageBytes(), size_t(200) << 10);
    }
    // One far cell in each of 1000 rows.
    Value rows = newArray(KUVInteger::type(), {kMaxDim, kMaxDim});
    for (int64_t i = 1; i <= 1000; ++i) rows.array().changeValue(Keys{i, 900000}, integer(1));
    EXPECT_LT(rows.array().storageBytes(), size_t(2000) << 10);
    // Two cells far apart: the second stays out of any dense region.
    Value e = newArray(KUVInteger::type(), {kMaxDim});
    e.array().changeValue(Keys{1}, integer(1));
    e.array().changeValue(Keys{500000}, integer(2));
    EXPECT_LT(e.array().storageBytes(), size_t(64) << 10);
    EXPECT_EQ(cellNumber(e, {500000}), 2);
    // A dense array grows only as far as the highest cell written.
    Value d = newArray(KUVInteger::type(), {1000, 1000});
    d.array().changeValue(Keys{1, 1}, integer(1));
    d.array().changeValue(Keys{1, 2}, integer(2));
    // Two cells in a 1000×1000 array must take far less than its million declared cells.
    EXPECT_LT(d.array().storageBytes(), size_t(4) << 10);
}

// Cells first written far out (outside any dense region) must stay reachable once the dense
// region grows over them, and the storage must end up compact.
TEST(ArrayCells, DenseRegionTakesOverEarlierScatteredCells) {
    // oneD writes key 10000 first and then 1 to 9999, and twoD fills 120×120 from the last row
    // back. Each cell holds its write order n, so later overwrites or lost cells show.
    struct Case {
        const char* name;
        std::vector<double> dims;
        std::vector<Keys> order;
    };
    std::vector<Keys> oneD, twoD;
    oneD.push_back({10000});
    for (int64_t i = 1; i < 10000; ++i) oneD.push_back({i});
    for (int64_t i = 120; i >= 1; --i)  // filled backwards, last row first
        for (int64_t j = 120; j >= 1; --j) twoD.push_back({i, j});
    const Case cases[] = {{"Ψευδογλώσσα 1-D", {kMaxDim}, oneD},
                          {"ΓΛΩΣΣΑ 1-D", {10000}, oneD},
                          {"Ψευδογλώσσα 2-D backwards", {kMaxDim, kMaxDim}, twoD},
                          {"ΓΛΩΣΣΑ 2-D backwards", {120, 120}, twoD}};
    for (const auto& c : cases) {
        Value a = newArray(KUVInteger::type(), c.dims);
        double n = 0;
        for (const Keys& k : c.order) a.array().changeValue(k, integer(++n));
        n = 0;
        for (const Keys& k : c.order) ASSERT_EQ(cellNumber(a, k), ++n) << c.name;
        std::vector<Keys> expected = c.order;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(writtenKeys(a), expected) << c.name;
        EXPECT_EQ(a.array().cellCount(), expected.size()) << c.name;
        // Compact: a few words per cell, not a page or a level per cell.
        EXPECT_LT(a.array().storageBytes(), expected.size() * 4 * sizeof(Value)) << c.name;
        // The copy must keep every cell after the dense region took over the scattered ones.
        Value copy = deepCopy(a);
        EXPECT_EQ(writtenKeys(copy), expected) << c.name;
    }
}

// Random writes, erasures and reads against a plain ordered map, in every layout.
TEST(ArrayCells, MatchesReferenceMap) {
    struct Shape {
        std::vector<double> dims;
        int64_t keyLow, keyHigh;  // keys drawn from [keyLow, keyHigh] per dimension (plus extremes)
    };
    const Shape shapes[] = {
        {{50}, 1, 50},      {{50}, -3, 60},       {{8, 9}, 0, 10},     {{4, 3, 5}, 1, 5},
        {{kMaxDim}, 1, 300}, {{kMaxDim, kMaxDim}, 1, 40}, {{-1}, -100, 100}, {{1 << 21}, 1, 1 << 21},
    };
    std::mt19937_64 rng(12345);
    // For each shape, 4000 random steps run: about half writes, a quarter erasures and a quarter
    // lookups, each checked against std::map. At the end forEachCell must equal the map in its
    // order, and std::map orders key vectors lexicographically.
    for (const auto& shape : shapes) {
        Value a = newArray(KUVInteger::type(), shape.dims);
        std::map<Keys, double> reference;
        std::uniform_int_distribution<int64_t> key(shape.keyLow, shape.keyHigh);
        auto randomKeys = [&] {
            Keys k(shape.dims.size());
            for (auto& x : k) {
                int r = static_cast<int>(rng() % 50);
                // About 1 key in 50 is kMaxIndex and 1 in 50 the smallest int64, so extremes
                // outside every declared size are exercised.
                x = r == 0 ? kMaxIndex : r == 1 ? std::numeric_limits<int64_t>::min() : key(rng);
            }
            return k;
        };
        for (int step = 0; step < 4000; ++step) {
            Keys k = randomKeys();
            switch (rng() % 4) {
                case 0:
                case 1: {
                    double v = static_cast<double>(step);
                    a.array().changeValue(k, integer(v));
                    reference[k] = v;
                    break;
                }
                case 2:
                    a.array().changeValue(k, Value());
                    reference.erase(k);
                    break;
                default: {
                    auto it = reference.find(k);
                    const Value* got = a.array().getValue(k);
                    ASSERT_EQ(got != nullptr, it != reference.end());
                    if (got) {
                        ASSERT_EQ(got->number(), it->second);
                    }
                }
            }
        }
        std::vector<std::pair<Keys, double>> cells;
        a.array().forEachCell([&](std::span<const int64_t> keys, const Value& v) {
            cells.emplace_back(Keys(keys.begin(), keys.end()), v.number());
        });
        EXPECT_EQ(cells, (std::vector<std::pair<Keys, double>>(reference.begin(), reference.end())));
        EXPECT_EQ(a.array().cellCount(), reference.size());
    }
}

// deepCopy builds a separate cell store with the same type and dimensions, including a cell
// outside the declared sizes. Changes to either array afterwards do not reach the other.
TEST(DeepCopy, CopiesOwnTheirCells) {
    for (std::vector<double> dims : {std::vector<double>{5, 5}, std::vector<double>{kMaxDim, kMaxDim}}) {
        Value original = newArray(KUVString::type(), dims);
        original.array().changeValue(Keys{1, 1}, text("α"));
        original.array().changeValue(Keys{2, 3}, text("β"));
        original.array().changeValue(Keys{0, 9}, text("εκτός"));  // outside the declared sizes
        Value copy = deepCopy(original);
        EXPECT_NE(&copy.array(), &original.array());
        EXPECT_EQ(copy.type(), original.type());
        EXPECT_EQ(copy.array().dimensionLength(), original.array().dimensionLength());
        EXPECT_EQ(writtenKeys(copy), writtenKeys(original));
        EXPECT_EQ(copy.array().cellCount(), 3u);

        copy.array().changeValue(Keys{1, 1}, text("γ"));
        copy.array().changeValue(Keys{4, 4}, text("δ"));
        copy.array().changeValue(Keys{0, 9}, Value());
        original.array().changeValue(Keys{2, 3}, text("ε"));
        EXPECT_EQ(utf16ToUtf8(original.array().getValue(Keys{1, 1})->string()), "α");
        EXPECT_EQ(original.array().getValue(Keys{4, 4}), nullptr);
        ASSERT_NE(original.array().getValue(Keys{0, 9}), nullptr);
        EXPECT_EQ(utf16ToUtf8(copy.array().getValue(Keys{2, 3})->string()), "β");
        EXPECT_EQ(utf16ToUtf8(copy.array().getValue(Keys{1, 1})->string()), "γ");
    }
    // Scalars are immutable and simply shared.
    Value s = text("κείμενο");
    // The string object is the same one, not a copy.
    EXPECT_EQ(deepCopy(s).object().get(), s.object().get());
    EXPECT_EQ(deepCopy(integer(3)).number(), 3);
}

// The ten built-in functions: what injection puts into the root scope, what each computes, the
// errors placed at the argument, and the random functions' ranges and uniformity.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "ast/ast.h"
#include "core/text.h"
#include "library/library.h"
#include "symbol/symbol_scope.h"

namespace kuv {
namespace {

// Integer values hold a double, so these helpers let the rows pass fractions, infinity or NaN as
// an integer.
Value integer(double v) { return KUVInteger::make(v); }
Value real(double v) { return KUVReal::make(v); }

// 2^53: above this, a double can no longer represent every integer. The rows use it to set the
// limits on Τ_Α bounds and span.
constexpr double kTwo53 = 9007199254740992.0;

// A root with the built-ins, and argument nodes with distinct positions (argument i sits on line
// 7, column 10 * i) so that errors can be traced to their argument.
class Library : public ::testing::Test {
protected:
    // A fixed seed makes every test's draws repeat from run to run.
    void SetUp() override { useSource(std::make_shared<RandomSource>(uint64_t{42})); }

    // Rebuilds the root so the injected functions draw from the new source. Tests call it again to
    // swap in a scripted source.
    void useSource(std::shared_ptr<RandomSource> source) {
        root = BaseSymbolScope::create(u"root");
        for (const LibraryFunction& f : libraryFunctions(std::move(source))) f.inject(*root);
    }

    // The argument values are passed separately, so the nodes only need positions: argument i
    // spans 7:10i to 7:10i+1. An error at 7:0 therefore points at the first argument.
    Value call(std::u16string_view name, std::vector<Value> args) {
        std::vector<AST*> nodes;
        for (size_t i = 0; i < args.size(); ++i) {
            auto* node = context.make<IntegerConstantAST>(integer(0));
            node->start = Position{7, static_cast<int>(10 * i)};
            node->end = Position{7, static_cast<int>(10 * i + 1)};
            nodes.push_back(node);
        }
        // Names resolve like any symbol, so lowercase spellings find the same function.
        Value function = root->resolveValue(name);
        EXPECT_EQ(function.type(), KUVFunction::type());
        return function.callable().call(args, nodes);
    }

    // Owns the nodes made by call, so they stay alive for the whole fixture.
    AstContext context;
    std::shared_ptr<BaseSymbolScope> root;
};

TEST_F(Library, InjectsTheTenFunctionsInOrderWithTheirSignatures) {
    struct Expected {
        const char* name;
        std::vector<std::pair<const char*, const KUVType*>> params;
        const KUVType* result;
    };
    const KUVType* R = KUVReal::type();
    const KUVType* I = KUVInteger::type();
    const std::vector<Expected> expected = {
        {"ΣΥΝ", {{"μοίρες", R}}, R}, {"Ε", {{"τιμή", R}}, R},   {"ΛΟΓ", {{"τιμή", R}}, R},
        {"ΗΜ", {{"μοίρες", R}}, R},  {"ΕΦ", {{"μοίρες", R}}, R}, {"Α_Μ", {{"τιμή", R}}, I},
        {"Τ_Ρ", {{"τιμή", R}}, R},   {"Α_Τ", {{"τιμή", I}}, I},  {"Τ_Π", {{"α", R}, {"β", R}}, R},
        {"Τ_Α", {{"α", I}, {"β", I}}, I},
    };
    // Iterating the scope must give exactly the ten functions, in injection order.
    ASSERT_EQ(root->scope.size(), expected.size());
    size_t i = 0;
    for (const auto& [key, symbol] : root->scope) {
        SCOPED_TRACE(expected[i].name);
        // Keys are stored folded, so originalKey is needed to compare against the name as written.
        EXPECT_EQ(root->scope.originalKey(key), u16(expected[i].name));
        const auto* function = symbol->as<FunctionSymbol>();
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->print(), u"Συνάρτηση");
        // A line position of -1 marks a symbol with no source position.
        EXPECT_EQ(function->start.linePosition, -1);  // built-ins have no position
        ASSERT_EQ(function->args.size(), expected[i].params.size());
        for (size_t p = 0; p < function->args.size(); ++p) {
            EXPECT_EQ(function->args[p]->name, u16(expected[i].params[p].first));
            EXPECT_EQ(function->args[p]->typePtr(), expected[i].params[p].second);
        }
        EXPECT_EQ(function->returnType, expected[i].result);
        EXPECT_EQ(root->resolveValueThisScopeOnly(function->name).type(), KUVFunction::type());
        ++i;
    }
    // Α_Τ alone has a second signature: a real value gives a real.
    const auto* abs = root->resolve<FunctionSymbol>(u"Α_Τ");
    // Α_Τ is the only function with an extra signature, and it has exactly one.
    ASSERT_EQ(abs->overloads.size(), 1u);
    EXPECT_EQ(abs->overloads[0].args[0]->name, u"τιμή");
    EXPECT_EQ(abs->overloads[0].args[0]->typePtr(), R);
    EXPECT_EQ(abs->overloads[0].returnType, R);
    // Found like any name: after folding.
    EXPECT_EQ(root->resolve(u"ημ"), root->resolve(u"ΗΜ"));
    EXPECT_EQ(root->resolve(u"τ_ρ"), root->resolve(u"Τ_Ρ"));
}

TEST_F(Library, Computations) {
    struct Row {
        const char* name;
        std::vector<Value> args;
        const KUVType* resultClass;
        double result;
    };
    // Rows compare doubles for exact equality, so the expected values are what the formulas
    // actually produce. For example, 180 degrees expects 1.2246467991473532e-16, not 0.
    const std::vector<Row> rows = {
        // Degrees through x·π/180, nothing special-cased.
        {"ΗΜ", {integer(180)}, KUVReal::type(), 1.2246467991473532e-16},
        {"ΗΜ", {integer(30)}, KUVReal::type(), 0.49999999999999994},
        {"ΣΥΝ", {integer(90)}, KUVReal::type(), 6.123233995736766e-17},
        {"ΣΥΝ", {real(0)}, KUVReal::type(), 1},
        {"ΕΦ", {integer(90)}, KUVReal::type(), 16331239353195370.0},
        {"ΕΦ", {real(45)}, KUVReal::type(), 0.9999999999999999},
        {"Ε", {integer(1)}, KUVReal::type(), std::exp(1.0)},
        {"Ε", {real(0)}, KUVReal::type(), 1},
        {"ΛΟΓ", {integer(1)}, KUVReal::type(), 0},
        {"ΛΟΓ", {real(std::exp(2.0))}, KUVReal::type(), std::log(std::exp(2.0))},
        // An integer argument reaches the computation unconverted and works by its number.
        {"Τ_Ρ", {integer(4)}, KUVReal::type(), 2},
        {"Τ_Ρ", {real(4)}, KUVReal::type(), 2},
        {"Τ_Ρ", {integer(0)}, KUVReal::type(), 0},
        {"Α_Μ", {real(2.7)}, KUVInteger::type(), 2},
        {"Α_Μ", {real(-2.5)}, KUVInteger::type(), -3},
        {"Α_Μ", {real(-0.5)}, KUVInteger::type(), -1},
        {"Α_Μ", {integer(5)}, KUVInteger::type(), 5},
        {"Α_Τ", {integer(-3)}, KUVInteger::type(), 3},
        {"Α_Τ", {real(-3.5)}, KUVReal::type(), 3.5},
        {"Α_Τ", {integer(0)}, KUVInteger::type(), 0},
        // Equal bounds give the bound without drawing.
        {"Τ_Α", {integer(5), integer(5)}, KUVInteger::type(), 5},
        {"Τ_Π", {integer(2), integer(2)}, KUVReal::type(), 2},
        {"Τ_Π", {real(-1.5), real(-1.5)}, KUVReal::type(), -1.5},
    };
    for (const Row& row : rows) {
        // Each row is labelled by function name and first argument, so a failure shows which call
        // went wrong.
        SCOPED_TRACE(std::string(row.name) + "(" + utf16ToUtf8(row.args[0].print()) + ")");
        Value result = call(u16(row.name), row.args);
        EXPECT_EQ(result.type(), row.resultClass);
        EXPECT_EQ(result.number(), row.result);
        // The result is also the function object's returnValue, where calls read it.
        const CallableObject& function = root->resolveValue(u16(row.name)).callable();
        // A call also leaves its result in the callable's returnValue. Both the value and its
        // class must match what was returned.
        EXPECT_EQ(function.returnValue.type(), row.resultClass);
        EXPECT_EQ(function.returnValue.number(), row.result);
        // The direct computation, where there is one, agrees.
        if (function.real) {
            EXPECT_EQ(function.real(row.args[0].number()), row.result);
            EXPECT_EQ(function.realClass ? function.realClass : row.args[0].type(), row.resultClass);
        }
    }
    // The functions of one number have it; the random ones not.
    for (auto [name, direct] : {std::pair{"ΣΥΝ", true}, {"Ε", true}, {"ΛΟΓ", true}, {"ΗΜ", true}, {"ΕΦ", true},
                                {"Τ_Ρ", true}, {"Α_Μ", true}, {"Α_Τ", true}, {"Τ_Π", false}, {"Τ_Α", false}})
        EXPECT_EQ(root->resolveValue(u16(name)).callable().real != nullptr, direct) << name;
}

TEST_F(Library, ErrorsArePlacedAtTheFirstOrOnlyArgument) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        std::vector<Value> args;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"ΛΟΓ", {integer(0)}, "Δεν επιτρέπεται παράμετρος αρνητική ή μηδέν στη συνάρτηση ΛΟΓ"},
        {"ΛΟΓ", {real(-2.5)}, "Δεν επιτρέπεται παράμετρος αρνητική ή μηδέν στη συνάρτηση ΛΟΓ"},
        {"Τ_Ρ", {integer(-1)}, "Δεν επιτρέπεται αρνητική παράμετρος στη συνάρτηση Τ_Ρ"},
        {"Τ_Ρ", {real(-1e-300)}, "Δεν επιτρέπεται αρνητική παράμετρος στη συνάρτηση Τ_Ρ"},
        // Τ_Π: a bound not finite (only an overflowed integer can be) or α > β; at α even when β
        // is at fault.
        {"Τ_Π", {real(2), real(1)}, "Η Τ_Π απαιτεί πεπερασμένα όρια α ≤ β."},
        {"Τ_Π", {integer(0), integer(inf)}, "Η Τ_Π απαιτεί πεπερασμένα όρια α ≤ β."},
        {"Τ_Π", {integer(-inf), integer(0)}, "Η Τ_Π απαιτεί πεπερασμένα όρια α ≤ β."},
        {"Τ_Α", {integer(6), integer(1)}, "Η Τ_Α απαιτεί ακέραια όρια α ≤ β."},
        {"Τ_Α", {integer(0.5), integer(3)}, "Η Τ_Α απαιτεί ακέραια όρια α ≤ β."},  // 2 ^ −1 is an integer value
        {"Τ_Α", {integer(0), integer(kTwo53)}, "Η Τ_Α απαιτεί ακέραια όρια α ≤ β."},
        {"Τ_Α", {integer(std::nan("")), integer(3)}, "Η Τ_Α απαιτεί ακέραια όρια α ≤ β."},
        {"Τ_Α", {integer(-(kTwo53 - 1)), integer(kTwo53 - 1)}, "Το διάστημα της Τ_Α είναι υπερβολικά μεγάλο."},
        {"Τ_Α", {integer(0), integer(kTwo53 - 1)}, "Το διάστημα της Τ_Α είναι υπερβολικά μεγάλο."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        try {
            call(u16(row.name), row.args);
            ADD_FAILURE() << "no error";
        } catch (const KUVError& e) {
            EXPECT_EQ(utf16ToUtf8(e.message), row.message);
            // Every error row expects 7:0, the first argument's node, even when the second bound
            // is at fault.
            EXPECT_EQ(e.start, (Position{7, 0}));
        }
        // A direct computation leaves the error to the call: its result is not finite.
        if (auto* direct = root->resolveValue(u16(row.name)).callable().real) {
            // The shortcut never raises. Bad input shows as a non-finite result, such as log of 0
            // giving negative infinity, and the checked call reports the error.
            EXPECT_FALSE(std::isfinite(direct(row.args[0].number())));
        }
    }
}

TEST_F(Library, ResultsThatAreNotFiniteFailWithoutPosition) {
    // e^709.8 overflows while e^709.7 does not. For 1e308 degrees, x·π already exceeds the largest
    // double before the division by 180, so the result is not finite. These errors carry no
    // position.
    for (auto [name, arg] : {std::pair{u"Ε", 1000.0}, std::pair{u"Ε", 709.8}, std::pair{u"ΗΜ", 1e308}}) {
        try {
            call(name, {real(arg)});
            ADD_FAILURE() << "no error for " << arg;
        } catch (const KUVError& e) {
            EXPECT_EQ(e.message, u"Μη πεπερασμένο αριθμητικό αποτέλεσμα.");
            EXPECT_FALSE(e.hasPosition());
        }
        EXPECT_FALSE(std::isfinite(root->resolveValue(name).callable().real(arg)));
    }
    EXPECT_NO_THROW(call(u"Ε", {real(709.7)}));
}

TEST_F(Library, LargestAllowedIntervalOfTAStillWorks) {
    // span = 2^53 − 1 exactly: accepted, and the result lies in the interval.
    Value v = call(u"Τ_Α", {integer(0), integer(kTwo53 - 2)});
    EXPECT_EQ(v.type(), KUVInteger::type());
    EXPECT_GE(v.number(), 0);
    EXPECT_LE(v.number(), kTwo53 - 2);
    v = call(u"Τ_Α", {integer(-(kTwo53 - 1)), integer(-1)});
    EXPECT_LE(v.number(), -1);
}

// Draws scripted one by one; counts how many were taken.
struct Script {
    // Draws are consumed from the front. taken counts calls to the source, so tests can see which
    // draws were rejected.
    std::deque<uint64_t> draws;
    int taken = 0;
};

TEST_F(Library, RandomRealCoversBothEnds) {
    auto script = std::make_shared<Script>();
    useSource(std::make_shared<RandomSource>([script] {
        ++script->taken;
        uint64_t d = script->draws.front();
        script->draws.pop_front();
        return d;
    }));
    // The test expects draw 0 to give the lower bound, 2^53 − 1 the upper bound, and 2^52 roughly
    // the midpoint, so −10..10 gives about 0.
    script->draws = {0, (1ull << 53) - 1, (1ull << 52)};
    EXPECT_EQ(call(u"Τ_Π", {integer(0), integer(1)}).number(), 0);
    EXPECT_EQ(call(u"Τ_Π", {integer(0), integer(1)}).number(), 1);
    Value middle = call(u"Τ_Π", {real(-10), real(10)});
    EXPECT_EQ(middle.type(), KUVReal::type());
    EXPECT_NEAR(middle.number(), 0, 1e-12);
    // Extreme but finite bounds stay inside the interval.
    script->draws = {(1ull << 53) - 1};
    // With bounds of ±1.7e308, β − α would overflow a double. The top draw must still give exactly
    // β.
    EXPECT_EQ(call(u"Τ_Π", {real(-1.7e308), real(1.7e308)}).number(), 1.7e308);
    // Four calls took four draws: Τ_Π never rejects a draw.
    EXPECT_EQ(script->taken, 4);
}

TEST_F(Library, RandomIntegerRejectsDrawsAboveTheLastWholeMultipleOfTheSpan) {
    auto script = std::make_shared<Script>();
    useSource(std::make_shared<RandomSource>([script] {
        ++script->taken;
        uint64_t d = script->draws.front();
        script->draws.pop_front();
        return d;
    }));
    // span 3: limit = ⌊2^53 / 3⌋·3 = 2^53 − 2, so the two highest draws are rejected.
    script->draws = {(1ull << 53) - 1, (1ull << 53) - 2, (1ull << 53) - 3, 4};
    Value v = call(u"Τ_Α", {integer(1), integer(3)});
    EXPECT_EQ(v.type(), KUVInteger::type());
    // 2^53 ≡ 2 (mod 3), so (2^53 − 3) mod 3 = 2 and the result is 1 + 2 = 3, reached after two
    // rejected draws.
    EXPECT_EQ(v.number(), 1 + ((1ull << 53) - 3) % 3);
    EXPECT_EQ(script->taken, 3);
    // The remaining scripted draw, 4, gives −5 + 1 = −4. Negative bounds use the same offset from
    // α.
    EXPECT_EQ(call(u"Τ_Α", {integer(-5), integer(-3)}).number(), -5 + 4 % 3);
}

TEST_F(Library, RandomIntegerIsUniformAndSeedable) {
    std::map<double, int> counts;
    const int n = 60000;
    // With 60000 rolls of 1..6, each value should appear about 10000 times.
    for (int i = 0; i < n; ++i) counts[call(u"Τ_Α", {integer(1), integer(6)}).number()]++;
    ASSERT_EQ(counts.size(), 6u);
    EXPECT_EQ(counts.begin()->first, 1);
    EXPECT_EQ(counts.rbegin()->first, 6);
    // Chi-square with 5 degrees of freedom; 20.5 is the 0.1 % critical value.
    double chi = 0;
    for (auto [value, count] : counts) chi += std::pow(count - n / 6.0, 2) / (n / 6.0);
    EXPECT_LT(chi, 20.5);

    // The same seed gives the same sequence; real draws stay within their interval.
    auto sequence = [&](uint64_t seed) {
        useSource(std::make_shared<RandomSource>(seed));
        std::vector<double> out;
        for (int i = 0; i < 20; ++i) out.push_back(call(u"Τ_Π", {integer(1), integer(10)}).number());
        return out;
    };
    const auto a = sequence(7);
    EXPECT_EQ(a, sequence(7));
    EXPECT_NE(a, sequence(8));
    for (double x : a) {
        EXPECT_GE(x, 1);
        EXPECT_LE(x, 10);
    }
}

TEST(LibraryInjection, EachRunGetsItsOwnFunctionsAndAnUnseededSourceDiffers) {
    auto first = BaseSymbolScope::create(u"root");
    auto second = BaseSymbolScope::create(u"root");
    // Each scope gets its own function symbols, so resolving the same name in two roots gives
    // different symbols.
    injectLibrary(*first);
    injectLibrary(*second);
    EXPECT_NE(first->resolve(u"ΗΜ"), second->resolve(u"ΗΜ"));
    // Injecting twice into one scope is a duplicate declaration.
    EXPECT_THROW(injectLibrary(*first), KUVError);
}

TEST(LibraryFunctionSymbol, OverloadsMustHaveTheSameParameterCount) {
    try {
        // The third signature has two parameters while the others have one. Construction must
        // throw before the null implementation is ever used.
        LibraryFunction f(u"Φ",
                          {LibrarySignature{{{u"α", KUVReal::type()}}, KUVReal::type()},
                           LibrarySignature{{{u"α", KUVReal::type()}}, KUVReal::type()},
                           LibrarySignature{{{u"α", KUVReal::type()}, {u"β", KUVReal::type()}}, KUVReal::type()}},
                          nullptr);
        ADD_FAILURE() << "no error";
    } catch (const KUVError& e) {
        EXPECT_EQ(e.message, u"Overloads 1 and 2 of function Φ do not have the same number of arguments");
    }
}

}  // namespace
}  // namespace kuv

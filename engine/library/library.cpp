#include "library/library.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "ast/ast.h"

namespace kuv {

namespace {

constexpr double kTwo53 = 9007199254740992.0;   // 2^53
constexpr double kMaxExact = 9007199254740991.0;  // 2^53 − 1

// Errors of a built-in go to the argument node; without one (a direct call from code) the error
// simply has no position.
[[noreturn]] void failAt(const std::vector<AST*>& argNodes, size_t index, std::u16string message) {
    if (index < argNodes.size() && argNodes[index]) throw KUVError(*argNodes[index], std::move(message));
    throw KUVError(std::move(message));
}

// Built-ins compute with the argument's number whichever numeric class it has (an integer is
// accepted for a real parameter and reaches the computation unconverted).
double numberOf(const std::vector<Value>& args, size_t index) {
    if (index >= args.size() || !args[index].isNumber())
        throw KUVError(u"Program error: Built-in function called with a non-numeric argument");
    return args[index].number();
}

// ΗΜ, ΣΥΝ, ΕΦ take degrees: the number times π (the double nearest to it), then divided by 180.
// Nothing is special-cased, so ΗΜ(180) is 1.2246467991473532e-16.
double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

const KUVType* real() { return KUVReal::type(); }
const KUVType* integer() { return KUVInteger::type(); }

LibrarySignature unary(const char16_t* param, const KUVType* paramType, const KUVType* result) {
    return LibrarySignature{{{param, paramType}}, result};
}

}  // namespace

LibraryFunction::LibraryFunction(std::u16string name, const std::vector<LibrarySignature>& signatures,
                                 LibraryComputation func)
    : func(std::move(func)) {
    auto parameters = [](const LibrarySignature& s) {
        std::vector<VariableSymbolRef> args;
        args.reserve(s.params.size());
        for (const auto& [paramName, type] : s.params)
            args.push_back(std::make_shared<VariableSymbol>(paramName, scalarTypeRef(type)));
        return args;
    };
    std::vector<FunctionSignature> overloads;
    for (size_t i = 1; i < signatures.size(); ++i)
        overloads.push_back(FunctionSignature{parameters(signatures[i]), signatures[i].returnType});
    functionSymbol = std::make_shared<FunctionSymbol>(std::move(name), parameters(signatures.at(0)),
                                                      signatures[0].returnType, std::move(overloads));
}

void LibraryFunction::inject(SymbolScope& scope) const {
    scope.insert(functionSymbol);
    Ref<CallableObject> callable(new CallableObject());
    // The result is kept on the very object stored under the name (what changeFunctionReturnType
    // on the declaring scope would reach), without a name lookup per call. A plain pointer to
    // itself: the object owns the closure, so a counted reference would keep it alive forever.
    CallableObject* self = callable.get();
    LibraryComputation computation = func;
    callable->call = [self, computation](std::vector<Value>& args, const std::vector<AST*>& argNodes) {
        Value result = computation(args, argNodes);
        self->returnValue = result;
        return result;
    };
    callable->real = real;
    callable->realClass = realClass;
    scope.changeValue(functionSymbol->name, Value(KUVFunction::type(), Ref<RefCounted>(callable.get())));
}

void RandomSource::seedGenerator() {
    if (seed_) {
        generator_.seed(*seed_);
    } else {
        std::random_device device;
        std::seed_seq sequence{device(), device(), device(), device()};
        generator_.seed(sequence);
    }
    seeded_ = true;
}

// The top 53 bits of a 64-bit draw: a uniform whole number below 2^53.
uint64_t RandomSource::draw53() {
    if (draws_) return draws_();
    if (!seeded_) seedGenerator();
    return generator_() >> 11;
}

std::vector<LibraryFunction> libraryFunctions(std::shared_ptr<RandomSource> random) {
    std::vector<LibraryFunction> functions;
    auto realFunction = [&](const char16_t* name, const char16_t* param, double (*compute)(double)) {
        functions.emplace_back(name, std::vector<LibrarySignature>{unary(param, real(), real())},
                               [compute](const std::vector<Value>& args, const std::vector<AST*>&) {
                                   return KUVReal::make(compute(numberOf(args, 0)));
                               });
        functions.back().real = compute;
    };

    realFunction(u"ΣΥΝ", u"μοίρες", [](double x) { return std::cos(radians(x)); });
    realFunction(u"Ε", u"τιμή", [](double x) { return std::exp(x); });
    functions.emplace_back(u"ΛΟΓ", std::vector<LibrarySignature>{unary(u"τιμή", real(), real())},
                           [](const std::vector<Value>& args, const std::vector<AST*>& nodes) {
                               const double x = numberOf(args, 0);
                               if (x <= 0) failAt(nodes, 0, u"Δεν επιτρέπεται παράμετρος αρνητική ή μηδέν στη συνάρτηση ΛΟΓ");
                               return KUVReal::make(std::log(x));
                           });
    functions.back().real = [](double x) { return x > 0 ? std::log(x) : std::numeric_limits<double>::quiet_NaN(); };
    realFunction(u"ΗΜ", u"μοίρες", [](double x) { return std::sin(radians(x)); });
    realFunction(u"ΕΦ", u"μοίρες", [](double x) { return std::tan(radians(x)); });
    functions.emplace_back(u"Α_Μ", std::vector<LibrarySignature>{unary(u"τιμή", real(), integer())},
                           [](const std::vector<Value>& args, const std::vector<AST*>&) {
                               return KUVInteger::make(std::floor(numberOf(args, 0)));
                           });
    functions.back().real = [](double x) { return std::floor(x); };
    functions.back().realClass = KUVInteger::type();
    functions.emplace_back(u"Τ_Ρ", std::vector<LibrarySignature>{unary(u"τιμή", real(), real())},
                           [](const std::vector<Value>& args, const std::vector<AST*>& nodes) {
                               const double x = numberOf(args, 0);
                               if (x < 0) failAt(nodes, 0, u"Δεν επιτρέπεται αρνητική παράμετρος στη συνάρτηση Τ_Ρ");
                               return KUVReal::make(std::sqrt(x));
                           });
    functions.back().real = [](double x) { return x < 0 ? std::numeric_limits<double>::quiet_NaN() : std::sqrt(x); };
    functions.emplace_back(
        u"Α_Τ", std::vector<LibrarySignature>{unary(u"τιμή", integer(), integer()), unary(u"τιμή", real(), real())},
        [](const std::vector<Value>& args, const std::vector<AST*>&) {
            const double x = numberOf(args, 0);
            // The value's own class decides the result's: an integer gives an integer.
            return args[0].type() == KUVInteger::type() ? KUVInteger::make(std::fabs(x)) : KUVReal::make(std::fabs(x));
        });
    functions.back().real = [](double x) { return std::fabs(x); };
    functions.back().realClass = nullptr;
    functions.emplace_back(
        u"Τ_Π", std::vector<LibrarySignature>{LibrarySignature{{{u"α", real()}, {u"β", real()}}, real()}},
        [random](const std::vector<Value>& args, const std::vector<AST*>& nodes) {
            const double a = numberOf(args, 0);
            const double b = numberOf(args, 1);
            if (!std::isfinite(a) || !std::isfinite(b) || a > b)
                failAt(nodes, 0, u"Η Τ_Π απαιτεί πεπερασμένα όρια α ≤ β.");
            if (a == b) return KUVReal::make(a);
            // u covers [0, 1] with both ends, so both bounds can come out.
            const double u = static_cast<double>(random->draw53()) / kMaxExact;
            const double v = (1 - u) * a + u * b;
            return KUVReal::make(std::clamp(v, a, b));
        });
    functions.emplace_back(
        u"Τ_Α", std::vector<LibrarySignature>{LibrarySignature{{{u"α", integer()}, {u"β", integer()}}, integer()}},
        [random](const std::vector<Value>& args, const std::vector<AST*>& nodes) {
            const double a = numberOf(args, 0);
            const double b = numberOf(args, 1);
            auto whole = [](double x) { return std::isfinite(x) && std::trunc(x) == x && std::fabs(x) <= kMaxExact; };
            if (!whole(a) || !whole(b) || a > b) failAt(nodes, 0, u"Η Τ_Α απαιτεί ακέραια όρια α ≤ β.");
            if (a == b) return KUVInteger::make(a);
            // Both bounds are exact whole numbers within ±(2^53 − 1), so 64-bit arithmetic is exact.
            const int64_t lo = static_cast<int64_t>(a);
            const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - lo) + 1;
            if (span > static_cast<uint64_t>(kMaxExact)) failAt(nodes, 0, u"Το διάστημα της Τ_Α είναι υπερβολικά μεγάλο.");
            // Rejection sampling: only draws below a multiple of span count, so every value of the
            // interval is equally likely.
            const uint64_t limit = (static_cast<uint64_t>(kTwo53) / span) * span;
            uint64_t r = random->draw53();
            while (r >= limit) r = random->draw53();
            return KUVInteger::make(static_cast<double>(lo + static_cast<int64_t>(r % span)));
        });
    return functions;
}

void injectLibrary(SymbolScope& root, std::optional<uint64_t> seed) {
    auto random = std::make_shared<RandomSource>(seed);
    for (const LibraryFunction& function : libraryFunctions(random)) function.inject(root);
}

}  // namespace kuv

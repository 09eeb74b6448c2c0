// The ten built-in functions, the same in ΓΛΩΣΣΑ and Ψευδογλώσσα: ΗΜ, ΣΥΝ, ΕΦ (degrees), Ε,
// ΛΟΓ, Τ_Ρ, Α_Μ, Α_Τ and the random Τ_Π, Τ_Α. Each run injects them into its fresh root scope,
// so programs see them as functions declared outside themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/value.h"
#include "symbol/symbol.h"
#include "symbol/symbol_scope.h"

namespace kuv {

class AST;

// One signature of a built-in: (parameter name, parameter type) pairs and the result type.
struct LibrarySignature {
    std::vector<std::pair<std::u16string, const KUVType*>> params;
    const KUVType* returnType;
};

// Computes a built-in's result from the argument values; the argument nodes are where its errors
// are placed.
using LibraryComputation = std::function<Value(const std::vector<Value>& args, const std::vector<AST*>& argNodes)>;

class LibraryFunction {
public:
    std::shared_ptr<FunctionSymbol> functionSymbol;
    LibraryComputation func;
    double (*real)(double) = nullptr;  // a function of one number: see CallableObject::real
    const KUVType* realClass = KUVReal::type();  // its result's class: see CallableObject::realClass

    // The first signature gives the symbol's parameters and result; each further one becomes an
    // overload (all must have as many parameters as the first).
    LibraryFunction(std::u16string name, const std::vector<LibrarySignature>& signatures, LibraryComputation func);

    const std::u16string& name() const { return functionSymbol->name; }

    // Declares the symbol in `scope` and stores under its name a KUVFunction whose call runs the
    // computation, stores the result as the function's returnValue and also returns it.
    void inject(SymbolScope& scope) const;
};

// The uniform source behind Τ_Π and Τ_Α: whole numbers 0 … 2^53 − 1, all equally likely. One per
// run; seeded from the platform's entropy unless a seed is given (tests).
class RandomSource {
public:
    explicit RandomSource(std::optional<uint64_t> seed = std::nullopt) : seed_(seed) {}
    // A source that hands out the given draws (each already below 2^53), for tests that need
    // particular values such as the ends of the range.
    explicit RandomSource(std::function<uint64_t()> draws) : draws_(std::move(draws)) {}
    uint64_t draw53();

private:
    // The generator is seeded at the first draw: most runs draw nothing, and asking the system
    // for entropy is slow in some hosts (a browser worker's first request loads its crypto).
    void seedGenerator();
    std::optional<uint64_t> seed_;
    bool seeded_ = false;
    std::mt19937_64 generator_;
    std::function<uint64_t()> draws_;
};

// The ten functions in injection order: ΣΥΝ, Ε, ΛΟΓ, ΗΜ, ΕΦ, Α_Μ, Τ_Ρ, Α_Τ, Τ_Π, Τ_Α.
std::vector<LibraryFunction> libraryFunctions(std::shared_ptr<RandomSource> random);

// Injects the ten functions into the run's root scope, with a fresh random source (seeded when a
// seed is given).
void injectLibrary(SymbolScope& root, std::optional<uint64_t> seed = std::nullopt);

}  // namespace kuv

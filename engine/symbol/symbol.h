// What a declared name is: a variable or constant (with its type, and for an array its size
// expressions), a function with its signatures, a procedure with its parameters, or the program.
// A symbol carries the position of the declared name; built-in functions and the program symbol
// have none.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/value.h"

namespace kuv {

class AST;

enum class SymbolKind : uint8_t { Identifier, Variable, Function, Procedure, Program };

class KUVSymbol : public DebugInfoProvider {
public:
    const SymbolKind symbolKind;
    std::u16string name;  // as spelled at the declaration

    explicit KUVSymbol(std::u16string name) : KUVSymbol(SymbolKind::Identifier, std::move(name)) {}
    KUVSymbol(const KUVSymbol&) = delete;
    KUVSymbol& operator=(const KUVSymbol&) = delete;
    ~KUVSymbol() override = default;

    // The kind word that messages insert: "Αναγνωριστικό", "Μεταβλητή", "Πίνακας", "Συνάρτηση",
    // "Διαδικασία", "Πρόγραμμα".
    std::u16string_view print() const;

    // Checked downcasts, as on syntax-tree nodes: `is<VariableSymbol>()`, `as<FunctionSymbol>()`.
    template <class T>
    bool is() const {
        return symbolKind == T::Kind;
    }
    template <class T>
    T* as() {
        return is<T>() ? static_cast<T*>(this) : nullptr;
    }
    template <class T>
    const T* as() const {
        return is<T>() ? static_cast<const T*>(this) : nullptr;
    }

protected:
    KUVSymbol(SymbolKind kind, std::u16string name) : symbolKind(kind), name(std::move(name)) {}
};

using SymbolRef = std::shared_ptr<KUVSymbol>;

// A variable, a constant (`isConstant`) or an array (`dimensionLength` present: the size
// expressions as written; the sizes as numbers are on the array type).
class VariableSymbol final : public KUVSymbol {
public:
    static constexpr SymbolKind Kind = SymbolKind::Variable;
    TypeRef type;
    bool isConstant = false;
    std::optional<std::vector<AST*>> dimensionLength;
    // Position among the variables and constants of the scope that declares it (declaration
    // order), set by SymbolScope::insert; -1 until then. Lets the machine keep each
    // activation's values in a flat frame instead of a name-keyed table.
    int slot = -1;

    VariableSymbol(std::u16string name, TypeRef type, bool isConstant = false,
                   std::optional<std::vector<AST*>> dimensionLength = std::nullopt)
        : KUVSymbol(Kind, std::move(name)),
          type(std::move(type)),
          isConstant(isConstant),
          dimensionLength(std::move(dimensionLength)) {}

    const KUVType* typePtr() const { return type.get(); }
};

using VariableSymbolRef = std::shared_ptr<VariableSymbol>;

// One signature of a function: its parameters and its result type.
struct FunctionSignature {
    std::vector<VariableSymbolRef> args;
    const KUVType* returnType = nullptr;
};

class FunctionSymbol final : public KUVSymbol {
public:
    static constexpr SymbolKind Kind = SymbolKind::Function;
    std::vector<VariableSymbolRef> args;
    const KUVType* returnType;
    std::vector<FunctionSignature> overloads;  // only built-ins have any

    // Every overload must have as many parameters as the main signature; otherwise an internal
    // error (only built-in definitions can meet it).
    FunctionSymbol(std::u16string name, std::vector<VariableSymbolRef> args, const KUVType* returnType,
                   std::vector<FunctionSignature> overloads = {});
};

class ProcedureSymbol final : public KUVSymbol {
public:
    static constexpr SymbolKind Kind = SymbolKind::Procedure;
    std::vector<VariableSymbolRef> args;

    ProcedureSymbol(std::u16string name, std::vector<VariableSymbolRef> args)
        : KUVSymbol(Kind, std::move(name)), args(std::move(args)) {}
};

class ProgramSymbol final : public KUVSymbol {
public:
    static constexpr SymbolKind Kind = SymbolKind::Program;
    explicit ProgramSymbol(std::u16string name) : KUVSymbol(Kind, std::move(name)) {}
};

// A non-owning TypeRef for one of the static scalar descriptors (KUVInteger::type() …), so
// scalar and array types can sit in the same field.
inline TypeRef scalarTypeRef(const KUVType* type) { return TypeRef(TypeRef(), type); }

}  // namespace kuv

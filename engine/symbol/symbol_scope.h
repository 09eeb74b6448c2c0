// Scopes: named tables of symbols and of the current values of those names, linked into a tree
// (the root with the built-in functions, the program's scope below it, one scope per
// subprogram below that). Every name is compared after Greek folding.
//
// Ownership: the caller owns the root (a shared_ptr); every scope owns its children. A child's
// `parent` is a plain pointer, valid as long as the tree lives. Nothing is ever removed, but a
// child re-added under a name that is already there replaces the old child in place (the old
// scope is freed unless someone else holds it).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/case_insensitive_map.h"
#include "core/value.h"
#include "symbol/symbol.h"

namespace kuv {

enum class SymbolScopeType : uint8_t { Program, Procedure, Function, Root };

// "program", "procedure", "function", "root".
std::u16string_view symbolScopeTypeName(SymbolScopeType type);

class SymbolScope;
using ScopeRef = std::shared_ptr<SymbolScope>;

// The child scopes of a scope, keyed by scope name.
class ScopeChildren : public CaseInsensitiveMap<ScopeRef> {
public:
    // Stores the scope under its name; a child already stored under the same folded name is
    // replaced in place (it keeps its position), a new name goes to the end.
    void add(ScopeRef scope);
    // The child of that name, or null.
    SymbolScope* get(std::u16string_view name) const;
};

class SymbolScope {
public:
    std::u16string name;
    SymbolScopeType type;
    CaseInsensitiveMap<SymbolRef> scope;  // declarations, in declaration order
    CaseInsensitiveMap<Value> value;      // current values (a missing entry: no value yet)
    ScopeChildren children;
    SymbolScope* parent = nullptr;

    SymbolScope(const SymbolScope&) = delete;
    SymbolScope& operator=(const SymbolScope&) = delete;
    virtual ~SymbolScope() = default;

    bool nameEquals(std::u16string_view other) const;
    // Whether this scope's own declaration table holds the symbol's name.
    bool has(const KUVSymbol& symbol) const;

    // Declares the symbol here. A name already declared in this scope fails with "Το
    // αναγνωριστικό '{name}' χρησιμοποιείται ήδη" at the new symbol. A variable whose type has a
    // default value (an array type: a fresh empty array) gets it at once.
    void insert(SymbolRef symbol);

    // The first symbol under the name, looking here and then outward; with a filter, symbols of
    // another kind are passed over and the search goes on outward. Null when none.
    KUVSymbol* resolve(std::u16string_view name) const;
    KUVSymbol* resolve(std::u16string_view name, SymbolKind filter) const;
    template <class T>
    T* resolve(std::u16string_view name) const {
        return static_cast<T*>(resolve(name, T::Kind));
    }

    // resolve together with the scope that declares the symbol (both null when none).
    struct Resolution {
        KUVSymbol* symbol = nullptr;
        SymbolScope* scope = nullptr;
    };
    Resolution resolveWithScope(std::u16string_view name) const;
    Resolution resolveWithScope(std::u16string_view name, SymbolKind filter) const;

    // The nearest scope, this one first, whose declarations hold the name; null when none.
    SymbolScope* findScope(std::u16string_view name);

    // The value the declaring scope holds for the name; no value (isNone) when that scope has
    // none yet or no scope declares the name.
    Value resolveValue(std::u16string_view name) const;
    Value resolveValueThisScopeOnly(std::u16string_view name) const;

    // Writes go to the declaring scope. A name no scope declares is an internal error.
    void changeValue(std::u16string_view name, Value newValue);
    void changeArrayValue(std::u16string_view arrayName, std::span<const int64_t> indexes, Value newValue);
    void changeFunctionReturnType(std::u16string_view name, Value result);

    SymbolScope* getParent() const { return parent; }

    // The variables and constants declared here, in slot order (slot i is variables()[i]).
    const std::vector<VariableSymbol*>& variables() const { return variables_; }

protected:
    SymbolScope(std::u16string name, SymbolScopeType type) : name(std::move(name)), type(type) {}

private:
    const SymbolScope* findScopeFolded(const std::u16string& folded) const;
    [[noreturn]] void undeclared(std::u16string_view name) const;

    std::vector<VariableSymbol*> variables_;
};

// The root of a run's scope tree: kind Root, no parent.
class BaseSymbolScope final : public SymbolScope {
public:
    static std::shared_ptr<BaseSymbolScope> create(std::u16string name);

private:
    explicit BaseSymbolScope(std::u16string name) : SymbolScope(std::move(name), SymbolScopeType::Root) {}
};

// A scope below another one; making it registers it among the parent's children (replacing a
// child of the same name in place).
class LocalSymbolScope final : public SymbolScope {
public:
    static std::shared_ptr<LocalSymbolScope> create(std::u16string name, SymbolScopeType type, SymbolScope& parent);

private:
    LocalSymbolScope(std::u16string name, SymbolScopeType type) : SymbolScope(std::move(name), type) {}
};

}  // namespace kuv

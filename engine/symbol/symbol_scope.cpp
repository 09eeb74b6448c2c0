/*
 * Keeps the symbols and runtime values of nested scopes. Each scope holds a case-insensitive map
 * from names to symbols and one from names to values. Lookups fold the name once, then walk from
 * the scope through parent links to the first scope that has it. Inserting a variable also gives
 * it a frame slot and, for an array, stores fresh default storage. Value writes go to the scope
 * that declares the name, found by the same walk.
 */
#include "symbol/symbol_scope.h"

#include "core/folding.h"

namespace kuv {

std::u16string_view symbolScopeTypeName(SymbolScopeType type) {
    switch (type) {
        case SymbolScopeType::Program: return u"program";
        case SymbolScopeType::Procedure: return u"procedure";
        case SymbolScopeType::Function: return u"function";
        case SymbolScopeType::Root: break;
    }
    return u"root";
}

void ScopeChildren::add(ScopeRef scope) {
    // The key is copied before the call because the same call moves `scope`, and argument
    // evaluation order is unspecified.
    const std::u16string key = scope->name;
    set(key, std::move(scope));
}

SymbolScope* ScopeChildren::get(std::u16string_view name) const {
    const ScopeRef* child = CaseInsensitiveMap<ScopeRef>::get(name);
    // Ownership stays with the map; nullptr when no child has that name.
    return child ? child->get() : nullptr;
}

bool SymbolScope::nameEquals(std::u16string_view other) const {
    return toUpperCaseNormalizedGreek(name) == toUpperCaseNormalizedGreek(other);
}

// Looks only in this scope, not in its parents.
bool SymbolScope::has(const KUVSymbol& symbol) const { return scope.has(symbol.name); }

// The duplicate check covers only this scope, so a name may shadow one in a parent scope.
void SymbolScope::insert(SymbolRef symbol) {
    const std::u16string folded = toUpperCaseNormalizedGreek(symbol->name);
    if (scope.getFolded(folded))
        throw KUVError(*symbol, u"Το αναγνωριστικό '" + symbol->name + u"' χρησιμοποιείται ήδη");
    if (auto* variable = symbol->as<VariableSymbol>()) {
        // The slot is the count before the push: the third variable or constant inserted here gets
        // slot 2.
        variable->slot = static_cast<int>(variables_.size());
        variables_.push_back(variable);
        // Array types carry a default value: each array starts with its own empty storage.
        if (variable->type && variable->type->isArrayType())
            value.set(symbol->name, createDefaultValue(variable->type));
    }
    // Copied before the move for the same reason as in ScopeChildren::add.
    const std::u16string spelling = symbol->name;
    scope.set(spelling, std::move(symbol));
}

const SymbolScope* SymbolScope::findScopeFolded(const std::u16string& folded) const {
    // The innermost scope that declares the name wins, so inner declarations shadow outer ones.
    for (const SymbolScope* s = this; s; s = s->parent)
        if (s->scope.getFolded(folded)) return s;
    return nullptr;
}

SymbolScope::Resolution SymbolScope::resolveWithScope(std::u16string_view name) const {
    const std::u16string folded = toUpperCaseNormalizedGreek(name);
    // Returns the symbol and its declaring scope; a default Resolution when no scope up the chain
    // has the name.
    for (const SymbolScope* s = this; s; s = s->parent)
        if (const SymbolRef* found = s->scope.getFolded(folded))
            return {found->get(), const_cast<SymbolScope*>(s)};
    return {};
}

SymbolScope::Resolution SymbolScope::resolveWithScope(std::u16string_view name, SymbolKind filter) const {
    const std::u16string folded = toUpperCaseNormalizedGreek(name);
    // A same-named symbol of another kind does not stop the walk, which climbs on to find one of
    // the requested kind.
    for (const SymbolScope* s = this; s; s = s->parent) {
        const SymbolRef* found = s->scope.getFolded(folded);
        if (found && (*found)->symbolKind == filter) return {found->get(), const_cast<SymbolScope*>(s)};
    }
    return {};
}

KUVSymbol* SymbolScope::resolve(std::u16string_view name) const { return resolveWithScope(name).symbol; }

KUVSymbol* SymbolScope::resolve(std::u16string_view name, SymbolKind filter) const {
    return resolveWithScope(name, filter).symbol;
}

SymbolScope* SymbolScope::findScope(std::u16string_view name) {
    return const_cast<SymbolScope*>(findScopeFolded(toUpperCaseNormalizedGreek(name)));
}

// Reads from the declaring scope; an empty Value when the name is undeclared or nothing is stored
// under it.
Value SymbolScope::resolveValue(std::u16string_view name) const {
    const std::u16string folded = toUpperCaseNormalizedGreek(name);
    const SymbolScope* declaring = findScopeFolded(folded);
    if (!declaring) return Value();
    const Value* v = declaring->value.getFolded(folded);
    return v ? *v : Value();
}

// No walk to parents: a name declared further out yields an empty Value.
Value SymbolScope::resolveValueThisScopeOnly(std::u16string_view name) const {
    const Value* v = value.get(name);
    return v ? *v : Value();
}

void SymbolScope::undeclared(std::u16string_view name) const {
    throw KUVError(u"Program error: Could not find the scope containing the symbol with name " + std::u16string(name) +
                   u" (current scope: " + this->name + u")");
}

// Writing into the declaring scope lets code in a nested scope update an outer variable.
void SymbolScope::changeValue(std::u16string_view name, Value newValue) {
    SymbolScope* declaring = findScope(name);
    if (!declaring) undeclared(name);
    declaring->value.set(name, std::move(newValue));
}

void SymbolScope::changeArrayValue(std::u16string_view arrayName, std::span<const int64_t> indexes, Value newValue) {
    SymbolScope* declaring = findScope(arrayName);
    if (!declaring) undeclared(arrayName);
    Value* array = declaring->value.get(arrayName);
    if (!array || !array->isArray()) throw KUVError(u"Program error: Expected array access variable to be array");
    // The indexes go unchanged to the array's own changeValue.
    array->array().changeValue(indexes, std::move(newValue));
}

void SymbolScope::changeFunctionReturnType(std::u16string_view name, Value result) {
    SymbolScope* declaring = findScope(name);
    if (!declaring) undeclared(name);
    Value* function = declaring->value.get(name);
    // Accepts only a stored KUVFunction value; an absent or empty value throws.
    if (!function || function->isNone() || function->type() != KUVFunction::type())
        throw KUVError(u"Program error: No function value stored under " + std::u16string(name));
    // The callable object is shared: setting its result is seen through every copy of the value.
    function->callable().returnValue = std::move(result);
}

std::shared_ptr<BaseSymbolScope> BaseSymbolScope::create(std::u16string name) {
    return std::shared_ptr<BaseSymbolScope>(new BaseSymbolScope(std::move(name)));
}

// The parent's children map shares ownership of the new scope, while `parent` is only a raw
// pointer, so the parent must outlive it.
std::shared_ptr<LocalSymbolScope> LocalSymbolScope::create(std::u16string name, SymbolScopeType type,
                                                           SymbolScope& parent) {
    std::shared_ptr<LocalSymbolScope> scope(new LocalSymbolScope(std::move(name), type));
    scope->parent = &parent;
    parent.children.add(scope);
    return scope;
}

}  // namespace kuv

// Symbols and scopes: kind words, declaration and lookup rules, value tables, children.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ast/ast.h"
#include "core/text.h"
#include "symbol/symbol.h"
#include "symbol/symbol_scope.h"

namespace kuv {
namespace {

VariableSymbolRef variable(std::u16string name, const KUVType* type = KUVInteger::type()) {
    return std::make_shared<VariableSymbol>(std::move(name), scalarTypeRef(type));
}

// Each symbol kind prints its Greek kind word. A constant (third argument true) still prints as a
// variable, and only the array, which has a size expression owned by `context`, prints as an
// array.
TEST(Symbols, KindWords) {
    AstContext context;
    auto* size = context.make<IntegerConstantAST>(KUVInteger::make(3));
    VariableSymbol array(u"Α", createKUVArray(KUVInteger::type(), {3}), false, std::vector<AST*>{size});
    EXPECT_EQ(KUVSymbol(u"χ").print(), u"Αναγνωριστικό");
    EXPECT_EQ(variable(u"Χ")->print(), u"Μεταβλητή");
    EXPECT_EQ(VariableSymbol(u"Κ", scalarTypeRef(KUVInteger::type()), true).print(), u"Μεταβλητή");
    EXPECT_EQ(array.print(), u"Πίνακας");
    EXPECT_EQ(FunctionSymbol(u"Φ", {}, KUVReal::type()).print(), u"Συνάρτηση");
    EXPECT_EQ(ProcedureSymbol(u"Π", {}).print(), u"Διαδικασία");
    EXPECT_EQ(ProgramSymbol(u"Τ").print(), u"Πρόγραμμα");
    // A symbol made without a position reports line -1.
    EXPECT_EQ(ProgramSymbol(u"Τ").start.linePosition, -1);
}

// Giving the same one-argument signature twice is accepted. A lone two-argument signature against
// a one-parameter declaration throws, and the message names overloads 0 and 1 even though only one
// signature was passed.
TEST(Symbols, OverloadCountMismatchNamesTheOffendingSignature) {
    FunctionSignature one{{variable(u"α")}, KUVReal::type()};
    FunctionSignature two{{variable(u"α"), variable(u"β")}, KUVReal::type()};
    EXPECT_NO_THROW(FunctionSymbol(u"Φ", {variable(u"α")}, KUVReal::type(), {one, one}));
    try {
        FunctionSymbol(u"Φ", {variable(u"α")}, KUVReal::type(), {two});
        // Reached only when the constructor did not throw.
        ADD_FAILURE();
    } catch (const KUVError& e) {
        EXPECT_EQ(e.message, u"Overloads 0 and 1 of function Φ do not have the same number of arguments");
    }
}

// Creating a scope with a parent registers it among the parent's children, where an all-capitals
// key finds it. `nameEquals` ignores case, so `πρόγραμμα1` matches but `πρόγραμμα2` does not.
TEST(Scopes, KindNamesAndConstruction) {
    auto root = BaseSymbolScope::create(u"root");
    EXPECT_EQ(root->type, SymbolScopeType::Root);
    EXPECT_EQ(root->getParent(), nullptr);
    auto program = LocalSymbolScope::create(u"Πρόγραμμα1", SymbolScopeType::Program, *root);
    EXPECT_EQ(program->getParent(), root.get());
    EXPECT_EQ(root->children.get(u"ΠΡΟΓΡΑΜΜΑ1"), program.get());
    EXPECT_EQ(symbolScopeTypeName(SymbolScopeType::Program), u"program");
    EXPECT_EQ(symbolScopeTypeName(SymbolScopeType::Procedure), u"procedure");
    EXPECT_EQ(symbolScopeTypeName(SymbolScopeType::Function), u"function");
    EXPECT_EQ(symbolScopeTypeName(SymbolScopeType::Root), u"root");
    EXPECT_TRUE(program->nameEquals(u"πρόγραμμα1"));
    EXPECT_FALSE(program->nameEquals(u"πρόγραμμα2"));
}

// Names are compared after folding case and accents: `Άλφα`, `αλφα` and `ΑΛΦΑ` are one name.
// `originalKey` still returns the spelling given at declaration.
TEST(Scopes, OneNameUnderFoldingAndTheDeclaredSpellingIsKept) {
    auto root = BaseSymbolScope::create(u"root");
    auto alpha = variable(u"Άλφα");
    alpha->start = Position{3, 4};
    root->insert(alpha);
    EXPECT_TRUE(root->has(*variable(u"αλφα")));
    EXPECT_EQ(root->resolve(u"ΑΛΦΑ"), alpha.get());
    EXPECT_EQ(root->scope.originalKey(u"ΑΛΦΑ"), u"Άλφα");

    auto again = variable(u"ΑΛΦΑ");
    again->start = Position{5, 2};
    // The duplicate insert throws with the new symbol's spelling and its own position (5, 2), not
    // the first declaration's (3, 4).
    try {
        root->insert(again);
        ADD_FAILURE();
    } catch (const KUVError& e) {
        EXPECT_EQ(e.message, u"Το αναγνωριστικό 'ΑΛΦΑ' χρησιμοποιείται ήδη");
        EXPECT_EQ(e.start, (Position{5, 2}));
    }
    // The failed insert changed nothing.
    EXPECT_EQ(root->resolve(u"αλφα"), alpha.get());
    // After the rejected duplicate there is still exactly one variable slot.
    EXPECT_EQ(root->variables().size(), 1u);
}

// Lookup starts in the current scope and moves outward, so the procedure's `Χ` hides the
// program's. `findScope` and `resolveWithScope` report the scope that declares the name.
TEST(Scopes, LookupGoesOutwardAndTheFilterSkipsOtherKinds) {
    auto root = BaseSymbolScope::create(u"root");
    auto program = LocalSymbolScope::create(u"Τ", SymbolScopeType::Program, *root);
    auto procedure = LocalSymbolScope::create(u"Π", SymbolScopeType::Procedure, *program);
    auto outer = variable(u"Χ");
    auto inner = variable(u"Χ");
    program->insert(outer);
    procedure->insert(inner);
    EXPECT_EQ(procedure->resolve(u"χ"), inner.get());
    EXPECT_EQ(program->resolve(u"χ"), outer.get());
    EXPECT_EQ(procedure->findScope(u"Χ"), procedure.get());
    EXPECT_EQ(procedure->resolveWithScope(u"Χ").scope, procedure.get());

    // A function in the current scope and a variable further out: the filter finds the variable.
    program->insert(variable(u"Φ"));
    // An unfiltered lookup stops at the nearer function `Φ`. Asking for a `VariableSymbol`, or for
    // `SymbolKind::Variable`, skips it and finds the program's variable one scope further out.
    procedure->insert(std::make_shared<FunctionSymbol>(u"Φ", std::vector<VariableSymbolRef>{}, KUVReal::type()));
    EXPECT_TRUE(procedure->resolve(u"Φ")->is<FunctionSymbol>());
    EXPECT_EQ(procedure->resolve<VariableSymbol>(u"Φ"), program->resolve(u"Φ"));
    EXPECT_EQ(procedure->resolveWithScope(u"Φ", SymbolKind::Variable).scope, program.get());
    // An unknown name gives null from both lookups rather than throwing.
    EXPECT_EQ(procedure->resolve(u"Ψ"), nullptr);
    EXPECT_EQ(procedure->findScope(u"Ψ"), nullptr);
}

// Every value is stored in the scope that declared its name, so two scopes can hold different
// values under the same name.
TEST(Scopes, ValuesLiveInTheDeclaringScope) {
    auto root = BaseSymbolScope::create(u"root");
    auto program = LocalSymbolScope::create(u"Τ", SymbolScopeType::Program, *root);
    auto procedure = LocalSymbolScope::create(u"Π", SymbolScopeType::Procedure, *program);
    program->insert(variable(u"Χ"));
    program->insert(variable(u"Υ"));
    procedure->insert(variable(u"Χ"));

    // A scalar has no value until given one.
    EXPECT_TRUE(program->resolveValue(u"Χ").isNone());
    // The lower-case `χ` reaches the declared `Χ` through folding.
    program->changeValue(u"χ", KUVInteger::make(5));
    EXPECT_EQ(program->resolveValue(u"Χ").number(), 5);
    // The subprogram's own Χ has no value yet, although the program's has one.
    EXPECT_TRUE(procedure->resolveValue(u"Χ").isNone());
    // Writes go to the declaring scope: Υ from inside the procedure lands in the program scope.
    procedure->changeValue(u"Υ", KUVInteger::make(7));
    // `resolveValueThisScopeOnly` does not search outward. The write made through the procedure is
    // found only in the program scope, and the procedure's own table stays empty.
    EXPECT_EQ(program->resolveValueThisScopeOnly(u"Υ").number(), 7);
    EXPECT_TRUE(procedure->resolveValueThisScopeOnly(u"Υ").isNone());
    procedure->changeValue(u"Χ", KUVInteger::make(1));
    EXPECT_EQ(program->resolveValue(u"Χ").number(), 5);
    EXPECT_EQ(procedure->resolveValue(u"Χ").number(), 1);
    EXPECT_TRUE(procedure->resolveValue(u"Ζ").isNone());

    // Reading an undeclared name yields no value, but writing one throws an error that carries no
    // source position.
    try {
        procedure->changeValue(u"Ζ", KUVInteger::make(1));
        ADD_FAILURE();
    } catch (const KUVError& e) {
        EXPECT_EQ(e.message, u"Program error: Could not find the scope containing the symbol with name Ζ (current scope: Π)");
        EXPECT_FALSE(e.hasPosition());
    }
}

// Each array declaration gets its own storage, which starts with zero cells.
TEST(Scopes, ArraysStartWithTheirOwnEmptyStorage) {
    auto root = BaseSymbolScope::create(u"root");
    auto program = LocalSymbolScope::create(u"Τ", SymbolScopeType::Program, *root);
    auto procedure = LocalSymbolScope::create(u"Π", SymbolScopeType::Procedure, *program);
    auto a = std::make_shared<VariableSymbol>(u"Α", createKUVArray(KUVInteger::type(), {10}), false, std::vector<AST*>{});
    auto b = std::make_shared<VariableSymbol>(u"Β", createKUVArray(KUVInteger::type(), {10}), false, std::vector<AST*>{});
    program->insert(a);
    program->insert(b);
    Value av = program->resolveValueThisScopeOnly(u"Α");
    Value bv = program->resolveValueThisScopeOnly(u"Β");
    ASSERT_TRUE(av.isArray());
    ASSERT_TRUE(bv.isArray());
    EXPECT_NE(&av.array(), &bv.array());
    EXPECT_EQ(av.array().cellCount(), 0u);

    const int64_t three[] = {3};
    // The write goes through the procedure with lower-case `α` and lands in the program's `Α`.
    // `av` was taken before the write and still sees the 9, so it shares storage with the scope.
    // `Β`'s storage stays untouched.
    procedure->changeArrayValue(u"α", three, KUVInteger::make(9));
    EXPECT_EQ(av.array().getValue(three)->number(), 9);
    EXPECT_EQ(bv.array().getValue(three), nullptr);
}

// The function's result is written from its own scope, yet it appears on the `CallableObject`
// stored under `Φ` in the program scope.
TEST(Scopes, FunctionResultIsSetOnTheStoredObject) {
    auto root = BaseSymbolScope::create(u"root");
    auto program = LocalSymbolScope::create(u"Τ", SymbolScopeType::Program, *root);
    auto function = LocalSymbolScope::create(u"Φ", SymbolScopeType::Function, *program);
    program->insert(std::make_shared<FunctionSymbol>(u"Φ", std::vector<VariableSymbolRef>{}, KUVInteger::type()));
    program->changeValue(u"Φ", Value(KUVFunction::type(), Ref<RefCounted>(new CallableObject())));
    function->changeFunctionReturnType(u"φ", KUVInteger::make(3));
    EXPECT_EQ(program->resolveValue(u"Φ").callable().returnValue.number(), 3);
}

// Only variables and constants take slots. The program and procedure symbols inserted between them
// take none, so `Χ`, `Κ` and `Υ` get 0, 1 and 2, and `variables()` lists exactly these three in
// that order.
TEST(Scopes, SlotsFollowDeclarationOrderOfVariablesAndConstants) {
    auto root = BaseSymbolScope::create(u"root");
    auto program = LocalSymbolScope::create(u"Τ", SymbolScopeType::Program, *root);
    auto x = variable(u"Χ");
    auto k = std::make_shared<VariableSymbol>(u"Κ", scalarTypeRef(KUVReal::type()), true);
    auto y = variable(u"Υ");
    program->insert(std::make_shared<ProgramSymbol>(u"Τ"));
    program->insert(x);
    program->insert(std::make_shared<ProcedureSymbol>(u"Π", std::vector<VariableSymbolRef>{}));
    program->insert(k);
    program->insert(y);
    EXPECT_EQ(x->slot, 0);
    EXPECT_EQ(k->slot, 1);
    EXPECT_EQ(y->slot, 2);
    ASSERT_EQ(program->variables().size(), 3u);
    EXPECT_EQ(program->variables()[2], y.get());
}

// Creating a child whose folded name already exists replaces the old entry. The count stays at 2,
// and the rebuilt scope comes first in iteration, where `first` stood. An absent name gives null.
TEST(Scopes, ReaddingAChildReplacesItInPlace) {
    auto root = BaseSymbolScope::create(u"root");
    auto first = LocalSymbolScope::create(u"Τ", SymbolScopeType::Program, *root);
    LocalSymbolScope::create(u"Π", SymbolScopeType::Procedure, *root);
    auto rebuilt = LocalSymbolScope::create(u"τ", SymbolScopeType::Program, *root);
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children.begin()->second.get(), rebuilt.get());
    EXPECT_EQ(root->children.get(u"Τ"), rebuilt.get());
    EXPECT_EQ(root->children.get(u"Ω"), nullptr);
}

}  // namespace
}  // namespace kuv

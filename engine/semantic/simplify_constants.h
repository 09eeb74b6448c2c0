// The first semantic pass: evaluates what can be known before the run. It gives every ΣΤΑΘΕΡΕΣ
// declaration its value and type and every array type its sizes as numbers, and reports a
// constant or size that is not a constant expression, a division or MOD by a known zero
// (anywhere, statements included) and a constant declared twice in one block.
//
// It works in scopes of its own under the root (one for the program, one per subprogram, all
// children of the root), which hold only constants and are not used afterwards.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>

#include "ast/ast_visitor.h"
#include "core/value.h"
#include "semantic/analysis_limits.h"
#include "symbol/symbol_scope.h"

namespace kuv {

// What folding a node gives: a known value, nothing (not a constant expression), or "deferred":
// the expression is ill-formed in a way that a later pass reports with its own message (an
// operand of a kind the operator does not take, a built-in called with the wrong arguments).
// In a statement that pass reports it in its turn; in a constant or an array size this pass
// asks the type checker for that message at once, rather than calling it not constant.
struct Folded {
    enum class State : uint8_t { None, Known, Deferred };
    State state = State::None;
    Value value;

    static Folded none() { return {}; }
    static Folded deferred() { return {State::Deferred, Value()}; }
    static Folded known(Value v) { return {State::Known, std::move(v)}; }
    bool isKnown() const { return state == State::Known; }
    bool isDeferred() const { return state == State::Deferred; }
};

class SimplifyConstants : public ASTVisitor<SimplifyConstants, Folded> {
public:
    SimplifyConstants(ProgramAST* ast, SymbolScope& baseScope);

    // Throws KUVError at the first error.
    void run();

    // Every visit goes through here: it bounds the recursion (see analysis_limits.h).
    Folded visit(AST* node);

#define KUV_SIMPLIFY_VISIT(Class, Name, KindName) Folded visit##Name(Class* node);
    KUV_AST_NODE_LIST(KUV_SIMPLIFY_VISIT)
#undef KUV_SIMPLIFY_VISIT

private:
    Folded visitSubprogram(AST* node, const std::u16string& name, SymbolScopeType type);
    Folded arithmetic(BinaryAST* node);
    Folded divisionLike(BinaryAST* node);
    Folded comparison(BinaryAST* node);
    Folded logical(BinaryAST* node);
    Folded sequence(AST* node);
    void reportDeferred(AST* expression);

    ProgramAST* ast_;
    SymbolScope& baseScope_;
    ScopeRef localScope_;  // the block being visited; null after the first subprogram
    // Folded names of the program's own subprograms: a call of one of them is never folded, even
    // when a built-in has the same name (the program's function hides the built-in).
    std::unordered_set<std::u16string> subprogramNames_;
    int depth_ = 0;
    RunWalk<Folded> run_;
};

}  // namespace kuv

// The third semantic pass: gives every expression a type and reports every operand, argument,
// index, condition, loop bound and input/output item of the wrong type; forbids ΔΙΑΒΑΣΕ and ΓΡΑΨΕ
// inside functions and a nested ΓΙΑ reusing an enclosing counter. Its one change to the tree: an
// integer literal that meets a real operand in a binary operator becomes the equal real literal.
#pragma once

#include <string>
#include <unordered_set>

#include "ast/ast_visitor.h"
#include "core/value.h"
#include "semantic/analysis_limits.h"
#include "symbol/symbol_scope.h"

namespace kuv {

class TypeChecker : public ASTVisitor<TypeChecker, const KUVType*> {
public:
    // `context` owns the tree; the real literals made by promotion are made in it.
    TypeChecker(ProgramAST* ast, SymbolScope& root, AstContext& context);

    // Throws KUVError at the first error.
    void run();

    const KUVType* visit(AST* node);  // bounds the recursion (see analysis_limits.h)

#define KUV_TYPE_CHECKER_VISIT(Class, Name, KindName) const KUVType* visit##Name(Class* node);
    KUV_AST_NODE_LIST(KUV_TYPE_CHECKER_VISIT)
#undef KUV_TYPE_CHECKER_VISIT

    // A name's type; `assignee` is true for an assignment's target, where a function's own name
    // inside the function stands for its result.
    const KUVType* visitVariable(VariableAST* node, bool assignee);

    // The type of an expression as seen from `scope` (after a successful run, for tools and
    // tests); raises the same errors as the pass.
    const KUVType* typeOf(AST* expression, SymbolScope& scope);

    // Checks a constant expression (of a ΣΤΑΘΕΡΕΣ line or an array size) that the constant pass
    // could not fold because of its types, against the constant pass's `scope`, and raises the
    // message this pass would give it. Changes nothing in the tree. Returns when it finds nothing
    // to report.
    static void checkConstantExpression(AST* expression, SymbolScope& scope);

    // The node that replaces `node` when it must have type `to` (an integer literal becomes a
    // real literal); fails with "Δεν είναι δυνατή η μετατροπή του τύπου σε {type}" otherwise.
    AST* applyPromotion(AST* node, const KUVType* to);

private:
    const KUVType* binary(BinaryAST* node, Operation operation, const KUVType* result);
    const KUVType* logical(BinaryAST* node);
    const KUVType* unary(UnaryAST* node, Operation operation);
    const KUVType* subprogram(AST* node, const std::u16string& name, bool isFunction,
                              const std::vector<ConstantDeclarationAST*>& constants,
                              const std::vector<VariableDeclarationAST*>& variables, const ASTList& statements);
    void loopCondition(AST* condition);

    ProgramAST* ast_;
    AstContext& context_;
    SymbolScope* currentScope_;
    SymbolScope& builtInScope_;
    bool rewriteLiterals_ = true;  // off for checkConstantExpression
    bool throwOnIOVisit_ = false;
    std::u16string throwOnIOVisitErrorMessageSuffix_;
    std::unordered_set<std::u16string> activeForCounters_;  // folded counter names
    int depth_ = 0;
    RunWalk<const KUVType*> run_;
};

}  // namespace kuv

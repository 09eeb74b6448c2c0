// The second semantic pass: builds the scope tree that type checking and the run use (the
// program's scope under the root, one scope per subprogram under it, a symbol for every declared
// name, the constants' values, the arrays' empty storage) and checks every use of a name in the
// statements: declared, of a kind allowed there, constants neither assigned nor read into,
// calls of the right kind with the right number of arguments, no procedure calls in functions.
//
// It records on each name, array element and call node the symbol it resolved to and the scope
// declaring it (resolvedSymbol / resolvedScope), and on each program and subprogram node its
// scope.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "ast/ast_visitor.h"
#include "semantic/analysis_limits.h"
#include "symbol/symbol_scope.h"

namespace kuv {

class SymbolBuilder : public ASTWalker<SymbolBuilder> {
public:
    SymbolBuilder(ProgramAST* ast, SymbolScope& root);

    // Throws KUVError at the first error.
    void run();

    void visit(AST* node);  // bounds the recursion (see analysis_limits.h)
    void visitIf(IfAST* node);

    void visitProgram(ProgramAST* node);
    void visitProcedureDeclaration(ProcedureDeclarationAST* node);
    void visitFunctionDeclaration(FunctionDeclarationAST* node);
    void visitConstantDeclaration(ConstantDeclarationAST* node);
    void visitVariableDeclaration(VariableDeclarationAST* node);
    void visitVariable(VariableAST* node);
    void visitArrayAccess(ArrayAccessAST* node);
    void visitAssignment(AssignmentAST* node);
    void visitRead(ReadAST* node);
    void visitFor(ForAST* node);
    void visitFunctionCall(FunctionCallAST* node);
    void visitProcedureCall(ProcedureCallAST* node);

    // The lookup of a name used in a statement; `assignee` is true only for an assignment's
    // target (which may be a function's own name inside that function).
    KUVSymbol* visitVariable(VariableAST* node, bool assignee);

private:
    void registerSubprogram(AST* node);
    void visitSubprogramBody(AST* node, const ASTList& statements, bool isFunction);
    VariableSymbolRef declareVariable(VariableDeclarationAST* node);
    void declareConstant(ConstantDeclarationAST* node);
    void resolveSizes(VariableDeclarationAST* node);

    ProgramAST* ast_;
    SymbolScope& root_;
    SymbolScope* currentScope_;
    bool insideFunction_ = false;
    // The scope made for each subprogram in the first walk, reused in the second.
    std::unordered_map<AST*, ScopeRef> declarationScopes_;
    int depth_ = 0;
    RunWalk<bool> run_;
};

}  // namespace kuv

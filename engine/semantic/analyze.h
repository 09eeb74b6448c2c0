// The three semantic passes in the order every run applies them: constant simplification,
// symbol building, type checking. The first error of any pass ends the analysis.
#pragma once

#include "ast/ast.h"
#include "symbol/symbol_scope.h"

namespace kuv {

// `root` is the run's fresh root scope, already holding the built-in functions (injectLibrary);
// `context` owns the tree (type checking makes its promoted literals there). On success the
// root's first child is the program's scope and the tree carries the passes' results.
void analyze(ProgramAST* program, SymbolScope& root, AstContext& context);

}  // namespace kuv

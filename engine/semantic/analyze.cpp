/*
 * Each pass is a temporary object over the same tree and root scope; a throw from one skips the
 * passes after it.
 */
#include "semantic/analyze.h"

#include "semantic/simplify_constants.h"
#include "semantic/symbol_builder.h"
#include "semantic/type_checker.h"

namespace kuv {

void analyze(ProgramAST* program, SymbolScope& root, AstContext& context) {
    SimplifyConstants(program, root).run();
    SymbolBuilder(program, root).run();
    TypeChecker(program, root, context).run();
}

}  // namespace kuv

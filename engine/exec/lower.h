// Lowering: the checked syntax tree of a program to the machine's code (exec/code.h). Every
// decision about the shape of a construct is taken here, once: which operands are read in
// place, DIV and MOD by a literal, fused tests and branches, the order of write-backs, and where
// the debugger is offered a pause.
#pragma once

#include <memory>

#include "exec/code.h"

namespace kuv {

class ProgramAST;
class SymbolScope;

// `root` holds the built-in functions. Faults that checking should have excluded become
// instructions that fail when (and only when) the program reaches them. Without `offers` (a run
// that no debugger can watch) the code has no offer instructions at all.
std::unique_ptr<Program> lowerProgram(ProgramAST* program, SymbolScope& root, bool offers = true);

}  // namespace kuv

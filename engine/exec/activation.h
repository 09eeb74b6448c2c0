// One running program or subprogram call, as a debugger sees it: the variables of the frame, the
// function's result and the chain of calls. The machine keeps one per frame, at an address that
// stays put while the frame lives.
#pragma once

#include <cstdint>
#include <span>

#include "core/value.h"
#include "symbol/symbol.h"

namespace kuv {

class AST;
class SymbolScope;

struct Activation {
    SymbolScope* scope = nullptr;  // the declaring scope: program, procedure or function
    AST* declaration = nullptr;    // ProgramAST, ProcedureDeclarationAST or FunctionDeclarationAST
    std::span<Value> slots;        // one per scope->variables(), in declaration order
    Value returnValue;             // functions: set by assigning the function's name
    // The activation that made this call (none for the main program), the call's node, and a
    // number unique in the run (0: the main program).
    const Activation* caller = nullptr;
    const AST* call = nullptr;
    uint64_t serial = 0;

    // The value of a variable or constant declared in this activation's scope (none when it has
    // no value yet).
    const Value& valueOf(const VariableSymbol& symbol) const { return slots[static_cast<size_t>(symbol.slot)]; }
};

}  // namespace kuv

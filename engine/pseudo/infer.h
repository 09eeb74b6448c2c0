// Type inference for Ψευδογλώσσα: an algorithm declares nothing, so the types of its variables
// and arrays are worked out from how they are used, and the declarations a ΓΛΩΣΣΑ program would
// have written are generated.
//
// Outline (each walk is pre-order over `children`):
//   1. arrays: every element access registers its array; at most two dimensions, and every
//      access of one array has the same number of indices;
//   2. scalars: every other name;
//   3. propagation: a scan types assignments, loop bounds and counters, conditions, indices and
//      printed items, and is repeated until nothing changes (bounded by scalars + 3 scans);
//   4. reading rules: a name read before it is used anywhere else is `readFirst`; a plain
//      operand of DIV or MOD or a plain ΓΙΑ counter is `integerRequired`;
//   5. every name still undecided where it is read becomes real and auto-read (the interpreter
//      decides its class from the first value typed); an integer read first and not required
//      to be integer is widened to real;
//   6. propagation again;
//   7. declarations: arrays first, then scalars, each in the order first met. Arrays get
//      2147483647 cells per dimension, which costs nothing because array storage is sparse.
//
// Typing is a deterministic function of the node, the wanted type and the types found so far,
// and the rules type some sub-expressions twice (an operand, then again with the operator's
// result type). A typing that changed nothing is remembered until any type changes, so repeated
// typings cost nothing and long operator chains stay cheap, with the same results and errors.
#pragma once

#include "ast/ast.h"

namespace kuv {

// Completes `program` (just parsed from Ψευδογλώσσα): sets its declarations, appends them to its
// children after the statements, and fills autoReadVariables. New nodes are made in `context`.
// Throws KUVError at the first error.
void infer(ProgramAST* program, AstContext& context);

}  // namespace kuv

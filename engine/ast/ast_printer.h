// A readable dump of a syntax tree, for tests and for debugging by eye.
//
// One line per node, indented two spaces per level, each line
//
//     <field>: <KindName> <field>=<value> … @<line>:<column>-<line>:<column>
//
// with positions zero-based and left out for nodes without one. Sub-nodes are shown under the
// named fields of their parent, in field order (a ΓΙΑ shows counter, startValue, endValue, step,
// statementList — not the order of `children`), list entries with their index:
//
//     ProgramAST name=Π closingLine=4 @0:0-0:10
//       statementList[0]: AssignmentAST @2:2-2:4
//         left: VariableAST name=α @2:0-2:1
//         right: PlusAST @2:7-2:8
//           left: IntegerConstantAST value=1 @2:5-2:6
//           right: RealConstantAST value=2.5 @2:9-2:12
//
// An IfAST shows its linked branch as `next` (an IfAST) or `elseStatements[i]`. Shared nodes are
// printed under each parent. Fields that later stages fill (closingLine, annotationKind,
// autoReadVariables, a constant declaration's type and value, dimensionLengthNumbers) appear
// once set. A missing sub-node prints as "(none)"; a node met again inside itself prints as
// "(cycle)" and is not expanded. The walk uses its own stack, so any depth prints; below 64
// levels the indentation stops growing and each line starts with its level instead ("<65> ").
#pragma once

#include <string>

#include "ast/ast.h"

namespace kuv {

struct TreePrintOptions {
    bool positions = true;  // false: shape only, for tests that do not care about positions
};

// The whole tree under `root`, UTF-8, each line ending in "\n".
std::string printTree(const AST* root, const TreePrintOptions& options = {});

// The one line describing `node` (kind, fields, position), without label or indentation.
std::string describeNode(const AST* node, const TreePrintOptions& options = {});

}  // namespace kuv

/*
 * Builds and throws the KUVError that ASTVisitor raises for an unknown or a null node.
 */
#include "ast/ast_visitor.h"

namespace kuv {

void throwUnknownASTNode(const AST& node) {
    throw KUVError(node, u"Program error: Unknown AST node type on visitor " + std::u16string(node.kindName()));
}

void throwMissingASTNode() { throw KUVError(u"Program error: Missing AST node on visitor"); }

}  // namespace kuv

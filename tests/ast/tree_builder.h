// Small helpers for building trees by hand in the syntax-tree tests.
#pragma once

#include <string_view>

#include "ast/ast.h"
#include "core/text.h"

namespace kuv::testing {

struct TreeBuilder {
    AstContext context;

    template <class T, class... Args>
    T* make(Args&&... args) {
        return context.make<T>(std::forward<Args>(args)...);
    }
    VariableAST* var(std::string_view name) { return make<VariableAST>(u16(name)); }
    IntegerConstantAST* integer(double v) { return make<IntegerConstantAST>(KUVInteger::make(v)); }
    RealConstantAST* real(double v) { return make<RealConstantAST>(KUVReal::make(v)); }
    StringConstantAST* string(std::string_view s) { return make<StringConstantAST>(KUVString::make(u16(s))); }
    // α <- value
    AssignmentAST* assign(std::string_view name, AST* value) { return make<AssignmentAST>(var(name), value); }

    // Sets a node's position and returns it, for trees that imitate a parser's output.
    template <class T>
    static T* at(T* node, int line, int column, int endLine, int endColumn) {
        node->start = Position{line, column};
        node->end = Position{endLine, endColumn};
        return node;
    }
};

}  // namespace kuv::testing

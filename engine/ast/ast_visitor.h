// Dispatch of syntax-tree nodes to a walker's methods.
//
// A walker derives from ASTVisitor<Walker, Result> (CRTP: no virtual calls, the switch on the
// node's kind is inlined into the walker) and defines one method per node class, named "visit"
// plus the class name without "AST" (visitIf, visitPlus …; visitTrue and visitFalse for the two
// boolean constants):
//
//     class TypeChecker : public ASTVisitor<TypeChecker, TypeRef> {
//     public:
//         TypeRef visitPlus(PlusAST* node) { … visit(node->left()) … }
//         …  // every method of the table, or the code does not compile
//     };
//
// `visit(node)` calls the method for the node's class and returns its result. A node of a class
// outside the table raises a KUVError at the node: "Program error: Unknown AST node type on
// visitor {kind}". A walker may wrap `visit` by defining its own (to report each node
// somewhere first) and call `ASTVisitor::visit` from it; `visitChildren` and the
// default methods of ASTWalker go through the walker's own `visit`. A walker may also give its
// methods extra (defaulted) parameters for its own direct calls.
//
// ASTWalker<Walker> is the same with a void result and a default for every method that visits
// the node's children in order: a pass that cares about a few classes defines only those.
#pragma once

#include "ast/ast.h"

namespace kuv {

// Raises "Program error: Unknown AST node type on visitor {kind}" at the node.
[[noreturn]] void throwUnknownASTNode(const AST& node);
// Raises the internal failure for a null node handed to a visitor.
[[noreturn]] void throwMissingASTNode();

template <class Derived, class Result = void>
class ASTVisitor {
public:
    Result visit(AST* node) {
        if (!node) throwMissingASTNode();
        Derived& self = static_cast<Derived&>(*this);
        switch (node->kind) {
#if defined(__wasm__)
#define KUV_AST_DISPATCH(Class, Name, KindName) \
    case ASTKind::Name:                         \
        return outOfLine([&]() -> Result { return self.visit##Name(static_cast<Class*>(node)); });
#else
#define KUV_AST_DISPATCH(Class, Name, KindName) \
    case ASTKind::Name:                         \
        return self.visit##Name(static_cast<Class*>(node));
#endif
            KUV_AST_NODE_LIST(KUV_AST_DISPATCH)
#undef KUV_AST_DISPATCH
            default:
                break;
        }
        throwUnknownASTNode(*node);
    }

    // Visits each of the node's children in order, through the walker's `visit`; results are
    // dropped. Indexes the live list, so a change to it during the walk cannot invalidate the
    // iteration (an appended child is visited too).
    void visitChildren(AST* node) {
        Derived& self = static_cast<Derived&>(*this);
        for (size_t i = 0; i < node->children.size(); ++i) self.visit(node->children[i]);
    }

    // Visits each node of a list (a statement list, the arguments …) in order; results dropped.
    template <class T>
    void visitAll(const std::vector<T*>& nodes) {
        Derived& self = static_cast<Derived&>(*this);
        for (size_t i = 0; i < nodes.size(); ++i) self.visit(nodes[i]);
    }

protected:
    ASTVisitor() = default;
    ~ASTVisitor() = default;

private:
#if defined(__wasm__)
    // In WebAssembly each method stays a function of its own rather than being inlined into the
    // dispatch. A browser first runs a module's functions unoptimised and recompiles those that
    // run often; a dispatch holding every method of a pass is one huge function, hot after a few
    // hundred nodes, whose recompilation took a quarter of a second per pass in the background,
    // competing for the processor with the program being run.
    template <class F>
    [[gnu::noinline]] static Result outOfLine(F&& method) {
        return method();
    }
#endif
};

template <class Derived>
class ASTWalker : public ASTVisitor<Derived, void> {
public:
#define KUV_AST_WALK_DEFAULT(Class, Name, KindName) \
    void visit##Name(Class* node) { this->visitChildren(node); }
    KUV_AST_NODE_LIST(KUV_AST_WALK_DEFAULT)
#undef KUV_AST_WALK_DEFAULT

protected:
    ASTWalker() = default;
    ~ASTWalker() = default;
};

}  // namespace kuv

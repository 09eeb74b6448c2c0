// How deep the semantic passes follow the tree. The parsers already bound the height of what
// they build (nesting plus expression depth, a few hundred levels); the passes recurse over the
// tree, so they keep their own bound as a safety net for trees made otherwise, and stop with the
// parser's message instead of running out of stack. Lowering (engine/exec), which sees only trees
// that passed, can rely on the same bound.
#pragma once

#include <vector>

#include "ast/ast.h"

namespace kuv {

inline constexpr int kMaxAnalysisDepth = 3000;

// Raises the parser's own "Υπερβολικά βαθιά φωλιασμένη έκφραση ή εντολή" at the node.
[[noreturn]] void throwTooDeep(const AST& node);

// Counts one level of recursion for as long as it lives.
class DepthGuard {
public:
    DepthGuard(int& depth, const AST& node) : depth_(depth) {
        if (++depth_ > kMaxAnalysisDepth) {
            --depth_;
            throwTooDeep(node);
        }
    }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

// Whether `node` and its left operand are operators of one run that leans left: arithmetic
// (1 + 2 * 3 - …) or logical (… Η … Η …). Such runs are as long as the program makes them
// (a sum of thousands of terms, a ΠΕΡΙΠΤΩΣΗ of a thousand values), so walkers loop along them.
inline bool isRunKind(ASTKind k) { return isArithmeticOperatorKind(k) || isLogicalOperatorKind(k); }
inline bool continuesRun(const AST* node) {
    if (!isRunKind(node->kind)) return false;
    const AST* left = static_cast<const BinaryAST*>(node)->left();
    return isRunKind(left->kind) && isLogicalOperatorKind(left->kind) == isLogicalOperatorKind(node->kind);
}

// Visits the branches of an ΑΝ or ΕΠΙΛΕΞΕ chain in order as a loop (`visitBranch` for each
// branch's condition and statements), then the final ΑΛΛΙΩΣ part (`visitElse`).
template <class VisitBranch, class VisitElse>
void forEachBranch(IfAST* first, VisitBranch&& visitBranch, VisitElse&& visitElse) {
    IfAST* branch = first;
    for (;; branch = branch->next) {
        visitBranch(branch);
        if (!branch->next) break;
    }
    visitElse(branch->elseStatements);
}
// The same for a walker that only visits what a chain holds, in order: each condition and its
// statements, then the ΑΛΛΙΩΣ part.
template <class Walker>
void visitBranches(Walker& walker, IfAST* first) {
    forEachBranch(
        first,
        [&walker](IfAST* branch) {
            walker.visit(branch->condition);
            walker.visitAll(branch->statementList);
        },
        [&walker](const ASTList& statements) { walker.visitAll(statements); });
}

// Walks a left-leaning run of operators without a recursion per operator, for a pass whose visit
// of an operator visits its left operand first. The run's operators are visited from the
// innermost out; when an operator's visit asks for its left operand, that operand's result is
// already here (`take`), so each visit recurses only into its right operand. The order of
// everything a pass does is the order of the plain recursion.
template <class Result>
class RunWalk {
public:
    // In the pass's `visit`: true, with the result, when `node` is the operator just visited.
    bool take(const AST* node, Result& out) {
        if (node != done_ || !node) return false;
        done_ = nullptr;
        out = std::move(result_);
        return true;
    }
    // `visitOne(n)` visits one operator the ordinary way (its own guard, its method).
    template <class VisitOne>
    Result walk(AST* top, VisitOne&& visitOne) {
        std::vector<AST*> run;  // top first; the last one's left operand is outside the run
        AST* n = top;
        for (; continuesRun(n); n = static_cast<BinaryAST*>(n)->left()) run.push_back(n);
        run.push_back(n);
        Result result = visitOne(run.back());
        for (size_t i = run.size() - 1; i-- > 0;) {
            done_ = run[i + 1];
            result_ = std::move(result);
            result = visitOne(run[i]);
        }
        return result;
    }

private:
    const AST* done_ = nullptr;
    Result result_{};
};

}  // namespace kuv

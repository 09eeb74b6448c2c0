// How deep the semantic passes follow the tree. The parsers already bound the height of what
// they build (nesting plus expression depth, a few hundred levels); the passes recurse over the
// tree, so they keep their own bound as a safety net for trees made otherwise, and stop with the
// parser's message instead of running out of stack. The interpreter, which runs only trees that
// passed, can rely on the same bound.
#pragma once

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

}  // namespace kuv

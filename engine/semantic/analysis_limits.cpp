/*
 * Holds the throw that DepthGuard raises once recursion passes kMaxAnalysisDepth.
 */
#include "semantic/analysis_limits.h"

namespace kuv {

void throwTooDeep(const AST& node) {
    throw KUVError(node, u"Υπερβολικά βαθιά φωλιασμένη έκφραση ή εντολή");
}

}  // namespace kuv

// libFuzzer target: arbitrary bytes through the ΓΛΩΣΣΑ parser and, when the text parses, through
// the three semantic passes over a fresh root with the built-ins, as a run would. A KUVError is
// the expected answer to a bad program; any other exception, a crash, a leak or a hang is a fault.
// After a successful analysis it checks what the interpreter relies on: the program's scope is
// the root's first child, every name the passes walk was resolved, every array size was folded.
//
//     fuzz_semantic -dict=fuzz/parser.dict -max_len=4096 NEW_CORPUS fuzz/corpus_semantic fuzz/corpus
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "ast/ast.h"
#include "core/error.h"
#include "core/text.h"
#include "lexer/lexer.h"
#include "library/library.h"
#include "parser/parser.h"
#include "run/execute.h"
#include "semantic/analyze.h"
#include "symbol/symbol_scope.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkResolved(kuv::AST* root) {
    std::vector<kuv::AST*> stack{root};
    while (!stack.empty()) {
        kuv::AST* node = stack.back();
        stack.pop_back();
        if (auto* name = node->as<kuv::VariableAST>()) check(name->resolvedSymbol && name->resolvedScope);
        if (auto* element = node->as<kuv::ArrayAccessAST>()) check(element->resolvedSymbol != nullptr);
        if (auto* call = node->as<kuv::FunctionCallAST>()) check(call->resolvedSymbol != nullptr);
        if (auto* call = node->as<kuv::ProcedureCallAST>()) check(call->resolvedSymbol != nullptr);
        if (auto* array = node->as<kuv::ArrayAST>()) {
            check(array->dimensionLengthNumbers.size() == array->dimensionLength.size());
            // The sizes are no children, but the run may evaluate them.
            for (kuv::AST* size : array->dimensionLength) stack.push_back(size);
        }
        for (kuv::AST* child : node->children) stack.push_back(child);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string source =
        kuv::normalizeSource(kuv::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
    kuv::AstContext context;
    kuv::ProgramAST* program = nullptr;
    try {
        kuv::Parser parser(kuv::Lexer(std::move(source)), context);
        program = parser.run();
    } catch (const kuv::KUVError&) {
        return 0;
    }
    auto root = kuv::BaseSymbolScope::create(u"root");
    kuv::injectLibrary(*root, 1);  // fixed seed: the same input always takes the same path
    try {
        kuv::analyze(program, *root, context);
    } catch (const kuv::KUVError&) {
        return 0;
    }
    check(!root->children.empty());
    kuv::SymbolScope* programScope = root->children.begin()->second.get();
    check(programScope->type == kuv::SymbolScopeType::Program && programScope == program->scope);
    checkResolved(program);
    return 0;
}

// libFuzzer target: arbitrary bytes through the Ψευδογλώσσα front end (lexer with the
// mathematical symbols, the pseudo-language parser, type inference) and, when the text parses,
// through the three semantic passes, as a run would. Any exception but a KUVError is a fault,
// and so is a keyword table that still holds a Ψευδογλώσσα word after the parse.
//
//     fuzz_pseudo -dict=fuzz/fuzz_pseudo.dict CORPUS_DIR
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ast/ast.h"
#include "core/error.h"
#include "core/text.h"
#include "lexer/keywords.h"
#include "library/library.h"
#include "pseudo/pseudo_parser.h"
#include "run/execute.h"
#include "semantic/analyze.h"
#include "symbol/symbol_scope.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The seven words exist only while a parse runs.
void checkTableRestored() {
    static constexpr std::u16string_view words[] = {u"Δεδομένα",     u"Αποτελέσματα", u"Αλγόριθμος", u"Τέλος",
                                                    u"Αντιμετάθεσε", u"Εμφάνισε",     u"Εκτύπωσε"};
    for (std::u16string_view word : words) check(!kuv::reservedKeywords().has(word));
}

// What a successful parse promises: generated variable declarations only, listed after the
// statements among the children, and every auto-read name declared.
void checkTree(const kuv::ProgramAST* program) {
    const size_t statements = program->statementList.size();
    const size_t declarations = program->declarations.size();
    check(program->children.size() == statements + declarations);
    for (size_t i = 0; i < declarations; ++i) {
        const kuv::AST* node = program->declarations[i];
        check(node->is<kuv::VariableDeclarationAST>());
        check(program->children[statements + i] == node);
    }
    check(program->autoReadVariables.size() <= declarations);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string text =
        kuv::normalizeSource(kuv::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
    kuv::AstContext context;
    kuv::ProgramAST* program = nullptr;
    try {
        program = kuv::parsePseudo(text, context);
    } catch (const kuv::KUVError&) {
    }
    checkTableRestored();
    if (!program) return 0;
    checkTree(program);
    try {
        auto root = kuv::BaseSymbolScope::create(u"root");
        kuv::injectLibrary(*root, 1);
        kuv::analyze(program, *root, context);
    } catch (const kuv::KUVError&) {
    }
    return 0;
}

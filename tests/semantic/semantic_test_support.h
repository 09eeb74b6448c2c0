// Helpers for the semantic tests: ΓΛΩΣΣΑ source → parser → a fresh root with the built-ins → the
// passes, and the position of a piece of the source, so that a table row can say where an
// error belongs by quoting the text there.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "../parser/parser_test_support.h"
#include "ast/ast.h"
#include "core/error.h"
#include "core/text.h"
#include "library/library.h"
#include "parser/parser.h"
#include "semantic/simplify_constants.h"
#include "semantic/symbol_builder.h"
#include "semantic/type_checker.h"
#include "symbol/symbol_scope.h"

namespace kuv::testing {

enum class Stage { Constants = 1, Symbols = 2, Types = 3 };

struct Analysis {
    std::u16string source;
    AstContext context;
    ProgramAST* program = nullptr;
    std::shared_ptr<BaseSymbolScope> root;
    std::optional<KUVError> error;

    std::string errorText() const { return error ? utf16ToUtf8(error->message) : std::string("(no error)"); }
    SymbolScope* programScope() const { return root->children.empty() ? nullptr : root->children.begin()->second.get(); }
};

// Parses `source` (UTF-8, a final line feed is added) and runs the passes up to `stage`. A parse
// error fails the test: the rows are meant to be valid ΓΛΩΣΣΑ syntax.
inline std::unique_ptr<Analysis> analyzeSource(std::string_view source, Stage stage = Stage::Types) {
    auto a = std::make_unique<Analysis>();
    a->source = u16(source);
    if (a->source.empty() || a->source.back() != u'\n') a->source += u'\n';
    try {
        Parser parser(Lexer(a->source), a->context);
        a->program = parser.run();
    } catch (const KUVError& e) {
        ADD_FAILURE() << "parse error: " << utf16ToUtf8(e.message) << " at " << e.start.linePosition << ":"
                      << e.start.characterPosition << "\n"
                      << source;
        return a;
    }
    a->root = BaseSymbolScope::create(u"root");
    injectLibrary(*a->root, 12345);
    try {
        SimplifyConstants(a->program, *a->root).run();
        if (stage >= Stage::Symbols) SymbolBuilder(a->program, *a->root).run();
        if (stage >= Stage::Types) TypeChecker(a->program, *a->root, a->context).run();
    } catch (const KUVError& e) {
        a->error = e;
    }
    return a;
}

using parser_test::positionOf;

// A ΓΛΩΣΣΑ program from its parts: declarations (ΣΤΑΘΕΡΕΣ / ΜΕΤΑΒΛΗΤΕΣ sections), main
// statements, and subprograms after the main program.
inline std::string program(std::string_view declarations, std::string_view statements,
                           std::string_view subprograms = "") {
    std::string s = "ΠΡΟΓΡΑΜΜΑ Prog\n";
    s += declarations;
    s += "ΑΡΧΗ\n";
    s += statements;
    if (!statements.empty() && statements.back() != '\n') s += "\n";
    s += "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
    s += subprograms;
    return s;
}

}  // namespace kuv::testing

namespace kuv::testing {

// One row of an error table: the program, the message expected verbatim, and where it belongs:
// the `occurrence`-th appearance of `at` in the source (null: an error without position).
struct ErrorCase {
    const char* title;
    std::string source;
    std::string message;
    const char* at;
    int occurrence = 1;
};

inline void expectError(const ErrorCase& c) {
    SCOPED_TRACE(c.title);
    auto a = analyzeSource(c.source);
    ASSERT_TRUE(a->error) << "no error for:\n" << c.source;
    EXPECT_EQ(a->errorText(), c.message) << c.source;
    if (c.at) {
        const Position expected = positionOf(a->source, c.at, c.occurrence);
        ASSERT_GE(expected.linePosition, 0) << "'" << c.at << "' not in the source";
        EXPECT_EQ(a->error->start, expected) << "error at " << a->error->start.linePosition << ":"
                                             << a->error->start.characterPosition << ", expected '" << c.at
                                             << "' at " << expected.linePosition << ":"
                                             << expected.characterPosition << "\n"
                                             << c.source;
    } else {
        EXPECT_FALSE(a->error->hasPosition());
    }
}

inline void expectAccepted(const std::string& source) {
    auto a = analyzeSource(source);
    EXPECT_FALSE(a->error) << a->errorText() << " at " << (a->error ? a->error->start.linePosition : 0) << ":"
                           << (a->error ? a->error->start.characterPosition : 0) << "\n"
                           << source;
}

}  // namespace kuv::testing

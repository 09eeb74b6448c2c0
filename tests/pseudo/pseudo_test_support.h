// Helpers for the Ψευδογλώσσα tests: parsing a text, catching its error, locating a piece of the
// source by quoting it, and a compact line of the generated declarations.
//
// Declarations notation: "α:ΠΡΑΓΜΑΤΙΚΕΣ Π[2147483647,2147483647]:ΑΚΕΡΑΙΕΣ", in declaration order,
// each name as spelt in the declaration.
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
#include "pseudo/pseudo_parser.h"
#include "semantic/analyze.h"
#include "symbol/symbol_scope.h"

namespace kuv::pseudo_test {

using parser_test::positionOf;
using parser_test::shape;
using parser_test::shapeList;
using parser_test::utf8;

struct Parsed {
    std::u16string source;
    AstContext context;
    ProgramAST* program = nullptr;
    std::shared_ptr<BaseSymbolScope> root;  // once analysed
};

inline std::unique_ptr<Parsed> parse(std::string_view source) {
    auto parsed = std::make_unique<Parsed>();
    parsed->source = u16(source);
    parsed->program = parsePseudo(parsed->source, parsed->context);
    return parsed;
}

inline std::optional<KUVError> parseError(std::string_view source) {
    try {
        parse(source);
    } catch (const KUVError& e) {
        return e;
    }
    return std::nullopt;
}

// Runs the three semantic passes over a parsed algorithm, as a run would; their error, if any.
inline std::optional<KUVError> analyzeError(Parsed& parsed) {
    parsed.root = BaseSymbolScope::create(u"root");
    injectLibrary(*parsed.root, 1);
    try {
        analyze(parsed.program, *parsed.root, parsed.context);
    } catch (const KUVError& e) {
        return e;
    }
    return std::nullopt;
}

// An algorithm named Δοκιμή whose body (lines ending in "\n") starts on line 1.
inline std::string algorithm(std::string_view body) { return "Αλγόριθμος Δοκιμή\n" + std::string(body) + "Τέλος\n"; }

inline std::string where(const Position& p) {
    return std::to_string(p.linePosition) + ":" + std::to_string(p.characterPosition);
}

inline std::string scalarTypeName(const AST* type) {
    switch (type->kind) {
        case ASTKind::Integer: return "ΑΚΕΡΑΙΕΣ";
        case ASTKind::Real: return "ΠΡΑΓΜΑΤΙΚΕΣ";
        case ASTKind::String: return "ΧΑΡΑΚΤΗΡΕΣ";
        case ASTKind::Boolean: return "ΛΟΓΙΚΕΣ";
        default: return "?";
    }
}

inline std::string declarations(const ProgramAST* program) {
    std::string out;
    for (const AST* node : program->declarations) {
        const auto* declaration = node->as<VariableDeclarationAST>();
        if (!declaration) return "?not a variable declaration";
        if (!out.empty()) out += ' ';
        out += utf8(declaration->variable->name);
        if (const auto* array = declaration->type->as<ArrayAST>()) {
            out += '[';
            for (size_t i = 0; i < array->dimensionLength.size(); ++i) {
                if (i) out += ',';
                out += shape(array->dimensionLength[i]);
            }
            out += "]:" + scalarTypeName(array->componentType);
        } else {
            out += ':' + scalarTypeName(declaration->type);
        }
    }
    return out;
}

inline std::string autoRead(const ProgramAST* program) {
    std::string out;
    for (const std::u16string& name : program->autoReadVariables) {
        if (!out.empty()) out += ' ';
        out += utf8(name);
    }
    return out;
}

}  // namespace kuv::pseudo_test

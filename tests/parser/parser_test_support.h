// Helpers for the parser tests: parsing a text, catching its error, and a compact one-line
// shape of a tree that tables can spell out.
//
// Shape notation:
//   names as written (α), integers as digits (3), reals with an r (2.5r, 12r), strings quoted
//   ("x"), ΑΛΗΘΗΣ / ΨΕΥΔΗΣ, an empty statement _;
//   operators as prefix lists with their symbol: (+ a b) (- a b) (* a b) (/ a b) (DIV a b)
//   (MOD a b) (^ a b) (= a b) (<> a b) (< a b) (> a b) (<= a b) (>= a b) (ΚΑΙ a b) (Η a b),
//   unary (neg a) (pos a) (ΟΧΙ a), an element (elem α i j), a call (call Φ a b);
//   statements (<- target value) (Write a b) (Read a b) (Call Δ a b) (For counter start end
//   step {…}) (While cond {…}) (Repeat cond {…}) (If cond {…} next) where next is another
//   (If …), else {…}, or nothing;
//   declarations (const α expr) (var α Integer) (var α (Array Integer size…)),
//   (Procedure Δ (params) {consts} {vars} {statements}),
//   (Function Φ (params) Integer {consts} {vars} {statements});
//   a program (Program name {declarations} {statements}).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ast/ast.h"
#include "core/error.h"
#include "core/text.h"
#include "lexer/lexer.h"
#include "parser/parser.h"

namespace kuv::parser_test {

inline std::string utf8(std::u16string_view s) { return utf16ToUtf8(s); }

std::string shape(const AST* node);

inline std::string shapeList(const std::vector<AST*>& nodes) {
    std::string out = "{";
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (i) out += ' ';
        out += shape(nodes[i]);
    }
    return out + "}";
}

template <class T>
std::string shapeItems(const std::vector<T*>& nodes) {
    std::string out;
    for (const T* n : nodes) out += ' ' + shape(n);
    return out;
}

inline const char* operatorSymbol(ASTKind kind) {
    switch (kind) {
        case ASTKind::Plus: return "+";
        case ASTKind::Minus: return "-";
        case ASTKind::Multiplication: return "*";
        case ASTKind::RealDivision: return "/";
        case ASTKind::IntegerDivision: return "DIV";
        case ASTKind::Mod: return "MOD";
        case ASTKind::Exponentiation: return "^";
        case ASTKind::Equals: return "=";
        case ASTKind::NotEquals: return "<>";
        case ASTKind::LessThan: return "<";
        case ASTKind::GreaterThan: return ">";
        case ASTKind::LessEquals: return "<=";
        case ASTKind::GreaterEquals: return ">=";
        case ASTKind::And: return "ΚΑΙ";
        case ASTKind::Or: return "Η";
        case ASTKind::Assignment: return "<-";
        default: return "?";
    }
}

inline std::string typeName(const AST* type) {
    switch (type->kind) {
        case ASTKind::Integer: return "Integer";
        case ASTKind::Real: return "Real";
        case ASTKind::String: return "String";
        case ASTKind::Boolean: return "Boolean";
        case ASTKind::Array: {
            const auto* array = type->as<ArrayAST>();
            std::string out = "(Array " + typeName(array->componentType);
            for (const AST* size : array->dimensionLength) out += ' ' + shape(size);
            return out + ")";
        }
        default: return "?" + utf8(type->kindName());
    }
}

inline std::string shape(const AST* node) {
    if (!node) return "null";
    if (const auto* b = node->as<BinaryAST>()) {
        return std::string("(") + operatorSymbol(node->kind) + " " + shape(b->left()) + " " + shape(b->right()) + ")";
    }
    switch (node->kind) {
        case ASTKind::Variable: return utf8(node->as<VariableAST>()->name);
        case ASTKind::IntegerConstant: return utf8(node->as<ConstantAST>()->value.print());
        case ASTKind::RealConstant: return utf8(node->as<ConstantAST>()->value.print()) + "r";
        case ASTKind::StringConstant: return "\"" + utf8(node->as<ConstantAST>()->value.string()) + "\"";
        case ASTKind::True: return "ΑΛΗΘΗΣ";
        case ASTKind::False: return "ΨΕΥΔΗΣ";
        case ASTKind::Empty: return "_";
        case ASTKind::UnaryMinus: return "(neg " + shape(node->as<UnaryAST>()->target) + ")";
        case ASTKind::UnaryPlus: return "(pos " + shape(node->as<UnaryAST>()->target) + ")";
        case ASTKind::Not: return "(ΟΧΙ " + shape(node->as<UnaryAST>()->target) + ")";
        case ASTKind::ArrayAccess: {
            const auto* a = node->as<ArrayAccessAST>();
            return "(elem " + shape(a->array) + shapeItems(a->accessors) + ")";
        }
        case ASTKind::FunctionCall: {
            const auto* c = node->as<FunctionCallAST>();
            return "(call " + utf8(c->name) + shapeItems(c->args) + ")";
        }
        case ASTKind::ProcedureCall: {
            const auto* c = node->as<ProcedureCallAST>();
            return "(Call " + utf8(c->name) + shapeItems(c->args) + ")";
        }
        case ASTKind::Write: return "(Write" + shapeItems(node->as<WriteAST>()->args) + ")";
        case ASTKind::Read: return "(Read" + shapeItems(node->as<ReadAST>()->args) + ")";
        case ASTKind::For: {
            const auto* f = node->as<ForAST>();
            return "(For " + shape(f->counter) + " " + shape(f->startValue) + " " + shape(f->endValue) + " " +
                   shape(f->step) + " " + shapeList(f->statementList) + ")";
        }
        case ASTKind::While: {
            const auto* w = node->as<WhileAST>();
            return "(While " + shape(w->condition) + " " + shapeList(w->statementList) + ")";
        }
        case ASTKind::Repeat: {
            const auto* r = node->as<RepeatAST>();
            return "(Repeat " + shape(r->condition) + " " + shapeList(r->statementList) + ")";
        }
        case ASTKind::If: {
            const auto* i = node->as<IfAST>();
            std::string out = "(If " + shape(i->condition) + " " + shapeList(i->statementList);
            if (i->next) out += " " + shape(i->next);
            if (i->hasElse()) out += " else " + shapeList(i->elseStatements);
            return out + ")";
        }
        case ASTKind::ConstantDeclaration: {
            const auto* c = node->as<ConstantDeclarationAST>();
            return "(const " + shape(c->variable) + " " + shape(c->expression) + ")";
        }
        case ASTKind::VariableDeclaration: {
            const auto* v = node->as<VariableDeclarationAST>();
            return "(var " + shape(v->variable) + " " + typeName(v->type) + ")";
        }
        case ASTKind::ProcedureDeclaration: {
            const auto* p = node->as<ProcedureDeclarationAST>();
            return "(Procedure " + shape(p->name) + " (" + shapeItems(p->args).substr(p->args.empty() ? 0 : 1) +
                   ") {" + shapeItems(p->constantDeclarations).substr(p->constantDeclarations.empty() ? 0 : 1) +
                   "} {" + shapeItems(p->variableDeclarations).substr(p->variableDeclarations.empty() ? 0 : 1) +
                   "} " + shapeList(p->statementList) + ")";
        }
        case ASTKind::FunctionDeclaration: {
            const auto* f = node->as<FunctionDeclarationAST>();
            return "(Function " + shape(f->name) + " (" + shapeItems(f->args).substr(f->args.empty() ? 0 : 1) +
                   ") " + typeName(f->returnType) + " {" +
                   shapeItems(f->constantDeclarations).substr(f->constantDeclarations.empty() ? 0 : 1) + "} {" +
                   shapeItems(f->variableDeclarations).substr(f->variableDeclarations.empty() ? 0 : 1) + "} " +
                   shapeList(f->statementList) + ")";
        }
        case ASTKind::Program: {
            const auto* p = node->as<ProgramAST>();
            return "(Program " + utf8(p->name) + " " + shapeList(p->declarations) + " " + shapeList(p->statementList) +
                   ")";
        }
        default: return "?" + utf8(node->kindName());
    }
}

// A parsed text with the context that owns its nodes.
struct Parsed {
    AstContext context;
    ProgramAST* program = nullptr;
};

inline std::unique_ptr<Parsed> parse(const std::string& source) {
    auto parsed = std::make_unique<Parsed>();
    Parser parser(Lexer(utf8ToUtf16(source)), parsed->context);
    parsed->program = parser.run();
    return parsed;
}

// The error parsing `source` raises, if any.
inline std::optional<KUVError> parseError(const std::string& source) {
    try {
        parse(source);
    } catch (const KUVError& e) {
        return e;
    }
    return std::nullopt;
}

// A program whose body is `body` (lines ending in "\n"); the body starts on line 2.
inline std::string program(const std::string& body) {
    return "ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\n" + body + "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
}

// A program with declarations `declarations` (starting on line 1) and an empty body.
inline std::string declaring(const std::string& declarations) {
    return "ΠΡΟΓΡΑΜΜΑ Π\n" + declarations + "ΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
}

// "line:column-line:column" of a node, token or error.
// Where the `occurrence`-th (1-based) appearance of `needle` starts in `source`; (-2, -2) when
// there is none.
inline Position positionOf(std::u16string_view source, std::string_view needle, int occurrence = 1) {
    const std::u16string n = u16(needle);
    size_t at = std::u16string::npos;
    size_t from = 0;
    for (int i = 0; i < occurrence; ++i) {
        at = source.find(n, from);
        if (at == std::u16string::npos) return Position{-2, -2};
        from = at + 1;
    }
    Position p{0, 0};
    for (size_t i = 0; i < at; ++i) {
        if (source[i] == u'\n') {
            ++p.linePosition;
            p.characterPosition = 0;
        } else {
            ++p.characterPosition;
        }
    }
    return p;
}

inline std::string span(const DebugInfoProvider& d) {
    return std::to_string(d.start.linePosition) + ":" + std::to_string(d.start.characterPosition) + "-" +
           std::to_string(d.end.linePosition) + ":" + std::to_string(d.end.characterPosition);
}

}  // namespace kuv::parser_test

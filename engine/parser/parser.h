// The ΓΛΩΣΣΑ parser: recursive descent over the lexer's tokens with the current token and one
// token of look-ahead, building the syntax tree in an AstContext. It stops at the first error
// with a KUVError carrying a Greek message and the position of the offending token.
//
// Usage:
//
//     AstContext context;
//     Parser parser(Lexer(text), context);   // text normalised: LF line ends, a final LF
//     ProgramAST* program = parser.run();      // nodes live as long as `context`
//
// The Ψευδογλώσσα parser derives from this class: it replaces `program`, `statement` and
// `ifStatement` (every call of them, also from the rules here, reaches the replacement) and
// reuses the primitives and the other rules, which are therefore protected, not private.
//
// Error positions. Every rule that consumes a keyword or symbol does it with `eat`, whose two
// flags choose where a missing token is reported:
//   neither flag           the current token, or the token after it when the current one is a
//                          line end (a missing word is shown where the next word stands);
//   previousTokenThrow     the last character of the previous token ("after this");
//   both flags             the whole previous token.
//
// Depth. Adversarial text must not exhaust the stack, here or in the passes that walk the tree
// recursively afterwards. Two bounds, both raised as kTooDeepMessage at the offending token:
//   - nesting (kMaxNesting): the parser's own recursion. Every open parenthesis, bracket or
//     argument list, every unary operator, every right operand that binds tighter than the
//     expression around it and every block statement is one level; the branches of an ΑΝ or
//     ΕΠΙΛΕΞΕ chain are not (a chain is walked as a loop). At the deepest nesting accepted the parser
//     uses about 80 KB of stack natively (g++ -O2; 60 KB with clang, 300 KB under ASan), far
//     below the 1 MB of a WebAssembly build;
//   - expression height (kMaxExpressionDepth): the height of one expression's tree, not counting
//     the steps down a left-leaning run of arithmetic or logical operators (1 + 1 + … or
//     α = 1 Η α = 2 Η …), which every stage walks as a loop; the tree of a right operand, an
//     argument or an index counts one more, as does each step of a chain of comparisons.
// Each block adds one level, so no walk that loops along chains of branches and runs of
// operators recurses deeper than kMaxNesting + kMaxExpressionDepth plus a few levels (program,
// subprogram).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ast/ast.h"
#include "core/error.h"
#include "lexer/lexer.h"
#include "lexer/token.h"

namespace kuv {

class Parser {
public:
    static constexpr int kMaxNesting = 200;
    static constexpr int kMaxExpressionDepth = 1000;
    static constexpr std::u16string_view kTooDeepMessage = u"Υπερβολικά βαθιά φωλιασμένη έκφραση ή εντολή";

    // Reads the first token at once (a lexical error there is raised from the constructor).
    Parser(Lexer lexer, AstContext& context);
    virtual ~Parser() = default;
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Parses the whole text: the program, then the end of the text.
    ProgramAST* run();

protected:
    // ---- state
    Lexer lexer;
    AstContext& context;
    Token currentToken;
    // The last token consumed that was not a line end; none before the first.
    std::optional<Token> previousToken;

    // ---- primitives

    // Consumes the current token when it is of class `kind` (or derived from it), else raises
    // `message` (default "Expected {current} to be {expected}") at the position the flags choose
    // (see the top of this file).
    void eat(TokenKind kind, std::u16string_view message = {}, bool previousTokenThrow = false,
             bool throwEntirePreviousToken = false);
    // The token after the current one (lexed afresh; may raise a lexical error).
    Token peek();
    // Its class only (keeps the token off the caller's stack frame).
    [[gnu::noinline]] TokenKind peekKind();
    // A line end (reported after the previous token when missing), then any further ones.
    void nl(std::u16string_view message = {});
    // A name, as a VariableAST at the name's position.
    VariableAST* variable();

    bool at(TokenKind kind) const { return currentToken.is(kind); }
    bool atNewLine() const { return currentToken.is(TokenKind::NewLineToken); }

    // Raising at the positions the rules name.
    [[noreturn]] void raiseAt(const DebugInfoProvider& where, std::u16string_view message) const;
    [[noreturn]] void raiseAtCurrent(std::u16string_view message) const { raiseAt(currentToken, message); }
    [[noreturn]] void raiseAtPrevious(std::u16string_view message) const;
    [[noreturn]] void raiseAfterPrevious(std::u16string_view message) const;

    // Makes a node in the tree's context with the position of `where`.
    template <class T, class... Args>
    T* makeAt(const DebugInfoProvider& where, Args&&... args) {
        T* node = context.template make<T>(std::forward<Args>(args)...);
        node->inheritPositionFrom(where);
        return node;
    }
    static DebugInfoProvider positionOf(const Token& token) { return DebugInfoProvider(token.start, token.end); }

    // Levels of nesting held for as long as the guard lives; `enter` adds one and raises
    // kTooDeepMessage at `where` beyond kMaxNesting. A derived parser that recurses through
    // rules of its own (or builds chains of branches) uses it too.
    class NestingGuard {
    public:
        explicit NestingGuard(Parser& parser) : parser_(parser) {}
        NestingGuard(Parser& parser, const DebugInfoProvider& where) : parser_(parser) { enter(where); }
        ~NestingGuard() { parser_.nesting_ -= levels_; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

        void enter(const DebugInfoProvider& where);

    private:
        Parser& parser_;
        int levels_ = 0;
    };

    // ---- program frame, declarations and subprograms

    virtual ProgramAST* program();

    struct Declarations {
        std::vector<ConstantDeclarationAST*> constants;
        std::vector<VariableDeclarationAST*> variables;
    };
    Declarations constantOrVariableDeclaration();
    std::vector<ConstantDeclarationAST*> constantDeclaration();
    std::vector<VariableDeclarationAST*> variableDeclaration();
    VariableDeclarationAST* declaredItem(TypeAST* type);
    TypeAST* variableType();
    ASTList subprogramDeclarations();
    ProcedureDeclarationAST* procedureDeclaration();
    FunctionDeclarationAST* functionDeclaration();
    TypeAST* functionReturnType();
    enum class SubprogramKind { Procedure, Function };
    std::vector<VariableAST*> procedureOrFunctionParameterList(SubprogramKind kind);

    // ---- statements

    // Statements separated by line ends; never empty (an empty line is an EmptyAST).
    ASTList statementList();
    // One statement; an EmptyAST, consuming nothing, when no statement begins here.
    virtual AST* statement();
    virtual AST* ifStatement();
    // The messages of an ΑΝ chain's parts, which the two languages word differently.
    struct IfChainTexts {
        std::u16string_view then;  // ΤΟΤΕ missing after an ΑΛΛΙΩΣ_ΑΝ condition ({}: the default)
        bool thenAtPreviousEnd;    // that error stands at the end of the condition
        std::u16string_view afterThen, afterElse, endIf;
    };
    // The rest of an ΑΝ chain whose first branch is made: the ΑΛΛΙΩΣ_ΑΝ branches, each below the
    // previous one, the ΑΛΛΙΩΣ part and the end. Returns `first`.
    IfAST* ifChainRest(IfAST* first, const IfChainTexts& texts);
    AST* assignmentExpression();
    IfAST* selectStatement();
    // One case condition comparing `selector` (an expression `selectorDepth` levels high).
    AST* selectCase(AST* selector, int selectorDepth);
    ForAST* forLoop();
    WhileAST* whileLoop();
    RepeatAST* repeatLoop();
    ReadAST* readStatement();
    AST* readItem();
    WriteAST* writeStatement();
    ProcedureCallAST* callProcedure();

    // ---- expressions, loosest to tightest
    AST* expression();     // Η
    AST* andExpression();  // ΚΑΙ (`and` is a C++ keyword)
    AST* comparison();     // = <> > < >= <=
    AST* term();           // + -
    AST* factor();         // * DIV / MOD
    AST* power();          // ^
    AST* atom();           // literals, names, calls, elements, ( … ), unary + - ΟΧΙ
    AST* literal();        // numbers, strings, ΑΛΗΘΗΣ, ΨΕΥΔΗΣ; anything else is no operand
    ArrayAccessAST* arrayAccess();
    FunctionCallAST* callFunction();

    // Height of the tree of the expression a rule of this group returned last.
    int lastExpressionDepth = 0;

private:
    // Binary operators of `minLevel` (1 Η … 6 ^) and tighter ones.
    AST* binary(int minLevel);
    [[noreturn, gnu::noinline]] void eatFailed(TokenKind kind, std::u16string_view message, bool previousTokenThrow,
                                               bool throwEntirePreviousToken);
    // Records the height of the expression just built; raises kTooDeepMessage at `where`
    // beyond kMaxExpressionDepth.
    void expressionDepth(int depth, const DebugInfoProvider& where);

    int nesting_ = 0;
};

}  // namespace kuv

// The parser's primitives (eat with its two position flags, nl, variable) and the rules a
// derived parser replaces (program, statement, ifStatement).
#include <gtest/gtest.h>

#include "lexer/keywords.h"
#include "parser_test_support.h"

namespace kuv::parser_test {
namespace {

// Opens the primitives to the tests.
class OpenParser : public Parser {
public:
    using Parser::Parser;
    using Parser::currentToken;
    using Parser::eat;
    using Parser::nl;
    using Parser::previousToken;
    using Parser::statement;
    using Parser::variable;
};

struct Fixture {
    AstContext context;
    OpenParser parser;
    explicit Fixture(const std::string& text) : parser(Lexer(utf8ToUtf16(text)), context) {}
};

KUVError eatError(OpenParser& parser, TokenKind kind, std::u16string_view message, bool previousTokenThrow,
                  bool throwEntirePreviousToken) {
    try {
        parser.eat(kind, message, previousTokenThrow, throwEntirePreviousToken);
    } catch (const KUVError& e) {
        return e;
    }
    ADD_FAILURE() << "eat did not raise";
    return KUVError(u"");
}

TEST(Eat, ConsumesAndRemembersThePreviousToken) {
    Fixture f("ΑΡΧΗ όνομα\n\n5\n");
    EXPECT_FALSE(f.parser.previousToken.has_value());
    f.parser.eat(TokenKind::BeginToken);
    f.parser.eat(TokenKind::IdToken);
    EXPECT_EQ(utf8(f.parser.previousToken->name), "όνομα");
    // Line ends are consumed but never become the previous token.
    f.parser.eat(TokenKind::NewLineToken);
    f.parser.eat(TokenKind::NewLineToken);
    EXPECT_EQ(utf8(f.parser.previousToken->name), "όνομα");
    EXPECT_TRUE(f.parser.currentToken.is(TokenKind::IntegerConstToken));
}

TEST(Eat, PositionFlags) {
    //                   0123456789012
    const std::string text = "ΑΡΧΗ όνομα 5\nΤΕΛΟΣ_ΑΝ\n";
    struct Row {
        bool previousTokenThrow;
        bool throwEntirePreviousToken;
        const char* span;
    } rows[] = {
        {false, false, "0:11-0:12"},  // the current token
        {true, false, "0:9-0:10"},    // the previous token's last character
        {true, true, "0:5-0:10"},     // the whole previous token
        {false, true, "0:11-0:12"},   // the second flag alone changes nothing
    };
    for (const Row& row : rows) {
        Fixture f(text);
        f.parser.eat(TokenKind::BeginToken);
        f.parser.eat(TokenKind::IdToken);
        const KUVError e = eatError(f.parser, TokenKind::ThenToken, u"μήνυμα", row.previousTokenThrow,
                                    row.throwEntirePreviousToken);
        EXPECT_EQ(utf8(e.message), "μήνυμα");
        EXPECT_EQ(span(e), row.span) << row.previousTokenThrow << row.throwEntirePreviousToken;
    }
}

TEST(Eat, DefaultMessageAndLineEnds) {
    Fixture f("ΑΡΧΗ\n\n  ΤΕΛΟΣ_ΑΝ\n");
    f.parser.eat(TokenKind::BeginToken);
    // A line end as the current token is reported at the token after it (blank lines are
    // separate tokens, so that is the next line end here).
    KUVError e = eatError(f.parser, TokenKind::ThenToken, {}, false, false);
    EXPECT_EQ(utf8(e.message), "Expected NewLineToken to be ThenToken");
    EXPECT_EQ(span(e), "1:0-2:0");
    f.parser.eat(TokenKind::NewLineToken);
    e = eatError(f.parser, TokenKind::DoToken, {}, false, false);
    EXPECT_EQ(utf8(e.message), "Expected NewLineToken to be FromToken");  // DoToken is FromToken
    EXPECT_EQ(span(e), "2:2-2:10");
}

TEST(Eat, WithoutAPreviousTokenReportsTheCurrentOne) {
    Fixture f("5\n");
    const KUVError e = eatError(f.parser, TokenKind::IdToken, u"μήνυμα", true, true);
    EXPECT_EQ(span(e), "0:0-0:1");
}

// A token of a class derived from the expected one is accepted; messages name its own class.
TEST(Eat, DerivedTokenClasses) {
    KeywordTableExtension words({{u"Αλγόριθμος", TokenKind::AlgorithmToken}});
    Fixture f("Αλγόριθμος Αλγόριθμος\n");
    f.parser.eat(TokenKind::ProgramToken);
    const KUVError e = eatError(f.parser, TokenKind::IdToken, {}, false, false);
    EXPECT_EQ(utf8(e.message), "Expected AlgorithmToken to be IdToken");
}

TEST(Nl, SkipsBlankAndCommentLinesAndReportsAfterThePreviousToken) {
    Fixture f("όνομα\n\n! σχόλιο\n   \nΑΡΧΗ όνομα ΤΕΛΟΣ_ΑΝ\n");
    f.parser.eat(TokenKind::IdToken);
    f.parser.nl(u"νέα γραμμή");
    EXPECT_TRUE(f.parser.currentToken.is(TokenKind::BeginToken));
    f.parser.eat(TokenKind::BeginToken);
    try {
        f.parser.nl(u"νέα γραμμή");
        FAIL() << "nl did not raise";
    } catch (const KUVError& e) {
        EXPECT_EQ(utf8(e.message), "νέα γραμμή");
        EXPECT_EQ(span(e), "4:3-4:4");
    }
}

TEST(Variable, MakesANodeAtTheName) {
    Fixture f("  Όνομα_2 5\n");
    const VariableAST* v = f.parser.variable();
    EXPECT_EQ(utf8(v->name), "Όνομα_2");
    EXPECT_EQ(span(*v), "0:2-0:9");
    try {
        f.parser.variable();
        FAIL() << "variable did not raise";
    } catch (const KUVError& e) {
        EXPECT_EQ(utf8(e.message), "Expected IntegerConstToken to be IdToken");
        EXPECT_EQ(span(e), "0:10-0:11");
    }
}

// Where no statement begins, the base statement gives an empty statement and consumes nothing.
TEST(Statement, EmptyWithoutConsuming) {
    for (const char* text : {"5\n", "ΤΕΛΟΣ_ΑΝ\n", "\n", "", "+\n", "ΑΛΛΙΩΣ\n", "ΠΕΡΙΠΤΩΣΗ\n"}) {
        Fixture f(text);
        const Token before = f.parser.currentToken;
        const AST* node = f.parser.statement();
        EXPECT_TRUE(node->is<EmptyAST>()) << text;
        EXPECT_EQ(span(*node), "-1:-1--1:-1") << text;
        EXPECT_EQ(f.parser.currentToken.kind, before.kind) << text;
        EXPECT_EQ(f.parser.currentToken.start, before.start) << text;
    }
}

// A derived parser's program, statement and ifStatement are reached from the inherited rules:
// run calls program, statementList calls statement, statement calls ifStatement.
class DerivedParser : public Parser {
public:
    using Parser::Parser;
    int statements = 0;
    int ifs = 0;

protected:
    ProgramAST* program() override {
        eat(TokenKind::ProgramToken);
        std::u16string name = variable()->name;
        nl();
        ASTList body = statementList();
        eat(TokenKind::ProgramEndToken);
        nl();
        return context.make<ProgramAST>(std::move(name), ASTList{}, std::move(body));
    }
    AST* statement() override {
        ++statements;
        // A statement of its own: a bare number is written out.
        if (at(TokenKind::IntegerConstToken)) {
            AST* value = expression();
            return context.make<WriteAST>(ASTList{value});
        }
        return Parser::statement();
    }
    AST* ifStatement() override {
        ++ifs;
        eat(TokenKind::IfToken);
        AST* condition = expression();
        eat(TokenKind::ThenToken);
        // One statement on the same line, read through the replaced statement.
        ASTList body{statement()};
        return context.make<IfAST>(condition, std::move(body));
    }
};

TEST(DerivedParser, ReplacedRulesAreReachedFromInheritedOnes) {
    AstContext context;
    DerivedParser parser(Lexer(u16("ΠΡΟΓΡΑΜΜΑ Π\n5\nΑΝ α ΤΟΤΕ 7\nΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2\n8\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
                                       "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n")),
                         context);
    ProgramAST* p = parser.run();
    EXPECT_EQ(shapeList(p->statementList), "{(Write 5) (If α {(Write 7)}) (For ι 1 2 1 {(Write 8) _}) _}");
    EXPECT_EQ(parser.ifs, 1);
    EXPECT_EQ(parser.statements, 7);  // 5, ΑΝ, 7, ΓΙΑ, 8, the two empty ones before the closing keywords
}

}  // namespace
}  // namespace kuv::parser_test

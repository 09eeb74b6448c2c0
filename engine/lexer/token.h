// Tokens of ΓΛΩΣΣΑ and Ψευδογλώσσα.
//
// A token's class is a `TokenKind`: one enumerator per token class, named as the class is
// (`TokenKind::IfToken`), so parser messages can show the class name ("Expected IdToken to be
// ..."). Kinds form a tiny hierarchy: the Ψευδογλώσσα words Αλγόριθμος and Τέλος make
// `AlgorithmToken` and `EndAlgorithmToken`, which count as `ProgramToken` and `ProgramEndToken`
// wherever those are expected. Always test a token with `is(kind)`, never with `kind ==`, so that
// derived kinds are accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/value.h"

namespace kuv {

// X(kind) for every token class. The order is the enum's order; nothing depends on it besides
// the name table.
#define KUV_TOKEN_KINDS(X)                                                                              \
    /* symbols */                                                                                        \
    X(AssignToken) X(NewLineToken) X(PlusToken) X(MinusToken) X(MultiplicationToken)                     \
    X(RealDivisionToken) X(OpeningParenthesisToken) X(ClosingParenthesisToken) X(DoubleDotToken)         \
    X(DotToken) X(ColonToken) X(CommaToken) X(EqualsToken) X(NotEqualsToken) X(GreaterEqualsToken)       \
    X(LessEqualsToken) X(GreaterThanToken) X(LessThanToken) X(OpeningBracketToken)                       \
    X(ClosingBracketToken) X(ExponentiationToken)                                                        \
    /* literals, names, end of text */                                                                   \
    X(IntegerConstToken) X(RealConstToken) X(StringConstantToken) X(IdToken) X(EofToken)                 \
    /* keywords */                                                                                       \
    X(ProgramToken) X(VariableToken) X(BeginToken) X(ProgramEndToken) X(IntegerDivisionToken)            \
    X(IntegerToken) X(RealToken) X(ProcedureToken) X(TrueToken) X(FalseToken) X(BooleanToken)            \
    X(IfToken) X(ThenToken) X(ElseToken) X(StringToken) X(AndToken) X(OrToken) X(NotToken) X(ForToken)   \
    X(ToToken) X(FromToken) X(WhileToken) X(RepeatToken) X(UntilToken) X(FunctionToken)                  \
    X(LoopEndToken) X(WithStepToken) X(FunctionEndToken) X(ProcedureEndToken) X(CallToken)               \
    X(ReadToken) X(WriteToken) X(ElseIfToken) X(EndIfToken) X(IntegerSingularToken)                      \
    X(RealSingularToken) X(BooleanSingularToken) X(StringSingularToken) X(SelectToken) X(CaseToken)      \
    X(SelectEndToken) X(ModToken) X(ConstantToken)                                                       \
    /* Ψευδογλώσσα words, in the keyword table only while a Ψευδογλώσσα parse runs */                    \
    X(AlgorithmToken) X(EndAlgorithmToken) X(SwapToken) X(DataToken) X(ResultsToken)

enum class TokenKind : uint8_t {
#define KUV_TOKEN_ENUM(name) name,
    KUV_TOKEN_KINDS(KUV_TOKEN_ENUM)
#undef KUV_TOKEN_ENUM
    // What ΟΣΟ … ΕΠΑΝΑΛΑΒΕ expects is the same class as ΑΠΟ's: ΑΠΟ and ΕΠΑΝΑΛΑΒΕ both make it.
    DoToken = FromToken,
};

inline constexpr size_t kTokenKindCount = static_cast<size_t>(TokenKind::ResultsToken) + 1;
// The ΓΛΩΣΣΑ lexer's own classes: everything before the Ψευδογλώσσα words.
inline constexpr size_t kGlossaTokenKindCount = static_cast<size_t>(TokenKind::AlgorithmToken);

// The class's name ("IfToken"). DoToken answers "FromToken": it is that class.
std::u16string_view kindName(TokenKind kind);

// The class a kind derives from directly, or the kind itself for a class deriving from Token.
constexpr TokenKind parentKind(TokenKind kind) {
    switch (kind) {
        case TokenKind::AlgorithmToken: return TokenKind::ProgramToken;
        case TokenKind::EndAlgorithmToken: return TokenKind::ProgramEndToken;
        default: return kind;
    }
}

// True when a token of class `actual` is of class `expected` or of a class derived from it.
constexpr bool isKindOf(TokenKind actual, TokenKind expected) {
    return actual == expected || parentKind(actual) == expected;
}

class Token : public DebugInfoProvider {
public:
    TokenKind kind = TokenKind::EofToken;
    // IntegerConstToken: a KUVInteger; RealConstToken: a KUVReal; StringConstantToken: a
    // KUVString with the text between the quotes; TrueToken/FalseToken: a KUVBoolean. None for
    // every other class.
    Value value;
    // IdToken: the name exactly as written in the source (not folded). Empty otherwise.
    std::u16string name;
    // The token's text is sourceCode[startOffset, endOffset) of the lexer that made it (UTF-16
    // indexes); useful to tools that show or rewrite the source, see Lexer::textOf.
    size_t startOffset = 0;
    size_t endOffset = 0;

    Token() = default;
    Token(TokenKind k, Position s, Position e) : DebugInfoProvider(s, e), kind(k) {}

    bool is(TokenKind expected) const { return isKindOf(kind, expected); }
    std::u16string_view kindName() const { return kuv::kindName(kind); }
};

}  // namespace kuv

// The lexer of ΓΛΩΣΣΑ (and, with the mathematical symbols on, of Ψευδογλώσσα): turns source text
// into tokens one at a time, as the parser asks for them.
//
// Usage:
//
//     Lexer lexer(text);                        // text already normalised: LF line ends, final LF
//     Token t = lexer.getNextToken();           // consumes
//     Token u = lexer.peekNextToken();          // looks ahead one token, consumes nothing
//     if (t.is(TokenKind::IdToken)) use(t.name);
//
// Positions are zero-based lines and columns in UTF-16 code units: a token's `start` is its first
// character, its `end` the point just after its last one. A NewLineToken starts at the line
// feed and ends at column 0 of the next line. After the end of the text every call returns an
// EofToken at the end of the text.
//
// Lexical errors are KUVErrors raised at once (from peekNextToken too):
//   "Μη δεκτός χαρακτήρας '{c}'"          at the character (one column; a surrogate pair, two)
//   "Η σταθερά χαρακτήρων δεν τελειώνει"  at the opening quote (one column)
// A real literal beyond the double range fails with KUVReal's unpositioned
// "Μη πεπερασμένο αριθμητικό αποτέλεσμα.".
//
// Keywords come from the shared table reservedKeywords() (lexer/keywords.h) as it is when each
// name is read, so words added by a KeywordTableExtension are seen by every lexer while it lives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/error.h"
#include "lexer/keywords.h"
#include "lexer/token.h"

namespace kuv {

class Lexer {
public:
    // `mathematicalSymbols` turns ← ≠ ≤ ≥ into AssignToken, NotEqualsToken, LessEqualsToken and
    // GreaterEqualsToken (Ψευδογλώσσα); without it they are rejected characters.
    explicit Lexer(std::u16string sourceCode, bool mathematicalSymbols = false);

    // Skips blanks and comments and returns the next token, moving past it.
    Token getNextToken();
    // The token getNextToken would return now; the reading point does not move. Lexes afresh on
    // every call (one token's cost).
    Token peekNextToken();

    // The current reading point (a position source for DebugInfoProvider::inherit*From).
    int linePosition() const { return line_; }
    int characterPosition() const { return static_cast<int>(position_ - lineStart_); }
    Position currentPosition() const { return Position{linePosition(), characterPosition()}; }

    bool mathematicalSymbols() const { return mathematicalSymbols_; }
    const std::u16string& sourceCode() const { return source_; }
    // The source text a token of this lexer covers (empty for EofToken).
    std::u16string_view textOf(const Token& token) const {
        return std::u16string_view(source_).substr(token.startOffset, token.endOffset - token.startOffset);
    }

private:
    Token make(TokenKind kind, size_t length);
    Token newLine();
    Token number();
    Token nameOrKeyword();
    Token stringConstant(char16_t quote);
    [[noreturn]] void rejectCharacter();

    std::u16string source_;
    size_t position_ = 0;   // index of the current code unit
    int line_ = 0;          // line feeds before position_
    size_t lineStart_ = 0;  // index just after the last line feed before position_
    bool mathematicalSymbols_ = false;
    const KeywordTable& keywords_;
};

}  // namespace kuv

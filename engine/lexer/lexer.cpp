#include "lexer/lexer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "core/folding.h"
#include "lexer/name_chars.h"

namespace kuv {
namespace {

// White space other than the line feed, which is a token of its own.
constexpr bool isBlank(char16_t c) {
    if (c < 0x80) return c == u' ' || c == u'\t' || c == 0x0B || c == 0x0C || c == u'\r';
    switch (c) {
        case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

constexpr bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Decimal text (digits, optionally "." and digits) to the nearest double. A text beyond the
// double range gives infinity, one below it zero.
double decimalToDouble(std::u16string_view text) {
    // Up to 15 digits without a point is exact in a double: the common case, no conversion.
    if (text.size() <= 15 && text.find(u'.') == std::u16string_view::npos) {
        uint64_t v = 0;
        for (char16_t c : text) v = v * 10 + static_cast<uint64_t>(c - u'0');
        return static_cast<double>(v);
    }
    std::string ascii(text.begin(), text.end());  // digits and "." only
    if (!ascii.empty() && ascii.back() == '.') ascii.pop_back();  // "12." is 12
#if defined(__cpp_lib_to_chars)
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Too large when a non-zero digit comes before the point, otherwise too small.
        const size_t firstNonZero = ascii.find_first_not_of('0');
        const bool large = firstNonZero != std::string::npos && ascii[firstNonZero] != '.';
        return large ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
#else
    // Standard libraries without floating-point from_chars (the digits are plain ASCII, so the
    // C locale's strtod reads them; it returns HUGE_VAL or 0 out of range, as wanted).
    return std::strtod(ascii.c_str(), nullptr);
#endif
}

}  // namespace

Lexer::Lexer(std::u16string sourceCode, bool mathematicalSymbols)
    : source_(std::move(sourceCode)), mathematicalSymbols_(mathematicalSymbols), keywords_(reservedKeywords()) {}

Token Lexer::make(TokenKind kind, size_t length) {
    Token token(kind, currentPosition(), Position{line_, characterPosition() + static_cast<int>(length)});
    token.startOffset = position_;
    position_ += length;
    token.endOffset = position_;
    return token;
}

Token Lexer::newLine() {
    Token token(TokenKind::NewLineToken, currentPosition(), Position{line_ + 1, 0});
    token.startOffset = position_;
    ++position_;
    token.endOffset = position_;
    ++line_;
    lineStart_ = position_;
    return token;
}

Token Lexer::peekNextToken() {
    const size_t position = position_;
    const int line = line_;
    const size_t lineStart = lineStart_;
    struct Restore {
        Lexer& lexer;
        size_t position, lineStart;
        int line;
        ~Restore() {
            lexer.position_ = position;
            lexer.line_ = line;
            lexer.lineStart_ = lineStart;
        }
    } restore{*this, position, lineStart, line};
    return getNextToken();
}

Token Lexer::getNextToken() {
    const size_t n = source_.size();
    while (position_ < n) {
        const char16_t c = source_[position_];
        const char16_t next = position_ + 1 < n ? source_[position_ + 1] : 0;

        if (isBlank(c)) {
            ++position_;
            continue;
        }
        if (c == u'!') {  // comment to the end of the line; the line feed stays a token
            while (position_ < n && source_[position_] != u'\n') ++position_;
            continue;
        }
        if (mathematicalSymbols_) {
            switch (c) {
                case u'←': return make(TokenKind::AssignToken, 1);
                case u'≠': return make(TokenKind::NotEqualsToken, 1);
                case u'≤': return make(TokenKind::LessEqualsToken, 1);
                case u'≥': return make(TokenKind::GreaterEqualsToken, 1);
                default: break;
            }
        }
        switch (c) {
            case u'\n': return newLine();
            case u'+': return make(TokenKind::PlusToken, 1);
            case u'-': return make(TokenKind::MinusToken, 1);
            case u'*': return make(TokenKind::MultiplicationToken, 1);
            case u'/': return make(TokenKind::RealDivisionToken, 1);
            case u'(': return make(TokenKind::OpeningParenthesisToken, 1);
            case u')': return make(TokenKind::ClosingParenthesisToken, 1);
            case u'.': return next == u'.' ? make(TokenKind::DoubleDotToken, 2) : make(TokenKind::DotToken, 1);
            case u':': return make(TokenKind::ColonToken, 1);
            case u',': return make(TokenKind::CommaToken, 1);
            case u'=': return make(TokenKind::EqualsToken, 1);
            case u'<':
                // "<-" first: a<-1 is an assignment, a comparison with a negative number needs a
                // space (a < -1).
                if (next == u'-') return make(TokenKind::AssignToken, 2);
                if (next == u'>') return make(TokenKind::NotEqualsToken, 2);
                if (next == u'=') return make(TokenKind::LessEqualsToken, 2);
                return make(TokenKind::LessThanToken, 1);
            case u'>':
                if (next == u'=') return make(TokenKind::GreaterEqualsToken, 2);
                return make(TokenKind::GreaterThanToken, 1);
            case u'[': return make(TokenKind::OpeningBracketToken, 1);
            case u']': return make(TokenKind::ClosingBracketToken, 1);
            case u'\'':
            case u'"': return stringConstant(c);
            case u'^': return make(TokenKind::ExponentiationToken, 1);
            default: break;
        }
        if (isDigit(c)) return number();
        if (namechars::isNameStart(c)) return nameOrKeyword();
        rejectCharacter();
    }
    Token eof(TokenKind::EofToken, currentPosition(), currentPosition());
    eof.startOffset = eof.endOffset = position_;
    return eof;
}

Token Lexer::number() {
    const size_t n = source_.size();
    size_t end = position_;
    while (end < n && isDigit(source_[end])) ++end;
    // "3.5" and "3." are reals; "3..5" is 3, "..", 5.
    bool real = false;
    if (end < n && source_[end] == u'.' && !(end + 1 < n && source_[end + 1] == u'.')) {
        real = true;
        ++end;
        while (end < n && isDigit(source_[end])) ++end;
    }
    const double v = decimalToDouble(std::u16string_view(source_).substr(position_, end - position_));
    // KUVReal::make refuses a non-finite value before the token exists; an integer literal may
    // hold infinity (integers are never range-checked).
    Value value = real ? KUVReal::make(v) : KUVInteger::make(v);
    Token token = make(real ? TokenKind::RealConstToken : TokenKind::IntegerConstToken, end - position_);
    token.value = std::move(value);
    return token;
}

Token Lexer::nameOrKeyword() {
    const size_t n = source_.size();
    size_t end = position_ + 1;
    while (end < n && namechars::isNamePart(source_[end])) ++end;
    const std::u16string_view run = std::u16string_view(source_).substr(position_, end - position_);

    std::optional<TokenKind> keyword;
    if (run.size() <= keywords_.maxFoldedLength()) {
        char16_t folded[64];
        if (run.size() <= std::size(folded) && foldNameFast(run, folded)) {
            keyword = keywords_.getFolded(std::u16string_view(folded, run.size()));
        } else {
            keyword = keywords_.getFolded(toUpperCaseNormalizedGreek(run));
        }
    } else if (run.find_first_of(u"\u0301\u0308") != std::u16string_view::npos) {
        // Combining marks can fold away (Ι + U+0308 + U+0301 is Ι), so a long run may still be
        // a keyword.
        keyword = keywords_.getFolded(toUpperCaseNormalizedGreek(run));
    }

    if (!keyword) {
        Token token = make(TokenKind::IdToken, run.size());
        token.name = std::u16string(run);
        return token;
    }
    Token token = make(*keyword, run.size());
    if (*keyword == TokenKind::TrueToken) token.value = KUVBoolean::make(true);
    if (*keyword == TokenKind::FalseToken) token.value = KUVBoolean::make(false);
    return token;
}

Token Lexer::stringConstant(char16_t quote) {
    const size_t n = source_.size();
    size_t end = position_ + 1;
    while (end < n && source_[end] != quote && source_[end] != u'\n') ++end;
    if (end >= n || source_[end] != quote) {
        const Position at = currentPosition();
        throw KUVError(at, Position{at.linePosition, at.characterPosition + 1}, u"Η σταθερά χαρακτήρων δεν τελειώνει");
    }
    std::u16string text = source_.substr(position_ + 1, end - position_ - 1);
    Token token = make(TokenKind::StringConstantToken, end + 1 - position_);
    token.value = KUVString::make(std::move(text));
    return token;
}

void Lexer::rejectCharacter() {
    const char16_t c = source_[position_];
    // A character outside the Basic Multilingual Plane is named whole.
    size_t length = 1;
    if (c >= 0xD800 && c <= 0xDBFF && position_ + 1 < source_.size() && source_[position_ + 1] >= 0xDC00 &&
        source_[position_ + 1] <= 0xDFFF) {
        length = 2;
    }
    const Position at = currentPosition();
    std::u16string message = u"Μη δεκτός χαρακτήρας '";
    message.append(source_, position_, length);
    message += u'\'';
    throw KUVError(at, Position{at.linePosition, at.characterPosition + static_cast<int>(length)}, std::move(message));
}

}  // namespace kuv

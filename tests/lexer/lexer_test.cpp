/*
 * Checks the lexer by rendering each token as kind, value and zero-based start–end line:column,
 * then comparing whole runs against expected strings in parameterized tables. render formats one
 * token. lexAll keeps calling getNextToken until the first EofToken, so each row checks token
 * boundaries, values and positions together. A second table lists texts that must throw KUVError
 * and checks the message and the error's start and end. Standalone tests cover numbers outside the
 * double range, repeated EOF, peekNextToken leaving the reading point unchanged, textOf, and a
 * seeded random-text check that positions agree with offsets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "lexer/lexer.h"

using namespace kuv;

namespace {

// One token as "Kind(value)@line:col-line:col", Kind without its "Token" suffix.
std::string render(const Token& t) {
    std::string s = utf16ToUtf8(t.kindName());
    // kindName ends with the five units of "Token", so dropping them turns "PlusToken" into
    // "Plus". The expected strings in every table rely on this shortening.
    s.resize(s.size() - 5);
    // Identifiers carry their text in name rather than value, so they are rendered from name with
    // no quotes.
    if (t.is(TokenKind::IdToken)) {
        s += "(" + utf16ToUtf8(t.name) + ")";
    } else if (!t.value.isNone()) {
        switch (t.value.kind()) {
            case TypeKind::Integer:
            // Infinity prints as "inf", as a 400-digit integer holds. Whole values below 1e15 in
            // magnitude print without a fraction, so 3.0 shows as 3. Anything else uses %.17g,
            // enough digits to tell apart any two doubles: 0.30000000000000000000001 shows as
            // 0.29999999999999999, and 9007199254740992, whole but above 1e15, still prints all 16
            // digits.
            case TypeKind::Real: {
                const double v = t.value.number();
                char buf[40];
                if (std::isinf(v)) std::snprintf(buf, sizeof buf, "inf");
                else if (v == std::floor(v) && std::fabs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
                else std::snprintf(buf, sizeof buf, "%.17g", v);
                s += std::string("(") + buf + ")";
                break;
            }
            case TypeKind::String: s += "('" + utf16ToUtf8(t.value.string()) + "')"; break;
            case TypeKind::Boolean: s += t.value.boolean() ? "(true)" : "(false)"; break;
            // An unexpected value kind renders as "(?)", so it shows up in the string comparison
            // instead of being silently skipped.
            default: s += "(?)";
        }
    }
    // End positions are exclusive: a one-unit Plus at column 0 renders as @0:0-0:1.
    s += "@" + std::to_string(t.start.linePosition) + ":" + std::to_string(t.start.characterPosition) + "-" +
         std::to_string(t.end.linePosition) + ":" + std::to_string(t.end.characterPosition);
    return s;
}

// Every token up to and including the first EofToken, space separated.
std::string lexAll(std::u16string text, bool mathematicalSymbols = false) {
    // No catch here: a KUVError thrown by getNextToken leaves lexAll and fails the calling test.
    Lexer lexer(std::move(text), mathematicalSymbols);
    std::string out;
    for (;;) {
        const Token t = lexer.getNextToken();
        // The separator goes before every token except the first, so the result has no leading or
        // trailing space.
        if (!out.empty()) out += ' ';
        out += render(t);
        if (t.is(TokenKind::EofToken)) return out;
    }
}

// One table row. mathematicalSymbols defaults to false, so only rows that enable the
// single-character arrow, ≠, ≤ and ≥ forms need to name it.
struct LexCase {
    const char* name;
    const char* source;
    const char* tokens;
    bool mathematicalSymbols = false;
};

// Lets gtest name a failing row by its name field instead of dumping the struct's bytes.
void PrintTo(const LexCase& c, std::ostream* os) { *os << c.name; }

class LexerTokens : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexerTokens, GivesTokensWithPositions) {
    // The whole rendered run is compared as one string, so a single wrong column fails the row.
    EXPECT_EQ(lexAll(u16(GetParam().source), GetParam().mathematicalSymbols), GetParam().tokens);
}

// Columns count UTF-16 units. "<-" joins into Assign even with no spaces, but "< -" with a space
// gives LessThan then Minus. "..." takes the two-character DoubleDot first and leaves a Dot. With
// the flag on, the arrow and the ≠ ≤ ≥ forms are each one unit wide, and the ASCII spellings still
// work.
INSTANTIATE_TEST_SUITE_P(
    Symbols, LexerTokens,
    ::testing::Values(
        LexCase{"every_symbol", "+ - * / ( ) .. . : , = <> >= <= > < [ ] ^",
                "Plus@0:0-0:1 Minus@0:2-0:3 Multiplication@0:4-0:5 RealDivision@0:6-0:7 "
                "OpeningParenthesis@0:8-0:9 ClosingParenthesis@0:10-0:11 DoubleDot@0:12-0:14 Dot@0:15-0:16 "
                "Colon@0:17-0:18 Comma@0:19-0:20 Equals@0:21-0:22 NotEquals@0:23-0:25 GreaterEquals@0:26-0:28 "
                "LessEquals@0:29-0:31 GreaterThan@0:32-0:33 LessThan@0:34-0:35 OpeningBracket@0:36-0:37 "
                "ClosingBracket@0:38-0:39 Exponentiation@0:40-0:41 Eof@0:41-0:41"},
        LexCase{"assign_before_less", "x<-1",
                "Id(x)@0:0-0:1 Assign@0:1-0:3 IntegerConst(1)@0:3-0:4 Eof@0:4-0:4"},
        LexCase{"less_then_minus_with_space", "x < -1",
                "Id(x)@0:0-0:1 LessThan@0:2-0:3 Minus@0:4-0:5 IntegerConst(1)@0:5-0:6 Eof@0:6-0:6"},
        LexCase{"two_char_symbols_without_spaces", "a<>b<=c>=d<e>f",
                "Id(a)@0:0-0:1 NotEquals@0:1-0:3 Id(b)@0:3-0:4 LessEquals@0:4-0:6 Id(c)@0:6-0:7 "
                "GreaterEquals@0:7-0:9 Id(d)@0:9-0:10 LessThan@0:10-0:11 Id(e)@0:11-0:12 GreaterThan@0:12-0:13 "
                "Id(f)@0:13-0:14 Eof@0:14-0:14"},
        LexCase{"triple_dot", "...", "DoubleDot@0:0-0:2 Dot@0:2-0:3 Eof@0:3-0:3"},
        LexCase{"math_symbols_on", "x ← 1 ≠ 2 ≤ 3 ≥ 4",
                "Id(x)@0:0-0:1 Assign@0:2-0:3 IntegerConst(1)@0:4-0:5 NotEquals@0:6-0:7 IntegerConst(2)@0:8-0:9 "
                "LessEquals@0:10-0:11 IntegerConst(3)@0:12-0:13 GreaterEquals@0:14-0:15 IntegerConst(4)@0:16-0:17 "
                "Eof@0:17-0:17",
                true},
        LexCase{"ascii_symbols_still_work_with_math_on", "x<-1<>2",
                "Id(x)@0:0-0:1 Assign@0:1-0:3 IntegerConst(1)@0:3-0:4 NotEquals@0:4-0:6 IntegerConst(2)@0:6-0:7 "
                "Eof@0:7-0:7",
                true}));

// Numbers have no sign and no exponent. A leading dot is a separate Dot. "3." is a real, but
// "3..5" keeps 3 an integer so the range operator survives. Values go to the nearest double: 2^53
// + 1 ties to even and becomes 2^53.
INSTANTIATE_TEST_SUITE_P(
    Numbers, LexerTokens,
    ::testing::Values(
        LexCase{"integer", "12", "IntegerConst(12)@0:0-0:2 Eof@0:2-0:2"},
        LexCase{"leading_zeros", "007", "IntegerConst(7)@0:0-0:3 Eof@0:3-0:3"},
        LexCase{"real", "3.5", "RealConst(3.5)@0:0-0:3 Eof@0:3-0:3"},
        LexCase{"real_without_fraction", "3.", "RealConst(3)@0:0-0:2 Eof@0:2-0:2"},
        LexCase{"real_without_fraction_then_name", "3.x", "RealConst(3)@0:0-0:2 Id(x)@0:2-0:3 Eof@0:3-0:3"},
        LexCase{"range", "3..5",
                "IntegerConst(3)@0:0-0:1 DoubleDot@0:1-0:3 IntegerConst(5)@0:3-0:4 Eof@0:4-0:4"},
        LexCase{"leading_dot", ".5", "Dot@0:0-0:1 IntegerConst(5)@0:1-0:2 Eof@0:2-0:2"},
        LexCase{"no_exponent", "1e5", "IntegerConst(1)@0:0-0:1 Id(e5)@0:1-0:3 Eof@0:3-0:3"},
        LexCase{"real_then_dot", "1.5.2",
                "RealConst(1.5)@0:0-0:3 Dot@0:3-0:4 IntegerConst(2)@0:4-0:5 Eof@0:5-0:5"},
        LexCase{"nearest_double_ties_to_even", "9007199254740993",
                "IntegerConst(9007199254740992)@0:0-0:16 Eof@0:16-0:16"},
        LexCase{"long_real_rounds", "0.30000000000000000000001",
                "RealConst(0.29999999999999999)@0:0-0:25 Eof@0:25-0:25"},
        LexCase{"largest_finite_real",
                "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540"
                "458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133"
                "942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.0",
                "RealConst(1.7976931348623157e+308)@0:0-0:311 Eof@0:311-0:311"}));

// Greek keywords match regardless of case, accents and final sigma, and words joined by an
// underscore form one keyword. Only a whole run matches, so ΑΝx and ΑΝ2 stay names. Latin H is not
// the Greek letter, so it is a name. Identifiers keep their spelling as written.
INSTANTIATE_TEST_SUITE_P(
    NamesAndKeywords, LexerTokens,
    ::testing::Values(
        LexCase{"if_in_any_case_and_accent", "ΑΝ Αν αν άν",
                "If@0:0-0:2 If@0:3-0:5 If@0:6-0:8 If@0:9-0:11 Eof@0:11-0:11"},
        LexCase{"or_in_every_fold", "Η η ή Ή", "Or@0:0-0:1 Or@0:2-0:3 Or@0:4-0:5 Or@0:6-0:7 Eof@0:7-0:7"},
        LexCase{"latin_keywords", "to TO div Mod",
                "To@0:0-0:2 To@0:3-0:5 IntegerDivision@0:6-0:9 Mod@0:10-0:13 Eof@0:13-0:13"},
        LexCase{"latin_h_is_a_name", "H h", "Id(H)@0:0-0:1 Id(h)@0:2-0:3 Eof@0:3-0:3"},
        LexCase{"until_is_one_word", "ΜΕΧΡΙΣ_ΟΤΟΥ Μέχρις_ότου ΜΕΧΡΙ",
                "Until@0:0-0:11 Until@0:12-0:23 To@0:24-0:29 Eof@0:29-0:29"},
        LexCase{"underscore_keywords_mixed_case", "Τέλος_Επανάληψης τέλος_αν Αλλιώς_Αν",
                "LoopEnd@0:0-0:16 EndIf@0:17-0:25 ElseIf@0:26-0:35 Eof@0:35-0:35"},
        LexCase{"final_sigma_either_way", "ΤΕΛΟς_ΑΝ τελοσ_αν", "EndIf@0:0-0:8 EndIf@0:9-0:17 Eof@0:17-0:17"},
        LexCase{"whole_runs_only", "ΑΝx ΑΝ2 ΤΕΛΟΣ ΑΝ",
                "Id(ΑΝx)@0:0-0:3 Id(ΑΝ2)@0:4-0:7 Id(ΤΕΛΟΣ)@0:8-0:13 If@0:14-0:16 Eof@0:16-0:16"},
        LexCase{"from_and_repeat_make_one_class", "ΑΠΟ επανάλαβε",
                "From@0:0-0:3 From@0:4-0:13 Eof@0:13-0:13"},
        LexCase{"booleans_carry_values", "Αληθής ψευδης",
                "True(true)@0:0-0:6 False(false)@0:7-0:13 Eof@0:13-0:13"},
        LexCase{"name_kept_as_written", "Άθροισμα_1 x_y ΐΰϊϋ",
                "Id(Άθροισμα_1)@0:0-0:10 Id(x_y)@0:11-0:14 Id(ΐΰϊϋ)@0:15-0:19 Eof@0:19-0:19"},
        // ι + U+0308 + U+0301 is the decomposed ΐ, which folds to Ι like the plain letter.
        LexCase{"decomposed_accents_fold", "πραγματι\u0308\u0301κες",
                "Real@0:0-0:13 Eof@0:13-0:13"},
        // A stray accent stays part of the fold: not the keyword.
        LexCase{"stray_combining_mark", "αρχη\u0301", "Id(αρχη\u0301)@0:0-0:5 Eof@0:5-0:5"},
        LexCase{"combining_mark_begins_a_name", "\u0301a", "Id(\u0301a)@0:0-0:2 Eof@0:2-0:2"},
        LexCase{"name_then_number_then_name", "ab12cd 12cd",
                "Id(ab12cd)@0:0-0:6 IntegerConst(12)@0:7-0:9 Id(cd)@0:9-0:11 Eof@0:11-0:11"}));

// Either quote kind opens a string and only the same kind closes it. "!" starts a comment that
// runs to the end of the line, except inside a string. Only '\n' begins a new line: U+2028 is a
// blank. The emoji is a surrogate pair, so it spans four columns with its quotes.
INSTANTIATE_TEST_SUITE_P(
    StringsLinesAndBlanks, LexerTokens,
    ::testing::Values(
        LexCase{"apostrophe_string_holds_double_quote", "'a\"b'", "StringConstant('a\"b')@0:0-0:5 Eof@0:5-0:5"},
        LexCase{"double_quote_string_holds_apostrophe", "\"it's\"",
                "StringConstant('it's')@0:0-0:6 Eof@0:6-0:6"},
        LexCase{"empty_string", "'' x", "StringConstant('')@0:0-0:2 Id(x)@0:3-0:4 Eof@0:4-0:4"},
        LexCase{"bang_inside_string", "'!x' y", "StringConstant('!x')@0:0-0:4 Id(y)@0:5-0:6 Eof@0:6-0:6"},
        LexCase{"columns_count_utf16_units", "'😀' x",
                "StringConstant('😀')@0:0-0:4 Id(x)@0:5-0:6 Eof@0:6-0:6"},
        LexCase{"newline_positions", "ab\n\ncd\n",
                "Id(ab)@0:0-0:2 NewLine@0:2-1:0 NewLine@1:0-2:0 Id(cd)@2:0-2:2 NewLine@2:2-3:0 Eof@3:0-3:0"},
        LexCase{"comment_line_is_just_a_newline", "! σχόλιο <- 'x\n  x",
                "NewLine@0:14-1:0 Id(x)@1:2-1:3 Eof@1:3-1:3"},
        LexCase{"comment_at_end_of_text", "x ! τέλος", "Id(x)@0:0-0:1 Eof@0:9-0:9"},
        LexCase{"every_blank", "\t\v\f\r \u00A0\u1680\u2000\u2005\u200A\u2028\u2029\u202F\u205F\u3000\uFEFFx",
                "Id(x)@0:16-0:17 Eof@0:17-0:17"},
        LexCase{"line_separator_is_not_a_line", "a\u2028b", "Id(a)@0:0-0:1 Id(b)@0:2-0:3 Eof@0:3-0:3"},
        LexCase{"empty_text", "", "Eof@0:0-0:0"}));

// One rejected text, with the message and the start and end positions the thrown KUVError must
// carry.
struct ErrorCase {
    const char* name;
    const char* source;
    const char* message;
    Position start;
    Position end;
    bool mathematicalSymbols = false;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class LexerErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LexerErrors, RaisesAtPosition) {
    const ErrorCase& c = GetParam();
    Lexer lexer(u16(c.source), c.mathematicalSymbols);
    try {
        // The 100-token bound keeps the test finite. Reaching Eof, or the bound, without an
        // exception fails the row.
        for (int i = 0; i < 100; ++i) {
            if (lexer.getNextToken().is(TokenKind::EofToken)) break;
        }
        FAIL() << "no error";
    } catch (const KUVError& e) {
        EXPECT_EQ(utf16ToUtf8(e.message), c.message);
        EXPECT_EQ(e.start, c.start);
        EXPECT_EQ(e.end, c.end);
    }
}

// The message quotes the whole code point, so a character outside the BMP is named whole and spans
// two columns. Latin accented letters are rejected, and so are the mathematical symbols when the
// flag is off.
INSTANTIATE_TEST_SUITE_P(
    Rejected, LexerErrors,
    ::testing::Values(
        ErrorCase{"latin_accented_letter", "é", "Μη δεκτός χαρακτήρας 'é'", {0, 0}, {0, 1}},
        ErrorCase{"dollar_after_name", "x $", "Μη δεκτός χαρακτήρας '$'", {0, 2}, {0, 3}},
        ErrorCase{"hash", "#", "Μη δεκτός χαρακτήρας '#'", {0, 0}, {0, 1}},
        ErrorCase{"semicolon_on_later_line", "a\n  b;", "Μη δεκτός χαρακτήρας ';'", {1, 3}, {1, 4}},
        ErrorCase{"arrow_without_math_symbols", "x ← 1", "Μη δεκτός χαρακτήρας '←'", {0, 2}, {0, 3}},
        ErrorCase{"not_equal_without_math_symbols", "≠", "Μη δεκτός χαρακτήρας '≠'", {0, 0}, {0, 1}},
        ErrorCase{"outside_bmp_named_whole", "x 😀", "Μη δεκτός χαρακτήρας '😀'", {0, 2}, {0, 4}},
        ErrorCase{"brace", "{", "Μη δεκτός χαρακτήρας '{'", {0, 0}, {0, 1}}));

// An unclosed string is reported at its opening quote only, one column wide, whether the text or
// the line ends first.
INSTANTIATE_TEST_SUITE_P(
    UnclosedStrings, LexerErrors,
    ::testing::Values(
        ErrorCase{"to_end_of_text", "x 'abc", "Η σταθερά χαρακτήρων δεν τελειώνει", {0, 2}, {0, 3}},
        ErrorCase{"to_end_of_line", "a\nx = \"ab\ncd\"", "Η σταθερά χαρακτήρων δεν τελειώνει", {1, 4}, {1, 5}},
        ErrorCase{"other_quote_does_not_close", "'abc\"", "Η σταθερά χαρακτήρων δεν τελειώνει", {0, 0}, {0, 1}},
        ErrorCase{"quote_at_end_of_text", "'", "Η σταθερά χαρακτήρων δεν τελειώνει", {0, 0}, {0, 1}}));

TEST(LexerErrors, NulCharacterIsRejected) {
    // (the table's C strings cannot hold U+0000)
    Lexer lexer(std::u16string(u"x \0", 3));
    // Consumes x, so the next call reaches the NUL at column 2.
    lexer.getNextToken();
    try {
        lexer.getNextToken();
        FAIL() << "no error";
    } catch (const KUVError& e) {
        // The length 24 keeps the embedded NUL and the closing quote in the expected message: 22
        // units of text and an apostrophe, then the NUL, then the closing apostrophe.
        EXPECT_EQ(e.message, std::u16string(u"Μη δεκτός χαρακτήρας '\0'", 24));
        EXPECT_EQ(e.start, (Position{0, 2}));
    }
}

// An integer too large for a double is kept as infinity with its integer class instead of raising,
// and its end still covers all 400 digits.
TEST(LexerNumbers, FourHundredDigitIntegerHoldsInfinity) {
    const std::u16string digits(400, u'9');
    Lexer lexer(digits);
    const Token t = lexer.getNextToken();
    ASSERT_TRUE(t.is(TokenKind::IntegerConstToken));
    EXPECT_EQ(t.value.type(), KUVInteger::type());
    EXPECT_TRUE(std::isinf(t.value.number()));
    EXPECT_EQ(t.end, (Position{0, 400}));
}

TEST(LexerNumbers, RealsBeyondTheRangeFailWithoutPosition) {
    // 400 nines with ".0", and 18 followed by 307 zeros (1.8e308), both exceed the largest double.
    // As reals they raise a range error that has no source position.
    for (const std::u16string& text : {std::u16string(400, u'9') + u".0", std::u16string(u"18") + std::u16string(307, u'0') + u"."}) {
        Lexer lexer(text);
        try {
            lexer.getNextToken();
            FAIL() << "no error";
        } catch (const KUVError& e) {
            EXPECT_EQ(e.message, u"Μη πεπερασμένο αριθμητικό αποτέλεσμα.");
            EXPECT_FALSE(e.hasPosition());
        }
    }
}

// A real too small for a double becomes 0 silently, keeping the real class.
TEST(LexerNumbers, RealsBelowTheRangeAreZero) {
    Lexer lexer(u"0." + std::u16string(400, u'0') + u"1");
    const Token t = lexer.getNextToken();
    ASSERT_TRUE(t.is(TokenKind::RealConstToken));
    EXPECT_EQ(t.value.type(), KUVReal::type());
    EXPECT_EQ(t.value.number(), 0.0);
}

TEST(LexerNumbers, ValuesHaveTheirClasses) {
    Lexer lexer(u"12 12.0 'a'");
    EXPECT_EQ(lexer.getNextToken().value.type(), KUVInteger::type());
    EXPECT_EQ(lexer.getNextToken().value.type(), KUVReal::type());
    EXPECT_EQ(lexer.getNextToken().value.type(), KUVString::type());
}

// After the last newline, every further call returns an Eof at 1:0 with no value.
TEST(LexerReading, EofIsRepeatedAtTheSamePosition) {
    Lexer lexer(u"x\n");
    lexer.getNextToken();
    lexer.getNextToken();
    for (int i = 0; i < 3; ++i) {
        const Token t = lexer.getNextToken();
        EXPECT_TRUE(t.is(TokenKind::EofToken));
        EXPECT_EQ(t.start, (Position{1, 0}));
        EXPECT_EQ(t.end, (Position{1, 0}));
        EXPECT_TRUE(t.value.isNone());
    }
}

TEST(LexerReading, PeekDoesNotMove) {
    Lexer lexer(u"ΓΡΑΨΕ x\n  y");
    // Peeking twice gives the same token without moving the lexer. After two reads, ΓΡΑΨΕ and x,
    // the position is the blank-free column 0:7.
    EXPECT_TRUE(lexer.peekNextToken().is(TokenKind::WriteToken));
    EXPECT_TRUE(lexer.peekNextToken().is(TokenKind::WriteToken));
    EXPECT_EQ(lexer.currentPosition(), (Position{0, 0}));
    lexer.getNextToken();
    lexer.getNextToken();
    EXPECT_EQ(lexer.currentPosition(), (Position{0, 7}));
    const Token peeked = lexer.peekNextToken();
    EXPECT_TRUE(peeked.is(TokenKind::NewLineToken));
    // linePosition and characterPosition report the same point as currentPosition.
    EXPECT_EQ(lexer.linePosition(), 0);
    EXPECT_EQ(lexer.characterPosition(), 7);
    EXPECT_EQ(render(lexer.getNextToken()), render(peeked));
    EXPECT_EQ(lexer.currentPosition(), (Position{1, 0}));
    // Peeking past the leading blanks of a line still leaves the lexer at 1:0 until the token is
    // read.
    EXPECT_EQ(render(lexer.peekNextToken()), "Id(y)@1:2-1:3");
    EXPECT_EQ(render(lexer.getNextToken()), "Id(y)@1:2-1:3");
    EXPECT_EQ(lexer.currentPosition(), (Position{1, 3}));
}

TEST(LexerReading, PeekRaisesAndLeavesTheReadingPoint) {
    // After x and the newline, the lexer sits at 1:0. A peek that throws on '$' must leave it
    // there, so the following read throws again.
    Lexer lexer(u"x\n  $");
    lexer.getNextToken();
    lexer.getNextToken();
    EXPECT_THROW(lexer.peekNextToken(), KUVError);
    EXPECT_EQ(lexer.currentPosition(), (Position{1, 0}));
    EXPECT_THROW(lexer.getNextToken(), KUVError);
}

TEST(LexerReading, TextOfCoversTheToken) {
    Lexer lexer(u"Αν 'α β' <-\n");
    // textOf slices the source between the token's offsets. A string's slice keeps its quotes, and
    // Eof's slice is empty.
    EXPECT_EQ(lexer.textOf(lexer.getNextToken()), u"Αν");
    EXPECT_EQ(lexer.textOf(lexer.getNextToken()), u"'α β'");
    EXPECT_EQ(lexer.textOf(lexer.getNextToken()), u"<-");
    EXPECT_EQ(lexer.textOf(lexer.getNextToken()), u"\n");
    EXPECT_EQ(lexer.textOf(lexer.getNextToken()), u"");
}

// Random text over an alphabet of every lexical category: lexing always ends (EOF or one
// KUVError), tokens advance, and each token's positions agree with its offsets counted from
// the start of the text.
TEST(LexerReading, PositionsMatchOffsetsOnRandomText) {
    // The text is built one UTF-16 unit at a time from this alphabet, so it can also contain
    // either half of the emoji alone.
    const std::u16string alphabet = u"aZ_9.<->=!'\"\n \t\u00A0ΑαάΐςΗ\u0301\u0308←≠é$😀";
    // The fixed seed gives the same 3000 texts on every run.
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        const int length = static_cast<int>(rng() % 40);
        for (int i = 0; i < length; ++i) text += alphabet[rng() % alphabet.size()];
        // Odd rounds turn on mathematical symbols, so both modes see the same kinds of text.
        const bool math = round % 2 == 1;
        Lexer lexer(text, math);
        // Recomputes line:column from scratch, treating only '\n' as a line break, as the lexer's
        // positions are expected to.
        auto positionAt = [&](size_t offset) {
            Position p{0, 0};
            for (size_t i = 0; i < offset; ++i) {
                if (text[i] == u'\n') p = {p.linePosition + 1, 0};
                else ++p.characterPosition;
            }
            return p;
        };
        size_t lastEnd = 0;
        try {
            for (int guard = 0;; ++guard) {
                // A text is under 40 units long, so 100 tokens can only be reached if the lexer
                // stops advancing. ASSERT ends this round at once.
                ASSERT_LT(guard, 100) << "lexing did not end";
                const Token t = lexer.getNextToken();
                EXPECT_EQ(t.start, positionAt(t.startOffset));
                EXPECT_EQ(t.end, positionAt(t.endOffset));
                // Tokens come in order and never overlap. Blanks and comments may leave gaps
                // between them.
                EXPECT_GE(t.startOffset, lastEnd);
                if (t.is(TokenKind::EofToken)) {
                    EXPECT_EQ(t.startOffset, text.size());
                    break;
                }
                // Every token except Eof covers at least one unit, which guarantees progress.
                EXPECT_GT(t.endOffset, t.startOffset);
                lastEnd = t.endOffset;
                // After each read, the lexer's own position is the end of the token just returned.
                EXPECT_EQ(lexer.currentPosition(), t.end);
            }
        } catch (const KUVError& e) {
            // Texts under 40 units cannot reach the positionless range errors, so any error here
            // must carry a position.
            EXPECT_TRUE(e.hasPosition());
        }
    }
}

}  // namespace

/*
 * Checks the formatter against fixed examples. formatIndent cases come from one table: accepted
 * ones must match their expected text and stay unchanged when formatted again, and refused ones
 * must come back exactly as given. formatSpacing is checked line by line, and foldFormatterKey is
 * compared over every BMP character with a reference built from canonical decomposition and full
 * upper-casing. Separate tests cover line counts, mode names, deep nesting and nesting so deep
 * that the output would explode.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/folding.h"
#include "core/text.h"
#include "text/formatter.h"

using namespace kuv;

namespace {

// One formatIndent example; name becomes the gtest test name, so it must be unique and made only
// of letters, digits and underscores.
struct IndentCase {
    const char* name;
    LanguageMode mode;
    const char* input;
    bool ok;
    const char* expected;  // ignored when ok is false: the input must come back unchanged
};
// gtest finds this overload through argument-dependent lookup, so failure output shows the case
// name instead of the raw bytes of the struct.
void PrintTo(const IndentCase& c, std::ostream* os) { *os << c.name; }


// A flat ΓΛΩΣΣΑ program touching every block kind, and its formatted shape.
constexpr const char* kFlatProgram =
    "ΠΡΟΓΡΑΜΜΑ Δοκιμή\n"
    "ΣΤΑΘΕΡΕΣ\n"
    "ν = 5\n"
    "ΜΕΤΑΒΛΗΤΕΣ\n"
    "ΑΚΕΡΑΙΕΣ: i, s\n"
    "ΠΡΑΓΜΑΤΙΚΕΣ :μ\n"
    "ΑΡΧΗ\n"
    "s <- 0\n"
    "ΓΙΑ i ΑΠΟ 1 ΜΕΧΡΙ ν\n"
    "ΑΝ i MOD 2 = 0 ΤΟΤΕ\n"
    "s <- s + i\n"
    "ΑΛΛΙΩΣ_ΑΝ i = 3 ΤΟΤΕ\n"
    "s <- s - 1\n"
    "ΑΛΛΙΩΣ\n"
    "ΓΡΑΨΕ i\n"
    "ΤΕΛΟΣ_ΑΝ\n"
    "ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
    "ΕΠΙΛΕΞΕ s\n"
    "ΠΕΡΙΠΤΩΣΗ 1\n"
    "ΓΡΑΨΕ 'ένα'\n"
    "ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ\n"
    "ΓΡΑΨΕ 'άλλο'\n"
    "ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"
    "ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n"
    "s <- s - 1\n"
    "ΜΕΧΡΙΣ_ΟΤΟΥ s < 0\n"
    "ΟΣΟ s < 10 ΕΠΑΝΑΛΑΒΕ\n"
    "s <- s + 1\n"
    "ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
    "ΚΑΛΕΣΕ Π(s)\n"
    "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
    "   \n"
    "ΔΙΑΔΙΚΑΣΙΑ Π(x)\n"
    "ΜΕΤΑΒΛΗΤΕΣ\n"
    "ΑΚΕΡΑΙΕΣ: x\n"
    "ΑΡΧΗ\n"
    "ΓΡΑΨΕ x\n"
    "ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n";

// Two blanks per level. Unit headers, section words and the body opener stay at column zero with
// their contents one level in; else-if and else lines share their if's level; case lines and the
// statements under them sit together one level inside the switch; the blank-only line between the
// units becomes empty.
constexpr const char* kFormattedProgram =
    "ΠΡΟΓΡΑΜΜΑ Δοκιμή\n"
    "ΣΤΑΘΕΡΕΣ\n"
    "  ν = 5\n"
    "ΜΕΤΑΒΛΗΤΕΣ\n"
    "  ΑΚΕΡΑΙΕΣ: i, s\n"
    "  ΠΡΑΓΜΑΤΙΚΕΣ :μ\n"
    "ΑΡΧΗ\n"
    "  s <- 0\n"
    "  ΓΙΑ i ΑΠΟ 1 ΜΕΧΡΙ ν\n"
    "    ΑΝ i MOD 2 = 0 ΤΟΤΕ\n"
    "      s <- s + i\n"
    "    ΑΛΛΙΩΣ_ΑΝ i = 3 ΤΟΤΕ\n"
    "      s <- s - 1\n"
    "    ΑΛΛΙΩΣ\n"
    "      ΓΡΑΨΕ i\n"
    "    ΤΕΛΟΣ_ΑΝ\n"
    "  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
    "  ΕΠΙΛΕΞΕ s\n"
    "    ΠΕΡΙΠΤΩΣΗ 1\n"
    "    ΓΡΑΨΕ 'ένα'\n"
    "    ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ\n"
    "    ΓΡΑΨΕ 'άλλο'\n"
    "  ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"
    "  ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n"
    "    s <- s - 1\n"
    "  ΜΕΧΡΙΣ_ΟΤΟΥ s < 0\n"
    "  ΟΣΟ s < 10 ΕΠΑΝΑΛΑΒΕ\n"
    "    s <- s + 1\n"
    "  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
    "  ΚΑΛΕΣΕ Π(s)\n"
    "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
    "\n"
    "ΔΙΑΔΙΚΑΣΙΑ Π(x)\n"
    "ΜΕΤΑΒΛΗΤΕΣ\n"
    "  ΑΚΕΡΑΙΕΣ: x\n"
    "ΑΡΧΗ\n"
    "  ΓΡΑΨΕ x\n"
    "ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n";

// Grouped as indentation from any start, refusals, spacing inside lines, which lines open or close
// blocks, and pseudo rules. A refusal returns the input untouched, including the trailing blanks
// of IfLeftOpenAtEnd. Per these cases a line with a statement after ΤΟΤΕ, or a keyword that is
// only the start of a name, is plain; ΑΡΧΗ and ΕΠΙΛΕΞΕ are plain in pseudo mode; declaration words
// indent like statements inside a block.
const IndentCase kIndentCases[] = {
    {"FlatGlossaProgram", LanguageMode::glossa, kFlatProgram, true, kFormattedProgram},
    {"AlreadyIndentedIsKept", LanguageMode::glossa, kFormattedProgram, true, kFormattedProgram},
    {"OverIndentedComesBack", LanguageMode::glossa,
     "      ΠΡΟΓΡΑΜΜΑ α\n\t\tΑΡΧΗ\n\u00A0ΓΡΑΨΕ 1\n        ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", true,
     "ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\n  ΓΡΑΨΕ 1\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ"},

    // Inconsistent nesting: silently unchanged.
    {"OneEndIfTooMany", LanguageMode::glossa,
     "ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\nΑΝ x > 1 ΤΟΤΕ\nx <- 1\nΤΕΛΟΣ_ΑΝ\nΤΕΛΟΣ_ΑΝ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", false, nullptr},
    {"IfLeftOpen", LanguageMode::glossa, "ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\n  ΑΝ x > 1 ΤΟΤΕ\nx <- 1\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", false,
     nullptr},
    {"IfLeftOpenAtEnd", LanguageMode::glossa, "ΑΝ x > 1 ΤΟΤΕ\n   x <- 1  ", false, nullptr},
    {"CloserOfAnotherKind", LanguageMode::glossa, "ΓΙΑ i ΑΠΟ 1 ΜΕΧΡΙ 3\nΤΕΛΟΣ_ΑΝ", false, nullptr},
    {"ElseWithoutIf", LanguageMode::glossa, "ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\nΑΛΛΙΩΣ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", false, nullptr},
    {"CaseOutsideSwitch", LanguageMode::glossa, "ΑΝ x ΤΟΤΕ\nΠΕΡΙΠΤΩΣΗ 1\nΤΕΛΟΣ_ΑΝ", false, nullptr},
    {"BodyOutsideUnit", LanguageMode::glossa, "ΑΡΧΗ\nΓΡΑΨΕ 1", false, nullptr},
    {"BodyInsideBlock", LanguageMode::glossa, "ΠΡΟΓΡΑΜΜΑ α\nΑΝ x ΤΟΤΕ\nΑΡΧΗ\nΤΕΛΟΣ_ΑΝ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", false,
     nullptr},
    {"UnitInsideUnit", LanguageMode::glossa, "ΠΡΟΓΡΑΜΜΑ α\nΣΥΝΑΡΤΗΣΗ β(x): ΑΚΕΡΑΙΑ\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ", false,
     nullptr},
    {"UnitLeftOpen", LanguageMode::glossa, "ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\n", false, nullptr},

    // Blanks inside lines.
    {"WriteWithLiteralAndComma", LanguageMode::glossa, "ΓΡΑΨΕ   'α   β' ,   x", true, "ΓΡΑΨΕ 'α   β', x"},
    {"CallParenthesis", LanguageMode::glossa, "Α_Τ (x)", true, "Α_Τ(x)"},
    {"CommentAfterStatement", LanguageMode::glossa, "x ← 1   !   σχόλιο   ", true, "x ← 1 !   σχόλιο"},
    {"BlankLinesKeepTheirPlace", LanguageMode::glossa, " \t \n\nx\n  \u00A0 \n", true, "\n\nx\n\n"},
    {"CrLfAndCrBecomeLf", LanguageMode::glossa, "ΑΝ x ΤΟΤΕ\r\ny <- 1\rΤΕΛΟΣ_ΑΝ\r\n", true,
     "ΑΝ x ΤΟΤΕ\n  y <- 1\nΤΕΛΟΣ_ΑΝ\n"},
    {"EmptyText", LanguageMode::glossa, "", true, ""},

    // Which lines open and close blocks.
    {"IfWithParenthesisAndItsBranches", LanguageMode::glossa,
     "ΑΝ (x > 1) ΤΟΤΕ\ny <- 1\nΑΛΛΙΩΣ_ΑΝ (x < 0) ΤΟΤΕ\ny <- 2\nΤΕΛΟΣ_ΑΝ", true,
     "ΑΝ(x > 1) ΤΟΤΕ\n  y <- 1\nΑΛΛΙΩΣ_ΑΝ(x < 0) ΤΟΤΕ\n  y <- 2\nΤΕΛΟΣ_ΑΝ"},
    // The blank before "[", "]" and "," goes too; the keyword is still read as one (a second
    // formatting found an ΑΝ without its ΤΕΛΟΣ_ΑΝ when it was not).
    {"IfWhoseKeywordMeetsABracketOrAComma", LanguageMode::glossa,
     "ΑΝ ] ΤΟΤΕ\nΤΕΛΟΣ_ΑΝ\nΑΝ , x ΤΟΤΕ\nΑΛΛΙΩΣ_ΑΝ [x] ΤΟΤΕ\nΤΕΛΟΣ_ΑΝ", true,
     "ΑΝ] ΤΟΤΕ\nΤΕΛΟΣ_ΑΝ\nΑΝ, x ΤΟΤΕ\nΑΛΛΙΩΣ_ΑΝ[x] ΤΟΤΕ\nΤΕΛΟΣ_ΑΝ"},
    // A comma gets a blank after it; the words around it are read the same before and after (a
    // second formatting found a loop left open when they were not).
    {"LoopWordsAfterACommaOpenALoop", LanguageMode::glossa, "Για,μέχρι\nx", false, nullptr},
    {"LoopWordsAfterACommaAndTheirEnd", LanguageMode::glossa, "ΓΙΑ x,ΜΕΧΡΙ y\nz <- 1\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ", true,
     "ΓΙΑ x, ΜΕΧΡΙ y\n  z <- 1\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ"},
    {"IfWhoseThenFollowsAComma", LanguageMode::glossa, "ΑΝ x,ΤΟΤΕ\ny <- 1\nΤΕΛΟΣ_ΑΝ", true,
     "ΑΝ x, ΤΟΤΕ\n  y <- 1\nΤΕΛΟΣ_ΑΝ"},
    {"BlocksWhoseKeywordMeetsAParenthesis", LanguageMode::glossa,
     "ΕΠΙΛΕΞΕ (x)\nΠΕΡΙΠΤΩΣΗ (1)\ny <- 1\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\nΓΙΑ i ΑΠΟ 1 ΜΕΧΡΙ (n)\nΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n"
     "y <- 1\nΜΕΧΡΙΣ_ΟΤΟΥ (y > 1)\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ",
     true,
     "ΕΠΙΛΕΞΕ(x)\n  ΠΕΡΙΠΤΩΣΗ(1)\n  y <- 1\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\nΓΙΑ i ΑΠΟ 1 ΜΕΧΡΙ(n)\n  ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n"
     "    y <- 1\n  ΜΕΧΡΙΣ_ΟΤΟΥ(y > 1)\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ"},
    {"IfWithCommentOpens", LanguageMode::glossa, "ΑΝ x > 1 ΤΟΤΕ ! σχόλιο ΤΕΛΟΣ_ΑΝ\ny <- 1\nΤΕΛΟΣ_ΑΝ", true,
     "ΑΝ x > 1 ΤΟΤΕ ! σχόλιο ΤΕΛΟΣ_ΑΝ\n  y <- 1\nΤΕΛΟΣ_ΑΝ"},
    {"ExclamationInLiteralIsNoComment", LanguageMode::glossa, "ΑΝ x = '!' ΤΟΤΕ\ny <- 1\nΤΕΛΟΣ_ΑΝ", true,
     "ΑΝ x = '!' ΤΟΤΕ\n  y <- 1\nΤΕΛΟΣ_ΑΝ"},
    {"IfWithStatementAfterThenIsPlain", LanguageMode::glossa, "ΑΝ x > 1 ΤΟΤΕ y <- 1\nz <- 2", true,
     "ΑΝ x > 1 ΤΟΤΕ y <- 1\nz <- 2"},
    {"KeywordPrefixOfANameIsPlain", LanguageMode::glossa, "ΑΝΤΑ <- 1 ΤΟΤΕ\nΤΕΛΟΣ_ΑΝΑ <- 2\nΑΡΧΗ_Χ <- 3", true,
     "ΑΝΤΑ <- 1 ΤΟΤΕ\nΤΕΛΟΣ_ΑΝΑ <- 2\nΑΡΧΗ_Χ <- 3"},
    {"LowerCaseAndAccentedKeywords", LanguageMode::glossa,
     "πρόγραμμα α\nαρχή\nόσο x < 1 επανάλαβε\nαν x τότε\nx <- 1\nτέλος_αν\nτέλος_επανάληψης\nτέλος_προγράμματος",
     true,
     "πρόγραμμα α\nαρχή\n  όσο x < 1 επανάλαβε\n    αν x τότε\n      x <- 1\n    τέλος_αν\n  "
     "τέλος_επανάληψης\nτέλος_προγράμματος"},
    {"DeclarationsOnlyAtUnitLevel", LanguageMode::glossa,
     "ΣΥΝΑΡΤΗΣΗ φ(x): ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ:x\nΛΟΓΙΚΕΣ\nΑΡΧΗ\nΑΝ x ΤΟΤΕ\nΣΤΑΘΕΡΕΣ\nΤΕΛΟΣ_ΑΝ\n"
     "ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ",
     true,
     "ΣΥΝΑΡΤΗΣΗ φ(x): ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ:x\n  ΛΟΓΙΚΕΣ\nΑΡΧΗ\n  ΑΝ x ΤΟΤΕ\n    ΣΤΑΘΕΡΕΣ\n  ΤΕΛΟΣ_ΑΝ\n"
     "ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ"},

    // Ψευδογλώσσα.
    {"PseudoAlgorithm", LanguageMode::pseudo,
     "Αλγόριθμος Δοκιμή\nΔεδομένα // α ,β //\nΣΤΑΘΕΡΕΣ\nΓια i από 1 μέχρι 3\nΑν i > 1 τότε\nΕμφάνισε i\n"
     "αλλιώς\nΕμφάνισε 0\nΤέλος_αν\nΤέλος_επανάληψης\nΑρχή_επανάληψης\ni ← i - 1\nΜέχρις_ότου i < 0\n"
     "Αποτελέσματα // i //\nΤέλος Δοκιμή",
     true,
     "Αλγόριθμος Δοκιμή\n  Δεδομένα // α, β //\n  ΣΤΑΘΕΡΕΣ\n  Για i από 1 μέχρι 3\n    Αν i > 1 τότε\n"
     "      Εμφάνισε i\n    αλλιώς\n      Εμφάνισε 0\n    Τέλος_αν\n  Τέλος_επανάληψης\n  Αρχή_επανάληψης\n"
     "    i ← i - 1\n  Μέχρις_ότου i < 0\n  Αποτελέσματα // i //\nΤέλος Δοκιμή"},
    {"PseudoBareEnd", LanguageMode::pseudo, "Αλγόριθμος Α\nx ← 1\nΤέλος", true, "Αλγόριθμος Α\n  x ← 1\nΤέλος"},
    {"PseudoHasNoBodyLine", LanguageMode::pseudo, "Αλγόριθμος Α\nΑΡΧΗ\nΤέλος Α", true, "Αλγόριθμος Α\n  ΑΡΧΗ\nΤέλος Α"},
    {"PseudoHasNoSwitch", LanguageMode::pseudo, "Αλγόριθμος Α\nΕΠΙΛΕΞΕ x\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\nΤέλος Α", true,
     "Αλγόριθμος Α\n  ΕΠΙΛΕΞΕ x\n  ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\nΤέλος Α"},
    {"PseudoUnitInsideUnit", LanguageMode::pseudo, "Αλγόριθμος Α\nΑλγόριθμος Β\nΤέλος Β\nΤέλος Α", false, nullptr},
    {"GlossaEndIsNotPseudoEnd", LanguageMode::glossa, "ΠΡΟΓΡΑΜΜΑ α\nΤέλος α", false, nullptr},
};

class FormatIndentTest : public ::testing::TestWithParam<IndentCase> {};

// A refused case only needs its input back byte for byte; an accepted one must also match the
// expected text and be stable on a second pass.
TEST_P(FormatIndentTest, FormatsAndIsStable) {
    const IndentCase& c = GetParam();
    const std::u16string input = u16(c.input);
    const FormatResult result = formatIndent(input, c.mode);
    ASSERT_EQ(result.ok, c.ok);
    if (!c.ok) {
        EXPECT_EQ(result.text, input);  // exactly as given, line ends included
        return;
    }
    // Compared as UTF-8 so a mismatch prints readable Greek instead of code units.
    EXPECT_EQ(utf16ToUtf8(result.text), c.expected);
    const FormatResult again = formatIndent(result.text, c.mode);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.text, result.text) << "formatting twice changed the text";
}

// The lambda names each instance after its case, e.g.
// Programs/FormatIndentTest.FormatsAndIsStable/EmptyText.
INSTANTIATE_TEST_SUITE_P(Programs, FormatIndentTest, ::testing::ValuesIn(kIndentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One line for formatSpacing, which works on a single line and knows nothing of blocks.
struct SpacingCase {
    const char* input;
    const char* expected;
};
void PrintTo(const SpacingCase& c, std::ostream* os) { *os << c.input; }


class FormatSpacingTest : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(FormatSpacingTest, TidiesBlanks) {
    EXPECT_EQ(utf16ToUtf8(formatSpacing(u16(GetParam().input))), GetParam().expected);
}

// Per these cases: blanks before "(" "[" "]" "," go; a comma gets one blank after it unless a
// comma, a closing bracket or the line end follows; other blank runs shrink to one; quoted
// literals, doubled quotes and an unclosed literal keep their insides; a "!" outside a literal
// starts a comment that gets one blank before it and is otherwise kept; leading and trailing
// blanks go.
INSTANTIATE_TEST_SUITE_P(
    Lines, FormatSpacingTest,
    ::testing::Values(SpacingCase{"ΓΡΑΨΕ   'α   β' ,   x", "ΓΡΑΨΕ 'α   β', x"}, SpacingCase{"  x  ", "x"},
                      SpacingCase{"Π [1 , 2 ] <- 3", "Π[1, 2] <- 3"}, SpacingCase{"f(a ,b)", "f(a, b)"},
                      SpacingCase{"f( a )", "f( a )"},  // only the blanks before "(" "[" "]" "," go
                      SpacingCase{"x,y,,z", "x, y,, z"}, SpacingCase{"f(a,  )", "f(a,)"},
                      SpacingCase{"Π[a,  ]", "Π[a,]"}, SpacingCase{"a ,   ", "a,"},
                      SpacingCase{"a ,  ! σχόλιο", "a, ! σχόλιο"}, SpacingCase{"x\t\u00A0= 1", "x = 1"},
                      SpacingCase{"a\u2003b", "a\u2003b"},  // other white space is not a blank here
                      SpacingCase{"!  μόνο σχόλιο \t\u00A0", "!  μόνο σχόλιο"},
                      SpacingCase{"x!σχόλιο", "x !σχόλιο"}, SpacingCase{"x ! α , β ! γ  ", "x ! α , β ! γ"},
                      SpacingCase{"ΓΡΑΨΕ \"a !  ,\" , 'b''  c'  ,d", "ΓΡΑΨΕ \"a !  ,\", 'b''  c', d"},
                      SpacingCase{"ΓΡΑΨΕ 'it''s' , \"\"\"\" ,x", "ΓΡΑΨΕ 'it''s', \"\"\"\", x"},
                      SpacingCase{"ΓΡΑΨΕ 'ανοιχτό  ,  !", "ΓΡΑΨΕ 'ανοιχτό  ,  !"},
                      SpacingCase{"  , x", ", x"}, SpacingCase{"", ""}, SpacingCase{"   ", ""}));

// The key is upper case with combining marks removed: letters lose accents and dialytika, ß
// becomes SS, and a character outside the BMP stays as its surrogate pair.
TEST(FormatterKey, FoldsCaseAndAccents) {
    EXPECT_EQ(foldFormatterKey(u"Τέλος_αν"), u"ΤΕΛΟΣ_ΑΝ");
    EXPECT_EQ(foldFormatterKey(u"Αλγόριθμος"), u"ΑΛΓΟΡΙΘΜΟΣ");
    EXPECT_EQ(foldFormatterKey(u"ΐ α\u0301 ŉ ǰ ß"), u"Ι Α ʼN J SS");
    EXPECT_EQ(foldFormatterKey(u"x\U0001D400ᾳ"), u"X\U0001D400Α");  // the iota subscript is a mark
}

// The key is folded character by character through a table; every character must come out as
// the folding of the whole text says.
TEST(FormatterKey, AgreesWithTheGeneralFoldingForEveryCharacter) {
    // Reference folding over a whole text: decompose, drop every code unit from U+0300 to U+036F,
    // then upper-case fully.
    auto general = [](std::u16string_view text) {
        std::u16string decomposed = canonicalDecomposition(text), bare;
        for (char16_t c : decomposed) {
            if (c < 0x300 || c > 0x36F) bare.push_back(c);
        }
        return toUpperCaseFull(bare);
    };
    std::u16string all;
    // Checks each BMP code unit alone, skipping lone surrogates, then the concatenation of all of
    // them with a surrogate pair after each, so the table must also agree when characters sit next
    // to pairs.
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::u16string one(1, static_cast<char16_t>(c));
        // The failing code unit is printed in hex.
        ASSERT_EQ(foldFormatterKey(one), general(one)) << std::hex << static_cast<unsigned>(c);
        all += one;
        all += u"\U0001F600";
    }
    EXPECT_EQ(foldFormatterKey(all), general(all));
}

// Six line ends in and six out: CRLF, CR and LF each count once and become LF, blank-only lines
// become empty, and the blanks before the comment shrink to one.
TEST(FormatIndent, KeepsTheNumberOfLines) {
    const std::u16string text = u"ΑΝ x ΤΟΤΕ\r\n\r\n  \ny\r  ΤΕΛΟΣ_ΑΝ  ! τέλος\n\n";
    const FormatResult result = formatIndent(text, LanguageMode::glossa);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.text, u"ΑΝ x ΤΟΤΕ\n\n\n  y\nΤΕΛΟΣ_ΑΝ ! τέλος\n\n");
}

// Only the exact name glossa selects ΓΛΩΣΣΑ; the second check shows another name falling back to
// pseudo rules.
TEST(FormatIndent, AnyOtherModeNameUsesPseudoRules) {
    EXPECT_EQ(languageModeFromName(u"glossa"), LanguageMode::glossa);
    EXPECT_EQ(languageModeFromName(u"κάτι"), LanguageMode::pseudo);
}

// Line i of each half is indented by 2*i blanks, up to 598 at the innermost level, and the
// formatter must still accept this.
TEST(FormatIndent, DeepButSaneNestingIsFormatted) {
    std::u16string text, expected;
    const int depth = 300;
    for (int i = 0; i < depth; ++i) {
        text += u"ΑΝ x ΤΟΤΕ\n";
        expected += std::u16string(2 * i, u' ') + u"ΑΝ x ΤΟΤΕ\n";
    }
    for (int i = depth - 1; i >= 0; --i) {
        text += u"ΤΕΛΟΣ_ΑΝ\n";
        expected += std::u16string(2 * i, u' ') + u"ΤΕΛΟΣ_ΑΝ\n";
    }
    const FormatResult result = formatIndent(text, LanguageMode::glossa);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.text, expected);
}

// Indentation grows with depth times lines: a file of nothing but nested openers would make a
// result thousands of times its size. Such a text is left alone instead.
TEST(FormatIndent, AbsurdNestingIsLeftAloneInsteadOfExploding) {
    // 60000 openers and 60000 closers are about 1.1 million code units, while the indentation
    // alone would be 2 * 2 * (0 + 1 + ... + 59999), about 7.2 billion blanks; the formatter must
    // refuse and return the input.
    std::u16string text;
    const int depth = 60000;
    for (int i = 0; i < depth; ++i) text += u"ΑΝ x ΤΟΤΕ\n";
    for (int i = 0; i < depth; ++i) text += u"ΤΕΛΟΣ_ΑΝ\n";
    const FormatResult result = formatIndent(text, LanguageMode::glossa);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, text);
}

}  // namespace

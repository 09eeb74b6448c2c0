/*
 * Checks the lexer's keyword handling. The fixed ΓΛΩΣΣΑ table must match each keyword in upper and
 * lower case, but only as a whole word. Token kinds must report their names and how one kind
 * counts as another. A KeywordTableExtension changes the table used by every Lexer for its own
 * scope and must put back exactly what it replaced, even when the scope is left by an exception.
 * The later tests compare against the table's size and original kinds. Lookups fold case and
 * accents, and the last test compares the lexer's allocation-free name folding with the engine's
 * full folding over every pair of name characters.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/folding.h"
#include "core/text.h"
#include "lexer/keywords.h"
#include "lexer/lexer.h"
#include "lexer/name_chars.h"

using namespace kuv;

namespace {

// Lexes only the first token, so the result reflects the keyword table in effect at the moment of
// the call, extensions included.
TokenKind firstKind(std::u16string text, bool mathematicalSymbols = false) {
    Lexer lexer(std::move(text), mathematicalSymbols);
    return lexer.getNextToken().kind;
}

struct KeywordCase {
    const char* word;
    TokenKind kind;
};

// The ΓΛΩΣΣΑ keywords as written in the language's definition.
const KeywordCase kKeywords[] = {
    {"ΠΡΟΓΡΑΜΜΑ", TokenKind::ProgramToken},
    {"ΜΕΤΑΒΛΗΤΕΣ", TokenKind::VariableToken},
    {"ΑΡΧΗ", TokenKind::BeginToken},
    {"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", TokenKind::ProgramEndToken},
    {"DIV", TokenKind::IntegerDivisionToken},
    {"ΑΚΕΡΑΙΕΣ", TokenKind::IntegerToken},
    {"ΠΡΑΓΜΑΤΙΚΕΣ", TokenKind::RealToken},
    {"ΔΙΑΔΙΚΑΣΙΑ", TokenKind::ProcedureToken},
    {"ΑΛΗΘΗΣ", TokenKind::TrueToken},
    {"ΨΕΥΔΗΣ", TokenKind::FalseToken},
    {"ΛΟΓΙΚΕΣ", TokenKind::BooleanToken},
    {"ΑΝ", TokenKind::IfToken},
    {"ΤΟΤΕ", TokenKind::ThenToken},
    {"ΑΛΛΙΩΣ", TokenKind::ElseToken},
    {"ΧΑΡΑΚΤΗΡΕΣ", TokenKind::StringToken},
    {"ΚΑΙ", TokenKind::AndToken},
    {"Η", TokenKind::OrToken},
    {"ΟΧΙ", TokenKind::NotToken},
    {"ΓΙΑ", TokenKind::ForToken},
    {"TO", TokenKind::ToToken},
    {"ΑΠΟ", TokenKind::FromToken},
    {"ΜΕΧΡΙ", TokenKind::ToToken},
    {"ΕΠΑΝΑΛΑΒΕ", TokenKind::FromToken},
    {"ΟΣΟ", TokenKind::WhileToken},
    {"ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ", TokenKind::RepeatToken},
    {"ΜΕΧΡΙΣ_ΟΤΟΥ", TokenKind::UntilToken},
    {"ΣΥΝΑΡΤΗΣΗ", TokenKind::FunctionToken},
    {"ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ", TokenKind::LoopEndToken},
    {"ΜΕ_ΒΗΜΑ", TokenKind::WithStepToken},
    {"ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ", TokenKind::FunctionEndToken},
    {"ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ", TokenKind::ProcedureEndToken},
    {"ΚΑΛΕΣΕ", TokenKind::CallToken},
    {"ΔΙΑΒΑΣΕ", TokenKind::ReadToken},
    {"ΓΡΑΨΕ", TokenKind::WriteToken},
    {"ΑΛΛΙΩΣ_ΑΝ", TokenKind::ElseIfToken},
    {"ΤΕΛΟΣ_ΑΝ", TokenKind::EndIfToken},
    {"ΑΚΕΡΑΙΑ", TokenKind::IntegerSingularToken},
    {"ΠΡΑΓΜΑΤΙΚΗ", TokenKind::RealSingularToken},
    {"ΛΟΓΙΚΗ", TokenKind::BooleanSingularToken},
    {"ΧΑΡΑΚΤΗΡΑΣ", TokenKind::StringSingularToken},
    {"ΕΠΙΛΕΞΕ", TokenKind::SelectToken},
    {"ΠΕΡΙΠΤΩΣΗ", TokenKind::CaseToken},
    {"ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ", TokenKind::SelectEndToken},
    {"MOD", TokenKind::ModToken},
    {"ΣΤΑΘΕΡΕΣ", TokenKind::ConstantToken},
};

// Lower case of the letters the keywords use (σ/ς chosen as a writer would).
std::u16string lowerCase(std::u16string_view word) {
    std::u16string out;
    // Latin capitals and the Greek capitals U+0391–U+03A9 both have their small forms 0x20 above.
    // Σ lies inside that Greek range, so it is tested first. Otherwise it would always become σ,
    // never the final ς that ΤΕΛΟΣ_ΑΝ needs to give τελος_αν.
    for (size_t i = 0; i < word.size(); ++i) {
        char16_t c = word[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
        else if (c == u'Σ') c = (i + 1 == word.size() || word[i + 1] == u'_') ? u'ς' : u'σ';
        else if (c >= 0x0391 && c <= 0x03A9) c = static_cast<char16_t>(c + 0x20);
        out += c;
    }
    return out;
}

// Equal sizes show that the table holds nothing beyond this list. Each word must map to its kind
// and lex as that kind in upper and lower case. With a trailing x it must lex as a plain name, so
// keywords match only as whole words.
TEST(KeywordTable, HoldsTheKeywordsInEveryCase) {
    EXPECT_EQ(reservedKeywords().size(), std::size(kKeywords));
    for (const auto& [word, kind] : kKeywords) {
        SCOPED_TRACE(word);
        const std::u16string upper = u16(word);
        EXPECT_EQ(reservedKeywords().get(upper), kind);
        EXPECT_EQ(firstKind(upper), kind);
        EXPECT_EQ(firstKind(lowerCase(upper)), kind);
        EXPECT_EQ(firstKind(upper + u"x"), TokenKind::IdToken);
    }
}

// isKindOf(a, b) asks whether a counts as b. The pseudo-language kinds count as their ΓΛΩΣΣΑ
// counterparts but not the reverse. DoToken is reported under the name FromToken, and FromToken
// counts as DoToken.
TEST(TokenKinds, NamesAndDerivation) {
    EXPECT_EQ(kindName(TokenKind::IfToken), u"IfToken");
    EXPECT_EQ(kindName(TokenKind::StringConstantToken), u"StringConstantToken");
    EXPECT_EQ(kindName(TokenKind::DoToken), u"FromToken");
    EXPECT_EQ(kindName(TokenKind::ResultsToken), u"ResultsToken");
    EXPECT_TRUE(isKindOf(TokenKind::AlgorithmToken, TokenKind::ProgramToken));
    EXPECT_TRUE(isKindOf(TokenKind::EndAlgorithmToken, TokenKind::ProgramEndToken));
    EXPECT_FALSE(isKindOf(TokenKind::ProgramToken, TokenKind::AlgorithmToken));
    EXPECT_FALSE(isKindOf(TokenKind::SwapToken, TokenKind::ProgramToken));
    EXPECT_TRUE(isKindOf(TokenKind::FromToken, TokenKind::DoToken));
}

// The pseudo-language parser's words.
#define PSEUDO_WORDS                                                                                   \
    {u"Δεδομένα", TokenKind::DataToken}, {u"Αποτελέσματα", TokenKind::ResultsToken},                   \
        {u"Αλγόριθμος", TokenKind::AlgorithmToken}, {u"Τέλος", TokenKind::EndAlgorithmToken},          \
        {u"Αντιμετάθεσε", TokenKind::SwapToken}, {u"Εμφάνισε", TokenKind::WriteToken},                 \
        {u"Εκτύπωσε", TokenKind::WriteToken}

// While words is alive, lookups ignore case and accents (ΑΛΓΟΡΙΘΜΟΣ, τελος), and the longer
// keyword ΤΕΛΟΣ_ΑΝ still wins over its prefix Τέλος. After the scope closes, both the size and
// each word's old meaning must be back.
TEST(KeywordTableExtension, AddsWordsForItsLifetime) {
    const size_t before = reservedKeywords().size();
    {
        KeywordTableExtension words({PSEUDO_WORDS});
        EXPECT_EQ(firstKind(u"ΑΛΓΟΡΙΘΜΟΣ"), TokenKind::AlgorithmToken);
        EXPECT_EQ(firstKind(u"τελος"), TokenKind::EndAlgorithmToken);
        EXPECT_EQ(firstKind(u"ΕΜΦΑΝΙΣΕ"), TokenKind::WriteToken);
        EXPECT_EQ(firstKind(u"ΤΕΛΟΣ_ΑΝ"), TokenKind::EndIfToken);  // longer words still whole runs
        Lexer lexer(u"Τέλος x");
        // Τέλος lexes as EndAlgorithmToken here, and is() accepts that token as ProgramEndToken.
        EXPECT_TRUE(lexer.getNextToken().is(TokenKind::ProgramEndToken));
    }
    EXPECT_EQ(reservedKeywords().size(), before);
    EXPECT_EQ(firstKind(u"Αλγόριθμος"), TokenKind::IdToken);
    EXPECT_EQ(firstKind(u"Τέλος"), TokenKind::IdToken);
    EXPECT_EQ(firstKind(u"Εμφάνισε"), TokenKind::IdToken);
}

// The extension lives inside the try block, so the exception unwinds it. Only its destructor can
// restore the table before the checks below.
TEST(KeywordTableExtension, RestoresAfterAFailedParse) {
    const size_t before = reservedKeywords().size();
    try {
        KeywordTableExtension words({PSEUDO_WORDS});
        // The first token is Αλγόριθμος. The second is a string constant that reaches the line's
        // end without a closing quote, which throws.
        Lexer lexer(u"Αλγόριθμος 'χωρίς τέλος\n", true);
        lexer.getNextToken();
        lexer.getNextToken();
        FAIL() << "no error";
    } catch (const KUVError& e) {
        EXPECT_EQ(e.message, u"Η σταθερά χαρακτήρων δεν τελειώνει");
    }
    EXPECT_EQ(reservedKeywords().size(), before);
    EXPECT_EQ(firstKind(u"Δεδομένα"), TokenKind::IdToken);
}

// One extension gives two spellings of the same word. The later entry wins (DataToken), but
// closing the scope must restore the original WriteToken, not the first entry's value. Νέα was not
// a keyword before, so it must disappear. The inner extension nests and hands back the outer one's
// DataToken.
TEST(KeywordTableExtension, GivesReplacedWordsTheirClassBack) {
    {
        // Two spellings of one word: the table must come back to the state before the first.
        KeywordTableExtension words({{u"Γράψε", TokenKind::SwapToken}, {u"ΓΡΑΨΕ", TokenKind::DataToken},
                                     {u"Νέα", TokenKind::SwapToken}, {u"νεα", TokenKind::DataToken}});
        EXPECT_EQ(firstKind(u"γραψε"), TokenKind::DataToken);
        EXPECT_EQ(firstKind(u"ΝΕΑ"), TokenKind::DataToken);
        {
            KeywordTableExtension inner({{u"γράψε", TokenKind::ResultsToken}});
            EXPECT_EQ(firstKind(u"ΓΡΑΨΕ"), TokenKind::ResultsToken);
        }
        EXPECT_EQ(firstKind(u"ΓΡΑΨΕ"), TokenKind::DataToken);
    }
    EXPECT_EQ(firstKind(u"ΓΡΑΨΕ"), TokenKind::WriteToken);
    EXPECT_EQ(firstKind(u"Νέα"), TokenKind::IdToken);
    EXPECT_EQ(reservedKeywords().size(), std::size(kKeywords));
}

// A table of its own, apart from the shared one. Setting a word that differs only in case or
// accent replaces the entry instead of adding one, and erase reports whether anything was removed.
TEST(KeywordTable, SetGetErase) {
    KeywordTable table{{u"Αν", TokenKind::IfToken}};
    EXPECT_EQ(table.get(u"ΆΝ"), TokenKind::IfToken);
    table.set(u"αν", TokenKind::ThenToken);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.get(u"ΑΝ"), TokenKind::ThenToken);
    EXPECT_FALSE(table.erase(u"ΑΝΝ"));
    EXPECT_TRUE(table.erase(u"Άν"));
    EXPECT_FALSE(table.has(u"ΑΝ"));
    EXPECT_EQ(table.size(), 0u);
}

// The lexer folds names without allocating; the result must be the engine's name folding for
// every character a name may hold, alone and beside any other.
TEST(NameFolding, FastFoldAgreesWithTheFullFold) {
    // The alphabet is every code unit isNamePart accepts, except the two combining marks, which
    // cannot stand alone.
    std::u16string alphabet;
    for (char32_t c = 0; c < 0x10000; ++c) {
        const auto u = static_cast<char16_t>(c);
        if (namechars::isNamePart(u) && u != namechars::kCombiningAcute && u != namechars::kCombiningDiaeresis)
            alphabet += u;
    }
    // The expected count fixes the size of that set, so a change to isNamePart fails here before
    // the pair loop runs.
    ASSERT_EQ(alphabet.size(), 26u * 2 + 1 + 10 + 25 + 25 + 7 + 2 + 2 + 7 + 2);  // U+03A2 is in Α–Ω
    char16_t out[2];
    for (char16_t a : alphabet) {
        for (char16_t b : alphabet) {
            const std::u16string pair{a, b};
            // Each pair of alphabet letters must fold into the two-unit buffer and equal the full
            // fold, which covers each letter alone and beside every other.
            ASSERT_TRUE(foldNameFast(pair, out));
            ASSERT_EQ(std::u16string_view(out, 2), toUpperCaseNormalizedGreek(pair)) << utf16ToUtf8(pair);
        }
    }
    // Input that does not fit one folded unit per character, such as a letter with two marks or a
    // lone mark, makes foldNameFast return false.
    EXPECT_FALSE(foldNameFast(u"ι\u0308\u0301", out));
    EXPECT_FALSE(foldNameFast(u"\u0301", out));
}

}  // namespace

// Generated programs: whatever the blanks, spellings and parentheses, a well-nested program
// formats, keeps its lines and everything but blanks, and a second formatting changes nothing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text.h"
#include "text/formatter.h"

using namespace kuv;

namespace {

// Writes random but well-nested programs: each block it opens gets its body and its closer before
// the call returns, so formatIndent is expected to accept all of its output.
class ProgramGenerator {
public:
    // All randomness comes from the std::mt19937 seeded here, so one seed reproduces the same
    // program for the same mode, and the test prints that input on failure.
    ProgramGenerator(unsigned seed, LanguageMode mode) : random_(seed), mode_(mode) {}

    std::string program() {
        // Cleared first, so a second call on the same generator starts a new program instead of
        // appending to the last one.
        out_.clear();
        line(mode_ == LanguageMode::glossa ? pick({"ΠΡΟΓΡΑΜΜΑ", "πρόγραμμα"}) + " Α" : pick({"Αλγόριθμος", "ΑΛΓΟΡΙΘΜΟΣ"}) + " Α");
        // Only ΓΛΩΣΣΑ gets a declaration section and a body opener; pseudo programs go straight
        // from the header to the statements.
        if (mode_ == LanguageMode::glossa) {
            line("ΜΕΤΑΒΛΗΤΕΣ");
            line(pick({"ΑΚΕΡΑΙΕΣ:", "ακέραιες :", "ΑΚΕΡΑΙΕΣ"}) + blank() + "x" + blank() + "," + blank() + "y");
            line(pick({"ΑΡΧΗ", "αρχή", "Αρχή"}));
        }
        statements(0);
        line(mode_ == LanguageMode::glossa ? pick({"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", "τέλος_προγράμματος"}) : pick({"Τέλος Α", "ΤΕΛΟΣ"}));
        return out_;
    }

private:
    // Draws one number and reduces it modulo the option count; an empty option list would divide
    // by zero.
    std::string pick(std::vector<std::string> options) { return options[random_() % options.size()]; }
    // The elements of a braced list are evaluated left to right, so the blank() draws inside one
    // cat call happen in a fixed order.
    static std::string cat(std::initializer_list<std::string> parts) {
        std::string out;
        for (const std::string& part : parts) out += part;
        return out;
    }
    // True for about inTen draws out of ten: chance(5) is one half, chance(3) three tenths,
    // chance(1) one tenth.
    bool chance(unsigned inTen) { return random_() % 10 < inTen; }

    // Blank runs use only space, tab and U+00A0, the same three characters withoutBlanks strips;
    // the empty choice lets neighbouring tokens touch.
    std::string blank() { return pick({"", " ", "  ", "\t", " \u00A0 "}); }
    // Never empty, because it separates words that would otherwise merge, such as a keyword and
    // the x after it.
    std::string sep() { return pick({" ", "   ", "\t", " \t "}); }
    // Between a keyword and its condition: a blank, or a parenthesis with or without one.
    std::string condition() {
        // Either "x > 1" after a separator or "(x > 1)" after an optional blank, so a keyword
        // sometimes touches a parenthesis directly.
        return chance(5) ? sep() + "x" + blank() + ">" + blank() + "1" : blank() + "(x > 1)";
    }
    // About three lines in ten get a trailing comment whose text holds a closer keyword, a comma
    // or a parenthesis, none of which may count as code once it follows "!".
    std::string comment() { return chance(3) ? blank() + pick({"! σχόλιο  ", "!ΤΕΛΟΣ_ΑΝ", "!  , (  "}) : ""; }

    void line(const std::string& text) {
        // Line ends are LF two times in three and CRLF otherwise; about one line in ten is
        // followed by an extra line holding only blanks.
        out_ += blank() + text + comment() + blank() + pick({"\n", "\n", "\r\n"});
        if (chance(1)) out_ += blank() + "\n";
    }

    void statements(int depth) {
        // One to three draws per block; a draw of 4 in pseudo mode writes nothing, so a body can
        // end up empty.
        const int count = 1 + static_cast<int>(random_() % 3);
        for (int i = 0; i < count; ++i) {
            // Past depth 4 only write statements are drawn, which bounds the nesting; kind 5 falls
            // through to the default assignment.
            const unsigned kind = depth > 4 ? 0 : random_() % 6;
            switch (kind) {
                case 0:
                    line(pick({"ΓΡΑΨΕ", "γράψε", "Α_Τ"}) + blank() + pick({"'α  , β'", "\"x ! y\"", "'it''s'", "(x)"}) +
                         blank() + "," + blank() + pick({"x", "Π [1 , 2]", "f (x ,y)"}));
                    break;
                case 1:
                    line(pick({"ΑΝ", "αν", "Αν"}) + condition() + sep() + pick({"ΤΟΤΕ", "τότε"}));
                    statements(depth + 1);
                    // Else-if and else are each added half the time, and else-if always comes
                    // before else.
                    if (chance(5)) {
                        line(pick({"ΑΛΛΙΩΣ_ΑΝ", "αλλιώς_αν"}) + condition() + sep() + "ΤΟΤΕ");
                        statements(depth + 1);
                    }
                    if (chance(5)) {
                        line(pick({"ΑΛΛΙΩΣ", "αλλιώς"}));
                        statements(depth + 1);
                    }
                    line(pick({"ΤΕΛΟΣ_ΑΝ", "Τέλος_αν"}));
                    break;
                case 2:
                    // A counted loop or a while loop, both closed by the same end-of-loop keyword.
                    if (chance(5)) line(pick({"ΓΙΑ", "για"}) + sep() + "i" + sep() + "ΑΠΟ 1" + sep() + pick({"ΜΕΧΡΙ", "μέχρι"}) + condition());
                    else line(pick({"ΟΣΟ", "όσο"}) + condition() + sep() + pick({"ΕΠΑΝΑΛΑΒΕ", "επανάλαβε"}));
                    statements(depth + 1);
                    line(pick({"ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ", "τέλος_επανάληψης"}));
                    break;
                case 3:
                    line(pick({"ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ", "αρχή_επανάληψης"}));
                    statements(depth + 1);
                    // The repeat block has no separate closer: the until line both ends it and
                    // carries the condition.
                    line(pick({"ΜΕΧΡΙΣ_ΟΤΟΥ", "μέχρις_ότου"}) + condition());
                    break;
                case 4:
                    // Switch blocks are only written in ΓΛΩΣΣΑ, so pseudo programs skip this kind.
                    if (mode_ != LanguageMode::glossa) break;
                    line(pick({"ΕΠΙΛΕΞΕ", "επίλεξε"}) + condition());
                    for (int k = 0; k < 2; ++k) {
                        line(pick({"ΠΕΡΙΠΤΩΣΗ", "περίπτωση"}) + pick({" 1", "(1)", " 1 , 2", " ΑΛΛΙΩΣ"}));
                        statements(depth + 1);
                    }
                    line(pick({"ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ", "τέλος_επιλογών"}));
                    break;
                default:
                    line(cat({"x", blank(), "<-", blank(), "x", blank(), "+", blank(), "1"}));
            }
        }
    }

    std::mt19937 random_;
    LanguageMode mode_;
    std::string out_;
};

// Splits on LF, CR or CRLF, the pair counting once; the result always has at least one element and
// a trailing line end adds a final empty one, e.g. "a\r\nb\n" gives {"a", "b", ""}.
std::vector<std::u16string> linesOf(const std::u16string& text) {
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        if (text[i] == u'\n' || text[i] == u'\r') lines.emplace_back();
        else lines.back().push_back(text[i]);
    }
    return lines;
}

std::u16string withoutBlanks(const std::u16string& line) {
    std::u16string out;
    for (char16_t c : line) {
        if (c != u' ' && c != u'\t' && c != u'\u00A0') out.push_back(c);
    }
    return out;
}

// For both modes and seeds 1 to 400, formatting must succeed, keep the line count, change each
// line only in its blanks, leave no trailing space or tab, and give the same text when run again.
TEST(FormatterProperties, GeneratedProgramsFormatStablyAndKeepTheirText) {
    for (LanguageMode mode : {LanguageMode::glossa, LanguageMode::pseudo}) {
        for (unsigned seed = 1; seed <= 400; ++seed) {
            const std::u16string input = utf8ToUtf16(ProgramGenerator(seed, mode).program());
            const FormatResult once = formatIndent(input, mode);
            ASSERT_TRUE(once.ok) << utf16ToUtf8(input);
            const std::vector<std::u16string> before = linesOf(input), after = linesOf(once.text);
            // Both texts are split by the same rule, so CRLF turned into LF leaves the count
            // unchanged.
            ASSERT_EQ(before.size(), after.size());
            for (size_t i = 0; i < before.size(); ++i) {
                // Comparing with blanks stripped shows that only indentation and spacing moved,
                // never code or comment text.
                ASSERT_EQ(withoutBlanks(before[i]), withoutBlanks(after[i])) << "line " << i;
                ASSERT_TRUE(after[i].empty() || (after[i].back() != u' ' && after[i].back() != u'\t'));
            }
            const FormatResult twice = formatIndent(once.text, mode);
            ASSERT_TRUE(twice.ok);
            ASSERT_EQ(twice.text, once.text) << utf16ToUtf8(input);
        }
    }
}

}  // namespace

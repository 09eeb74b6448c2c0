// Hints beside error messages: each slip, run through the whole pipeline, keeps its message and
// line exactly and gets its hint; look-alike programs that are not slips get none.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/folding.h"
#include "core/text.h"
#include "../debugger/protocol_support.h"
#include "debugger/session.h"
#include "debugger/wire.h"
#include "hint/hint.h"
#include "run/execute.h"

using namespace kuv;

namespace {

// What one failed run reports: the error message, the line as a user sees it, and the hint that
// arrived before the error, which is empty when none did. A default-constructed Failure has line
// -1 and empty strings. failureOf returns one when no error came, so every field comparison on it
// then fails as well.
struct Failure {
    std::u16string message;
    int line = -1;  // one-based, as shown; 0 without a position
    std::u16string hint;
};

// The worker session's side of a run, as every host sees it: the error's message, line and hint.
class Recorder final : public Transport {
public:
    // Lines handed out front first, one for each input request the session makes.
    std::deque<std::string> inputs;
    // Set by error(). It stays empty if the program ends without an error, and failureOf reports
    // that case as a broken test.
    std::optional<Failure> failure;

    // These callbacks carry output, pauses and completion, which these tests do not check, so they
    // do nothing.
    void write(const std::u16string&, std::optional<bool>, std::u16string_view) override {}
    void read(std::u16string_view, int, const std::u16string*) override {}
    void paused(int, int, bool, const Snapshot&) override {}
    void condition(int, bool) override {}
    void done() override {}
    // The hint is only stored here. error() copies it into the Failure, so a case gets its hint
    // only if the session sends it before the error.
    void hint(const std::u16string& text) override { hint_ = text; }
    void error(const std::u16string& message, std::optional<int> line, std::optional<int>) override {
        failure = Failure{message, line && *line >= 0 ? *line + 1 : 0, hint_};
    }
    IncomingMessage nextMessage() override {
        // Once the queue is empty, each further request gets an empty string, so a read beyond the
        // given inputs still returns at once.
        std::u16string value = u16(inputs.empty() ? "" : inputs.front());
        if (!inputs.empty()) inputs.pop_front();
        return InputMessage{std::move(value)};
    }

private:
    std::u16string hint_;
};

// Builds the session's run request from the code and the mode only; every other RunMessage field
// keeps its default.
RunMessage runOf(std::u16string code, LanguageMode mode) {
    RunMessage message;
    message.code = std::move(code);
    message.mode = mode;
    return message;
}

// Runs the program (inputs answer ΔΙΑΒΑΣΕ in order) and returns its error.
Failure failureOf(const std::string& source, LanguageMode mode, std::deque<std::string> inputs = {}) {
    Recorder transport;
    transport.inputs = std::move(inputs);
    // Each call builds a fresh Recorder and session, so neither a hint nor an error can carry over
    // from another case.
    WorkerSession session(transport, SessionConfig{false, false});
    // The Recorder is read right after run() returns, so the whole run, including any hint and
    // error, has to be delivered during this call.
    session.run(runOf(u16(source), mode));
    // A program that ran to its end means the case itself is wrong. It is reported here, and the
    // empty Failure also makes the field checks fail.
    if (!transport.failure) {
        ADD_FAILURE() << "the program ran without an error";
        return {};
    }
    return *transport.failure;
}

// A ΓΛΩΣΣΑ program around the given declarations and statements.
std::string program(const std::string& declarations, const std::string& body, const std::string& after = "") {
    return "ΠΡΟΓΡΑΜΜΑ Δοκιμή\nΜΕΤΑΒΛΗΤΕΣ\n" + declarations + "\nΑΡΧΗ\n" + body + "\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n" + after;
}

// One row of the table: the program, its mode and queued inputs, and the exact message, line and
// hint the run must produce. name also becomes the test's name, so it must be unique and made only
// of letters, digits and underscores.
struct SlipCase {
    const char* name;
    LanguageMode mode;
    std::string source;
    std::deque<std::string> inputs;
    const char* message;  // exactly as without hints
    int line;             // one-based; 0 without a position
    const char* hint;     // "" for none
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const SlipCase& c, std::ostream* os) { *os << c.name; }

class SlipTest : public ::testing::TestWithParam<SlipCase> {};

// The three fields are checked separately, so a failure shows whether the message, the line or the
// hint changed. Texts are compared as UTF-8, so a mismatch prints readable Greek.
TEST_P(SlipTest, KeepsTheMessageAndAddsTheHint) {
    const SlipCase& c = GetParam();
    const Failure f = failureOf(c.source, c.mode, c.inputs);
    EXPECT_EQ(utf16ToUtf8(f.message), c.message);
    EXPECT_EQ(f.line, c.line);
    EXPECT_EQ(utf16ToUtf8(f.hint), c.hint);
}

// Short aliases keep each row compact: G runs ΓΛΩΣΣΑ and P runs the pseudo-language.
const auto G = LanguageMode::glossa;
const auto P = LanguageMode::pseudo;

INSTANTIATE_TEST_SUITE_P(
    Slips, SlipTest,
    ::testing::Values(
        // A decimal comma, whatever message it leads to.
        SlipCase{"comma_in_assignment", G, program("  ΠΡΑΓΜΑΤΙΚΕΣ: ΔΕΜΑ, Φ", "  ΔΕΜΑ <- 2\n  Φ <- 0,5*ΔΕΜΑ"), {},
                 "Περίμενα ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ στο τέλος του προγράμματος", 6,
                 "Ο δεκαδικός αριθμός γράφεται με τελεία, όχι με κόμμα: «0.5»."},
        SlipCase{"comma_as_the_page_formats_it", G, program("  ΠΡΑΓΜΑΤΙΚΕΣ: ΔΕΜΑ, Φ", "  ΔΕΜΑ <- 2\n  Φ <- 0, 5 * ΔΕΜΑ"), {},
                 "Περίμενα ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ στο τέλος του προγράμματος", 6,
                 "Ο δεκαδικός αριθμός γράφεται με τελεία, όχι με κόμμα: «0.5»."},
        SlipCase{"comma_in_condition", G, program("  ΠΡΑΓΜΑΤΙΚΕΣ: Χ", "  Χ <- 1\n  ΑΝ Χ > 0,5 ΤΟΤΕ\n    Χ <- 0\n  ΤΕΛΟΣ_ΑΝ"),
                 {}, "Περίμενα ΤΟΤΕ μετά από συνθήκη επιλογής", 6,
                 "Ο δεκαδικός αριθμός γράφεται με τελεία, όχι με κόμμα: «0.5»."},
        SlipCase{"comma_in_constant", G,
                 "ΠΡΟΓΡΑΜΜΑ Κ\nΣΤΑΘΕΡΕΣ\n  ΠΙ = 3,14\nΑΡΧΗ\n  ΓΡΑΨΕ ΠΙ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n", {},
                 "Περίμενα νέα γραμμή μετά τη δήλωση σταθεράς", 3,
                 "Ο δεκαδικός αριθμός γράφεται με τελεία, όχι με κόμμα: «3.14»."},
        SlipCase{"comma_in_call", G, program("  ΠΡΑΓΜΑΤΙΚΕΣ: Χ", "  Χ <- Α_Τ(2,5)"), {},
                 "Περίμενα 1 παράμετρο συνάρτησης αλλά έλαβα 2", 5,
                 "Ο δεκαδικός αριθμός γράφεται με τελεία, όχι με κόμμα: «2.5»."},
        SlipCase{"comma_in_pseudo", P, "Αλγόριθμος Α\nχ ← 0,5 * 4\nΤέλος Α\n", {}, "Περίμενα Τέλος.",
                 2, "Ο δεκαδικός αριθμός γράφεται με τελεία, όχι με κόμμα: «0.5»."},
        SlipCase{"array_indexes_are_no_decimal", G, program("  ΑΚΕΡΑΙΕΣ: Π[3, 3]", "  Π[1,2] <- 1 + ΑΛΗΘΗΣ"), {},
                 "Περίμενα οι τελεστέοι να είναι του ίδιου τύπου, αλλά έλαβα μη συμβατούς τύπους Ακέραια και Λογική", 5, ""},

        // Latin letters that look Greek.
        SlipCase{"latin_keyword", G, program("  ΑΚΕΡΑΙΕΣ: Α", "  Α <- 1\n  ΑΝ Α > 0 TOTE\n    Α <- 2\n  ΤΕΛΟΣ_ΑΝ"), {},
                 "Περίμενα ΤΟΤΕ μετά από συνθήκη επιλογής", 6,
                 "Στο «TOTE» τα «T», «O», «E» είναι λατινικά γράμματα, όχι ελληνικά."},
        SlipCase{"latin_letter_beside_greek_name", G, program("  ΑΚΕΡΑΙΕΣ: Α, Β", "  B <- 2"), {},
                 "Η μεταβλητή B χρησιμοποιήθηκε χωρίς πρώτα να έχει οριστεί", 5,
                 "Στο «B» το «B» είναι λατινικό γράμμα, όχι ελληνικό."},
        SlipCase{"latin_and_greek_mixed", G, program("  ΠΡΑΓΜΑΤΙΚΕΣ: ΜΟ", "  ΜΟ <- 1\n  ΓΡΑΨΕ MΟ"), {},
                 "Η μεταβλητή MΟ χρησιμοποιήθηκε χωρίς πρώτα να έχει οριστεί", 6,
                 "Στο «MΟ» το «M» είναι λατινικό γράμμα, όχι ελληνικό."},
        SlipCase{"latin_keyboard_layout", G, program("  ΑΚΕΡΑΙΕΣ: Α", "  Α <- 1\n  GRACE Α"), {}, "Μη έγκυρη εντολή", 6,
                 "Στο «GRACE» τα «G», «R», «A», «C», «E» είναι λατινικά γράμματα, όχι ελληνικά."},
        SlipCase{"latin_name_of_its_own", G, program("  ΑΚΕΡΑΙΕΣ: Α", "  SUM <- 1"), {},
                 "Η μεταβλητή SUM χρησιμοποιήθηκε χωρίς πρώτα να έχει οριστεί", 5, ""},

        // A blank where the keyword has its underscore.
        SlipCase{"end_if_with_blank", G, program("  ΑΚΕΡΑΙΕΣ: Α", "  Α <- 1\n  ΑΝ Α > 0 ΤΟΤΕ\n    Α <- 2\n  ΤΕΛΟΣ ΑΝ"), {},
                 "Μη έγκυρη εντολή", 8, "Γράψε «ΤΕΛΟΣ_ΑΝ», με κάτω παύλα στη θέση του κενού."},
        SlipCase{"until_with_blank", G, program("  ΑΚΕΡΑΙΕΣ: Α", "  Α <- 1\n  ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n    Α <- Α + 1\n  ΜΕΧΡΙΣ ΟΤΟΥ Α > 3"),
                 {}, "Μη έγκυρη εντολή", 8, "Γράψε «ΜΕΧΡΙΣ_ΟΤΟΥ», με κάτω παύλα στη θέση του κενού."},
        SlipCase{"step_with_blank", G, program("  ΑΚΕΡΑΙΕΣ: ι", "  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 9 ΜΕ ΒΗΜΑ 2\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ"), {},
                 "Περίμενα νέα γραμμή μετά από κεφάλι επανάληψης", 5,
                 "Γράψε «ΜΕ_ΒΗΜΑ», με κάτω παύλα στη θέση του κενού."},
        SlipCase{"loop_end_with_blank", G, program("  ΑΚΕΡΑΙΕΣ: ι", "  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 9\n  Τέλος Επανάληψης"), {},
                 "Μη έγκυρη εντολή", 6, "Γράψε «Τέλος_Επανάληψης», με κάτω παύλα στη θέση του κενού."},
        SlipCase{"else_if_with_blank", G,
                 program("  ΑΚΕΡΑΙΕΣ: Α", "  Α <- 1\n  ΑΝ Α > 0 ΤΟΤΕ\n    Α <- 2\n  ΑΛΛΙΩΣ ΑΝ Α < 0 ΤΟΤΕ\n    Α <- 3\n  ΤΕΛΟΣ_ΑΝ"),
                 {}, "Περίμενα νέα γραμμή μετά από ΑΛΛΙΩΣ", 8, "Γράψε «ΑΛΛΙΩΣ_ΑΝ», με κάτω παύλα στη θέση του κενού."},
        SlipCase{"pseudo_end_if_with_blank", P, "Αλγόριθμος Α\nχ ← 1\nΑν χ > 0 τότε\n  χ ← 2\nΤέλος αν\nΤέλος Α\n", {},
                 "Περίμενα Τέλος_αν.", 5, "Γράψε «Τέλος_αν», με κάτω παύλα στη θέση του κενού."},

        // A declared name one or two letters away.
        SlipCase{"near_variable", G, program("  ΑΚΕΡΑΙΕΣ: Άθροισμα", "  Άθροισμα <- 0\n  Αθροισα <- Άθροισμα + 1"), {},
                 "Η μεταβλητή Αθροισα χρησιμοποιήθηκε χωρίς πρώτα να έχει οριστεί", 6, "Μήπως εννοείς «Άθροισμα»;"},
        SlipCase{"near_variable_swapped_letters", G, program("  ΑΚΕΡΑΙΕΣ: Πλήθος", "  Πλήθος <- 0\n  ΓΡΑΨΕ Πλθήος"), {},
                 "Η μεταβλητή Πλθήος χρησιμοποιήθηκε χωρίς πρώτα να έχει οριστεί", 6, "Μήπως εννοείς «Πλήθος»;"},
        SlipCase{"near_built_in_function", G, program("  ΠΡΑΓΜΑΤΙΚΕΣ: Χ", "  Χ <- Τ_Ρ(4)\n  Χ <- ΤΡ(4)"), {},
                 "Δεν έχει οριστεί συνάρτηση με όνομα ΤΡ", 6, "Μήπως εννοείς «Τ_Ρ»;"},
        SlipCase{"near_procedure", G,
                 program("  ΑΚΕΡΑΙΕΣ: Α", "  ΚΑΛΕΣΕ Τυπωσε(1)",
                         "ΔΙΑΔΙΚΑΣΙΑ Τύπωσε_Τιμή(Χ)\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ\nΑΡΧΗ\n  ΓΡΑΨΕ Χ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"),
                 {}, "Δεν έχει οριστεί διαδικασία με όνομα Τυπωσε", 5, ""},
        SlipCase{"near_name_in_subprogram", G,
                 program("  ΑΚΕΡΑΙΕΣ: Α", "  Α <- Δ(1)",
                         "ΣΥΝΑΡΤΗΣΗ Δ(Τιμή): ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Τιμή\nΑΡΧΗ\n  Δ <- Τιμη + Τμή\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"),
                 {}, "Η μεταβλητή Τμή χρησιμοποιήθηκε χωρίς πρώτα να έχει οριστεί", 11, "Μήπως εννοείς «Τιμή»;"},
        SlipCase{"single_letters_are_not_suggested", G, program("  ΑΚΕΡΑΙΕΣ: Α", "  Β <- 1"), {},
                 "Η μεταβλητή Β χρησιμοποιήθηκε χωρίς πρώτα να έχει οριστεί", 5, ""},

        // A block left open, reported at a later closing keyword.
        SlipCase{"if_left_open_in_loop", G,
                 program("  ΑΚΕΡΑΙΕΣ: ι", "  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 3\n    ΑΝ ι > 1 ΤΟΤΕ\n      ΓΡΑΨΕ ι\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ"), {},
                 "Περίμενα ΤΕΛΟΣ_ΑΝ στο τέλος επιλογής", 8, "Η δομή ΑΝ της γραμμής 6 δεν έχει κλείσει με ΤΕΛΟΣ_ΑΝ."},
        SlipCase{"loop_left_open_at_program_end", G,
                 program("  ΑΚΕΡΑΙΕΣ: ι", "  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 3\n    ΑΝ ι > 1 ΤΟΤΕ\n      ΓΡΑΨΕ ι\n    ΤΕΛΟΣ_ΑΝ"), {},
                 "Περίμενα ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ στο τέλος δομής επανάληψης", 9,
                 "Η δομή ΓΙΑ της γραμμής 5 δεν έχει κλείσει με ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ."},
        SlipCase{"repeat_left_open", G,
                 program("  ΑΚΕΡΑΙΕΣ: ι", "  ι <- 0\n  ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n    ι <- ι + 1\n    ΟΣΟ ι < 3 ΕΠΑΝΑΛΑΒΕ\n      ι <- ι + 1\n  ΜΕΧΡΙΣ_ΟΤΟΥ ι > 5"),
                 {}, "Περίμενα ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ στο τέλος δομής επανάληψης", 10,
                 "Η δομή ΟΣΟ της γραμμής 8 δεν έχει κλείσει με ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ."},
        SlipCase{"repeat_without_until", G, program("  ΑΚΕΡΑΙΕΣ: ι", "  ι <- 0\n  ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n    ι <- ι + 1"), {},
                 "Περίμενα ΜΕΧΡΙΣ_ΟΤΟΥ μετά τη λήξη της επανάληψης", 7,
                 "Η δομή ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ της γραμμής 6 δεν έχει κλείσει με ΜΕΧΡΙΣ_ΟΤΟΥ."},
        SlipCase{"pseudo_if_left_open", P, "Αλγόριθμος Α\nΓια ι από 1 μέχρι 3\n  Αν ι > 1 τότε\n    Εμφάνισε ι\nΤέλος_επανάληψης\nΤέλος Α\n",
                 {}, "Περίμενα Τέλος_αν.", 5, "Η δομή Αν της γραμμής 3 δεν έχει κλείσει με ΤΕΛΟΣ_ΑΝ."},

        // Two statements on one line.
        SlipCase{"two_assignments", G, program("  ΑΚΕΡΑΙΕΣ: Α, Β", "  Α <- 1 Β <- 2"), {},
                 "Περίμενα ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ στο τέλος του προγράμματος", 5, "Κάθε εντολή γράφεται στη δική της γραμμή."},
        SlipCase{"statement_after_then", G, program("  ΑΚΕΡΑΙΕΣ: Α", "  Α <- 1\n  ΑΝ Α > 0 ΤΟΤΕ ΓΡΑΨΕ Α\n  ΤΕΛΟΣ_ΑΝ"), {},
                 "Περίμενα νέα γραμμή μετά από ΤΟΤΕ", 6, "Κάθε εντολή γράφεται στη δική της γραμμή."},
        SlipCase{"read_then_write", G, program("  ΑΚΕΡΑΙΕΣ: Α", "  ΔΙΑΒΑΣΕ Α ΓΡΑΨΕ Α"), {},
                 "Περίμενα ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ στο τέλος του προγράμματος", 5, "Κάθε εντολή γράφεται στη δική της γραμμή."},

        // The textbook's arrow and other symbols ΓΛΩΣΣΑ spells otherwise.
        SlipCase{"arrow", G, program("  ΑΚΕΡΑΙΕΣ: Α", "  Α ← 1"), {}, "Μη δεκτός χαρακτήρας '←'", 5,
                 "Στη ΓΛΩΣΣΑ η εκχώρηση γράφεται «<-»."},
        SlipCase{"not_equal_sign", G, program("  ΑΚΕΡΑΙΕΣ: Α", "  Α <- 1\n  ΑΝ Α ≠ 0 ΤΟΤΕ\n  ΤΕΛΟΣ_ΑΝ"), {},
                 "Μη δεκτός χαρακτήρας '≠'", 6, "Στη ΓΛΩΣΣΑ το «διάφορο» γράφεται «<>»."},
        SlipCase{"typographic_quotes", G, program("  ΑΚΕΡΑΙΕΣ: Α", "  ΓΡΑΨΕ “Γεια”"), {}, "Μη δεκτός χαρακτήρας '“'", 5,
                 "Οι σταθερές χαρακτήρων γράφονται μέσα σε ' ή \", όχι σε τυπογραφικά εισαγωγικά."},

        // The parser's English token texts, in Greek.
        SlipCase{"english_comma_for_parenthesis", G, program("  ΑΚΕΡΑΙΕΣ: Α", "  Α <- (Α, 2)"), {},
                 "Expected CommaToken to be ClosingParenthesisToken", 5, "Περίμενα \")\" αλλά βρήκα \",\""},
        SlipCase{"english_line_end_for_parenthesis", G, program("  ΑΚΕΡΑΙΕΣ: Α", "  Α <- (1 + 2\n  Α <- 1"), {},
                 "Expected NewLineToken to be ClosingParenthesisToken", 6,
                 "Περίμενα \")\" αλλά βρήκα το τέλος της γραμμής"},
        SlipCase{"english_number_for_name", G, "ΠΡΟΓΡΑΜΜΑ 5\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n", {},
                 "Expected IntegerConstToken to be IdToken", 1, "Περίμενα όνομα αλλά βρήκα \"5\""},

        // An array argument whose sizes differ from the parameter's.
        SlipCase{"array_sizes", G,
                 program("  ΑΚΕΡΑΙΕΣ: Π[10]", "  ΚΑΛΕΣΕ Δ(Π)",
                         "ΔΙΑΔΙΚΑΣΙΑ Δ(Τ)\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Τ[20]\nΑΡΧΗ\n  ΓΡΑΨΕ Τ[1]\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"),
                 {},
                 "Περίμενα την παράμε 'Τ' να είναι τύπου Πίνακας από Ακέραια 1 διάστασης, αλλά έλαβα μη συμβατό τύπο "
                 "Πίνακας από Ακέραια 1 διάστασης",
                 5, "Ο πίνακας που δίνεται έχει μέγεθος [10], ενώ η παράμετρος είναι πίνακας [20]."},
        SlipCase{"array_sizes_in_function", G,
                 program("  ΑΚΕΡΑΙΕΣ: Π[3, 4], Α", "  Α <- Σ(Π)",
                         "ΣΥΝΑΡΤΗΣΗ Σ(Τ): ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Τ[4, 3]\nΑΡΧΗ\n  Σ <- Τ[1, 1]\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"),
                 {},
                 "Περίμενα την παράμετρο 'Τ' να είναι τύπου Πίνακας από Ακέραια 2 διαστάσεων, αλλά έλαβα μη συμβατό τύπο "
                 "Πίνακας από Ακέραια 2 διαστάσεων",
                 5, "Ο πίνακας που δίνεται έχει μέγεθος [3, 4], ενώ η παράμετρος είναι πίνακας [4, 3]."},

        // An input value that cannot be converted: the message has no line, the hint has.
        SlipCase{"input_with_comma", G, program("  ΠΡΑΓΜΑΤΙΚΕΣ: Χ", "  ΓΡΑΨΕ 'Δώσε'\n  ΔΙΑΒΑΣΕ Χ"), {"3,5"},
                 "Περίμενα να διαβάσω πραγματική τιμή στη μεταβλητή Χ αλλά έλαβα μη έγκυρη πραγματική τιμή '3,5'", 0,
                 "Την τιμή τη ζήτησε η ΔΙΑΒΑΣΕ της γραμμής 6· ο δεκαδικός αριθμός γράφεται με τελεία, όχι με κόμμα: «3.5»."},
        SlipCase{"run_time_errors_get_no_guess", G, program("  ΑΚΕΡΑΙΕΣ: Α, Β", "  Α <- 0\n  Β <- 1 DIV Α"), {},
                 "Δεν μπορώ να διαιρέσω με το μηδέν", 6, ""},
        SlipCase{"input_not_whole", G, program("  ΑΚΕΡΑΙΕΣ: Ν", "  ΔΙΑΒΑΣΕ Ν"), {"δέκα"},
                 "Περίμενα να διαβάσω ακέραια τιμή στη μεταβλητή Ν αλλά έλαβα μη έγκυρη ακέραια τιμή 'δέκα'", 0,
                 "Την τιμή τη ζήτησε η ΔΙΑΒΑΣΕ της γραμμής 5."}),
    [](const ::testing::TestParamInfo<SlipCase>& info) { return std::string(info.param.name); });

// Decomposed text (a letter followed by its combining accent) runs as the composed text it
// looks like: keywords are keywords again, and positions count the composed letters.
TEST(ComposedSource, DecomposedKeywordsRunAndErrorsKeepTheirColumns) {
    // U+0301 is the combining acute accent. Writing it after a bare vowel gives the decomposed
    // spelling of an accented letter.
    const std::u16string acute = u"\u0301";
    // Every keyword here is spelled decomposed, including τότε and the closing Τέλος. The output
    // 1|2| can only come out if all of them are recognised as keywords.
    const std::u16string source = u"Αλγο" + acute + u"ριθμος Α\nΓρα" + acute + u"ψε 1\nΑν 1 > 0 το" + acute +
                                  u"τε Γρα" + acute + u"ψε 2\nΤε" + acute + u"λος Α\n";
    std::u16string out;
    RunOptions options;
    // Each written text is followed by a bar, so one string shows both the order and the number of
    // writes. The layout flag is ignored.
    options.writeLayout = [&](const std::u16string& text, bool) { out += text + u"|"; };
    execute(source, LanguageMode::pseudo, options);
    EXPECT_EQ(out, u"1|2|");

    // The error comes from the dangling + at the end of the second line.
    const std::u16string bad = u"Αλγο" + acute + u"ριθμος Α\nΓρα" + acute + u"ψε 1 +\nΤε" + acute + u"λος Α\n";
    try {
        execute(bad, LanguageMode::pseudo, RunOptions{});
        ADD_FAILURE() << "no error";
    } catch (const KUVError& e) {
        // linePosition is zero-based, so 1 is the second line. «Γράψε 1 +» is 10 code units as
        // written but 9 characters once composed, and the expected column 9 shows that positions
        // use the composed count.
        EXPECT_EQ(e.start.linePosition, 1);
        EXPECT_EQ(e.start.characterPosition, 9);  // after «Γράψε 1 +» counted composed
    }
}

TEST(ComposedSource, ComposedFormTable) {
    struct Case {
        std::u16string in, out;
    };
    // The rows cover accents joined onto their base letter, two marks of one combining class where
    // only the first may join, a mark with nothing before it, Hangul syllables composed by rule,
    // text that is already composed, and the empty string.
    const Case cases[] = {
        {u"Γρα\u0301ψε", u"Γράψε"},
        {u"Προι\u0308ο\u0301ν", u"Προϊόν"},
        {u"ι\u0308\u0301", u"ΐ"},               // both marks compose, in order
        {u"ι\u0301\u0308", u"ί\u0308"},        // the same class: the first one composes, the second stays
        {u"e\u0301", u"é"},
        {u"\u212B", u"Å"},                     // a singleton decomposes for good
        {u"\u0301α", u"\u0301α"},             // a mark with nothing before it stays
        {u"\u1100\u1161\u11A8", u"\uAC01"},    // Hangul by rule
        {u"Γράψε 'ά'", u"Γράψε 'ά'"},          // composed text stays as it is
        {u"", u""},
    };
    // The input is printed as UTF-8 with a failure, so the failing row can be told apart.
    for (const Case& c : cases) EXPECT_EQ(composedForm(c.in), c.out) << utf16ToUtf8(c.in);
}

// The worker's "error" message carries the hint as one more field; without a hint it is as before.
TEST(HintOnTheWire, ErrorMessageHasAnOptionalHintField) {
    // This transport keeps each message the session posts as a JSON string in posted, so the wire
    // form can be compared character for character.
    kuv::testing::RecordingJsonTransport transport;
    WorkerSession session(transport, SessionConfig{false, false});
    // This run fails at the arrow and gets a hint. The next one stops at an assignment with
    // nothing after <-, which is expected to carry no hint.
    session.run(runOf(u16(program("  ΑΚΕΡΑΙΕΣ: Α", "  Α ← 1")), LanguageMode::glossa));
    session.run(runOf(u16(program("  ΑΚΕΡΑΙΕΣ: Α", "  Α <- ")), LanguageMode::glossa));
    // Exactly one posted message per run shows that the hint travels inside the error message, not
    // as a message of its own.
    ASSERT_EQ(transport.posted.size(), 2u);
    EXPECT_EQ(transport.posted[0],
              "{\"type\":\"error\",\"message\":\"Μη δεκτός χαρακτήρας '←'\",\"line\":4,\"column\":4,"
              "\"hint\":\"Στη ΓΛΩΣΣΑ η εκχώρηση γράφεται «<-».\"}");
    // The whole second message is searched for the key, so no hint field may appear at all, not
    // even an empty one.
    EXPECT_EQ(transport.posted[1].find("hint"), std::string::npos);
}

}  // namespace

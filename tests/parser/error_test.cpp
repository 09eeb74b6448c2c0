// Every error of the parser with its text and position. Position rules: "current" is the
// current token, or the token after it when the current one is a line end; "previous end" is
// the last character of the previous token; "previous" the whole previous token.
#include <gtest/gtest.h>

#include "parser_test_support.h"

namespace kuv::parser_test {
namespace {

// One expected failure: the whole source text, the exact message the parser must raise, and the
// span it must report. Lines and columns count from zero, and columns count characters, not UTF-8
// bytes. In "ΠΡΟΓΡΑΜΜΑ 5\n" the nine Greek letters and a space put the "5" at column 10, so its
// span is 0:10-0:11, even though it starts at byte 19. The end column is one past the last
// character.
struct ErrorCase {
    std::string source;
    const char* message;
    const char* span;  // "line:column-line:column"
};

// Google Test finds this overload through argument-dependent lookup and uses it to print a
// parameter. Failing instances therefore show the program text instead of a byte dump of the
// struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.source; }

// Has no fixture state. Each INSTANTIATE_TEST_SUITE_P below adds one named group of ErrorCase
// rows, and every row runs RaisedAt once.
class ParserError : public ::testing::TestWithParam<ErrorCase> {};

// Parses one row's source, requires that an error came back, then checks its text and its
// position. A row passes only when both match, so a right message at the wrong token still fails.
TEST_P(ParserError, RaisedAt) {
    const ErrorCase& c = GetParam();
    // parseError returns an empty optional when the text parses cleanly.
    const std::optional<KUVError> error = parseError(c.source);
    // ASSERT rather than EXPECT, because the two checks below dereference the optional and must
    // not run when it is empty.
    ASSERT_TRUE(error.has_value()) << c.source;
    // The stored message goes through utf8 before it is compared, so the Greek literals in the
    // rows must match it byte for byte, accents included.
    EXPECT_EQ(utf8(error->message), c.message) << c.source;
    // Under the file's position rules, a token missing at a line end is placed on the next line's
    // first token. For "ΠΡΟΓΡΑΜΜΑ\nΑΡΧΗ\n" that gives 1:0-1:4, the four letters of ΑΡΧΗ, rather
    // than the line end after ΠΡΟΓΡΑΜΜΑ.
    EXPECT_EQ(span(*error), c.span) << c.source;
}

// A text whose main program is empty, followed by `text` from line 3 on.
std::string subprogram(const std::string& text) { return program("") + text; }

// Program frame, constants and variables.
INSTANTIATE_TEST_SUITE_P(
    Frame, ParserError,
    ::testing::Values(
        ErrorCase{"\n\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n", "Περίμενα το πρόγραμμα να αρχίζει με εντολή ΠΡΟΓΡΑΜΜΑ", "2:0-2:4"},
        ErrorCase{"\n", "Περίμενα το πρόγραμμα να αρχίζει με εντολή ΠΡΟΓΡΑΜΜΑ", "1:0-1:0"},
        ErrorCase{"ΠΡΟΓΡΑΜΜΑ 5\n", "Expected IntegerConstToken to be IdToken", "0:10-0:11"},
        // A missing name at the line's end is shown at the next line's first token.
        ErrorCase{"ΠΡΟΓΡΑΜΜΑ\nΑΡΧΗ\n", "Expected NewLineToken to be IdToken", "1:0-1:4"},
        ErrorCase{"ΠΡΟΓΡΑΜΜΑ Πρώτο 5\n", "Περίμενα νέα γραμμή μετά από το όνομα προγράμματος", "0:14-0:15"},
        ErrorCase{"ΠΡΟΓΡΑΜΜΑ Π\nα <- 1\n", "Περίμενα ΑΡΧΗ μετά το τμήμα δηλώσεων προγράμματος", "1:0-1:1"},
        // A second section of a kind is left for the ΑΡΧΗ step to report.
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α\nΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: β\n"),
                  "Περίμενα ΑΡΧΗ μετά το τμήμα δηλώσεων προγράμματος", "3:0-3:10"},
        ErrorCase{declaring("ΣΤΑΘΕΡΕΣ\nα = 1\nΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: β\nΣΤΑΘΕΡΕΣ\nγ = 2\n"),
                  "Περίμενα ΑΡΧΗ μετά το τμήμα δηλώσεων προγράμματος", "5:0-5:8"},
        // The main program's first statement may not share the ΑΡΧΗ line.
        ErrorCase{"ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ α <- 1\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n", "Περίμενα νέα γραμμή μετά από ΑΡΧΗ", "1:3-1:4"},
        ErrorCase{program("α <- 1\n5\n"), "Περίμενα ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ στο τέλος του προγράμματος", "3:0-3:1"},
        // Two statements on one line: the second is left unread and the block's end reports it.
        ErrorCase{program("α <- 1 β <- 2\n"), "Περίμενα ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ στο τέλος του προγράμματος", "2:7-2:8"},
        ErrorCase{"ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\nα <- 1\n", "Περίμενα ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ στο τέλος του προγράμματος", "3:0-3:0"},
        ErrorCase{"ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ Π\n", "Περίμενα νέα γραμμή μετά από ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ",
                  "2:17-2:18"},
        // Without the final line feed the pipeline appends, the last line is incomplete.
        ErrorCase{"ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", "Περίμενα νέα γραμμή μετά από ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", "2:17-2:18"},
        ErrorCase{program("") + "\nα <- 1\n", "Περίμενα ΔΙΑΔΙΚΑΣΙΑ ή ΣΥΝΑΡΤΗΣΗ μετά από ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", "4:0-4:1"},
        ErrorCase{subprogram("ΣΥΝΑΡΤΗΣΗ Φ: ΑΚΕΡΑΙΑ\nΑΡΧΗ\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n\nΓΡΑΨΕ 1\n"),
                  "Περίμενα ΔΙΑΔΙΚΑΣΙΑ ή ΣΥΝΑΡΤΗΣΗ μετά από ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", "7:0-7:5"},
        ErrorCase{subprogram("ΔΙΑΔΙΚΑΣΙΑ Δ\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"),
                  "Περίμενα ΔΙΑΔΙΚΑΣΙΑ ή ΣΥΝΑΡΤΗΣΗ μετά από ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", "6:0-6:18"}));

INSTANTIATE_TEST_SUITE_P(
    Declarations, ParserError,
    ::testing::Values(
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α\nΣΤΑΘΕΡΕΣ\nβ = 1\n"),
                  "Οι σταθερές πρέπει να δηλώνονται πρίν από τις μεταβλητές", "3:0-3:8"},
        ErrorCase{declaring("ΣΤΑΘΕΡΕΣ α = 1\n"), "Περίμενα νέα γραμμή μετά από ΣΤΑΘΕΡΕΣ", "1:7-1:8"},
        ErrorCase{declaring("ΣΤΑΘΕΡΕΣ\nα 1\n"), "Περίμενα '=' μετά από όνομα σταθεράς", "2:2-2:3"},
        ErrorCase{declaring("ΣΤΑΘΕΡΕΣ\nα\n"), "Περίμενα '=' μετά από όνομα σταθεράς", "3:0-3:4"},
        ErrorCase{declaring("ΣΤΑΘΕΡΕΣ\n5 = 1\n"), "Expected IntegerConstToken to be IdToken", "2:0-2:1"},
        ErrorCase{declaring("ΣΤΑΘΕΡΕΣ\nαβ =\n"), "Περίμενα έκφραση μετά από το '=' στη δήλωση σταθεράς", "2:3-2:4"},
        ErrorCase{declaring("ΣΤΑΘΕΡΕΣ\nα = 10 2\n"), "Περίμενα νέα γραμμή μετά τη δήλωση σταθεράς", "2:5-2:6"},
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ ΑΚΕΡΑΙΕΣ: α\n"), "Περίμενα νέα γραμμή μετά από ΜΕΤΑΒΛΗΤΕΣ", "1:9-1:10"},
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ\n\n"), "Περίμενα δήλωση μεταβλητών μετά από ΜΕΤΑΒΛΗΤΕΣ", "1:0-1:10"},
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΑ: α\n"), "Μη έγκυρος τύπος μεταβλητής", "2:0-2:7"},
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ\nα: ΑΚΕΡΑΙΕΣ\n"), "Μη έγκυρος τύπος μεταβλητής", "2:0-2:1"},
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ α\n"), "Περίμενα άνω-κάτω τελεία μετά τον τύπο μεταβλητής", "2:7-2:8"},
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: 5\n"), "Περίμενα όνομα μεταβλητής μετά από άνω-κάτω τελεία",
                  "2:10-2:11"},
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ:\n"), "Περίμενα όνομα μεταβλητής μετά από άνω-κάτω τελεία", "2:8-2:9"},
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α,\n"),
                  "Περίμενα μεταβλητή ή πίνακα μετά το κόμμα στην δήλωση μεταβλητών", "2:11-2:12"},
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α, 5\n"), "Expected IntegerConstToken to be IdToken", "2:13-2:14"},
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α[2,]\n"),
                  "Περίμενα έκφραση μετά το κόμμα στην δήλωση διαστάσεων πίνακα", "2:13-2:14"},
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α[10\n"), "Περίμενα κλείσιμο αγκύλης μετά τον ορισμό πίνακα", "2:13-2:14"},
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α[]\n"), "Μη έγκυρος παράγοντας έκφρασης", "2:12-2:13"},
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: αβγ δ\n"), "Περίμενα κόμμα ανάμεσα από τις δηλώσεις δύο μεταβλητών",
                  "2:10-2:13"},
        ErrorCase{declaring("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α, β[3] 5\n"),
                  "Περίμενα νέα γραμμή μετά τη δήλωση μεταβλητών ενός τύπου", "2:16-2:17"}));

INSTANTIATE_TEST_SUITE_P(
    Subprograms, ParserError,
    ::testing::Values(
        ErrorCase{subprogram("ΔΙΑΔΙΚΑΣΙΑ 1\n"), "Expected IntegerConstToken to be IdToken", "3:11-3:12"},
        ErrorCase{subprogram("ΔΙΑΔΙΚΑΣΙΑ Δ(α\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"),
                  "Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους διαδικασίας", "3:13-3:14"},
        // Not a name first: the list is empty and the ")" step reports.
        ErrorCase{subprogram("ΔΙΑΔΙΚΑΣΙΑ Δ(,α)\n"), "Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους διαδικασίας",
                  "3:12-3:13"},
        ErrorCase{subprogram("ΣΥΝΑΡΤΗΣΗ Φ(α: ΑΚΕΡΑΙΑ\n"),
                  "Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους συνάρτησης", "3:12-3:13"},
        ErrorCase{subprogram("ΔΙΑΔΙΚΑΣΙΑ Δ(α,)\n"),
                  "Περίμενα όνομα μεταβλητής μετά το κόμμα στην δήλωση παραμέτρων διαδικασίας", "3:14-3:15"},
        ErrorCase{subprogram("ΣΥΝΑΡΤΗΣΗ Φ(α,): ΑΚΕΡΑΙΑ\n"),
                  "Περίμενα όνομα μεταβλητής μετά το κόμμα στην δήλωση παραμέτρων συνάρτησης", "3:13-3:14"},
        ErrorCase{subprogram("ΔΙΑΔΙΚΑΣΙΑ Δ(αβ γ)\n"),
                  "Περίμενα κόμμα ανάμεσα στις δηλώσεις δύο παραμέτρων διαδικασίας", "3:13-3:15"},
        ErrorCase{subprogram("ΣΥΝΑΡΤΗΣΗ Φ(α, βγ δ): ΑΚΕΡΑΙΑ\n"),
                  "Περίμενα κόμμα ανάμεσα στις δηλώσεις δύο παραμέτρων συνάρτησης", "3:15-3:17"},
        ErrorCase{subprogram("ΔΙΑΔΙΚΑΣΙΑ Δ(α) β\n"), "Περίμενα νέα γραμμή μετά από ορισμό κεφαλιού διαδικασίας",
                  "3:14-3:15"},
        ErrorCase{subprogram("ΔΙΑΔΙΚΑΣΙΑ Δ α\n"), "Περίμενα νέα γραμμή μετά από ορισμό κεφαλιού διαδικασίας",
                  "3:11-3:12"},
        ErrorCase{subprogram("ΔΙΑΔΙΚΑΣΙΑ Δ\nα <- 1\n"), "Περίμενα ΑΡΧΗ στην αρχή μιας διαδικασίας", "4:0-4:1"},
        ErrorCase{subprogram("ΔΙΑΔΙΚΑΣΙΑ Δ\nΑΡΧΗ\nα <- 1\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"),
                  "Περίμενα ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ στο τέλος μιας διαδικασίας", "6:0-6:16"},
        ErrorCase{subprogram("ΔΙΑΔΙΚΑΣΙΑ Δ\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ Δ\n"),
                  "Περίμενα νέα γραμμή μετά από ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ", "5:16-5:17"},
        ErrorCase{subprogram("ΣΥΝΑΡΤΗΣΗ Φ(α) ΑΚΕΡΑΙΑ\n"),
                  "Περίμενα άνω-κάτω τελεία μετά το κλείσιμο παρένθεσης στη δήλωση συνάρτησης", "3:13-3:14"},
        ErrorCase{subprogram("ΣΥΝΑΡΤΗΣΗ Φ\nΑΡΧΗ\n"),
                  "Περίμενα άνω-κάτω τελεία μετά το κλείσιμο παρένθεσης στη δήλωση συνάρτησης", "3:10-3:11"},
        ErrorCase{subprogram("ΣΥΝΑΡΤΗΣΗ Φ(α): Ακέραιος\n"),
                  "Μη έγκυρος τύπος συνάρτησης. Περίμενα ΠΡΑΓΜΑΤΙΚΗ ή ΑΚΕΡΑΙΑ ή ΧΑΡΑΚΤΗΡΑΣ ή ΛΟΓΙΚΗ", "3:16-3:24"},
        ErrorCase{subprogram("ΣΥΝΑΡΤΗΣΗ Φ(α): ΑΚΕΡΑΙΕΣ\n"), "Περίμενα τύπο συνάρτησης μετά από την άνω-κάτω τελεία",
                  "3:14-3:15"},
        ErrorCase{subprogram("ΣΥΝΑΡΤΗΣΗ Φ(α):\n"), "Περίμενα τύπο συνάρτησης μετά από την άνω-κάτω τελεία",
                  "3:14-3:15"},
        ErrorCase{subprogram("ΣΥΝΑΡΤΗΣΗ Φ: ΑΚΕΡΑΙΑ α\n"), "Περίμενα νέα γραμμή μετά άπο ορισμό κεφαλιού συνάρτησης",
                  "3:19-3:20"},
        ErrorCase{subprogram("ΣΥΝΑΡΤΗΣΗ Φ: ΑΚΕΡΑΙΑ\nΦ <- 1\n"), "Περίμενα ΑΡΧΗ στην αρχή μιας συνάρτησης", "4:0-4:1"},
        ErrorCase{subprogram("ΣΥΝΑΡΤΗΣΗ Φ: ΑΚΕΡΑΙΑ\nΑΡΧΗ\nΦ <- 1\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"),
                  "Περίμενα ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ στο τέλος μιας συνάρτησης", "6:0-6:17"},
        ErrorCase{subprogram("ΣΥΝΑΡΤΗΣΗ Φ: ΑΚΕΡΑΙΑ\nΑΡΧΗ\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ 1\n"),
                  "Περίμενα νέα γραμμή μετά από ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ", "5:15-5:16"}));

// These rows cover assignments, ΔΙΑΒΑΣΕ, ΓΡΑΨΕ and ΚΑΛΕΣΕ. A statement that starts with a name but
// has no arrow after it gives "Μη έγκυρη εντολή", whether it is a misspelt keyword or a bare call.
// "ΔΙΑΒΑΣΕ α + 1" shows that a read target is not an expression: the read stops after α, and the
// leftover "+" at 2:10 is reported by the end-of-program check. In "ΚΑΛΕΣΕ Δ(1 2)" the error sits
// on the "2" itself at column 11, the current token.
INSTANTIATE_TEST_SUITE_P(
    SimpleStatements, ParserError,
    ::testing::Values(
        // A name that begins a statement must be followed by the arrow.
        ErrorCase{program("α 1\n"), "Μη έγκυρη εντολή", "2:0-2:1"},
        ErrorCase{program("αβ\n"), "Μη έγκυρη εντολή", "2:0-2:2"},
        ErrorCase{program("ΓΡΑΨΤΕ α\n"), "Μη έγκυρη εντολή", "2:0-2:6"},  // a misspelt keyword
        ErrorCase{program("Δ(1)\n"), "Μη έγκυρη εντολή", "2:0-2:1"},        // a call without ΚΑΛΕΣΕ
        ErrorCase{program("α (1) <- 2\n"), "Μη έγκυρη εντολή", "2:0-2:1"},
        ErrorCase{program("α[2] 5\n"), "Μη έγκυρη εντολή", "2:3-2:4"},
        ErrorCase{program("α = 1\n"), "Μη έγκυρη εντολή", "2:0-2:1"},
        ErrorCase{program("α[1,] <- 2\n"), "Περίμενα έκφραση μετά το κόμμα στην πρόσβαση πίνακα", "2:3-2:4"},
        ErrorCase{program("x <- α[1,]\n"), "Περίμενα έκφραση μετά το κόμμα στην πρόσβαση πίνακα", "2:8-2:9"},
        ErrorCase{program("ΔΙΑΒΑΣΕ α[1,]\n"), "Περίμενα έκφραση μετά το κόμμα στην πρόσβαση πίνακα", "2:11-2:12"},
        ErrorCase{program("x <- α[12\n"), "Περίμενα κλείσιμο αγκύλης μετά τους δείκτες πίνακα", "2:8-2:9"},
        ErrorCase{program("α[1 <- 2\n"), "Περίμενα κλείσιμο αγκύλης μετά τους δείκτες πίνακα", "2:2-2:3"},
        ErrorCase{program("ΔΙΑΒΑΣΕ α[12\n"), "Περίμενα κλείσιμο αγκύλης μετά τον ορισμό πίνακα", "2:11-2:12"},
        ErrorCase{program("ΔΙΑΒΑΣΕ α,\n"),
                  "Περίμενα μεταβλητή ή στοιχείο πίνακα μετά το κόμμα στην εντολή ΔΙΑΒΑΣΕ", "2:9-2:10"},
        ErrorCase{program("ΔΙΑΒΑΣΕ 5\n"), "Expected IntegerConstToken to be IdToken", "2:8-2:9"},
        ErrorCase{program("ΔΙΑΒΑΣΕ α + 1\n"), "Περίμενα ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ στο τέλος του προγράμματος", "2:10-2:11"},
        ErrorCase{program("ΓΡΑΨΕ α,\n"), "Περίμενα έκφραση μετά το κόμμα στην εντολή ΓΡΑΨΕ", "2:7-2:8"},
        ErrorCase{program("ΚΑΛΕΣΕ Δρ\n"), "Περίμενα άνοιγμα παρένθεσης μετά από όνομα διαδικασίας", "2:8-2:9"},
        ErrorCase{program("ΚΑΛΕΣΕ Δ 1\n"), "Περίμενα άνοιγμα παρένθεσης μετά από όνομα διαδικασίας", "2:9-2:10"},
        ErrorCase{program("ΚΑΛΕΣΕ Δ(1,)\n"), "Περίμενα έκφραση μετά το κόμμα στο κάλεσμα διαδικασίας", "2:10-2:11"},
        ErrorCase{program("ΚΑΛΕΣΕ Δ(12\n"), "Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους διαδικασίας",
                  "2:10-2:11"},
        ErrorCase{program("ΚΑΛΕΣΕ Δ(\n"), "Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους διαδικασίας", "2:8-2:9"},
        ErrorCase{program("ΚΑΛΕΣΕ Δ(1 2)\n"), "Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους διαδικασίας",
                  "2:11-2:12"},
        ErrorCase{program("ΚΑΛΕΣΕ 'Δ'()\n"), "Expected StringConstantToken to be IdToken", "2:7-2:10"},
        ErrorCase{program("ΚΑΛΕΣΕ\n"), "Expected NewLineToken to be IdToken", "3:0-3:18"}));

// These rows cover ΑΝ, ΕΠΙΛΕΞΕ and the three loops. "ΑΝ α > 10" without ΤΟΤΕ is reported at
// 2:8-2:9, the last character of "10": Α, Ν, space, α, space, >, space and "1" fill columns 0 to
// 7. The repeat loop is similar: its missing ΜΕΧΡΙΣ_ΟΤΟΥ is placed at 3:6-3:7, the last character
// of the "10" in "β <- 10". A range bound that is not a plain integer is covered whole, as
// 3:13-3:16 is for "2.5".
INSTANTIATE_TEST_SUITE_P(
    Blocks, ParserError,
    ::testing::Values(
        ErrorCase{program("ΑΝ α > 10\nΤΕΛΟΣ_ΑΝ\n"), "Περίμενα ΤΟΤΕ μετά από συνθήκη επιλογής", "2:8-2:9"},
        ErrorCase{program("ΑΝ α ΤΟΤΕ\nΑΛΛΙΩΣ_ΑΝ βγ\nΤΕΛΟΣ_ΑΝ\n"), "Περίμενα ΤΟΤΕ μετά από συνθήκη επιλογής", "3:11-3:12"},
        ErrorCase{program("ΑΝ α > 0 ΤΟΤΕ β <- 1\nΤΕΛΟΣ_ΑΝ\n"), "Περίμενα νέα γραμμή μετά από ΤΟΤΕ", "2:12-2:13"},
        ErrorCase{program("ΑΝ α ΤΟΤΕ\nΑΛΛΙΩΣ_ΑΝ β ΤΟΤΕ γ <- 1\nΤΕΛΟΣ_ΑΝ\n"), "Περίμενα νέα γραμμή μετά από ΤΟΤΕ",
                  "3:15-3:16"},
        // ΑΛΛΙΩΣ ΑΝ in two words is ΑΛΛΙΩΣ followed by ΑΝ on the same line.
        ErrorCase{program("ΑΝ α ΤΟΤΕ\nΑΛΛΙΩΣ ΑΝ β ΤΟΤΕ\nΤΕΛΟΣ_ΑΝ\n"), "Περίμενα νέα γραμμή μετά από ΑΛΛΙΩΣ", "3:5-3:6"},
        ErrorCase{program("ΑΝ α ΤΟΤΕ\nβ <- 1\n"), "Περίμενα ΤΕΛΟΣ_ΑΝ στο τέλος επιλογής", "4:0-4:18"},
        ErrorCase{program("ΑΝ α ΤΟΤΕ\n  5\nΤΕΛΟΣ_ΑΝ\n"), "Περίμενα ΤΕΛΟΣ_ΑΝ στο τέλος επιλογής", "3:2-3:3"},
        ErrorCase{program("ΑΝ α ΤΟΤΕ\nΑΛΛΙΩΣ\nΑΛΛΙΩΣ\nΤΕΛΟΣ_ΑΝ\n"), "Περίμενα ΤΕΛΟΣ_ΑΝ στο τέλος επιλογής", "4:0-4:6"},
        ErrorCase{program("ΕΠΙΛΕΞΕ α ΠΕΡΙΠΤΩΣΗ 1\n"), "Περίμενα νέα γραμμή μετά από την έκφραση δομής επιλογής",
                  "2:8-2:9"},
        ErrorCase{program("ΕΠΙΛΕΞΕ α\nα <- 1\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"), "Περίμενα ΠΕΡΙΠΤΩΣΗ μέσα στη δομή επιλογής",
                  "3:0-3:1"},
        ErrorCase{program("ΕΠΙΛΕΞΕ α\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"), "Περίμενα ΠΕΡΙΠΤΩΣΗ μέσα στη δομή επιλογής", "3:0-3:14"},
        ErrorCase{program("ΕΠΙΛΕΞΕ α\nΠΕΡΙΠΤΩΣΗ 1,\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"),
                  "Περίμενα συνθήκη μετά το κόμμα στην εντολή ΕΠΙΛΕΞΕ", "3:11-3:12"},
        ErrorCase{program("ΕΠΙΛΕΞΕ α\nΠΕΡΙΠΤΩΣΗ 1..\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"), "Περίμενα δεξιά ακέραια τιμή για το εύρος",
                  "3:11-3:13"},
        ErrorCase{program("ΕΠΙΛΕΞΕ α\nΠΕΡΙΠΤΩΣΗ 1..β\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"), "Περίμενα να δώ ακέραια τιμή για το εύρος",
                  "3:13-3:14"},
        ErrorCase{program("ΕΠΙΛΕΞΕ α\nΠΕΡΙΠΤΩΣΗ 1..-5\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"), "Περίμενα να δώ ακέραια τιμή για το εύρος",
                  "3:13-3:14"},
        ErrorCase{program("ΕΠΙΛΕΞΕ α\nΠΕΡΙΠΤΩΣΗ 1..2.5\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"), "Περίμενα να δώ ακέραια τιμή για το εύρος",
                  "3:13-3:16"},
        ErrorCase{program("ΕΠΙΛΕΞΕ α\nΠΕΡΙΠΤΩΣΗ 10 β <- 1\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"),
                  "Περίμενα νέα γραμμή μετά από την περίπτωση δομής επιλογής", "3:11-3:12"},
        // A negative low bound is an expression, so the ".." after it is where a line end belongs.
        ErrorCase{program("ΕΠΙΛΕΞΕ α\nΠΕΡΙΠΤΩΣΗ -5..5\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"),
                  "Περίμενα νέα γραμμή μετά από την περίπτωση δομής επιλογής", "3:11-3:12"},
        ErrorCase{program("ΕΠΙΛΕΞΕ α\nΠΕΡΙΠΤΩΣΗ 1, 20 β <- 1\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"),
                  "Περίμενα νέα γραμμή μετά από τις περιπτώσεις δομής επιλογής", "3:14-3:15"},
        // A first case written ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ is read as an ordinary case.
        ErrorCase{program("ΕΠΙΛΕΞΕ α\nΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ\nβ <- 1\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"), "Μη έγκυρος παράγοντας έκφρασης",
                  "3:10-3:16"},
        ErrorCase{program("ΕΠΙΛΕΞΕ α\nΠΕΡΙΠΤΩΣΗ 1\nΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ\nβ <- 1\nΤΕΛΟΣ_ΑΝ\n"),
                  "Περίμενα ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ στο τέλος δομής επιλογής", "6:0-6:8"},
        ErrorCase{program("ΕΠΙΛΕΞΕ α\nΠΕΡΙΠΤΩΣΗ 1\nβ <- 1\n"), "Περίμενα ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ στο τέλος δομής επιλογής",
                  "5:0-5:18"},
        ErrorCase{program("ΓΙΑ ι 1 ΜΕΧΡΙ 3\n"), "Περίμενα ΑΠΟ μετά τη μεταβλητή επανάληψης", "2:6-2:7"},
        ErrorCase{program("ΓΙΑ ι\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"), "Περίμενα ΑΠΟ μετά τη μεταβλητή επανάληψης", "3:0-3:16"},
        ErrorCase{program("ΓΙΑ 5 ΑΠΟ 1 ΜΕΧΡΙ 2\n"), "Expected IntegerConstToken to be IdToken", "2:4-2:5"},
        ErrorCase{program("ΓΙΑ ι ΑΠΟ 10 3\n"), "Περίμενα ΜΕΧΡΙ μετά την αρχική τιμή της μεταβλητής της επανάληψης",
                  "2:11-2:12"},
        ErrorCase{program("ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 30 ΒΗΜΑ 2\n"), "Περίμενα νέα γραμμή μετά από κεφάλι επανάληψης",
                  "2:19-2:20"},
        ErrorCase{program("ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 3\nΤΕΛΟΣ_ΑΝ\n"), "Περίμενα ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ στο τέλος δομής επανάληψης",
                  "3:0-3:8"},
        ErrorCase{program("ΟΣΟ α ΕΠΑΝΑΛΑΒΕ\nβ <- 1\n"), "Περίμενα ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ στο τέλος δομής επανάληψης",
                  "4:0-4:18"},
        ErrorCase{program("ΟΣΟ α < 30\n"), "Περίμενα ΕΠΑΝΑΛΑΒΕ μετά από συνθήκη", "2:9-2:10"},
        ErrorCase{program("ΟΣΟ α ΕΠΑΝΑΛΑΒΕ β <- 1\n"), "Περίμενα νέα γραμμή μετά από ΕΠΑΝΑΛΑΒΕ", "2:14-2:15"},
        ErrorCase{program("ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ β <- 1\n"), "Περίμενα νέα γραμμή μετά από ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ", "2:14-2:15"},
        ErrorCase{program("ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\nβ <- 10\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"),
                  "Περίμενα ΜΕΧΡΙΣ_ΟΤΟΥ μετά τη λήξη της επανάληψης", "3:6-3:7"}));

// These rows cover calls, factors, parentheses and errors from the lexer. "x <-\n" gives 2:4-3:0:
// with no operand, the span is the line end itself, from column 4 to the start of the next line.
// Unlike the procedure call above, the function call "Φ(1 2)" is reported at 2:7-2:8, the previous
// token's end, which is the "1" after "x <- Φ(". Lexical errors carry the lexer's message and the
// position of the offending character.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ParserError,
    ::testing::Values(
        ErrorCase{program("x <- Φ(1,)\n"), "Περίμενα έκφραση μετά το κόμμα στο κάλεσμα συνάρτησης", "2:8-2:9"},
        ErrorCase{program("x <- Φ(12\n"), "Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους συνάρτησης", "2:8-2:9"},
        ErrorCase{program("x <- Φ(1 2)\n"), "Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους συνάρτησης", "2:7-2:8"},
        ErrorCase{program("x <- )\n"), "Μη έγκυρος παράγοντας έκφρασης", "2:5-2:6"},
        ErrorCase{program("x <- ΑΛΛΙΩΣ\n"), "Μη έγκυρος παράγοντας έκφρασης", "2:5-2:11"},
        ErrorCase{program("x <- 1 * / 2\n"), "Μη έγκυρος παράγοντας έκφρασης", "2:9-2:10"},
        // No operand before the line end: the line end itself is shown.
        ErrorCase{program("x <-\n"), "Μη έγκυρος παράγοντας έκφρασης", "2:4-3:0"},
        ErrorCase{program("x <- 1 +\n"), "Μη έγκυρος παράγοντας έκφρασης", "2:8-3:0"},
        ErrorCase{program("x <- (1 + 2\n"), "Expected NewLineToken to be ClosingParenthesisToken", "3:0-3:18"},
        ErrorCase{program("x <- (1 2)\n"), "Expected IntegerConstToken to be ClosingParenthesisToken", "2:8-2:9"},
        // Lexical errors surface where the parser reads or peeks: here the peek that places the
        // missing ")" meets the "#" first.
        ErrorCase{program("x <- (1\n# \n"), "Μη δεκτός χαρακτήρας '#'", "3:0-3:1"},
        ErrorCase{program("x <- 1 $ 2\n"), "Μη δεκτός χαρακτήρας '$'", "2:7-2:8"},
        ErrorCase{program("x <- 'ανοιχτό\n"), "Η σταθερά χαρακτήρων δεν τελειώνει", "2:5-2:6"}));

}  // namespace
}  // namespace kuv::parser_test

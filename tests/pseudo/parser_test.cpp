// The Ψευδογλώσσα grammar: the frame, the data and results lists, Αν in its two forms, the swap,
// the statements refused, every message with its position, and the keyword table's restoration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lexer/keywords.h"
#include "lexer/lexer.h"
#include "parser/parser.h"
#include "pseudo_test_support.h"

namespace kuv::pseudo_test {
namespace {

// One parse case: a complete Ψευδογλώσσα source and the tree that shape() must render for it,
// compared as one whole string.
struct ShapeCase {
    const char* source;
    // In the shapes, "_" is an EmptyAST statement, as PseudoTree checks. The first brace group
    // holds the inferred declarations and the second the statements.
    const char* shape;
};

class PseudoShape : public ::testing::TestWithParam<ShapeCase> {};

// If parse throws, the exception fails the case before the comparison runs.
TEST_P(PseudoShape, ParsesTo) {
    const ShapeCase& c = GetParam();
    auto parsed = parse(c.source);
    EXPECT_EQ(shape(parsed->program), c.shape) << c.source;
}

// Names from a data list are declared Real, while names only assigned an integer come out Integer.
// A data list becomes the first Read of the body, and a results list becomes the last Write, after
// an empty statement.
INSTANTIATE_TEST_SUITE_P(
    Frame, PseudoShape,
    ::testing::Values(
        ShapeCase{"Αλγόριθμος Α\nΤέλος\n", "(Program Α {} {_})"},
        // Blank and comment lines anywhere between lines; the name after Τέλος is optional and
        // compares after folding; keywords in any letter case.
        ShapeCase{"\n! σχόλιο\n\nΑΛΓΟΡΙΘΜΟΣ Άθροισμα\n\nα ← 1\n\nτέλος αθροισμα\n\n",
                  "(Program Άθροισμα {(var α Integer)} {(<- α 1) _ _})"},
        ShapeCase{"αλγοριθμος Χ\nα ← 1\nΤΕΛΟΣ Χ\n", "(Program Χ {(var α Integer)} {(<- α 1) _})"},
        // The data list opens the body and the results list closes it.
        ShapeCase{"Αλγόριθμος Μέσος_όρος\nΔεδομένα // α, β //\nμ ← (α + β) / 2\nΑποτελέσματα // μ //\n"
                  "Τέλος Μέσος_όρος\n",
                  "(Program Μέσος_όρος {(var α Real) (var β Real) (var μ Real)} "
                  "{(Read α β) (<- μ (/ (+ α β) 2)) _ (Write μ)})"},
        // Empty lists, and delimiters written without a space between them.
        ShapeCase{"Αλγόριθμος Α\nΔεδομένα // //\nΑποτελέσματα ////\nΤέλος\n", "(Program Α {} {(Read) _ (Write)})"},
        ShapeCase{"Αλγόριθμος Α\nΔεδομένα //α,β//\nΑποτελέσματα //β,α//\nΤέλος\n",
                  "(Program Α {(var α Real) (var β Real)} {(Read α β) _ (Write β α)})"}));

// Εμφάνισε, Εκτύπωσε and Γράψε all become Write, and ≠ ≤ ≥ match <> <= >=. A swap is lowered to an
// If on ΑΛΗΘΗΣ holding three assignments through a temporary numbered in order of appearance. Its
// type follows the swapped values: here Real, because β holds 2.5.
INSTANTIATE_TEST_SUITE_P(
    Statements, PseudoShape,
    ::testing::Values(
        // Three words print; the mathematical symbols and their two-character forms.
        ShapeCase{"Αλγόριθμος Α\nα ← 1\nβ <- 2\nΕμφάνισε α ≠ β, α ≤ β, α ≥ β\nΕκτύπωσε α <> β, α <= β, α >= β\n"
                  "Γράψε α\nΤέλος\n",
                  "(Program Α {(var α Integer) (var β Integer)} {(<- α 1) (<- β 2) (Write (<> α β) (<= α β) "
                  "(>= α β)) (Write (<> α β) (<= α β) (>= α β)) (Write α) _})"},
        ShapeCase{"Αλγόριθμος Α\nΔιάβασε ν\nΓια ι από 1 μέχρι ν με_βήμα 2\nΕμφάνισε ι\nΤέλος_επανάληψης\n"
                  "Όσο ι > 0 επανάλαβε\nι ← ι - 1\nΤέλος_επανάληψης\nΑρχή_επανάληψης\nι ← ι + 1\nΜέχρις_ότου ι = 3\n"
                  "Τέλος\n",
                  "(Program Α {(var ν Real) (var ι Integer)} {(Read ν) (For ι 1 ν 2 {(Write ι) _}) "
                  "(While (> ι 0) {(<- ι (- ι 1)) _}) (Repeat (= ι 3) {(<- ι (+ ι 1)) _}) _})"},
        // One-line Αν: one statement, no Τέλος_αν; also inside a loop and nested.
        ShapeCase{"Αλγόριθμος Α\nα ← 1\nΑν α > 0 τότε Εμφάνισε α\nΓια ι από 1 μέχρι 2\nΑν ι = 2 τότε Αν α = 1 "
                  "τότε α ← 0\nΤέλος_επανάληψης\nΤέλος\n",
                  "(Program Α {(var α Integer) (var ι Integer)} {(<- α 1) (If (> α 0) {(Write α)}) "
                  "(For ι 1 2 1 {(If (= ι 2) {(If (= α 1) {(<- α 0)})}) _}) _})"},
        // Block Αν with αλλιώς_αν and αλλιώς; the one-line form may hold a block statement.
        ShapeCase{"Αλγόριθμος Α\nα ← 1\nΑν α > 0 τότε\nΕμφάνισε 1\nαλλιώς_αν α < 0 τότε\nΕμφάνισε 2\nαλλιώς\n"
                  "Εμφάνισε 3\nΤέλος_αν\nΑν α = 1 τότε Όσο α < 3 επανάλαβε\nα ← α + 1\nΤέλος_επανάληψης\nΤέλος\n",
                  "(Program Α {(var α Integer)} {(<- α 1) (If (> α 0) {(Write 1) _} (If (< α 0) {(Write 2) _} "
                  "else {(Write 3) _})) (If (= α 1) {(While (< α 3) {(<- α (+ α 1)) _})}) _})"},
        // Each swap goes through a temporary of its own.
        ShapeCase{"Αλγόριθμος Α\nα ← 1\nβ ← 2.5\nΑντιμετάθεσε α, β\nΑντιμετάθεσε β, α\nΤέλος\n",
                  "(Program Α {(var α Real) (var β Real) (var __kuv_swap_1 Real) (var __kuv_swap_2 Real)} "
                  "{(<- α 1) (<- β 2.5r) (If ΑΛΗΘΗΣ {(<- __kuv_swap_1 α) (<- α β) (<- β __kuv_swap_1)}) "
                  "(If ΑΛΗΘΗΣ {(<- __kuv_swap_2 β) (<- β α) (<- α __kuv_swap_2)}) _})"},
        // A name merely containing the reserved prefix, or with a shorter one, is ordinary.
        ShapeCase{"Αλγόριθμος Α\nx__kuv_ ← 1\n__kuv ← x__kuv_\nΤέλος\n",
                  "(Program Α {(var x__kuv_ Integer) (var __kuv Integer)} {(<- x__kuv_ 1) (<- __kuv x__kuv_) _})"}));

TEST(PseudoTree, FrameFieldsAndPositions) {
    auto parsed = parse("\n! σχόλιο\nΑλγόριθμος Α\nΔεδομένα // α //\nΑν α > 0 τότε Εμφάνισε α\nΑν α < 0 τότε\n"
                        "Εμφάνισε 0\nΤέλος_αν\nΑποτελέσματα // α //\nΤέλος\n");
    const ProgramAST* program = parsed->program;
    EXPECT_EQ(utf8(program->name), "Α");
    // The program's span covers only the ten letters of the Αλγόριθμος keyword, not the name after
    // it.
    EXPECT_EQ(parser_test::span(*program), "2:0-2:10");  // the Αλγόριθμος keyword
    EXPECT_EQ(program->closingLine, 9);

    const ASTList& body = program->statementList;
    // Five statements: the data Read, the two Αν, an EmptyAST and the results Write. The comment
    // and blank lines before the header add none.
    ASSERT_EQ(body.size(), 5u);
    const auto* data = body[0]->as<ReadAST>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->annotationKind, AnnotationKind::Data);
    EXPECT_EQ(parser_test::span(*data), "3:0-3:8");
    const auto* oneLine = body[1]->as<IfAST>();
    ASSERT_NE(oneLine, nullptr);
    EXPECT_EQ(oneLine->closingLine, -1);
    EXPECT_FALSE(oneLine->hasNext());
    EXPECT_EQ(parser_test::span(*oneLine), "4:0-4:2");
    const auto* block = body[2]->as<IfAST>();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->closingLine, 7);
    EXPECT_TRUE(body[3]->is<EmptyAST>());
    const auto* results = body[4]->as<WriteAST>();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->annotationKind, AnnotationKind::Results);
    // The results Write spans the twelve letters of Αποτελέσματα.
    EXPECT_EQ(parser_test::span(*results), "8:0-8:12");

    // Ordinary ΔΙΑΒΑΣΕ and ΓΡΑΨΕ carry no annotation.
    auto plain = parse("Αλγόριθμος Α\nΔιάβασε α\nΕμφάνισε α\nΤέλος\n");
    // Only annotationKind tells an ordinary Διάβασε or Εμφάνισε from a data or results list, since
    // both build the same node types.
    EXPECT_EQ(plain->program->statementList[0]->as<ReadAST>()->annotationKind, AnnotationKind::None);
    EXPECT_EQ(plain->program->statementList[1]->as<WriteAST>()->annotationKind, AnnotationKind::None);
}

// The statement list comes first (the assignment and the trailing empty statement), then the
// inferred declaration. The equalities compare pointers, so children must hold the very same
// nodes.
TEST(PseudoTree, ProgramChildrenAreStatementsThenDeclarations) {
    auto parsed = parse("Αλγόριθμος Α\nα ← 1\nΤέλος\n");
    const ProgramAST* program = parsed->program;
    ASSERT_EQ(program->children.size(), 3u);
    EXPECT_EQ(program->children[0], program->statementList[0]);
    EXPECT_EQ(program->children[1], program->statementList[1]);
    EXPECT_EQ(program->children[2], program->declarations[0]);
}

// The swap line is indented by two, so Αντιμετάθεσε spans 3:2-3:14. α sits at 15, the comma at 16,
// and the three spaces push β to column 20.
TEST(PseudoTree, SwapNodesAndPositions) {
    auto parsed = parse("Αλγόριθμος Α\nα ← 1\nβ ← 2\n  Αντιμετάθεσε α,   β\nΤέλος\n");
    const auto* swap = parsed->program->statementList[2]->as<IfAST>();
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(parser_test::span(*swap), "3:2-3:14");
    // The generated always-true condition takes the keyword's span, as the If node does.
    EXPECT_EQ(parser_test::span(*swap->condition), "3:2-3:14");
    EXPECT_EQ(swap->closingLine, -1);
    ASSERT_EQ(swap->statementList.size(), 3u);

    const char* keyword = "3:2-3:14";
    const char* x = "3:15-3:16";
    const char* y = "3:20-3:21";
    // Expected left and right spans per assignment: temp ← α, α ← β, β ← temp. The temporary has
    // no text in the source, so both of its uses take the keyword's span.
    const char* expected[3][2] = {{keyword, x}, {x, y}, {y, keyword}};
    std::vector<const AST*> names;
    for (int i = 0; i < 3; ++i) {
        const auto* assignment = swap->statementList[i]->as<AssignmentAST>();
        ASSERT_NE(assignment, nullptr);
        EXPECT_EQ(parser_test::span(*assignment), keyword);
        EXPECT_EQ(parser_test::span(*assignment->left()), expected[i][0]) << i;
        EXPECT_EQ(parser_test::span(*assignment->right()), expected[i][1]) << i;
        // Gathers all six operand nodes for the pairwise distinctness check below.
        names.push_back(assignment->left());
        names.push_back(assignment->right());
    }
    // Six distinct name nodes: symbol building writes its results into each.
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(names[i], names[j]);
}

// ---------------------------------------------------------------------------------------------
// Messages

struct ErrorCase {
    const char* source;
    const char* message;
    // occurrence picks which match of at counts, starting from 1.
    const char* at;  // the source text where the error starts
    // For example, in "Αποτελέσματα // α // α" the text "/ α" first matches inside the opening
    // "//", so occurrence 2 points at the closing delimiter.
    int occurrence = 1;
};

class PseudoParseError : public ::testing::TestWithParam<ErrorCase> {};

// Compares the message text and the start position with where the at text is found in the same
// source.
TEST_P(PseudoParseError, RaisedAt) {
    const ErrorCase& c = GetParam();
    const std::optional<KUVError> error = parseError(c.source);
    ASSERT_TRUE(error.has_value()) << c.source;
    EXPECT_EQ(utf8(error->message), c.message) << c.source;
    // Both sides go through where(), so the comparison is on the printed line:column.
    EXPECT_EQ(where(error->start), where(positionOf(u16(c.source), c.at, c.occurrence))) << c.source;
}

// Header and ending errors. Messages from plain token expectations, such as a number for the name,
// name token kinds instead of Greek text. After a matching Τέλος, any further token is reported as
// not being the end of file.
INSTANTIATE_TEST_SUITE_P(
    Frame, PseudoParseError,
    ::testing::Values(
        ErrorCase{"ΠΡΟΓΡΑΜΜΑ Α\nΤέλος\n", "Περίμενα Αλγόριθμος.", "ΠΡΟΓΡΑΜΜΑ"},
        ErrorCase{"\n\nα ← 1\nΤέλος\n", "Περίμενα Αλγόριθμος.", "α"},
        ErrorCase{"Αλγόριθμος Α Β\nΤέλος\n", "Περίμενα νέα γραμμή μετά το όνομα.", "Α Β"},
        ErrorCase{"Αλγόριθμος 5\nΤέλος\n", "Expected IntegerConstToken to be IdToken", "5"},
        ErrorCase{"Αλγόριθμος Α\nΔεδομένα // α // β\nΤέλος\n", "Περίμενα νέα γραμμή μετά τα Δεδομένα.", "/ β"},
        ErrorCase{"Αλγόριθμος Α\nα ← 1\nΑποτελέσματα // α // α\nΤέλος\n",
                  "Περίμενα νέα γραμμή μετά τα Αποτελέσματα.", "/ α", 2},
        ErrorCase{"Αλγόριθμος Α\nα ← 1\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n", "Περίμενα Τέλος.", "ΤΕΛΟΣ_"},
        // Statements after the results list.
        ErrorCase{"Αλγόριθμος Α\nα ← 1\nΑποτελέσματα // α //\nα ← 2\nΤέλος\n", "Περίμενα Τέλος.", "α ← 2"},
        ErrorCase{"Αλγόριθμος Άθροισμα\nα ← 1\nΤέλος Άλλο\n",
                  "Το όνομα στο Τέλος διαφέρει από το όνομα του αλγορίθμου.", "Άλλο"},
        ErrorCase{"Αλγόριθμος Α\nα ← 1\nΤέλος Α\nβ ← 2\n", "Περίμενα τέλος αρχείου.", "β"},
        ErrorCase{"Αλγόριθμος Α\nα ← 1\nΤέλος Α 5\n", "Περίμενα τέλος αρχείου.", "5"}));

// Data and results list errors. Names in one list compare after folding case and accents, so Α
// repeats α and ά repeats α. In the "\n", 3 case, the third line end follows "Αποτελέσματα /",
// where the second slash was due. In the "//", 2 case, a trailing comma is reported at the closing
// delimiter.
INSTANTIATE_TEST_SUITE_P(
    Lists, PseudoParseError,
    ::testing::Values(
        ErrorCase{"Αλγόριθμος Α\nΔεδομένα α //\nΤέλος\n", "Περίμενα //.", "α /"},
        // Only plain names: an element leaves its "[" where the closing delimiter belongs.
        ErrorCase{"Αλγόριθμος Α\nΔεδομένα // Π[1] //\nΤέλος\n", "Περίμενα //.", "["},
        ErrorCase{"Αλγόριθμος Α\nΔεδομένα // α β //\nΤέλος\n", "Περίμενα //.", "β"},
        // A missing delimiter at the end of the line is reported where the next line begins.
        ErrorCase{"Αλγόριθμος Α\nΔεδομένα // α\nΤέλος\n", "Περίμενα //.", "Τέλος"},
        ErrorCase{"Αλγόριθμος Α\nΔεδομένα / / α //\nΤέλος\n", "Περίμενα δύο συνεχόμενα / (//).", "/ α"},
        ErrorCase{"Αλγόριθμος Α\nα ← 1\nΑποτελέσματα // α / /\nΤέλος\n", "Περίμενα δύο συνεχόμενα / (//).",
                  "/\n"},
        ErrorCase{"Αλγόριθμος Α\nα ← 1\nΑποτελέσματα /\nΤέλος\n", "Περίμενα δύο συνεχόμενα / (//).", "\n", 3},
        ErrorCase{"Αλγόριθμος Α\nΔεδομένα // α, β, Α //\nΤέλος\n",
                  "Η μεταβλητή αναγράφεται δύο φορές στην ίδια δήλωση.", "Α /"},
        ErrorCase{"Αλγόριθμος Α\nα ← 1\nΑποτελέσματα // α, ά //\nΤέλος\n",
                  "Η μεταβλητή αναγράφεται δύο φορές στην ίδια δήλωση.", "ά"},
        ErrorCase{"Αλγόριθμος Α\nΔεδομένα // α,, β //\nΤέλος\n", "Περίμενα όνομα μεταβλητής μετά το κόμμα.", ", β"},
        ErrorCase{"Αλγόριθμος Α\nΔεδομένα // α, //\nΤέλος\n", "Περίμενα όνομα μεταβλητής μετά το κόμμα.", "//",
                  2}));

// Αν errors. For the newline messages, the expected position is the last letter of the word that
// had to end the line, αλλιώς or τότε. αλλιώς_αν without τότε falls back to the generic token
// message, reported where the next line begins.
INSTANTIATE_TEST_SUITE_P(
    If, PseudoParseError,
    ::testing::Values(
        ErrorCase{"Αλγόριθμος Α\nΑν α > 0 Εμφάνισε α\nΤέλος\n", "Περίμενα Τότε.", "Εμφάνισε"},
        ErrorCase{"Αλγόριθμος Α\nΑν α > 0\nΕμφάνισε α\nΤέλος_αν\nΤέλος\n", "Περίμενα Τότε.", "Εμφάνισε"},
        ErrorCase{"Αλγόριθμος Α\nΑν χ > 0 τότε Εμφάνισε χ αλλιώς Εμφάνισε 0\nΤέλος\n",
                  "Το μονογραμμικό Αν επιτρέπεται μόνο με μία εντολή.", "Αν"},
        ErrorCase{"Αλγόριθμος Α\nΑν χ > 0 τότε χ ← 1 ψ ← 2\nΤέλος\n",
                  "Το μονογραμμικό Αν επιτρέπεται μόνο με μία εντολή.", "Αν"},
        ErrorCase{"Αλγόριθμος Α\nΑν χ > 0 τότε Τέλος_αν\nΤέλος\n",
                  "Το μονογραμμικό Αν επιτρέπεται μόνο με μία εντολή.", "Αν"},
        ErrorCase{"Αλγόριθμος Α\nχ ← 1\nΑν χ > 0 τότε\nχ ← 1\nαλλιώς χ ← 2\nΤέλος_αν\nΤέλος\n",
                  "Περίμενα νέα γραμμή.", "ς χ ← 2"},
        ErrorCase{"Αλγόριθμος Α\nχ ← 1\nΑν χ > 0 τότε\nχ ← 1\nαλλιώς_αν χ < 0 τότε χ ← 2\nΤέλος_αν\nΤέλος\n",
                  "Περίμενα νέα γραμμή.", "ε χ ← 2"},
        ErrorCase{"Αλγόριθμος Α\nχ ← 1\nΑν χ > 0 τότε\nχ ← 1\nαλλιώς_αν χ < 0\nχ ← 2\nΤέλος_αν\nΤέλος\n",
                  "Expected NewLineToken to be ThenToken", "χ ← 2"},
        ErrorCase{"Αλγόριθμος Α\nχ ← 1\nΑν χ > 0 τότε\nχ ← 1\nΤέλος\n", "Περίμενα Τέλος_αν.", "Τέλος\n"},
        // ΑΛΛΙΩΣ ΑΝ in two words is αλλιώς followed by a one-line Αν: no line end after αλλιώς.
        ErrorCase{"Αλγόριθμος Α\nχ ← 1\nΑν χ > 0 τότε\nχ ← 1\nαλλιώς Αν χ < 0 τότε\nχ ← 2\nΤέλος_αν\nΤέλος\n",
                  "Περίμενα νέα γραμμή.", "ς Αν"}));

// Statement errors. Declarations, constants, Αρχή, Επίλεξε, Κάλεσε and subprograms share one
// refusal message. Names starting with __kuv_ in any letter case are refused, the prefix the swap
// temporaries use. In "α ← \n", occurrence 2 picks the line end right after the arrow.
INSTANTIATE_TEST_SUITE_P(
    Statements, PseudoParseError,
    ::testing::Values(
        ErrorCase{"Αλγόριθμος Α\nΑντιμετάθεσε α β\nΤέλος\n", "Περίμενα κόμμα.", "β"},
        ErrorCase{"Αλγόριθμος Α\nΑντιμετάθεσε Π[1], β\nΤέλος\n", "Περίμενα κόμμα.", "["},
        ErrorCase{"Αλγόριθμος Α\nΑντιμετάθεσε α, 5\nΤέλος\n", "Expected IntegerConstToken to be IdToken", "5"},
        ErrorCase{"Αλγόριθμος Α\nα ← 1\nΔεδομένα // β //\nΤέλος\n",
                  "Τα Δεδομένα επιτρέπονται μόνο αμέσως μετά την αρχή του αλγορίθμου.", "Δεδομένα"},
        ErrorCase{"Αλγόριθμος Α\nΔεδομένα // α //\nΔεδομένα // β //\nΤέλος\n",
                  "Τα Δεδομένα επιτρέπονται μόνο αμέσως μετά την αρχή του αλγορίθμου.", "Δεδομένα", 2},
        ErrorCase{"Αλγόριθμος Α\nΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α\nΤέλος\n",
                  "Η εντολή δεν επιτρέπεται σε αυτή τη μορφή Ψευδογλώσσας.", "ΜΕΤΑΒΛΗΤΕΣ"},
        ErrorCase{"Αλγόριθμος Α\nΣΤΑΘΕΡΕΣ\nΤέλος\n", "Η εντολή δεν επιτρέπεται σε αυτή τη μορφή Ψευδογλώσσας.",
                  "ΣΤΑΘΕΡΕΣ"},
        ErrorCase{"Αλγόριθμος Α\nΑρχή\nΤέλος\n", "Η εντολή δεν επιτρέπεται σε αυτή τη μορφή Ψευδογλώσσας.", "Αρχή"},
        ErrorCase{"Αλγόριθμος Α\nα ← 1\nΕπίλεξε α\nΠερίπτωση 1\nΤέλος_επιλογών\nΤέλος\n",
                  "Η εντολή δεν επιτρέπεται σε αυτή τη μορφή Ψευδογλώσσας.", "Επίλεξε"},
        ErrorCase{"Αλγόριθμος Α\nΓια ι από 1 μέχρι 2\nΚάλεσε Π()\nΤέλος_επανάληψης\nΤέλος\n",
                  "Η εντολή δεν επιτρέπεται σε αυτή τη μορφή Ψευδογλώσσας.", "Κάλεσε"},
        ErrorCase{"Αλγόριθμος Α\nΔιαδικασία Π\nΤέλος\n", "Η εντολή δεν επιτρέπεται σε αυτή τη μορφή Ψευδογλώσσας.",
                  "Διαδικασία"},
        ErrorCase{"Αλγόριθμος Α\nΣυνάρτηση Φ: ΑΚΕΡΑΙΑ\nΤέλος\n",
                  "Η εντολή δεν επιτρέπεται σε αυτή τη μορφή Ψευδογλώσσας.", "Συνάρτηση"},
        ErrorCase{"Αλγόριθμος Α\n__kuv_swap_1 ← 3\nΤέλος\n", "Το πρόθεμα __kuv_ χρησιμοποιείται εσωτερικά.", "__kuv"},
        ErrorCase{"Αλγόριθμος Α\nα ← 1\nΑν α > 0 τότε __KUV_x ← 3\nΤέλος\n",
                  "Το πρόθεμα __kuv_ χρησιμοποιείται εσωτερικά.", "__KUV"},
        ErrorCase{"Αλγόριθμος Α\n5 ← α\nΤέλος\n", "Μη υποστηριζόμενη ή μη έγκυρη εντολή.", "5"},
        ErrorCase{"Αλγόριθμος Α\nα ← 1\nΑν α > 0 τότε\n+ 1\nΤέλος_αν\nΤέλος\n", "Μη υποστηριζόμενη ή μη έγκυρη εντολή.",
                  "+"},
        ErrorCase{"Αλγόριθμος Α\nΠερίπτωση 1\nΤέλος\n", "Μη υποστηριζόμενη ή μη έγκυρη εντολή.", "Περίπτωση"},
        ErrorCase{"Αλγόριθμος Α\nα ← 1\nΑν α > 0 τότε 7\nΤέλος\n", "Μη υποστηριζόμενη ή μη έγκυρη εντολή.", "7"},
        // The reused ΓΛΩΣΣΑ grammar keeps its own messages.
        ErrorCase{"Αλγόριθμος Α\nΓια ι από 1 μέχρι 3\nΕμφάνισε ι\nΤέλος\n",
                  "Περίμενα ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ στο τέλος δομής επανάληψης", "Τέλος\n"},
        ErrorCase{"Αλγόριθμος Α\nα ← \nΤέλος\n", "Μη έγκυρος παράγοντας έκφρασης", "\n", 2},
        ErrorCase{"Αλγόριθμος Α\nα 1\nΤέλος\n", "Μη έγκυρη εντολή", "α 1"}));

// Empty text fails at the header with the same message as a missing Αλγόριθμος. No position is
// compared here.
TEST(PseudoParseError, EmptyText) {
    const std::optional<KUVError> error = parseError("");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(utf8(error->message), "Περίμενα Αλγόριθμος.");
}

// ---------------------------------------------------------------------------------------------
// The keyword table

const char* const kPseudoWords[] = {"Δεδομένα", "Αποτελέσματα", "Αλγόριθμος", "Τέλος",
                                    "Αντιμετάθεσε", "Εμφάνισε", "Εκτύπωσε"};

// A ΓΛΩΣΣΑ program using the Ψευδογλώσσα words as names.
constexpr const char* kGlossaUsingTheWords =
    "ΠΡΟΓΡΑΜΜΑ Αλγόριθμος\nΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: Τέλος, Δεδομένα, Αποτελέσματα, Αντιμετάθεσε, Εμφάνισε, Εκτύπωσε\n"
    "ΑΡΧΗ\nΤέλος <- 1\nΔεδομένα <- Τέλος\nΕμφάνισε <- Δεδομένα\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";

// Each parameter ends its parse differently: success, a stray Τέλος_αν, an untyped χ, a lexical
// error on $, and a dimension mismatch.
class PseudoKeywords : public ::testing::TestWithParam<const char*> {};

// The words are gone however the parse ended: success, a parse error, an inference error, a
// lexical error.
TEST_P(PseudoKeywords, RestoredAfterTheParse) {
    const std::string source = GetParam();
    // Any KUVError is swallowed; only the keyword table's state afterwards is checked.
    try {
        parse(source);
    } catch (const KUVError&) {
    }
    // None of the Ψευδογλώσσα words may remain reserved, while the ΓΛΩΣΣΑ keyword
    // ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ must still be. So the restore takes away only what the parse added.
    for (const char* word : kPseudoWords) EXPECT_FALSE(reservedKeywords().has(u16(word))) << word;
    EXPECT_TRUE(reservedKeywords().has(u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ"));
    // parser_test::parse is the ΓΛΩΣΣΑ parser. This program declares variables named after the
    // Ψευδογλώσσα words, so it parses only if those words are identifiers again.
    EXPECT_NO_THROW(parser_test::parse(kGlossaUsingTheWords));
}

INSTANTIATE_TEST_SUITE_P(Endings, PseudoKeywords,
                         ::testing::Values("Αλγόριθμος Α\nΕμφάνισε 1\nΤέλος\n", "Αλγόριθμος Α\nΤέλος_αν\nΤέλος\n",
                                           "Αλγόριθμος Α\nΕμφάνισε χ\nΤέλος\n", "Αλγόριθμος Α\nα ← $\nΤέλος\n",
                                           "Αλγόριθμος Α\nΑ[1] ← 0\nΑ[1, 2] ← 0\nΤέλος\n"));

// earlier adds Τέλος as LoopEndToken for this scope. After the pseudo parse, Τέλος must map back
// to that entry instead of being dropped, while Δεδομένα, which had no entry, must be gone.
TEST(PseudoKeywordsTable, AWordThatHadAnEntryGetsItBack) {
    KeywordTableExtension earlier({{u"Τέλος", TokenKind::LoopEndToken}});
    parse("Αλγόριθμος Α\nΕμφάνισε 1\nΤέλος\n");
    // The lookup uses ΤΕΛΟΣ in capitals yet finds the entry added as Τέλος, so lookup folds letter
    // case.
    EXPECT_EQ(reservedKeywords().get(u"ΤΕΛΟΣ"), TokenKind::LoopEndToken);
    EXPECT_FALSE(reservedKeywords().has(u"Δεδομένα"));
}

TEST(PseudoKeywordsTable, GlossaAloneDoesNotKnowTheWords) {
    // With mathematical symbols off and no pseudo parse running, the Ψευδογλώσσα words lex as
    // identifiers.
    Lexer lexer(u"Τέλος Δεδομένα Εμφάνισε ←", /*mathematicalSymbols=*/false);
    EXPECT_EQ(lexer.getNextToken().kind, TokenKind::IdToken);
    EXPECT_EQ(lexer.getNextToken().kind, TokenKind::IdToken);
    EXPECT_EQ(lexer.getNextToken().kind, TokenKind::IdToken);
    // Without the mathematical symbols, ← is not a token, so the fourth read throws.
    EXPECT_THROW(lexer.getNextToken(), KUVError);
}

}  // namespace
}  // namespace kuv::pseudo_test

// Type checking: the type of every kind of expression (the promotion table of the binary
// operators included), the literal rewrite, and every message of the pass with its position.
#include "semantic_test_support.h"

namespace kuv::testing {
namespace {

// Shared main-program declarations used by every expression row. Γ has twice Α's length and Μ has
// two dimensions, so array rows can compare integer arrays of other sizes and shapes. Λ is
// declared here as "Λ\n", so a row anchored on "Λ\n" in the body needs occurrence 2.
const std::string kDeclarations =
    "ΜΕΤΑΒΛΗΤΕΣ\n"
    "  ΑΚΕΡΑΙΕΣ: Ι, Κ, Α[10], Β[10], Γ[20]\n"
    "  ΠΡΑΓΜΑΤΙΚΕΣ: Χ, Μ[3, 4]\n"
    "  ΧΑΡΑΚΤΗΡΕΣ: Σ\n"
    "  ΛΟΓΙΚΕΣ: Λ\n";
// Subprograms appended to most test programs. Φ takes a Πραγματική and returns Ακέραια, Ψ takes a
// ten-element integer array, and Π takes both. Calls to them test exact parameter matching for
// scalars and arrays.
const std::string kSubprograms =
    "ΣΥΝΑΡΤΗΣΗ Φ(Ρ): ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\n  ΠΡΑΓΜΑΤΙΚΕΣ: Ρ\nΑΡΧΗ\n  Φ <- 1\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"
    "ΣΥΝΑΡΤΗΣΗ Ψ(Τ): ΛΟΓΙΚΗ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Τ[10]\nΑΡΧΗ\n  Ψ <- ΑΛΗΘΗΣ\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"
    "ΔΙΑΔΙΚΑΣΙΑ Π(Ρ, Τ)\nΜΕΤΑΒΛΗΤΕΣ\n  ΠΡΑΓΜΑΤΙΚΕΣ: Ρ\n  ΑΚΕΡΑΙΕΣ: Τ[10]\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n";

// The type of `expression` in the main program, or the error it raises.
struct ExpressionRow {
    // Source text placed after ΓΡΑΨΕ; it also labels the trace when the row fails.
    const char* expression;
    // A null value marks a row that must be refused; otherwise it is compared with the printed
    // type as UTF-8.
    const char* type;     // Greek type name when accepted
    // Accepted rows pass an empty string that is never read.
    std::string message;  // else the error
    // Substring searched for in the whole generated source to find the expected error start.
    // Accepted rows leave it null and never look it up. Anchors often carry trailing context such
    // as "Λ)", "Η Λ" or "4)" so that the match lands in the body rather than on an earlier
    // declaration.
    const char* at = nullptr;
    // Which match of `at` to use, counting from 1 across the whole source, declarations included.
    int occurrence = 1;
};

// Wraps the expression in a one-statement main program and builds only up to symbols, so the full
// type pass has not run. A fresh TypeChecker then types the ΓΡΑΨΕ's first argument in the program
// scope. An accepted expression must print as the row's type. A thrown KUVError must match a
// refusing row's message and start position.
void checkExpression(const ExpressionRow& row) {
    SCOPED_TRACE(row.expression);
    auto a = analyzeSource(program(kDeclarations, std::string("  ΓΡΑΨΕ ") + row.expression + "\n", kSubprograms),
                           Stage::Symbols);
    // Parsing and symbol building must succeed, so a failing row always points at typing rather
    // than at an earlier stage.
    ASSERT_FALSE(a->error) << a->errorText();
    AST* expression = a->program->statementList.at(0)->as<WriteAST>()->args.at(0);
    TypeChecker checker(a->program, *a->root, a->context);
    try {
        // typeOf either returns a type or throws KUVError; it checks just this expression, with no
        // statement rules around it.
        const KUVType* type = checker.typeOf(expression, *a->programScope());
        // A refusing row that is accepted fails here, and the message shows the type it got.
        EXPECT_TRUE(row.type) << "accepted with type " << utf16ToUtf8(printType(type));
        if (row.type) {
            EXPECT_EQ(utf16ToUtf8(printType(type)), row.type);
        }
    } catch (const KUVError& e) {
        // ASSERT leaves checkExpression before positionOf runs, so an accepted row that throws
        // never searches for its null anchor.
        ASSERT_FALSE(row.type) << "refused: " << utf16ToUtf8(e.message);
        EXPECT_EQ(utf16ToUtf8(e.message), row.message);
        // For example, "Α[2.0]" has its first "2.0" in the ΓΡΑΨΕ line, so occurrence 1 gives the
        // index's position.
        const Position at = positionOf(a->source, row.at, row.occurrence);
        EXPECT_EQ(e.start, at) << "error at " << e.start.linePosition << ":" << e.start.characterPosition;
    }
}

// Types each binary operator over Ακέραια, Πραγματική, Χαρακτήρες, Λογική and arrays. Mixed
// integer and real operands give Πραγματική, / gives Πραγματική even for two integers, and
// comparisons give Λογική. Every refusal is placed at the operator itself.
TEST(TypeChecker, BinaryOperatorsFollowThePromotionTable) {
    // Prefix of the same-type error; the two operand types follow, left first. For Ι < Κ < 3 the
    // left operand is the Λογική result of Ι < Κ, which gives "Λογική και Ακέραια".
    const char* mismatch = "Περίμενα οι τελεστέοι να είναι του ίδιου τύπου, αλλά έλαβα μη συμβατούς τύπους ";
    // Prefix of the error for an operator a type does not support, followed by that type's name;
    // realOp, stringOp, booleanOp and arrayOp complete it.
    const std::string integerOp = "Δεν μπορώ να πραγματοποιήσω την πράξη με τελεστέους τύπου ";
    const std::string realOp = integerOp + "Πραγματική";
    const std::string stringOp = integerOp + "Χαρακτήρες";
    const std::string booleanOp = integerOp + "Λογική";
    const std::string arrayOp = integerOp + "Πίνακας από Ακέραια 1 διάστασης";
    const std::string intString = std::string(mismatch) + "Ακέραια και Χαρακτήρες";
    const std::string boolInt = std::string(mismatch) + "Λογική και Ακέραια";
    // Α has 10 elements and Γ has 20, yet both print as the same text. The size makes the types
    // unequal but is not part of the printed form.
    const std::string arrays = std::string(mismatch) + "Πίνακας από Ακέραια 1 διάστασης και Πίνακας από Ακέραια 1 διάστασης";
    // DIV and MOD refuse a Πραγματική operand on either side, literal or variable. Strings compare
    // but do not add or multiply. Booleans pass = and <> but not < or +. Integer arrays are
    // refused for + and for =.
    const ExpressionRow rows[] = {
        {"Ι + Κ", "Ακέραια", ""},
        {"Ι - Κ * 2 ^ Ι", "Ακέραια", ""},
        {"Ι / Κ", "Πραγματική", ""},
        {"Ι DIV Κ", "Ακέραια", ""},
        {"Ι MOD 2", "Ακέραια", ""},
        {"Ι = Κ", "Λογική", ""},
        {"Ι <= Κ", "Λογική", ""},
        {"Χ * Χ", "Πραγματική", ""},
        {"Χ / Χ", "Πραγματική", ""},
        {"Χ ^ 2", "Πραγματική", ""},
        {"Χ <> Χ", "Λογική", ""},
        {"Χ - Ι", "Πραγματική", ""},
        {"Χ + 1", "Πραγματική", ""},
        {"1 + Χ", "Πραγματική", ""},
        {"0.5 + Ι", "Πραγματική", ""},
        {"Ι + Χ", "Πραγματική", ""},
        {"Ι / Χ", "Πραγματική", ""},
        {"Ι >= Χ", "Λογική", ""},
        {"Χ DIV 2", nullptr, realOp, "DIV"},
        {"5 DIV Χ", nullptr, realOp, "DIV"},
        {"Ι DIV Χ", nullptr, realOp, "DIV"},
        {"Χ MOD Ι", nullptr, realOp, "MOD"},
        {"Σ + 'β'", nullptr, stringOp, "+"},
        {"'α' * 'β'", nullptr, stringOp, "*"},
        {"'α' < 'β'", "Λογική", ""},
        {"Σ = 'β'", "Λογική", ""},
        {"ΑΛΗΘΗΣ = ΨΕΥΔΗΣ", "Λογική", ""},
        {"Λ <> ΑΛΗΘΗΣ", "Λογική", ""},
        {"ΑΛΗΘΗΣ < ΨΕΥΔΗΣ", nullptr, booleanOp, "<"},
        {"Λ + Λ", nullptr, booleanOp, "+"},
        {"1 = 'α'", nullptr, intString, "="},
        {"Ι < Σ", nullptr, intString, "<"},
        {"Ι < Κ < 3", nullptr, boolInt, "<"},
        {"Α + Β", nullptr, arrayOp, "+"},
        {"Α = Γ", nullptr, arrays, "="},
        {"(Ι + Χ) * Σ", nullptr, std::string(mismatch) + "Πραγματική και Χαρακτήρες", "*"},
    };
    // Each row runs under its own trace, and a failed EXPECT or ASSERT ends only that row, so the
    // remaining rows still run.
    for (const ExpressionRow& row : rows) checkExpression(row);
}

// Covers ΚΑΙ, Η and ΟΧΙ, which need Λογική operands and name the offending side, and unary + and
// -, which keep a numeric type. Also covers calls to built-ins, Φ and Ψ, and array elements. "Λ
// ΚΑΙ Ι > 1 Η ΟΧΙ Λ" types as Λογική only because > binds tighter than the logical operators.
TEST(TypeChecker, LogicalUnaryCallsAndElements) {
    // Α_Τ returns its argument's numeric type: Ακέραια for 3, Πραγματική for -2.5. In Ψ(Γ) both
    // types print alike although Γ has 20 elements and Τ has 10. Μ[1] gives one index to a
    // two-dimensional array and is still typed Πραγματική.
    const ExpressionRow rows[] = {
        {"Λ ΚΑΙ Ι > 1 Η ΟΧΙ Λ", "Λογική", ""},
        {"ΑΛΗΘΗΣ ΚΑΙ 5", nullptr, "Περίμενα τον δεξιό τελεστέο να είναι τύπου Λογική, αλλά έλαβα μη συμβατό τύπο Ακέραια", "ΚΑΙ"},
        {"5 ΚΑΙ ΑΛΗΘΗΣ", nullptr, "Περίμενα τον αριστερό τελεστέο να είναι τύπου Λογική, αλλά έλαβα μη συμβατό τύπο Ακέραια", "ΚΑΙ"},
        {"Σ Η Λ", nullptr, "Περίμενα τον αριστερό τελεστέο να είναι τύπου Λογική, αλλά έλαβα μη συμβατό τύπο Χαρακτήρες", "Η Λ"},
        {"ΟΧΙ Ι", nullptr, "Περίμενα τον τελεστέο να είναι τύπου Λογική, αλλά έλαβα μη συμβατό τύπο Ακέραια", "ΟΧΙ"},
        {"+2.5", "Πραγματική", ""},
        {"-Ι", "Ακέραια", ""},
        {"-'α'", nullptr, "Δεν μπορώ να πραγματοποιήσω την πράξη με τελεστέο τύπου Χαρακτήρες", "-"},
        {"+Λ", nullptr, "Δεν μπορώ να πραγματοποιήσω την πράξη με τελεστέο τύπου Λογική", "+"},
        // Built-ins accept an integer for a real parameter; program functions do not.
        {"Τ_Ρ(4)", "Πραγματική", ""},
        {"Τ_Π(1, 10)", "Πραγματική", ""},
        {"Α_Μ(Χ)", "Ακέραια", ""},
        {"Α_Τ(3)", "Ακέραια", ""},
        {"Α_Τ(-2.5)", "Πραγματική", ""},
        {"Α_Τ('α')", nullptr, "Περίμενα την παράμετρο 'τιμή' να είναι τύπου Ακέραια ή Πραγματική, αλλά έλαβα μη συμβατό τύπο Χαρακτήρες", "'α'"},
        {"Τ_Α(1, 2.5)", nullptr, "Περίμενα την παράμετρο 'β' να είναι τύπου Ακέραια, αλλά έλαβα μη συμβατό τύπο Πραγματική", "2.5"},
        {"ΗΜ(Λ)", nullptr, "Περίμενα την παράμετρο 'μοίρες' να είναι τύπου Πραγματική, αλλά έλαβα μη συμβατό τύπο Λογική", "Λ)"},
        {"Φ(2.5)", "Ακέραια", ""},
        {"Φ(4)", nullptr, "Περίμενα την παράμετρο 'Ρ' να είναι τύπου Πραγματική, αλλά έλαβα μη συμβατό τύπο Ακέραια", "4)"},
        {"Ψ(Β)", "Λογική", ""},
        {"Ψ(Γ)", nullptr, "Περίμενα την παράμετρο 'Τ' να είναι τύπου Πίνακας από Ακέραια 1 διάστασης, αλλά έλαβα μη συμβατό τύπο Πίνακας από Ακέραια 1 διάστασης", "Γ)"},
        {"Ψ(Μ)", nullptr, "Περίμενα την παράμετρο 'Τ' να είναι τύπου Πίνακας από Ακέραια 1 διάστασης, αλλά έλαβα μη συμβατό τύπο Πίνακας από Πραγματική 2 διαστάσεων", "Μ)"},
        // Elements: integer indexes; their count is left to the run.
        {"Α[Ι + 1]", "Ακέραια", ""},
        {"Μ[1]", "Πραγματική", ""},
        {"Α[2.0]", nullptr, "Περίμενα τον δείκτη του πίνακα 'Α' να είναι τύπου Ακέραια αλλά έλαβα μη συμβατό τύπο Πραγματική", "2.0"},
        {"Μ[1, Σ]", nullptr, "Περίμενα τον δείκτη του πίνακα 'Μ' να είναι τύπου Ακέραια αλλά έλαβα μη συμβατό τύπο Χαρακτήρες", "Σ]"},
        {"Χ[1]", nullptr, "Το αναγνωριστικό 'Χ' δεν είναι πίνακας και δεν μπορεί να χρησιμοποιηθεί με δείκτες", "Χ[1]"},
    };
    // Same driver as the promotion table.
    for (const ExpressionRow& row : rows) checkExpression(row);
}

// Runs the whole analysis and then inspects the tree. An integer literal that is a direct operand
// of an arithmetic or comparison operator whose other side is Πραγματική becomes a
// RealConstantAST. Variables, assigned values, literals under unary minus and call arguments keep
// their integer nodes.
TEST(TypeChecker, OnlyIntegerLiteralsMeetingARealAreRewritten) {
    auto a = analyzeSource(program(kDeclarations,
                                   "  Χ <- 1 + Χ\n"
                                   "  Χ <- Ι + Χ\n"
                                   "  Χ <- Χ * 2\n"
                                   "  Χ <- 5\n"
                                   "  Χ <- -5 + Χ\n"
                                   "  Χ <- Τ_Ρ(4)\n"
                                   "  Λ <- 3 < Χ\n"));
    ASSERT_FALSE(a->error) << a->errorText();
    // Right-hand side of the i-th main-program statement; every statement here is an assignment.
    auto value = [&](size_t i) { return a->program->statementList.at(i)->as<AssignmentAST>()->right(); };

    auto* sum = value(0)->as<PlusAST>();
    // as<> gives null when the node was not rewritten, and the ASSERT then stops the test before
    // the value checks.
    auto* promoted = sum->left()->as<RealConstantAST>();
    ASSERT_NE(promoted, nullptr);
    EXPECT_EQ(promoted->value.type(), KUVReal::type());
    // The rewritten node keeps the literal's number, 1, now as a real.
    EXPECT_EQ(promoted->value.number(), 1);
    EXPECT_EQ(promoted->start.linePosition, -1);  // made by the rewrite, no position
    // The replaced operand moves to the end of the children.
    EXPECT_EQ(sum->children, (ASTList{sum->right(), sum->left()}));

    // Ι + Χ leaves Ι as a variable: only literals are rewritten, and the Πραγματική result comes
    // from the promotion table alone.
    EXPECT_TRUE(value(1)->as<PlusAST>()->left()->is<VariableAST>());
    // A literal on the right side is rewritten just as one on the left.
    EXPECT_TRUE(value(2)->as<MultiplicationAST>()->right()->is<RealConstantAST>());
    EXPECT_TRUE(value(3)->is<IntegerConstantAST>());  // assignment converts nothing
    // -5 is a UnaryMinusAST over the literal 5, not a literal itself, so it stays integer even
    // though it meets Χ.
    EXPECT_TRUE(value(4)->as<PlusAST>()->left()->is<UnaryMinusAST>());
    EXPECT_TRUE(value(4)->as<PlusAST>()->left()->as<UnaryMinusAST>()->target->is<IntegerConstantAST>());
    EXPECT_TRUE(value(5)->as<FunctionCallAST>()->args[0]->is<IntegerConstantAST>());  // calls convert nothing
    // Comparisons rewrite too: in 3 < Χ the 3 becomes real although the result is Λογική.
    EXPECT_TRUE(value(6)->as<LessThanAST>()->left()->is<RealConstantAST>());
}

// Each body must pass the whole analysis with the shared declarations and subprograms. An integer
// counter accepts a real end (ΜΕΧΡΙ 2.5), and a real counter accepts integer start, end and step.
// A ΠΕΡΙΠΤΩΣΗ on an integer selector may list 2.5, and Α <- Β copies arrays of equal size.
TEST(TypeChecker, StatementsAccepted) {
    const char* rows[] = {
        "  Χ <- 5\n",
        "  Α <- Β\n",
        "  Α[1] <- Ι\n  Μ[1, 2] <- Ι\n",
        "  ΓΙΑ Ι ΑΠΟ 1 ΜΕΧΡΙ 2.5\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n",
        "  ΓΙΑ Χ ΑΠΟ 0.5 ΜΕΧΡΙ 3 ΜΕ_ΒΗΜΑ 0.5\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n",
        "  ΓΙΑ Χ ΑΠΟ 1 ΜΕΧΡΙ 3 ΜΕ_ΒΗΜΑ 1\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n",
        // Loops one after another may share a counter; nested loops on different ones.
        "  ΓΙΑ Ι ΑΠΟ 1 ΜΕΧΡΙ 2\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2\n    ΓΙΑ Κ ΑΠΟ Ι ΜΕΧΡΙ 2\n    ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n",
        "  ΔΙΑΒΑΣΕ Ι, Χ, Σ, Α[1]\n  ΓΡΑΨΕ Ι, Χ, Σ, Λ, Α[1]\n",
        "  ΚΑΛΕΣΕ Π(Χ, Β)\n",
        "  ΑΝ Λ ΤΟΤΕ\n    Ι <- 1\n  ΑΛΛΙΩΣ_ΑΝ Ι > 2 ΤΟΤΕ\n    Ι <- 2\n  ΑΛΛΙΩΣ\n    Ι <- 3\n  ΤΕΛΟΣ_ΑΝ\n",
        "  ΕΠΙΛΕΞΕ Ι\n    ΠΕΡΙΠΤΩΣΗ 1, 2.5, > 7\n      Ι <- 1\n    ΠΕΡΙΠΤΩΣΗ 3..5\n      Ι <- 2\n    ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ\n      Ι <- 3\n  ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n",
        "  ΟΣΟ Ι < 10 ΕΠΑΝΑΛΑΒΕ\n    Ι <- Ι + 1\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n  ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n    Ι <- Ι - 1\n  ΜΕΧΡΙΣ_ΟΤΟΥ Ι = 0\n",
    };
    for (const char* body : rows) expectAccepted(program(kDeclarations, body, kSubprograms));
}

// Each case is a whole program that must fail with one message at one position. p places a body in
// the main program with the shared subprograms. inFunction places it inside function Ζ, which has
// a local Ν, ahead of Ζ's result assignment.
TEST(TypeChecker, StatementErrors) {
    auto p = [](const std::string& body) { return program(kDeclarations, body, kSubprograms); };
    auto inFunction = [](const std::string& body) {
        return program(kDeclarations, "",
                       "ΣΥΝΑΡΤΗΣΗ Ζ: ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Ν\nΑΡΧΗ\n" + body + "  Ζ <- 1\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n");
    };
    // For assignments the target's type comes first and the value's second, and the error sits at
    // "<-". For example, Σ <- 1 gives "Χαρακτήρες και Ακέραια".
    const std::string mismatch = "Περίμενα οι τελεστέοι να είναι του ίδιου τύπου, αλλά έλαβα μη συμβατούς τύπους ";
    const std::string intArray = "Πίνακας από Ακέραια 1 διάστασης";
    // The first "Λ\n" in the source is the declaration ΛΟΓΙΚΕΣ: Λ, so "boolean end" and "ΔΙΑΒΑΣΕ
    // of a boolean" need occurrence 2 to reach the body. The ι inside the Ι loop is refused as the
    // same counter, so counters match across letter case. ΔΙΑΒΑΣΕ under ΑΝ ΨΕΥΔΗΣ is still
    // refused, whether or not the branch can run.
    const ErrorCase cases[] = {
        // Assignment: the value must have the target's type, or be Ακέραια for a Πραγματική one.
        {"real into integer", p("  Ι <- 2.5\n"), mismatch + "Ακέραια και Πραγματική", "<-"},
        {"integer variable plus real", p("  Κ <- Ι + 0.5\n"), mismatch + "Ακέραια και Πραγματική", "<-"},
        {"number into string", p("  Σ <- 1\n"), mismatch + "Χαρακτήρες και Ακέραια", "<-"},
        {"real into an element", p("  Α[1] <- 2.5\n"), mismatch + "Ακέραια και Πραγματική", "<-"},
        {"arrays of other sizes", p("  Α <- Γ\n"), mismatch + intArray + " και " + intArray, "<-"},
        {"scalar into array", p("  Α <- 1\n"), mismatch + intArray + " και Ακέραια", "<-"},
        {"function result of the wrong type",
         program(kDeclarations, "", "ΣΥΝΑΡΤΗΣΗ Ζ: ΑΚΕΡΑΙΑ\nΑΡΧΗ\n  Ζ <- 2.5\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"),
         mismatch + "Ακέραια και Πραγματική", "<-"},
        // Conditions.
        {"ΑΝ on a number", p("  ΑΝ Ι + 1 ΤΟΤΕ\n    Ι <- 1\n  ΤΕΛΟΣ_ΑΝ\n"),
         "Περίμενα τη συνθήκη να είναι τύπου Λογική, αλλά έλαβα μη συμβατό τύπο Ακέραια", "+"},
        {"ΑΛΛΙΩΣ_ΑΝ on a string", p("  ΑΝ Λ ΤΟΤΕ\n    Ι <- 1\n  ΑΛΛΙΩΣ_ΑΝ Σ ΤΟΤΕ\n    Ι <- 2\n  ΤΕΛΟΣ_ΑΝ\n"),
         "Περίμενα τη συνθήκη να είναι τύπου Λογική, αλλά έλαβα μη συμβατό τύπο Χαρακτήρες", "Σ ΤΟΤΕ"},
        {"ΟΣΟ on a number", p("  ΟΣΟ 5 ΕΠΑΝΑΛΑΒΕ\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"),
         "Περίμενα τη συνθήκη επανάληψης να είναι τύπου Λογική, αλλά έλαβα μη συμβατό τύπο Ακέραια", "5"},
        {"ΜΕΧΡΙΣ_ΟΤΟΥ checked before the body", p("  ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n    ΓΡΑΨΕ Α\n  ΜΕΧΡΙΣ_ΟΤΟΥ Χ\n"),
         "Περίμενα τη συνθήκη επανάληψης να είναι τύπου Λογική, αλλά έλαβα μη συμβατό τύπο Πραγματική", "Χ\n"},
        // ΓΙΑ.
        {"string counter", p("  ΓΙΑ Σ ΑΠΟ 1 ΜΕΧΡΙ 2\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"), "Ο μετρητής της ΓΙΑ πρέπει να είναι αριθμητικός.", "Σ ΑΠΟ"},
        {"real start, integer counter", p("  ΓΙΑ Ι ΑΠΟ 0.5 ΜΕΧΡΙ 3\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"),
         "Η αρχική τιμή της ΓΙΑ δεν είναι συμβατή με τον τύπο του μετρητή.", "0.5"},
        {"string start", p("  ΓΙΑ Χ ΑΠΟ Σ ΜΕΧΡΙ 3\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"),
         "Η αρχική τιμή της ΓΙΑ δεν είναι συμβατή με τον τύπο του μετρητή.", "Σ ΜΕΧΡΙ"},
        {"boolean end", p("  ΓΙΑ Ι ΑΠΟ 1 ΜΕΧΡΙ Λ\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"), "Η τελική τιμή της ΓΙΑ πρέπει να είναι αριθμητική.", "Λ\n", 2},
        {"real step, integer counter", p("  ΓΙΑ Ι ΑΠΟ 1 ΜΕΧΡΙ 3 ΜΕ_ΒΗΜΑ 0.5\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"),
         "Το βήμα της ΓΙΑ δεν είναι συμβατό με τον τύπο του μετρητή.", "0.5"},
        {"counter checked after all four are typed", p("  ΓΙΑ Σ ΑΠΟ 1 ΜΕΧΡΙ 2 ΜΕ_ΒΗΜΑ Β\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"),
         "Ο μετρητής της ΓΙΑ πρέπει να είναι αριθμητικός.", "Σ ΑΠΟ"},
        {"element as counter", p("  ΓΙΑ Α[1] ΑΠΟ 1 ΜΕΧΡΙ 2\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"),
         "Ο μετρητής της ΓΙΑ πρέπει να είναι απλή μεταβλητή και όχι στοιχείο πίνακα.", "Α[1]"},
        {"element counter: the bounds come first", p("  ΓΙΑ Α[1] ΑΠΟ 0.5 ΜΕΧΡΙ 2\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"),
         "Η αρχική τιμή της ΓΙΑ δεν είναι συμβατή με τον τύπο του μετρητή.", "0.5"},
        {"nested loop on the same counter",
         p("  ΓΙΑ Ι ΑΠΟ 1 ΜΕΧΡΙ 2\n    ΓΙΑ Κ ΑΠΟ 1 ΜΕΧΡΙ 2\n      ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2\n      ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n    ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"),
         "Δεν επιτρέπεται εμφωλευμένη ΓΙΑ με τον ίδιο μετρητή.", "ι ΑΠΟ"},
        // Input and output.
        {"ΔΙΑΒΑΣΕ in a function, never reached", inFunction("  ΑΝ ΨΕΥΔΗΣ ΤΟΤΕ\n    ΔΙΑΒΑΣΕ Ν\n  ΤΕΛΟΣ_ΑΝ\n"),
         "Απαγορεύεται εντολή Διάβασε μέσα σε συνάρτηση", "ΔΙΑΒΑΣΕ"},
        {"ΓΡΑΨΕ in a function", inFunction("  ΓΙΑ Ν ΑΠΟ 1 ΜΕΧΡΙ 2\n    ΓΡΑΨΕ Ν\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"),
         "Απαγορεύεται εντολή Γράψε μέσα σε συνάρτηση", "ΓΡΑΨΕ"},
        {"ΔΙΑΒΑΣΕ of a boolean", p("  ΔΙΑΒΑΣΕ Ι, Λ\n"), "Δεν μπορώ να διαβάσω μεταβλητή με τύπο Λογική", "Λ\n", 2},
        {"ΔΙΑΒΑΣΕ of an array", p("  ΔΙΑΒΑΣΕ Α\n"), "Δεν μπορώ να διαβάσω μεταβλητή με τύπο " + intArray, "Α\n"},
        {"ΓΡΑΨΕ of an array", p("  ΓΡΑΨΕ 'Α=', Α\n"), "Δεν μπορώ να γράψω μεταβλητή με τύπο " + intArray, "Α\n"},
        // Procedure arguments need exactly the parameter types.
        {"integer for a real parameter", p("  ΚΑΛΕΣΕ Π(4, Β)\n"),
         "Περίμενα την παράμε 'Ρ' να είναι τύπου Πραγματική, αλλά έλαβα μη συμβατό τύπο Ακέραια", "4,"},
        {"array of another size", p("  ΚΑΛΕΣΕ Π(Χ, Γ)\n"),
         "Περίμενα την παράμε 'Τ' να είναι τύπου " + intArray + ", αλλά έλαβα μη συμβατό τύπο " + intArray, "Γ)"},
        // Errors inside subprograms and constants come in declaration order.
        {"ill-typed constant", program("ΣΤΑΘΕΡΕΣ\n  Κ1 = 'α' = 1\n" + kDeclarations, "  Ι <- 2.5\n"),
         mismatch + "Χαρακτήρες και Ακέραια", "= 1"},
    };
    // The order cases fix which error wins when several exist. The constant's error beats the
    // body's Ι <- 2.5. ΜΕΧΡΙΣ_ΟΤΟΥ's condition beats the array ΓΡΑΨΕ in its body. A start value
    // beats an element counter, and a string counter beats an array step.
    for (const ErrorCase& c : cases) expectError(c);
}

// ΔΙΑΒΑΣΕ Λ is refused in general but passes when the statement's annotationKind is Data. The kind
// is set by hand on a tree built up to symbols, then the whole checker runs. The source is
// analysed afresh for each kind, so the first iteration's edit never reaches the second.
TEST(TypeChecker, DataListMayReadABoolean) {
    const std::string source = program(kDeclarations, "  ΔΙΑΒΑΣΕ Λ\n");
    for (AnnotationKind kind : {AnnotationKind::Data, AnnotationKind::None}) {
        auto a = analyzeSource(source, Stage::Symbols);
        ASSERT_FALSE(a->error) << a->errorText();
        // Statement 0 is the ΔΙΑΒΑΣΕ, since the body has only that line.
        a->program->statementList.at(0)->as<ReadAST>()->annotationKind = kind;
        TypeChecker checker(a->program, *a->root, a->context);
        if (kind == AnnotationKind::Data) {
            EXPECT_NO_THROW(checker.run());
        } else {
            EXPECT_THROW(checker.run(), KUVError);
        }
    }
}

// Ζ <- Ν stores an Ακέραια into the Πραγματική result, and Ζ(Ν - 1) with arguments is a recursive
// call typed by that same return type.
TEST(TypeChecker, ResultOfAFunctionInsideItAndNotOutside) {
    // Inside Ζ, Ζ ← … is the result (typed by the return type); a local of the function's name
    // would make that ambiguous and is refused by symbol building.
    expectAccepted(program(kDeclarations, "  Χ <- Ζ(2) + 1\n",
                           "ΣΥΝΑΡΤΗΣΗ Ζ(Ν): ΠΡΑΓΜΑΤΙΚΗ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Ν\nΑΡΧΗ\n  Ζ <- Ν\n  Ζ <- Ζ(Ν - 1) / 2\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"));
}

}  // namespace
}  // namespace kuv::testing

namespace kuv::testing {
namespace {

// Calls applyPromotion directly on nodes built in a bare AstContext, with a null program and an
// empty root scope. An IntegerConstantAST promoted to Πραγματική becomes a RealConstantAST of the
// same number, 7. Asking a real constant for Ακέραια throws KUVError carrying the real node's
// start.
TEST(TypeChecker, PromotionExistsOnlyFromIntegerLiteralToReal) {
    AstContext context;
    auto root = BaseSymbolScope::create(u"root");
    TypeChecker checker(nullptr, *root, context);
    auto* integer = context.make<IntegerConstantAST>(KUVInteger::make(7));
    AST* promoted = checker.applyPromotion(integer, KUVReal::type());
    ASSERT_TRUE(promoted->is<RealConstantAST>());
    EXPECT_EQ(promoted->as<RealConstantAST>()->value.number(), 7);
    auto* real = context.make<RealConstantAST>(KUVReal::make(1.5));
    // A position set by hand, so the test can see the error take its start from the node.
    real->start = Position{4, 2};
    try {
        checker.applyPromotion(real, KUVInteger::type());
        // Reached only if applyPromotion returned instead of throwing.
        ADD_FAILURE();
    } catch (const KUVError& e) {
        EXPECT_EQ(e.message, u"Δεν είναι δυνατή η μετατροπή του τύπου σε Ακέραια");
        EXPECT_EQ(e.start, (Position{4, 2}));
    }
}

}  // namespace
}  // namespace kuv::testing

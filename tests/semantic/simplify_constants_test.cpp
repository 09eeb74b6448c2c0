// Constant simplification: constants' values and types, array sizes as numbers, the errors of
// the pass with their positions, and what it leaves to the later passes.
#include <cmath>

#include "semantic_test_support.h"

namespace kuv::testing {
namespace {

// Scans only the program's top-level declarations, in order, and returns the first constant
// declaration whose name equals the given text exactly; returns nullptr when none matches, so
// callers either assert on the result or rely on the name being present.
ConstantDeclarationAST* constantNamed(ProgramAST* program, std::u16string_view name) {
    for (AST* d : program->declarations)
        if (auto* c = d->as<ConstantDeclarationAST>(); c && c->variable->name == name) return c;
    return nullptr;
}

// Returns the array type of the first top-level variable declaration with this exact name;
// `as<ArrayAST>()` yields null when that variable is not an array, and the function returns
// nullptr when no declaration has the name.
ArrayAST* arrayNamed(ProgramAST* program, std::u16string_view name) {
    for (AST* d : program->declarations)
        if (auto* v = d->as<VariableDeclarationAST>(); v && v->variable->name == name) return v->type->as<ArrayAST>();
    return nullptr;
}

TEST(SimplifyConstants, ConstantsGetTheirValueAndTheClassOfTheValue) {
    // Expected folds: Μ = 10 * 2 = 20; Δ = 7 DIV 2 + 7 MOD 2 + 1 / 4 = 3 + 1 + 0.25 = 4.25; Λ is
    // ΟΧΙ(true) Η true, so true. The body writes Μ so that the program has a statement.
    auto a = analyzeSource(program(
        "ΣΤΑΘΕΡΕΣ\n"
        "  Ν = 10\n"
        "  Μ = Ν * 2\n"
        "  Ρ = Τ_Ρ(16)\n"
        "  Η1 = -Ν + 2.5\n"
        "  Σ = 'κείμενο'\n"
        "  Λ = ΟΧΙ ('α' < 'β') Η Ν >= 10\n"
        "  Δ = 7 DIV 2 + 7 MOD 2 + 1 / 4\n"
        "  Π1 = 2 ^ 10\n"
        "  Τ = Τ_Α(1, 6)\n"
        "  Α1 = Α_Τ(-3)\n",
        "  ΓΡΑΨΕ Μ\n"));
    // `errorText()` is streamed into the message so that a failed run shows the pass's own error.
    ASSERT_FALSE(a->error) << a->errorText();
    // `type` is compared by pointer, because each `::type()` call returns one shared instance per
    // class; `number` is compared with exact double equality, which holds for these short sums.
    struct Row {
        const char16_t* name;
        const KUVType* type;
        double number;
    };
    // Σ, Λ and Τ are left out of the table because their values are a string, a boolean and a
    // random number; they are checked after the loop.
    const Row rows[] = {
        {u"Ν", KUVInteger::type(), 10},
        {u"Μ", KUVInteger::type(), 20},
        {u"Ρ", KUVReal::type(), 4},
        // The operation belongs to the left operand's class: −10 + 2.5 is an integer holding −7.5.
        {u"Η1", KUVInteger::type(), -7.5},
        {u"Δ", KUVInteger::type(), 4.25},
        {u"Π1", KUVInteger::type(), 1024},
        {u"Α1", KUVInteger::type(), 3},
    };
    for (const Row& row : rows) {
        // Labels each failure inside the loop with the constant's name, converted to UTF-8 so
        // gtest can print it.
        SCOPED_TRACE(utf16ToUtf8(row.name));
        ConstantDeclarationAST* c = constantNamed(a->program, row.name);
        ASSERT_NE(c, nullptr);
        // Checks two things: the declaration node's type and the folded value's own type must both
        // be the expected class.
        EXPECT_EQ(c->type, row.type);
        EXPECT_EQ(c->value.type(), row.type);
        EXPECT_EQ(c->value.number(), row.number);
        // Symbol building stores the value in the program's scope.
        EXPECT_EQ(a->programScope()->resolveValueThisScopeOnly(row.name).number(), row.number);
        // The same name must also resolve to a constant symbol whose type matches the folded
        // value's class.
        const auto* symbol = a->programScope()->resolve<VariableSymbol>(row.name);
        ASSERT_NE(symbol, nullptr);
        EXPECT_TRUE(symbol->isConstant);
        EXPECT_EQ(symbol->typePtr(), row.type);
    }
    EXPECT_EQ(constantNamed(a->program, u"Σ")->value.string(), u"κείμενο");
    EXPECT_EQ(constantNamed(a->program, u"Λ")->type, KUVBoolean::type());
    EXPECT_TRUE(constantNamed(a->program, u"Λ")->value.boolean());
    // A random constant is drawn once, during analysis.
    const double t = constantNamed(a->program, u"Τ")->value.number();
    // The draw is only checked for range and wholeness, because each analysis may yield any whole
    // number from 1 to 6.
    EXPECT_TRUE(t >= 1 && t <= 6 && t == std::floor(t)) << t;
}

// Sizes that fold to integers become their numbers. Sizes that fold to a real (2.5), a string or a
// boolean are recorded as -1, not rejected, so the program is still accepted here.
TEST(SimplifyConstants, ArraySizesBecomeNumbersAndOtherConstantsMinusOne) {
    auto a = analyzeSource(program(
        "ΣΤΑΘΕΡΕΣ\n"
        "  Ν = 10\n"
        "  Σ = 'abc'\n"
        "ΜΕΤΑΒΛΗΤΕΣ\n"
        "  ΑΚΕΡΑΙΕΣ: Α[Ν], Β[Ν DIV 2, 3], Γ[2.5], Δ[Σ], Ε1[ΑΛΗΘΗΣ]\n",
        "  Α[1] <- 1\n"));
    ASSERT_FALSE(a->error) << a->errorText();
    // Α's size is Ν = 10, and Β's sizes are 10 DIV 2 = 5 and 3.
    EXPECT_EQ(arrayNamed(a->program, u"Α")->dimensionLengthNumbers, (std::vector<double>{10}));
    EXPECT_EQ(arrayNamed(a->program, u"Β")->dimensionLengthNumbers, (std::vector<double>{5, 3}));
    EXPECT_EQ(arrayNamed(a->program, u"Γ")->dimensionLengthNumbers, (std::vector<double>{-1}));
    EXPECT_EQ(arrayNamed(a->program, u"Δ")->dimensionLengthNumbers, (std::vector<double>{-1}));
    EXPECT_EQ(arrayNamed(a->program, u"Ε1")->dimensionLengthNumbers, (std::vector<double>{-1}));
    // The array type carries the numbers; the symbol keeps the size expressions.
    const auto* b = a->programScope()->resolve<VariableSymbol>(u"Β");
    // The resolved symbol's type is an array type built from the folded numbers, with the declared
    // integer element type.
    ASSERT_TRUE(b->type->isArrayType());
    EXPECT_EQ(b->type->componentType, KUVInteger::type());
    EXPECT_EQ(b->type->dimensionLength, (std::vector<double>{5, 3}));
    // `dimensionLength` on the symbol is a pointer to the list of size expressions. It must be
    // present and hold one expression per dimension.
    ASSERT_TRUE(b->dimensionLength);
    EXPECT_EQ(b->dimensionLength->size(), 2u);
}

TEST(SimplifyConstants, ZeroDivisorThroughAMainConstantIsFoundOnlyWithoutSubprograms) {
    // Κ is a main-program constant equal to 0, so `Υ DIV Κ` has a known zero divisor only when Κ's
    // value is available while the main statements are visited.
    const std::string declarations = "ΣΤΑΘΕΡΕΣ\n  Κ = 0\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ, Υ\n";
    const std::string body = "  Υ <- 1\n  Χ <- Υ DIV Κ\n";
    // Each ErrorCase lists a label, the source, the expected message and the text whose position
    // the error must carry.
    expectError({"no subprograms", program(declarations, body), "Δεν μπορώ να διαιρέσω με το μηδέν", "DIV"});
    // With a subprogram the main statements are visited with no constants at hand; the run
    // reports the division when it happens.
    expectAccepted(program(declarations, body, "ΔΙΑΔΙΚΑΣΙΑ Π\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"));
}

TEST(SimplifyConstants, ProgramFunctionHidingABuiltinIsNeverFolded) {
    // A program function that takes the name of a built-in and returns its argument plus one.
    const std::string function =
        "ΣΥΝΑΡΤΗΣΗ ΗΜ(Χ): ΠΡΑΓΜΑΤΙΚΗ\nΜΕΤΑΒΛΗΤΕΣ\n  ΠΡΑΓΜΑΤΙΚΕΣ: Χ\nΑΡΧΗ\n  ΗΜ <- Χ + 1\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n";
    // The built-in ΗΜ(0) is 0, but the program's ΗΜ(0) is 1: no division by zero is known here.
    expectAccepted(program("ΜΕΤΑΒΛΗΤΕΣ\n  ΠΡΑΓΜΑΤΙΚΕΣ: Ρ\n", "  Ρ <- 1 / ΗΜ(0.0)\n", function));
    // A call to a program function never counts as a constant expression, even when its name
    // matches a built-in that could be evaluated. The error points at the whole call.
    expectError({"constant from the program's function",
                 program("ΣΤΑΘΕΡΕΣ\n  Κ = ΗΜ(30.0)\n", "  ΓΡΑΨΕ Κ\n", function),
                 "Περίμενα σταθερή έκφραση στη δήλωση σταθεράς", "ΗΜ(30.0)"});
}

TEST(SimplifyConstants, Errors) {
    // The subprogram's constant Μ names Ν, which only the main program declares. Inside the
    // subprogram that is not a constant expression, and the case below expects the error at the
    // second Ν, the one in the subprogram.
    const std::string sub = "ΔΙΑΔΙΚΑΣΙΑ Π\nΣΤΑΘΕΡΕΣ\n  Μ = Ν\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n";
    // The cases show the rules of the pass. A constant sees only constants declared above it. A
    // zero divisor is reported even in a branch never taken, and even when it comes from folding,
    // as in (3 - 3) or a built-in's result. The zero divisor is reported before the operand type
    // error in 'α' / 0. Names clash regardless of case (Κ and κ). An error inside a built-in only
    // makes the expression non-constant. Ill-typed constants get the type checker's messages,
    // positioned at the operator.
    const ErrorCase cases[] = {
        {"constant from a later constant", program("ΣΤΑΘΕΡΕΣ\n  Μ = Ν * 2\n  Ν = 10\n", ""),
         "Περίμενα σταθερή έκφραση στη δήλωση σταθεράς", "*"},
        {"constant from a variable", program("ΣΤΑΘΕΡΕΣ\n  Μ = Χ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ\n", ""),
         "Περίμενα σταθερή έκφραση στη δήλωση σταθεράς", "Χ"},
        {"constant from an undeclared name", program("ΣΤΑΘΕΡΕΣ\n  Μ = Ω\n", ""),
         "Περίμενα σταθερή έκφραση στη δήλωση σταθεράς", "Ω"},
        {"constant of a subprogram from a main constant", program("ΣΤΑΘΕΡΕΣ\n  Ν = 1\n", "", sub),
         "Περίμενα σταθερή έκφραση στη δήλωση σταθεράς", "Ν", 2},
        {"array size of a subprogram from a main constant",
         program("ΣΤΑΘΕΡΕΣ\n  Ν = 5\n", "",
                 "ΔΙΑΔΙΚΑΣΙΑ Π\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Α[Ν]\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"),
         "Περίμενα σταθερή έκφραση για διάσταση 1 του πίνακα", "Ν", 2},
        {"second size not constant", program("ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ, Α[3, Χ + 1]\n", ""),
         "Περίμενα σταθερή έκφραση για διάσταση 2 του πίνακα", "+"},
        {"size not constant, through a built-in", program("ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ, Α[Α_Μ(Χ)]\n", ""),
         "Περίμενα σταθερή έκφραση για διάσταση 1 του πίνακα", "Α_Μ"},
        {"built-in error only means not constant", program("ΣΤΑΘΕΡΕΣ\n  Κ = Τ_Ρ(-1)\n", ""),
         "Περίμενα σταθερή έκφραση στη δήλωση σταθεράς", "Τ_Ρ"},
        {"program function", program("ΣΤΑΘΕΡΕΣ\n  Κ = Φ(1)\n", "",
                                     "ΣΥΝΑΡΤΗΣΗ Φ(Α): ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Α\nΑΡΧΗ\n  Φ <- Α\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"),
         "Περίμενα σταθερή έκφραση στη δήλωση σταθεράς", "Φ(1)"},
        {"DIV by zero, never reached", program("ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ, Υ\n", "  ΑΝ ΨΕΥΔΗΣ ΤΟΤΕ\n    Χ <- Υ DIV 0\n  ΤΕΛΟΣ_ΑΝ\n"),
         "Δεν μπορώ να διαιρέσω με το μηδέν", "DIV"},
        {"/ by real zero", program("ΜΕΤΑΒΛΗΤΕΣ\n  ΠΡΑΓΜΑΤΙΚΕΣ: Χ, Υ\n", "  Χ <- Υ / 0.0\n"),
         "Δεν μπορώ να διαιρέσω με το μηδέν", "/"},
        {"MOD by zero", program("ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ, Υ\n", "  Χ <- Υ MOD (3 - 3)\n"),
         "Δεν μπορώ να κάνω mod με το μηδέν", "MOD"},
        {"DIV by real zero", program("ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ, Υ\n", "  Χ <- Υ DIV 0.0\n"),
         "Δεν μπορώ να διαιρέσω με το μηδέν", "DIV"},
        {"zero from a built-in, inside a condition", program("ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ\n", "  ΟΣΟ Χ / Α_Μ(0.5) > 1 ΕΠΑΝΑΛΑΒΕ\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"),
         "Δεν μπορώ να διαιρέσω με το μηδέν", "/"},
        {"zero through a subprogram's constant",
         program("", "",
                 "ΔΙΑΔΙΚΑΣΙΑ Π\nΣΤΑΘΕΡΕΣ\n  Ζ = 0\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ\nΑΡΧΗ\n  Χ <- 1 MOD Ζ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"),
         "Δεν μπορώ να κάνω mod με το μηδέν", "MOD"},
        {"zero inside ΕΠΙΛΕΞΕ", program("ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ\n", "  ΕΠΙΛΕΞΕ Χ\n    ΠΕΡΙΠΤΩΣΗ 1\n      Χ <- 1\n    ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ\n      Χ <- Χ DIV 0\n  ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"),
         "Δεν μπορώ να διαιρέσω με το μηδέν", "DIV"},
        {"zero divisor before the type error", program("ΣΤΑΘΕΡΕΣ\n  Κ = 'α' / 0\n", ""),
         "Δεν μπορώ να διαιρέσω με το μηδέν", "/"},
        {"constant declared twice", program("ΣΤΑΘΕΡΕΣ\n  Κ = 1\n  κ = 2\n", ""),
         "Το αναγνωριστικό 'κ' χρησιμοποιείται ήδη", "κ = 2"},
        {"real overflow in a statement", program("ΜΕΤΑΒΛΗΤΕΣ\n  ΠΡΑΓΜΑΤΙΚΕΣ: Χ\n", "  ΑΝ ΨΕΥΔΗΣ ΤΟΤΕ\n    Χ <- 2.0 ^ 1024\n  ΤΕΛΟΣ_ΑΝ\n"),
         "Μη πεπερασμένο αριθμητικό αποτέλεσμα.", nullptr},
        {"built-in overflow", program("ΜΕΤΑΒΛΗΤΕΣ\n  ΠΡΑΓΜΑΤΙΚΕΣ: Χ\n", "  Χ <- Ε(1000)\n"),
         "Μη πεπερασμένο αριθμητικό αποτέλεσμα.", nullptr},
        // Ill-typed constants end with the later passes' messages, not with this pass's.
        {"constant of mixed kinds", program("ΣΤΑΘΕΡΕΣ\n  Κ = 'α' + 1\n", ""),
         "Περίμενα οι τελεστέοι να είναι του ίδιου τύπου, αλλά έλαβα μη συμβατούς τύπους Χαρακτήρες και Ακέραια", "+"},
        {"constant of strings", program("ΣΤΑΘΕΡΕΣ\n  Σ = 'β'\n  Κ = 'α' * Σ\n", ""),
         "Δεν μπορώ να πραγματοποιήσω την πράξη με τελεστέους τύπου Χαρακτήρες", "*"},
        // Not constant at all: that is reported first.
        {"string with a variable", program("ΣΤΑΘΕΡΕΣ\n  Κ = 'α' * Χ\nΜΕΤΑΒΛΗΤΕΣ\n  ΧΑΡΑΚΤΗΡΕΣ: Χ\n", ""),
         "Περίμενα σταθερή έκφραση στη δήλωση σταθεράς", "*"},
        {"string with a later constant", program("ΣΤΑΘΕΡΕΣ\n  Κ = 'α' + Λ\n  Λ = -'β'\n", ""),
         "Περίμενα σταθερή έκφραση στη δήλωση σταθεράς", "+"},
        {"constant DIV of a real", program("ΣΤΑΘΕΡΕΣ\n  Κ = 5 DIV 2.0\n", ""),
         "Δεν μπορώ να πραγματοποιήσω την πράξη με τελεστέους τύπου Πραγματική", "DIV"},
        {"constant ordering of booleans", program("ΣΤΑΘΕΡΕΣ\n  Κ = ΑΛΗΘΗΣ < ΨΕΥΔΗΣ\n", ""),
         "Δεν μπορώ να πραγματοποιήσω την πράξη με τελεστέους τύπου Λογική", "<"},
        {"constant from an ill-typed constant", program("ΣΤΑΘΕΡΕΣ\n  Κ = -'α'\n  Λ = Κ\n", ""),
         "Δεν μπορώ να πραγματοποιήσω την πράξη με τελεστέο τύπου Χαρακτήρες", "-"},
        {"constant ΟΧΙ of a number", program("ΣΤΑΘΕΡΕΣ\n  Κ = ΟΧΙ 5\n", ""),
         "Περίμενα τον τελεστέο να είναι τύπου Λογική, αλλά έλαβα μη συμβατό τύπο Ακέραια", "ΟΧΙ"},
        {"constant ΚΑΙ of a number", program("ΣΤΑΘΕΡΕΣ\n  Κ = ΑΛΗΘΗΣ ΚΑΙ 5\n", ""),
         "Περίμενα τον δεξιό τελεστέο να είναι τύπου Λογική, αλλά έλαβα μη συμβατό τύπο Ακέραια", "ΚΑΙ"},
        {"constant from a built-in given a string", program("ΣΤΑΘΕΡΕΣ\n  Κ = ΗΜ('α')\n", ""),
         "Περίμενα την παράμετρο 'μοίρες' να είναι τύπου Πραγματική, αλλά έλαβα μη συμβατό τύπο Χαρακτήρες", "'α'"},
        // The same in array sizes, which type checking does not otherwise look at.
        {"size of a kind no operator takes", program("ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Α['α' + 1]\n", ""),
         "Περίμενα οι τελεστέοι να είναι του ίδιου τύπου, αλλά έλαβα μη συμβατούς τύπους Χαρακτήρες και Ακέραια", "+"},
        {"size from an ill-typed constant", program("ΣΤΑΘΕΡΕΣ\n  Κ = 1 < 'β'\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Α[Κ]\n", ""),
         "Περίμενα οι τελεστέοι να είναι του ίδιου τύπου, αλλά έλαβα μη συμβατούς τύπους Ακέραια και Χαρακτήρες", "<"},
        {"size of a subprogram from a built-in given a string",
         program("", "", "ΔΙΑΔΙΚΑΣΙΑ Ρ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Α[2, Τ_Α(1, 'ω')]\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"),
         "Περίμενα την παράμετρο 'β' να είναι τύπου Ακέραια, αλλά έλαβα μη συμβατό τύπο Χαρακτήρες", "'ω'"},
        {"size from a built-in given no arguments", program("ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Α[Α_Μ()]\n", ""),
         "Περίμενα 1 παράμετρο συνάρτησης αλλά έλαβα 0", "Α_Μ"},
        // Reported here, before the later passes look at anything else; the tree keeps its
        // integer literals.
        {"before symbol errors", program("ΣΤΑΘΕΡΕΣ\n  Κ = 2 * 'β'\n", "  ω <- 1\n"),
         "Περίμενα οι τελεστέοι να είναι του ίδιου τύπου, αλλά έλαβα μη συμβατούς τύπους Ακέραια και Χαρακτήρες", "*"},
        {"constant from a built-in given two arguments", program("ΣΤΑΘΕΡΕΣ\n  Κ = ΗΜ(1, 2)\n", ""),
         "Περίμενα 1 παράμετρο συνάρτησης αλλά έλαβα 2", "ΗΜ"},
    };
    // Every case is checked on its own fresh analysis, so one failing case does not hide the rest.
    for (const ErrorCase& c : cases) expectError(c);
}

}  // namespace
}  // namespace kuv::testing

namespace kuv::testing {
namespace {

// The parsers bound the height of their trees; the passes keep a bound of their own for trees
// made otherwise, and stop with the parser's message instead of exhausting the stack.
TEST(AnalysisDepth, ATreeDeeperThanTheBoundIsRefusedByEveryPass) {
    // Runs the same deep tree through each of the three passes in turn, building a fresh context
    // and root scope each time so that no state carries over between stages.
    for (Stage stage : {Stage::Constants, Stage::Symbols, Stage::Types}) {
        AstContext context;
        // The chain is built by hand, not parsed, so the parser's own height limit never applies.
        // The innermost node is the literal 1.
        AST* expression = context.make<IntegerConstantAST>(KUVInteger::make(1));
        // Wraps the literal in 5000 unary minuses, each one level deeper than the last.
        for (int i = 0; i < 5000; ++i) {
            expression = context.make<UnaryMinusAST>(expression);
            expression->start = Position{2, 9};
        }
        // The write statement is the program's only statement, and the program has no
        // declarations.
        auto* write = context.make<WriteAST>(ASTList{expression});
        auto* program = context.make<ProgramAST>(u"Βαθύ", ASTList{}, ASTList{write});
        auto root = BaseSymbolScope::create(u"root");
        // The root scope needs the built-in library injected before any pass can run.
        injectLibrary(*root, 1);
        try {
            // Each pass alone meets the deep tree: the earlier ones run on a shallow stand-in.
            if (stage != Stage::Constants) {
                // The argument is stored in both `args` and `children`, so both must point at the
                // shallow literal for the earlier passes. The later assignment puts the deep chain
                // back into both.
                write->args[0] = write->children[0] = context.make<IntegerConstantAST>(KUVInteger::make(1));
                // The symbol builder depends on the constant pass having run, and the type checker
                // depends on both, so the prerequisites run first, in this order.
                SimplifyConstants(program, *root).run();
                if (stage == Stage::Types) SymbolBuilder(program, *root).run();
                write->args[0] = write->children[0] = expression;
            }
            if (stage == Stage::Constants) SimplifyConstants(program, *root).run();
            if (stage == Stage::Symbols) SymbolBuilder(program, *root).run();
            if (stage == Stage::Types) TypeChecker(program, *root, context).run();
            // Reaching here means the pass under test finished without throwing, which fails the
            // stage.
            ADD_FAILURE() << "no error at stage " << static_cast<int>(stage);
        } catch (const KUVError& e) {
            EXPECT_EQ(e.message, u"Υπερβολικά βαθιά φωλιασμένη έκφραση ή εντολή");
            EXPECT_TRUE(e.hasPosition());
        }
    }
}

}  // namespace
}  // namespace kuv::testing

namespace kuv::testing {
namespace {

TEST(SimplifyConstants, IllTypedConstantIsReportedWithoutRewritingTheTree) {
    // 2 * 0.5 is integer times real, and adding 'β' to that is the type error.
    auto a = analyzeSource(program("ΣΤΑΘΕΡΕΣ\n  Κ = 2 * 0.5 + 'β'\n", ""));
    ASSERT_TRUE(a->error);
    // The message names Πραγματική as the left type, which the type checker derives from the
    // unfolded product.
    EXPECT_EQ(a->errorText(), "Περίμενα οι τελεστέοι να είναι του ίδιου τύπου, αλλά έλαβα μη συμβατούς τύπους Πραγματική και Χαρακτήρες");
    // The first declaration is Κ's. Its expression must still be the original sum node.
    auto* sum = a->program->declarations[0]->as<ConstantDeclarationAST>()->expression->as<PlusAST>();
    ASSERT_NE(sum, nullptr);
    // The product's left operand is still the integer literal 2, so the failed constant left the
    // tree unchanged.
    EXPECT_TRUE(sum->left()->as<MultiplicationAST>()->left()->is<IntegerConstantAST>());
}

}  // namespace
}  // namespace kuv::testing

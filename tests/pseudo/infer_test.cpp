// Type inference: the declarations generated for an algorithm, its auto-read variables, every
// message with its position, and that the generated declarations pass the semantic passes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "pseudo_test_support.h"

namespace kuv::pseudo_test {
namespace {

struct InferCase {
    const char* body;          // the body of an algorithm named Δοκιμή
    const char* declarations;  // see pseudo_test_support.h
    const char* autoRead;      // folded names, sorted
    const char* typeError = nullptr;  // what the semantic passes then say, if anything
};

class Inferred : public ::testing::TestWithParam<InferCase> {};

TEST_P(Inferred, DeclaresAndPassesAnalysis) {
    const InferCase& c = GetParam();
    auto parsed = parse(algorithm(c.body));
    EXPECT_EQ(declarations(parsed->program), c.declarations) << c.body;
    EXPECT_EQ(autoRead(parsed->program), c.autoRead) << c.body;
    const std::optional<KUVError> error = analyzeError(*parsed);
    if (c.typeError) {
        ASSERT_TRUE(error.has_value()) << c.body;
        EXPECT_EQ(utf8(error->message), c.typeError) << c.body;
    } else {
        EXPECT_FALSE(error.has_value()) << c.body << "\n" << utf8(error->message) << " at " << where(error->start);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reading, Inferred,
    ::testing::Values(
        // The sum first makes α and β integer; read first, they are then widened to real.
        InferCase{"Δεδομένα // α, β //\nμ ← (α + β) / 2\nΑποτελέσματα // μ //\n",
                  "α:ΠΡΑΓΜΑΤΙΚΕΣ β:ΠΡΑΓΜΑΤΙΚΕΣ μ:ΠΡΑΓΜΑΤΙΚΕΣ", ""},
        // Only read and printed: the first value typed decides.
        InferCase{"Διάβασε όνομα\nΕμφάνισε 'Γεια σου ', όνομα\n", "όνομα:ΠΡΑΓΜΑΤΙΚΕΣ", "ΟΝΟΜΑ"},
        InferCase{"Δεδομένα // α //\nΑποτελέσματα // α //\n", "α:ΠΡΑΓΜΑΤΙΚΕΣ", "Α"},
        // A plain MOD operand stays integer; a ΓΙΑ bound read first becomes real.
        InferCase{"Διάβασε ν\nΕμφάνισε ν mod 2\n", "ν:ΑΚΕΡΑΙΕΣ", ""},
        InferCase{"Διάβασε ν\nΕμφάνισε ν div 2\n", "ν:ΑΚΕΡΑΙΕΣ", ""},
        InferCase{"Διάβασε ν\nΓια ι από 1 μέχρι ν\nΕμφάνισε ι\nΤέλος_επανάληψης\n", "ν:ΠΡΑΓΜΑΤΙΚΕΣ ι:ΑΚΕΡΑΙΕΣ", ""},
        // A read ΓΙΑ counter stays integer.
        InferCase{"Διάβασε ι\nΓια ι από ι μέχρι 10\nΕμφάνισε ι\nΤέλος_επανάληψης\n", "ι:ΑΚΕΡΑΙΕΣ", ""},
        InferCase{"Διάβασε ν\nν ← ν + 1\nΕμφάνισε ν\n", "ν:ΠΡΑΓΜΑΤΙΚΕΣ", ""},
        // Used before it is read: not widened.
        InferCase{"ν ← 0\nΔιάβασε ν\nΕμφάνισε ν\n", "ν:ΑΚΕΡΑΙΕΣ", ""},
        // Compared with a string or a real before the reading rules apply.
        InferCase{"Διάβασε απάντηση\nΑν απάντηση = 'ναι' τότε Εμφάνισε 'εντάξει'\n", "απάντηση:ΧΑΡΑΚΤΗΡΕΣ", ""},
        InferCase{"α ← 2.5\nΔιάβασε β\nΑν β > α τότε Εμφάνισε β\n", "α:ΠΡΑΓΜΑΤΙΚΕΣ β:ΠΡΑΓΜΑΤΙΚΕΣ", ""},
        // A Λογική variable may be in the data list, not in a ΔΙΑΒΑΣΕ.
        InferCase{"Δεδομένα // σημαία //\nΑν σημαία τότε Εμφάνισε 1\n", "σημαία:ΛΟΓΙΚΕΣ", ""},
        InferCase{"Διάβασε σ\nΌσο σ επανάλαβε\nΔιάβασε σ\nΤέλος_επανάληψης\n", "σ:ΛΟΓΙΚΕΣ", "",
                  "Δεν μπορώ να διαβάσω μεταβλητή με τύπο Λογική"},
        // Elements read into an array nothing else types.
        InferCase{"Για ι από 1 μέχρι 3\nΔιάβασε Α[ι]\nΤέλος_επανάληψης\nΕμφάνισε Α[2]\n",
                  "Α[2147483647]:ΠΡΑΓΜΑΤΙΚΕΣ ι:ΑΚΕΡΑΙΕΣ", "Α"},
        // An index read first is auto-read, hence real, which type checking refuses.
        InferCase{"Διάβασε κ\nΑ[κ] ← 1\nΕμφάνισε Α[1]\n", "Α[2147483647]:ΑΚΕΡΑΙΕΣ κ:ΠΡΑΓΜΑΤΙΚΕΣ", "Κ",
                  "Περίμενα τον δείκτη του πίνακα 'Α' να είναι τύπου Ακέραια αλλά έλαβα μη συμβατό τύπο "
                  "Πραγματική"}));

INSTANTIATE_TEST_SUITE_P(
    Assignments, Inferred,
    ::testing::Values(
        InferCase{"α ← 1\nα ← 2.5\n", "α:ΠΡΑΓΜΑΤΙΚΕΣ", ""},
        InferCase{"α ← 1\nβ ← 2.5\nΑντιμετάθεσε α, β\n",
                  "α:ΠΡΑΓΜΑΤΙΚΕΣ β:ΠΡΑΓΜΑΤΙΚΕΣ __kuv_swap_1:ΠΡΑΓΜΑΤΙΚΕΣ", ""},
        InferCase{"α ← 1\nβ ← 2\nΑντιμετάθεσε α, β\nΑντιμετάθεσε β, α\n",
                  "α:ΑΚΕΡΑΙΕΣ β:ΑΚΕΡΑΙΕΣ __kuv_swap_1:ΑΚΕΡΑΙΕΣ __kuv_swap_2:ΑΚΕΡΑΙΕΣ", ""},
        InferCase{"α ← 'x'\nβ ← 'y'\nΑντιμετάθεσε α, β\n",
                  "α:ΧΑΡΑΚΤΗΡΕΣ β:ΧΑΡΑΚΤΗΡΕΣ __kuv_swap_1:ΧΑΡΑΚΤΗΡΕΣ", ""},
        // Types flow backwards over as many scans as the chain needs.
        InferCase{"α ← β\nβ ← γ\nγ ← -δ\nδ ← 1.5\n",
                  "α:ΠΡΑΓΜΑΤΙΚΕΣ β:ΠΡΑΓΜΑΤΙΚΕΣ γ:ΠΡΑΓΜΑΤΙΚΕΣ δ:ΠΡΑΓΜΑΤΙΚΕΣ", ""},
        InferCase{"βρέθηκε ← Ψευδής\nΑν όχι βρέθηκε και 1 < 2 τότε Εμφάνισε 'όχι'\n", "βρέθηκε:ΛΟΓΙΚΕΣ", ""},
        // Arguments of every function but Τ_Α pull to real; Α_Μ and Τ_Α give integers.
        InferCase{"α ← 3\nβ ← Α_Τ(α)\nγ ← Τ_Α(1, 6)\nδ ← Α_Μ(β)\nε ← Τ_Ρ(γ)\n",
                  "α:ΠΡΑΓΜΑΤΙΚΕΣ β:ΠΡΑΓΜΑΤΙΚΕΣ γ:ΠΡΑΓΜΑΤΙΚΕΣ δ:ΑΚΕΡΑΙΕΣ ε:ΠΡΑΓΜΑΤΙΚΕΣ", ""},
        InferCase{"κ ← 2\nγ ← Τ_Α(κ, 6)\n", "κ:ΑΚΕΡΑΙΕΣ γ:ΑΚΕΡΑΙΕΣ", ""},
        // Loop conditions are Λογική; the counter is integer; a real division makes real.
        InferCase{"ι ← 0\nΑρχή_επανάληψης\nι ← ι + 1\nΜέχρις_ότου ι ≥ 10 ή τέλος_τώρα\nτέλος_τώρα ← Ψευδής\n",
                  "ι:ΑΚΕΡΑΙΕΣ τέλος_τώρα:ΛΟΓΙΚΕΣ", ""},
        InferCase{"Για ι από 1 μέχρι 4\nΕμφάνισε ι / 2\nΤέλος_επανάληψης\n", "ι:ΠΡΑΓΜΑΤΙΚΕΣ", ""}));

INSTANTIATE_TEST_SUITE_P(
    Arrays, Inferred,
    ::testing::Values(
        // Arrays are declared first, whatever came first in the text.
        InferCase{"Για ι από 1 μέχρι 5\nΑ[ι] ← ι * ι\nΤέλος_επανάληψης\nΕμφάνισε Α[3]\n",
                  "Α[2147483647]:ΑΚΕΡΑΙΕΣ ι:ΑΚΕΡΑΙΕΣ", ""},
        InferCase{"Για ι από 1 μέχρι 2\nΓια j από 1 μέχρι 3\nΠ[ι, j] ← ι * j\nΤέλος_επανάληψης\nΤέλος_επανάληψης\n"
                  "Ο[1] ← 'α'\nΛ[2] ← Π[1, 1] > 0\n",
                  "Π[2147483647,2147483647]:ΑΚΕΡΑΙΕΣ Ο[2147483647]:ΧΑΡΑΚΤΗΡΕΣ Λ[2147483647]:ΛΟΓΙΚΕΣ ι:ΑΚΕΡΑΙΕΣ "
                  "j:ΑΚΕΡΑΙΕΣ",
                  ""},
        // An index typed as integer where an element is read or printed.
        InferCase{"Α[1] ← 2.5\nΕμφάνισε Α[κ]\nκ ← 1\n", "Α[2147483647]:ΠΡΑΓΜΑΤΙΚΕΣ κ:ΑΚΕΡΑΙΕΣ", ""},
        // The declaration is spelt as the first use.
        InferCase{"πίνακας[1] ← 0\nΕμφάνισε ΠΙΝΑΚΑΣ[1]\n", "πίνακας[2147483647]:ΑΚΕΡΑΙΕΣ", ""}));

// The declaration takes the first use's position, which symbol building reports.
TEST(InferredDeclarations, PositionOfTheFirstUse) {
    auto parsed = parse("Αλγόριθμος Δοκιμή\nΕμφάνισε 1\n  β ← Α[2]\nΑ[2] ← 1\nΤέλος\n");
    ASSERT_EQ(parsed->program->declarations.size(), 2u);
    EXPECT_EQ(parser_test::span(*parsed->program->declarations[0]), "2:6-2:7");  // Α in Α[2]
    EXPECT_EQ(parser_test::span(*parsed->program->declarations[1]), "2:2-2:3");  // β

    auto clash = parse("Αλγόριθμος Δοκιμή\nΕμφάνισε 1\nδοκιμή ← 1\nΤέλος\n");
    const std::optional<KUVError> error = analyzeError(*clash);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(where(error->start), "2:0");
}

// ---------------------------------------------------------------------------------------------
// Messages

struct InferErrorCase {
    const char* body;
    const char* message;
    const char* at;
    int occurrence = 1;
};

class InferError : public ::testing::TestWithParam<InferErrorCase> {};

TEST_P(InferError, RaisedAt) {
    const InferErrorCase& c = GetParam();
    const std::string source = algorithm(c.body);
    const std::optional<KUVError> error = parseError(source);
    ASSERT_TRUE(error.has_value()) << c.body;
    EXPECT_EQ(utf8(error->message), c.message) << c.body;
    EXPECT_EQ(where(error->start), where(positionOf(u16(source), c.at, c.occurrence))) << c.body;
}

INSTANTIATE_TEST_SUITE_P(
    Arrays, InferError,
    ::testing::Values(
        InferErrorCase{"Α[1] ← 5\nΕμφάνισε Α\n", "Το Α χρησιμοποιείται και ως πίνακας και ως απλή μεταβλητή.", "Α\n"},
        InferErrorCase{"Α[1] ← 5\nΔιάβασε Α\n", "Το Α χρησιμοποιείται και ως πίνακας και ως απλή μεταβλητή.", "Α\n"},
        InferErrorCase{"α ← 1\nα[1] ← 5\n", "Το α χρησιμοποιείται και ως πίνακας και ως απλή μεταβλητή.", "α ← 1"},
        InferErrorCase{"Α[1] ← 5\nΓια α από 1 μέχρι 2\nΤέλος_επανάληψης\n",
                       "Το α χρησιμοποιείται και ως πίνακας και ως απλή μεταβλητή.", "α από"},
        InferErrorCase{"Α[1, 2, 3] ← 0\n", "Η Ψευδογλώσσα υποστηρίζει πίνακες έως δύο διαστάσεων.", "Α["},
        InferErrorCase{"Α[1] ← 0\nΑ[1, 2, 3] ← 0\n", "Η Ψευδογλώσσα υποστηρίζει πίνακες έως δύο διαστάσεων.",
                       "Α[1, 2"},
        InferErrorCase{"Α[1] ← 0\nΑ[1, 2] ← 0\n", "Ο πίνακας Α έχει 1 διαστάσεις.", "Α[1, 2]"},
        InferErrorCase{"Π[1, 1] ← 0\nΕμφάνισε π[1]\n", "Ο πίνακας π έχει 2 διαστάσεις.", "π[1]"},
        InferErrorCase{"Εμφάνισε Α[1]\n",
                       "Ο δείκτης του πίνακα «Α» είναι εκτός ορίων: δεν έχει αρχικοποιηθεί κανένα στοιχείο.", "Α[1]"},
        // Arrays are checked before scalars.
        InferErrorCase{"Εμφάνισε χ, Α[1]\n",
                       "Ο δείκτης του πίνακα «Α» είναι εκτός ορίων: δεν έχει αρχικοποιηθεί κανένα στοιχείο.", "Α[1]"}));

INSTANTIATE_TEST_SUITE_P(
    Scalars, InferError,
    ::testing::Values(
        InferErrorCase{"α ← 1\nα ← 'κείμενο'\n", "Ασυμβίβαστος τύπος για α.", "α ← 'κ"},
        InferErrorCase{"α ← 'x'\nΕμφάνισε α + 1\n", "Ασυμβίβαστος τύπος για α.", "α + 1"},
        InferErrorCase{"σ ← Αληθής\nσ ← σ + 1\n", "Ασυμβίβαστος τύπος για σ.", "σ + 1"},
        InferErrorCase{"Α[1] ← 1\nΑ[2] ← 'x'\n", "Ασυμβίβαστος τύπος για Α.", "Α[2]"},
        InferErrorCase{"α ← 1\nΑν α τότε Εμφάνισε 1\n", "Ασυμβίβαστος τύπος για α.", "α τότε"},
        InferErrorCase{"Εμφάνισε χ\n", "Δεν προσδιορίζεται ο τύπος της μεταβλητής χ.", "χ"},
        // Named as first written.
        InferErrorCase{"Εμφάνισε Χ\nΕμφάνισε χ\n", "Δεν προσδιορίζεται ο τύπος της μεταβλητής Χ.", "Χ"}));

// ---------------------------------------------------------------------------------------------
// Cost

// Operands are typed twice (once alone, once with the operator's type), so a naive walk of an
// operator chain costs 2^length. Chains at the parser's depth limit must stay cheap.
TEST(InferCost, LongOperatorChainsStayCheap) {
    std::string same = "α ← 1\nΕμφάνισε α";
    std::string distinct = "Εμφάνισε χ0";
    std::string compare = "Εμφάνισε (α = 1)";
    for (int i = 1; i < 390; ++i) {
        same += i % 3 ? " + α" : " * α";
        distinct += " - χ" + std::to_string(i);
        compare += " = ψ" + std::to_string(i % 7);
    }
    const auto begin = std::chrono::steady_clock::now();
    auto a = parse(algorithm(same + "\n"));
    EXPECT_EQ(declarations(a->program), "α:ΑΚΕΡΑΙΕΣ");
    auto b = parse(algorithm(distinct + "\nχ389 ← 0.5\n"));
    EXPECT_EQ(b->program->declarations.size(), 390u);
    // A real operand makes the operator real, which reaches its direct operands only.
    EXPECT_NE(declarations(b->program).find("χ0:ΑΚΕΡΑΙΕΣ"), std::string::npos);
    EXPECT_NE(declarations(b->program).find("χ389:ΠΡΑΓΜΑΤΙΚΕΣ"), std::string::npos);
    auto c = parse(algorithm(compare + "\n"));
    EXPECT_EQ(declarations(c->program),
              "α:ΑΚΕΡΑΙΕΣ ψ1:ΛΟΓΙΚΕΣ ψ2:ΛΟΓΙΚΕΣ ψ3:ΛΟΓΙΚΕΣ ψ4:ΛΟΓΙΚΕΣ ψ5:ΛΟΓΙΚΕΣ ψ6:ΛΟΓΙΚΕΣ ψ0:ΛΟΓΙΚΕΣ");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_LT(seconds, 10.0);
}

}  // namespace
}  // namespace kuv::pseudo_test

// The program frame, the ΣΤΑΘΕΡΕΣ and ΜΕΤΑΒΛΗΤΕΣ sections and the subprograms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "parser_test_support.h"
#include "run/execute.h"

namespace kuv::parser_test {
namespace {

// One case of the program table: a complete source text and the expected shape of the ProgramAST
// it parses to, written in the notation of the support header.
struct ProgramCase {
    const char* source;
    const char* shape;
};

// Each INSTANTIATE_TEST_SUITE_P below adds a named group of ProgramCase rows, and every row runs
// through ParsesTo.
class ProgramShape : public ::testing::TestWithParam<ProgramCase> {};

// Streaming the source into the failure message names the failing row, since the generated test
// names only carry an index.
TEST_P(ProgramShape, ParsesTo) {
    const ProgramCase& c = GetParam();
    auto parsed = parse(c.source);
    EXPECT_EQ(shape(parsed->program), c.shape) << c.source;
}

// Even an empty body has one statement, the empty statement `_` that closes every list before the
// closing keyword's line.
INSTANTIATE_TEST_SUITE_P(
    Frame, ProgramShape,
    ::testing::Values(
        ProgramCase{"ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n", "(Program Π {} {_})"},
        // Leading empty and comment-only lines, blank lines after ΑΡΧΗ and at the end.
        ProgramCase{"\n! σχόλιο\n\nΠΡΟΓΡΑΜΜΑ Π\n\nΑΡΧΗ\n\n\nα <- 1\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n\n\n",
                    "(Program Π {} {(<- α 1) _})"},
        // Keywords in any letter case, with or without accents.
        ProgramCase{"πρόγραμμα Άσκηση_1\nαρχή\nγράψε 1\nτέλος_προγράμματος\n", "(Program Άσκηση_1 {} {(Write 1) _})"}));

// Constants come before variables in the declarations, and each name on a type line becomes its
// own var node, so three names on one ΑΚΕΡΑΙΕΣ line give three declarations. Array sizes may be
// expressions, such as Ν + 1.
INSTANTIATE_TEST_SUITE_P(
    Declarations, ProgramShape,
    ::testing::Values(
        ProgramCase{"ΠΡΟΓΡΑΜΜΑ Π\nΣΤΑΘΕΡΕΣ\nα = 1\nβ = 'κ' \n\nγ = α * 2 + 1\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",
                    "(Program Π {(const α 1) (const β \"κ\") (const γ (+ (* α 2) 1))} {_})"},
        ProgramCase{"ΠΡΟΓΡΑΜΜΑ Π\nΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α, β[10], γ[3, Ν + 1]\nΠΡΑΓΜΑΤΙΚΕΣ: δ\n"
                    "ΧΑΡΑΚΤΗΡΕΣ: ε\n\nΛΟΓΙΚΕΣ: ζ\nΑΚΕΡΑΙΕΣ: θ\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",
                    "(Program Π {(var α Integer) (var β (Array Integer 10)) (var γ (Array Integer 3 (+ Ν 1))) "
                    "(var δ Real) (var ε String) (var ζ Boolean) (var θ Integer)} {_})"},
        ProgramCase{"ΠΡΟΓΡΑΜΜΑ Π\nΣΤΑΘΕΡΕΣ\nΝ = 5\nΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",
                    "(Program Π {(const Ν 5) (var α Integer)} {_})"}));

// Subprograms follow ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ and are added to the program's declarations. Their bodies
// start with an extra `_` when the first statement is on the line after ΑΡΧΗ, which the main
// program's body does not. The row whose first statement stands on the ΑΡΧΗ line has no such `_`.
INSTANTIATE_TEST_SUITE_P(
    Subprograms, ProgramShape,
    ::testing::Values(
        ProgramCase{"ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
                    "ΔΙΑΔΙΚΑΣΙΑ Δ(α, β)\nΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α, β\nΑΡΧΗ\nα <- β\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n",
                    "(Program Π {(Procedure Δ (α β) {} {(var α Integer) (var β Integer)} {_ (<- α β) _})} {_})"},
        // Without parameters the parentheses may be empty or left out.
        ProgramCase{"ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\nΔΙΑΔΙΚΑΣΙΑ Δ\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"
                    "ΔΙΑΔΙΚΑΣΙΑ Ε()\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n",
                    "(Program Π {(Procedure Δ () {} {} {_ _}) (Procedure Ε () {} {} {_ _})} {_})"},
        ProgramCase{"ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
                    "ΣΥΝΑΡΤΗΣΗ Φ(α, β): ΑΚΕΡΑΙΑ\nΣΤΑΘΕΡΕΣ\nΚ = 2\nΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α, β\n"
                    "ΑΡΧΗ\nΦ <- α * Κ + β\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n",
                    "(Program Π {(Function Φ (α β) Integer {(const Κ 2)} {(var α Integer) (var β Integer)} "
                    "{_ (<- Φ (+ (* α Κ) β)) _})} {_})"},
        ProgramCase{"ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\nΣΥΝΑΡΤΗΣΗ Φ: ΠΡΑΓΜΑΤΙΚΗ\nΑΡΧΗ\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"
                    "ΣΥΝΑΡΤΗΣΗ Χ(): ΧΑΡΑΚΤΗΡΑΣ\nΑΡΧΗ\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"
                    "ΣΥΝΑΡΤΗΣΗ Λ(α): ΛΟΓΙΚΗ\nΑΡΧΗ\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n",
                    "(Program Π {(Function Φ () Real {} {} {_ _}) (Function Χ () String {} {} {_ _}) "
                    "(Function Λ (α) Boolean {} {} {_ _})} {_})"},
        // The first statement of a subprogram may stand on its ΑΡΧΗ line.
        ProgramCase{"ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\nΔΙΑΔΙΚΑΣΙΑ Δ\nΑΡΧΗ ΓΡΑΨΕ 1\nΓΡΑΨΕ 2\n"
                    "ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\nΣΥΝΑΡΤΗΣΗ Φ: ΑΚΕΡΑΙΑ\nΑΡΧΗ Φ <- 1\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n",
                    "(Program Π {(Procedure Δ () {} {} {(Write 1) (Write 2) _}) "
                    "(Function Φ () Integer {} {} {(<- Φ 1) _})} {_})"},
        // Only line ends may follow the last subprogram.
        ProgramCase{"ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n\n! βοηθητική\nΔΙΑΔΙΚΑΣΙΑ Δ\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n\n\n",
                    "(Program Π {(Procedure Δ () {} {} {_ _})} {_})"}));

// The declarations of a program: constants, then variables, then subprograms, each in source
// order; its children: the declarations, then the statements.
TEST(ProgramDeclarations, OrderAndChildren) {
    // Φ is written before Δ here, so the expected child order shows that subprograms keep source
    // order rather than being grouped by kind.
    auto parsed = parse(
        "ΠΡΟΓΡΑΜΜΑ Π\nΣΤΑΘΕΡΕΣ\nΑ = 1\nΒ = 2\nΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: χ, ψ\nΑΡΧΗ\nΚΑΛΕΣΕ Δ()\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
        "ΣΥΝΑΡΤΗΣΗ Φ: ΑΚΕΡΑΙΑ\nΑΡΧΗ\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\nΔΙΑΔΙΚΑΣΙΑ Δ\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n");
    const ProgramAST* p = parsed->program;
    std::vector<std::string> kinds;
    // kindName gives the node's class name, so the comparison checks both the order and the type
    // of each child.
    for (const AST* child : p->children) kinds.push_back(utf8(child->kindName()));
    EXPECT_EQ(kinds, (std::vector<std::string>{"ConstantDeclarationAST", "ConstantDeclarationAST",
                                               "VariableDeclarationAST", "VariableDeclarationAST",
                                               "FunctionDeclarationAST", "ProcedureDeclarationAST",
                                               "ProcedureCallAST", "EmptyAST"}));
    // Six declarations: two constants, one var per name (χ, ψ), the function and the procedure.
    EXPECT_EQ(p->declarations.size(), 6u);
    // Two statements: the procedure call and the closing empty statement.
    EXPECT_EQ(p->statementList.size(), 2u);
}

// All names of one declaration line share one type node; arrays hold it as their component.
TEST(ProgramDeclarations, OneTypeNodePerLine) {
    // declaring puts these lines between the header and ΑΡΧΗ, so only the declarations are
    // non-empty.
    auto parsed = parse(declaring("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α, β[10], γ[3, 4]\nΑΚΕΡΑΙΕΣ: δ\n"));
    const ASTList& d = parsed->program->declarations;
    ASSERT_EQ(d.size(), 4u);
    const TypeAST* shared = d[0]->as<VariableDeclarationAST>()->type;
    EXPECT_TRUE(shared->is<IntegerAST>());
    // Pointer equality, not equal content: the array declarations reuse the line's IntegerAST as
    // their component type.
    EXPECT_EQ(d[1]->as<VariableDeclarationAST>()->type->as<ArrayAST>()->componentType, shared);
    EXPECT_EQ(d[2]->as<VariableDeclarationAST>()->type->as<ArrayAST>()->componentType, shared);
    // A second ΑΚΕΡΑΙΕΣ line builds a new type node.
    EXPECT_NE(d[3]->as<VariableDeclarationAST>()->type, shared);
}

// The line comments in the source number lines from 0, as span prints them.
TEST(ProgramPositions, FrameDeclarationsAndSubprograms) {
    const std::string source =
        "! σχόλιο\n"                          // 0
        "ΠΡΟΓΡΑΜΜΑ Π\n"                       // 1
        "ΣΤΑΘΕΡΕΣ\n"                          // 2
        "  Όριο = 10\n"                       // 3
        "ΜΕΤΑΒΛΗΤΕΣ\n"                        // 4
        "  ΠΡΑΓΜΑΤΙΚΕΣ: α, β[Όριο]\n"         // 5
        "ΑΡΧΗ\n"                              // 6
        "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"                // 7
        "\n"                                  // 8
        "ΔΙΑΔΙΚΑΣΙΑ Δ(χ)\n"                   // 9
        "ΑΡΧΗ\n"                              // 10
        "ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"                 // 11
        "  ΣΥΝΑΡΤΗΣΗ Φ: ΛΟΓΙΚΗ\n"             // 12
        "ΑΡΧΗ\n"                              // 13
        "\n"                                  // 14
        "ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n";                 // 15
    auto parsed = parse(source);
    const ProgramAST* p = parsed->program;
    // The program takes the position of the text's first token, here the comment line's end.
    EXPECT_EQ(span(*p), "0:8-1:0");
    // closingLine is the 0-based line of ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ.
    EXPECT_EQ(p->closingLine, 7);
    const ASTList& d = p->declarations;
    EXPECT_EQ(span(*d[0]), "3:2-3:6");  // the constant's name
    // A variable declaration spans its own name. Two spaces plus the 11-character ΠΡΑΓΜΑΤΙΚΕΣ end
    // at column 13, the ':' is at 13 and the space at 14, so α sits at 15–16 and β, after ", ", at
    // 18–19.
    EXPECT_EQ(span(*d[1]), "5:15-5:16");
    EXPECT_EQ(span(*d[2]), "5:18-5:19");
    EXPECT_EQ(span(*d[1]->as<VariableDeclarationAST>()->type), "5:2-5:13");  // the type keyword
    const auto* procedure = d[3]->as<ProcedureDeclarationAST>();
    // The procedure spans its 10-character keyword. Its name follows the space at column 11, and χ
    // follows the '(' at column 12.
    EXPECT_EQ(span(*procedure), "9:0-9:10");
    EXPECT_EQ(span(*procedure->name), "9:11-9:12");
    EXPECT_EQ(span(*procedure->args.at(0)), "9:13-9:14");
    EXPECT_EQ(procedure->closingLine, 11);
    const auto* function = d[4]->as<FunctionDeclarationAST>();
    // The indented 9-character ΣΥΝΑΡΤΗΣΗ runs from 2 to 11. Then come Φ at 12, ':' at 13 and a
    // space at 14, so ΛΟΓΙΚΗ spans 15–21.
    EXPECT_EQ(span(*function), "12:2-12:11");
    EXPECT_EQ(span(*function->returnType), "12:15-12:21");
    EXPECT_EQ(function->closingLine, 15);
}

TEST(ProgramPositions, ProgramStartsAtItsFirstToken) {
    EXPECT_EQ(span(*parse("ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n")->program), "0:0-0:9");
    EXPECT_EQ(span(*parse("   ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n")->program), "0:3-0:12");
    EXPECT_EQ(span(*parse("\n\nΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n")->program), "0:0-1:0");
}

// The parser fuzzer's seed programs are valid programs (a seed that fails early explores little).
TEST(FuzzSeeds, ParseWithoutError) {
    int seeds = 0;
    // Only files whose names begin with "parser_" count; rfind with position 0 tests for that
    // prefix.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KUV_SOURCE_DIR) + "/fuzz/corpus")) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("parser_", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // The seed bytes get the same normalizeSource step before being converted back to UTF-8
        // for parseError.
        const std::u16string source = normalizeSource(utf8ToUtf16(text.str()));
        // The streamed message is evaluated only when the expectation fails, so the second
        // parseError is dereferenced only when it holds an error.
        EXPECT_FALSE(parseError(utf8(source)).has_value()) << file << ": " << parseError(utf8(source))->what();
        ++seeds;
    }
    // Without this check, a missing or empty corpus directory would let the loop pass with nothing
    // tested.
    EXPECT_GT(seeds, 0);
}

}  // namespace
}  // namespace kuv::parser_test

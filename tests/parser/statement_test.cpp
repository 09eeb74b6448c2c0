// Statements: the statement list, the nine statements, ΕΠΙΛΕΞΕ as a chain of IfAST nodes,
// positions and closing lines.
#include <gtest/gtest.h>

#include "ast/ast_printer.h"
#include "parser_test_support.h"

namespace kuv::parser_test {
namespace {

struct StatementCase {
    const char* body;   // lines of the main program's body
    const char* shape;  // the shape of its statement list
};

class StatementShape : public ::testing::TestWithParam<StatementCase> {};

TEST_P(StatementShape, ParsesTo) {
    const StatementCase& c = GetParam();
    auto parsed = parse(program(c.body));
    EXPECT_EQ(shapeList(parsed->program->statementList), c.shape) << c.body;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, StatementShape,
    ::testing::Values(
        // A list ends with the empty statement before the closing keyword's line; empty and
        // comment-only lines are empty statements.
        StatementCase{"", "{_}"},
        StatementCase{"α <- 1\n", "{(<- α 1) _}"},
        StatementCase{"α <- 1\n\n! σχόλιο\nβ <- 2\n", "{(<- α 1) _ _ (<- β 2) _}"},
        StatementCase{"α <- 1 ! σχόλιο στο τέλος\n", "{(<- α 1) _}"}));

INSTANTIATE_TEST_SUITE_P(
    Simple, StatementShape,
    ::testing::Values(
        StatementCase{"α <- β + 1\n", "{(<- α (+ β 1)) _}"},
        StatementCase{"α[2] <- 5\n", "{(<- (elem α 2) 5) _}"},
        StatementCase{"α[i, j] <- 0\n", "{(<- (elem α i j) 0) _}"},
        StatementCase{"ΓΡΑΨΕ\n", "{(Write) _}"},
        StatementCase{"ΓΡΑΨΕ 'α =', α, 1 + 2\n", "{(Write \"α =\" α (+ 1 2)) _}"},
        StatementCase{"ΔΙΑΒΑΣΕ\n", "{(Read) _}"},
        StatementCase{"ΔΙΑΒΑΣΕ α, β[1, ι + 1], γ\n", "{(Read α (elem β 1 (+ ι 1)) γ) _}"},
        StatementCase{"ΚΑΛΕΣΕ Δ()\n", "{(Call Δ) _}"},
        StatementCase{"ΚΑΛΕΣΕ Δ(1, α + 1, β[2])\n", "{(Call Δ 1 (+ α 1) (elem β 2)) _}"},
        StatementCase{"γράψε α\nδιάβασε β\nκάλεσε δ(α)\n", "{(Write α) (Read β) (Call δ α) _}"}));

INSTANTIATE_TEST_SUITE_P(
    Blocks, StatementShape,
    ::testing::Values(
        StatementCase{"ΑΝ α > 0 ΤΟΤΕ\nβ <- 1\nΤΕΛΟΣ_ΑΝ\n", "{(If (> α 0) {(<- β 1) _}) _}"},
        StatementCase{"ΑΝ α ΤΟΤΕ\nβ <- 1\nΑΛΛΙΩΣ_ΑΝ γ ΤΟΤΕ\nβ <- 2\nΑΛΛΙΩΣ_ΑΝ δ ΤΟΤΕ\nβ <- 3\nΑΛΛΙΩΣ\nβ <- 4\n"
                      "ΤΕΛΟΣ_ΑΝ\n",
                      "{(If α {(<- β 1) _} (If γ {(<- β 2) _} (If δ {(<- β 3) _} else {(<- β 4) _}))) _}"},
        StatementCase{"ΑΝ α ΤΟΤΕ\nΑΛΛΙΩΣ\nΤΕΛΟΣ_ΑΝ\n", "{(If α {_} else {_}) _}"},
        // A block's closing keyword may stand on the line of its last statement.
        StatementCase{"ΑΝ α ΤΟΤΕ\nβ <- 1 ΤΕΛΟΣ_ΑΝ\n", "{(If α {(<- β 1)}) _}"},
        StatementCase{"ΑΝ α ΤΟΤΕ\nΑΝ β ΤΟΤΕ\nγ <- 1\nΤΕΛΟΣ_ΑΝ\nΤΕΛΟΣ_ΑΝ\n", "{(If α {(If β {(<- γ 1) _}) _}) _}"},
        StatementCase{"ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 10\nΓΡΑΨΕ ι\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n", "{(For ι 1 10 1 {(Write ι) _}) _}"},
        StatementCase{"ΓΙΑ ι ΑΠΟ 10 ΜΕΧΡΙ 1 ΜΕ_ΒΗΜΑ -2\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n", "{(For ι 10 1 (neg 2) {_}) _}"},
        // ΕΠΑΝΑΛΑΒΕ makes the same token as ΑΠΟ, and TO the same as ΜΕΧΡΙ.
        StatementCase{"ΓΙΑ ι ΕΠΑΝΑΛΑΒΕ 1 TO 10\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n", "{(For ι 1 10 1 {_}) _}"},
        StatementCase{"ΓΙΑ α[2] ΑΠΟ 1 ΜΕΧΡΙ 3\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n", "{(For (elem α 2) 1 3 1 {_}) _}"},
        StatementCase{"ΟΣΟ χ < 3 ΕΠΑΝΑΛΑΒΕ\nχ <- χ + 1\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n", "{(While (< χ 3) {(<- χ (+ χ 1)) _}) _}"},
        StatementCase{"ΟΣΟ χ < 3 ΑΠΟ\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n", "{(While (< χ 3) {_}) _}"},
        StatementCase{"ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\nχ <- χ + 1\nΜΕΧΡΙΣ_ΟΤΟΥ χ >= 3\n", "{(Repeat (>= χ 3) {(<- χ (+ χ 1)) _}) _}"},
        StatementCase{"ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\nχ <- 1 ΜΕΧΡΙΣ_ΟΤΟΥ ΑΛΗΘΗΣ\n", "{(Repeat ΑΛΗΘΗΣ {(<- χ 1)}) _}"}));

INSTANTIATE_TEST_SUITE_P(
    Select, StatementShape,
    ::testing::Values(
        StatementCase{"ΕΠΙΛΕΞΕ χ\nΠΕΡΙΠΤΩΣΗ 1\nα <- 1\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n", "{(If (= χ 1) {(<- α 1) _}) _}"},
        StatementCase{"ΕΠΙΛΕΞΕ χ\nΠΕΡΙΠΤΩΣΗ 3..5\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n", "{(If (ΚΑΙ (>= χ 3) (<= χ 5)) {_}) _}"},
        StatementCase{"ΕΠΙΛΕΞΕ χ\nΠΕΡΙΠΤΩΣΗ < 0, <> 3, >= 5, <= 9, = 7, > 1\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n",
                      "{(If (Η (Η (Η (Η (Η (< χ 0) (<> χ 3)) (>= χ 5)) (<= χ 9)) (= χ 7)) (> χ 1)) {_}) _}"},
        StatementCase{"ΕΠΙΛΕΞΕ χ + 1\nΠΕΡΙΠΤΩΣΗ 'α', 1 + 2\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n",
                      "{(If (Η (= (+ χ 1) \"α\") (= (+ χ 1) (+ 1 2))) {_}) _}"},
        StatementCase{"ΕΠΙΛΕΞΕ χ\nΠΕΡΙΠΤΩΣΗ 1\nΠΕΡΙΠΤΩΣΗ 2\nΠΕΡΙΠΤΩΣΗ 3\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n",
                      "{(If (= χ 1) {_} (If (= χ 2) {_} (If (= χ 3) {_}))) _}"},
        // ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ needs no line end after it.
        StatementCase{"ΕΠΙΛΕΞΕ χ\nΠΕΡΙΠΤΩΣΗ 1\nΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ ΓΡΑΨΕ 'γ'\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n",
                      "{(If (= χ 1) {_} else {(Write \"γ\") _}) _}"},
        // A negative or non-literal low bound is an expression: -5 here, 3.5 a real.
        StatementCase{"ΕΠΙΛΕΞΕ χ\nΠΕΡΙΠΤΩΣΗ -5, 3.5\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n",
                      "{(If (Η (= χ (neg 5)) (= χ 3.5r)) {_}) _}"}));

// The example of a selection with several conditions of each kind and a final ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ,
// in full, through the tree printer: shapes, positions and the closing line.
TEST(SelectStatement, ExampleChain) {
    const std::string source = program(
        "ΕΠΙΛΕΞΕ χ\n"                 // 2
        "  ΠΕΡΙΠΤΩΣΗ 1, 3..5, > 10\n"  // 3
        "    ΓΡΑΨΕ 'α'\n"              // 4
        "  ΠΕΡΙΠΤΩΣΗ 2\n"              // 5
        "    ΓΡΑΨΕ 'β'\n"              // 6
        "  ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ\n"         // 7
        "    ΓΡΑΨΕ 'γ'\n"              // 8
        "ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n");          // 9
    auto parsed = parse(source);
    const auto* first = parsed->program->statementList.at(0)->as<IfAST>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(shape(first),
              "(If (Η (Η (= χ 1) (ΚΑΙ (>= χ 3) (<= χ 5))) (> χ 10)) {(Write \"α\") _} "
              "(If (= χ 2) {(Write \"β\") _} else {_ (Write \"γ\") _}))");
    EXPECT_EQ(printTree(first),
              "IfAST closingLine=9 @3:2-3:11\n"
              "  condition: OrAST\n"
              "    left: OrAST\n"
              "      left: EqualsAST @3:12-3:13\n"
              "        left: VariableAST name=χ @2:8-2:9\n"
              "        right: IntegerConstantAST value=1 @3:12-3:13\n"
              "      right: AndAST\n"
              "        left: GreaterEqualsAST @3:16-3:18\n"
              "          left: VariableAST name=χ @2:8-2:9\n"
              "          right: IntegerConstantAST value=3 @3:15-3:16\n"
              "        right: LessEqualsAST @3:16-3:18\n"
              "          left: VariableAST name=χ @2:8-2:9\n"
              "          right: IntegerConstantAST value=5 @3:18-3:19\n"
              "    right: GreaterThanAST @3:21-3:22\n"
              "      left: VariableAST name=χ @2:8-2:9\n"
              "      right: IntegerConstantAST value=10 @3:23-3:25\n"
              "  statementList[0]: WriteAST @4:4-4:9\n"
              "    args[0]: StringConstantAST value=\"α\" @4:10-4:13\n"
              "  statementList[1]: EmptyAST\n"
              "  next: IfAST @5:2-5:11\n"
              "    condition: EqualsAST @5:12-5:13\n"
              "      left: VariableAST name=χ @2:8-2:9\n"
              "      right: IntegerConstantAST value=2 @5:12-5:13\n"
              "    statementList[0]: WriteAST @6:4-6:9\n"
              "      args[0]: StringConstantAST value=\"β\" @6:10-6:13\n"
              "    statementList[1]: EmptyAST\n"
              "    elseStatements[0]: EmptyAST\n"
              "    elseStatements[1]: WriteAST @8:4-8:9\n"
              "      args[0]: StringConstantAST value=\"γ\" @8:10-8:13\n"
              "    elseStatements[2]: EmptyAST\n");

    // One selector node serves every comparison; each case's branch is a child of the one
    // before, so a pass walking children reaches all of them.
    const AST* selector = first->condition->as<OrAST>()->left()->as<OrAST>()->left()->as<EqualsAST>()->left();
    const auto* range = first->condition->as<OrAST>()->left()->as<OrAST>()->right()->as<AndAST>();
    EXPECT_EQ(range->left()->as<BinaryAST>()->left(), selector);
    EXPECT_EQ(range->right()->as<BinaryAST>()->left(), selector);
    EXPECT_EQ(first->next->condition->as<BinaryAST>()->left(), selector);
    EXPECT_EQ(first->children.back(), first->next);
    EXPECT_EQ(first->next->closingLine, -1);
}

TEST(StatementPositions, NodesTakeTheirTokens) {
    const std::string source = program(
        //         1         2
        // 0123456789012345678901234
        "αβ[1] <- 2\n"                         // 2
        "ΑΝ α ΤΟΤΕ\n"                          // 3
        "ΑΛΛΙΩΣ_ΑΝ β ΤΟΤΕ\n"                   // 4
        "ΤΕΛΟΣ_ΑΝ\n"                           // 5
        "  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2\n"              // 6
        "  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"                 // 7
        "ΟΣΟ α ΕΠΑΝΑΛΑΒΕ\n"                    // 8
        "ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"                   // 9
        " ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n"                   // 10
        " ΜΕΧΡΙΣ_ΟΤΟΥ α\n"                     // 11
        "ΔΙΑΒΑΣΕ α, β[1, 2 + 3]\n"             // 12
        "ΓΡΑΨΕ α\n"                            // 13
        "ΚΑΛΕΣΕ Διαδ(1)\n"                     // 14
        "ΔΙΑΒΑΣΕ\n"                            // 15
        "ΓΡΑΨΕ\n");                            // 16
    auto parsed = parse(source);
    const ASTList& s = parsed->program->statementList;
    EXPECT_EQ(span(*s[0]), "2:6-2:8");                         // the arrow
    EXPECT_EQ(span(*s[0]->as<AssignmentAST>()->left()), "2:0-2:4");
    EXPECT_EQ(span(*s[1]), "3:0-3:2");                         // ΑΝ
    EXPECT_EQ(span(*s[1]->as<IfAST>()->next), "4:0-4:9");      // ΑΛΛΙΩΣ_ΑΝ
    EXPECT_EQ(span(*s[2]), "6:2-6:5");                         // ΓΙΑ
    EXPECT_EQ(span(*s[2]->as<ForAST>()->step), "-1:-1--1:-1");  // the implicit step has none
    EXPECT_EQ(span(*s[3]), "8:0-8:3");                         // ΟΣΟ
    EXPECT_EQ(span(*s[4]), "10:1-10:16");                      // ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ
    EXPECT_EQ(span(*s[4]->as<RepeatAST>()->condition), "11:13-11:14");
    EXPECT_EQ(span(*s[5]), "12:0-12:7");                       // ΔΙΑΒΑΣΕ
    // A read element runs from its name to its "]".
    EXPECT_EQ(span(*s[5]->as<ReadAST>()->args[1]), "12:11-12:22");
    EXPECT_EQ(span(*s[6]), "13:0-13:5");                       // ΓΡΑΨΕ
    EXPECT_EQ(span(*s[7]), "14:7-14:11");                      // the procedure's name, not ΚΑΛΕΣΕ
    EXPECT_EQ(span(*s[8]), "15:0-15:7");
    EXPECT_EQ(span(*s[9]), "16:0-16:5");
    EXPECT_EQ(span(*s[10]), "-1:-1--1:-1");                    // an empty statement has none
}

TEST(StatementPositions, ClosingLines) {
    const std::string source = program(
        "ΑΝ α ΤΟΤΕ\n"            // 2
        "ΑΛΛΙΩΣ_ΑΝ β ΤΟΤΕ\n"     // 3
        "ΑΛΛΙΩΣ\n"               // 4
        "  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2\n" // 5
        "  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"   // 6
        "ΤΕΛΟΣ_ΑΝ\n"             // 7
        "ΟΣΟ α ΕΠΑΝΑΛΑΒΕ\n"      // 8
        "\n"                     // 9
        "ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"     // 10
        "ΕΠΙΛΕΞΕ α\n"            // 11
        "ΠΕΡΙΠΤΩΣΗ 1\n"          // 12
        "ΠΕΡΙΠΤΩΣΗ 2\n"          // 13
        "ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"       // 14
        "α <- 1\n");             // 15, ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ on 16
    auto parsed = parse(source);
    const ASTList& s = parsed->program->statementList;
    const auto* ifNode = s[0]->as<IfAST>();
    EXPECT_EQ(ifNode->closingLine, 7);
    EXPECT_EQ(ifNode->next->closingLine, -1);  // only the first branch of a chain has one
    EXPECT_TRUE(ifNode->statementList.at(0)->is<EmptyAST>());
    EXPECT_EQ(ifNode->next->elseStatements.at(0)->as<ForAST>()->closingLine, 6);
    EXPECT_EQ(s[1]->as<WhileAST>()->closingLine, 10);
    EXPECT_EQ(s[2]->as<IfAST>()->closingLine, 14);
    EXPECT_EQ(s[2]->as<IfAST>()->next->closingLine, -1);
    EXPECT_EQ(parsed->program->closingLine, 16);
}

// The ΑΛΛΙΩΣ branch of an ΑΝ and the later cases of ΕΠΙΛΕΞΕ are children of the branch before,
// so that passes walking children see them.
TEST(IfChain, LaterBranchesAreChildren) {
    auto parsed = parse(program("ΑΝ α ΤΟΤΕ\nβ <- 1\nΑΛΛΙΩΣ_ΑΝ γ ΤΟΤΕ\nΑΛΛΙΩΣ\nβ <- 3\nΤΕΛΟΣ_ΑΝ\n"));
    const auto* first = parsed->program->statementList.at(0)->as<IfAST>();
    ASSERT_EQ(first->children.size(), 4u);  // condition, two statements, the next branch
    EXPECT_EQ(first->children[3], first->next);
    const IfAST* second = first->next;
    ASSERT_EQ(second->children.size(), 4u);  // condition, one empty statement, two else statements
    EXPECT_EQ(shape(second->children[2]), "(<- β 3)");
    EXPECT_TRUE(second->hasElse());
}

}  // namespace
}  // namespace kuv::parser_test

// Expressions: the six levels of binary operators, unary operators, atoms, calls and elements,
// with the positions each node takes.
#include <gtest/gtest.h>

#include "parser_test_support.h"

namespace kuv::parser_test {
namespace {

// The value of the single assignment in a program whose body is `x <- {expression}`.
const AST* assignedValue(const Parsed& parsed) {
    const AST* statement = parsed.program->statementList.at(0);
    return statement->as<AssignmentAST>()->right();
}

struct ExpressionCase {
    const char* source;
    const char* shape;
};

class ExpressionShape : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(ExpressionShape, ParsesTo) {
    const ExpressionCase& c = GetParam();
    auto parsed = parse(program(std::string("x <- ") + c.source + "\n"));
    EXPECT_EQ(shape(assignedValue(*parsed)), c.shape) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    Precedence, ExpressionShape,
    ::testing::Values(
        // Unary operators bind tighter than every binary operator, ^ included.
        ExpressionCase{"-2 ^ 2", "(^ (neg 2) 2)"},
        ExpressionCase{"ΟΧΙ α = β", "(= (ΟΧΙ α) β)"},
        ExpressionCase{"ΟΧΙ (α = β)", "(ΟΧΙ (= α β))"},
        // Every level combines left to right, ^ too.
        ExpressionCase{"2 ^ 3 ^ 2", "(^ (^ 2 3) 2)"},
        ExpressionCase{"a < b < c", "(< (< a b) c)"},
        ExpressionCase{"10 - 4 - 3", "(- (- 10 4) 3)"},
        ExpressionCase{"a / b * c DIV d MOD e", "(MOD (DIV (* (/ a b) c) d) e)"},
        ExpressionCase{"a Η b Η c", "(Η (Η a b) c)"},
        ExpressionCase{"a ΚΑΙ b ΚΑΙ c", "(ΚΑΙ (ΚΑΙ a b) c)"},
        // Six levels, loosest to tightest.
        ExpressionCase{"a Η b ΚΑΙ c", "(Η a (ΚΑΙ b c))"},
        ExpressionCase{"a ΚΑΙ b Η c", "(Η (ΚΑΙ a b) c)"},
        ExpressionCase{"a ΚΑΙ b = c", "(ΚΑΙ a (= b c))"},
        ExpressionCase{"a = b + c", "(= a (+ b c))"},
        ExpressionCase{"a + b * c", "(+ a (* b c))"},
        ExpressionCase{"a * b ^ c", "(* a (^ b c))"},
        ExpressionCase{"a ^ b * c + d = e ΚΑΙ f Η g", "(Η (ΚΑΙ (= (+ (* (^ a b) c) d) e) f) g)"},
        ExpressionCase{"a Η b ΚΑΙ c = d + e * f ^ g", "(Η a (ΚΑΙ b (= c (+ d (* e (^ f g))))))"},
        ExpressionCase{"a + b * c - d", "(- (+ a (* b c)) d)"},
        ExpressionCase{"a + b = c + d = e", "(= (= (+ a b) (+ c d)) e)"},
        ExpressionCase{"a <> b", "(<> a b)"},
        ExpressionCase{"a >= b", "(>= a b)"},
        ExpressionCase{"a <= b", "(<= a b)"},
        ExpressionCase{"a > b", "(> a b)"},
        // Parentheses regroup and leave no node.
        ExpressionCase{"(a + b) * c", "(* (+ a b) c)"},
        ExpressionCase{"((((1))))", "1"},
        ExpressionCase{"2 ^ (3 ^ 2)", "(^ 2 (^ 3 2))"},
        // Unary chains and unary operands.
        ExpressionCase{"a - -b", "(- a (neg b))"},
        ExpressionCase{"2 ^ -1", "(^ 2 (neg 1))"},
        ExpressionCase{"ΟΧΙ ΟΧΙ α", "(ΟΧΙ (ΟΧΙ α))"},
        ExpressionCase{"+-+1", "(pos (neg (pos 1)))"},
        ExpressionCase{"-(a + b)", "(neg (+ a b))"},
        ExpressionCase{"-a[1]", "(neg (elem a 1))"},
        ExpressionCase{"-Φ(1) ^ 2", "(^ (neg (call Φ 1)) 2)"}));

INSTANTIATE_TEST_SUITE_P(
    Atoms, ExpressionShape,
    ::testing::Values(ExpressionCase{"12", "12"}, ExpressionCase{"12.5", "12.5r"}, ExpressionCase{"12.", "12r"},
                      ExpressionCase{"'κείμενο'", "\"κείμενο\""}, ExpressionCase{"\"\"", "\"\""},
                      ExpressionCase{"ΑΛΗΘΗΣ", "ΑΛΗΘΗΣ"}, ExpressionCase{"ψευδής", "ΨΕΥΔΗΣ"},
                      ExpressionCase{"Όνομα_1", "Όνομα_1"},
                      ExpressionCase{"α[1]", "(elem α 1)"}, ExpressionCase{"α[i, j + 1]", "(elem α i (+ j 1))"},
                      ExpressionCase{"α[β[1]]", "(elem α (elem β 1))"},
                      ExpressionCase{"Φ()", "(call Φ)"}, ExpressionCase{"Φ(1)", "(call Φ 1)"},
                      ExpressionCase{"Α_Μ(x / 2, Τ_Ρ(y))", "(call Α_Μ (/ x 2) (call Τ_Ρ y))"},
                      ExpressionCase{"Φ(α[1], (2))", "(call Φ (elem α 1) 2)"},
                      // A name followed by a space and "(" is still a call: spaces do not matter.
                      ExpressionCase{"Φ (1)", "(call Φ 1)"}));

// A run of operators of one level takes the position of its first operator at the comparison,
// term and factor levels; Η, ΚΑΙ and ^ nodes take their own operator's.
TEST(ExpressionPositions, OperatorNodes) {
    //                                    0         1         2
    //                                    0123456789012345678901234567
    auto parsed = parse(program("x <- a + b - c * d / e\n"));
    const auto* minus = assignedValue(*parsed)->as<BinaryAST>();
    ASSERT_EQ(minus->kind, ASTKind::Minus);
    EXPECT_EQ(span(*minus), "2:7-2:8");            // the "+", first of the run
    EXPECT_EQ(span(*minus->left()), "2:7-2:8");    // the + node itself
    EXPECT_EQ(span(*minus->right()), "2:15-2:16");  // c * d / e: the "*"
    EXPECT_EQ(span(*minus->right()->as<BinaryAST>()->left()), "2:15-2:16");

    parsed = parse(program("x <- a = b <> c\n"));
    EXPECT_EQ(span(*assignedValue(*parsed)), "2:7-2:8");
    EXPECT_EQ(span(*assignedValue(*parsed)->as<BinaryAST>()->left()), "2:7-2:8");

    parsed = parse(program("x <- a Η b Η c\n"));
    EXPECT_EQ(span(*assignedValue(*parsed)), "2:11-2:12");
    EXPECT_EQ(span(*assignedValue(*parsed)->as<BinaryAST>()->left()), "2:7-2:8");

    parsed = parse(program("x <- a ΚΑΙ b ΚΑΙ c\n"));
    EXPECT_EQ(span(*assignedValue(*parsed)), "2:13-2:16");
    EXPECT_EQ(span(*assignedValue(*parsed)->as<BinaryAST>()->left()), "2:7-2:10");

    parsed = parse(program("x <- 2 ^ 3 ^ 2\n"));
    EXPECT_EQ(span(*assignedValue(*parsed)), "2:11-2:12");
    EXPECT_EQ(span(*assignedValue(*parsed)->as<BinaryAST>()->left()), "2:7-2:8");

    // A new run starts after an operator of another level: (a + b) = (c + d) - e.
    parsed = parse(program("x <- a + b = c + d - e\n"));
    const auto* equals = assignedValue(*parsed)->as<BinaryAST>();
    EXPECT_EQ(span(*equals), "2:11-2:12");
    EXPECT_EQ(span(*equals->left()), "2:7-2:8");
    EXPECT_EQ(span(*equals->right()), "2:15-2:16");
    EXPECT_EQ(span(*equals->right()->as<BinaryAST>()->left()), "2:15-2:16");
}

TEST(ExpressionPositions, AtomsUnaryAndParentheses) {
    //                      0         1         2
    //                      0123456789012345678901234567
    auto parsed = parse(program("x <- -(12.5) + ΟΧΙ 'κ'\n"));
    const auto* plus = assignedValue(*parsed)->as<BinaryAST>();
    EXPECT_EQ(span(*plus->left()), "2:5-2:6");                                   // the "-"
    EXPECT_EQ(span(*plus->left()->as<UnaryAST>()->target), "2:7-2:11");         // the literal, no parenthesis
    EXPECT_EQ(span(*plus->right()), "2:15-2:18");                                // ΟΧΙ
    EXPECT_EQ(span(*plus->right()->as<UnaryAST>()->target), "2:19-2:22");       // the string with its quotes

    parsed = parse(program("x <- (a + b)\n"));
    EXPECT_EQ(span(*assignedValue(*parsed)), "2:8-2:9");  // the inner "+": parentheses leave nothing

    parsed = parse(program("x <- ΑΛΗΘΗΣ Η ΨΕΥΔΗΣ\n"));
    EXPECT_EQ(span(*assignedValue(*parsed)->as<BinaryAST>()->left()), "2:5-2:11");
    EXPECT_EQ(span(*assignedValue(*parsed)->as<BinaryAST>()->right()), "2:14-2:20");
}

TEST(ExpressionPositions, CallsAndElements) {
    //                      0         1         2
    //                      0123456789012345678901234567
    auto parsed = parse(program("x <- Φόρος(1, 2) + α[i, j + 1]\n"));
    const auto* plus = assignedValue(*parsed)->as<BinaryAST>();
    EXPECT_EQ(span(*plus->left()), "2:5-2:10");  // the function's name
    // An element runs from its name to the end of its last index expression, which for j + 1 is
    // the "+" node's end.
    EXPECT_EQ(span(*plus->right()), "2:19-2:27");
    EXPECT_EQ(span(*plus->right()->as<ArrayAccessAST>()->array), "2:19-2:20");

    parsed = parse(program("x <- α[10]\n"));
    EXPECT_EQ(span(*assignedValue(*parsed)), "2:5-2:9");
}

}  // namespace
}  // namespace kuv::parser_test

// Deep nesting is refused with a clear message at the offending token instead of exhausting the
// stack; wide and long texts still parse.
#include <gtest/gtest.h>

#include <functional>

#include "parser_test_support.h"

namespace kuv::parser_test {
namespace {

const std::string kTooDeep = utf8(Parser::kTooDeepMessage);

std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Nested ΑΝ blocks, `depth` deep.
std::string nestedIfs(int depth) {
    return program(repeat("ΑΝ α ΤΟΤΕ\n", depth) + "β <- 1\n" + repeat("ΤΕΛΟΣ_ΑΝ\n", depth));
}

// The deepest nesting accepted and the first refused, for every construct that recurses. The
// statement's own expression is one level, so an expression holds kMaxNesting - 1 of them.
TEST(Depth, LimitOfEachRecursiveConstruct) {
    constexpr int n = Parser::kMaxNesting;
    struct Row {
        const char* name;
        std::function<std::string(int)> text;
        int deepestAccepted;
    } rows[] = {
        {"parentheses", [](int d) { return program("x <- " + repeat("(", d) + "1" + repeat(")", d) + "\n"); }, n - 1},
        {"unary minus", [](int d) { return program("x <- " + repeat("-", d) + "1\n"); }, n - 1},
        {"ΟΧΙ", [](int d) { return program("x <- " + repeat("ΟΧΙ ", d) + "α\n"); }, n - 1},
        {"calls", [](int d) { return program("x <- " + repeat("Φ(", d) + "1" + repeat(")", d) + "\n"); }, n - 1},
        {"indexes", [](int d) { return program("x <- " + repeat("α[", d) + "1" + repeat("]", d) + "\n"); }, n - 1},
        // A right operand that binds tighter is read by a recursion too: here three levels a
        // repetition (the operands of + and *, and the parenthesis).
        {"right operands", [](int d) { return program("x <- " + repeat("1 + 2 * (", d) + "1" + repeat(")", d) + "\n"); },
         (n - 1) / 3},
        // Each block is a level and its condition one more.
        {"ΑΝ blocks", nestedIfs, n - 1},
        {"loops", [](int d) {
             return program(repeat("ΟΣΟ α ΕΠΑΝΑΛΑΒΕ\n", d) + repeat("ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n", d));
         }, n - 1},
        {"repeat loops", [](int d) {
             return program(repeat("ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n", d) + repeat("ΜΕΧΡΙΣ_ΟΤΟΥ α\n", d));
         }, n - 1},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(parseError(row.text(row.deepestAccepted)).has_value()) << row.name;
        const std::optional<KUVError> error = parseError(row.text(row.deepestAccepted + 1));
        ASSERT_TRUE(error.has_value()) << row.name;
        EXPECT_EQ(utf8(error->message), kTooDeep) << row.name;
    }
}

// Far beyond the limit the error is the same, at the token that opens the level too many.
TEST(Depth, RefusedAtTheOffendingToken) {
    const int n = Parser::kMaxNesting;
    std::optional<KUVError> error = parseError(program("x <- " + repeat("(", 100000) + "1" + repeat(")", 100000) + "\n"));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(utf8(error->message), kTooDeep);
    // The statement's expression is the first level; the expression after the n-th "(" is one
    // too many, and it begins with the next "(".
    EXPECT_EQ(span(*error), "2:" + std::to_string(5 + n) + "-2:" + std::to_string(5 + n + 1));

    // The n-th unary operator is one too many.
    error = parseError(program("x <- " + repeat("-", 100000) + "1\n"));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(span(*error), "2:" + std::to_string(5 + n - 1) + "-2:" + std::to_string(5 + n));

    // Deep blocks: reported on the line of the block that is one too deep.
    error = parseError(nestedIfs(20000));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(utf8(error->message), kTooDeep);
    EXPECT_EQ(error->start.linePosition, 2 + n - 1);

    // In a subprogram too.
    error = parseError(program("") + "ΔΙΑΔΙΚΑΣΙΑ Δ\nΑΡΧΗ\n" + repeat("ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2\n", 5000) + "\n");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(utf8(error->message), kTooDeep);
}

// Long runs of arithmetic or logical operators lean left and every stage walks them as loops:
// they are no nesting. Chains of comparisons compare truth values and count, as do the
// comparisons' own operands.
TEST(Depth, ExpressionHeight) {
    const int m = Parser::kMaxExpressionDepth;
    for (const char* op : {" + 1", " Η α", " ΚΑΙ α", " ^ 2", " * 2", " MOD 2", " - 1"}) {
        EXPECT_FALSE(parseError(program("x <- α" + repeat(op, 5 * m) + "\n")).has_value()) << op;
    }
    // (((1 + 1 + …) + 1 + …) + …): a parenthesis on the left continues the run.
    EXPECT_FALSE(parseError(program("x <- " + repeat("(", 4) + "1" + repeat(repeat(" + 1", m) + ")", 4) + "\n")).has_value());
    // The values of one case form a run of Η too.
    std::string conditions = "1";
    for (int i = 0; i < 2 * m; ++i) conditions += ", 1";
    EXPECT_FALSE(parseError(program("ΕΠΙΛΕΞΕ α\nΠΕΡΙΠΤΩΣΗ " + conditions + "\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n")).has_value());

    // k comparisons in a chain make a tree of height k + 1.
    EXPECT_FALSE(parseError(program("x <- α" + repeat(" = α", m - 1) + "\n")).has_value());
    std::optional<KUVError> error = parseError(program("x <- α" + repeat(" = α", m) + "\n"));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(utf8(error->message), kTooDeep);
    EXPECT_EQ(span(*error), "2:" + std::to_string(6 + 4 * m - 3) + "-2:" + std::to_string(6 + 4 * m - 2));
    // A comparison's operands count: each ΚΑΙ's right operand is a comparison one level down.
    error = parseError(program("x <- α" + repeat(" = α", m - 2) + " ΚΑΙ α" + repeat(" = α", m - 1) + "\n"));
    ASSERT_TRUE(error.has_value());
}

// Chains of branches are no nesting either: an ΑΝ chain and an ΕΠΙΛΕΞΕ far longer than the
// nesting limit parse.
TEST(Depth, ChainsOfBranches) {
    const int n = 5 * Parser::kMaxNesting;
    EXPECT_FALSE(parseError(program("ΑΝ α ΤΟΤΕ\n" + repeat("ΑΛΛΙΩΣ_ΑΝ α ΤΟΤΕ\nβ <- 1\n", n) + "ΑΛΛΙΩΣ\nΤΕΛΟΣ_ΑΝ\n"))
                     .has_value());
    EXPECT_FALSE(parseError(program("ΕΠΙΛΕΞΕ α\n" + repeat("ΠΕΡΙΠΤΩΣΗ 1, 2\nβ <- 1\n", n) + "ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"))
                     .has_value());
    // Nested inside, the blocks still count.
    EXPECT_TRUE(parseError(program("ΑΝ α ΤΟΤΕ\nΑΛΛΙΩΣ_ΑΝ α ΤΟΤΕ\n" + repeat("ΑΝ α ΤΟΤΕ\n", n) + repeat("ΤΕΛΟΣ_ΑΝ\n", n + 1)))
                    .has_value());
}

// Long and wide programs are not deep: many statements, many sibling blocks, long argument
// lists, many declarations.
TEST(Depth, WideProgramsParse) {
    std::string body = repeat("ΑΝ α ΤΟΤΕ\nΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2\nβ <- (1 + 2) * -3\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\nΤΕΛΟΣ_ΑΝ\n", 5000);
    body += "ΓΡΑΨΕ 1" + repeat(", 1", 20000) + "\n";
    body += "x <- Φ(1" + repeat(", (((1)))", 20000) + ")\n";
    auto parsed = parse(program(body));
    EXPECT_EQ(parsed->program->statementList.size(), 5003u);
    std::string decls = "ΜΕΤΑΒΛΗΤΕΣ\n";
    for (int i = 0; i < 5000; ++i) decls += "ΑΚΕΡΑΙΕΣ: α" + std::to_string(i) + ", β" + std::to_string(i) + "[10]\n";
    parsed = parse(declaring(decls));
    EXPECT_EQ(parsed->program->declarations.size(), 10000u);
}

}  // namespace
}  // namespace kuv::parser_test

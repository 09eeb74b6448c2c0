/*
 * Checks the generated visitor dispatch against a table written by hand. MethodNameVisitor answers
 * the name of the method it was sent to, and one builder lambda per node class is compared with
 * it; a tally per ASTKind proves each kind appears exactly once. A node class with ASTKind::Other
 * shows that the unknown-class error carries that node's positions, whether it is met directly or
 * as a child, and that a null node fails too. OrderWalker wraps visit to record a pre-order walk,
 * showing that ASTWalker's defaults return through the derived visit. Evaluator, built on a
 * visitor whose every method throws, shows results passing back up through nested visits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ast/ast_visitor.h"
#include "tree_builder.h"

using namespace kuv;
using kuv::testing::TreeBuilder;

namespace {

// Answers the name of the method it was sent to.
class MethodNameVisitor : public ASTVisitor<MethodNameVisitor, std::string> {
public:
// KUV_AST_NODE_LIST calls this once per node class with (Class, Name, KindName). Each expansion
// defines visitName and returns "visit" and the name joined by string-literal concatenation, so
// the Plus entry returns "visitPlus".
#define KUV_TEST_METHOD(Class, Name, KindName) \
    std::string visit##Name(Class*) { return "visit" #Name; }
    // A class added to the node list gets a method here with no other edit. The hand-written table
    // below must still name it, and the seen-count check in SendsEveryClassToItsMethod enforces
    // that.
    KUV_AST_NODE_LIST(KUV_TEST_METHOD)
#undef KUV_TEST_METHOD
};

// One table row: a factory that builds the node in the caller's TreeBuilder, so that builder's
// context holds it, and the method name dispatch must reach.
struct DispatchCase {
    std::function<AST*(TreeBuilder&)> make;
    const char* method;
};

// Written out by hand so that the generated dispatch is checked against the table, not against
// itself.
const DispatchCase kDispatchCases[] = {
    {[](TreeBuilder& b) { return b.assign("α", b.integer(1)); }, "visitAssignment"},
    {[](TreeBuilder& b) { return b.make<BooleanAST>(); }, "visitBoolean"},
    {[](TreeBuilder& b) { return b.make<EmptyAST>(); }, "visitEmpty"},
    {[](TreeBuilder& b) { return b.make<IntegerAST>(); }, "visitInteger"},
    {[](TreeBuilder& b) { return b.integer(1); }, "visitIntegerConstant"},
    {[](TreeBuilder& b) { return b.make<IntegerDivisionAST>(b.integer(7), b.integer(2)); }, "visitIntegerDivision"},
    {[](TreeBuilder& b) { return b.make<MinusAST>(b.integer(7), b.integer(2)); }, "visitMinus"},
    {[](TreeBuilder& b) { return b.make<MultiplicationAST>(b.integer(7), b.integer(2)); }, "visitMultiplication"},
    {[](TreeBuilder& b) { return b.make<PlusAST>(b.integer(7), b.integer(2)); }, "visitPlus"},
    {[](TreeBuilder& b) {
         // Empty parameter, constant, variable and body lists are enough: only the node's class
         // decides which method runs.
         return b.make<ProcedureDeclarationAST>(b.var("Δ"), std::vector<VariableAST*>{},
                                                std::vector<ConstantDeclarationAST*>{},
                                                std::vector<VariableDeclarationAST*>{}, ASTList{});
     },
     "visitProcedureDeclaration"},
    {[](TreeBuilder& b) { return b.make<ProgramAST>(u"Π", ASTList{}, ASTList{}); }, "visitProgram"},
    {[](TreeBuilder& b) { return b.make<RealAST>(); }, "visitReal"},
    {[](TreeBuilder& b) { return b.real(1.5); }, "visitRealConstant"},
    {[](TreeBuilder& b) { return b.make<RealDivisionAST>(b.integer(7), b.integer(2)); }, "visitRealDivision"},
    {[](TreeBuilder& b) { return b.make<UnaryMinusAST>(b.integer(7)); }, "visitUnaryMinus"},
    {[](TreeBuilder& b) { return b.make<UnaryPlusAST>(b.integer(7)); }, "visitUnaryPlus"},
    {[](TreeBuilder& b) { return b.var("α"); }, "visitVariable"},
    {[](TreeBuilder& b) { return b.make<VariableDeclarationAST>(b.var("α"), b.make<IntegerAST>()); },
     "visitVariableDeclaration"},
    {[](TreeBuilder& b) { return b.make<ModAST>(b.integer(7), b.integer(2)); }, "visitMod"},
    {[](TreeBuilder& b) { return b.make<TrueConstantAST>(); }, "visitTrue"},
    {[](TreeBuilder& b) { return b.make<FalseConstantAST>(); }, "visitFalse"},
    {[](TreeBuilder& b) { return b.make<EqualsAST>(b.integer(7), b.integer(2)); }, "visitEquals"},
    {[](TreeBuilder& b) { return b.make<NotEqualsAST>(b.integer(7), b.integer(2)); }, "visitNotEquals"},
    {[](TreeBuilder& b) { return b.make<GreaterThanAST>(b.integer(7), b.integer(2)); }, "visitGreaterThan"},
    {[](TreeBuilder& b) { return b.make<LessThanAST>(b.integer(7), b.integer(2)); }, "visitLessThan"},
    {[](TreeBuilder& b) { return b.make<GreaterEqualsAST>(b.integer(7), b.integer(2)); }, "visitGreaterEquals"},
    {[](TreeBuilder& b) { return b.make<LessEqualsAST>(b.integer(7), b.integer(2)); }, "visitLessEquals"},
    {[](TreeBuilder& b) { return b.make<IfAST>(b.var("α"), ASTList{}); }, "visitIf"},
    {[](TreeBuilder& b) { return b.make<StringAST>(); }, "visitString"},
    {[](TreeBuilder& b) { return b.string("κείμενο"); }, "visitStringConstant"},
    {[](TreeBuilder& b) { return b.make<AndAST>(b.var("α"), b.var("β")); }, "visitAnd"},
    {[](TreeBuilder& b) { return b.make<OrAST>(b.var("α"), b.var("β")); }, "visitOr"},
    {[](TreeBuilder& b) { return b.make<NotAST>(b.var("α")); }, "visitNot"},
    {[](TreeBuilder& b) { return b.make<FunctionCallAST>(u"Α_Μ", ASTList{b.real(2.5)}); }, "visitFunctionCall"},
    {[](TreeBuilder& b) { return b.make<ProcedureCallAST>(u"Δ", ASTList{}); }, "visitProcedureCall"},
    {[](TreeBuilder& b) {
         return b.make<ForAST>(b.var("ι"), b.integer(1), b.integer(3), b.integer(1), ASTList{});
     },
     "visitFor"},
    {[](TreeBuilder& b) { return b.make<WhileAST>(b.var("α"), ASTList{}); }, "visitWhile"},
    {[](TreeBuilder& b) { return b.make<RepeatAST>(b.var("α"), ASTList{}); }, "visitRepeat"},
    {[](TreeBuilder& b) { return b.make<SubrangeAST>(KUVInteger::make(1), KUVInteger::make(2)); }, "visitSubrange"},
    {[](TreeBuilder& b) { return b.make<ArrayAST>(ASTList{b.integer(3)}, b.make<IntegerAST>()); }, "visitArray"},
    {[](TreeBuilder& b) { return b.make<ArrayAccessAST>(b.var("Π"), ASTList{b.integer(1)}); }, "visitArrayAccess"},
    {[](TreeBuilder& b) {
         // The same shape as the procedure declaration, with a return-type node added in third
         // place.
         return b.make<FunctionDeclarationAST>(b.var("Φ"), std::vector<VariableAST*>{}, b.make<IntegerAST>(),
                                               std::vector<ConstantDeclarationAST*>{},
                                               std::vector<VariableDeclarationAST*>{}, ASTList{});
     },
     "visitFunctionDeclaration"},
    {[](TreeBuilder& b) { return b.make<ReadAST>(ASTList{b.var("α")}); }, "visitRead"},
    {[](TreeBuilder& b) { return b.make<WriteAST>(ASTList{}); }, "visitWrite"},
    {[](TreeBuilder& b) { return b.make<ExponentiationAST>(b.integer(2), b.integer(3)); }, "visitExponentiation"},
    {[](TreeBuilder& b) { return b.make<ConstantDeclarationAST>(b.var("Κ"), b.integer(3)); },
     "visitConstantDeclaration"},
};

// Each case is built, dispatched and tallied by its kind. The second loop requires every kind from
// 0 to kASTKindCount − 1 to be hit exactly once. A missing row, or two rows for one kind,
// therefore fails with the kind's name, not only a wrong string.
TEST(ASTVisitor, SendsEveryClassToItsMethod) {
    TreeBuilder b;
    MethodNameVisitor visitor;
    std::vector<int> seen(kASTKindCount, 0);
    for (const auto& c : kDispatchCases) {
        AST* node = c.make(b);
        // Labels any failure in this iteration with the node's kind name, converted from UTF-16
        // for gtest's output.
        SCOPED_TRACE(utf16ToUtf8(node->kindName()));
        EXPECT_EQ(visitor.visit(node), c.method);
        // Indexing the tally by the kind's integer value requires the counted kinds to be numbered
        // consecutively below kASTKindCount.
        ++seen[static_cast<int>(node->kind)];
    }
    for (int i = 0; i < kASTKindCount; ++i) {
        EXPECT_EQ(seen[i], 1) << utf16ToUtf8(astKindName(static_cast<ASTKind>(i)));
    }
}

// A node class the visitor's table does not know.
class StrayAST final : public AST {
public:
    // ASTKind::Other sends visit down its failure branch. kindName supplies the word the error
    // message ends with.
    StrayAST() : AST(ASTKind::Other) {}
    std::u16string_view kindName() const override { return u"StrayAST"; }
};

// TreeBuilder::at stamps 6:4–6:9 on the node, so the test can check that the error reports the
// node's own span.
TEST(ASTVisitor, RejectsANodeOfAnUnknownClassAtTheNode) {
    TreeBuilder b;
    auto* stray = TreeBuilder::at(b.make<StrayAST>(), 6, 4, 6, 9);
    MethodNameVisitor visitor;
    try {
        visitor.visit(stray);
        FAIL() << "expected a failure";
    } catch (const KUVError& e) {
        // The expected text shows the message is a fixed prefix followed directly by kindName().
        EXPECT_EQ(e.message, u"Program error: Unknown AST node type on visitor StrayAST");
        EXPECT_EQ(e.start, (Position{6, 4}));
        EXPECT_EQ(e.end, (Position{6, 9}));
    }
    // Also when met as a child during a walk.
    auto* write = b.make<WriteAST>(ASTList{b.var("α"), stray});
    // The stray is the WriteAST's second argument, so the KUVError has to come out of
    // visitChildren itself, not from a top-level visit.
    EXPECT_THROW(visitor.visitChildren(write), KUVError);
    // A null pointer also ends in KUVError, the same exception type as the unknown class.
    EXPECT_THROW(visitor.visit(nullptr), KUVError);
}

// Records a pre-order walk through a wrapped `visit`, the way the interpreter reports each node
// to the debugger before dispatching; the defaults of ASTWalker must come back through it.
class OrderWalker : public ASTWalker<OrderWalker> {
public:
    // Kind names in the order visit met them, along with the marker strings pushed by overridden
    // methods.
    std::vector<std::string> order;
    // This hides ASTWalker::visit. It records the node before delegating, so each node is listed
    // before its children; the children's entries show that the base calls back into this derived
    // visit.
    void visit(AST* node) {
        order.push_back(utf16ToUtf8(node->kindName()));
        ASTWalker::visit(node);
    }
    // Overrides one default; the walk goes on below it only if it asks.
    void visitWrite(WriteAST* node) { order.push_back("(write, args skipped)"); }
};

TEST(ASTWalker, DefaultsWalkChildrenInOrderThroughTheWrappedVisit) {
    TreeBuilder b;
    // The expected order shows how the default For walk proceeds: the variable first, then the
    // fourth constructor argument (UnaryMinusAST and then its operand), then the two remaining
    // constants, then the body statements in list order.
    auto* loop = b.make<ForAST>(b.var("ι"), b.integer(1), b.integer(10), b.make<UnaryMinusAST>(b.integer(1)),
                                ASTList{b.make<WriteAST>(ASTList{b.var("ι")}), b.make<EmptyAST>()});
    OrderWalker walker;
    walker.visit(loop);
    EXPECT_EQ(walker.order,
              (std::vector<std::string>{"ForAST", "VariableAST", "UnaryMinusAST", "IntegerConstantAST",
                                        "IntegerConstantAST", "IntegerConstantAST", "WriteAST",
                                        "(write, args skipped)", "EmptyAST"}));

    // The same walker is reused, so order is cleared first and the next check sees only visitAll's
    // output.
    walker.order.clear();
    // visitAll passes each element through the wrapped visit in list order. No parent entry is
    // recorded.
    walker.visitAll(ASTList{b.var("α"), b.make<TrueConstantAST>()});
    EXPECT_EQ(walker.order, (std::vector<std::string>{"VariableAST", "TrueConstantAST"}));
}

// A walker with a Value result, as the interpreter is: evaluates integer arithmetic.
template <class Derived, class Result>
class RejectingVisitor : public ASTVisitor<Derived, Result> {
public:
// Every node class that Derived leaves alone throws std::logic_error with "unexpected " and its
// kind name, so it cannot quietly return a default Result.
#define KUV_TEST_REJECT(Class, Name, KindName) \
    Result visit##Name(Class*) { throw std::logic_error("unexpected " KindName); }
    KUV_AST_NODE_LIST(KUV_TEST_REJECT)
#undef KUV_TEST_REJECT
};

// Overrides five methods; CRTP name hiding picks them over the throwing defaults. Every other
// kind, such as a real constant, reaches the base and throws.
class Evaluator : public RejectingVisitor<Evaluator, Value> {
public:
    Value visitIntegerConstant(IntegerConstantAST* node) { return node->value; }
    // Visits both operands recursively and combines them with Value::add, so the result's class
    // follows Value's rules.
    Value visitPlus(PlusAST* node) { return visit(node->left()).add(visit(node->right())); }
    Value visitMultiplication(MultiplicationAST* node) { return visit(node->left()).multiply(visit(node->right())); }
    // UnaryMinusAST holds its operand in the field target, while binary nodes expose left() and
    // right().
    Value visitUnaryMinus(UnaryMinusAST* node) { return visit(node->target).unaryMinus(); }
    Value visitIntegerDivision(IntegerDivisionAST* node) {
        return visit(node->left()).integerDivide(visit(node->right()));
    }
};

// Trace: 2·3 = 6, 1 + 6 = 7, −(2) = −2, and 7 DIV −2 = −3. A floored quotient would give −4; −3
// leaves the remainder 7 − (−3)(−2) = 1 non-negative, the Euclidean rule.
TEST(ASTVisitor, ReturnsTheMethodsResult) {
    TreeBuilder b;
    // (1 + 2 * 3) DIV -2 = 7 DIV -2 = -3
    AST* tree = b.make<IntegerDivisionAST>(
        b.make<PlusAST>(b.integer(1), b.make<MultiplicationAST>(b.integer(2), b.integer(3))),
        b.make<UnaryMinusAST>(b.integer(2)));
    Evaluator evaluator;
    Value v = evaluator.visit(tree);
    // Every operand is an integer constant, so the result stays in the integer class through DIV
    // as well.
    EXPECT_EQ(v.type(), KUVInteger::type());
    EXPECT_EQ(v.number(), -3);
    // RealConstantAST is not overridden, so the RejectingVisitor default throws std::logic_error,
    // which is distinct from the language's KUVError.
    EXPECT_THROW(evaluator.visit(b.real(1.5)), std::logic_error);
}

}  // namespace

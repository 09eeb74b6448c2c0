/*
 * Checks the AST node classes built through TreeBuilder: the order of each class's children list,
 * how operand replacement and ΑΝ chaining edit that list, and the data types that type nodes
 * report. It also covers the promotion of integer literals to reals, kind names and checked
 * downcasts, and the AstContext that owns the nodes. Each test builds its nodes in a fresh
 * TreeBuilder, whose context is passed to promote so that new nodes join the same owner. Expected
 * children are written as ASTList values and compared whole, so order and repeated entries both
 * count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <type_traits>

#include "ast/ast.h"
#include "tree_builder.h"

using namespace kuv;
using kuv::testing::TreeBuilder;

namespace {

// ---------------------------------------------------------------------------------------------
// children order of every class that has children

struct Built {
    // The node under test. Its children must equal expected exactly.
    AST* node;
    // The children in the order the class must list them. Only direct children appear here, never
    // their descendants.
    ASTList expected;
};

struct ChildrenCase {
    const char* name;
    // Builds the node in the builder passed in, so each case's nodes live only as long as that
    // builder.
    std::function<Built(TreeBuilder&)> build;
};

const ChildrenCase kChildrenCases[] = {
    {"ConstantDeclarationAST: variable, expression",
     [](TreeBuilder& b) -> Built {
         auto* v = b.var("Π");
         auto* e = b.real(3.14);
         return {b.make<ConstantDeclarationAST>(v, e), {v, e}};
     }},
    {"VariableDeclarationAST: variable, type",
     [](TreeBuilder& b) -> Built {
         auto* v = b.var("α");
         auto* t = b.make<IntegerAST>();
         return {b.make<VariableDeclarationAST>(v, t), {v, t}};
     }},
    {"ProcedureDeclarationAST: args, constants, variables, statements (name is not a child)",
     [](TreeBuilder& b) -> Built {
         auto* a1 = b.var("α");
         auto* a2 = b.var("β");
         // The constant declaration c is itself the child, and its own variable and value are not
         // listed.
         auto* c = b.make<ConstantDeclarationAST>(b.var("Κ"), b.integer(1));
         auto* v = b.make<VariableDeclarationAST>(b.var("α"), b.make<IntegerAST>());
         auto* s = b.assign("β", b.integer(2));
         // The name variable Δ is passed first but does not appear in expected.
         return {b.make<ProcedureDeclarationAST>(b.var("Δ"), std::vector<VariableAST*>{a1, a2},
                                                 std::vector<ConstantDeclarationAST*>{c},
                                                 std::vector<VariableDeclarationAST*>{v}, ASTList{s}),
                 {a1, a2, c, v, s}};
     }},
    {"FunctionDeclarationAST: args, return type, constants, variables, statements",
     [](TreeBuilder& b) -> Built {
         auto* a = b.var("χ");
         auto* r = b.make<RealAST>();
         auto* v = b.make<VariableDeclarationAST>(b.var("χ"), b.make<RealAST>());
         auto* s = b.assign("Φ", b.var("χ"));
         // The empty constants vector contributes nothing between the return type r and the
         // declaration v.
         return {b.make<FunctionDeclarationAST>(b.var("Φ"), std::vector<VariableAST*>{a}, r,
                                                std::vector<ConstantDeclarationAST*>{},
                                                std::vector<VariableDeclarationAST*>{v}, ASTList{s}),
                 {a, r, v, s}};
     }},
    {"ArrayAST: the component type only, not the sizes",
     [](TreeBuilder& b) -> Built {
         auto* t = b.make<IntegerAST>();
         // The size expressions 3 and Ν are not children, only the component type t is.
         return {b.make<ArrayAST>(ASTList{b.integer(3), b.var("Ν")}, t), {t}};
     }},
    {"AssignmentAST: left, right",
     [](TreeBuilder& b) -> Built {
         auto* l = b.var("α");
         auto* r = b.integer(1);
         return {b.make<AssignmentAST>(l, r), {l, r}};
     }},
    {"ForAST: counter, step, start value, end value, statements",
     [](TreeBuilder& b) -> Built {
         auto* counter = b.var("ι");
         auto* start = b.integer(1);
         auto* end = b.integer(10);
         auto* step = b.integer(2);
         auto* s1 = b.assign("α", b.var("ι"));
         auto* s2 = b.make<EmptyAST>();
         // The constructor takes start, end and step in that order, but the children put step
         // right after the counter: counter, step, start, end, then the statements.
         return {b.make<ForAST>(counter, start, end, step, ASTList{s1, s2}), {counter, step, start, end, s1, s2}};
     }},
    {"WhileAST: condition, statements",
     [](TreeBuilder& b) -> Built {
         auto* c = b.make<LessThanAST>(b.var("χ"), b.integer(3));
         auto* s = b.assign("χ", b.integer(4));
         return {b.make<WhileAST>(c, ASTList{s}), {c, s}};
     }},
    {"RepeatAST: condition, statements",
     [](TreeBuilder& b) -> Built {
         auto* c = b.make<TrueConstantAST>();
         auto* s1 = b.make<EmptyAST>();
         auto* s2 = b.assign("χ", b.integer(4));
         return {b.make<RepeatAST>(c, ASTList{s1, s2}), {c, s1, s2}};
     }},
    {"ReadAST: args",
     [](TreeBuilder& b) -> Built {
         auto* x = b.var("χ");
         auto* e = b.make<ArrayAccessAST>(b.var("Π"), ASTList{b.integer(1)});
         return {b.make<ReadAST>(ASTList{x, e}), {x, e}};
     }},
    {"WriteAST: args",
     [](TreeBuilder& b) -> Built {
         auto* s = b.string("Αποτέλεσμα");
         auto* x = b.var("χ");
         return {b.make<WriteAST>(ASTList{s, x}), {s, x}};
     }},
    {"ProcedureCallAST: args",
     [](TreeBuilder& b) -> Built {
         auto* a = b.integer(1);
         auto* c = b.var("γ");
         return {b.make<ProcedureCallAST>(u"Δ", ASTList{a, c}), {a, c}};
     }},
    {"FunctionCallAST: args",
     [](TreeBuilder& b) -> Built {
         auto* a = b.real(2.0);
         return {b.make<FunctionCallAST>(u"Τ_Ρ", ASTList{a}), {a}};
     }},
    {"ArrayAccessAST: array, accessors",
     [](TreeBuilder& b) -> Built {
         auto* arr = b.var("Π");
         auto* i = b.var("ι");
         auto* j = b.make<PlusAST>(b.var("ι"), b.integer(1));
         return {b.make<ArrayAccessAST>(arr, ASTList{i, j}), {arr, i, j}};
     }},
    {"UnaryMinusAST: target",
     [](TreeBuilder& b) -> Built {
         auto* t = b.integer(5);
         return {b.make<UnaryMinusAST>(t), {t}};
     }},
    {"NotAST: target",
     [](TreeBuilder& b) -> Built {
         auto* t = b.var("α");
         return {b.make<NotAST>(t), {t}};
     }},
};

TEST(ASTChildren, FollowTheOrderOfEachClass) {
    for (const auto& c : kChildrenCases) {
        SCOPED_TRACE(c.name);
        TreeBuilder b;
        // The builder is new for each case, so nodes from one case never appear in another.
        Built built = c.build(b);
        EXPECT_EQ(built.node->children, built.expected);
    }
}

TEST(ASTChildren, LeavesHaveNoChildren) {
    TreeBuilder b;
    AST* leaves[] = {b.var("α"), b.integer(1), b.real(1.5), b.string("x"), b.make<TrueConstantAST>(),
                     b.make<FalseConstantAST>(), b.make<EmptyAST>(), b.make<IntegerAST>(), b.make<RealAST>(),
                     b.make<StringAST>(), b.make<BooleanAST>(),
                     b.make<SubrangeAST>(KUVInteger::make(1), KUVInteger::make(5))};
    // kindName returns UTF-16, so it is converted for the failure message.
    for (AST* leaf : leaves) EXPECT_TRUE(leaf->children.empty()) << utf16ToUtf8(leaf->kindName());
}

TEST(ASTChildren, AddChildAppendsInOrderAndSkipsNull) {
    TreeBuilder b;
    auto* w = b.make<WriteAST>(ASTList{});
    auto* x = b.var("χ");
    auto* y = b.var("ψ");
    // Both addChild and addChildren drop null pointers but keep repeats, so y and x each end up
    // twice in the list.
    w->addChild(x, static_cast<AST*>(nullptr), y);
    w->addChildren(std::vector<VariableAST*>{y, nullptr, x});
    EXPECT_EQ(w->children, (ASTList{x, y, y, x}));
}

TEST(ASTChildren, ProgramListsConstantsVariablesSubprogramsThenStatements) {
    // ΣΤΑΘΕΡΕΣ Α = 1, Β = 2; ΑΚΕΡΑΙΕΣ: χ, ψ (one shared type node); ΔΙΑΔΙΚΑΣΙΑ Δ; two statements.
    TreeBuilder b;
    auto* c1 = b.make<ConstantDeclarationAST>(b.var("Α"), b.integer(1));
    auto* c2 = b.make<ConstantDeclarationAST>(b.var("Β"), b.integer(2));
    // One type node is shared by both declarations of the line, as the parser shares it.
    auto* lineType = b.make<IntegerAST>();
    auto* v1 = b.make<VariableDeclarationAST>(b.var("χ"), lineType);
    auto* v2 = b.make<VariableDeclarationAST>(b.var("ψ"), lineType);
    auto* proc = b.make<ProcedureDeclarationAST>(b.var("Δ"), std::vector<VariableAST*>{},
                                                 std::vector<ConstantDeclarationAST*>{},
                                                 std::vector<VariableDeclarationAST*>{}, ASTList{b.make<EmptyAST>()});
    auto* s1 = b.assign("χ", b.integer(1));
    auto* s2 = b.make<ProcedureCallAST>(u"Δ", ASTList{});
    // The children are the declarations list followed by the statements list, in the order given.
    auto* program = b.make<ProgramAST>(u"Τεστ", ASTList{c1, c2, v1, v2, proc}, ASTList{s1, s2});

    EXPECT_EQ(program->children, (ASTList{c1, c2, v1, v2, proc, s1, s2}));
    EXPECT_EQ(program->name, u"Τεστ");
    EXPECT_EQ(v1->type, v2->type);
    // The shared type node is the second child of each declaration, so it appears in two children
    // lists.
    EXPECT_EQ(v1->children[1], v2->children[1]);  // the shared node is a child of both
    // closingLine stays -1 until something sets it.
    EXPECT_EQ(program->closingLine, -1);
    EXPECT_TRUE(program->autoReadVariables.empty());
}

// ---------------------------------------------------------------------------------------------
// operand replacement

TEST(BinaryAST, ReplacingLeftOperandMovesTheNewNodeToTheEnd) {
    TreeBuilder b;
    auto* one = b.integer(1);
    auto* x = b.var("χ");
    auto* plus = b.make<PlusAST>(one, x);
    ASSERT_EQ(plus->children, (ASTList{one, x}));

    // promote makes a new RealConstantAST in the builder's context and leaves the literal
    // unchanged.
    auto* promoted = one->promote(b.context, KUVReal::type());
    ASSERT_NE(promoted, nullptr);
    // setLeft removes the old left from children and appends the new one at the end, so {one, x}
    // becomes {x, promoted}. left() and right() still report the correct sides afterwards.
    plus->setLeft(promoted);
    EXPECT_EQ(plus->left(), promoted);
    EXPECT_EQ(plus->right(), x);
    EXPECT_EQ(plus->children, (ASTList{x, promoted}));
}

TEST(BinaryAST, ReplacingRightThenLeftKeepsOneEntryPerSide) {
    TreeBuilder b;
    auto* l = b.integer(1);
    auto* r = b.integer(2);
    auto* cmp = b.make<LessEqualsAST>(l, r);
    auto* r2 = b.real(2);
    auto* l2 = b.real(1);
    // Trace: {l, r} becomes {l, r2} after setRight, then {r2, l2} after setLeft.
    cmp->setRight(r2);
    EXPECT_EQ(cmp->children, (ASTList{l, r2}));
    cmp->setLeft(l2);
    EXPECT_EQ(cmp->children, (ASTList{r2, l2}));
    cmp->setLeft(l2);  // the same node again: removed and re-appended
    EXPECT_EQ(cmp->children, (ASTList{r2, l2}));
}

TEST(BinaryAST, ReplacingAnOperandOfOneCaseLeavesTheSharedSelectorElsewhere) {
    // ΕΠΙΛΕΞΕ 5 / ΠΕΡΙΠΤΩΣΗ 2.5 / ΠΕΡΙΠΤΩΣΗ 5: the selector node is the left operand of both
    // comparisons; promoting it in the first must not touch the second.
    TreeBuilder b;
    auto* selector = b.integer(5);
    auto* first = b.make<EqualsAST>(selector, b.real(2.5));
    auto* second = b.make<EqualsAST>(selector, b.integer(5));
    // Only first's left is replaced. selector stays the left operand and child of second, because
    // replacement edits only the node it is called on.
    first->setLeft(selector->promote(b.context, KUVReal::type()));

    EXPECT_TRUE(first->left()->is<RealConstantAST>());
    EXPECT_EQ(second->left(), selector);
    EXPECT_EQ(second->children[0], selector);
    EXPECT_EQ(std::count(first->children.begin(), first->children.end(), selector), 0);
}

// ---------------------------------------------------------------------------------------------
// ΑΝ chains

TEST(IfAST, ChainListsEachBranchUnderThePreviousOne) {
    // ΑΝ c1 ΤΟΤΕ s1 ΑΛΛΙΩΣ_ΑΝ c2 ΤΟΤΕ s2 ΑΛΛΙΩΣ_ΑΝ c3 ΤΟΤΕ s3 ΑΛΛΙΩΣ e1 e2 ΤΕΛΟΣ_ΑΝ
    TreeBuilder b;
    auto* c1 = b.var("α");
    auto* s1 = b.assign("χ", b.integer(1));
    auto* c2 = b.var("β");
    auto* s2 = b.assign("χ", b.integer(2));
    auto* c3 = b.var("γ");
    auto* s3 = b.assign("χ", b.integer(3));
    auto* e1 = b.assign("χ", b.integer(4));
    auto* e2 = b.make<WriteAST>(ASTList{b.var("χ")});

    // addNext with an IfAST appends that branch as a child and sets next. With a statement list,
    // it appends the statements and records them as elseStatements.
    auto* first = b.make<IfAST>(c1, ASTList{s1});
    auto* second = b.make<IfAST>(c2, ASTList{s2});
    auto* third = b.make<IfAST>(c3, ASTList{s3});
    EXPECT_FALSE(first->hasNext());
    first->addNext(second);
    second->addNext(third);
    third->addNext(ASTList{e1, e2});
    // Only the first branch of a chain receives the closing line.
    first->closingLine = 9;

    EXPECT_EQ(first->children, (ASTList{c1, s1, second}));
    EXPECT_EQ(second->children, (ASTList{c2, s2, third}));
    EXPECT_EQ(third->children, (ASTList{c3, s3, e1, e2}));
    EXPECT_EQ(first->next, second);
    EXPECT_TRUE(first->hasNext());
    EXPECT_FALSE(first->hasElse());
    EXPECT_EQ(third->next, nullptr);
    EXPECT_TRUE(third->hasElse());
    EXPECT_EQ(third->elseStatements, (ASTList{e1, e2}));
    EXPECT_EQ(second->closingLine, -1);  // only the first branch carries it
}

TEST(IfAST, LinkingASecondBranchFailsWhateverTheForms) {
    struct Case {
        const char* name;
        bool firstIsList;
        bool secondIsList;
    };
    const Case cases[] = {{"branch then branch", false, false},
                          {"branch then list", false, true},
                          {"list then branch", true, false},
                          {"list then list", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder b;
        // TreeBuilder::at gives the node a position, but the error must still carry none.
        auto* node = TreeBuilder::at(b.make<IfAST>(b.var("α"), ASTList{b.make<EmptyAST>()}), 3, 2, 3, 4);
        auto* branch = b.make<IfAST>(b.var("β"), ASTList{b.make<EmptyAST>()});
        auto* statement = b.assign("χ", b.integer(1));
        if (c.firstIsList) {
            node->addNext(ASTList{statement});
        } else {
            node->addNext(branch);
        }
        // Snapshot taken after the first, successful link, to show that the failed second link
        // leaves the children untouched.
        ASTList before = node->children;
        try {
            if (c.secondIsList) {
                node->addNext(ASTList{b.make<EmptyAST>()});
            } else {
                node->addNext(b.make<IfAST>(b.var("γ"), ASTList{}));
            }
            FAIL() << "expected a failure";
        } catch (const KUVError& e) {
            EXPECT_EQ(e.message, u"Cannot add next if node more than once");
            EXPECT_FALSE(e.hasPosition());
        }
        EXPECT_EQ(node->children, before);  // the failed link changed nothing
        // next is set only when the first link was a branch. A list leaves it null.
        EXPECT_EQ(node->next, c.firstIsList ? nullptr : branch);
    }
}

// ---------------------------------------------------------------------------------------------
// types of type nodes

TEST(TypeAST, ScalarNodesGiveTheSharedDescriptors) {
    TreeBuilder b;
    // dataType returns a TypeRef, and for scalar nodes it holds the shared descriptor that type()
    // returns.
    EXPECT_EQ(b.make<IntegerAST>()->dataType().get(), KUVInteger::type());
    EXPECT_EQ(b.make<RealAST>()->dataType().get(), KUVReal::type());
    EXPECT_EQ(b.make<StringAST>()->dataType().get(), KUVString::type());
    EXPECT_EQ(b.make<BooleanAST>()->dataType().get(), KUVBoolean::type());
    EXPECT_EQ(b.make<BooleanAST>()->scalarType(), KUVBoolean::type());
}

TEST(ArrayAST, EachRequestMakesANewTypeEqualToTheLast) {
    TreeBuilder b;
    auto* array = b.make<ArrayAST>(ASTList{b.integer(10), b.var("Ν")}, b.make<RealAST>());
    array->dimensionLengthNumbers = {10, 3};

    // Each dataType call on an array builds a new descriptor from the current
    // dimensionLengthNumbers and component, so two calls give different objects with equal
    // contents.
    TypeRef first = array->dataType();
    TypeRef second = static_cast<TypeAST*>(array)->dataType();  // through the base: same rule
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(first->isArrayType());
    EXPECT_EQ(first->componentType, KUVReal::type());
    EXPECT_EQ(first->dimensionLength, (std::vector<double>{10, 3}));

    DebugInfoProvider where;
    // assertTypeEquality throws KUVError when the two types differ. The default DebugInfoProvider
    // only supplies where the check happened.
    EXPECT_NO_THROW(assertTypeEquality({where, first.get(), second.get()}));

    // A later change of the numbers shows in the next request only.
    array->dimensionLengthNumbers = {10, 4};
    EXPECT_EQ(first->dimensionLength, (std::vector<double>{10, 3}));
    EXPECT_THROW(assertTypeEquality({where, first.get(), array->dataType().get()}), KUVError);
}

TEST(ArrayAST, DataTypeFailsUntilComponentAndSizesAreKnown) {
    struct Case {
        const char* name;
        std::function<ArrayAST*(TreeBuilder&)> build;
        const char16_t* message;
    };
    // An array component fails with the same message as a missing one. When both the component and
    // the numbers are missing, the component message wins, so the component is checked first. The
    // numbers must be filled for every size expression: one number for two sizes is refused.
    const Case cases[] = {
        {"no component node",
         [](TreeBuilder& b) {
             auto* a = b.make<ArrayAST>(ASTList{b.integer(3)}, nullptr);
             a->dimensionLengthNumbers = {3};
             return a;
         },
         u"Program error: Could not calculate ArrayAST data type: component type has no data type"},
        {"an array as component",
         [](TreeBuilder& b) {
             auto* inner = b.make<ArrayAST>(ASTList{b.integer(3)}, b.make<IntegerAST>());
             inner->dimensionLengthNumbers = {3};
             auto* a = b.make<ArrayAST>(ASTList{b.integer(2)}, inner);
             a->dimensionLengthNumbers = {2};
             return a;
         },
         u"Program error: Could not calculate ArrayAST data type: component type has no data type"},
        {"component checked before sizes",
         [](TreeBuilder& b) { return b.make<ArrayAST>(ASTList{b.integer(3)}, nullptr); },
         u"Program error: Could not calculate ArrayAST data type: component type has no data type"},
        {"sizes not folded",
         [](TreeBuilder& b) { return b.make<ArrayAST>(ASTList{b.integer(3), b.integer(4)}, b.make<StringAST>()); },
         u"Program error: Could not calculate ArrayAST data type: dimension length numbers not filled"},
        {"fewer numbers than sizes",
         [](TreeBuilder& b) {
             auto* a = b.make<ArrayAST>(ASTList{b.integer(3), b.integer(4)}, b.make<StringAST>());
             a->dimensionLengthNumbers = {3};
             return a;
         },
         u"Program error: Could not calculate ArrayAST data type: dimension length numbers not filled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder b;
        // The node has a position, yet the error carries none.
        ArrayAST* array = TreeBuilder::at(c.build(b), 1, 2, 1, 3);
        try {
            (void)array->dataType();
            FAIL() << "expected a failure";
        } catch (const KUVError& e) {
            EXPECT_EQ(e.message, c.message);
            EXPECT_FALSE(e.hasPosition());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// promotion

TEST(IntegerConstantAST, PromotesToANewRealConstantWithoutPosition) {
    TreeBuilder b;
    auto* literal = TreeBuilder::at(b.integer(7), 4, 10, 4, 11);
    // Snapshot of the node count, so the test can show that promotion adds exactly one node to the
    // same context.
    size_t before = b.context.nodeCount();

    AST* promoted = literal->promote(b.context, KUVReal::type());
    ASSERT_NE(promoted, nullptr);
    auto* real = promoted->as<RealConstantAST>();
    ASSERT_NE(real, nullptr);
    EXPECT_NE(promoted, static_cast<AST*>(literal));
    EXPECT_EQ(b.context.nodeCount(), before + 1);  // owned by the tree's context
    EXPECT_EQ(real->value.type(), KUVReal::type());
    EXPECT_EQ(real->value.number(), 7);
    EXPECT_EQ(real->dataType, KUVReal::type());
    // The new node has default positions and does not copy the literal's span.
    EXPECT_EQ(real->start, Position{});
    EXPECT_EQ(real->end, Position{});
    // the literal itself is untouched
    EXPECT_EQ(literal->value.type(), KUVInteger::type());
    EXPECT_EQ(literal->start, (Position{4, 10}));
}

TEST(IntegerConstantAST, HasNoOtherPromotionAndNoOtherNodeHasAny) {
    TreeBuilder b;
    // Integer constants promote only to real. Asking for string or for their own type gives null.
    EXPECT_EQ(b.integer(1)->promote(b.context, KUVString::type()), nullptr);
    EXPECT_EQ(b.integer(1)->promote(b.context, KUVInteger::type()), nullptr);
    // Every other kind, including real and unary or binary nodes over integers, returns null for
    // any promotion.
    AST* others[] = {b.real(1), b.string("1"), b.make<TrueConstantAST>(), b.var("α"),
                     b.make<UnaryMinusAST>(b.integer(5)), b.make<PlusAST>(b.integer(1), b.integer(2))};
    for (AST* node : others) {
        EXPECT_EQ(node->promote(b.context, KUVReal::type()), nullptr) << utf16ToUtf8(node->kindName());
    }
}

TEST(IntegerConstantAST, PromotingAnOverflowedLiteralFailsAsARealWould) {
    // A 400-digit literal holds an infinite integer; as a real it is not finite.
    TreeBuilder b;
    // An infinite value makes promotion throw the same error that a non-finite real result raises.
    auto* literal = b.integer(std::numeric_limits<double>::infinity());
    try {
        literal->promote(b.context, KUVReal::type());
        FAIL() << "expected a failure";
    } catch (const KUVError& e) {
        EXPECT_EQ(e.message, u"Μη πεπερασμένο αριθμητικό αποτέλεσμα.");
    }
}

// ---------------------------------------------------------------------------------------------
// kinds

#define KUV_TEST_GROUPS(Class, Name, KindName)                                                         \
    static_assert(Class::Kind == ASTKind::Name);                                                       \
    static_assert(BinaryAST::classof(Class::Kind) == std::is_base_of_v<BinaryAST, Class>, #Class);     \
    static_assert(UnaryAST::classof(Class::Kind) == std::is_base_of_v<UnaryAST, Class>, #Class);       \
    static_assert(ConstantAST::classof(Class::Kind) == std::is_base_of_v<ConstantAST, Class>, #Class); \
    static_assert(TypeAST::classof(Class::Kind) == std::is_base_of_v<TypeAST, Class>, #Class);
// For every node class in the list, this checks at compile time that its Kind constant equals the
// listed name, and that each group's classof on that kind agrees with whether the class derives
// from that group.
KUV_AST_NODE_LIST(KUV_TEST_GROUPS)
#undef KUV_TEST_GROUPS

TEST(ASTKind, KindNamesAreClassNamesExceptTheTwoDivisions) {
    struct Case {
        ASTKind kind;
        const char16_t* name;
    };
    // The two division kinds have names that differ from their class names, as listed. Other's
    // name is "AST".
    const Case cases[] = {
        {ASTKind::IntegerDivision, u"IntegerDivisonAST"}, {ASTKind::RealDivision, u"RealDivisonAST"},
        {ASTKind::True, u"TrueConstantAST"},              {ASTKind::False, u"FalseConstantAST"},
        {ASTKind::If, u"IfAST"},                          {ASTKind::ConstantDeclaration, u"ConstantDeclarationAST"},
        {ASTKind::Other, u"AST"},
    };
    for (const auto& c : cases) EXPECT_EQ(astKindName(c.kind), c.name);

    TreeBuilder b;
    EXPECT_EQ(b.make<IntegerDivisionAST>(b.integer(7), b.integer(2))->kindName(), u"IntegerDivisonAST");
    EXPECT_EQ(b.make<RealDivisionAST>(b.integer(7), b.integer(2))->kindName(), u"RealDivisonAST");
}

TEST(ASTKind, NamesMapBackToKinds) {
    // Every kind below kASTKindCount must map back from its own name.
    for (int i = 0; i < kASTKindCount; ++i) {
        auto kind = static_cast<ASTKind>(i);
        EXPECT_EQ(astKindFromName(astKindName(kind)), kind) << utf16ToUtf8(astKindName(kind));
    }
    // Only the kind names count: the division classes' own spellings are not kind names.
    EXPECT_EQ(astKindFromName(u"IntegerDivisionAST"), std::nullopt);
    EXPECT_EQ(astKindFromName(u"RealDivisionAST"), std::nullopt);
    // astKindFromName gives nullopt for "AST", Other's name, so Other lies outside the kinds the
    // loop covers. Matching is case-sensitive, so "ifast" is not IfAST.
    EXPECT_EQ(astKindFromName(u"AST"), std::nullopt);
    EXPECT_EQ(astKindFromName(u"ifast"), std::nullopt);
}

TEST(ASTKind, CheckedDowncasts) {
    TreeBuilder b;
    AST* node = b.make<ModAST>(b.integer(7), b.integer(2));
    EXPECT_TRUE(node->is<BinaryAST>());
    EXPECT_TRUE(node->is<ModAST>());
    EXPECT_FALSE(node->is<PlusAST>());
    // as<T> returns null when the kind is outside T's group, and is<T> tests membership in that
    // group or class.
    EXPECT_EQ(node->as<UnaryAST>(), nullptr);
    ASSERT_NE(node->as<BinaryAST>(), nullptr);
    EXPECT_TRUE(node->as<BinaryAST>()->left()->is<ConstantAST>());
    const AST* constant = b.make<FalseConstantAST>();
    ASSERT_NE(constant->as<ConstantAST>(), nullptr);
    // The False constant's value has boolean type and holds false.
    EXPECT_EQ(constant->as<ConstantAST>()->dataType, KUVBoolean::type());
    EXPECT_FALSE(constant->as<ConstantAST>()->value.boolean());
}

// ---------------------------------------------------------------------------------------------
// ownership

TEST(AstContext, KeepsNodesAliveAcrossMovesAndFreesDeepTreesWithoutRecursion) {
    AstContext moved;
    // Nodes already there are destroyed by the move assignment (a leak would show under ASan).
    moved.make<VariableAST>(u"ένα όνομα αρκετά μακρύ ώστε να μη χωρά στο ίδιο το αντικείμενο");
    AST* root = nullptr;
    {
        AstContext context;
        // a+a+a+… as the parser's left-associative loop builds it: a 100 000-deep chain.
        AST* chain = context.make<VariableAST>(u"α");
        // Each step makes a PlusAST and a new VariableAST, so the count is 1 + 2 × 100 000 = 200
        // 001.
        for (int i = 0; i < 100000; ++i) chain = context.make<PlusAST>(chain, context.make<VariableAST>(u"α"));
        root = chain;
        // The move assignment transfers ownership, so root still points to a live node after
        // context is destroyed.
        moved = std::move(context);
    }
    EXPECT_EQ(moved.nodeCount(), 200001u);
    auto* plus = root->as<PlusAST>();
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->right()->as<VariableAST>()->name, u"α");
    // `moved` is destroyed here: one flat loop over the nodes, whatever the tree's depth.
}

}  // namespace

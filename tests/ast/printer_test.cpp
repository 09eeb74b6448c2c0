/*
 * Checks printTree and describeNode, which render nodes as indented text with one line per node.
 * Each line shows two spaces per level, the field the node fills in its parent (with an index for
 * list fields), the kind name, the fields that are set, and an @start-end position. The position
 * is left out when the node has none or positions are turned off. The tests cover a full program,
 * a select chain whose selector node recurs under several comparisons, fields that later stages
 * fill, and the guards for null nodes, cycles and very deep trees.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ast/ast_printer.h"
#include "tree_builder.h"

using namespace kuv;
using kuv::testing::TreeBuilder;

namespace {

TEST(PrintTree, ShowsKindsFieldsAndPositions) {
    // ΠΡΟΓΡΑΜΜΑ Τεστ
    // ΣΤΑΘΕΡΕΣ
    //   Ν = 3
    // ΜΕΤΑΒΛΗΤΕΣ
    //   ΑΚΕΡΑΙΕΣ: ι, Π[Ν]
    // ΑΡΧΗ
    //   ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ Ν
    //     Π[ι] <- ι * 2.5
    //   ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ
    //   ΓΡΑΨΕ "Τέλος \"ok\"", -Ν
    // ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ
    TreeBuilder b;
    using B = TreeBuilder;
    // B::at sets the start and end line:column, which print as @2:2-2:3.
    auto* n = B::at(b.make<ConstantDeclarationAST>(B::at(b.var("Ν"), 2, 2, 2, 3), B::at(b.integer(3), 2, 6, 2, 7)),
                    2, 2, 2, 3);
    // type and value appear on the declaration's line only because they are set here.
    n->type = KUVInteger::type();
    n->value = KUVInteger::make(3);
    auto* lineType = B::at(b.make<IntegerAST>(), 4, 2, 4, 10);
    auto* i = B::at(b.make<VariableDeclarationAST>(B::at(b.var("ι"), 4, 12, 4, 13), lineType), 4, 12, 4, 13);
    // The array node is never given a position, so its line has no @ part. The same holds for the
    // step literal below.
    auto* array = b.make<ArrayAST>(ASTList{B::at(b.var("Ν"), 4, 17, 4, 18)}, lineType);
    array->dimensionLengthNumbers = {3};
    auto* p = B::at(b.make<VariableDeclarationAST>(B::at(b.var("Π"), 4, 15, 4, 16), array), 4, 15, 4, 16);
    auto* element = B::at(b.make<ArrayAccessAST>(B::at(b.var("Π"), 7, 4, 7, 5), ASTList{B::at(b.var("ι"), 7, 6, 7, 7)}),
                          7, 4, 7, 7);
    auto* product = B::at(b.make<MultiplicationAST>(B::at(b.var("ι"), 7, 12, 7, 13), B::at(b.real(2.5), 7, 16, 7, 19)),
                          7, 14, 7, 15);
    auto* loop = B::at(b.make<ForAST>(B::at(b.var("ι"), 6, 6, 6, 7), B::at(b.integer(1), 6, 12, 6, 13),
                                      B::at(b.var("Ν"), 6, 20, 6, 21), b.integer(1),
                                      ASTList{B::at(b.make<AssignmentAST>(element, product), 7, 9, 7, 11)}),
                       6, 2, 6, 5);
    loop->closingLine = 8;
    auto* write = B::at(b.make<WriteAST>(ASTList{B::at(b.string("Τέλος \"ok\""), 9, 8, 9, 20),
                                                 B::at(b.make<UnaryMinusAST>(B::at(b.var("Ν"), 9, 23, 9, 24)), 9, 22,
                                                       9, 23)}),
                        9, 2, 9, 7);
    // The declarations print as declarations[k] and the statements as statementList[k], each list
    // indexed from zero.
    auto* program = B::at(b.make<ProgramAST>(u"Τεστ", ASTList{n, i, p}, ASTList{loop, write}), 0, 0, 0, 10);
    program->closingLine = 10;

    EXPECT_EQ(printTree(program),
              "ProgramAST name=Τεστ closingLine=10 @0:0-0:10\n"
              "  declarations[0]: ConstantDeclarationAST type=KUVInteger value=3 @2:2-2:3\n"
              "    variable: VariableAST name=Ν @2:2-2:3\n"
              "    expression: IntegerConstantAST value=3 @2:6-2:7\n"
              "  declarations[1]: VariableDeclarationAST @4:12-4:13\n"
              "    variable: VariableAST name=ι @4:12-4:13\n"
              "    type: IntegerAST @4:2-4:10\n"
              "  declarations[2]: VariableDeclarationAST @4:15-4:16\n"
              "    variable: VariableAST name=Π @4:15-4:16\n"
              "    type: ArrayAST dimensionLengthNumbers=[3]\n"
              "      dimensionLength[0]: VariableAST name=Ν @4:17-4:18\n"
              "      componentType: IntegerAST @4:2-4:10\n"
              "  statementList[0]: ForAST closingLine=8 @6:2-6:5\n"
              "    counter: VariableAST name=ι @6:6-6:7\n"
              "    startValue: IntegerConstantAST value=1 @6:12-6:13\n"
              "    endValue: VariableAST name=Ν @6:20-6:21\n"
              "    step: IntegerConstantAST value=1\n"
              "    statementList[0]: AssignmentAST @7:9-7:11\n"
              "      left: ArrayAccessAST @7:4-7:7\n"
              "        array: VariableAST name=Π @7:4-7:5\n"
              "        accessors[0]: VariableAST name=ι @7:6-7:7\n"
              "      right: MultiplicationAST @7:14-7:15\n"
              "        left: VariableAST name=ι @7:12-7:13\n"
              "        right: RealConstantAST value=2.5 @7:16-7:19\n"
              "  statementList[1]: WriteAST @9:2-9:7\n"
              "    args[0]: StringConstantAST value=\"Τέλος \\\"ok\\\"\" @9:8-9:20\n"
              "    args[1]: UnaryMinusAST @9:22-9:23\n"
              "      target: VariableAST name=Ν @9:23-9:24\n");
}

TEST(PrintTree, ShowsASelectChainWithItsSharedSelectorUnderEachCase) {
    // ΕΠΙΛΕΞΕ χ / ΠΕΡΙΠΤΩΣΗ 1, 3..5 / ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ, shape only.
    TreeBuilder b;
    auto* x = b.var("χ");
    auto* range = b.make<AndAST>(b.make<GreaterEqualsAST>(x, b.integer(3)), b.make<LessEqualsAST>(x, b.integer(5)));
    auto* firstCase = b.make<IfAST>(b.make<OrAST>(b.make<EqualsAST>(x, b.integer(1)), range),
                                    ASTList{b.make<ProcedureCallAST>(u"Δ", ASTList{b.make<TrueConstantAST>()})});
    // A list linked with addNext prints as elseStatements entries after the branch's own
    // statements.
    firstCase->addNext(ASTList{b.make<EmptyAST>(), b.make<ReadAST>(ASTList{})});
    firstCase->closingLine = 12;

    // The shared x is printed in full under each comparison. Only a node that recurs on its own
    // ancestor path is cut short.
    EXPECT_EQ(printTree(firstCase, {.positions = false}),
              "IfAST closingLine=12\n"
              "  condition: OrAST\n"
              "    left: EqualsAST\n"
              "      left: VariableAST name=χ\n"
              "      right: IntegerConstantAST value=1\n"
              "    right: AndAST\n"
              "      left: GreaterEqualsAST\n"
              "        left: VariableAST name=χ\n"
              "        right: IntegerConstantAST value=3\n"
              "      right: LessEqualsAST\n"
              "        left: VariableAST name=χ\n"
              "        right: IntegerConstantAST value=5\n"
              "  statementList[0]: ProcedureCallAST name=Δ\n"
              "    args[0]: TrueConstantAST\n"
              "  elseStatements[0]: EmptyAST\n"
              "  elseStatements[1]: ReadAST\n");
}

TEST(PrintTree, ShowsFieldsThatLaterStagesFill) {
    TreeBuilder b;
    auto* read = b.make<ReadAST>(ASTList{b.var("α")});
    // Annotation kinds print in lower case, and the automatically read names print as a braced
    // list.
    read->annotationKind = AnnotationKind::Data;
    auto* results = b.make<WriteAST>(ASTList{b.var("β")});
    results->annotationKind = AnnotationKind::Results;
    auto* program = b.make<ProgramAST>(u"Αλγ", ASTList{}, ASTList{read, results});
    program->autoReadVariables = {u"Α", u"Β"};
    // Empty constants, variables and statements lists print no lines, while closingLine does
    // appear.
    auto* function = b.make<FunctionDeclarationAST>(b.var("Φ"), std::vector<VariableAST*>{b.var("χ")},
                                                    b.make<BooleanAST>(), std::vector<ConstantDeclarationAST*>{},
                                                    std::vector<VariableDeclarationAST*>{}, ASTList{});
    function->closingLine = 3;

    EXPECT_EQ(printTree(program),
              "ProgramAST name=Αλγ autoReadVariables={Α,Β}\n"
              "  statementList[0]: ReadAST annotationKind=data\n"
              "    args[0]: VariableAST name=α\n"
              "  statementList[1]: WriteAST annotationKind=results\n"
              "    args[0]: VariableAST name=β\n");
    EXPECT_EQ(printTree(function),
              "FunctionDeclarationAST closingLine=3\n"
              "  name: VariableAST name=Φ\n"
              "  args[0]: VariableAST name=χ\n"
              "  returnType: BooleanAST\n");
    // describeNode gives only the node's own line, without children or trailing newline.
    EXPECT_EQ(describeNode(b.make<SubrangeAST>(KUVInteger::make(-2), KUVInteger::make(7))),
              "SubrangeAST left=-2 right=7");
    EXPECT_EQ(describeNode(b.make<IntegerDivisionAST>(b.integer(1), b.integer(2))), "IntegerDivisonAST");
}

TEST(PrintTree, SurvivesMissingNodesCyclesAndDepth) {
    TreeBuilder b;
    // A missing operand (a parser bug) prints instead of crashing.
    auto* broken = b.make<ConstantDeclarationAST>(b.var("Κ"), nullptr);
    EXPECT_EQ(printTree(broken), "ConstantDeclarationAST\n  variable: VariableAST name=Κ\n  expression: (none)\n");
    EXPECT_EQ(printTree(nullptr), "(none)\n");

    // A node made its own operand is shown once more and not expanded.
    auto* plus = b.make<PlusAST>(b.var("α"), b.var("β"));
    // plus becomes its own right operand, so the printer marks the repeat with (cycle) instead of
    // recursing.
    plus->setRight(plus);
    EXPECT_EQ(printTree(plus), "PlusAST\n  left: VariableAST name=α\n  right: PlusAST (cycle)\n");

    // 30 000 levels (a+a+a+…) print without exhausting the stack, and in linear size: past 64
    // levels the indentation stays put and the level is written out.
    AST* chain = b.var("α");
    // There are 30 000 PlusAST nodes and 30 001 variables, which gives 60 001 lines.
    for (int k = 0; k < 30000; ++k) chain = b.make<PlusAST>(chain, b.var("α"));
    std::string text = printTree(chain, {.positions = false});
    std::vector<std::string_view> lines;
    for (size_t from = 0, to; (to = text.find('\n', from)) != std::string::npos; from = to + 1) {
        lines.emplace_back(text.data() + from, to - from);
    }
    ASSERT_EQ(lines.size(), 60001u);
    // The left spine comes first: line k is level k.
    const std::string indent(128, ' ');
    EXPECT_EQ(lines[64], indent + "left: PlusAST");
    EXPECT_EQ(lines[65], indent + "<65> left: PlusAST");
    EXPECT_EQ(lines[30000], indent + "<30000> left: VariableAST name=α");
    // The deepest PlusAST is at level 29 999, so both of its variables are at level 30 000.
    EXPECT_EQ(lines[30001], indent + "<30000> right: VariableAST name=α");
    // With the indent capped, every line stays short, so the total grows linearly with the node
    // count.
    EXPECT_LT(text.size(), lines.size() * 180);
}

}  // namespace

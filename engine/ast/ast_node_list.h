// The one list of syntax-tree node classes. Every table that must name each class exactly once
// (the kind enumeration, the kind names, the visitor's dispatch, the walker's defaults, the
// printer) is generated from it, so adding a node class means adding one line here.
//
// X(Class, Name, "KindName"):
//   Class     the C++ class (`IfAST`)
//   Name      the kind enumerator (`ASTKind::If`) and the visit method's suffix (`visitIf`)
//   KindName  the kind name shown in messages and compared by the debugger's step points; the
//             class name, except the two division nodes, whose kind names are historical
//             spellings that other parts of the system compare against.
//
// The order is the visitor's order of tests: the enumerators get their values from it.
#pragma once

#define KUV_AST_NODE_LIST(X)                                                  \
    X(AssignmentAST, Assignment, "AssignmentAST")                             \
    X(BooleanAST, Boolean, "BooleanAST")                                      \
    X(EmptyAST, Empty, "EmptyAST")                                            \
    X(IntegerAST, Integer, "IntegerAST")                                      \
    X(IntegerConstantAST, IntegerConstant, "IntegerConstantAST")              \
    X(IntegerDivisionAST, IntegerDivision, "IntegerDivisonAST")               \
    X(MinusAST, Minus, "MinusAST")                                            \
    X(MultiplicationAST, Multiplication, "MultiplicationAST")                 \
    X(PlusAST, Plus, "PlusAST")                                               \
    X(ProcedureDeclarationAST, ProcedureDeclaration, "ProcedureDeclarationAST") \
    X(ProgramAST, Program, "ProgramAST")                                      \
    X(RealAST, Real, "RealAST")                                               \
    X(RealConstantAST, RealConstant, "RealConstantAST")                       \
    X(RealDivisionAST, RealDivision, "RealDivisonAST")                        \
    X(UnaryMinusAST, UnaryMinus, "UnaryMinusAST")                             \
    X(UnaryPlusAST, UnaryPlus, "UnaryPlusAST")                                \
    X(VariableAST, Variable, "VariableAST")                                   \
    X(VariableDeclarationAST, VariableDeclaration, "VariableDeclarationAST")  \
    X(ModAST, Mod, "ModAST")                                                  \
    X(TrueConstantAST, True, "TrueConstantAST")                               \
    X(FalseConstantAST, False, "FalseConstantAST")                            \
    X(EqualsAST, Equals, "EqualsAST")                                         \
    X(NotEqualsAST, NotEquals, "NotEqualsAST")                                \
    X(GreaterThanAST, GreaterThan, "GreaterThanAST")                          \
    X(LessThanAST, LessThan, "LessThanAST")                                   \
    X(GreaterEqualsAST, GreaterEquals, "GreaterEqualsAST")                    \
    X(LessEqualsAST, LessEquals, "LessEqualsAST")                             \
    X(IfAST, If, "IfAST")                                                     \
    X(StringAST, String, "StringAST")                                         \
    X(StringConstantAST, StringConstant, "StringConstantAST")                 \
    X(AndAST, And, "AndAST")                                                  \
    X(OrAST, Or, "OrAST")                                                     \
    X(NotAST, Not, "NotAST")                                                  \
    X(FunctionCallAST, FunctionCall, "FunctionCallAST")                       \
    X(ProcedureCallAST, ProcedureCall, "ProcedureCallAST")                    \
    X(ForAST, For, "ForAST")                                                  \
    X(WhileAST, While, "WhileAST")                                            \
    X(RepeatAST, Repeat, "RepeatAST")                                         \
    X(SubrangeAST, Subrange, "SubrangeAST")                                   \
    X(ArrayAST, Array, "ArrayAST")                                            \
    X(ArrayAccessAST, ArrayAccess, "ArrayAccessAST")                          \
    X(FunctionDeclarationAST, FunctionDeclaration, "FunctionDeclarationAST")  \
    X(ReadAST, Read, "ReadAST")                                               \
    X(WriteAST, Write, "WriteAST")                                            \
    X(ExponentiationAST, Exponentiation, "ExponentiationAST")                 \
    X(ConstantDeclarationAST, ConstantDeclaration, "ConstantDeclarationAST")

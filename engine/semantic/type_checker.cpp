/*
 * Type-checks the program once symbol building has made its scopes. Each visit returns the KUVType
 * of a node: void for declarations and statements, the value's type for expressions. The first
 * ill-typed operator, condition, call, assignment, loop or input/output statement throws a
 * KUVError. Operand types are matched by a promotion rule, and only an integer literal that gets
 * promoted is rewritten in place, through the AstContext. The current scope, the input/output ban
 * inside functions and the set of open ΓΙΑ counters are shared state, set on the way into a block
 * and cleared or restored on the way out.
 */
#include "semantic/type_checker.h"

#include <algorithm>

#include "core/folding.h"
#include "core/text.h"
#include "hint/hint.h"
#include "semantic/analysis_limits.h"
#include "symbol/symbol.h"

namespace kuv {

namespace {

// Types are compared by pointer all through this file, so each accessor must hand back the same
// object on every call.
const KUVType* integerType() { return KUVInteger::type(); }
const KUVType* realType() { return KUVReal::type(); }
const KUVType* booleanType() { return KUVBoolean::type(); }
const KUVType* voidType() { return KUVVoid::type(); }

bool isNumeric(const KUVType* t) { return t == integerType() || t == realType(); }
// A null type has no operations, so the callers below treat it like any type lacking the operation
// and throw.
bool has(const KUVType* t, Operation op) { return t && t->hasOperation(op); }
std::u16string name(const KUVType* t) { return printType(t); }

// False when either side is null. Otherwise true only if `to` is in the list of types that `from`
// may widen to.
bool promotableTo(const KUVType* from, const KUVType* to) {
    if (!from || !to) return false;
    const auto& list = from->promotable();
    return std::find(list.begin(), list.end(), to) != list.end();
}

// The compatibility rule of the value layer's assertTypeEquality, without raising: the same
// type matches; an integer on a side that may be promoted matches a real (and that side is
// reported promoted); two array types match by element type and sizes.
struct TypeMatch {
    bool ok = false;
    const KUVType* promoteLeft = nullptr;
    const KUVType* promoteRight = nullptr;
};

// Tries the left side first, then the right, then a type both sides can reach. Example: integer
// against real with both sides allowed gives promoteLeft = real and ok, if real is in the integer
// type's promotable list. In the third branch, each later common type found overwrites the earlier
// one.
TypeMatch matchTypes(const KUVType* left, const KUVType* right, bool allowPromoteLeft, bool allowPromoteRight) {
    TypeMatch m;
    if (left != right) {
        if (allowPromoteLeft && promotableTo(left, right)) {
            m.promoteLeft = right;
            left = right;
        } else if (allowPromoteRight && promotableTo(right, left)) {
            m.promoteRight = left;
            right = left;
        } else if (allowPromoteLeft && allowPromoteRight && left && right) {
            for (const KUVType* common : left->promotable()) {
                if (promotableTo(right, common)) {
                    m.promoteLeft = m.promoteRight = common;
                    left = right = common;
                }
            }
        }
    }
    // Each array declaration forms its own type object, so array types are compared by shape:
    // element type and sizes. Every other type is compared by identity.
    if (left && right && left->isArrayType() && right->isArrayType())
        m.ok = left->componentType == right->componentType && left->dimensionLength == right->dimensionLength;
    else
        m.ok = left == right;
    return m;
}

[[noreturn]] void mismatch(const AST& node, const KUVType* left, const KUVType* right) {
    throw KUVError(node, u"Περίμενα οι τελεστέοι να είναι του ίδιου τύπου, αλλά έλαβα μη συμβατούς τύπους " + name(left) +
                             u" και " + name(right));
}

// This is [[noreturn]], which lets visitVariable end on it without a return statement.
[[noreturn]] void notAVariable(const AST& node) {
    throw KUVError(node, u"Program error: Attempted to type check non variable or function");
}

}  // namespace

// currentScope_ starts at the root, and visitProgram steps down from there. builtInScope_ keeps
// the root so that visitFunctionCall can tell built-ins apart from program functions.
TypeChecker::TypeChecker(ProgramAST* ast, SymbolScope& root, AstContext& context)
    : ast_(ast), context_(context), currentScope_(&root), builtInScope_(root) {}

void TypeChecker::run() { visit(ast_); }

// A node already covered by a run walk returns the type recorded for it. Each other node is
// visited under a DepthGuard, which bounds the recursion.
const KUVType* TypeChecker::visit(AST* node) {
    const KUVType* type = nullptr;
    if (run_.take(node, type)) return type;
    if (continuesRun(node)) {
        return run_.walk(node, [this](AST* n) {
            DepthGuard guard(depth_, *n);
            return ASTVisitor::visit(n);
        });
    }
    DepthGuard guard(depth_, *node);
    return ASTVisitor::visit(node);
}

// The previous scope is put back even when the visit throws, so a caller that catches the error
// still has the checker in a consistent state.
const KUVType* TypeChecker::typeOf(AST* expression, SymbolScope& scope) {
    SymbolScope* previous = currentScope_;
    currentScope_ = &scope;
    const KUVType* type = nullptr;
    try {
        type = visit(expression);
    } catch (...) {
        currentScope_ = previous;
        throw;
    }
    currentScope_ = previous;
    return type;
}

// Climbs to the root so that the fresh checker recognises built-ins. With rewriteLiterals_ off,
// applyPromotion is never reached, so the context goes unused and the node is left unchanged. The
// checker only reports its own message for the expression.
void TypeChecker::checkConstantExpression(AST* expression, SymbolScope& scope) {
    SymbolScope* root = &scope;
    while (root->getParent()) root = root->getParent();
    AstContext unused;
    TypeChecker checker(nullptr, *root, unused);
    checker.rewriteLiterals_ = false;
    checker.typeOf(expression, scope);
}

// promote builds the replacement node through context_. A null result means the node cannot be
// converted, which is reported at the node.
AST* TypeChecker::applyPromotion(AST* node, const KUVType* to) {
    AST* promoted = node->promote(context_, to);
    if (!promoted) throw KUVError(*node, u"Δεν είναι δυνατή η μετατροπή του τύπου σε " + name(to));
    return promoted;
}

// ---- Blocks and declarations -------------------------------------------------------------------

const KUVType* TypeChecker::visitProgram(ProgramAST* node) {
    // The program's scope is the root's child of the same name; symbol building put it there.
    SymbolScope* root = currentScope_;
    currentScope_ = root->children.get(node->name);
    if (!currentScope_) throw KUVError(*node, u"Program error: Scope with name " + node->name + u" does not exist");
    visitAll(node->declarations);
    visitAll(node->statementList);
    currentScope_ = root;
    return voidType();
}

const KUVType* TypeChecker::subprogram(AST* node, const std::u16string& subprogramName, bool isFunction,
                                       const std::vector<ConstantDeclarationAST*>& constants,
                                       const std::vector<VariableDeclarationAST*>& variables,
                                       const ASTList& statements) {
    // A subprogram's scope is a child of the scope current at its declaration, which is the
    // program's scope.
    SymbolScope* parent = currentScope_;
    currentScope_ = parent->children.get(subprogramName);
    if (!currentScope_)
        throw KUVError(*node, u"Program error: Scope with name " + subprogramName + u" does not exist");
    if (isFunction) {
        // Functions have no input or output, even in a branch that would never run.
        throwOnIOVisit_ = true;
        throwOnIOVisitErrorMessageSuffix_ = u"μέσα σε συνάρτηση";
    }
    // Constants come first, so an ill-typed constant expression is reported before any variable or
    // statement that uses it.
    visitAll(constants);
    visitAll(variables);
    visitAll(statements);
    // The ban is cleared on the way out, so the program's statements that follow may use Διάβασε
    // and Γράψε.
    throwOnIOVisit_ = false;
    throwOnIOVisitErrorMessageSuffix_.clear();
    currentScope_ = parent;
    return voidType();
}

const KUVType* TypeChecker::visitProcedureDeclaration(ProcedureDeclarationAST* node) {
    return subprogram(node, node->name->name, false, node->constantDeclarations, node->variableDeclarations,
                      node->statementList);
}

const KUVType* TypeChecker::visitFunctionDeclaration(FunctionDeclarationAST* node) {
    return subprogram(node, node->name->name, true, node->constantDeclarations, node->variableDeclarations,
                      node->statementList);
}

const KUVType* TypeChecker::visitConstantDeclaration(ConstantDeclarationAST* node) {
    // An ill-typed constant expression is reported here, before anything uses the constant. Such
    // a constant got no type from the constant pass, so its name is not typed first.
    const auto* symbol = currentScope_->resolve<VariableSymbol>(node->variable->name);
    // The expression is visited before the missing-type error is raised, so a constant left
    // untyped by the constant pass is reported with its expression's own message. The internal
    // error fires only if the expression turns out fine.
    if (symbol && symbol->type) visitVariable(node->variable, false);
    visit(node->expression);
    if (!symbol || !symbol->type)
        throw KUVError(*node->variable, u"Program error: Constant " + node->variable->name + u" has no type");
    return voidType();
}

// Declarations, type nodes and the empty node have no value type of their own.
const KUVType* TypeChecker::visitVariableDeclaration(VariableDeclarationAST*) { return voidType(); }
const KUVType* TypeChecker::visitInteger(IntegerAST*) { return voidType(); }
const KUVType* TypeChecker::visitReal(RealAST*) { return voidType(); }
const KUVType* TypeChecker::visitString(StringAST*) { return voidType(); }
const KUVType* TypeChecker::visitBoolean(BooleanAST*) { return voidType(); }
const KUVType* TypeChecker::visitArray(ArrayAST*) { return voidType(); }
const KUVType* TypeChecker::visitEmpty(EmptyAST*) { return voidType(); }
const KUVType* TypeChecker::visitSubrange(SubrangeAST*) { return voidType(); }

// ---- Names and array elements ------------------------------------------------------------------

const KUVType* TypeChecker::visitVariable(VariableAST* node, bool assignee) {
    // The lookup runs through the scope chain. A name that resolves to neither a typed variable
    // nor the current function's own name cannot stand here.
    KUVSymbol* symbol = currentScope_->resolve(node->name);
    if (!symbol) notAVariable(*node);
    if (const auto* variable = symbol->as<VariableSymbol>()) {
        // Only a constant whose own expression is about to be refused has no type.
        if (!variable->type) throw KUVError(*node, u"Program error: Constant used before its type is known");
        return variable->typePtr();
    }
    if (const auto* function = symbol->as<FunctionSymbol>()) {
        // Inside function Φ, the target of Φ ← 3 takes Φ's return type. Anywhere else, a
        // function's name used as a value is refused.
        if (assignee && currentScope_->type == SymbolScopeType::Function && currentScope_->nameEquals(node->name))
            return function->returnType;
    }
    notAVariable(*node);
}

const KUVType* TypeChecker::visitVariable(VariableAST* node) { return visitVariable(node, false); }

const KUVType* TypeChecker::visitArrayAccess(ArrayAccessAST* node) {
    // The array symbol needs a type, and that type must be an array type.
    const auto* array = currentScope_->resolve<VariableSymbol>(node->array->name);
    if (!array || !array->type) notAVariable(*node);
    const KUVType* type = array->typePtr();
    if (!type->isArrayType()) {
        throw KUVError(*node, u"Το αναγνωριστικό '" + node->array->name +
                                  u"' δεν είναι πίνακας και δεν μπορεί να χρησιμοποιηθεί με δείκτες");
    }
    // Each index must be exactly an integer, with no promotion, so a real index such as 2.0 is
    // refused.
    for (AST* index : node->accessors) {
        const KUVType* indexType = visit(index);
        if (indexType != integerType()) {
            throw KUVError(*index, u"Περίμενα τον δείκτη του πίνακα '" + node->array->name + u"' να είναι τύπου " +
                                       name(integerType()) + u" αλλά έλαβα μη συμβατό τύπο " + name(indexType));
        }
    }
    // The number of indexes is checked when the element is used.
    return type->componentType;
}

// ---- Literals ----------------------------------------------------------------------------------

const KUVType* TypeChecker::visitIntegerConstant(IntegerConstantAST* node) { return node->dataType; }
const KUVType* TypeChecker::visitRealConstant(RealConstantAST* node) { return node->dataType; }
const KUVType* TypeChecker::visitStringConstant(StringConstantAST* node) { return node->dataType; }
const KUVType* TypeChecker::visitTrue(TrueConstantAST* node) { return node->dataType; }
const KUVType* TypeChecker::visitFalse(FalseConstantAST* node) { return node->dataType; }

// ---- Operators ---------------------------------------------------------------------------------

const KUVType* TypeChecker::binary(BinaryAST* node, Operation operation, const KUVType* result) {
    // Both operands are typed before matching, so an error inside the left operand is reported
    // before one inside the right.
    const KUVType* left = visit(node->left());
    const KUVType* right = visit(node->right());
    // Either side may be promoted. Example: for 1 + 2.5, the literal 1 becomes a real node; for x
    // + 2.5 with an integer x, the sum types as real but x keeps its node.
    const TypeMatch m = matchTypes(left, right, true, true);
    if (!m.ok) mismatch(*node, left, right);
    // Only a literal is rewritten; a promoted variable, call or signed expression keeps its node,
    // so its value stays an integer at run time.
    if (m.promoteLeft) {
        left = m.promoteLeft;
        if (rewriteLiterals_ && node->left()->is<IntegerConstantAST>())
            node->setLeft(applyPromotion(node->left(), m.promoteLeft));
    }
    if (m.promoteRight) {
        right = m.promoteRight;
        if (rewriteLiterals_ && node->right()->is<IntegerConstantAST>())
            node->setRight(applyPromotion(node->right(), m.promoteRight));
    }
    // The operation is checked on the type after promotion, so a pair of strings fails here if
    // strings lack the operation.
    if (!has(left, operation))
        throw KUVError(*node, u"Δεν μπορώ να πραγματοποιήσω την πράξη με τελεστέους τύπου " + name(left));
    // A null result means the operand type: integer + integer gives integer. Comparisons give
    // boolean, / gives real and DIV gives integer.
    return result ? result : left;
}

const KUVType* TypeChecker::visitPlus(PlusAST* node) { return binary(node, Operation::Add, nullptr); }
const KUVType* TypeChecker::visitMinus(MinusAST* node) { return binary(node, Operation::Subtract, nullptr); }
const KUVType* TypeChecker::visitMultiplication(MultiplicationAST* node) {
    return binary(node, Operation::Multiply, nullptr);
}
const KUVType* TypeChecker::visitExponentiation(ExponentiationAST* node) {
    return binary(node, Operation::Multiply, nullptr);
}
const KUVType* TypeChecker::visitMod(ModAST* node) { return binary(node, Operation::Mod, nullptr); }
// 7 / 2 types as real even though both operands are integers.
const KUVType* TypeChecker::visitRealDivision(RealDivisionAST* node) {
    return binary(node, Operation::Divide, realType());
}
const KUVType* TypeChecker::visitIntegerDivision(IntegerDivisionAST* node) {
    return binary(node, Operation::IntegerDivide, integerType());
}
const KUVType* TypeChecker::visitEquals(EqualsAST* node) { return binary(node, Operation::Equals, booleanType()); }
const KUVType* TypeChecker::visitNotEquals(NotEqualsAST* node) {
    return binary(node, Operation::NotEquals, booleanType());
}
const KUVType* TypeChecker::visitGreaterThan(GreaterThanAST* node) {
    return binary(node, Operation::GreaterThan, booleanType());
}
const KUVType* TypeChecker::visitLessThan(LessThanAST* node) {
    return binary(node, Operation::LessThan, booleanType());
}
const KUVType* TypeChecker::visitGreaterEquals(GreaterEqualsAST* node) {
    return binary(node, Operation::GreaterEqualsThan, booleanType());
}
const KUVType* TypeChecker::visitLessEquals(LessEqualsAST* node) {
    return binary(node, Operation::LessEqualsThan, booleanType());
}

// There is no promotion here: both operands must be exactly boolean, and the left operand is
// reported first.
const KUVType* TypeChecker::logical(BinaryAST* node) {
    const KUVType* left = visit(node->left());
    const KUVType* right = visit(node->right());
    if (left != booleanType()) {
        throw KUVError(*node, u"Περίμενα τον αριστερό τελεστέο να είναι τύπου " + name(booleanType()) +
                                  u", αλλά έλαβα μη συμβατό τύπο " + name(left));
    }
    if (right != booleanType()) {
        throw KUVError(*node, u"Περίμενα τον δεξιό τελεστέο να είναι τύπου " + name(booleanType()) +
                                  u", αλλά έλαβα μη συμβατό τύπο " + name(right));
    }
    return booleanType();
}

const KUVType* TypeChecker::visitAnd(AndAST* node) { return logical(node); }
const KUVType* TypeChecker::visitOr(OrAST* node) { return logical(node); }

const KUVType* TypeChecker::visitNot(NotAST* node) {
    const KUVType* operand = visit(node->target);
    if (operand != booleanType()) {
        throw KUVError(*node, u"Περίμενα τον τελεστέο να είναι τύπου " + name(booleanType()) +
                                  u", αλλά έλαβα μη συμβατό τύπο " + name(operand));
    }
    return booleanType();
}

// The result keeps the operand's type: -x with an integer x is an integer.
const KUVType* TypeChecker::unary(UnaryAST* node, Operation operation) {
    const KUVType* operand = visit(node->target);
    if (!has(operand, operation))
        throw KUVError(*node, u"Δεν μπορώ να πραγματοποιήσω την πράξη με τελεστέο τύπου " + name(operand));
    return operand;
}

const KUVType* TypeChecker::visitUnaryPlus(UnaryPlusAST* node) { return unary(node, Operation::UnaryPlus); }
const KUVType* TypeChecker::visitUnaryMinus(UnaryMinusAST* node) { return unary(node, Operation::UnaryMinus); }

// ---- Calls -------------------------------------------------------------------------------------

const KUVType* TypeChecker::visitFunctionCall(FunctionCallAST* node) {
    KUVSymbol* symbol = currentScope_->resolve(node->name);
    const auto* function = symbol ? symbol->as<FunctionSymbol>() : nullptr;
    if (!function) throw KUVError(*node, u"Program error: Call of " + node->name + u" was not checked by symbol building");
    // Symbol building reports this first, except in constant expressions checked on their own.
    if (function->args.size() != node->args.size()) {
        const size_t n = function->args.size();
        throw KUVError(*node, u"Περίμενα " + u16(std::to_string(n)) + (n == 1 ? u" παράμετρο" : u" παραμέτρους") +
                                  u" συνάρτησης αλλά έλαβα " + u16(std::to_string(node->args.size())));
    }
    // Built-in only when it is the very symbol the root holds: a program function of the same
    // name hides the built-in and takes its arguments strictly.
    const SymbolRef* rootSymbol = builtInScope_.scope.get(node->name);
    // The check is by identity with the root's own symbol, not by name.
    const bool builtIn = rootSymbol && rootSymbol->get() == function;

    // Signature 0 is the function's main parameter list, and signatures 1 onward are its overloads
    // in order.
    std::vector<const FunctionSignature*> overloads;
    for (const FunctionSignature& overload : function->overloads) overloads.push_back(&overload);
    auto parameterType = [&](size_t signature, size_t i) {
        return signature == 0 ? function->args[i]->typePtr() : overloads[signature - 1]->args[i]->typePtr();
    };
    const size_t signatures = overloads.size() + 1;

    const KUVType* result = function->returnType;
    // Each argument is matched on its own, and the first signature that accepts it wins for that
    // position. The result type comes from the signature matched by the last argument, and a call
    // with no arguments gets function->returnType.
    for (size_t i = 0; i < node->args.size(); ++i) {
        const KUVType* argument = visit(node->args[i]);
        size_t matched = signatures;
        for (size_t s = 0; s < signatures && matched == signatures; ++s)
            if (matchTypes(parameterType(s, i), argument, false, builtIn).ok) matched = s;
        if (matched == signatures) {
            std::u16string types;
            for (size_t s = 0; s < signatures; ++s) types += (s ? u" ή " : u"") + name(parameterType(s, i));
            KUVError error(*node->args[i], u"Περίμενα την παράμετρο '" + function->args[i]->name + u"' να είναι τύπου " +
                                               types + u", αλλά έλαβα μη συμβατό τύπο " + name(argument));
            if (signatures == 1) error.hint = arraySizesHint(parameterType(0, i), argument);  // the two types print alike
            throw error;
        }
        result = matched == 0 ? function->returnType : overloads[matched - 1]->returnType;
    }
    return result;
}

const KUVType* TypeChecker::visitProcedureCall(ProcedureCallAST* node) {
    KUVSymbol* symbol = currentScope_->resolve(node->name);
    const auto* procedure = symbol ? symbol->as<ProcedureSymbol>() : nullptr;
    // Arity is checked again because symbol building normally reports it first.
    if (!procedure || procedure->args.size() != node->args.size())
        throw KUVError(*node, u"Program error: Call of " + node->name + u" was not checked by symbol building");
    // Arguments need exactly the parameter types: no promotion on either side.
    for (size_t i = 0; i < procedure->args.size(); ++i) {
        const KUVType* parameter = procedure->args[i]->typePtr();
        const KUVType* argument = visit(node->args[i]);
        // An integer argument for a real parameter is refused here, unlike a built-in call.
        if (!matchTypes(parameter, argument, false, false).ok) {
            KUVError error(*node->args[i], u"Περίμενα την παράμε '" + procedure->args[i]->name + u"' να είναι τύπου " +
                                               name(parameter) + u", αλλά έλαβα μη συμβατό τύπο " + name(argument));
            error.hint = arraySizesHint(parameter, argument);  // the two types print alike
            throw error;
        }
    }
    return voidType();
}

// ---- Statements --------------------------------------------------------------------------------

const KUVType* TypeChecker::visitAssignment(AssignmentAST* node) {
    AST* targetNode = node->left();
    // Passing assignee = true lets a function assign to its own name.
    const KUVType* target =
        targetNode->is<VariableAST>() ? visitVariable(targetNode->as<VariableAST>(), true) : visit(targetNode);
    const KUVType* value = visit(node->right());
    // The value may be an integer for a real target; nothing is converted.
    if (!matchTypes(target, value, false, true).ok) mismatch(*node, target, value);
    return target;
}

const KUVType* TypeChecker::visitIf(IfAST* node) {
    // Every branch's condition must be exactly boolean. The else statements are visited without a
    // condition.
    forEachBranch(
        node,
        [this](IfAST* branch) {
            const KUVType* condition = visit(branch->condition);
            if (condition != booleanType()) {
                throw KUVError(*branch->condition, u"Περίμενα τη συνθήκη να είναι τύπου " + name(booleanType()) +
                                                       u", αλλά έλαβα μη συμβατό τύπο " + name(condition));
            }
            visitAll(branch->statementList);
        },
        [this](const ASTList& statements) { visitAll(statements); });
    return voidType();
}

void TypeChecker::loopCondition(AST* condition) {
    const KUVType* type = visit(condition);
    if (type != booleanType()) {
        throw KUVError(*condition, u"Περίμενα τη συνθήκη επανάληψης να είναι τύπου " + name(booleanType()) +
                                       u", αλλά έλαβα μη συμβατό τύπο " + name(type));
    }
}

const KUVType* TypeChecker::visitWhile(WhileAST* node) {
    loopCondition(node->condition);
    visitAll(node->statementList);
    return voidType();
}

const KUVType* TypeChecker::visitRepeat(RepeatAST* node) {
    // The condition first, although it stands at the end.
    loopCondition(node->condition);
    visitAll(node->statementList);
    return voidType();
}

const KUVType* TypeChecker::visitFor(ForAST* node) {
    // All four parts are typed before they are checked, so an error inside any of them comes
    // first.
    const KUVType* counter = visit(node->counter);
    const KUVType* start = visit(node->startValue);
    const KUVType* end = visit(node->endValue);
    const KUVType* step = visit(node->step);
    if (!isNumeric(counter)) throw KUVError(*node->counter, u"Ο μετρητής της ΓΙΑ πρέπει να είναι αριθμητικός.");
    // A real counter takes an integer start or step, but an integer counter refuses a real one.
    // The end value only needs to be numeric.
    if (!isNumeric(start) || (start == realType() && counter != realType()))
        throw KUVError(*node->startValue, u"Η αρχική τιμή της ΓΙΑ δεν είναι συμβατή με τον τύπο του μετρητή.");
    if (!isNumeric(end)) throw KUVError(*node->endValue, u"Η τελική τιμή της ΓΙΑ πρέπει να είναι αριθμητική.");
    if (!isNumeric(step) || (step == realType() && counter != realType()))
        throw KUVError(*node->step, u"Το βήμα της ΓΙΑ δεν είναι συμβατό με τον τύπο του μετρητή.");

    // The loop runs on a named counter; an array element as counter is refused.
    const auto* counterName = node->counter->as<VariableAST>();
    if (!counterName) {
        throw KUVError(*node->counter,
                       u"Ο μετρητής της ΓΙΑ πρέπει να είναι απλή μεταβλητή και όχι στοιχείο πίνακα.");
    }
    // The key is normalised, so the same counter written with different case or accents still
    // counts as the same name.
    const std::u16string key = toUpperCaseNormalizedGreek(counterName->name);
    // Only the ΓΙΑ loops enclosing this one are in the set, because the key is removed after the
    // body. Two loops one after the other may share a counter, but nested ones may not.
    if (activeForCounters_.count(key))
        throw KUVError(*node->counter, u"Δεν επιτρέπεται εμφωλευμένη ΓΙΑ με τον ίδιο μετρητή.");
    activeForCounters_.insert(key);
    visitAll(node->statementList);
    activeForCounters_.erase(key);
    return voidType();
}

const KUVType* TypeChecker::visitRead(ReadAST* node) {
    // The ban is set by subprogram for function bodies, and it covers even branches that never
    // run.
    if (throwOnIOVisit_) throw KUVError(*node, u"Απαγορεύεται εντολή Διάβασε " + throwOnIOVisitErrorMessageSuffix_);
    for (AST* item : node->args) {
        const KUVType* type = visit(item);
        // The Ψευδογλώσσα data list may also read a Λογική value.
        const bool readable =
            type && (canBeRead(type) || (type == booleanType() && node->annotationKind == AnnotationKind::Data));
        if (!readable) throw KUVError(*item, u"Δεν μπορώ να διαβάσω μεταβλητή με τύπο " + name(type));
    }
    return voidType();
}

const KUVType* TypeChecker::visitWrite(WriteAST* node) {
    if (throwOnIOVisit_) throw KUVError(*node, u"Απαγορεύεται εντολή Γράψε " + throwOnIOVisitErrorMessageSuffix_);
    for (AST* item : node->args) {
        const KUVType* type = visit(item);
        // A null type is refused like any type that cannot be written.
        if (!type || !canBeWritten(type)) throw KUVError(*item, u"Δεν μπορώ να γράψω μεταβλητή με τύπο " + name(type));
    }
    return voidType();
}

}  // namespace kuv

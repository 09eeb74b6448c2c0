#include "semantic/simplify_constants.h"

#include "core/arithmetic.h"
#include "core/folding.h"
#include "core/text.h"
#include "semantic/analysis_limits.h"
#include "semantic/type_checker.h"
#include "symbol/symbol.h"

namespace kuv {

namespace {

bool isZero(const Value& v) { return v.isNumber() && arithmetic::isZero(v.number()); }
bool isInteger(const Value& v) { return v.type() == KUVInteger::type(); }
bool isString(const Value& v) { return v.type() == KUVString::type(); }
bool isBoolean(const Value& v) { return v.type() == KUVBoolean::type(); }

// Combines two folded operands. A side without value makes the expression not constant; else a
// deferred side, or a value the operator cannot take (`accepts`), defers it to the type checker.
// So a deferred expression is made of literals, earlier constants and built-in calls only.
template <class Accepts>
Folded::State combine(const Folded& l, const Folded& r, Accepts accepts) {
    if (l.state == Folded::State::None || r.state == Folded::State::None) return Folded::State::None;
    if (l.isDeferred() || r.isDeferred()) return Folded::State::Deferred;
    if (!accepts(l.value) || !accepts(r.value)) return Folded::State::Deferred;
    return Folded::State::Known;
}

Folded withState(Folded::State state) { return state == Folded::State::Deferred ? Folded::deferred() : Folded::none(); }

}  // namespace

SimplifyConstants::SimplifyConstants(ProgramAST* ast, SymbolScope& baseScope) : ast_(ast), baseScope_(baseScope) {}

void SimplifyConstants::run() { visit(ast_); }

Folded SimplifyConstants::visit(AST* node) {
    Folded folded;
    if (run_.take(node, folded)) return folded;
    if (continuesRun(node)) {
        return run_.walk(node, [this](AST* n) {
            DepthGuard guard(depth_, *n);
            return ASTVisitor::visit(n);
        });
    }
    DepthGuard guard(depth_, *node);
    return ASTVisitor::visit(node);
}

Folded SimplifyConstants::sequence(AST* node) {
    visitChildren(node);
    return Folded::none();
}

// ---- Blocks ------------------------------------------------------------------------------------

Folded SimplifyConstants::visitProgram(ProgramAST* node) {
    for (AST* declaration : node->declarations) {
        if (auto* procedure = declaration->as<ProcedureDeclarationAST>())
            subprogramNames_.insert(toUpperCaseNormalizedGreek(procedure->name->name));
        else if (auto* function = declaration->as<FunctionDeclarationAST>())
            subprogramNames_.insert(toUpperCaseNormalizedGreek(function->name->name));
    }
    localScope_ = LocalSymbolScope::create(node->name, SymbolScopeType::Program, baseScope_);
    visitAll(node->declarations);
    // After a subprogram no scope is current, so the main statements of a program with
    // subprograms see no constants here (a zero divisor named by a constant is then found at run
    // time).
    visitAll(node->statementList);
    return Folded::none();
}

Folded SimplifyConstants::visitSubprogram(AST* node, const std::u16string& name, SymbolScopeType type) {
    // The subprogram's scope hangs from the root, not from the program: the main program's
    // constants are not constant expressions inside a subprogram here.
    localScope_ = LocalSymbolScope::create(name, type, baseScope_);
    visitChildren(node);
    localScope_.reset();
    return Folded::none();
}

Folded SimplifyConstants::visitProcedureDeclaration(ProcedureDeclarationAST* node) {
    return visitSubprogram(node, node->name->name, SymbolScopeType::Procedure);
}

Folded SimplifyConstants::visitFunctionDeclaration(FunctionDeclarationAST* node) {
    return visitSubprogram(node, node->name->name, SymbolScopeType::Function);
}

// ---- Declarations ------------------------------------------------------------------------------

Folded SimplifyConstants::visitConstantDeclaration(ConstantDeclarationAST* node) {
    const Folded folded = visit(node->expression);
    if (folded.isDeferred()) reportDeferred(node->expression);
    if (!folded.isKnown()) throw KUVError(*node->expression, u"Περίμενα σταθερή έκφραση στη δήλωση σταθεράς");
    node->value = folded.value;
    node->type = folded.value.type();
    if (localScope_) {
        auto symbol = std::make_shared<VariableSymbol>(node->variable->name, scalarTypeRef(node->type), true);
        symbol->inheritPositionFrom(*node->variable);
        localScope_->insert(symbol);
        localScope_->changeValue(node->variable->name, folded.value);
    }
    return Folded::none();
}

void SimplifyConstants::reportDeferred(AST* expression) {
    // Made only of literals, this block's constants and built-in calls, but of the wrong types:
    // the type checker's message for it, now. (If it finds nothing, the caller reports the
    // expression as not constant.)
    if (localScope_) TypeChecker::checkConstantExpression(expression, *localScope_);
}

Folded SimplifyConstants::visitVariableDeclaration(VariableDeclarationAST* node) { return sequence(node); }

Folded SimplifyConstants::visitArray(ArrayAST* node) {
    visit(node->componentType);
    std::vector<Folded> sizes;
    sizes.reserve(node->dimensionLength.size());
    for (AST* size : node->dimensionLength) sizes.push_back(visit(size));
    // Filled afresh, so the list holds exactly one number per dimension.
    node->dimensionLengthNumbers.clear();
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i].isDeferred()) reportDeferred(node->dimensionLength[i]);
        if (!sizes[i].isKnown())
            throw KUVError(*node->dimensionLength[i], u"Περίμενα σταθερή έκφραση για διάσταση " +
                                                          u16(std::to_string(i + 1)) + u" του πίνακα");
        // A constant of another type than integer gives -1, not an error.
        node->dimensionLengthNumbers.push_back(isInteger(sizes[i].value) ? sizes[i].value.number() : -1);
    }
    return Folded::none();
}

Folded SimplifyConstants::visitInteger(IntegerAST*) { return Folded::none(); }
Folded SimplifyConstants::visitReal(RealAST*) { return Folded::none(); }
Folded SimplifyConstants::visitString(StringAST*) { return Folded::none(); }
Folded SimplifyConstants::visitBoolean(BooleanAST*) { return Folded::none(); }

// ---- Statements: only their expressions matter (for the zero divisors) -------------------------

Folded SimplifyConstants::visitAssignment(AssignmentAST* node) { return sequence(node); }
Folded SimplifyConstants::visitEmpty(EmptyAST*) { return Folded::none(); }
Folded SimplifyConstants::visitIf(IfAST* node) {
    visitBranches(*this, node);
    return Folded::none();
}
Folded SimplifyConstants::visitFor(ForAST* node) { return sequence(node); }
Folded SimplifyConstants::visitWhile(WhileAST* node) { return sequence(node); }
Folded SimplifyConstants::visitRepeat(RepeatAST* node) { return sequence(node); }
Folded SimplifyConstants::visitRead(ReadAST* node) { return sequence(node); }
Folded SimplifyConstants::visitWrite(WriteAST* node) { return sequence(node); }
Folded SimplifyConstants::visitProcedureCall(ProcedureCallAST* node) { return sequence(node); }
Folded SimplifyConstants::visitArrayAccess(ArrayAccessAST* node) { return sequence(node); }
Folded SimplifyConstants::visitSubrange(SubrangeAST*) { return Folded::none(); }

// ---- Expressions -------------------------------------------------------------------------------

Folded SimplifyConstants::visitIntegerConstant(IntegerConstantAST* node) { return Folded::known(node->value); }
Folded SimplifyConstants::visitRealConstant(RealConstantAST* node) { return Folded::known(node->value); }
Folded SimplifyConstants::visitStringConstant(StringConstantAST* node) { return Folded::known(node->value); }
Folded SimplifyConstants::visitTrue(TrueConstantAST* node) { return Folded::known(node->value); }
Folded SimplifyConstants::visitFalse(FalseConstantAST* node) { return Folded::known(node->value); }

Folded SimplifyConstants::visitVariable(VariableAST* node) {
    // Only a constant declared earlier in the current block counts.
    if (!localScope_) return Folded::none();
    const SymbolRef* symbol = localScope_->scope.get(node->name);
    const VariableSymbol* constant = symbol ? (*symbol)->as<VariableSymbol>() : nullptr;
    if (!constant || !constant->isConstant) return Folded::none();
    if (!constant->type) return Folded::deferred();
    Value value = localScope_->resolveValueThisScopeOnly(node->name);
    return value.isNone() ? Folded::none() : Folded::known(std::move(value));
}

Folded SimplifyConstants::visitUnaryPlus(UnaryPlusAST* node) {
    Folded operand = visit(node->target);
    if (!operand.isKnown()) return operand;
    if (!operand.value.isNumber()) return Folded::deferred();
    return Folded::known(operand.value.unaryPlus());
}

Folded SimplifyConstants::visitUnaryMinus(UnaryMinusAST* node) {
    Folded operand = visit(node->target);
    if (!operand.isKnown()) return operand;
    if (!operand.value.isNumber()) return Folded::deferred();
    return Folded::known(operand.value.unaryMinus());
}

Folded SimplifyConstants::visitNot(NotAST* node) {
    Folded operand = visit(node->target);
    if (!operand.isKnown()) return operand;
    if (!isBoolean(operand.value)) return Folded::deferred();
    return Folded::known(KUVBoolean::make(!operand.value.boolean()));
}

Folded SimplifyConstants::arithmetic(BinaryAST* node) {
    const Folded l = visit(node->left());
    const Folded r = visit(node->right());
    const auto state = combine(l, r, [](const Value& v) { return v.isNumber(); });
    if (state != Folded::State::Known) return withState(state);
    switch (node->kind) {
        case ASTKind::Plus: return Folded::known(l.value.add(r.value));
        case ASTKind::Minus: return Folded::known(l.value.subtract(r.value));
        case ASTKind::Multiplication: return Folded::known(l.value.multiply(r.value));
        default: return Folded::known(l.value.exponent(r.value));
    }
}

Folded SimplifyConstants::divisionLike(BinaryAST* node) {
    const Folded l = visit(node->left());
    const Folded r = visit(node->right());
    // A known zero divisor fails whatever the dividend is, even a variable.
    if (r.isKnown() && isZero(r.value)) {
        throw KUVError(*node, std::u16string(node->kind == ASTKind::Mod ? arithmetic::kModByZero
                                                                        : arithmetic::kDivisionByZero));
    }
    const bool real = node->kind == ASTKind::RealDivision;
    const auto state = combine(l, r, [real](const Value& v) { return real ? v.isNumber() : isInteger(v); });
    if (state != Folded::State::Known) return withState(state);
    switch (node->kind) {
        case ASTKind::RealDivision: return Folded::known(l.value.divide(r.value));
        case ASTKind::IntegerDivision: return Folded::known(l.value.integerDivide(r.value));
        default: return Folded::known(l.value.mod(r.value));
    }
}

Folded SimplifyConstants::comparison(BinaryAST* node) {
    const Folded l = visit(node->left());
    const Folded r = visit(node->right());
    const bool equality = node->kind == ASTKind::Equals || node->kind == ASTKind::NotEquals;
    // Booleans have no order; everything scalar has equality.
    auto state = combine(l, r, [equality](const Value& v) { return equality || !isBoolean(v); });
    if (state != Folded::State::Known) return withState(state);
    const bool sameKind = (l.value.isNumber() && r.value.isNumber()) || (isString(l.value) && isString(r.value)) ||
                          (isBoolean(l.value) && isBoolean(r.value));
    if (!sameKind) return Folded::deferred();
    bool result = false;
    switch (node->kind) {
        case ASTKind::Equals: result = l.value.equals(r.value); break;
        case ASTKind::NotEquals: result = l.value.notEquals(r.value); break;
        case ASTKind::GreaterThan: result = l.value.greaterThan(r.value); break;
        case ASTKind::LessThan: result = l.value.lessThan(r.value); break;
        case ASTKind::GreaterEquals: result = l.value.greaterEqualsThan(r.value); break;
        default: result = l.value.lessEqualsThan(r.value); break;
    }
    return Folded::known(KUVBoolean::make(result));
}

Folded SimplifyConstants::logical(BinaryAST* node) {
    const Folded l = visit(node->left());
    const Folded r = visit(node->right());
    const auto state = combine(l, r, isBoolean);
    if (state != Folded::State::Known) return withState(state);
    const bool a = l.value.boolean();
    const bool b = r.value.boolean();
    return Folded::known(KUVBoolean::make(node->kind == ASTKind::And ? (a && b) : (a || b)));
}

Folded SimplifyConstants::visitPlus(PlusAST* node) { return arithmetic(node); }
Folded SimplifyConstants::visitMinus(MinusAST* node) { return arithmetic(node); }
Folded SimplifyConstants::visitMultiplication(MultiplicationAST* node) { return arithmetic(node); }
Folded SimplifyConstants::visitExponentiation(ExponentiationAST* node) { return arithmetic(node); }
Folded SimplifyConstants::visitRealDivision(RealDivisionAST* node) { return divisionLike(node); }
Folded SimplifyConstants::visitIntegerDivision(IntegerDivisionAST* node) { return divisionLike(node); }
Folded SimplifyConstants::visitMod(ModAST* node) { return divisionLike(node); }
Folded SimplifyConstants::visitEquals(EqualsAST* node) { return comparison(node); }
Folded SimplifyConstants::visitNotEquals(NotEqualsAST* node) { return comparison(node); }
Folded SimplifyConstants::visitGreaterThan(GreaterThanAST* node) { return comparison(node); }
Folded SimplifyConstants::visitLessThan(LessThanAST* node) { return comparison(node); }
Folded SimplifyConstants::visitGreaterEquals(GreaterEqualsAST* node) { return comparison(node); }
Folded SimplifyConstants::visitLessEquals(LessEqualsAST* node) { return comparison(node); }
Folded SimplifyConstants::visitAnd(AndAST* node) { return logical(node); }
Folded SimplifyConstants::visitOr(OrAST* node) { return logical(node); }

Folded SimplifyConstants::visitFunctionCall(FunctionCallAST* node) {
    // Arguments first, so errors inside them come first.
    std::vector<Folded> args;
    args.reserve(node->args.size());
    bool deferred = false;
    bool missing = false;
    for (AST* arg : node->args) {
        args.push_back(visit(arg));
        deferred |= args.back().isDeferred();
        missing |= args.back().state == Folded::State::None;
    }
    // Only built-ins are folded, and not when the program declares a subprogram of the same name:
    // that call runs the program's own function, whose result cannot be known here.
    if (subprogramNames_.count(toUpperCaseNormalizedGreek(node->name))) return Folded::none();
    const SymbolRef* symbol = baseScope_.scope.get(node->name);
    const FunctionSymbol* builtin = symbol ? (*symbol)->as<FunctionSymbol>() : nullptr;
    Value function = baseScope_.resolveValueThisScopeOnly(node->name);
    if (!builtin || function.type() != KUVFunction::type()) return Folded::none();
    if (missing) return Folded::none();
    if (deferred) return Folded::deferred();

    // Arguments the built-in does not take are reported by symbol building (the count) or type
    // checking (the types); the computation never sees them.
    if (args.size() != builtin->args.size()) return Folded::deferred();
    for (size_t i = 0; i < args.size(); ++i) {
        const KUVType* type = args[i].value.type();
        bool accepted = false;
        auto takes = [&](const VariableSymbolRef& param) {
            const KUVType* wanted = param->typePtr();
            return wanted == type || (wanted == KUVReal::type() && type == KUVInteger::type());
        };
        accepted = takes(builtin->args[i]);
        for (const FunctionSignature& overload : builtin->overloads) accepted = accepted || takes(overload.args[i]);
        if (!accepted) return Folded::deferred();
    }

    std::vector<Value> values;
    values.reserve(args.size());
    for (Folded& arg : args) values.push_back(std::move(arg.value));
    CallableObject& callable = function.callable();
    try {
        callable.call(values, node->args);
    } catch (const KUVError& error) {
        // The built-in's own complaint (placed at an argument) only means "not constant"; the
        // same call fails again if it runs. A failure without a position (a result that is not
        // finite) ends the analysis.
        if (error.plain) throw;
        return Folded::none();
    }
    return callable.returnValue.isNone() ? Folded::none() : Folded::known(callable.returnValue);
}

}  // namespace kuv

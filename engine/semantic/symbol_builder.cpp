#include "semantic/symbol_builder.h"

#include <string>

#include "core/folding.h"
#include "core/text.h"
#include "hint/hint.h"
#include "semantic/analysis_limits.h"

namespace kuv {

namespace {

std::u16string count(size_t n) { return u16(std::to_string(n)); }
const char16_t* parameterWord(size_t n) { return n == 1 ? u"παράμετρο" : u"παραμέτρους"; }

void annotate(VariableAST* node, const SymbolScope::Resolution& r) {
    node->resolvedSymbol = r.symbol;
    node->resolvedScope = r.scope;
}

}  // namespace

SymbolBuilder::SymbolBuilder(ProgramAST* ast, SymbolScope& root) : ast_(ast), root_(root), currentScope_(&root) {}

void SymbolBuilder::run() { visit(ast_); }

void SymbolBuilder::visit(AST* node) {
    bool visited = false;
    if (run_.take(node, visited)) return;
    if (continuesRun(node)) {
        run_.walk(node, [this](AST* n) {
            DepthGuard guard(depth_, *n);
            ASTVisitor::visit(n);
            return true;
        });
        return;
    }
    DepthGuard guard(depth_, *node);
    ASTVisitor::visit(node);
}

void SymbolBuilder::visitIf(IfAST* node) { visitBranches(*this, node); }

// ---- Program and subprograms --------------------------------------------------------------------

void SymbolBuilder::visitProgram(ProgramAST* node) {
    // Replaces the constant pass's scope of the same name, keeping first place under the root.
    ScopeRef programScope = LocalSymbolScope::create(node->name, SymbolScopeType::Program, root_);
    node->scope = programScope.get();
    currentScope_ = programScope.get();
    currentScope_->insert(std::make_shared<ProgramSymbol>(node->name));

    // All subprograms are known before any statement is looked at (recursion, calls to
    // subprograms declared further down), and before the program's own constants and variables,
    // so a variable named like a subprogram is the one reported.
    for (AST* declaration : node->declarations)
        if (declaration->is<ProcedureDeclarationAST>() || declaration->is<FunctionDeclarationAST>())
            registerSubprogram(declaration);

    visitAll(node->declarations);
    visitAll(node->statementList);
    currentScope_ = &root_;
}

void SymbolBuilder::registerSubprogram(AST* node) {
    auto* procedure = node->as<ProcedureDeclarationAST>();
    auto* function = node->as<FunctionDeclarationAST>();
    VariableAST* name = procedure ? procedure->name : function->name;
    const auto& args = procedure ? procedure->args : function->args;
    const auto& variables = procedure ? procedure->variableDeclarations : function->variableDeclarations;
    const auto& constants = procedure ? procedure->constantDeclarations : function->constantDeclarations;

    SymbolScope* parent = currentScope_;
    ScopeRef scope = LocalSymbolScope::create(
        name->name, procedure ? SymbolScopeType::Procedure : SymbolScopeType::Function, *parent);
    declarationScopes_[node] = scope;
    if (procedure) procedure->scope = scope.get();
    else function->scope = scope.get();
    currentScope_ = scope.get();

    // Variables first, then constants (the reverse of the program's order): this decides which
    // of two clashing declarations is reported.
    std::vector<VariableSymbolRef> declared;
    for (VariableDeclarationAST* variable : variables) declared.push_back(declareVariable(variable));
    for (ConstantDeclarationAST* constant : constants) declareConstant(constant);
    // Now that the subprogram's constants are declared, the names in its array sizes can be
    // resolved.
    for (VariableDeclarationAST* variable : variables) resolveSizes(variable);

    // Inside a function its own name means its result; a local of the same name would make
    // Φ ← … set the result while Φ reads the local, so it is refused.
    if (function) {
        if (const SymbolRef* clash = scope->scope.get(name->name))
            throw KUVError(**clash, u"Το αναγνωριστικό '" + (*clash)->name + u"' χρησιμοποιείται ήδη");
    }

    // Each header parameter must be one of the variables just declared, spelled exactly the same
    // (no folding here, unlike everywhere else).
    std::vector<VariableSymbolRef> parameters;
    for (VariableAST* arg : args) {
        VariableSymbolRef match;
        for (const VariableSymbolRef& variable : declared) {
            if (variable->name == arg->name) {
                match = variable;
                break;
            }
        }
        if (!match) {
            throw KUVError(*arg, u"Η παράμετρος " + arg->name + u" δεν ορίζεται στο τμήμα δηλώσεων της " +
                                     (procedure ? u"διαδικασίας" : u"συνάρτησης"));
        }
        arg->resolvedSymbol = match.get();
        arg->resolvedScope = scope.get();
        parameters.push_back(std::move(match));
    }

    SymbolRef symbol;
    if (procedure) {
        symbol = std::make_shared<ProcedureSymbol>(name->name, std::move(parameters));
    } else {
        const KUVType* returnType = function->returnType ? function->returnType->scalarType() : nullptr;
        if (!returnType) {
            throw KUVError(*function, u"Program error: Unknown data type " +
                                          std::u16string(function->returnType ? function->returnType->kindName() : u"none"));
        }
        symbol = std::make_shared<FunctionSymbol>(name->name, std::move(parameters), returnType);
    }
    symbol->inheritPositionFrom(*name);
    currentScope_ = parent;
    parent->insert(symbol);
    name->resolvedSymbol = symbol.get();
    name->resolvedScope = parent;
}

void SymbolBuilder::visitSubprogramBody(AST* node, const ASTList& statements, bool isFunction) {
    SymbolScope* parent = currentScope_;
    currentScope_ = declarationScopes_.at(node).get();
    const bool wasInsideFunction = insideFunction_;
    insideFunction_ = isFunction;
    visitAll(statements);
    insideFunction_ = wasInsideFunction;
    currentScope_ = parent;
}

void SymbolBuilder::visitProcedureDeclaration(ProcedureDeclarationAST* node) {
    visitSubprogramBody(node, node->statementList, false);
}

void SymbolBuilder::visitFunctionDeclaration(FunctionDeclarationAST* node) {
    visitSubprogramBody(node, node->statementList, true);
}

// ---- Declarations --------------------------------------------------------------------------------

VariableSymbolRef SymbolBuilder::declareVariable(VariableDeclarationAST* node) {
    TypeRef type;
    std::optional<std::vector<AST*>> dimensions;
    if (auto* array = node->type ? node->type->as<ArrayAST>() : nullptr) {
        // Each declaration forms its own array type, and so gets its own storage.
        type = array->dataType();
        dimensions = array->dimensionLength;
    } else {
        const KUVType* scalar = node->type ? node->type->scalarType() : nullptr;
        if (!scalar) {
            throw KUVError(*node, u"Program error: Unknown data type " +
                                      std::u16string(node->type ? node->type->kindName() : u"none"));
        }
        type = scalarTypeRef(scalar);
    }
    auto symbol = std::make_shared<VariableSymbol>(node->variable->name, std::move(type), false, std::move(dimensions));
    symbol->inheritPositionFrom(*node->variable);
    currentScope_->insert(symbol);
    node->variable->resolvedSymbol = symbol.get();
    node->variable->resolvedScope = currentScope_;
    return symbol;
}

void SymbolBuilder::declareConstant(ConstantDeclarationAST* node) {
    // The expression holds only earlier constants and built-in calls (the constant pass saw to
    // that); checking it here catches a built-in called with the wrong number of arguments.
    visit(node->expression);
    // A constant whose expression the type checker will refuse has no type or value yet.
    auto symbol = std::make_shared<VariableSymbol>(node->variable->name, scalarTypeRef(node->type), true);
    symbol->inheritPositionFrom(*node->variable);
    currentScope_->insert(symbol);
    if (!node->value.isNone()) currentScope_->changeValue(node->variable->name, node->value);
    node->variable->resolvedSymbol = symbol.get();
    node->variable->resolvedScope = currentScope_;
}

void SymbolBuilder::visitConstantDeclaration(ConstantDeclarationAST* node) { declareConstant(node); }

void SymbolBuilder::visitVariableDeclaration(VariableDeclarationAST* node) {
    // The program's constants come before its variables, so its sizes resolve at once.
    declareVariable(node);
    resolveSizes(node);
}

void SymbolBuilder::resolveSizes(VariableDeclarationAST* node) {
    // The sizes are constant expressions (the constant pass saw to that): constants of the same
    // block and built-in calls. Recording what their names resolve to lets the run evaluate a
    // size that is no integer where it was declared, whatever scope the access happens in.
    if (auto* array = node->type ? node->type->as<ArrayAST>() : nullptr) visitAll(array->dimensionLength);
}

// ---- Names -----------------------------------------------------------------------------------------

KUVSymbol* SymbolBuilder::visitVariable(VariableAST* node, bool assignee) {
    const SymbolScope::Resolution found = currentScope_->resolveWithScope(node->name);
    if (!found.symbol) {
        KUVError error(*node, u"Η μεταβλητή " + node->name + u" χρησιμοποιήθηκε χωρίς πρώτα να έχει οριστεί");
        error.hint = nearNameHint(node->name, *currentScope_, SymbolKind::Variable);
        throw error;
    }
    const bool ownResult = found.symbol->is<FunctionSymbol>() && assignee &&
                           currentScope_->type == SymbolScopeType::Function && currentScope_->nameEquals(node->name);
    if (!found.symbol->is<VariableSymbol>() && !ownResult) {
        throw KUVError(*node, u"Το αναγνωριστικό '" + node->name + u"' τύπου " + std::u16string(found.symbol->print()) +
                                  u" δεν μπορεί να χρησιμοποιηθεί μέσα σε έκφραση");
    }
    annotate(node, found);
    return found.symbol;
}

void SymbolBuilder::visitVariable(VariableAST* node) { visitVariable(node, false); }

void SymbolBuilder::visitArrayAccess(ArrayAccessAST* node) {
    visitChildren(node);
    node->resolvedSymbol = node->array->resolvedSymbol;
    node->resolvedScope = node->array->resolvedScope;
}

// ---- Statements ------------------------------------------------------------------------------------

void SymbolBuilder::visitAssignment(AssignmentAST* node) {
    if (auto* target = node->left()->as<VariableAST>()) {
        DepthGuard guard(depth_, *target);
        const auto* variable = visitVariable(target, true)->as<VariableSymbol>();
        if (variable && variable->isConstant) throw KUVError(*target, u"Δεν μπορώ να αναθέσω τιμή σε σταθερά");
    } else {
        visit(node->left());
    }
    visit(node->right());
}

void SymbolBuilder::visitRead(ReadAST* node) {
    for (AST* item : node->args) {
        visit(item);
        if (auto* name = item->as<VariableAST>()) {
            const auto* variable = name->resolvedSymbol ? name->resolvedSymbol->as<VariableSymbol>() : nullptr;
            if (variable && variable->isConstant) throw KUVError(*item, u"Δεν μπορώ να διαβάσω σταθερή τιμή");
        }
    }
}

void SymbolBuilder::visitFor(ForAST* node) {
    visit(node->counter);
    // The loop writes its counter, so a constant cannot be one.
    if (auto* name = node->counter->as<VariableAST>()) {
        const auto* variable = name->resolvedSymbol ? name->resolvedSymbol->as<VariableSymbol>() : nullptr;
        if (variable && variable->isConstant) throw KUVError(*name, u"Δεν μπορώ να αναθέσω τιμή σε σταθερά");
    }
    // The rest in the order of the node's children: step, start value, end value, statements.
    for (size_t i = 0; i < node->children.size(); ++i)
        if (node->children[i] != node->counter) visit(node->children[i]);
}

void SymbolBuilder::visitFunctionCall(FunctionCallAST* node) {
    visitAll(node->args);
    const SymbolScope::Resolution found = currentScope_->resolveWithScope(node->name);
    if (!found.symbol) {
        KUVError error(*node, u"Δεν έχει οριστεί συνάρτηση με όνομα " + node->name);
        error.hint = nearNameHint(node->name, *currentScope_, SymbolKind::Function);
        throw error;
    }
    if (found.symbol->is<ProcedureSymbol>()) {
        throw KUVError(*node, u"Η διαδικασία '" + node->name +
                                  u"' μπορεί να καλεστεί μόνο με την εντολή ΚΑΛΕΣΕ και όχι μεσα σε μια έκφραση");
    }
    if (found.symbol->is<VariableSymbol>())
        throw KUVError(*node, u"Δεν μπορώ να καλέσω την μεταβλητή '" + node->name + u"'");
    const auto* function = found.symbol->as<FunctionSymbol>();
    if (!function) {
        throw KUVError(*node, u"Δεν μπορώ να καλέσω το αναγνωριστικό '" + node->name + u"' τύπου " +
                                  std::u16string(found.symbol->print()) + u" μέσα σε έκφραση");
    }
    const size_t n = function->args.size();
    if (n != node->args.size()) {
        throw KUVError(*node, u"Περίμενα " + count(n) + u" " + parameterWord(n) + u" συνάρτησης αλλά έλαβα " +
                                  count(node->args.size()));
    }
    node->resolvedSymbol = found.symbol;
    node->resolvedScope = found.scope;
}

void SymbolBuilder::visitProcedureCall(ProcedureCallAST* node) {
    if (insideFunction_) throw KUVError(*node, u"Δεν επιτρέπεται κάλεσμα διαδικασίας μέσα σε συνάρτηση");
    visitAll(node->args);
    const SymbolScope::Resolution found = currentScope_->resolveWithScope(node->name);
    if (!found.symbol) {
        KUVError error(*node, u"Δεν έχει οριστεί διαδικασία με όνομα " + node->name);
        error.hint = nearNameHint(node->name, *currentScope_, SymbolKind::Procedure);
        throw error;
    }
    const auto* procedure = found.symbol->as<ProcedureSymbol>();
    if (!procedure) {
        throw KUVError(*node, u"Η εντολή ΚΑΛΕΣΕ μπορεί να χρησιμοποιηθεί μόνο με παράμετρο μια διαδικασία, αλλά έλαβα παράμετρο '" +
                                  node->name + u"' τύπου " + std::u16string(found.symbol->print()));
    }
    const size_t n = procedure->args.size();
    if (n != node->args.size()) {
        throw KUVError(*node, u"Περίμενα " + count(n) + u" " + parameterWord(n) + u" διαδικασίας αλλά έλαβα " +
                                  count(node->args.size()));
    }
    node->resolvedSymbol = found.symbol;
    node->resolvedScope = found.scope;
}

}  // namespace kuv

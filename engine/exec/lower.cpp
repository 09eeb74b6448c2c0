#include "exec/lower.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "ast/ast.h"
#include "core/folding.h"
#include "exec/messages.h"
#include "symbol/symbol_scope.h"

namespace kuv {

namespace {

bool isLeaf(const AST* node) { return node->kind == ASTKind::Variable || isConstantKind(node->kind); }

// Whether evaluating the node may call a function (which could change what an operand already
// read in place holds). Walked with a stack: expressions can be deep.
bool mayCall(AST* node) {
    std::vector<AST*> stack{node};
    while (!stack.empty()) {
        AST* n = stack.back();
        stack.pop_back();
        if (n->kind == ASTKind::FunctionCall) return true;
        for (AST* c : n->children) stack.push_back(c);
    }
    return false;
}

Op arithmeticOp(ASTKind kind) {
    switch (kind) {
        case ASTKind::Plus: return Op::Add;
        case ASTKind::Minus: return Op::Subtract;
        case ASTKind::Multiplication: return Op::Multiply;
        case ASTKind::RealDivision: return Op::Divide;
        case ASTKind::IntegerDivision: return Op::Quotient;
        case ASTKind::Mod: return Op::Remainder;
        case ASTKind::Exponentiation: return Op::Power;
        case ASTKind::Equals: return Op::Equal;
        case ASTKind::NotEquals: return Op::NotEqual;
        case ASTKind::LessThan: return Op::Less;
        case ASTKind::GreaterThan: return Op::Greater;
        case ASTKind::LessEquals: return Op::LessEqual;
        case ASTKind::GreaterEquals: return Op::GreaterEqual;
        case ASTKind::And: return Op::And;
        default: return Op::Or;
    }
}

Op branchOp(ASTKind kind) {
    switch (kind) {
        case ASTKind::Equals: return Op::JumpUnlessEqual;
        case ASTKind::NotEquals: return Op::JumpUnlessNotEqual;
        case ASTKind::LessThan: return Op::JumpUnlessLess;
        case ASTKind::GreaterThan: return Op::JumpUnlessGreater;
        case ASTKind::LessEquals: return Op::JumpUnlessLessEqual;
        default: return Op::JumpUnlessGreaterEqual;
    }
}

// A whole literal divisor in 1 … 2^53, for DIV and MOD without a division.
bool wholeDivisor(const AST* node, int64_t& divisor) {
    if (node->kind != ASTKind::IntegerConstant) return false;
    const Value& v = static_cast<const ConstantAST*>(node)->value;
    if (!v.isNumber()) return false;
    const double d = v.number();
    if (!(d >= 1 && d <= 9007199254740992.0) || std::floor(d) != d) return false;
    divisor = static_cast<int64_t>(d);
    return true;
}

// An operand: where a value is, and the variable node when it is a variable read in place
// (whose instruction must check it has a value).
struct Val {
    Operand op;
    AST* variable = nullptr;
};

class Lowering {
public:
    Lowering(ProgramAST* program, SymbolScope& root, bool offers) : program_(program), root_(root), offers_(offers) {}

    std::unique_ptr<Program> run() {
        auto out = std::make_unique<Program>();
        programScope_ = program_->scope;
        out->prototypes.push_back(std::make_unique<Prototype>());
        Prototype& main = *out->prototypes.back();
        main.declaration = program_;
        main.scope = programScope_;
        if (programScope_) {
            const auto& variables = programScope_->variables();
            main.variableCount = static_cast<uint32_t>(variables.size());
            // The main program's storage starts as symbol building left the program's scope:
            // constants hold their values and arrays their empty storage.
            for (size_t i = 0; i < variables.size(); ++i) {
                Value v = programScope_->resolveValueThisScopeOnly(variables[i]->name);
                if (!v.isNone()) main.constantSlots.emplace_back(static_cast<uint32_t>(i), std::move(v));
            }
            // Every subprogram gets its prototype before any code refers to it.
            for (AST* d : program_->declarations) {
                AST* nameNode = nullptr;
                SymbolScope* scope = nullptr;
                if (auto* p = d->as<ProcedureDeclarationAST>()) {
                    nameNode = p->name;
                    scope = p->scope;
                } else if (auto* f = d->as<FunctionDeclarationAST>()) {
                    nameNode = f->name;
                    scope = f->scope;
                } else {
                    continue;
                }
                auto* symbolRef = programScope_->scope.get(static_cast<VariableAST*>(nameNode)->name);
                if (!symbolRef || !scope) continue;
                out->prototypes.push_back(std::make_unique<Prototype>());
                Prototype& proto = *out->prototypes.back();
                proto.number = static_cast<uint32_t>(out->prototypes.size() - 1);
                proto.declaration = d;
                proto.scope = scope;
                proto.function = d->kind == ASTKind::FunctionDeclaration;
                prepareFrame(proto, symbolRef->get());
                prototypes_[symbolRef->get()] = &proto;
            }
        }
        lowerMain(main);
        for (size_t i = 1; i < out->prototypes.size(); ++i) lowerSubprogram(*out->prototypes[i]);
        for (const auto& proto : out->prototypes) {
            proto->bindsAtOnce = !proto->code.empty() && proto->code.front().op == Op::Bind;
            proto->setsUp = !proto->constantSlots.empty() || !proto->arraySlots.empty();
        }
        return out;
    }

private:
    // ---- Frames

    void prepareFrame(Prototype& proto, KUVSymbol* symbol) {
        const auto& variables = proto.scope->variables();
        proto.variableCount = static_cast<uint32_t>(variables.size());
        for (size_t i = 0; i < variables.size(); ++i) {
            const VariableSymbol* v = variables[i];
            if (v->isConstant)
                proto.constantSlots.emplace_back(static_cast<uint32_t>(i), proto.scope->resolveValueThisScopeOnly(v->name));
            else if (v->type && v->type->isArrayType())
                proto.arraySlots.emplace_back(static_cast<uint32_t>(i), v->type);
        }
        const std::vector<VariableSymbolRef>* args = nullptr;
        if (auto* p = symbol->as<ProcedureSymbol>()) args = &p->args;
        if (auto* f = symbol->as<FunctionSymbol>()) args = &f->args;
        if (args)
            for (const auto& a : *args) proto.parameters.push_back(static_cast<uint32_t>(a->slot));
    }

    void begin(Prototype& proto) {
        p_ = &proto;
        top_ = proto.variableCount;
        proto.registerCount = proto.variableCount;
        forgetAssignments();
    }
    // Only constants surely hold a value.
    void forgetAssignments() {
        assigned_.assign(p_->variableCount, false);
        for (const auto& [slot, value] : p_->constantSlots)
            if (value.type() != nullptr && !value.isArray()) assigned_[slot] = true;
    }

    // Which of the frame's variables surely hold a value at the code being lowered: assigned
    // before it in its own block or an enclosing one. Only they skip the check that keeps an
    // error in evaluation order. A procedure's write-back can take a value away again.
    void assign(Operand slot, bool holds) {
        if (slot < assigned_.size()) assigned_[slot] = holds;
    }
    bool surelyAssigned(Operand slot) const { return slot < assigned_.size() && assigned_[slot]; }

    void lowerMain(Prototype& proto) {
        begin(proto);
        if (!programScope_) {
            fail(messages::internal(u"Scope with name " + program_->name + u" does not exist on scope root"));
            emit(Op::Halt);
            return;
        }
        block(program_->children);
        closing(program_, program_->closingLine);
        emit(Op::Halt);
    }

    void lowerSubprogram(Prototype& proto) {
        begin(proto);
        const ASTList* statements;
        int closingLine;
        if (auto* p = proto.declaration->as<ProcedureDeclarationAST>()) {
            statements = &p->statementList;
            closingLine = p->closingLine;
        } else {
            auto* f = static_cast<FunctionDeclarationAST*>(proto.declaration);
            statements = &f->statementList;
            closingLine = f->closingLine;
        }
        // The header is offered after the activation starts and before its parameters are bound.
        offer(proto.declaration, proto.declaration->start.linePosition);
        emit(Op::Bind);
        block(*statements);
        closing(proto.declaration, closingLine);
        emit(Op::Return);
    }

    // ---- Emitting

    size_t emit(Op op, Operand a = 0, Operand b = 0, Operand c = 0, Operand d = 0, Site site = {}) {
        const Locality local = locality(op);
        if (op == Op::Move && (isGlobalOperand(a) || isGlobalOperand(b))) op = Op::MoveGlobal;
        if (!local.reads) {
            p_->code.push_back({op, a, b, c, d});
            p_->sites.push_back(site);
            return p_->code.size() - 1;
        }
        // The machine reads these instructions' operands from the running frame only: a
        // register of the main program's frame is copied in before and out after, as it is (the
        // instruction itself checks it for a value, at the same node).
        const Operand mark = top_;
        auto in = [&](Operand& o) {
            if (!isGlobalOperand(o)) return;
            const Operand t = temp();
            p_->code.push_back({Op::MoveGlobal, t, o});
            p_->sites.push_back({});
            o = t;
        };
        in(b);
        if (local.reads > 1) in(c);
        const Operand target = a;
        if (local.writes && isGlobalOperand(a)) a = temp();
        p_->code.push_back({op, a, b, c, d});
        p_->sites.push_back(site);
        const size_t at = p_->code.size() - 1;
        if (a != target) {
            p_->code.push_back({Op::MoveGlobal, target, a});
            p_->sites.push_back({});
        }
        top_ = mark;
        return at;
    }
    // Which operands of an instruction the machine reads from the running frame only: b (and c
    // when `reads` is 2), and the target a when it `writes`.
    struct Locality {
        int reads = 0;
        bool writes = false;
    };
    static Locality locality(Op op) {
        switch (op) {
            case Op::Add: case Op::Subtract: case Op::Multiply: case Op::Divide: case Op::Quotient:
            case Op::Remainder: case Op::Power: case Op::Equal: case Op::NotEqual: case Op::Less:
            case Op::Greater: case Op::LessEqual: case Op::GreaterEqual: case Op::And: case Op::Or:
                return {2, true};
            case Op::QuotientBy: case Op::RemainderBy: case Op::Negate: case Op::Identity: case Op::Not:
                return {1, true};
            case Op::JumpUnlessEqual: case Op::JumpUnlessNotEqual: case Op::JumpUnlessLess:
            case Op::JumpUnlessGreater: case Op::JumpUnlessLessEqual: case Op::JumpUnlessGreaterEqual:
                return {2, false};
            case Op::JumpUnlessTrue: case Op::JumpUnlessEnds:
                return {1, false};
            default:
                return {};
        }
    }
    size_t here() const { return p_->code.size(); }
    // Jumps name their target by its distance from the jump.
    static Operand distance(size_t from, size_t to) {
        return static_cast<Operand>(static_cast<int32_t>(to) - static_cast<int32_t>(from));
    }
    void patch(size_t at, size_t target) {
        Instruction& i = p_->code[at];
        if (i.op == Op::ForTest)
            i.d = distance(at, target);
        else
            i.a = distance(at, target);
        if (Instruction* quick = quickTestOf(at)) quick->a = distance(at - 3, target);
    }
    // A test's quick form for two elements, three instructions before it, if it has one.
    Instruction* quickTestOf(size_t test) {
        if (test < 3) return nullptr;
        Instruction& i = p_->code[test - 3];
        return i.op >= Op::TestElementsEqual && i.op <= Op::TestElementsGreaterEqual ? &i : nullptr;
    }
    // The test jumps when its condition holds (the bottom of a ΟΣΟ).
    void jumpWhenHolds(size_t test) {
        p_->code[test].d |= 1;
        if (Instruction* quick = quickTestOf(test)) quick->d |= 1;
    }
    static bool oneIndexElement(AST* node) {
        auto* element = node->as<ArrayAccessAST>();
        return element && element->accessors.size() == 1;
    }
    static Op testElementsOp(ASTKind kind) {
        switch (kind) {
            case ASTKind::Equals: return Op::TestElementsEqual;
            case ASTKind::NotEquals: return Op::TestElementsNotEqual;
            case ASTKind::LessThan: return Op::TestElementsLess;
            case ASTKind::GreaterThan: return Op::TestElementsGreater;
            case ASTKind::LessEquals: return Op::TestElementsLessEqual;
            default: return Op::TestElementsGreaterEqual;
        }
    }
    Operand temp() {
        const Operand t = top_++;
        p_->registerCount = std::max(p_->registerCount, top_);
        return t;
    }
    Operand constant(Value v) {
        p_->constants.push_back(std::move(v));
        return constantOperand(p_->constants.size() - 1);
    }
    void fail(KUVError error) {
        p_->failures.push_back(std::move(error));
        emit(Op::Fail, static_cast<Operand>(p_->failures.size() - 1));
    }
    void offer(AST* node, std::optional<int> line) {
        if (!offers_) return;
        p_->offers.push_back({node, line});
        emit(Op::Offer, static_cast<Operand>(p_->offers.size() - 1));
    }
    void closing(AST* node, int line) {
        if (line >= 0) offer(node, line);
    }

    // The register of a name resolved by symbol building: the running frame's, or the main
    // program's for a name the program declares, used inside a subprogram.
    std::optional<Operand> slotOf(KUVSymbol* symbol, SymbolScope* scope) {
        auto* variable = symbol ? symbol->as<VariableSymbol>() : nullptr;
        if (!variable || variable->slot < 0) return std::nullopt;
        const auto slot = static_cast<Operand>(variable->slot);
        if (scope == programScope_ && p_->declaration != program_) return kGlobalTag | slot;
        return slot;
    }

    // ---- Statements

    void block(const ASTList& statements) {
        const Operand mark = top_;
        const std::vector<bool> before = assigned_;  // what a block assigns may not have happened after it
        for (AST* s : statements) {
            statement(s);
            top_ = mark;
        }
        assigned_ = before;
    }

    void statement(AST* node) {
        switch (node->kind) {
            case ASTKind::Empty:
            case ASTKind::ConstantDeclaration:
            case ASTKind::VariableDeclaration:
                return;  // nothing at run time, and no pause
            case ASTKind::ProcedureDeclaration:
            case ASTKind::FunctionDeclaration:
                offer(node, std::nullopt);  // offered, never paused at
                return;
            case ASTKind::Assignment: offer(node, std::nullopt); return assignment(static_cast<AssignmentAST*>(node));
            case ASTKind::If: offer(node, std::nullopt); return ifChain(static_cast<IfAST*>(node));
            case ASTKind::For: offer(node, std::nullopt); return forLoop(static_cast<ForAST*>(node));
            case ASTKind::While: offer(node, std::nullopt); return whileLoop(static_cast<WhileAST*>(node));
            case ASTKind::Repeat: offer(node, std::nullopt); return repeatLoop(static_cast<RepeatAST*>(node));
            case ASTKind::Read: offer(node, std::nullopt); return read(static_cast<ReadAST*>(node));
            case ASTKind::Write: offer(node, std::nullopt); return write(static_cast<WriteAST*>(node));
            case ASTKind::ProcedureCall:
                offer(node, std::nullopt);
                return procedureCall(static_cast<ProcedureCallAST*>(node));
            default:
                into(node, temp());  // not made by the parsers; evaluated for its errors
                return;
        }
    }

    void assignment(AssignmentAST* node) {
        AST* target = node->left();
        AST* source = node->right();
        if (auto* variable = target->as<VariableAST>()) {
            KUVSymbol* symbol = variable->resolvedSymbol;
            if (symbol && symbol->is<FunctionSymbol>()) {
                // Φ ← … inside Φ sets the running call's result.
                const Val v = operand(source);
                emit(Op::SetResult, 0, v.op, 0, 0, operandSite(node, v.variable));
                return;
            }
            if (auto slot = slotOf(symbol, variable->resolvedScope)) {
                into(source, *slot);
                assign(*slot, true);
                return;
            }
            into(source, temp());
            fail(messages::internal(u"Name " + variable->name + u" is not a variable"));
            return;
        }
        if (auto* element = target->as<ArrayAccessAST>()) {
            Val v = operand(source);
            // The value is taken before the indexes are evaluated.
            if (v.variable && !indexesArePlain(element)) v = loaded(v);
            const auto site = elementSite(element);
            if (!site) return;
            emit(quick(*site, Op::SetElement), v.op, *site, 0, 0, operandSite(element, v.variable));
            return;
        }
        into(source, temp());
        fail(messages::internal(u"Invalid assignment target"));
    }

    void ifChain(IfAST* node) {
        std::vector<size_t> toEnd;
        IfAST* branch = node;
        for (;;) {
            const size_t test = branchUnless(branch->condition, branch->start.linePosition, false);
            block(branch->statementList);
            if (branch->next || branch->hasElse()) toEnd.push_back(emit(Op::Jump));
            patch(test, here());
            if (branch->next) {
                branch = branch->next;
                offer(branch, std::nullopt);  // the next branch's own visit
                continue;
            }
            if (branch->hasElse()) block(branch->elseStatements);
            break;
        }
        for (size_t j : toEnd) patch(j, here());
        closing(node, node->closingLine);
    }

    void forLoop(ForAST* node) {
        auto* counter = node->counter->as<VariableAST>();
        const std::optional<Operand> slot = counter ? slotOf(counter->resolvedSymbol, counter->resolvedScope) : std::nullopt;
        if (!slot) {
            fail(messages::internal(u"ΓΙΑ counter must be a variable"));
            return;
        }
        // Start, end and step once each, at entry, in that order.
        const Operand start = temp();
        into(node->startValue, start);
        const Operand end = fixed(node->endValue);
        const Operand step = fixed(node->step);
        Site startSite{node->step};
        emit(Op::ForStart, *slot, start, step, 0, startSite);
        assign(*slot, true);
        const size_t loop = here();
        offer(node, node->start.linePosition);
        Site testSite{counter};
        testSite.conditionLine = node->start.linePosition;
        const size_t test = emit(Op::ForTest, *slot, end, step, 0, testSite);
        const size_t body = here();
        block(node->statementList);
        closing(node, node->closingLine);
        // ForLoop reads its operands from the running frame only: a counter of the main
        // program's frame steps and tests apart.
        if (offers_ || isGlobalOperand(*slot))
            emit(Op::ForStep, *slot, step, distance(here(), loop), 0, Site{counter});
        else
            emit(Op::ForLoop, *slot, end, step, distance(here(), body), testSite);
        patch(test, here());
        closing(node, node->closingLine);
    }

    // A value fixed at a loop's entry: a literal as it is, anything else in a temporary.
    Operand fixed(AST* node) {
        if (isConstantKind(node->kind)) return constant(static_cast<ConstantAST*>(node)->value);
        const Operand t = temp();
        into(node, t);
        return t;
    }

    void whileLoop(WhileAST* node) {
        if (!offers_) {
            // The test at the bottom: one branch per pass.
            const size_t entry = emit(Op::Jump);
            const size_t body = here();
            block(node->statementList);
            patch(entry, here());
            const size_t test = branchUnless(node->condition, node->start.linePosition, false);
            jumpWhenHolds(test);
            patch(test, body);
            return;
        }
        const size_t loop = here();
        offer(node, node->start.linePosition);
        const size_t test = branchUnless(node->condition, node->start.linePosition, false);
        block(node->statementList);
        closing(node, node->closingLine);
        emit(Op::Jump, distance(here(), loop));
        patch(test, here());
        closing(node, node->closingLine);
    }

    void repeatLoop(RepeatAST* node) {
        offer(node, node->start.linePosition);
        const int conditionLine = node->condition->start.linePosition;
        const size_t loop = here();
        block(node->statementList);
        offer(node, conditionLine);
        // The loop ends on anything but ΨΕΥΔΗΣ, and reports whether it ends.
        const size_t test = branchUnless(node->condition, conditionLine, true);
        patch(test, loop);
    }

    // A test's d: the line its result is reported at, above the bit that turns the jump around.
    static Operand testLine(int line) { return line >= 0 ? static_cast<Operand>(line + 1) << 1 : 0; }

    // A test that jumps (to a target patched later) unless the condition holds; the result is
    // reported at `line`. `ends`: a ΜΕΧΡΙΣ_ΟΤΟΥ condition, true unless it is ΨΕΥΔΗΣ.
    size_t branchUnless(AST* condition, int line, bool ends) {
        Site site{condition};
        site.conditionLine = line;
        if (isComparisonOperatorKind(condition->kind)) {
            auto* b = static_cast<BinaryAST*>(condition);
            // Two elements of one index each: the quick test first, its sites filled in below.
            const bool elements = oneIndexElement(b->left()) && oneIndexElement(b->right());
            const size_t quick = elements ? emit(testElementsOp(condition->kind)) : 0;
            const auto [l, r] = pair(b->left(), b->right());
            site.operands[0] = l.variable;
            site.operands[1] = r.variable;
            const size_t test = emit(branchOp(condition->kind), 0, l.op, r.op, testLine(line), site);
            if (elements) {
                const std::vector<Instruction>& code = p_->code;
                if (test == quick + 3 && code[quick + 1].op == Op::GetElement1 &&
                    code[quick + 2].op == Op::GetElement1 && code[test].b == code[quick + 1].a &&
                    code[test].c == code[quick + 2].a) {
                    p_->code[quick].b = code[quick + 1].b;
                    p_->code[quick].c = code[quick + 2].b;
                    p_->code[quick].d = code[test].d;
                } else {
                    p_->code[quick] = {Op::Jump, 1};  // another shape: the general code alone
                }
            }
            return test;
        }
        const Val v = operand(condition);
        site.operands[0] = v.variable;
        return emit(ends ? Op::JumpUnlessEnds : Op::JumpUnlessTrue, 0, v.op, 0, testLine(line), site);
    }

    void procedureCall(ProcedureCallAST* node) {
        auto* symbol = node->resolvedSymbol ? node->resolvedSymbol->as<ProcedureSymbol>() : nullptr;
        auto found = symbol ? prototypes_.find(symbol) : prototypes_.end();
        if (found == prototypes_.end() || found->second->function) {
            fail(messages::internal(u"Procedure " + node->name + u" has no declaration"));
            return;
        }
        const Prototype& callee = *found->second;
        const size_t n = node->args.size();
        const size_t bound = std::min(n, callee.parameters.size());
        // The call's arguments are read from registers named in the prototype's argument list,
        // and its parameters written back to registers named there too. A variable of the
        // running frame is named itself ("direct") where nothing can tell the difference: no
        // element among the arguments (whose write-back re-reads indexes and may fail, so that
        // every write-back must keep its own place in order) and no function called by an
        // argument (which may change a program variable passed before it). Anything else is
        // read into a temporary, and written back from it by the instructions after the call.
        const bool direct = std::none_of(node->args.begin(), node->args.end(), [](AST* arg) {
            return arg->as<ArrayAccessAST>() || containsCall(arg);
        });
        const auto list = static_cast<Operand>(p_->arguments.size());
        // sources of the bound arguments first, then their write-back targets (kNoOperand: none)
        p_->arguments.resize(p_->arguments.size() + 2 * bound, kNoOperand);
        const Operand targets = list + static_cast<Operand>(bound);
        std::vector<bool> written(bound, false);  // the write-back instructions after the call
        for (size_t i = 0; i < n; ++i) {
            AST* arg = node->args[i];
            auto* variable = arg->as<VariableAST>();
            auto* vs = variable && variable->resolvedSymbol ? variable->resolvedSymbol->as<VariableSymbol>() : nullptr;
            const bool target = i < bound && vs && !vs->isConstant;
            Operand source;
            if (auto slot = variable ? slotOf(variable->resolvedSymbol, variable->resolvedScope) : std::nullopt) {
                if (direct && !isGlobalOperand(*slot)) {
                    source = *slot;
                    if (target) p_->arguments[targets + i] = *slot;
                } else {
                    source = temp();
                    emit(Op::Move, source, *slot);  // read without the check: no value binds nothing
                    if (target) p_->arguments[targets + i] = source, written[i] = true;
                }
            } else if (auto* element = arg->as<ArrayAccessAST>()) {
                source = temp();
                if (auto site = elementSite(element)) emit(Op::GetElementUnchecked, source, *site, 0, 0, Site{element});
                if (i < bound) p_->arguments[targets + i] = source, written[i] = true;
            } else {
                source = temp();
                into(arg, source);
            }
            if (i < bound) p_->arguments[list + i] = source;
            if (source >= p_->variableCount) top_ = source + 1;
        }
        p_->callees.push_back(&callee);
        emit(Op::CallProcedure, 0, static_cast<Operand>(p_->callees.size() - 1), list, static_cast<Operand>(bound),
             Site{node});
        // The program's variables are within reach of every procedure (and of the procedures it
        // calls, whose write-backs can leave one without a value).
        if (p_->declaration == program_) forgetAssignments();
        for (size_t k = 0; k < bound; ++k)
            if (const Operand slot = p_->arguments[targets + k]; slot != kNoOperand && !written[k]) assign(slot, false);
        // Write-back from temporaries, from the last parameter to the first: variables as they
        // are, elements at their indexes evaluated again.
        for (size_t k = bound; k-- > 0;) {
            if (!written[k]) continue;
            AST* arg = node->args[k];
            const Operand value = p_->arguments[targets + k];
            if (auto* variable = arg->as<VariableAST>()) {
                if (auto slot = slotOf(variable->resolvedSymbol, variable->resolvedScope)) {
                    emit(Op::Move, *slot, value);
                    assign(*slot, false);
                }
            } else if (auto* element = arg->as<ArrayAccessAST>()) {
                const Operand mark = top_;
                if (auto site = elementSite(element))
                    emit(Op::SetElementWriteBack, value, *site, 0, 0, Site{element});
                top_ = mark;
            }
        }
    }

    // Whether evaluating the expression calls a function.
    static bool containsCall(const AST* node) {
        if (node->as<FunctionCallAST>()) return true;
        return std::any_of(node->children.begin(), node->children.end(),
                           [](const AST* child) { return child && containsCall(child); });
    }

    void write(WriteAST* node) {
        const Operand base = top_;
        for (AST* arg : node->args) {
            const Operand t = temp();
            into(arg, t);
            top_ = t + 1;
        }
        p_->writes.push_back(node);
        emit(Op::Write, static_cast<Operand>(p_->writes.size() - 1), 0, base, static_cast<Operand>(node->args.size()),
             Site{node});
    }

    void read(ReadAST* node) {
        if (node->args.empty()) {
            emit(Op::ReadEnter, 0, 0, 0, 0, Site{node});
            return;
        }
        // The expected class of every target, before any reading.
        const bool data = node->annotationKind == AnnotationKind::Data;
        std::vector<ReadSite> targets;
        for (AST* arg : node->args) {
            if (auto* variable = arg->as<VariableAST>()) {
                auto* symbol = variable->resolvedSymbol ? variable->resolvedSymbol->as<VariableSymbol>() : nullptr;
                targets.push_back({arg, symbol ? symbol->type.get() : nullptr, &variable->name,
                                   toUpperCaseNormalizedGreek(variable->name), data});
            } else if (auto* element = arg->as<ArrayAccessAST>()) {
                auto* symbol = element->resolvedSymbol ? element->resolvedSymbol->as<VariableSymbol>() : nullptr;
                targets.push_back({arg, symbol && symbol->type ? symbol->type->componentType : nullptr,
                                   &element->array->name, toUpperCaseNormalizedGreek(element->array->name), data});
            } else {
                fail(messages::internal(u"Invalid read target"));
                return;
            }
        }
        // One request per target, each value converted as it arrives; the stores follow, in
        // target order, once all have arrived.
        const Operand base = top_;
        for (ReadSite& target : targets) {
            p_->reads.push_back(std::move(target));
            emit(Op::Read, temp(), static_cast<Operand>(p_->reads.size() - 1), 0, 0, Site{p_->reads.back().target});
        }
        for (size_t i = 0; i < node->args.size(); ++i) {
            AST* arg = node->args[i];
            const Operand value = base + static_cast<Operand>(i);
            if (auto* variable = arg->as<VariableAST>()) {
                if (auto slot = slotOf(variable->resolvedSymbol, variable->resolvedScope)) {
                    emit(Op::Move, *slot, value);
                    assign(*slot, true);
                } else
                    fail(messages::internal(u"Name " + variable->name + u" is not a variable"));
            } else {
                auto* element = static_cast<ArrayAccessAST*>(arg);
                const Operand mark = top_;
                if (auto site = elementSite(element))
                    emit(Op::SetElementRead, value, *site, 0, 0, Site{element});
                top_ = mark;
            }
        }
    }

    // ---- Expressions

    // Where the node's value is: a variable or a literal as itself (the variable unchecked:
    // its reader checks it), anything else computed into a temporary.
    Val operand(AST* node) {
        if (isConstantKind(node->kind)) return {constant(static_cast<ConstantAST*>(node)->value)};
        if (auto* variable = node->as<VariableAST>()) {
            if (auto slot = slotOf(variable->resolvedSymbol, variable->resolvedScope)) return {*slot, node};
        }
        const Operand t = temp();
        into(node, t);
        return {t};
    }

    // A variable read in place, copied (and checked) into a temporary now.
    Val loaded(Val v) {
        const Operand t = temp();
        emit(Op::Load, t, v.op, 0, 0, operandSite(v.variable, v.variable));
        return {t};
    }

    Site operandSite(AST* node, AST* b, AST* c = nullptr, AST* d = nullptr) {
        Site site{node};
        site.operands[0] = b;
        site.operands[1] = c;
        site.operands[2] = d;
        return site;
    }

    // Two operands evaluated left then right: a variable on the left is checked before the
    // right side runs (and copied first when the right side may call a function).
    std::pair<Val, Val> pair(AST* left, AST* right) {
        Val l = operand(left);
        l = secure(l, right);
        const Val r = operand(right);
        return {l, r};
    }

    // Keeps `v` (read in place) valid and its error in order while `next` is evaluated.
    Val secure(Val v, AST* next) {
        if (!v.variable || isLeaf(next)) return v;
        if (mayCall(next)) return loaded(v);
        if (!surelyAssigned(v.op)) emit(Op::Check, 0, v.op, 0, 0, operandSite(v.variable, v.variable));
        return v;
    }

    // Evaluates the node into `dst` with every check; only the last instruction writes `dst`.
    void into(AST* node, Operand dst) {
        const Operand mark = top_;
        switch (node->kind) {
            case ASTKind::IntegerConstant:
            case ASTKind::RealConstant:
            case ASTKind::StringConstant:
            case ASTKind::True:
            case ASTKind::False:
                emit(Op::Move, dst, constant(static_cast<ConstantAST*>(node)->value));
                break;
            case ASTKind::Variable: {
                auto* variable = static_cast<VariableAST*>(node);
                if (auto slot = slotOf(variable->resolvedSymbol, variable->resolvedScope))
                    emit(Op::Load, dst, *slot, 0, 0, operandSite(node, node));
                else
                    fail(messages::internal(u"Name " + variable->name + u" is not a variable"));
                break;
            }
            case ASTKind::UnaryPlus:
            case ASTKind::UnaryMinus:
            case ASTKind::Not: {
                const Val v = operand(static_cast<UnaryAST*>(node)->target);
                const Op op = node->kind == ASTKind::Not ? Op::Not : node->kind == ASTKind::UnaryMinus ? Op::Negate : Op::Identity;
                emit(op, dst, v.op, 0, 0, operandSite(node, v.variable));
                break;
            }
            case ASTKind::ArrayAccess: {
                auto* element = static_cast<ArrayAccessAST*>(node);
                if (auto site = elementSite(element)) emit(quick(*site, Op::GetElement), dst, *site, 0, 0, Site{element});
                break;
            }
            case ASTKind::FunctionCall: functionCall(static_cast<FunctionCallAST*>(node), dst); break;
            default:
                if (isBinaryKind(node->kind) && node->kind != ASTKind::Assignment) {
                    binary(static_cast<BinaryAST*>(node), dst);
                    break;
                }
                fail(messages::internal(u"Cannot evaluate " + std::u16string(node->kindName())));
                break;
        }
        top_ = mark;
    }

    // A run of operators leaning left (1 + 2 + … + n, the tests of a ΠΕΡΙΠΤΩΣΗ) is walked as a
    // loop: innermost operator first, each with its right operand evaluated in turn.
    void binary(BinaryAST* node, Operand dst) {
        std::vector<BinaryAST*> spine;
        AST* n = node;
        while (isBinaryKind(n->kind) && n->kind != ASTKind::Assignment) {
            spine.push_back(static_cast<BinaryAST*>(n));
            n = static_cast<BinaryAST*>(n)->left();
        }
        Val left = operand(n);
        std::optional<Operand> accumulator;  // the running result, below the right operands' temporaries
        for (size_t i = spine.size(); i-- > 0;) {
            BinaryAST* b = spine[i];
            left = secure(left, b->right());
            if (i > 0 && !accumulator) accumulator = temp();
            const Operand target = i > 0 ? *accumulator : dst;
            const Operand mark = top_;
            const Val right = operand(b->right());
            const Site site = operandSite(b, left.variable, right.variable);
            int64_t divisor;
            if ((b->kind == ASTKind::IntegerDivision || b->kind == ASTKind::Mod) && wholeDivisor(b->right(), divisor)) {
                p_->divisors.emplace_back(divisor);
                emit(b->kind == ASTKind::Mod ? Op::RemainderBy : Op::QuotientBy, target, left.op,
                     static_cast<Operand>(p_->divisors.size() - 1), 0, site);
            } else {
                emit(arithmeticOp(b->kind), target, left.op, right.op, 0, site);
            }
            left = {target};
            top_ = mark;
        }
    }

    void functionCall(FunctionCallAST* node, Operand dst) {
        // The arguments in order, each with every check.
        const Operand base = top_;
        for (AST* arg : node->args) {
            const Operand t = temp();
            into(arg, t);
            top_ = t + 1;
        }
        const auto n = static_cast<Operand>(node->args.size());
        auto found = node->resolvedSymbol ? prototypes_.find(node->resolvedSymbol) : prototypes_.end();
        if (found != prototypes_.end() && found->second->function) {
            p_->callees.push_back(found->second);
            const auto bound = std::min(n, static_cast<Operand>(found->second->parameters.size()));
            emit(Op::CallFunction, dst, static_cast<Operand>(p_->callees.size() - 1), base, bound, Site{node});
            return;
        }
        const Value f = root_.resolveValueThisScopeOnly(node->name);
        if (f.isNone() || f.type() != KUVFunction::type()) {
            fail(messages::internal(u"Function " + node->name + u" has no value"));
            return;
        }
        p_->builtins.push_back(&f.callable());  // owned by the root scope's value table
        emit(Op::CallBuiltin, dst, static_cast<Operand>(p_->builtins.size() - 1), base, n, Site{node});
    }

    bool indexesArePlain(ArrayAccessAST* element) {
        return std::all_of(element->accessors.begin(), element->accessors.end(), [](AST* a) { return isLeaf(a); });
    }

    // The element's site, with the code that evaluates its indexes emitted before the caller's
    // instruction; nullopt (and a failing instruction) when the element cannot be addressed.
    std::optional<Operand> elementSite(ArrayAccessAST* node) {
        auto* symbol = node->resolvedSymbol ? node->resolvedSymbol->as<VariableSymbol>() : nullptr;
        const std::optional<Operand> array = slotOf(symbol, node->resolvedScope);
        if (!array || !symbol->type || !symbol->type->isArrayType()) {
            fail(messages::internal(u"Expected array access variable to be array"));
            return std::nullopt;
        }
        const size_t dimensions = symbol->type->dimensionLength.size();
        if (dimensions != node->accessors.size()) {
            // The write-back and ΔΙΑΒΑΣΕ count the indexes the same way.
            fail(messages::indexCount(*node, dimensions, node->accessors.size()));
            return std::nullopt;
        }
        ElementSite site;
        site.element = node;
        site.name = &node->array->name;
        site.array = *array;
        for (size_t i = 0; i < dimensions; ++i) site.sizes.push_back(declaredSize(*symbol, i));
        // Every index is evaluated, left to right, before the first is checked.
        std::vector<Val> indexes;
        for (size_t i = 0; i < node->accessors.size(); ++i) {
            AST* index = node->accessors[i];
            for (Val& earlier : indexes) earlier = secure(earlier, index);
            ElementSite::Offset offset;
            if (auto shifted = offsetIndex(index, offset)) {
                indexes.push_back(*shifted);
            } else {
                indexes.push_back(operand(index));
            }
            site.offsets.push_back(offset);
        }
        for (size_t i = 0; i < indexes.size(); ++i) {
            site.indexes.push_back(indexes[i].op);
            site.indexNodes.push_back(node->accessors[i]);
            site.indexVariables.push_back(indexes[i].variable);
            if (i < 2) {
                ElementSite::Near& near = site.near[i];
                near = {indexes[i].op, site.offsets[i], site.sizes[i], indexes[i].variable};
                if (site.offsets[i].constant != kNoOperand) {
                    const double literal = p_->constants[constantIndex(site.offsets[i].constant)].number();
                    near.shift = site.offsets[i].subtract ? -literal : literal;
                }
                near.limit = std::min(site.sizes[i], 9007199254740992.0);
            }
        }
        p_->elements.push_back(std::move(site));
        return static_cast<Operand>(p_->elements.size() - 1);
    }

    // GetElement or SetElement, or its form with the quick path for one or two indexes.
    Op quick(Operand site, Op general) {
        const ElementSite& e = p_->elements[site];
        const size_t n = e.indexes.size();
        // The quick forms read the array and the indexes from the running frame only.
        if (isGlobalOperand(e.array) || (n >= 1 && isGlobalOperand(e.near[0].index)) ||
            (n == 2 && isGlobalOperand(e.near[1].index)))
            return general;
        if (n == 1) return general == Op::GetElement ? Op::GetElement1 : Op::SetElement1;
        if (n == 2) return general == Op::GetElement ? Op::GetElement2 : Op::SetElement2;
        return general;
    }

    // Κ + 1, Κ - 1: the variable in place and the literal as the offset.
    std::optional<Val> offsetIndex(AST* index, ElementSite::Offset& offset) {
        if (index->kind != ASTKind::Plus && index->kind != ASTKind::Minus) return std::nullopt;
        auto* b = static_cast<BinaryAST*>(index);
        auto* variable = b->left()->as<VariableAST>();
        AST* literal = b->right();
        if (!variable || (literal->kind != ASTKind::IntegerConstant && literal->kind != ASTKind::RealConstant))
            return std::nullopt;
        const auto slot = slotOf(variable->resolvedSymbol, variable->resolvedScope);
        if (!slot || !static_cast<ConstantAST*>(literal)->value.isNumber()) return std::nullopt;
        offset.constant = constant(static_cast<ConstantAST*>(literal)->value);
        offset.subtract = index->kind == ASTKind::Minus;
        return Val{*slot, variable};
    }

    // A dimension's declared size. Constant simplification leaves −1 where the size was a
    // constant of another class than integer; its value is then the constant's.
    double declaredSize(const VariableSymbol& symbol, size_t dimension) {
        const double folded = symbol.type->dimensionLength[dimension];
        if (folded >= 0 || !symbol.dimensionLength || dimension >= symbol.dimensionLength->size()) return folded;
        AST* expression = (*symbol.dimensionLength)[dimension];
        Value v;
        if (auto* c = expression->as<IntegerConstantAST>()) v = c->value;
        else if (auto* r = expression->as<RealConstantAST>()) v = r->value;
        else if (auto* variable = expression->as<VariableAST>(); variable && variable->resolvedScope)
            v = variable->resolvedScope->resolveValueThisScopeOnly(variable->name);
        return v.isNumber() ? v.number() : folded;
    }

    ProgramAST* program_;
    SymbolScope& root_;
    bool offers_;
    SymbolScope* programScope_ = nullptr;
    std::unordered_map<const KUVSymbol*, Prototype*> prototypes_;
    Prototype* p_ = nullptr;
    Operand top_ = 0;
    std::vector<bool> assigned_;  // by slot of the running frame
};

}  // namespace

std::unique_ptr<Program> lowerProgram(ProgramAST* program, SymbolScope& root, bool offers) {
    return Lowering(program, root, offers).run();
}

}  // namespace kuv

#include "interpreter/interpreter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/folding.h"
#include "core/text.h"

#if defined(__GNUC__)
#define KUV_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define KUV_ALWAYS_INLINE inline
#endif

namespace kuv {

namespace {

const Value kTrue = KUVBoolean::make(true);
const Value kFalse = KUVBoolean::make(false);
const Value kVoid = KUVVoid::make();
const bool kAlwaysArmed = true;

bool isStatementKind(ASTKind k) {
    switch (k) {
        case ASTKind::Assignment:
        case ASTKind::If:
        case ASTKind::For:
        case ASTKind::While:
        case ASTKind::Repeat:
        case ASTKind::Read:
        case ASTKind::Write:
        case ASTKind::ProcedureCall:
        case ASTKind::Program:
        case ASTKind::ProcedureDeclaration:
        case ASTKind::FunctionDeclaration:
            return true;
        default:
            return false;
    }
}

// White space as input trimming sees it (the page's notion: line ends, NBSP and the Unicode
// spaces included).
bool isWhiteSpace(char16_t c) {
    switch (c) {
        case u'\t': case u'\n': case u'\v': case u'\f': case u'\r': case u' ':
        case u'\u00A0': case u'\u1680': case u'\u2028': case u'\u2029': case u'\u202F':
        case u'\u205F': case u'\u3000': case u'\uFEFF':
            return true;
        default:
            return c >= u'\u2000' && c <= u'\u200A';
    }
}

std::u16string trim(const std::u16string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isWhiteSpace(s[b])) ++b;
    while (e > b && isWhiteSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A number that is a whole number within ±2^53, as an exact integer (the fast path of DIV and
// MOD; anything else takes the general double computation).
inline bool isNumber(const Value& v) { return v.type() == KUVInteger::type() || v.type() == KUVReal::type(); }

// An operand whose evaluation cannot change anything (a variable or a literal).
inline bool isPlainOperand(const AST* node) { return node->kind == ASTKind::Variable || isConstantKind(node->kind); }


bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Optional sign, then digits with an optional "." and digits, or "." and at least one digit.
bool matchesDecimal(const std::u16string& s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    size_t intDigits = 0, fracDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
    }
    return i == s.size() && (intDigits > 0 || fracDigits > 0);
}

bool matchesWhole(const std::u16string& s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    return i == s.size() && digits > 0;
}

// The double nearest to a text that matched one of the two patterns (ASCII only).
double decimalValue(const std::u16string& s) {
    std::string ascii;
    ascii.reserve(s.size() + 1);
    bool negative = false;
    for (char16_t c : s) {
        if (c == u'+') continue;
        if (c == u'-') { negative = true; continue; }
        ascii.push_back(static_cast<char>(c));
    }
    if (!ascii.empty() && ascii.back() == '.') ascii.pop_back();
    if (!ascii.empty() && ascii.front() == '.') ascii.insert(ascii.begin(), '0');
    double value = 0;
#if defined(__cpp_lib_to_chars) && !defined(__EMSCRIPTEN__)
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        const size_t firstNonZero = ascii.find_first_not_of('0');
        const bool large = firstNonZero != std::string::npos && ascii[firstNonZero] != '.';
        value = large ? std::numeric_limits<double>::infinity() : 0.0;
    }
#else
    value = std::strtod(ascii.c_str(), nullptr);  // ASCII digits only: the C locale reads them
#endif
    return negative ? -value : value;
}

// n default-made values on the stack (on the heap beyond N): call arguments without an
// allocation per call.
template <class T, size_t N>
class InlineArray {
public:
    explicit InlineArray(size_t n) : n_(n) {
        if (n > N) {
            heap_ = std::make_unique<T[]>(n);
            data_ = heap_.get();
        } else {
            data_ = reinterpret_cast<T*>(buffer_);
            std::uninitialized_value_construct_n(data_, n);
        }
    }
    ~InlineArray() {
        if (!heap_) std::destroy_n(data_, n_);
    }
    InlineArray(const InlineArray&) = delete;
    InlineArray& operator=(const InlineArray&) = delete;
    T& operator[](size_t i) { return data_[i]; }
    T* data() { return data_; }

private:
    alignas(T) unsigned char buffer_[N * sizeof(T)];
    std::unique_ptr<T[]> heap_;
    T* data_;
    size_t n_;
};

std::u16string ordinalIndexMessage(size_t j, const std::u16string& array, const std::u16string& index) {
    return u"Ο " + utf8ToUtf16(std::to_string(j)) + u"ος δείκτης του πίνακα «" + array + u"» έχει τιμή «" + index +
           u"», δηλαδή είναι εκτός ορίων.";
}

}  // namespace

Interpreter::Interpreter(ProgramAST* ast, SymbolScope& root, RunOptions options)
    : ast_(ast), root_(root), options_(std::move(options)) {
    intercepting_ = static_cast<bool>(options_.interceptor);
    armed_ = options_.interceptArmed ? options_.interceptArmed : &kAlwaysArmed;
}

void Interpreter::run() { visit(ast_); }

[[noreturn]] void Interpreter::fail(const DebugInfoProvider& where, std::u16string message) const {
    throw KUVError(where, std::move(message));
}

void Interpreter::offer(AST* node) {
    if (!options_.interceptStatementsOnly || isStatementKind(node->kind))
        options_.interceptor(node, current_, debugDepth_, std::nullopt);
}

void Interpreter::debugCheckpoint(AST* node, std::optional<int> line) {
    if (intercepting_ && *armed_) options_.interceptor(node, current_, debugDepth_, line ? *line : node->start.linePosition);
}

void Interpreter::debugClosing(AST* node, int closingLine) {
    if (closingLine >= 0) debugCheckpoint(node, closingLine);
}

void Interpreter::reportCondition(AST* node, bool value, std::optional<int> line) {
    if (!options_.onCondition) return;
    const int l = line ? *line : node->start.linePosition;
    if (l < 0) return;
    static const std::u16string kTrueText = u"ΑΛΗΘΗΣ", kFalseText = u"ΨΕΥΔΗΣ";
    options_.onCondition(l, value ? kTrueText : kFalseText);
}

// ---------------------------------------------------------------------------------------------
// Storage

void Interpreter::FrameStack::nextChunk(size_t n) {
    // The chunks after the ones in use are free: reuse the next one when it is big enough.
    if (chunk_ < chunks_.size() && chunks_[chunk_].second < n) chunks_.resize(chunk_);
    if (chunk_ == chunks_.size()) {
        const size_t size = std::max<size_t>(n, 16384);
        chunks_.emplace_back(std::make_unique<Value[]>(size), size);
    }
    auto& [values, size] = chunks_[chunk_++];
    top_ = values.get();
    end_ = top_ + size;
}

// Pushes a fresh frame for a call of `callee` (constants set, arrays new and empty, everything
// else without a value) and pops it however the call ends.
class Interpreter::FrameGuard {
public:
    FrameGuard(FrameStack& stack, const Callee& callee)
        : stack_(stack), mark_(stack.mark()), count_(callee.slotCount), base_(stack.push(count_)) {
        for (const auto& [slot, value] : callee.constantSlots) base_[slot] = value;
        for (const auto& [slot, type] : callee.arraySlots) base_[slot] = createDefaultValue(type);
    }
    ~FrameGuard() { stack_.pop(mark_, base_, count_); }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
    Value* base() const { return base_; }
    size_t count() const { return count_; }

private:
    FrameStack& stack_;
    FrameStack::Mark mark_;
    size_t count_;
    Value* base_;
};

// Enters an activation for the length of a body: the depth rises by one and the previous
// activation comes back however the body ends.
class Interpreter::ActivationGuard {
public:
    ActivationGuard(Interpreter& interpreter, Activation* next) : interpreter_(interpreter), saved_(interpreter.current_) {
        interpreter_.setCurrent(next);
        ++interpreter_.debugDepth_;
    }
    ~ActivationGuard() {
        interpreter_.setCurrent(saved_);
        --interpreter_.debugDepth_;
    }
    ActivationGuard(const ActivationGuard&) = delete;
    ActivationGuard& operator=(const ActivationGuard&) = delete;

private:
    Interpreter& interpreter_;
    Activation* saved_;
};

Interpreter::Callee& Interpreter::calleeOf(AST* call, KUVSymbol* symbol, const std::u16string& name, void*& cache) {
    if (cache) return *static_cast<Callee*>(cache);
    auto callee = std::make_unique<Callee>();
    if (AST* decl = declarationOf(symbol)) {
        callee->declaration = decl;
        SymbolScope* scope = nullptr;
        if (auto* p = decl->as<ProcedureDeclarationAST>()) {
            scope = p->scope;
            for (AST* c : p->constantDeclarations) callee->declarationNodes.push_back(c);
            for (AST* v : p->variableDeclarations) callee->declarationNodes.push_back(v);
        } else {
            auto* f = decl->as<FunctionDeclarationAST>();
            scope = f->scope;
            for (AST* c : f->constantDeclarations) callee->declarationNodes.push_back(c);
            for (AST* v : f->variableDeclarations) callee->declarationNodes.push_back(v);
        }
        callee->scope = scope;
        const auto& variables = scope->variables();
        callee->slotCount = variables.size();
        for (size_t i = 0; i < variables.size(); ++i) {
            const VariableSymbol* v = variables[i];
            if (v->isConstant)
                callee->constantSlots.emplace_back(i, scope->resolveValueThisScopeOnly(v->name));
            else if (v->type && v->type->isArrayType())
                callee->arraySlots.emplace_back(i, v->type);
        }
        if (auto* p = symbol ? symbol->as<ProcedureSymbol>() : nullptr)
            for (const auto& a : p->args) callee->parameterSlots.push_back(static_cast<size_t>(a->slot));
        else if (auto* f = symbol ? symbol->as<FunctionSymbol>() : nullptr)
            for (const auto& a : f->args) callee->parameterSlots.push_back(static_cast<size_t>(a->slot));
    } else {
        Value f = root_.resolveValueThisScopeOnly(name);
        if (f.isNone() || f.type() != KUVFunction::type())
            throw KUVError(u"Program error: Function " + name + u" has no value");
        callee->builtin = &f.callable();  // owned by the root scope's value table
    }
    (void)call;
    cache = callee.get();
    callees_.push_back(std::move(callee));
    return *callees_.back();
}

void Interpreter::offerDeclarations(const Callee& callee) {
    // Declarations do nothing at run time; their visits are only offers to the interceptor.
    if (intercepting_ && *armed_)
        for (AST* d : callee.declarationNodes) visit(d);
}

Activation& Interpreter::activationFor(SymbolScope* declaringScope) {
    return declaringScope == programScope_ ? *globals_ : *current_;
}

KUV_ALWAYS_INLINE Value& Interpreter::slotOf(VariableAST* node) {
    KUVSymbol* symbol = node->resolvedSymbol;
    if (!symbol || !symbol->is<VariableSymbol>()) [[unlikely]]
        throw KUVError(u"Program error: Name " + node->name + u" is not a variable");
    return (node->resolvedScope == programScope_ ? globalFrame_ : frame_)[static_cast<size_t>(
        static_cast<VariableSymbol*>(symbol)->slot)];
}

AST* Interpreter::declarationOf(const KUVSymbol* symbol) const {
    auto it = declarations_.find(symbol);
    return it == declarations_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// Program and declarations

Value Interpreter::visitProgram(ProgramAST* node) {
    programScope_ = node->scope;
    if (!programScope_) throw KUVError(u"Program error: Scope with name " + node->name + u" does not exist on scope root");
    // Subprogram declarations, so that calls find their nodes without a lookup by name.
    for (AST* d : node->declarations) {
        if (auto* p = d->as<ProcedureDeclarationAST>()) {
            if (auto* s = programScope_->scope.get(p->name->name)) declarations_[s->get()] = p;
        } else if (auto* f = d->as<FunctionDeclarationAST>()) {
            if (auto* s = programScope_->scope.get(f->name->name)) declarations_[s->get()] = f;
        }
    }
    // The main program's storage is the program scope's own: constants hold their values and
    // arrays their empty storage from symbol building.
    const auto& variables = programScope_->variables();
    std::vector<Value> slots(variables.size());
    for (size_t i = 0; i < variables.size(); ++i) slots[i] = programScope_->resolveValueThisScopeOnly(variables[i]->name);
    Activation globals;
    globals.scope = programScope_;
    globals.declaration = node;
    globals.slots = slots;
    globals_ = &globals;
    globalFrame_ = slots.data();
    {
        ActivationGuard guard(*this, &globals);
        for (size_t i = 0; i < node->children.size(); ++i) visit(node->children[i]);
        debugClosing(node, node->closingLine);
    }
    globals_ = nullptr;
    globalFrame_ = nullptr;
    return kVoid;
}

Value Interpreter::visitConstantDeclaration(ConstantDeclarationAST*) { return kVoid; }
Value Interpreter::visitVariableDeclaration(VariableDeclarationAST*) { return kVoid; }
Value Interpreter::visitProcedureDeclaration(ProcedureDeclarationAST*) { return kVoid; }
Value Interpreter::visitFunctionDeclaration(FunctionDeclarationAST*) { return kVoid; }
Value Interpreter::visitInteger(IntegerAST*) { return kVoid; }
Value Interpreter::visitReal(RealAST*) { return kVoid; }
Value Interpreter::visitString(StringAST*) { return kVoid; }
Value Interpreter::visitBoolean(BooleanAST*) { return kVoid; }
Value Interpreter::visitArray(ArrayAST*) { return kVoid; }
Value Interpreter::visitEmpty(EmptyAST*) { return kVoid; }
Value Interpreter::visitSubrange(SubrangeAST*) { return kVoid; }

// ---------------------------------------------------------------------------------------------
// Expressions
//
// Operands that are a variable, a literal or (as the last operand) an array element are read in
// place: no copy and no reference count. Anything else is evaluated into a temporary. Either way
// an operand is offered to the interceptor and evaluated completely before the next one, as a
// visit would. A variable operand is read in place only when the operands after it are plain
// too, so that nothing evaluated later (a function call) can run in between.

Value Interpreter::visitIntegerConstant(IntegerConstantAST* node) { return node->value; }
Value Interpreter::visitRealConstant(RealConstantAST* node) { return node->value; }
Value Interpreter::visitStringConstant(StringConstantAST* node) { return node->value; }
Value Interpreter::visitTrue(TrueConstantAST*) { return kTrue; }
Value Interpreter::visitFalse(FalseConstantAST*) { return kFalse; }

[[noreturn]] void Interpreter::uninitialised(VariableAST* node) const {
    fail(*node, u"Η μεταβλητή '" + node->name + u"' χρησιμοποιήθηκε χωρίς πρώτα να έχει αρχικοποιηθεί");
}

KUV_ALWAYS_INLINE const Value& Interpreter::variableValue(VariableAST* node) {
    const Value& v = slotOf(node);
    if (v.isNone()) [[unlikely]] uninitialised(node);
    return v;
}

KUV_ALWAYS_INLINE const Value& Interpreter::operand(AST* node, Value& temp, bool stable) {
    if (intercepting_ && *armed_) [[unlikely]] offer(node);
    switch (node->kind) {
        case ASTKind::Variable:
            if (stable) return variableValue(static_cast<VariableAST*>(node));
            temp = variableValue(static_cast<VariableAST*>(node));
            return temp;
        case ASTKind::IntegerConstant:
        case ASTKind::RealConstant:
        case ASTKind::StringConstant:
        case ASTKind::True:
        case ASTKind::False:
            return static_cast<ConstantAST*>(node)->value;
        case ASTKind::ArrayAccess:
            if (stable) return *elementOf(static_cast<ArrayAccessAST*>(node), true);
            temp = *elementOf(static_cast<ArrayAccessAST*>(node), true);
            return temp;
        default:
            temp = ASTVisitor::visit(node);
            return temp;
    }
}

Value Interpreter::visitVariable(VariableAST* node) { return variableValue(node); }

Value Interpreter::visitNot(NotAST* node) { return condition(node->target) ? kFalse : kTrue; }

// Arithmetic. The operators + − * / DIV MOD ^ and the two signs always give a number (or fail),
// so nested arithmetic hands (number, class) pairs along in registers instead of values. An
// operand that is not a number (unreachable after type checking) goes to the value operation,
// which raises its own error.

namespace {
constexpr bool isArithmeticKind(ASTKind k) {
    switch (k) {
        case ASTKind::Plus:
        case ASTKind::Minus:
        case ASTKind::Multiplication:
        case ASTKind::RealDivision:
        case ASTKind::IntegerDivision:
        case ASTKind::Mod:
        case ASTKind::Exponentiation:
        case ASTKind::UnaryPlus:
        case ASTKind::UnaryMinus:
            return true;
        default:
            return false;
    }
}

inline bool isNumberClass(const KUVType* t) { return t == KUVInteger::type() || t == KUVReal::type(); }

inline Interpreter::Num toNum(const Value& v) {
    return {isNumber(v) ? v.number() : std::numeric_limits<double>::quiet_NaN(), v.type()};
}
// Only for numbers, or for a value operation that fails on the class alone.
inline Value toValue(Interpreter::Num n) { return Value(n.type, n.value); }

// A result of the left operand's class; a real must be finite.
inline Interpreter::Num ofLeftClass(Interpreter::Num left, double result) {
    if (left.type == KUVInteger::type()) return {result, left.type};
    if (!std::isfinite(result)) [[unlikely]] detail::throwNotFinite();
    return {result, KUVReal::type()};
}

inline Interpreter::Num byValues(Interpreter::Num l, Interpreter::Num r, Value (Value::*operation)(const Value&) const) {
    return toNum((toValue(l).*operation)(toValue(r)));
}

inline bool smallWhole(Interpreter::Num n, int64_t& out) {
    if (!isNumberClass(n.type)) return false;
    if (!(n.value >= -9007199254740992.0 && n.value <= 9007199254740992.0)) return false;
    out = static_cast<int64_t>(n.value);
    return static_cast<double>(out) == n.value;
}
}  // namespace

KUV_ALWAYS_INLINE Interpreter::Num Interpreter::numericOperand(AST* node) {
    if (intercepting_ && *armed_) [[unlikely]] offer(node);
    switch (node->kind) {
        case ASTKind::Variable:
            return toNum(variableValue(static_cast<VariableAST*>(node)));
        case ASTKind::IntegerConstant:
        case ASTKind::RealConstant:
            return toNum(static_cast<ConstantAST*>(node)->value);
        default:
            if (isArithmeticKind(node->kind)) return arithmetic(node);
            Value temp;
            switch (node->kind) {
                case ASTKind::ArrayAccess: return toNum(*elementOf(static_cast<ArrayAccessAST*>(node), true));
                default: temp = ASTVisitor::visit(node); return toNum(temp);
            }
    }
}

Interpreter::Num Interpreter::arithmetic(AST* node) {
    switch (node->kind) {
        case ASTKind::Plus: {
            auto* n = static_cast<BinaryAST*>(node);
            const Num l = numericOperand(n->left());
            const Num r = numericOperand(n->right());
            if (isNumberClass(l.type) && isNumberClass(r.type)) return ofLeftClass(l, l.value + r.value);
            return byValues(l, r, &Value::add);
        }
        case ASTKind::Minus: {
            auto* n = static_cast<BinaryAST*>(node);
            const Num l = numericOperand(n->left());
            const Num r = numericOperand(n->right());
            if (isNumberClass(l.type) && isNumberClass(r.type)) return ofLeftClass(l, l.value - r.value);
            return byValues(l, r, &Value::subtract);
        }
        case ASTKind::Multiplication: {
            auto* n = static_cast<BinaryAST*>(node);
            const Num l = numericOperand(n->left());
            const Num r = numericOperand(n->right());
            if (isNumberClass(l.type) && isNumberClass(r.type)) return ofLeftClass(l, l.value * r.value);
            return byValues(l, r, &Value::multiply);
        }
        case ASTKind::RealDivision: {
            auto* n = static_cast<BinaryAST*>(node);
            const Num l = numericOperand(n->left());
            const Num r = numericOperand(n->right());
            if (isNumberClass(r.type) && r.value == 0) fail(*node, u"Δεν μπορώ να διαιρέσω με το μηδέν");
            if (isNumberClass(l.type) && isNumberClass(r.type)) {
                const double result = l.value / r.value;
                if (!std::isfinite(result)) [[unlikely]] detail::throwNotFinite();
                return {result, KUVReal::type()};
            }
            return byValues(l, r, &Value::divide);
        }
        case ASTKind::IntegerDivision: {
            auto* n = static_cast<BinaryAST*>(node);
            const Num l = numericOperand(n->left());
            const Num r = numericOperand(n->right());
            if (isNumberClass(r.type) && r.value == 0) fail(*node, u"Δεν μπορώ να διαιρέσω με το μηδέν");
            int64_t a, b;
            if (l.type == KUVInteger::type() && smallWhole(l, a) && smallWhole(r, b)) {
                // Euclidean division in exact integers: the remainder is never negative.
                int64_t q = a / b, rem = a % b;
                if (rem < 0) q += b > 0 ? -1 : 1;
                return {static_cast<double>(q), KUVInteger::type()};
            }
            return byValues(l, r, &Value::integerDivide);
        }
        case ASTKind::Mod: {
            auto* n = static_cast<BinaryAST*>(node);
            const Num l = numericOperand(n->left());
            const Num r = numericOperand(n->right());
            if (isNumberClass(r.type) && r.value == 0) fail(*node, u"Δεν μπορώ να κάνω mod με το μηδέν");
            int64_t a, b;
            if (l.type == KUVInteger::type() && smallWhole(l, a) && smallWhole(r, b)) {
                int64_t rem = a % b;
                if (rem < 0) rem += b < 0 ? -b : b;
                return {static_cast<double>(rem), KUVInteger::type()};
            }
            return byValues(l, r, &Value::mod);
        }
        case ASTKind::Exponentiation: {
            auto* n = static_cast<BinaryAST*>(node);
            const Num l = numericOperand(n->left());
            const Num r = numericOperand(n->right());
            return byValues(l, r, &Value::exponent);
        }
        case ASTKind::UnaryPlus: {
            const Num v = numericOperand(static_cast<UnaryAST*>(node)->target);
            if (isNumberClass(v.type)) return v;
            return toNum(toValue(v).unaryPlus());
        }
        case ASTKind::UnaryMinus: {
            const Num v = numericOperand(static_cast<UnaryAST*>(node)->target);
            if (isNumberClass(v.type)) return {-v.value, v.type};
            return toNum(toValue(v).unaryMinus());
        }
        default:
            throw KUVError(u"Program error: Not an arithmetic node");
    }
}

Value Interpreter::visitUnaryPlus(UnaryPlusAST* node) { return toValue(arithmetic(node)); }
Value Interpreter::visitUnaryMinus(UnaryMinusAST* node) { return toValue(arithmetic(node)); }
Value Interpreter::visitPlus(PlusAST* node) { return toValue(arithmetic(node)); }
Value Interpreter::visitMinus(MinusAST* node) { return toValue(arithmetic(node)); }
Value Interpreter::visitMultiplication(MultiplicationAST* node) { return toValue(arithmetic(node)); }
Value Interpreter::visitRealDivision(RealDivisionAST* node) { return toValue(arithmetic(node)); }
Value Interpreter::visitIntegerDivision(IntegerDivisionAST* node) { return toValue(arithmetic(node)); }
Value Interpreter::visitMod(ModAST* node) { return toValue(arithmetic(node)); }
Value Interpreter::visitExponentiation(ExponentiationAST* node) { return toValue(arithmetic(node)); }

// Comparisons give a truth value; `test…` is the same without making a value, for conditions.
// Numbers are compared as doubles; anything else by the left value's operation.
template <class NumberTest, class ValueTest>
KUV_ALWAYS_INLINE bool Interpreter::compare(BinaryAST* node, NumberTest numberTest, ValueTest valueTest) {
    AST* leftNode = node->left();
    AST* rightNode = node->right();
    Value leftTemp, rightTemp;
    Num l{}, r{};
    const Value* lv = nullptr;
    const Value* rv = nullptr;
    if (isArithmeticKind(leftNode->kind)) {
        if (intercepting_ && *armed_) [[unlikely]] offer(leftNode);
        l = arithmetic(leftNode);
    } else {
        const Value& v = operand(leftNode, leftTemp, true);
        if (isNumber(v)) {
            l = {v.number(), v.type()};
        } else if (&v == &leftTemp || isPlainOperand(rightNode)) {
            lv = &v;
        } else {
            leftTemp = v;  // the right operand may run a call before the comparison
            lv = &leftTemp;
        }
    }
    if (isArithmeticKind(rightNode->kind)) {
        if (intercepting_ && *armed_) [[unlikely]] offer(rightNode);
        r = arithmetic(rightNode);
    } else {
        const Value& v = operand(rightNode, rightTemp, true);
        if (isNumber(v))
            r = {v.number(), v.type()};
        else
            rv = &v;
    }
    if (!lv && !rv) [[likely]] return numberTest(l.value, r.value);
    return valueTest(lv ? *lv : toValue(l), rv ? *rv : toValue(r));
}

#define KUV_COMPARISON(Name, NodeType, op, method)                                                        \
    bool Interpreter::test##Name(NodeType* node) {                                                        \
        return compare(                                                                                   \
            node, [](double a, double b) { return a op b; },                                              \
            [](const Value& a, const Value& b) { return a.method(b); });                                  \
    }                                                                                                     \
    Value Interpreter::visit##Name(NodeType* node) { return test##Name(node) ? kTrue : kFalse; }
KUV_COMPARISON(Equals, EqualsAST, ==, equals)
KUV_COMPARISON(NotEquals, NotEqualsAST, !=, notEquals)
KUV_COMPARISON(LessThan, LessThanAST, <, lessThan)
KUV_COMPARISON(GreaterThan, GreaterThanAST, >, greaterThan)
KUV_COMPARISON(LessEquals, LessEqualsAST, <=, lessEqualsThan)
KUV_COMPARISON(GreaterEquals, GreaterEqualsAST, >=, greaterEqualsThan)
#undef KUV_COMPARISON

Value Interpreter::visitAnd(AndAST* node) {
    const bool l = condition(node->left());
    const bool r = condition(node->right());
    return l && r ? kTrue : kFalse;
}

Value Interpreter::visitOr(OrAST* node) {
    const bool l = condition(node->left());
    const bool r = condition(node->right());
    return l || r ? kTrue : kFalse;
}

// Whether an expression holds ΑΛΗΘΗΣ, as isTrue(visit(node)) but without making the value of a
// comparison or a ΚΑΙ / Η / ΟΧΙ.
bool Interpreter::condition(AST* node) {
    if (intercepting_ && *armed_) [[unlikely]] offer(node);
    switch (node->kind) {
        case ASTKind::Equals: return testEquals(static_cast<EqualsAST*>(node));
        case ASTKind::NotEquals: return testNotEquals(static_cast<NotEqualsAST*>(node));
        case ASTKind::LessThan: return testLessThan(static_cast<LessThanAST*>(node));
        case ASTKind::GreaterThan: return testGreaterThan(static_cast<GreaterThanAST*>(node));
        case ASTKind::LessEquals: return testLessEquals(static_cast<LessEqualsAST*>(node));
        case ASTKind::GreaterEquals: return testGreaterEquals(static_cast<GreaterEqualsAST*>(node));
        case ASTKind::And: {
            auto* n = static_cast<AndAST*>(node);
            const bool l = condition(n->left());
            const bool r = condition(n->right());
            return l && r;
        }
        case ASTKind::Or: {
            auto* n = static_cast<OrAST*>(node);
            const bool l = condition(n->left());
            const bool r = condition(n->right());
            return l || r;
        }
        case ASTKind::Not: return !condition(static_cast<NotAST*>(node)->target);
        case ASTKind::True: return true;
        case ASTKind::False: return false;
        default: return isTrue(ASTVisitor::visit(node));
    }
}

// ---------------------------------------------------------------------------------------------
// Array elements

ArrayObject& Interpreter::arrayOf(ArrayAccessAST* node) {
    KUVSymbol* symbol = node->resolvedSymbol;
    if (!symbol || !symbol->is<VariableSymbol>()) throw KUVError(u"Program error: Expected array access variable to be array");
    const Value& v = (node->resolvedScope == programScope_ ? globalFrame_ : frame_)[static_cast<size_t>(
        static_cast<VariableSymbol*>(symbol)->slot)];
    if (v.isNone()) throw KUVError(u"Program error: Array accessed without being initialized");
    if (!v.isArray()) throw KUVError(u"Program error: Expected array access variable to be array");
    return v.array();
}

void Interpreter::checkIndexCount(ArrayAccessAST* node, const KUVType& type) {
    const size_t d = type.dimensionLength.size();
    const size_t n = node->accessors.size();
    if (d == n) return;
    fail(*node, u"Ο πίνακας είναι " + utf8ToUtf16(std::to_string(d)) + u"-διάστατος αλλά " +
                    (n == 1 ? u"δόθηκε 1 δείκτης" : u"δόθηκαν " + utf8ToUtf16(std::to_string(n)) + u" δείκτες"));
}

double Interpreter::declaredSize(ArrayAccessAST* node, size_t dimension) {
    auto* symbol = static_cast<VariableSymbol*>(node->resolvedSymbol);
    const double folded = symbol->type->dimensionLength[dimension];
    if (folded >= 0) return folded;
    // A size given by a constant of another class than integer: evaluate the expression as the
    // declaration wrote it.
    if (symbol->dimensionLength && dimension < symbol->dimensionLength->size()) {
        Value v = visit((*symbol->dimensionLength)[dimension]);
        if (v.isNumber()) return v.number();
    }
    return folded;
}

// The key of the i-th index, after checking it against 1 and the declared size (anything but
// a number fails the first check).
inline int64_t Interpreter::checkedIndex(ArrayAccessAST* node, size_t i, Num index) {
    if (!(index.value >= 1) || !isNumberClass(index.type)) [[unlikely]]
        fail(*node->accessors[i],
             u"Ο δείκτης του πίνακα '" + node->array->name + u"' πρέπει να είναι μεγαλύτερος ή ίσος του 1'");
    if (!(index.value <= declaredSize(node, i))) [[unlikely]]
        fail(*node->accessors[i], u"Ο δείκτης του πίνακα '" + node->array->name + u"' έχει τιμή " +
                                      toValue(index).print() + u", εκτός ορίων του πίνακα");
    return static_cast<int64_t>(index.value);
}

ArrayObject& Interpreter::locateElement(ArrayAccessAST* node, IndexKeys& keys) {
    ArrayObject& array = arrayOf(node);
    checkIndexCount(node, *array.arrayType());
    const ASTList& accessors = node->accessors;
    const size_t n = accessors.size();
    keys.resize(n);
    // Every index is evaluated before the first is checked.
    if (n == 1) {
        keys[0] = checkedIndex(node, 0, numericOperand(accessors[0]));
    } else if (n == 2) {
        const Num i0 = numericOperand(accessors[0]);
        const Num i1 = numericOperand(accessors[1]);
        keys[0] = checkedIndex(node, 0, i0);
        keys[1] = checkedIndex(node, 1, i1);
    } else {
        InlineArray<Num, 4> indexes(n);
        for (size_t i = 0; i < n; ++i) indexes[i] = numericOperand(accessors[i]);
        for (size_t i = 0; i < n; ++i) keys[i] = checkedIndex(node, i, indexes[i]);
    }
    return array;
}

const Value* Interpreter::elementOf(ArrayAccessAST* node, bool checkInitialised) {
    IndexKeys keys;
    const Value* cell = locateElement(node, keys).getValue(keys.span());
    if (!cell && checkInitialised) [[unlikely]]
        fail(*node, u"Προσπάθησα να χρησιμοποιήσω το στοιχείο του πίνακα '" + node->array->name +
                        u"' χωρίς πρώτα αυτό να έχει αρχικοποιηθεί");
    return cell;
}

Value Interpreter::readElement(ArrayAccessAST* node, bool checkInitialised) {
    const Value* cell = elementOf(node, checkInitialised);
    return cell ? *cell : Value();
}

Value Interpreter::visitArrayAccess(ArrayAccessAST* node) { return *elementOf(node, true); }

// ---------------------------------------------------------------------------------------------
// Statements

void Interpreter::runStatements(const ASTList& statements) {
    for (AST* statement : statements) exec(statement);
}

// A statement's visit, with the common statements dispatched directly.
KUV_ALWAYS_INLINE void Interpreter::exec(AST* node) {
    if (intercepting_ && *armed_) [[unlikely]] offer(node);
    switch (node->kind) {
        case ASTKind::Assignment: execAssignment(static_cast<AssignmentAST*>(node)); return;
        case ASTKind::If: execIf(static_cast<IfAST*>(node)); return;
        case ASTKind::For: execFor(static_cast<ForAST*>(node)); return;
        case ASTKind::While: execWhile(static_cast<WhileAST*>(node)); return;
        default: ASTVisitor::visit(node); return;
    }
}

Value Interpreter::visitAssignment(AssignmentAST* node) {
    execAssignment(node);
    return kVoid;
}

void Interpreter::execAssignment(AssignmentAST* node) {
    AST* source = node->right();
    Value value;
    if (isArithmeticKind(source->kind)) {
        if (intercepting_ && *armed_) [[unlikely]] offer(source);
        value = toValue(arithmetic(source));
    } else {
        value = visit(source);
    }
    AST* target = node->left();
    if (target->kind == ASTKind::Variable) {
        auto* variable = static_cast<VariableAST*>(target);
        KUVSymbol* symbol = variable->resolvedSymbol;
        if (symbol && symbol->is<FunctionSymbol>()) {
            // Φ ← … inside Φ sets the running call's result.
            current_->returnValue = std::move(value);
        } else {
            slotOf(variable) = std::move(value);
        }
    } else if (target->kind == ASTKind::ArrayAccess) {
        auto* element = static_cast<ArrayAccessAST*>(target);
        IndexKeys keys;
        locateElement(element, keys).changeValue(keys.span(), std::move(value));
    } else {
        throw KUVError(u"Program error: Invalid assignment target");
    }
}

// ---------------------------------------------------------------------------------------------
// Control flow

Value Interpreter::visitIf(IfAST* node) {
    execIf(node);
    return kVoid;
}

void Interpreter::execIf(IfAST* node) {
    IfAST* branch = node;
    for (;;) {
        const bool holds = condition(branch->condition);
        reportCondition(branch, holds);
        if (holds) {
            runStatements(branch->statementList);
            break;
        }
        if (branch->next) {
            branch = branch->next;
            // The next branch's own visit: a pause offer at its line.
            if (intercepting_ && *armed_) options_.interceptor(branch, current_, debugDepth_, std::nullopt);
            continue;
        }
        if (branch->hasElse()) runStatements(branch->elseStatements);
        break;
    }
    debugClosing(node, node->closingLine);
}

Value Interpreter::visitFor(ForAST* node) {
    execFor(node);
    return kVoid;
}

void Interpreter::execFor(ForAST* node) {
    auto* counter = node->counter->as<VariableAST>();
    if (!counter) throw KUVError(u"Program error: ΓΙΑ counter must be a variable");
    Value start = visit(node->startValue);
    Value end = visit(node->endValue);
    Value step = visit(node->step);
    // The counter's slot stays where it is for the whole loop (frames never move).
    Value& slot = slotOf(counter);
    slot = start;
    if (step.isNumber() && step.number() == 0)
        fail(*node->step, u"Η τιμή του βήματος είναι μηδέν, επομένως η εντολή ΓΙΑ δεν πρόκειται να τερματίσει ποτέ.");
    const bool upward = step.number() > 0;
    const bool numericEnd = isNumber(end);
    for (;;) {
        debugCheckpoint(node);
        if (slot.isNone()) [[unlikely]] uninitialised(counter);
        const bool test = numericEnd && isNumber(slot)
                              ? (upward ? slot.number() <= end.number() : slot.number() >= end.number())
                              : (upward ? slot.lessEqualsThan(end) : slot.greaterEqualsThan(end));
        reportCondition(node, test);
        if (!test) {
            debugClosing(node, node->closingLine);
            break;
        }
        runStatements(node->statementList);
        debugClosing(node, node->closingLine);
        if (slot.isNone()) [[unlikely]] uninitialised(counter);
        slot = slot.type() == KUVInteger::type() && step.isNumber() ? KUVInteger::make(slot.number() + step.number())
                                                                   : slot.add(step);
    }
}

Value Interpreter::visitWhile(WhileAST* node) {
    execWhile(node);
    return kVoid;
}

void Interpreter::execWhile(WhileAST* node) {
    for (;;) {
        debugCheckpoint(node);
        const bool holds = condition(node->condition);
        reportCondition(node, holds);
        if (!holds) {
            debugClosing(node, node->closingLine);
            break;
        }
        runStatements(node->statementList);
        debugClosing(node, node->closingLine);
    }
}

Value Interpreter::visitRepeat(RepeatAST* node) {
    debugCheckpoint(node);
    const int conditionLine = node->condition->start.linePosition;
    for (;;) {
        runStatements(node->statementList);
        debugCheckpoint(node, conditionLine);
        Value condition = visit(node->condition);
        const bool ends = !(condition.type() == KUVBoolean::type() && !condition.boolean());
        reportCondition(node, ends, conditionLine);
        if (ends) break;
    }
    return kVoid;
}

// ---------------------------------------------------------------------------------------------
// Subprograms

void Interpreter::enterCall(AST* call) {
    if (callDepth_ >= options_.maxCallDepth) fail(*call, std::u16string(kTooDeepMessage));
}

namespace {
class CallDepthGuard {
public:
    explicit CallDepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~CallDepthGuard() { --depth_; }
    CallDepthGuard(const CallDepthGuard&) = delete;
    CallDepthGuard& operator=(const CallDepthGuard&) = delete;

private:
    int& depth_;
};
}  // namespace

Value Interpreter::visitProcedureCall(ProcedureCallAST* node) {
    auto* symbol = node->resolvedSymbol ? node->resolvedSymbol->as<ProcedureSymbol>() : nullptr;
    if (!symbol) throw KUVError(u"Program error: Procedure " + node->name + u" has no declaration");
    Callee& callee = calleeOf(node, symbol, node->name, node->runtimeTarget);
    if (!callee.declaration || !callee.declaration->is<ProcedureDeclarationAST>())
        throw KUVError(u"Program error: Procedure " + node->name + u" has no declaration");
    const size_t n = node->args.size();
    InlineArray<Value, 4> values(n);
    InlineArray<WriteBack, 4> targets(n);
    for (size_t i = 0; i < n; ++i) {
        AST* arg = node->args[i];
        if (auto* variable = arg->as<VariableAST>();
            variable && variable->resolvedSymbol && variable->resolvedSymbol->is<VariableSymbol>()) {
            values[i] = slotOf(variable);  // no value: nothing is bound
            if (!static_cast<VariableSymbol*>(variable->resolvedSymbol)->isConstant)
                targets[i] = {WriteBack::Kind::Variable, arg};
        } else if (auto* element = arg->as<ArrayAccessAST>()) {
            values[i] = readElement(element, false);
            targets[i] = {WriteBack::Kind::Element, arg};
        } else {
            values[i] = visit(arg);
        }
    }
    callProcedure(node, callee, values.data(), targets.data(), n);
    return kVoid;
}

void Interpreter::callProcedure(ProcedureCallAST* call, const Callee& callee, Value* args, const WriteBack* targets,
                                size_t argCount) {
    enterCall(call);
    CallDepthGuard depthGuard(callDepth_);
    auto* decl = static_cast<ProcedureDeclarationAST*>(callee.declaration);
    Activation* caller = current_;
    FrameGuard frame(frames_, callee);
    Activation activation;
    activation.scope = decl->scope;
    activation.declaration = decl;
    activation.slots = {frame.base(), frame.count()};
    Value* slots = frame.base();
    ActivationGuard guard(*this, &activation);
    debugCheckpoint(decl);
    const size_t n = std::min(argCount, callee.parameterSlots.size());
    for (size_t i = 0; i < n; ++i)
        if (!args[i].isNone()) slots[callee.parameterSlots[i]] = args[i].isArray() ? deepCopy(args[i]) : std::move(args[i]);
    offerDeclarations(callee);
    runStatements(decl->statementList);
    debugClosing(decl, decl->closingLine);
    // Write-back, from the last parameter to the first.
    for (size_t k = n; k-- > 0;) {
        const WriteBack& target = targets[k];
        if (target.kind == WriteBack::Kind::None) continue;
        Value value = slots[callee.parameterSlots[k]];
        if (target.kind == WriteBack::Kind::Variable) {
            auto* variable = static_cast<VariableAST*>(target.node);
            auto* vs = static_cast<VariableSymbol*>(variable->resolvedSymbol);
            Activation& owner = variable->resolvedScope == programScope_ ? *globals_ : *caller;
            owner.slots[static_cast<size_t>(vs->slot)] = std::move(value);
        } else {
            auto* element = static_cast<ArrayAccessAST*>(target.node);
            // The indexes are evaluated again, in the caller's activation.
            setCurrent(caller);
            --debugDepth_;
            struct Back {
                Interpreter& self;
                Activation* procedure;
                ~Back() {
                    self.setCurrent(procedure);
                    ++self.debugDepth_;
                }
            } back{*this, &activation};
            ArrayObject& array = arrayOf(element);
            checkIndexCount(element, *array.arrayType());
            std::vector<Value> indexes;
            for (AST* index : element->accessors) indexes.push_back(visit(index));
            std::vector<int64_t> keys(indexes.size());
            for (size_t j = 0; j < indexes.size(); ++j) {
                const double index = indexes[j].isNumber() ? indexes[j].number() : std::nan("");
                if (!(index >= 1 && index <= declaredSize(element, j)))
                    fail(*element->accessors[j], ordinalIndexMessage(j + 1, element->array->name, indexes[j].print()));
                keys[j] = static_cast<int64_t>(index);
            }
            array.changeValue(keys, std::move(value));
        }
    }
}

Value Interpreter::visitFunctionCall(FunctionCallAST* node) {
    const size_t n = node->args.size();
    InlineArray<Value, 4> args(n);
    for (size_t i = 0; i < n; ++i) args[i] = visit(node->args[i]);
    Callee& callee = calleeOf(node, node->resolvedSymbol, node->name, node->runtimeTarget);
    if (callee.declaration) return callUserFunction(node, callee, args.data(), n);
    // Built-ins do not call back into the interpreter, so one argument vector serves them all.
    builtinArgs_.clear();
    for (size_t i = 0; i < n; ++i) builtinArgs_.push_back(std::move(args[i]));
    Value result = callee.builtin->call(builtinArgs_, node->args);
    if (result.isNone()) fail(*node, u"Η συνάρτηση '" + node->name + u"' δεν επιστρέφει κάποια τιμή");
    return result;
}

Value Interpreter::callUserFunction(FunctionCallAST* call, const Callee& callee, Value* args, size_t argCount) {
    enterCall(call);
    CallDepthGuard depthGuard(callDepth_);
    auto* decl = static_cast<FunctionDeclarationAST*>(callee.declaration);
    FrameGuard frame(frames_, callee);
    Activation activation;
    activation.scope = decl->scope;
    activation.declaration = decl;
    activation.slots = {frame.base(), frame.count()};
    {
        ActivationGuard guard(*this, &activation);
        debugCheckpoint(decl);
        const size_t n = std::min(argCount, callee.parameterSlots.size());
        for (size_t i = 0; i < n; ++i) frame.base()[callee.parameterSlots[i]] = std::move(args[i]);
        offerDeclarations(callee);
        runStatements(decl->statementList);
        debugClosing(decl, decl->closingLine);
    }
    if (activation.returnValue.isNone()) fail(*call, u"Η συνάρτηση '" + call->name + u"' δεν επιστρέφει κάποια τιμή");
    return std::move(activation.returnValue);
}

// ---------------------------------------------------------------------------------------------
// Output

std::u16string Interpreter::textOf(const Value& v) const {
    if (v.isNumber() && options_.formatNumber) return options_.formatNumber(v.number(), v.type() == KUVReal::type());
    return v.print();
}

Value Interpreter::visitWrite(WriteAST* node) {
    std::vector<Value> values;
    values.reserve(node->args.size());
    for (AST* arg : node->args) values.push_back(visit(arg));
    if (node->annotationKind == AnnotationKind::Results) {
        std::vector<ResultRow> rows;
        for (size_t i = 0; i < values.size(); ++i) {
            auto* variable = node->args[i]->as<VariableAST>();
            rows.emplace_back(variable ? variable->name : std::u16string(), textOf(values[i]));
        }
        if (options_.results) options_.results(rows);
        return kVoid;
    }
    std::vector<std::u16string> parts;
    parts.reserve(values.size());
    std::u16string joined;
    for (size_t i = 0; i < values.size(); ++i) {
        std::u16string part = textOf(values[i]);
        if (options_.numericSpacing && i > 0 && values[i].isNumber() && values[i - 1].isNumber()) part.insert(0, 1, u' ');
        joined += part;
        parts.push_back(std::move(part));
    }
    const bool endsLine = !(options_.continueAfterSpace && !joined.empty() && joined.back() == u' ');
    if (options_.writeLayout)
        options_.writeLayout(joined, endsLine);
    else if (options_.write)
        options_.write(parts);
    return kVoid;
}

// ---------------------------------------------------------------------------------------------
// Input

Value Interpreter::convertInput(AST* target, const std::u16string& typed, const KUVType* expected,
                                const std::u16string& name) {
    if (expected == KUVString::type()) return KUVString::make(typed);
    const std::u16string text = trim(typed);
    if (expected == KUVReal::type()) {
        if (!matchesDecimal(text))
            throw KUVError(Position{}, Position{}, u"Περίμενα να διαβάσω πραγματική τιμή στη μεταβλητή " + name +
                           u" αλλά έλαβα μη έγκυρη πραγματική τιμή '" + text + u"'");
        return KUVReal::make(decimalValue(text));
    }
    if (expected == KUVInteger::type()) {
        if (!matchesWhole(text))
            throw KUVError(Position{}, Position{}, u"Περίμενα να διαβάσω ακέραια τιμή στη μεταβλητή " + name +
                           u" αλλά έλαβα μη έγκυρη ακέραια τιμή '" + text + u"'");
        return KUVInteger::make(decimalValue(text));
    }
    if (expected == KUVBoolean::type()) {
        const std::u16string folded = toUpperCaseNormalizedGreek(text);
        if (folded == u"ΑΛΗΘΗΣ") return kTrue;
        if (folded == u"ΨΕΥΔΗΣ") return kFalse;
        fail(*target, u"Περίμενα Αληθής ή Ψευδής για το λογικό δεδομένο.");
    }
    throw KUVError(u"Invalid expected read type " + printType(expected));
}

void Interpreter::storeReadValue(AST* target, Value value) {
    if (auto* variable = target->as<VariableAST>()) {
        slotOf(variable) = std::move(value);
        return;
    }
    auto* element = static_cast<ArrayAccessAST*>(target);
    ArrayObject& array = arrayOf(element);
    checkIndexCount(element, *array.arrayType());
    std::vector<Value> indexes;
    for (AST* index : element->accessors) indexes.push_back(visit(index));
    std::vector<int64_t> keys(indexes.size());
    for (size_t j = 0; j < indexes.size(); ++j) {
        const double index = indexes[j].isNumber() ? indexes[j].number() : std::nan("");
        if (!(index >= 1 && index <= declaredSize(element, j))) fail(*element->accessors[j], u"Δείκτης πίνακα εκτός ορίων.");
        keys[j] = static_cast<int64_t>(index);
    }
    array.changeValue(keys, std::move(value));
}

Value Interpreter::visitRead(ReadAST* node) {
    if (node->args.empty()) {
        if (options_.readEnter)
            options_.readEnter(node);
        else if (options_.read)
            options_.read(node);
        return kVoid;
    }
    // Expected class and the name messages use, for every target, before any reading.
    struct Target {
        AST* node;
        const KUVType* expected;
        const std::u16string* name;
    };
    std::vector<Target> targets;
    targets.reserve(node->args.size());
    for (AST* arg : node->args) {
        if (auto* variable = arg->as<VariableAST>()) {
            auto* symbol = variable->resolvedSymbol ? variable->resolvedSymbol->as<VariableSymbol>() : nullptr;
            targets.push_back({arg, symbol ? symbol->type.get() : nullptr, &variable->name});
        } else if (auto* element = arg->as<ArrayAccessAST>()) {
            auto* symbol = element->resolvedSymbol ? element->resolvedSymbol->as<VariableSymbol>() : nullptr;
            targets.push_back({arg, symbol && symbol->type ? symbol->type->componentType : nullptr, &element->array->name});
        } else {
            throw KUVError(u"Program error: Invalid read target");
        }
    }
    const bool data = node->annotationKind == AnnotationKind::Data;
    std::vector<Value> values;
    values.reserve(targets.size());
    for (const Target& target : targets) {
        if (!options_.read && !(data && options_.readData)) throw KUVError(u"Program error: No input available");
        const std::u16string typed = data && options_.readData ? options_.readData(target.node) : options_.read(target.node);
        const KUVType* expected = target.expected;
        if (options_.autoReadVariables) {
            const std::u16string folded = toUpperCaseNormalizedGreek(*target.name);
            if (options_.autoReadVariables->count(folded)) {
                auto [it, fresh] = inferredReadTypes_.try_emplace(folded, nullptr);
                if (fresh) it->second = matchesDecimal(trim(typed)) ? KUVReal::type() : KUVString::type();
                expected = it->second;
            }
        }
        values.push_back(convertInput(target.node, typed, expected, *target.name));
    }
    for (size_t i = 0; i < targets.size(); ++i) storeReadValue(targets[i].node, std::move(values[i]));
    return kVoid;
}

}  // namespace kuv

/*
 * Runs a checked program tree in one of two ways. The tree walk visits nodes and offers each one
 * to an interceptor such as a debugger when one is armed. The compiled form is used when no
 * expression offers are wanted. It turns each statement list, the first time it runs, into objects
 * that hold slots, operand shapes and chosen operations. Both ways share the helpers for
 * arithmetic, comparisons, element lookup, calls and write-back, so their messages and evaluation
 * order match. The program's variables live in `globalFrame_`, a call's in a frame pushed by
 * `FrameGuard`, and `ActivationGuard` switches the current activation and debug depth around each
 * body; input and output go through callbacks in the run options.
 */
#include "interpreter/interpreter.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/arithmetic.h"
#include "core/constant_divisor.h"
#include "core/folding.h"
#include "core/text.h"
#include "hint/hint.h"
#include "text/white_space.h"

#if defined(__GNUC__)
// On GCC-compatible compilers, Clang included, the hot helpers are forced inline; elsewhere only
// the plain inline remains.
#define KUV_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define KUV_ALWAYS_INLINE inline
#endif

namespace kuv {

namespace {

// Shared truth and void values, so comparisons and statements return a ready value instead of
// making one per evaluation.
const Value kTrue = KUVBoolean::make(true);
const Value kFalse = KUVBoolean::make(false);
const Value kVoid = KUVVoid::make();
// The armed flag used when the options give none: while an interceptor is set, offers are then
// always made.
const bool kAlwaysArmed = true;

// The node kinds still offered when the interceptor takes statements only; the program and the
// subprogram declarations count as statements here.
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

// Input is trimmed as the page trims (line ends, NBSP and the Unicode spaces included).
std::u16string trim(const std::u16string& s) { return std::u16string(text_detail::trimWhiteSpace(s)); }

// A pointer comparison, no load: the hot test of every arithmetic and comparison.
inline bool isNumber(const Value& v) { return v.type() == KUVInteger::type() || v.type() == KUVReal::type(); }

// An operand whose evaluation cannot change anything (a variable or a literal).
inline bool isPlainOperand(const AST* node) { return node->kind == ASTKind::Variable || isConstantKind(node->kind); }


// ASCII digits only, as the input patterns below require.
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Optional sign, then digits with an optional "." and digits, or "." and at least one digit.
bool matchesDecimal(const std::u16string& s) {
    // Examples: `+12`, `3.`, `.5` and `-0.25` match; `.`, `1e3`, `1,5` and an empty text do not.
    // At least one digit must be present and nothing may follow the number.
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

// An optional sign and at least one digit, nothing else: `12` and `-7` match, while `1.0` and `+`
// do not.
bool matchesWhole(const std::u16string& s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    return i == s.size() && digits > 0;
}

// The double nearest to a text that matched one of the two patterns (ASCII only).
double decimalValue(const std::u16string& s) {
    // Keeps only digits and the dot, noting a minus. A text that passed either pattern has at most
    // one sign, so the flag is exact.
    std::string ascii;
    ascii.reserve(s.size() + 1);
    bool negative = false;
    for (char16_t c : s) {
        if (c == u'+') continue;
        if (c == u'-') { negative = true; continue; }
        ascii.push_back(static_cast<char>(c));
    }
    // A trailing dot is dropped and a leading one gets a zero, so `5.` parses as 5 and `.5` as
    // 0.5.
    if (!ascii.empty() && ascii.back() == '.') ascii.pop_back();
    if (!ascii.empty() && ascii.front() == '.') ascii.insert(ascii.begin(), '0');
    double value = 0;
#if defined(__cpp_lib_to_chars) && !defined(__EMSCRIPTEN__)
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)end;
    // Out of range means too large or too small for a double. A non-zero digit before any dot
    // marks a large number, which becomes infinity. Otherwise the text is tiny and becomes 0, as
    // for a fraction with hundreds of leading zeros.
    if (ec == std::errc::result_out_of_range) {
        const size_t firstNonZero = ascii.find_first_not_of('0');
        const bool large = firstNonZero != std::string::npos && ascii[firstNonZero] != '.';
        value = large ? std::numeric_limits<double>::infinity() : 0.0;
    }
#else
    value = std::strtod(ascii.c_str(), nullptr);  // ASCII digits only: the C locale reads them
#endif
    // The sign is applied after parsing, so the parsed text itself never holds a sign.
    return negative ? -value : value;
}

// n default-made values on the stack (on the heap beyond N): call arguments without an
// allocation per call.
template <class T, size_t N>
class InlineArray {
public:
    // Up to N elements live in the object's own buffer and are value-initialised in place. Beyond
    // N a heap array of n is made instead, value-initialised by make_unique.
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
        // Elements in the buffer were built by hand and are destroyed by hand; a heap array is
        // freed by its unique_ptr.
        if (!heap_) std::destroy_n(data_, n_);
    }
    // Copying is deleted because a copy's `data_` would still point into the source's buffer.
    InlineArray(const InlineArray&) = delete;
    InlineArray& operator=(const InlineArray&) = delete;
    T& operator[](size_t i) { return data_[i]; }
    T* data() { return data_; }

private:
    // Raw storage aligned for T; elements exist in it only once the constructor has built them.
    alignas(T) unsigned char buffer_[N * sizeof(T)];
    std::unique_ptr<T[]> heap_;
    T* data_;
    size_t n_;
};

// `j` is the one-based position of the failing index; the text is used when an element argument is
// written back after a procedure call.
std::u16string ordinalIndexMessage(size_t j, const std::u16string& array, const std::u16string& index) {
    return u"Ο " + utf8ToUtf16(std::to_string(j)) + u"ος δείκτης του πίνακα «" + array + u"» έχει τιμή «" + index +
           u"», δηλαδή είναι εκτός ορίων.";
}

}  // namespace

// `armed_` always points at a flag, either the caller's or the constant true one, so the hot tests
// read `*armed_` without a null check.
Interpreter::Interpreter(ProgramAST* ast, SymbolScope& root, RunOptions options)
    : ast_(ast), root_(root), options_(std::move(options)) {
    intercepting_ = static_cast<bool>(options_.interceptor);
    armed_ = options_.interceptArmed ? options_.interceptArmed : &kAlwaysArmed;
    // The compiled form makes no offers for expression nodes.
    compiledMode_ = !intercepting_ || options_.interceptStatementsOnly;
}

// Visits the program node. That visit runs the whole program, and the first run-time error comes
// out as a thrown KUVError.
void Interpreter::run() { visit(ast_); }

// Every run-time error with a source position goes through here, placed at `where`.
[[noreturn]] void Interpreter::fail(const DebugInfoProvider& where, std::u16string message) const {
    throw KUVError(where, std::move(message));
}

// With statements-only interception, expression nodes are dropped here. A plain offer passes no
// line, unlike `checkpoint`.
void Interpreter::offer(AST* node) {
    if (!options_.interceptStatementsOnly || isStatementKind(node->kind))
        options_.interceptor(node, current_, debugDepth_, std::nullopt);
}

// Always passes a line: the one given, or else the node's start line.
void Interpreter::checkpoint(AST* node, std::optional<int> line) {
    options_.interceptor(node, current_, debugDepth_, line ? *line : node->start.linePosition);
}

// ---------------------------------------------------------------------------------------------
// Storage

void Interpreter::FrameStack::nextChunk(size_t n) {
    // The chunks after the ones in use are free: reuse the next one when it is big enough.
    if (chunk_ < chunks_.size() && chunks_[chunk_].second < n) chunks_.resize(chunk_);
    // After the check above, a chunk too small for `n` has been dropped together with every later
    // chunk. So at this point either a large enough chunk waits at `chunk_` or a new one is
    // needed.
    if (chunk_ == chunks_.size()) {
        // The first chunk is small (most runs make few calls, and a run's start should touch
        // little memory); later ones hold deep recursions.
        const size_t size = std::max<size_t>(n, chunks_.empty() ? 512 : 16384);
        chunks_.emplace_back(std::make_unique<Value[]>(size), size);
    }
    // The chunk becomes current and the index moves past it. `top_` and `end_` now bound the fresh
    // space, and values in older chunks stay where they are.
    auto& [values, size] = chunks_[chunk_++];
    top_ = values.get();
    end_ = top_ + size;
}

// Pushes a fresh frame for a call of `callee` (constants set, arrays new and empty, everything
// else without a value) and pops it however the call ends.
class Interpreter::FrameGuard {
public:
    // The mark is taken before the push, so the destructor pops back to that mark, also when the
    // call throws. Members start in declaration order, so `count_` is set before `push` reads it
    // for `base_`.
    KUV_ALWAYS_INLINE FrameGuard(FrameStack& stack, const Callee& callee)
        : stack_(stack), mark_(stack.mark()), count_(callee.slotCount), base_(stack.push(count_)) {
        // Most callees have neither constants nor arrays; this test keeps the out-of-line `fill`
        // off that path.
        if (!callee.constantSlots.empty() || !callee.arraySlots.empty()) [[unlikely]] fill(base_, callee);
    }
    KUV_ALWAYS_INLINE ~FrameGuard() { stack_.pop(mark_, base_, count_); }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
    Value* base() const { return base_; }
    size_t count() const { return count_; }

private:
    // Static, and the destructor always inline, so that the guard's address is never taken: in
    // WebAssembly its fields then stay in locals rather than in the memory stack.
    [[gnu::noinline]] static void fill(Value* base, const Callee& callee) {
        // `resolveCallee` puts a slot in at most one of the two lists; every other slot is left as
        // the push made it.
        for (const auto& [slot, value] : callee.constantSlots) base[slot] = value;
        for (const auto& [slot, type] : callee.arraySlots) base[slot] = createDefaultValue(type);
    }
    FrameStack& stack_;
    FrameStack::Mark mark_;
    size_t count_;
    Value* base_;
};

// Enters an activation for the length of a body: the depth rises by one and the previous
// activation comes back however the body ends.
class Interpreter::ActivationGuard {
public:
    // Links the new activation to the current one as its caller, records the call node and the
    // next serial number, and makes it current; the debug depth rises by one. The activation must
    // outlive the guard, which is why every caller declares it first.
    ActivationGuard(Interpreter& interpreter, Activation* next, const AST* call = nullptr)
        : interpreter_(interpreter), saved_(interpreter.current_) {
        next->caller = saved_;
        next->call = call;
        next->serial = interpreter_.activations_++;
        interpreter_.setCurrent(next);
        ++interpreter_.debugDepth_;
    }
    // Restores the caller and the depth however the body ends, a thrown error included.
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

// Builds the data a call site needs, once, and leaves a pointer to it in `cache`. `callees_` owns
// that data, so the pointer stays valid for the interpreter's life. For a declared subprogram it
// records the declaration, its constant and variable declaration nodes (used only for offers), the
// slot count of its scope, which slots start as constants or fresh arrays, and the parameter slots
// in parameter order. A name without a declaration must be a function value of the root scope: a
// built-in.
Interpreter::Callee& Interpreter::resolveCallee(AST* call, KUVSymbol* symbol, const std::u16string& name, void*& cache) {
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
        // Slot i of a frame holds the i-th variable of the subprogram's scope.
        const auto& variables = scope->variables();
        callee->slotCount = variables.size();
        for (size_t i = 0; i < variables.size(); ++i) {
            const VariableSymbol* v = variables[i];
            // A constant's value is fetched from the scope once, here, and set into each new
            // frame. Each array slot instead gets a fresh default array in every frame.
            if (v->isConstant)
                callee->constantSlots.emplace_back(i, scope->resolveValueThisScopeOnly(v->name));
            else if (v->type && v->type->isArrayType())
                callee->arraySlots.emplace_back(i, v->type);
        }
        // Argument i binds to `parameterSlots[i]`, so the order of parameters matters.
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
    // The call node keeps this pointer, so later runs of the same call skip resolution.
    cache = callee.get();
    callees_.push_back(std::move(callee));
    return *callees_.back();
}

void Interpreter::offerDeclarations(const Callee& callee) {
    // Declarations do nothing at run time; their visits are only offers to the interceptor.
    if (intercepting_ && *armed_)
        for (AST* d : callee.declarationNodes) visit(d);
}

// Program-scope names live in `globalFrame_` and every other name in the current `frame_`, at the
// slot that symbol building gave the symbol. The reference stays valid while that frame lives,
// since frames never move.
KUV_ALWAYS_INLINE Value& Interpreter::slotOf(VariableAST* node) {
    KUVSymbol* symbol = node->resolvedSymbol;
    if (!symbol || !symbol->is<VariableSymbol>()) [[unlikely]]
        throw KUVError(u"Program error: Name " + node->name + u" is not a variable");
    return (node->resolvedScope == programScope_ ? globalFrame_ : frame_)[static_cast<size_t>(
        static_cast<VariableSymbol*>(symbol)->slot)];
}

// Filled by `visitProgram`; a symbol without an entry, a built-in for instance, gives null.
AST* Interpreter::declarationOf(const KUVSymbol* symbol) const {
    auto it = declarations_.find(symbol);
    return it == declarations_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// Program and declarations

Value Interpreter::visitProgram(ProgramAST* node) {
    // Records each subprogram declaration under its symbol, builds the program's slots from its
    // scope, and runs the main body, compiled or walked, with those slots as the global frame. The
    // slot vector and the activation are locals, so `globals_` and `globalFrame_` point at them
    // only while the body runs and are cleared afterwards.
    programScope_ = node->scope;
    if (!programScope_) throw KUVError(u"Program error: Scope with name " + node->name + u" does not exist on scope root");
    // Subprogram declarations, so that calls find their nodes without a lookup by name.
    for (AST* d : node->declarations) {
        if (auto* p = d->as<ProcedureDeclarationAST>()) {
            // A subprogram whose name has no symbol in the program scope gets no entry, and its
            // calls then take the built-in path of `resolveCallee`.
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
    // The activation's slots view the vector, which is never resized afterwards, so both that view
    // and `globalFrame_` stay valid.
    globals.slots = slots;
    globals_ = &globals;
    globalFrame_ = slots.data();
    {
        ActivationGuard guard(*this, &globals);
        // The main body is compiled once, here; subprogram bodies are compiled on their first call
        // in `runBody`.
        if (compiledMode_)
            runBlock(*compileBlock(node->children));
        else
            for (size_t i = 0; i < node->children.size(); ++i) visit(node->children[i]);
        // This runs inside the guard, so the closing line is reported in the program's activation.
        debugClosing(node, node->closingLine);
    }
    globals_ = nullptr;
    globalFrame_ = nullptr;
    return kVoid;
}

// Declarations and the other node kinds below have nothing to run and give the void value when
// visited.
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

// Raised at the variable's own node, naming it.
[[noreturn]] void Interpreter::uninitialised(VariableAST* node) const {
    fail(*node, u"Η μεταβλητή '" + node->name + u"' χρησιμοποιήθηκε χωρίς πρώτα να έχει αρχικοποιηθεί");
}

// A slot without a value was never assigned in this activation, so reading it fails.
KUV_ALWAYS_INLINE const Value& Interpreter::variableValue(VariableAST* node) {
    const Value& v = slotOf(node);
    if (v.isNone()) [[unlikely]] uninitialised(node);
    return v;
}

// Returns a reference either to the value in place or to `temp`. Variables and elements are read
// in place only when `stable` says nothing will run before the reference is used; otherwise they
// are copied into `temp`. Literals are always read in place, and any other node is visited into
// `temp`. The offer comes first, as a visit would make it.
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

// The variable's value, copied out of its slot.
Value Interpreter::visitVariable(VariableAST* node) { return variableValue(node); }

// Negation goes through `condition`, so a comparison underneath makes no value.
Value Interpreter::visitNot(NotAST* node) { return condition(node->target) ? kFalse : kTrue; }

// Arithmetic. The operators + − * / DIV MOD ^ and the two signs always give a number (or fail),
// so nested arithmetic hands (number, class) pairs along in registers instead of values. An
// operand that is not a number (unreachable after type checking) goes to the value operation,
// which raises its own error.

namespace {
// The binary arithmetic operators and the two signs.
constexpr bool isArithmeticKind(ASTKind k) {
    return isArithmeticOperatorKind(k) || k == ASTKind::UnaryPlus || k == ASTKind::UnaryMinus;
}

using Num = Interpreter::Num;

using arithmetic::isNumberClass;

// A value that is not a number keeps its class with a NaN, so `toValue` can rebuild a value of
// that class for the value operation to reject.
KUV_ALWAYS_INLINE Interpreter::Num toNum(const Value& v) {
    return {isNumber(v) ? v.number() : std::numeric_limits<double>::quiet_NaN(), v.type()};
}
// Only for numbers, or for a value operation that fails on the class alone.
KUV_ALWAYS_INLINE Value toValue(Interpreter::Num n) { return Value(n.type, n.value); }

// A result of the left operand's class; a real must be finite.
// Stores a number in a slot or cell: the old value is released, the number written in place.
KUV_ALWAYS_INLINE void storeNumber(Value& place, Interpreter::Num n) {
    // Destroys the old value and builds the number in the same storage, with no temporary; `place`
    // must hold a live Value beforehand.
    place.~Value();
    new (&place) Value(n.type, n.value);
}

// The value operation itself: rare (operands that are not both numbers), kept out of line.
[[gnu::noinline]] Interpreter::Num byValues(Interpreter::Num l, Interpreter::Num r,
                                            Value (Value::*operation)(const Value&) const) {
    // Rebuilds both values, runs the member operation, and turns the result back into a pair. For
    // operands that are not numbers the operation raises its own error.
    return toNum((toValue(l).*operation)(toValue(r)));
}

}  // namespace

// The pair version of `operand`. Nested arithmetic recurses through `arithmetic` without making a
// Value. Variables and numeric literals are read in place, an element is looked up with its
// initialisation checked, and any other node is visited and converted. The node is offered first.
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

namespace {
// The arithmetic operations on two evaluated operands, shared by the tree walk and the compiled
// form: the language's arithmetic when both are numbers, else the value operation, which fails.
// `node` is the operator node, where a zero divisor is reported.
struct PlusOp {
    // Each operation uses the language's arithmetic when both classes are numbers and otherwise
    // hands the pair to `byValues`. `node` serves only to place a division error.
    static Num apply(AST*, Num l, Num r) {
        if (isNumberClass(l.type) && isNumberClass(r.type)) return arithmetic::add(l, r);
        return byValues(l, r, &Value::add);
    }
};
struct MinusOp {
    static Num apply(AST*, Num l, Num r) {
        if (isNumberClass(l.type) && isNumberClass(r.type)) return arithmetic::subtract(l, r);
        return byValues(l, r, &Value::subtract);
    }
};
struct MultiplyOp {
    static Num apply(AST*, Num l, Num r) {
        if (isNumberClass(l.type) && isNumberClass(r.type)) return arithmetic::multiply(l, r);
        return byValues(l, r, &Value::multiply);
    }
};
struct DivideOp {
    static Num apply(AST* node, Num l, Num r) {
        // A zero divisor fails first, at the operator node, whatever the left operand is.
        if (isNumberClass(r.type) && arithmetic::isZero(r.value)) [[unlikely]]
            throw KUVError(*node, std::u16string(arithmetic::kDivisionByZero));
        if (isNumberClass(l.type) && isNumberClass(r.type)) return arithmetic::divide(l, r);
        return byValues(l, r, &Value::divide);
    }
};
struct IntegerDivideOp {
    static Num apply(AST* node, Num l, Num r) {
        if (isNumberClass(r.type) && arithmetic::isZero(r.value)) [[unlikely]]
            throw KUVError(*node, std::u16string(arithmetic::kDivisionByZero));
        // The direct path needs an integer on the left; a real dividend goes to the value
        // operation.
        if (l.type == KUVInteger::type() && isNumberClass(r.type)) return arithmetic::integerDivide(l, r);
        return byValues(l, r, &Value::integerDivide);
    }
};
struct ModOp {
    static Num apply(AST* node, Num l, Num r) {
        if (isNumberClass(r.type) && arithmetic::isZero(r.value)) [[unlikely]]
            throw KUVError(*node, std::u16string(arithmetic::kModByZero));
        if (l.type == KUVInteger::type() && isNumberClass(r.type)) return arithmetic::mod(l, r);
        return byValues(l, r, &Value::mod);
    }
};
struct PowerOp {
    static Num apply(AST*, Num l, Num r) {
        if (isNumberClass(l.type) && isNumberClass(r.type)) return arithmetic::exponent(l, r);
        return byValues(l, r, &Value::exponent);
    }
};
// DIV (MOD) of `l` by the whole literal `divisor` (≥ 1), `by` made from it.
template <bool Remainder>
KUV_ALWAYS_INLINE Num divideByWhole(AST* node, const ConstantDivisor& by, Num l, Num divisor) {
    // An integer dividend uses the precomputed divisor. Any other class falls back to the checked
    // operation with the literal, so the messages stay the same.
    if (l.type == KUVInteger::type()) [[likely]] {
        if constexpr (Remainder) return {arithmetic::remainder(l.value, by), KUVInteger::type()};
        else return {arithmetic::quotient(l.value, by), KUVInteger::type()};
    }
    return Remainder ? ModOp::apply(node, l, divisor) : IntegerDivideOp::apply(node, l, divisor);
}
// The two signs: direct for numbers, otherwise the value's own operation.
inline Num plusSign(Num v) { return isNumberClass(v.type) ? arithmetic::plus(v) : toNum(toValue(v).unaryPlus()); }
inline Num minusSign(Num v) { return isNumberClass(v.type) ? arithmetic::minus(v) : toNum(toValue(v).unaryMinus()); }

// The comparisons: doubles when both operands are numbers, else the left value's operation.
#define KUV_COMPARISON_OP(Name, number, method)                                               \
    struct Name {                                                                             \
        static bool numbers(double a, double b) { return arithmetic::number(a, b); }          \
        static bool values(const Value& a, const Value& b) { return a.method(b); }            \
    };
// Each comparison struct pairs the test on doubles with the value method used for anything else.
KUV_COMPARISON_OP(EqualsOp, equal, equals)
KUV_COMPARISON_OP(NotEqualsOp, notEqual, notEquals)
KUV_COMPARISON_OP(LessThanOp, less, lessThan)
KUV_COMPARISON_OP(GreaterThanOp, greater, greaterThan)
KUV_COMPARISON_OP(LessEqualsOp, lessEqual, lessEqualsThan)
KUV_COMPARISON_OP(GreaterEqualsOp, greaterEqual, greaterEqualsThan)
#undef KUV_COMPARISON_OP
}  // namespace

// A left-leaning run of arithmetic (1 + 2 + … + n) as a loop: the run's operators are offered
// from the top down, as the recursion would, then computed from the innermost out, each with its
// right operand evaluated in turn. Runs are as long as the program makes them; the recursion
// stays for the rest.
[[gnu::noinline]] Interpreter::Num Interpreter::arithmeticRun(AST* node) {
    // Walks down the left spine, offering every operator except the top one, which its caller has
    // offered, and pushing each. It then evaluates the innermost left operand and applies the
    // pushed operators from the innermost out. Example: ((a + b) - c) * d pushes *, - and +,
    // starts with a, then applies + b, - c and * d.
    RunStack run(runNodes_);
    AST* n = node;
    for (; isArithmeticOperatorKind(n->kind); n = static_cast<BinaryAST*>(n)->left()) {
        if (n != node && intercepting_ && *armed_) offer(n);
        run.push(n);
    }
    // The innermost left operand comes first; each right operand is evaluated just before its
    // operator is applied.
    Num acc = numericOperand(n);
    for (size_t i = run.size(); i-- > 0;) {
        auto* b = static_cast<BinaryAST*>(run[i]);
        const Num r = numericOperand(b->right());
        switch (b->kind) {
            case ASTKind::Plus: acc = PlusOp::apply(b, acc, r); break;
            case ASTKind::Minus: acc = MinusOp::apply(b, acc, r); break;
            case ASTKind::Multiplication: acc = MultiplyOp::apply(b, acc, r); break;
            case ASTKind::RealDivision: acc = DivideOp::apply(b, acc, r); break;
            case ASTKind::IntegerDivision: acc = IntegerDivideOp::apply(b, acc, r); break;
            case ASTKind::Mod: acc = ModOp::apply(b, acc, r); break;
            default: acc = PowerOp::apply(b, acc, r); break;
        }
    }
    return acc;
}

// Only a spine of at least three operators (the node, its left, and its left's left) goes to the
// loop; shorter ones recurse. Example: a + b + c recurses, while a + b + c + d loops.
Interpreter::Num Interpreter::arithmetic(AST* node) {
    if (isArithmeticOperatorKind(node->kind)) {
        AST* left = static_cast<BinaryAST*>(node)->left();
        if (isArithmeticOperatorKind(left->kind) && isArithmeticOperatorKind(static_cast<BinaryAST*>(left)->left()->kind))
            [[unlikely]] return arithmeticRun(node);
    }
    switch (node->kind) {
// The left operand completely, then the right one, then the operation: the order of the tree walk.
#define KUV_BINARY_CASE(Kind, Op)                                   \
    case ASTKind::Kind: {                                           \
        auto* n = static_cast<BinaryAST*>(node);                    \
        const Num l = numericOperand(n->left());                    \
        const Num r = numericOperand(n->right());                   \
        return Op::apply(node, l, r);                               \
    }
        KUV_BINARY_CASE(Plus, PlusOp)
        KUV_BINARY_CASE(Minus, MinusOp)
        KUV_BINARY_CASE(Multiplication, MultiplyOp)
        KUV_BINARY_CASE(RealDivision, DivideOp)
        KUV_BINARY_CASE(IntegerDivision, IntegerDivideOp)
        KUV_BINARY_CASE(Mod, ModOp)
        KUV_BINARY_CASE(Exponentiation, PowerOp)
#undef KUV_BINARY_CASE
        case ASTKind::UnaryPlus: return plusSign(numericOperand(static_cast<UnaryAST*>(node)->target));
        case ASTKind::UnaryMinus: return minusSign(numericOperand(static_cast<UnaryAST*>(node)->target));
        // Reached only when a caller passes a node that is not arithmetic.
        default: throw KUVError(u"Program error: Not an arithmetic node");
    }
}

// The visits make a Value from the pair only at the top of the arithmetic.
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
template <class Op>
KUV_ALWAYS_INLINE bool Interpreter::compare(BinaryAST* node) {
    // Evaluates left then right. A number on either side becomes a double. A non-number left is
    // used by reference only when it is already the temporary or the right side is plain;
    // otherwise it is copied, because a call on the right could change its slot first. When both
    // sides are numbers the double test decides. Otherwise each side is taken as a value and the
    // value method decides.
    AST* leftNode = node->left();
    AST* rightNode = node->right();
    Value leftTemp, rightTemp;
    Num l{}, r{};
    const Value* lv = nullptr;
    const Value* rv = nullptr;
    // Arithmetic operands are offered here, since `arithmetic` makes no offer for the node it is
    // given.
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
    if (!lv && !rv) [[likely]] return Op::numbers(l.value, r.value);
    return Op::values(lv ? *lv : toValue(l), rv ? *rv : toValue(r));
}

// For each comparison, `test` gives a bool for conditions and `visit` gives the shared truth
// value.
#define KUV_COMPARISON(Name, NodeType)                                                                   \
    bool Interpreter::test##Name(NodeType* node) { return compare<Name##Op>(node); }                     \
    Value Interpreter::visit##Name(NodeType* node) { return test##Name(node) ? kTrue : kFalse; }
KUV_COMPARISON(Equals, EqualsAST)
KUV_COMPARISON(NotEquals, NotEqualsAST)
KUV_COMPARISON(LessThan, LessThanAST)
KUV_COMPARISON(GreaterThan, GreaterThanAST)
KUV_COMPARISON(LessEquals, LessEqualsAST)
KUV_COMPARISON(GreaterEquals, GreaterEqualsAST)
#undef KUV_COMPARISON

Value Interpreter::visitAnd(AndAST* node) {
    // Both sides are always evaluated, left first, with no short circuit. A call or an error on
    // the right therefore happens even when the left already decides.
    const bool l = condition(node->left());
    const bool r = condition(node->right());
    return l && r ? kTrue : kFalse;
}

// Both sides are always evaluated, as for ΚΑΙ.
Value Interpreter::visitOr(OrAST* node) {
    const bool l = condition(node->left());
    const bool r = condition(node->right());
    return l || r ? kTrue : kFalse;
}

// Whether an expression holds ΑΛΗΘΗΣ, as isTrue(visit(node)) but without making the value of a
// comparison or a ΚΑΙ / Η / ΟΧΙ.
bool Interpreter::condition(AST* node) {
    // Offers the node, then computes a bool. Comparisons go through their `test` functions, logic
    // recurses, literals answer directly, and anything else is visited and judged by `isTrue`.
    if (intercepting_ && *armed_) [[unlikely]] offer(node);
    switch (node->kind) {
        case ASTKind::Equals: return testEquals(static_cast<EqualsAST*>(node));
        case ASTKind::NotEquals: return testNotEquals(static_cast<NotEqualsAST*>(node));
        case ASTKind::LessThan: return testLessThan(static_cast<LessThanAST*>(node));
        case ASTKind::GreaterThan: return testGreaterThan(static_cast<GreaterThanAST*>(node));
        case ASTKind::LessEquals: return testLessEquals(static_cast<LessEqualsAST*>(node));
        case ASTKind::GreaterEquals: return testGreaterEquals(static_cast<GreaterEqualsAST*>(node));
        case ASTKind::And:
        case ASTKind::Or: {
            auto* n = static_cast<BinaryAST*>(node);
            // Any logical operator on the left sends the whole spine to the loop; arithmetic waits
            // for three levels.
            if (isLogicalOperatorKind(n->left()->kind)) [[unlikely]] return logicalRun(node);
            const bool l = condition(n->left());
            const bool r = condition(n->right());
            return node->kind == ASTKind::And ? l && r : l || r;
        }
        case ASTKind::Not: return !condition(static_cast<NotAST*>(node)->target);
        case ASTKind::True: return true;
        case ASTKind::False: return false;
        default: return isTrue(ASTVisitor::visit(node));
    }
}

// A left-leaning run of ΚΑΙ and Η (α = 1 Η α = 2 Η …, the values of a ΠΕΡΙΠΤΩΣΗ) as a loop, in
// the recursion's order: offers from the top down, then both operands of each, innermost first.
[[gnu::noinline]] bool Interpreter::logicalRun(AST* node) {
    // Same order as the recursion: offers for all but the top from the top down, then the
    // innermost left condition, then each right condition in turn, with every one evaluated.
    RunStack run(runNodes_);
    AST* n = node;
    for (; isLogicalOperatorKind(n->kind); n = static_cast<BinaryAST*>(n)->left()) {
        if (n != node && intercepting_ && *armed_) offer(n);
        run.push(n);
    }
    bool acc = condition(n);
    for (size_t i = run.size(); i-- > 0;) {
        const bool r = condition(static_cast<BinaryAST*>(run[i])->right());
        acc = run[i]->kind == ASTKind::And ? acc && r : acc || r;
    }
    return acc;
}

// ---------------------------------------------------------------------------------------------
// Array elements

ArrayObject& Interpreter::arrayOf(ArrayAccessAST* node) {
    // Failures here raise internal Program error texts with no position.
    KUVSymbol* symbol = node->resolvedSymbol;
    if (!symbol || !symbol->is<VariableSymbol>()) throw KUVError(u"Program error: Expected array access variable to be array");
    const Value& v = (node->resolvedScope == programScope_ ? globalFrame_ : frame_)[static_cast<size_t>(
        static_cast<VariableSymbol*>(symbol)->slot)];
    if (v.isNone()) throw KUVError(u"Program error: Array accessed without being initialized");
    if (!v.isArray()) throw KUVError(u"Program error: Expected array access variable to be array");
    return v.array();
}

void Interpreter::checkIndexCount(ArrayAccessAST* node, const KUVType& type) {
    // Example: a two-dimensional array written with one index fails with the message for 2
    // dimensions and 1 index.
    const size_t d = type.dimensionLength.size();
    const size_t n = node->accessors.size();
    if (d == n) return;
    fail(*node, u"Ο πίνακας είναι " + utf8ToUtf16(std::to_string(d)) + u"-διάστατος αλλά " +
                    (n == 1 ? u"δόθηκε 1 δείκτης" : u"δόθηκαν " + utf8ToUtf16(std::to_string(n)) + u" δείκτες"));
}

// The type's length is negative when symbol building could not fold the size to a number. The size
// expression is then evaluated now, in the current activation. If that still gives no number, the
// negative length stays and every index fails the upper check.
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
    // `!(x >= 1)` also holds for NaN, which a non-number carries, so anything but a number fails
    // with the lower-bound message. Example: index 0 fails the lower bound; 11 against a size of
    // 10 fails the upper bound, and the message shows 11.
    if (!(index.value >= 1) || !isNumberClass(index.type)) [[unlikely]]
        fail(*node->accessors[i],
             u"Ο δείκτης του πίνακα '" + node->array->name + u"' πρέπει να είναι μεγαλύτερος ή ίσος του 1'");
    if (!(index.value <= declaredSize(node, i))) [[unlikely]]
        fail(*node->accessors[i], u"Ο δείκτης του πίνακα '" + node->array->name + u"' έχει τιμή " +
                                      toValue(index).print() + u", εκτός ορίων του πίνακα");
    return arrayCellKey(index.value);
}

// Finds the array, checks the number of indexes, then computes one key per index into `keys`. One
// or two indexes need no buffer; more use an inline array of four before going to the heap.
ArrayObject& Interpreter::locateElement(ArrayAccessAST* node, IndexKeys& keys) {
    ArrayObject& array = arrayOf(node);
    checkIndexCount(node, *array.arrayType());
    const ASTList& accessors = node->accessors;
    const size_t n = accessors.size();
    // `keys` must have one place per index before the keys are written.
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

// A cell never written gives null. With `checkInitialised` that fails at the element; otherwise
// the caller receives null.
const Value* Interpreter::elementOf(ArrayAccessAST* node, bool checkInitialised) {
    IndexKeys keys;
    const Value* cell = locateElement(node, keys).getValue(keys.span());
    if (!cell && checkInitialised) [[unlikely]]
        fail(*node, u"Προσπάθησα να χρησιμοποιήσω το στοιχείο του πίνακα '" + node->array->name +
                        u"' χωρίς πρώτα αυτό να έχει αρχικοποιηθεί");
    return cell;
}

// Copies the cell out. An unset cell gives an empty Value, which procedure arguments use to bind
// nothing.
Value Interpreter::readElement(ArrayAccessAST* node, bool checkInitialised) {
    const Value* cell = elementOf(node, checkInitialised);
    return cell ? *cell : Value();
}

Value Interpreter::visitArrayAccess(ArrayAccessAST* node) { return *elementOf(node, true); }

// ---------------------------------------------------------------------------------------------
// Statements

void Interpreter::runStatements(const ASTList& statements) {
    // Runs the statements in order through `exec`; an error stops the list at once.
    for (AST* statement : statements) exec(statement);
}

// A statement's visit, with the common statements dispatched directly.
KUV_ALWAYS_INLINE void Interpreter::exec(AST* node) {
    // Offers the statement once, then sends the four most common kinds straight to their `exec…`
    // functions and the rest through the base visitor.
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

// The right side is evaluated before anything about the target, so an element target's indexes are
// computed after it. Arithmetic sources are offered here and computed as pairs. An assignment to
// the running function's own name sets the activation's result; any other variable gets its slot.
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
        // The indexes are evaluated and checked only now, after the value.
        locateElement(element, keys).changeValue(keys.span(), std::move(value));
    } else {
        // Only variables and elements can be targets once the program is checked; anything else is
        // an internal error.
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
    // Tests the conditions of the chain in order and reports each result. The first that holds
    // runs its statements and ends the chain; if none holds, the last branch's else part runs. The
    // statement's own offer covers the first branch only, and each later branch is offered as it
    // is reached. The closing checkpoint comes once for the whole chain.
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
    // Start, end and step are evaluated once, in that order, before the counter is set, and never
    // again. A step of zero fails before the first test. The direction comes from the step's sign.
    // The counter is read from its slot on each pass, so an assignment to it in the body changes
    // the loop. Example: from 1 to 3 with step 1 runs the body with 1, 2 and 3 and leaves 4 in the
    // counter.
    auto* counter = node->counter->as<VariableAST>();
    if (!counter) throw KUVError(u"Program error: ΓΙΑ counter must be a variable");
    Value start = visit(node->startValue);
    Value end = visit(node->endValue);
    Value step = visit(node->step);
    // The counter's slot stays where it is for the whole loop (frames never move).
    Value& slot = slotOf(counter);
    slot = start;
    if (step.isNumber() && arithmetic::isZero(step.number()))
        fail(*node->step, u"Η τιμή του βήματος είναι μηδέν, επομένως η εντολή ΓΙΑ δεν πρόκειται να τερματίσει ποτέ.");
    // A positive step counts up and tests with ≤; any other step tests with ≥.
    const bool upward = step.number() > 0;
    const bool numericEnd = isNumber(end);
    for (;;) {
        debugCheckpoint(node);
        if (slot.isNone()) [[unlikely]] uninitialised(counter);
        const bool test = numericEnd && isNumber(slot)
                              ? (upward ? arithmetic::lessEqual(slot.number(), end.number())
                                        : arithmetic::greaterEqual(slot.number(), end.number()))
                              : (upward ? slot.lessEqualsThan(end) : slot.greaterEqualsThan(end));
        reportCondition(node, test);
        if (!test) {
            debugClosing(node, node->closingLine);
            break;
        }
        runStatements(node->statementList);
        debugClosing(node, node->closingLine);
        if (slot.isNone()) [[unlikely]] uninitialised(counter);
        // An integer counter with a numeric step adds as a pair; any other combination uses the
        // value addition.
        slot = slot.type() == KUVInteger::type() && step.isNumber() ? toValue(arithmetic::add(toNum(slot), toNum(step)))
                                                                   : slot.add(step);
    }
}

Value Interpreter::visitWhile(WhileAST* node) {
    execWhile(node);
    return kVoid;
}

void Interpreter::execWhile(WhileAST* node) {
    // The test runs before every pass, after a checkpoint at the loop's line. A false result ends
    // the loop with its closing checkpoint.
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
    // The body runs at least once, followed by a checkpoint at the condition's own line. The loop
    // ends on any value other than a Boolean false, so a value of another class ends it too.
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
    // Called before a new activation is entered; `callDepth_` counts the calls in progress and is
    // raised and lowered by `CallDepthGuard`.
    if (callDepth_ >= options_.maxCallDepth) fail(*call, std::u16string(kTooDeepMessage));
}

namespace {
// Raises the depth for the length of a call and lowers it however the call ends.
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
    // All arguments are evaluated before the call, left to right. A variable passes its slot's
    // value, possibly none, and is marked for write-back unless it is a constant. An element
    // passes its cell, none if unset, and is always marked. Any other expression passes its value
    // and gets nothing back.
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
    // The depth is checked, the frame pushed and the activation entered, in that order, and these
    // are undone in reverse. Arguments bind only up to the smaller of the two counts. An argument
    // without a value leaves its parameter unset, and an array argument is deep-copied, so the
    // procedure works on its own copy. Write-back runs last; an error in the body skips it.
    enterCall(call);
    CallDepthGuard depthGuard(callDepth_);
    auto* decl = static_cast<ProcedureDeclarationAST*>(callee.declaration);
    Activation* caller = current_;
    FrameGuard frame(frames_, callee);
    // The activation lives on this function's stack for the call's length, and its slots view the
    // pushed frame.
    Activation activation;
    activation.scope = decl->scope;
    activation.declaration = decl;
    activation.slots = {frame.base(), frame.count()};
    Value* slots = frame.base();
    ActivationGuard guard(*this, &activation, call);
    debugCheckpoint(decl);
    const size_t n = std::min(argCount, callee.parameterSlots.size());
    for (size_t i = 0; i < n; ++i)
        if (!args[i].isNone()) slots[callee.parameterSlots[i]] = args[i].isArray() ? deepCopy(args[i]) : std::move(args[i]);
    offerDeclarations(callee);
    runBody(callee, decl->statementList);
    debugClosing(decl, decl->closingLine);
    // Write-back runs while the procedure's activation is still current; `writeBackElement`
    // switches to the caller for the indexes.
    writeBack(callee, slots, caller, &activation, targets, n);
}

// Write-back, from the last parameter to the first: variables in the caller's activation (or the
// program's), elements at their indexes evaluated again in the caller's activation.
void Interpreter::writeBack(const Callee& callee, Value* slots, Activation* caller, Activation* procedure,
                            const WriteBack* targets, size_t n) {
    // Later parameters are written first, so when one variable is passed twice, the earlier
    // parameter's value is the one left in it. A global variable is written into the program's
    // slots, any other into the caller's.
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
            writeBackElement(static_cast<ArrayAccessAST*>(target.node), std::move(value), caller, procedure);
        }
    }
}

// An element argument's write-back: its indexes evaluated again in the caller's activation and
// checked, then the value stored.
void Interpreter::writeBackElement(ArrayAccessAST* element, Value value, Activation* caller, Activation* procedure) {
    // The indexes are evaluated again, in the caller's activation.
    setCurrent(caller);
    // While the indexes run, the caller is current and the depth is one lower; `back` restores
    // both, also when an index fails.
    --debugDepth_;
    struct Back {
        Interpreter& self;
        Activation* procedure;
        ~Back() {
            self.setCurrent(procedure);
            ++self.debugDepth_;
        }
    } back{*this, procedure};
    ArrayObject& array = arrayOf(element);
    checkIndexCount(element, *array.arrayType());
    std::vector<Value> indexes;
    // All indexes are evaluated before any is checked, and the message names the failing index by
    // its position, for example the third index with the value 0.
    for (AST* index : element->accessors) indexes.push_back(visit(index));
    std::vector<int64_t> keys(indexes.size());
    for (size_t j = 0; j < indexes.size(); ++j) {
        const double index = indexes[j].isNumber() ? indexes[j].number() : std::nan("");
        if (!(index >= 1 && index <= declaredSize(element, j)))
            fail(*element->accessors[j], ordinalIndexMessage(j + 1, element->array->name, indexes[j].print()));
        keys[j] = arrayCellKey(index);
    }
    array.changeValue(keys, std::move(value));
}

Value Interpreter::visitFunctionCall(FunctionCallAST* node) {
    // Arguments are evaluated first, left to right; the callee is resolved after that, once per
    // call site.
    const size_t n = node->args.size();
    InlineArray<Value, 4> args(n);
    for (size_t i = 0; i < n; ++i) args[i] = visit(node->args[i]);
    Callee& callee = calleeOf(node, node->resolvedSymbol, node->name, node->runtimeTarget);
    if (callee.declaration) return callUserFunction(node, callee, args.data(), n);
    return callBuiltin(node, callee, args.data(), n);
}

Value Interpreter::callUserFunction(FunctionCallAST* call, const Callee& callee, Value* args, size_t argCount) {
    // Arguments are moved into their parameter slots, up to the smaller count. The result is read
    // after the activation has been left, and a body that never set it fails at the call.
    enterCall(call);
    CallDepthGuard depthGuard(callDepth_);
    auto* decl = static_cast<FunctionDeclarationAST*>(callee.declaration);
    FrameGuard frame(frames_, callee);
    Activation activation;
    activation.scope = decl->scope;
    activation.declaration = decl;
    activation.slots = {frame.base(), frame.count()};
    {
        ActivationGuard guard(*this, &activation, call);
        debugCheckpoint(decl);
        const size_t n = std::min(argCount, callee.parameterSlots.size());
        // An argument beyond the parameter count stays unused in `args`.
        for (size_t i = 0; i < n; ++i) frame.base()[callee.parameterSlots[i]] = std::move(args[i]);
        offerDeclarations(callee);
        runBody(callee, decl->statementList);
        debugClosing(decl, decl->closingLine);
    }
    // The check comes after the activation is left, so the error points at the call in the caller.
    if (activation.returnValue.isNone()) fail(*call, u"Η συνάρτηση '" + call->name + u"' δεν επιστρέφει κάποια τιμή");
    return std::move(activation.returnValue);
}

// For a built-in with a direct `real` computation, a number argument with a finite result gives
// the pair at once. Its class is the built-in's own or else the argument's, and the result is also
// stored in the function object. A non-number argument or an infinite or NaN result goes through
// the general call, which raises the error.
KUV_ALWAYS_INLINE Interpreter::Num Interpreter::callRealBuiltin(FunctionCallAST* node, const Callee& callee, Num argument) {
    CallableObject& function = *callee.builtin;
    if (isNumberClass(argument.type)) [[likely]] {
        const double result = function.real(argument.value);
        if (std::isfinite(result)) [[likely]] {
            const Num value{result, function.realClass ? function.realClass : argument.type};
            storeNumber(function.returnValue, value);
            return value;
        }
    }
    return callBuiltinOfNumber(node, callee, argument);
}

// =============================================================================================
// The compiled form
//
// When no interceptor asks for offers of expression nodes (a plain run, or a debugger that
// pauses at statements only), each statement list runs in a compiled form, made the first time
// the list runs: the visits above with the decisions taken once. Names are slots, the shape of
// every operand is known, comparisons of statically numeric operands and all arithmetic pass
// (number, class) pairs. Messages, positions, evaluation order, offers to the interceptor and
// condition reports are those of the tree walk (the shared helpers make them); statements and
// expressions without a compiled form (ΓΡΑΨΕ, ΔΙΑΒΑΣΕ, …) are handed to the tree walk.

struct Interpreter::Expression {
    // The compiled form of one expression node. `eval` makes a Value; `number` and `test` go
    // through it by default, and subclasses override them when the answer can be had without
    // making one. `num` reads the class right after `number` returns, so nothing may set
    // `numClass_` in between.
    explicit Expression(AST* n) : node(n) {}
    virtual ~Expression() = default;
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;
    virtual Value eval(Interpreter& in) const = 0;
    // The number: the double comes back as the result, its class in `in.numClass_` (a returned
    // pair would travel through memory in WebAssembly; a double comes back in a register).
    virtual double number(Interpreter& in) const { return in.deliver(toNum(eval(in))); }
    KUV_ALWAYS_INLINE Num num(Interpreter& in) const {
        const double value = number(in);
        return {value, in.numClass_};
    }
    virtual bool test(Interpreter& in) const { return in.isTrue(eval(in)); }
    AST* node;
};

// The compiled form of one statement. `inlined` tells `Compiled::run` which concrete type it is,
// so the cast there must agree with the constructor that set it.
struct Interpreter::Statement {
    // The simple statements that a block runs in place rather than through `exec` in
    // WebAssembly, where a virtual call costs far more than the statement itself.
    enum class Inline : uint8_t { No, StepLocal, StepGlobal, NumberLocal, NumberGlobal, VariableLocal, VariableGlobal,
                                  AccumulateLocal, AccumulateGlobal, Element, If, Result };
    explicit Statement(AST* n, Inline i = Inline::No) : node(n), inlined(i) {}
    virtual ~Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    virtual void exec(Interpreter& in) const = 0;
    AST* node;
    Inline inlined;

protected:
    // The statement's visit offer, as `visit` makes it.
    KUV_ALWAYS_INLINE void offer(Interpreter& in) const {
        if (in.intercepting_ && *in.armed_) [[unlikely]] in.offer(node);
    }
};


// Compiles statement lists into blocks and owns every compiled expression, fused operation,
// statement and block. The raw pointers among them therefore stay valid as long as this object
// lives.
class Interpreter::Compiled {
public:
    explicit Compiled(Interpreter& in) : in_(in) {}

    // Dispatches on `inlined` and calls the concrete `run` without a virtual call. A single-branch
    // If runs in place; other statements run through their virtual `exec`.
    static void run(Interpreter& in, const Block& block) {
        for (const Statement* s : block) {
            switch (s->inlined) {
                case Statement::Inline::StepLocal: static_cast<const Step<false>*>(s)->run(in); break;
                case Statement::Inline::StepGlobal: static_cast<const Step<true>*>(s)->run(in); break;
                case Statement::Inline::NumberLocal: static_cast<const AssignNumber<false>*>(s)->run(in); break;
                case Statement::Inline::NumberGlobal: static_cast<const AssignNumber<true>*>(s)->run(in); break;
                case Statement::Inline::VariableLocal: static_cast<const AssignVariable<false>*>(s)->run(in); break;
                case Statement::Inline::VariableGlobal: static_cast<const AssignVariable<true>*>(s)->run(in); break;
                case Statement::Inline::AccumulateLocal: static_cast<const Accumulate<false>*>(s)->run(in); break;
                case Statement::Inline::AccumulateGlobal: static_cast<const Accumulate<true>*>(s)->run(in); break;
                case Statement::Inline::Element: static_cast<const AssignElement*>(s)->run(in); break;
                case Statement::Inline::If: static_cast<const If*>(s)->runOneBranch(in); break;
                case Statement::Inline::Result: static_cast<const AssignResult*>(s)->run(in); break;
                default: s->exec(in);
            }
        }
    }

    // Each call makes a new block; callers keep the pointer, so a list is compiled once for each
    // place that caches it.
    const Block* block(const ASTList& statements) {
        auto compiled = std::make_unique<Block>();
        compiled->reserve(statements.size());
        for (AST* s : statements) {
            // Empty statements and constant and variable declarations do nothing, and their
            // offers never reach an interceptor that takes statements only.
            if (s->kind == ASTKind::Empty || s->kind == ASTKind::ConstantDeclaration ||
                s->kind == ASTKind::VariableDeclaration)
                continue;
            compiled->push_back(statement(s));
        }
        blocks_.push_back(std::move(compiled));
        return blocks_.back().get();
    }

private:
    // ---- Operands: a variable or a literal read in place, arithmetic on two of them computed in
    // place (Fused), anything else through its node.
    struct Fused;
    // An operand flattened at compile time; `kind` says which field holds it. That is a slot (with
    // the variable kept for the uninitialised message), a numeric constant, a fused pair, or a
    // compiled expression.
    struct Operand {
        enum class Kind : uint8_t { Local, Global, Constant, Fused, Other } kind = Kind::Other;
        size_t slot = 0;
        // A literal that is not a number is kept as its class with a NaN.
        Num constant{};
        VariableAST* variable = nullptr;
        const Expression* expression = nullptr;
        const Fused* fused = nullptr;

        KUV_ALWAYS_INLINE Num num(Interpreter& in) const {
            switch (kind) {
                case Kind::Local: return read(in, in.frame_[slot]);
                case Kind::Global: return read(in, in.globalFrame_[slot]);
                case Kind::Constant: return constant;
                case Kind::Fused: return fused->compute(in);
                default: return expression->num(in);
            }
        }
        // The same with Fused called, not inlined: for the indexes of array elements, whose
        // lookups are inlined in many places.
        KUV_ALWAYS_INLINE Num indexNum(Interpreter& in) const {
            if (kind == Kind::Fused) return fused->num(in);
            return num(in);
        }
        // A leaf's number (Local, Global or Constant only).
        KUV_ALWAYS_INLINE Num leafNum(Interpreter& in) const {
            // Fused leaves are only variables and literals, so these three cases cover them.
            switch (kind) {
                case Kind::Local: return read(in, in.frame_[slot]);
                case Kind::Global: return read(in, in.globalFrame_[slot]);
                default: return constant;
            }
        }
        // An unset slot fails with the variable's name before any conversion.
        KUV_ALWAYS_INLINE Num read(Interpreter& in, const Value& v) const {
            if (v.isNone()) [[unlikely]] in.uninitialised(variable);
            return toNum(v);
        }
    };

    // Arithmetic on two leaves (Μ MOD 2, 3 * Μ, Ι / 7): the same operations as Arithmetic and
    // WholeDivisor, without the virtual call.
    struct Fused {
        // The whole-divisor ops replace Quotient and Remainder when the divisor is a suitable
        // literal.
        enum class Op : uint8_t { Plus, Minus, Multiply, Divide, Quotient, Remainder, WholeQuotient, WholeRemainder };
        Op op;
        Operand left, right;  // leaves
        AST* node;
        // Only the whole-divisor ops read `by`; the others keep the default of one.
        ConstantDivisor by{1};  // WholeQuotient, WholeRemainder: the literal divisor
        Num num(Interpreter& in) const { return compute(in); }
        KUV_ALWAYS_INLINE Num compute(Interpreter& in) const {
            const Num l = left.leafNum(in);
            const Num r = right.leafNum(in);
            switch (op) {
                case Op::Plus: return PlusOp::apply(node, l, r);
                case Op::Minus: return MinusOp::apply(node, l, r);
                case Op::Multiply: return MultiplyOp::apply(node, l, r);
                case Op::Divide: return DivideOp::apply(node, l, r);
                case Op::Quotient: return IntegerDivideOp::apply(node, l, r);
                case Op::Remainder: return ModOp::apply(node, l, r);
                case Op::WholeQuotient: return divideByWhole<false>(node, by, l, r);
                case Op::WholeRemainder: return divideByWhole<true>(node, by, l, r);
            }
            return l;  // not reached
        }
    };

    // ---- An array element: the array's slot and the compiled indexes.
    struct Place {
        // What finding one element needs, fixed at compile time: the array's slot, the index
        // operands and the declared sizes. The first two indexes, each with an optional ± literal
        // offset, are kept apart for the common one- and two-index cases. `indexes` holds every
        // index as written and is used when there are more than two.
        ArrayAccessAST* node = nullptr;
        bool global = false;
        size_t slot = 0;
        size_t count = 0;               // indexes written
        Operand first, second;          // the first two indexes, kept in the place itself
        // -1 means `declaredSize` must evaluate the size at run time.
        double firstSize = -1, secondSize = -1;
        // An index written as a variable plus or minus a numeric literal (Κ - 1, Ι + 1) is
        // computed here, without a call.
        struct Offset {
            bool active = false;
            bool subtract = false;
            Num constant{};
            AST* node = nullptr;  // the + or − node
            // The sum is taken directly and then given the left operand's class; a left operand
            // that is not a number goes to the checked operation. Example: Κ - 1 with Κ the
            // integer 5 gives the integer 4.
            KUV_ALWAYS_INLINE Num apply(Num l) const {
                if (!active) return l;
                if (isNumberClass(l.type)) [[likely]]
                    return arithmetic::ofLeftClass(l.type, subtract ? l.value - constant.value
                                                                    : l.value + constant.value);
                return subtract ? MinusOp::apply(node, l, constant) : PlusOp::apply(node, l, constant);
            }
        } firstOffset, secondOffset;
        std::vector<Operand> indexes;   // all indexes
        std::vector<double> sizes;      // the declared sizes; -1 where declaredSize must evaluate one

        // Sizes `keys` to the index count, then fills it.
        ArrayObject& locate(Interpreter& in, IndexKeys& keys) const {
            keys.resize(count);
            return locate(in, &keys[0]);
        }
        [[noreturn, gnu::noinline]] static void notAnArray(const Value& v) {
            // An unset slot and a value of another kind get different internal messages.
            if (v.isNone()) throw KUVError(u"Program error: Array accessed without being initialized");
            throw KUVError(u"Program error: Expected array access variable to be array");
        }
        // `keys` has room for one key per index.
        KUV_ALWAYS_INLINE ArrayObject& locate(Interpreter& in, int64_t* keys) const {
            // The array is read from its slot each time, since the frame may differ between calls.
            // A dimension count other than the number of indexes goes to `checkIndexCount`, which
            // fails with its message.
            const Value& v = (global ? in.globalFrame_ : in.frame_)[slot];
            if (!v.isArray()) [[unlikely]] notAnArray(v);
            ArrayObject& array = v.array();
            if (array.dimensions() != count) [[unlikely]] in.checkIndexCount(node, *array.arrayType());
            // Every index is evaluated before the first is checked.
            if (count == 1) {
                keys[0] = key(in, 0, firstOffset.apply(first.indexNum(in)), firstSize);
            } else if (count == 2) {
                const Num i0 = firstOffset.apply(first.indexNum(in));
                const Num i1 = secondOffset.apply(second.indexNum(in));
                keys[0] = key(in, 0, i0, firstSize);
                keys[1] = key(in, 1, i1, secondSize);
            } else {
                InlineArray<Num, 4> values(count);
                for (size_t i = 0; i < count; ++i) values[i] = indexes[i].indexNum(in);
                for (size_t i = 0; i < count; ++i) keys[i] = key(in, i, values[i], sizes[i]);
            }
            return array;
        }
        // A number from 1 up to the declared size takes the fast path. Anything else goes to the
        // full check, which either gives the key or fails; so does a size of -1, which
        // `declaredSize` then evaluates.
        KUV_ALWAYS_INLINE int64_t key(Interpreter& in, size_t i, Num index, double size) const {
            if (isNumberClass(index.type) && index.value >= 1 && index.value <= size) [[likely]]
                return arrayCellKey(index.value);
            return checkedKey(in, i, index);
        }
        // The full checks and their messages.
        [[gnu::noinline]] int64_t checkedKey(Interpreter& in, size_t i, Num index) const {
            return in.checkedIndex(node, i, index);
        }
        // Up to this many indexes the keys live on the stack.
        static constexpr size_t kInlineKeys = 4;
        [[noreturn, gnu::noinline]] void uninitialisedElement(Interpreter& in) const {
            in.fail(*node, u"Προσπάθησα να χρησιμοποιήσω το στοιχείο του πίνακα '" + node->array->name +
                               u"' χωρίς πρώτα αυτό να έχει αρχικοποιηθεί");
        }
        KUV_ALWAYS_INLINE const Value* cell(Interpreter& in) const {
            const Value* cell;
            // Up to four keys use a stack array; more use the growable key list.
            if (count <= kInlineKeys) [[likely]] {
                int64_t keys[kInlineKeys];
                cell = locate(in, keys).getValue({keys, count});
            } else {
                IndexKeys keys;
                cell = locate(in, keys).getValue(keys.span());
            }
            if (!cell) [[unlikely]] uninitialisedElement(in);
            return cell;
        }
    };

    // ---- Expressions
    struct Constant final : Expression {
        // A literal, returned or converted without any lookup.
        Value value;
        Constant(AST* n, Value v) : Expression(n), value(std::move(v)) {}
        Value eval(Interpreter&) const override { return value; }
        double number(Interpreter& in) const override { return in.deliver(toNum(value)); }
        bool test(Interpreter& in) const override { return in.isTrue(value); }
    };
    template <bool Global>
    struct Variable final : Expression {
        // A variable read from its slot, local or global as fixed at compile time, failing when
        // the slot is unset.
        size_t slot;
        Variable(VariableAST* n, size_t s) : Expression(n), slot(s) {}
        KUV_ALWAYS_INLINE const Value& ref(Interpreter& in) const {
            const Value& v = (Global ? in.globalFrame_ : in.frame_)[slot];
            if (v.isNone()) [[unlikely]] in.uninitialised(static_cast<VariableAST*>(node));
            return v;
        }
        Value eval(Interpreter& in) const override { return ref(in); }
        double number(Interpreter& in) const override { return in.deliver(toNum(ref(in))); }
        bool test(Interpreter& in) const override { return in.isTrue(ref(in)); }
    };
    struct Element final : Expression {
        Place place;
        Element(AST* n, Place p) : Expression(n), place(std::move(p)) {}
        // The element's value, with its initialisation checked.
        Value eval(Interpreter& in) const override { return *place.cell(in); }
        double number(Interpreter& in) const override { return in.deliver(toNum(*place.cell(in))); }
    };
    template <class Op>
    struct Arithmetic final : Expression {
        // The left operand completely, then the right one, then the shared operation.
        Operand left, right;
        Arithmetic(AST* n, Operand l, Operand r) : Expression(n), left(l), right(r) {}
        KUV_ALWAYS_INLINE Num compute(Interpreter& in) const {
            const Num l = left.num(in);
            const Num r = right.num(in);
            return Op::apply(node, l, r);
        }
        double number(Interpreter& in) const override { return in.deliver(compute(in)); }
        Value eval(Interpreter& in) const override { return toValue(compute(in)); }
    };
    // DIV and MOD by a whole-number literal other than zero: the divisor needs no checks.
    template <bool Remainder>
    struct WholeDivisor final : Expression {
        // DIV or MOD by a literal divisor. `by` is built from the literal once, and `divisor`
        // keeps the literal as a pair for the fallback path.
        Operand left;
        Num divisor;
        ConstantDivisor by;
        WholeDivisor(AST* n, Operand l, Num d)
            : Expression(n), left(l), divisor(d), by(static_cast<int64_t>(d.value)) {}
        KUV_ALWAYS_INLINE Num compute(Interpreter& in) const { return divideByWhole<Remainder>(node, by, left.num(in), divisor); }
        double number(Interpreter& in) const override { return in.deliver(compute(in)); }
        Value eval(Interpreter& in) const override { return toValue(compute(in)); }
    };
    // Both operands array elements (Α[Ι, Λ] * Β[Λ, Κ]): both looked up in one function.
    template <class Op>
    struct ElementArithmetic final : Expression {
        // Both elements are looked up in one function body, the left one first.
        Place left, right;
        ElementArithmetic(AST* n, Place l, Place r) : Expression(n), left(std::move(l)), right(std::move(r)) {}
        KUV_ALWAYS_INLINE Num compute(Interpreter& in) const {
            const Num l = toNum(*left.cell(in));
            const Num r = toNum(*right.cell(in));
            return Op::apply(node, l, r);
        }
        double number(Interpreter& in) const override { return in.deliver(compute(in)); }
        Value eval(Interpreter& in) const override { return toValue(compute(in)); }
    };
    struct Sign final : Expression {
        Operand target;
        // True for the minus sign.
        bool minus;
        Sign(AST* n, Operand t, bool m) : Expression(n), target(t), minus(m) {}
        KUV_ALWAYS_INLINE Num compute(Interpreter& in) const {
            const Num v = target.num(in);
            return minus ? minusSign(v) : plusSign(v);
        }
        double number(Interpreter& in) const override { return in.deliver(compute(in)); }
        Value eval(Interpreter& in) const override { return toValue(compute(in)); }
    };
    // Both operands statically numbers (numeric literals, arithmetic, numeric variables and
    // elements): compared as doubles.
    template <class Op>
    struct NumberComparison final : Expression {
        Operand left, right;
        NumberComparison(AST* n, Operand l, Operand r) : Expression(n), left(l), right(r) {}
        // The operands were known to be numeric at compile time; the class test stays as a guard
        // and raises an internal error.
        bool test(Interpreter& in) const override {
            const Num l = left.num(in);
            const Num r = right.num(in);
            if (!isNumberClass(l.type) || !isNumberClass(r.type)) [[unlikely]]
                throw KUVError(u"Program error: Expected numbers to compare");
            return Op::numbers(l.value, r.value);
        }
        Value eval(Interpreter& in) const override { return test(in) ? kTrue : kFalse; }
    };
    // A numeric variable against a numeric literal (Μ > 0, κ <= 2).
    template <class Op, bool Global>
    struct VariableComparison final : Expression {
        // Compares the slot's number with the literal directly; an unset slot fails with the
        // variable's name.
        size_t slot;
        VariableAST* variable;
        double constant;
        VariableComparison(AST* n, size_t s, VariableAST* v, double c) : Expression(n), slot(s), variable(v), constant(c) {}
        bool test(Interpreter& in) const override {
            const Value& v = (Global ? in.globalFrame_ : in.frame_)[slot];
            if (v.isNone()) [[unlikely]] in.uninitialised(variable);
            if (!isNumber(v)) [[unlikely]] throw KUVError(u"Program error: Expected numbers to compare");
            return Op::numbers(v.number(), constant);
        }
        Value eval(Interpreter& in) const override { return test(in) ? kTrue : kFalse; }
    };
    // Both operands numeric array elements (Α[Κ - 1] > Α[Κ]): both looked up in one function.
    template <class Op>
    struct ElementComparison final : Expression {
        Place left, right;
        ElementComparison(AST* n, Place l, Place r) : Expression(n), left(std::move(l)), right(std::move(r)) {}
        bool test(Interpreter& in) const override {
            const Num l = toNum(*left.cell(in));
            const Num r = toNum(*right.cell(in));
            if (!isNumberClass(l.type) || !isNumberClass(r.type)) [[unlikely]]
                throw KUVError(u"Program error: Expected numbers to compare");
            return Op::numbers(l.value, r.value);
        }
        Value eval(Interpreter& in) const override { return test(in) ? kTrue : kFalse; }
    };
    template <class Op>
    struct ValueComparison final : Expression {
        const Expression* left;
        const Expression* right;
        ValueComparison(AST* n, const Expression* l, const Expression* r) : Expression(n), left(l), right(r) {}
        // Both sides become values, left first. Two numbers compare as doubles; anything else is
        // compared by the left value's method.
        bool test(Interpreter& in) const override {
            const Value l = left->eval(in);
            const Value r = right->eval(in);
            if (isNumber(l) && isNumber(r)) return Op::numbers(l.number(), r.number());
            return Op::values(l, r);
        }
        Value eval(Interpreter& in) const override { return test(in) ? kTrue : kFalse; }
    };
    struct Logic final : Expression {
        enum class Kind : uint8_t { And, Or, Not } kind;
        const Expression* left;
        const Expression* right;  // null for Not
        Logic(AST* n, Kind k, const Expression* l, const Expression* r) : Expression(n), kind(k), left(l), right(r) {}
        // No short circuit: both sides are tested, left first, as in the tree walk.
        bool test(Interpreter& in) const override {
            const bool l = left->test(in);
            if (kind == Kind::Not) return !l;
            const bool r = right->test(in);
            return kind == Kind::And ? l && r : l || r;
        }
        Value eval(Interpreter& in) const override { return test(in) ? kTrue : kFalse; }
    };
    struct Call final : Expression {
        // `number` is set for arithmetic arguments, and for the only argument of a one-argument
        // call, since a built-in of one number may read that argument directly.
        struct Argument {
            const Expression* expression;
            bool arithmetic;  // a number whatever happens: computed through `number`
            Operand number;
        };
        std::vector<Argument> arguments;
        Call(AST* n, std::vector<Argument> a) : Expression(n), arguments(std::move(a)) {}
        Value eval(Interpreter& in) const override {
            auto* call = static_cast<FunctionCallAST*>(node);
            // Without an interceptor nothing can see the new activation before its parameters
            // are bound, so a known user function gets its arguments straight into its frame.
            if (call->runtimeTarget && !in.intercepting_) [[likely]] {
                const Callee& callee = *static_cast<const Callee*>(call->runtimeTarget);
                if (callee.declaration) return callDirect(in, call, callee);
            }
            // A resolved built-in of one number with a direct computation reads its argument as a
            // pair.
            if (const Callee* callee = realBuiltin())
                return toValue(in.callRealBuiltin(call, *callee, arguments[0].number.num(in)));
            // The general path: every argument as a value, then the callee, resolved once per call
            // site.
            const size_t n = arguments.size();
            InlineArray<Value, 4> values(n);
            for (size_t i = 0; i < n; ++i) values[i] = arguments[i].expression->eval(in);
            Callee& callee = in.calleeOf(call, call->resolvedSymbol, call->name, call->runtimeTarget);
            if (callee.declaration) return in.callUserFunction(call, callee, values.data(), n);
            return in.callBuiltin(call, callee, values.data(), n);
        }
        double number(Interpreter& in) const override {
            if (const Callee* callee = realBuiltin())
                return in.deliver(
                    in.callRealBuiltin(static_cast<FunctionCallAST*>(node), *callee, arguments[0].number.num(in)));
            return in.deliver(toNum(Call::eval(in)));
        }
        // The callee when this call, already resolved, runs a built-in of one number with a
        // direct computation.
        KUV_ALWAYS_INLINE const Callee* realBuiltin() const {
            const void* target = static_cast<FunctionCallAST*>(node)->runtimeTarget;
            if (!target || arguments.size() != 1) return nullptr;
            const auto* callee = static_cast<const Callee*>(target);
            return callee->builtin && callee->builtin->real ? callee : nullptr;
        }
        // A user function without an interceptor: the arguments in order, in the caller's
        // activation (the frame is not current yet), straight into the new frame.
        Value callDirect(Interpreter& in, FunctionCallAST* call, const Callee& callee) const {
            auto* decl = static_cast<FunctionDeclarationAST*>(callee.declaration);
            FrameGuard frame(in.frames_, callee);
            Value* slots = frame.base();
            const size_t count = arguments.size();
            const size_t bound = std::min(count, callee.parameterSlots.size());
            for (size_t i = 0; i < count; ++i) {
                const Argument& argument = arguments[i];
                if (i < bound && argument.arithmetic) {
                    storeNumber(slots[callee.parameterSlots[i]], argument.number.num(in));
                    continue;
                }
                Value value = argument.expression->eval(in);
                if (i < bound) slots[callee.parameterSlots[i]] = std::move(value);
            }
            in.enterCall(call);
            CallDepthGuard depthGuard(in.callDepth_);
            Activation activation;
            activation.scope = decl->scope;
            activation.declaration = decl;
            // The activation views the frame already filled with the arguments.
            activation.slots = {slots, frame.count()};
            {
                // No interceptor: the header and closing checkpoints and the declarations' offers
                // are no-ops here.
                ActivationGuard guard(in, &activation, call);
                // With no interceptor, compiled mode is on, so `runBody` runs the compiled body.
                in.runBody(callee, decl->statementList);
            }
            if (activation.returnValue.isNone()) [[unlikely]]
                in.fail(*call, u"Η συνάρτηση '" + call->name + u"' δεν επιστρέφει κάποια τιμή");
            return std::move(activation.returnValue);
        }
    };
    struct WalkExpression final : Expression {
        using Expression::Expression;
        // Any node without a compiled form runs through the tree walk's visit, offers included.
        Value eval(Interpreter& in) const override { return in.visit(node); }
    };

    // The condition of ΑΝ, ΟΣΟ and ΜΕΧΡΙΣ_ΟΤΟΥ: in WebAssembly a comparison of two numeric operands
    // (not two array elements) is tested in place, any other condition through its compiled
    // expression.
    struct Condition {
        // `op` is set only for a comparison of two numeric operands, and only in WebAssembly.
        // `expression` is always set and is used for `Other`.
        enum class Op : uint8_t { Other, Equals, NotEquals, Less, Greater, LessEquals, GreaterEquals } op = Op::Other;
        Operand left, right;
        const Expression* expression = nullptr;
        // The same class guard and double tests as NumberComparison, without the virtual call.
        KUV_ALWAYS_INLINE bool test(Interpreter& in) const {
            if (op == Op::Other) return expression->test(in);
            const Num l = left.num(in);
            const Num r = right.num(in);
            if (!isNumberClass(l.type) || !isNumberClass(r.type)) [[unlikely]]
                throw KUVError(u"Program error: Expected numbers to compare");
            switch (op) {
                case Op::Equals: return arithmetic::equal(l.value, r.value);
                case Op::NotEquals: return arithmetic::notEqual(l.value, r.value);
                case Op::Less: return arithmetic::less(l.value, r.value);
                case Op::Greater: return arithmetic::greater(l.value, r.value);
                case Op::LessEquals: return arithmetic::lessEqual(l.value, r.value);
                default: return arithmetic::greaterEqual(l.value, r.value);
            }
        }
    };

    // ---- Statements
    // The source of an assignment, called directly when it is an array element (Τ ← Α[Κ]).
    struct Source {
        // The dynamic_cast runs once, at construction; `element` is null for any other kind of
        // expression.
        const Expression* expression;
        const Element* element;
        explicit Source(const Expression* e) : expression(e), element(dynamic_cast<const Element*>(e)) {}
        KUV_ALWAYS_INLINE Value eval(Interpreter& in) const {
            if (element) return *element->place.cell(in);
            return expression->eval(in);
        }
    };
    template <bool Global>
    struct AssignVariable final : Statement {
        size_t slot;
        Source source;
        AssignVariable(AST* n, size_t s, const Expression* e)
            : Statement(n, Global ? Inline::VariableGlobal : Inline::VariableLocal), slot(s), source(e) {}
        void exec(Interpreter& in) const override { run(in); }
        // Offer, then the source, then the store: the frame is read only after the source has run.
        KUV_ALWAYS_INLINE void run(Interpreter& in) const {
            offer(in);
            Value value = source.eval(in);
            (Global ? in.globalFrame_ : in.frame_)[slot] = std::move(value);
        }
    };
    template <bool Global>
    struct AssignNumber final : Statement {  // the source is arithmetic
        size_t slot;
        Operand source;
        AssignNumber(AST* n, size_t s, Operand o)
            : Statement(n, Global ? Inline::NumberGlobal : Inline::NumberLocal), slot(s), source(o) {}
        void exec(Interpreter& in) const override { run(in); }
        // The arithmetic source is computed as a pair and stored as a fresh value.
        KUV_ALWAYS_INLINE void run(Interpreter& in) const {
            offer(in);
            const Num value = source.num(in);
            (Global ? in.globalFrame_ : in.frame_)[slot] = toValue(value);
        }
    };
    // Χ ← Χ + c and Χ ← Χ − c with a numeric literal c: the counters of every program, done in
    // the variable's slot.
    template <bool Global>
    struct Step final : Statement {
        size_t slot;
        VariableAST* variable;  // the variable as read on the right
        AST* operation;         // the + or − node
        Num constant;
        bool subtract;
        Step(AST* n, size_t s, VariableAST* v, AST* o, Num c, bool sub)
            : Statement(n, Global ? Inline::StepGlobal : Inline::StepLocal),
              slot(s), variable(v), operation(o), constant(c), subtract(sub) {}
        void exec(Interpreter& in) const override { run(in); }
        // Works on the slot in place. Example: Χ ← Χ + 1 with Χ the integer 4 stores the integer 5
        // over it. A value that is not a number takes the checked operation, whose error is raised
        // at the + or − node.
        KUV_ALWAYS_INLINE void run(Interpreter& in) const {
            offer(in);
            Value& value = (Global ? in.globalFrame_ : in.frame_)[slot];
            if (value.isNone()) [[unlikely]] in.uninitialised(variable);
            const Num l = toNum(value);
            if (isNumberClass(l.type)) [[likely]] {
                // add or subtract, the sum chosen before the one class rule
                const double sum = subtract ? l.value - constant.value : l.value + constant.value;
                storeNumber(value, arithmetic::ofLeftClass(l.type, sum));
                return;
            }
            const Num result = subtract ? MinusOp::apply(operation, l, constant) : PlusOp::apply(operation, l, constant);
            value = toValue(result);
        }
    };
    // Χ ← Χ + e and Χ ← Χ − e for any other e: the sums of every program, done in the variable's
    // slot (Χ is read first, then e is evaluated, as the tree walk does).
    template <bool Global>
    struct Accumulate final : Statement {
        size_t slot;
        VariableAST* variable;  // the variable as read on the right
        AST* operation;         // the + or − node
        Operand right;
        bool subtract;
        Accumulate(AST* n, size_t s, VariableAST* v, AST* o, Operand r, bool sub)
            : Statement(n, Global ? Inline::AccumulateGlobal : Inline::AccumulateLocal),
              slot(s), variable(v), operation(o), right(r), subtract(sub) {}
        void exec(Interpreter& in) const override { run(in); }
        KUV_ALWAYS_INLINE void run(Interpreter& in) const {
            offer(in);
            Value& value = (Global ? in.globalFrame_ : in.frame_)[slot];  // frames never move
            if (value.isNone()) [[unlikely]] in.uninitialised(variable);
            const Num l = toNum(value);  // the left operand, read before the right one runs
            const Num r = right.num(in);
            if (isNumberClass(l.type) && isNumberClass(r.type)) [[likely]] {
                const double sum = subtract ? l.value - r.value : l.value + r.value;
                storeNumber(value, arithmetic::ofLeftClass(l.type, sum));
                return;
            }
            const Num result = subtract ? MinusOp::apply(operation, l, r) : PlusOp::apply(operation, l, r);
            value = toValue(result);
        }
    };
    struct AssignResult final : Statement {
        const Expression* source;
        bool arithmetic;  // the source is arithmetic: a number
        AssignResult(AST* n, const Expression* e, bool a) : Statement(n, Inline::Result), source(e), arithmetic(a) {}
        void exec(Interpreter& in) const override { run(in); }
        // An arithmetic result is written as a pair, in place, into the running activation's
        // result.
        KUV_ALWAYS_INLINE void run(Interpreter& in) const {
            offer(in);
            // Φ ← … inside Φ sets the running call's result.
            if (arithmetic) {
                const Num value = source->num(in);
                storeNumber(in.current_->returnValue, value);
            } else {
                Value value = source->eval(in);
                in.current_->returnValue = std::move(value);
            }
        }
    };
    struct AssignElement final : Statement {
        Place place;
        Source source;
        AssignElement(AST* n, Place p, const Expression* e) : Statement(n, Inline::Element), place(std::move(p)), source(e) {}
        void exec(Interpreter& in) const override { run(in); }
        KUV_ALWAYS_INLINE void run(Interpreter& in) const {
            offer(in);
            Value value = source.eval(in);  // the right side first, then the indexes
            if (place.count <= Place::kInlineKeys) [[likely]] {
                int64_t keys[Place::kInlineKeys];
                place.locate(in, keys).changeValue({keys, place.count}, std::move(value));
            } else {
                IndexKeys keys;
                place.locate(in, keys).changeValue(keys.span(), std::move(value));
            }
        }
    };
    // A whole chain of branches: one entry per branch with its compiled condition and block, plus
    // the final else block when there is one.
    struct If final : Statement {
        struct Branch {
            IfAST* node;
            Condition condition;
            const Block* statements;
        };
        std::vector<Branch> branches;
        const Block* otherwise = nullptr;
        explicit If(AST* n) : Statement(n) {}
        // ΑΝ … [ΑΛΛΙΩΣ …] ΤΕΛΟΣ_ΑΝ, run in place by blocks (Inline::If is set for it alone).
        KUV_ALWAYS_INLINE void runOneBranch(Interpreter& in) const {
            // Tests the first and only branch; with a single branch there are no later branches to
            // offer.
            offer(in);
            const Branch& branch = branches[0];
            const bool holds = branch.condition.test(in);
            in.reportCondition(branch.node, holds);
            if (holds)
                in.runBlock(*branch.statements);
            else if (otherwise)
                in.runBlock(*otherwise);
            in.debugClosing(node, static_cast<IfAST*>(node)->closingLine);
        }
        // Several branches take the same steps as `execIf`, including the offer of each later
        // branch as it is reached.
        void exec(Interpreter& in) const override {
            if (branches.size() == 1) return runOneBranch(in);
            offer(in);
            for (size_t i = 0;; ++i) {
                const Branch& branch = branches[i];
                const bool holds = branch.condition.test(in);
                in.reportCondition(branch.node, holds);
                if (holds) {
                    in.runBlock(*branch.statements);
                    break;
                }
                if (i + 1 < branches.size()) {
                    // The next branch's own visit: a pause offer at its line.
                    if (in.intercepting_ && *in.armed_)
                        in.options_.interceptor(branches[i + 1].node, in.current_, in.debugDepth_, std::nullopt);
                    continue;
                }
                if (otherwise) in.runBlock(*otherwise);
                break;
            }
            in.debugClosing(node, static_cast<IfAST*>(node)->closingLine);
        }
    };
    template <bool Global>
    struct For final : Statement {
        size_t slot;
        const Expression* start;
        const Expression* end;
        const Expression* step;
        const Block* body;
        For(AST* n, size_t s, const Expression* a, const Expression* b, const Expression* c, const Block* d)
            : Statement(n), slot(s), start(a), end(b), step(c), body(d) {}
        // The compiled twin of `execFor`, with the same evaluation order, zero-step check,
        // direction and tests. The counter's slot, local or global, is fixed at compile time.
        void exec(Interpreter& in) const override {
            offer(in);
            auto* loop = static_cast<ForAST*>(node);
            auto* counter = static_cast<VariableAST*>(loop->counter);
            // Start, end and step, in that order, each evaluated once.
            Value first = start->eval(in);
            Value last = end->eval(in);
            Value increment = step->eval(in);
            // The counter's slot stays where it is for the whole loop (frames never move).
            Value& value = (Global ? in.globalFrame_ : in.frame_)[slot];
            value = first;
            if (increment.isNumber() && arithmetic::isZero(increment.number()))
                in.fail(*loop->step,
                        u"Η τιμή του βήματος είναι μηδέν, επομένως η εντολή ΓΙΑ δεν πρόκειται να τερματίσει ποτέ.");
            // Only the step's sign decides the direction.
            const bool upward = increment.number() > 0;
            const bool numericEnd = isNumber(last);
            const bool numericStep = increment.isNumber();
            for (;;) {
                in.debugCheckpoint(loop);
                if (value.isNone()) [[unlikely]] in.uninitialised(counter);
                const bool test = numericEnd && isNumber(value)
                                      ? (upward ? arithmetic::lessEqual(value.number(), last.number())
                                                : arithmetic::greaterEqual(value.number(), last.number()))
                                      : (upward ? value.lessEqualsThan(last) : value.greaterEqualsThan(last));
                in.reportCondition(loop, test);
                if (!test) {
                    in.debugClosing(loop, loop->closingLine);
                    break;
                }
                in.runBlock(*body);
                in.debugClosing(loop, loop->closingLine);
                if (value.isNone()) [[unlikely]] in.uninitialised(counter);
                // An integer counter with a numeric step adds as a pair written in place; anything
                // else uses the value addition.
                if (value.type() == KUVInteger::type() && numericStep)
                    storeNumber(value, arithmetic::add({value.number(), KUVInteger::type()}, toNum(increment)));
                else
                    value = value.add(increment);
            }
        }
    };
    struct While final : Statement {
        Condition condition;
        const Block* body;
        While(AST* n, Condition c, const Block* b) : Statement(n), condition(c), body(b) {}
        // The same steps as `execWhile`, with the condition tested in place where the compiler
        // allowed it.
        void exec(Interpreter& in) const override {
            offer(in);
            auto* loop = static_cast<WhileAST*>(node);
            for (;;) {
                in.debugCheckpoint(loop);
                const bool holds = condition.test(in);
                in.reportCondition(loop, holds);
                if (!holds) {
                    in.debugClosing(loop, loop->closingLine);
                    break;
                }
                in.runBlock(*body);
                in.debugClosing(loop, loop->closingLine);
            }
        }
    };
    struct Repeat final : Statement {
        Condition condition;
        bool truthValued;  // a comparison or ΚΑΙ / Η / ΟΧΙ: its test is the whole answer
        const Block* body;
        Repeat(AST* n, Condition c, bool t, const Block* b) : Statement(n), condition(c), truthValued(t), body(b) {}
        // A `truthValued` condition gives its answer through `test`. Any other expression is
        // evaluated and ends the loop unless it is a Boolean false, as in `visitRepeat`.
        void exec(Interpreter& in) const override {
            offer(in);
            auto* loop = static_cast<RepeatAST*>(node);
            in.debugCheckpoint(loop);
            const int conditionLine = loop->condition->start.linePosition;
            for (;;) {
                in.runBlock(*body);
                in.debugCheckpoint(loop, conditionLine);
                bool ends;
                if (truthValued) {
                    ends = condition.test(in);
                } else {
                    const Value value = condition.expression->eval(in);
                    ends = !(value.type() == KUVBoolean::type() && !value.boolean());
                }
                in.reportCondition(loop, ends, conditionLine);
                if (ends) break;
            }
        }
    };
    struct ProcedureCall final : Statement {
        struct Argument {
            // How an argument is passed, decided at compile time: a variable's slot, an element
            // looked up at run time, or an expression with its pair operand when it is arithmetic.
            enum class Kind : uint8_t { Expression, Variable, Element } kind = Kind::Expression;
            bool global = false;
            bool constant = false;
            bool arithmetic = false;  // an arithmetic expression: a number, computed through `number`
            size_t slot = 0;
            const Interpreter::Expression* expression = nullptr;
            Operand number;
        };
        std::vector<Argument> arguments;
        explicit ProcedureCall(AST* n) : Statement(n) {}
        // Resolves the callee on every run through `calleeOf` and the call's cache. Without an
        // interceptor the direct path runs. With one, the values and write-back targets are built
        // as in `visitProcedureCall`, and `callProcedure` does the rest.
        void exec(Interpreter& in) const override {
            offer(in);
            auto* call = static_cast<ProcedureCallAST*>(node);
            auto* symbol = call->resolvedSymbol ? call->resolvedSymbol->as<ProcedureSymbol>() : nullptr;
            if (!symbol) throw KUVError(u"Program error: Procedure " + call->name + u" has no declaration");
            Callee& callee = in.calleeOf(call, symbol, call->name, call->runtimeTarget);
            if (!callee.declaration || !callee.declaration->is<ProcedureDeclarationAST>())
                throw KUVError(u"Program error: Procedure " + call->name + u" has no declaration");
            if (!in.intercepting_) [[likely]] return direct(in, call, callee);
            const size_t n = arguments.size();
            InlineArray<Value, 4> values(n);
            InlineArray<WriteBack, 4> targets(n);
            for (size_t i = 0; i < n; ++i) {
                const Argument& a = arguments[i];
                switch (a.kind) {
                    case Argument::Kind::Variable:
                        values[i] = (a.global ? in.globalFrame_ : in.frame_)[a.slot];  // no value: nothing is bound
                        if (!a.constant) targets[i] = {WriteBack::Kind::Variable, call->args[i]};
                        break;
                    case Argument::Kind::Element:
                        values[i] = in.readElement(static_cast<ArrayAccessAST*>(call->args[i]), false);
                        targets[i] = {WriteBack::Kind::Element, call->args[i]};
                        break;
                    case Argument::Kind::Expression:
                        values[i] = a.expression->eval(in);
                        break;
                }
            }
            in.callProcedure(call, callee, values.data(), targets.data(), n);
        }
        // Without an interceptor nothing can see the new activation before its parameters are
        // bound, so the arguments go straight into its frame (in the caller's activation, in
        // order); arrays are copied once all arguments are evaluated, as the general path does.
        void direct(Interpreter& in, ProcedureCallAST* call, const Callee& callee) const {
            // `callerFrame` is read before the new frame is pushed and serves every read and write
            // of a caller-side slot. Arguments are bound in order as they are evaluated.
            auto* decl = static_cast<ProcedureDeclarationAST*>(callee.declaration);
            Value* callerFrame = in.frame_;
            FrameGuard frame(in.frames_, callee);
            Value* slots = frame.base();
            const size_t n = arguments.size();
            const size_t bound = std::min(n, callee.parameterSlots.size());
            bool arrays = false;
            for (size_t i = 0; i < n; ++i) {
                const Argument& a = arguments[i];
                Value value;
                switch (a.kind) {
                    case Argument::Kind::Variable:
                        value = (a.global ? in.globalFrame_ : callerFrame)[a.slot];  // no value: nothing is bound
                        break;
                    case Argument::Kind::Element:
                        value = in.readElement(static_cast<ArrayAccessAST*>(call->args[i]), false);
                        break;
                    case Argument::Kind::Expression:
                        if (a.arithmetic) {
                            const Num number = a.number.num(in);
                            if (i < bound) storeNumber(slots[callee.parameterSlots[i]], number);
                            continue;
                        }
                        value = a.expression->eval(in);
                        break;
                }
                // A missing value binds nothing, leaving the parameter as the new frame made it.
                if (i < bound && !value.isNone()) {
                    arrays = arrays || value.isArray();
                    slots[callee.parameterSlots[i]] = std::move(value);
                }
            }
            // Each array parameter is replaced by a deep copy, so the procedure never changes the
            // caller's array through it.
            if (arrays)
                for (size_t i = 0; i < bound; ++i) {
                    Value& parameter = slots[callee.parameterSlots[i]];
                    if (parameter.isArray()) parameter = deepCopy(parameter);
                }
            // The depth check comes after the arguments are bound; if it fails, the frame's guard
            // pops the frame.
            in.enterCall(call);
            CallDepthGuard depthGuard(in.callDepth_);
            Activation* caller = in.current_;
            Activation activation;
            activation.scope = decl->scope;
            activation.declaration = decl;
            activation.slots = {slots, frame.count()};
            // No interceptor: the header and closing checkpoints and the declarations' offers
            // are no-ops here.
            ActivationGuard guard(in, &activation, call);
            in.runBody(callee, decl->statementList);
            // Write-back, from the last parameter to the first.
            for (size_t k = bound; k-- > 0;) {
                // Later parameters come first, so when one variable is passed twice the earlier
                // parameter's value is the one left. Constants are never written back. Elements go
                // through `writeBackElement`, which evaluates their indexes again in the caller's
                // activation.
                const Argument& a = arguments[k];
                const Value& value = slots[callee.parameterSlots[k]];
                if (a.kind == Argument::Kind::Variable) {
                    if (!a.constant) (a.global ? in.globalFrame_ : callerFrame)[a.slot] = value;
                } else if (a.kind == Argument::Kind::Element) {
                    in.writeBackElement(static_cast<ArrayAccessAST*>(call->args[k]), value, caller, &activation);
                }
            }
        }
    };
    struct WalkStatement final : Statement {
        using Statement::Statement;
        void exec(Interpreter& in) const override { in.visit(node); }  // the visit makes the offer
    };

    // ---- Compilation
    template <class T, class... Args>
    T* makeExpression(Args&&... args) {
        // The compiler object keeps ownership and hands out the raw pointer.
        auto node = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = node.get();
        expressions_.push_back(std::move(node));
        return raw;
    }
    template <class T, class... Args>
    T* makeStatement(Args&&... args) {
        auto node = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = node.get();
        statements_.push_back(std::move(node));
        return raw;
    }

    static VariableSymbol* variableSymbol(KUVSymbol* symbol) { return symbol ? symbol->as<VariableSymbol>() : nullptr; }
    // Global means declared in the program's own scope.
    bool isGlobal(SymbolScope* scope) const { return scope == in_.programScope_; }

    // Ψευδογλώσσα variables whose class the first value read decides may hold text whatever
    // their declaration says, and so may every real variable or array of such an algorithm: a
    // copy of one of them is typed real by inference but holds what was read.
    bool mayHoldText(const KUVType* declared) const {
        return declared == KUVReal::type() && in_.options_.autoReadVariables && !in_.options_.autoReadVariables->empty();
    }
    static bool isNumericType(const KUVType* type) { return type == KUVInteger::type() || type == KUVReal::type(); }

    // Whether the expression's value is a number whenever it has one.
    bool isNumeric(AST* node) const {
        // Numeric for sure: literals, arithmetic, and variables or elements declared integer or
        // real. A real that `mayHoldText` flags is left out, so comparisons involving it go by
        // value.
        if (isArithmeticKind(node->kind)) return true;
        switch (node->kind) {
            case ASTKind::IntegerConstant:
            case ASTKind::RealConstant:
                return true;
            case ASTKind::Variable: {
                auto* variable = static_cast<VariableAST*>(node);
                VariableSymbol* symbol = variableSymbol(variable->resolvedSymbol);
                return symbol && isNumericType(symbol->type.get()) && !mayHoldText(symbol->type.get());
            }
            case ASTKind::ArrayAccess: {
                auto* element = static_cast<ArrayAccessAST*>(node);
                VariableSymbol* symbol = variableSymbol(element->resolvedSymbol);
                return symbol && symbol->type && symbol->type->isArrayType() &&
                       isNumericType(symbol->type->componentType) && !mayHoldText(symbol->type->componentType);
            }
            default:
                return false;
        }
    }

    // `compiled`: the node's compiled expression when there is one already.
    Operand operand(AST* node, const Expression* compiled = nullptr) {
        // Variables with a variable symbol become slots, and literals become constants. Arithmetic
        // on two leaves becomes a fused pair. Anything else becomes a compiled expression, reusing
        // `compiled` when the caller already has one, so a node is not compiled twice.
        Operand o;
        if (node->kind == ASTKind::Variable) {
            auto* variable = static_cast<VariableAST*>(node);
            if (VariableSymbol* symbol = variableSymbol(variable->resolvedSymbol)) {
                o.kind = isGlobal(variable->resolvedScope) ? Operand::Kind::Global : Operand::Kind::Local;
                o.slot = static_cast<size_t>(symbol->slot);
                o.variable = variable;
                return o;
            }
        } else if (isConstantKind(node->kind)) {
            o.kind = Operand::Kind::Constant;
            o.constant = toNum(static_cast<ConstantAST*>(node)->value);
            return o;
        }
        if (const Fused* f = fused(node)) {
            o.kind = Operand::Kind::Fused;
            o.fused = f;
            return o;
        }
        o.expression = compiled ? compiled : expression(node);
        return o;
    }

    Condition condition(AST* node) {
        Condition c;
        c.expression = expression(node);
#if !defined(__wasm__)
        // Natively a virtual call is cheap, and the comparison's own test takes fewer
        // instructions than the general one in place (recursive fibonacci: 4 % fewer).
        return c;
#endif
        using Op = Condition::Op;
        switch (node->kind) {
            case ASTKind::Equals: c.op = Op::Equals; break;
            case ASTKind::NotEquals: c.op = Op::NotEquals; break;
            case ASTKind::LessThan: c.op = Op::Less; break;
            case ASTKind::GreaterThan: c.op = Op::Greater; break;
            case ASTKind::LessEquals: c.op = Op::LessEquals; break;
            case ASTKind::GreaterEquals: c.op = Op::GreaterEquals; break;
            default: return c;
        }
        auto* b = static_cast<BinaryAST*>(node);
        // Two elements are left to ElementComparison, which looks both up in one function.
        if (!isNumeric(b->left()) || !isNumeric(b->right()) ||
            (b->left()->kind == ASTKind::ArrayAccess && b->right()->kind == ASTKind::ArrayAccess)) {
            c.op = Op::Other;
            return c;
        }
        c.left = operand(b->left());
        c.right = operand(b->right());
        return c;
    }

    static bool isLongRun(AST* node) {
        // Counts the left spine of the node's own family, logical or arithmetic; 32 operators or
        // more count as long. Example: forty additions in a row go to the tree walk, which loops
        // along them.
        constexpr int kLongRun = 32;
        const bool logical = isLogicalOperatorKind(node->kind);
        int length = 0;
        for (AST* n = node; logical ? isLogicalOperatorKind(n->kind) : isArithmeticOperatorKind(n->kind);
             n = static_cast<BinaryAST*>(n)->left())
            if (++length >= kLongRun) return true;
        return false;
    }

    // A variable read in place or a literal.
    bool isLeaf(AST* node) const {
        // A variable counts only when it has a variable symbol, since `operand` then gives it a
        // slot.
        if (node->kind == ASTKind::Variable) return variableSymbol(static_cast<VariableAST*>(node)->resolvedSymbol) != nullptr;
        return isConstantKind(node->kind);
    }
    // The divisor of DIV or MOD when it is a whole-number literal other than zero (no checks needed).
    static std::optional<Num> wholeDivisor(BinaryAST* node) {
        // An integer literal of at least 1 that is whole and within the bound, so the cast to
        // int64_t is exact.
        if (node->right()->kind != ASTKind::IntegerConstant) return std::nullopt;
        const Num d = toNum(static_cast<ConstantAST*>(node->right())->value);
        if (d.type == KUVInteger::type() && d.value >= 1 && d.value <= 9007199254740992.0 &&
            d.value == static_cast<double>(static_cast<int64_t>(d.value)))
            return d;
        return std::nullopt;
    }
    // Arithmetic on two leaves, or null.
    const Fused* fused(AST* node) {
        using Op = Fused::Op;
        // Plus, minus, times, divide, DIV and MOD on two leaves; the power and the signs never
        // fuse.
        Op op;
        switch (node->kind) {
            case ASTKind::Plus: op = Op::Plus; break;
            case ASTKind::Minus: op = Op::Minus; break;
            case ASTKind::Multiplication: op = Op::Multiply; break;
            case ASTKind::RealDivision: op = Op::Divide; break;
            case ASTKind::IntegerDivision: op = Op::Quotient; break;
            case ASTKind::Mod: op = Op::Remainder; break;
            default: return nullptr;
        }
        auto* b = static_cast<BinaryAST*>(node);
        if (!isLeaf(b->left()) || !isLeaf(b->right())) return nullptr;
        auto f = std::make_unique<Fused>(Fused{op, operand(b->left()), operand(b->right()), node});
        if (op == Op::Quotient || op == Op::Remainder) {
            // A suitable whole literal divisor upgrades DIV and MOD to the precomputed division.
            if (const auto d = wholeDivisor(b)) {
                f->op = op == Op::Quotient ? Op::WholeQuotient : Op::WholeRemainder;
                f->by = ConstantDivisor(static_cast<int64_t>(d->value));
            }
        }
        fused_.push_back(std::move(f));
        return fused_.back().get();
    }

    void indexWithOffset(AST* index, Operand& base, Place::Offset& offset) {
        // An index written as a variable plus or minus a numeric literal becomes that variable
        // with an offset; any other index is a plain operand.
        if (index->kind == ASTKind::Plus || index->kind == ASTKind::Minus) {
            auto* b = static_cast<BinaryAST*>(index);
            if (b->left()->kind == ASTKind::Variable && variableSymbol(static_cast<VariableAST*>(b->left())->resolvedSymbol) &&
                (b->right()->kind == ASTKind::IntegerConstant || b->right()->kind == ASTKind::RealConstant)) {
                base = operand(b->left());
                offset.active = true;
                offset.subtract = index->kind == ASTKind::Minus;
                offset.constant = toNum(static_cast<ConstantAST*>(b->right())->value);
                offset.node = index;
                return;
            }
        }
        base = operand(index);
    }

    std::optional<Place> place(ArrayAccessAST* node) {
        // Only for an element whose symbol is a declared array; otherwise null, and the caller
        // falls back. Sizes come from the type, with -1 for an index past the declared dimensions,
        // which the run-time count check reports.
        VariableSymbol* symbol = variableSymbol(node->resolvedSymbol);
        if (!symbol || !symbol->type || !symbol->type->isArrayType()) return std::nullopt;
        Place p;
        p.node = node;
        p.global = isGlobal(node->resolvedScope);
        p.slot = static_cast<size_t>(symbol->slot);
        for (AST* index : node->accessors) p.indexes.push_back(operand(index));
        for (size_t i = 0; i < node->accessors.size(); ++i)
            p.sizes.push_back(i < symbol->type->dimensionLength.size() ? symbol->type->dimensionLength[i] : -1);
        p.count = p.indexes.size();
        if (p.count >= 1) indexWithOffset(node->accessors[0], p.first, p.firstOffset);
        if (p.count >= 2) indexWithOffset(node->accessors[1], p.second, p.secondOffset);
        if (p.count >= 1) p.firstSize = p.sizes[0];
        if (p.count >= 2) p.secondSize = p.sizes[1];
        return p;
    }

    template <class Op>
    const Expression* elementArithmetic(BinaryAST* node) {
        // Only when both operands are elements of declared arrays.
        if (node->left()->kind != ASTKind::ArrayAccess || node->right()->kind != ASTKind::ArrayAccess) return nullptr;
        auto l = place(static_cast<ArrayAccessAST*>(node->left()));
        auto r = place(static_cast<ArrayAccessAST*>(node->right()));
        if (!l || !r) return nullptr;
        return makeExpression<ElementArithmetic<Op>>(node, std::move(*l), std::move(*r));
    }

    const Expression* expression(AST* node) {
        // A long run of operators leaning left is left to the tree walk, which loops along it;
        // compiled, it would recurse once per operator, both here and when it runs.
        if (isLongRun(node)) [[unlikely]] return makeExpression<WalkExpression>(node);
        switch (node->kind) {
            case ASTKind::IntegerConstant:
            case ASTKind::RealConstant:
            case ASTKind::StringConstant:
            case ASTKind::True:
            case ASTKind::False:
                return makeExpression<Constant>(node, static_cast<ConstantAST*>(node)->value);
            case ASTKind::Variable: {
                auto* variable = static_cast<VariableAST*>(node);
                VariableSymbol* symbol = variableSymbol(variable->resolvedSymbol);
                // A name without a variable symbol falls through to the tree walk.
                if (!symbol) break;
                const auto slot = static_cast<size_t>(symbol->slot);
                if (isGlobal(variable->resolvedScope)) return makeExpression<Variable<true>>(variable, slot);
                return makeExpression<Variable<false>>(variable, slot);
            }
            case ASTKind::ArrayAccess:
                if (auto p = place(static_cast<ArrayAccessAST*>(node))) return makeExpression<Element>(node, std::move(*p));
                break;
#define KUV_ARITHMETIC(Kind, Op)                                                                  \
    case ASTKind::Kind:                                                                           \
        if (auto e = elementArithmetic<Op>(static_cast<BinaryAST*>(node))) return e;              \
        return makeExpression<Arithmetic<Op>>(node, operand(static_cast<BinaryAST*>(node)->left()), operand(static_cast<BinaryAST*>(node)->right()));
                KUV_ARITHMETIC(Plus, PlusOp)
                KUV_ARITHMETIC(Minus, MinusOp)
                KUV_ARITHMETIC(Multiplication, MultiplyOp)
                KUV_ARITHMETIC(RealDivision, DivideOp)
            case ASTKind::IntegerDivision:
            case ASTKind::Mod: {
                auto* b = static_cast<BinaryAST*>(node);
                const Operand left = operand(b->left());
                const Operand right = operand(b->right());
                const bool remainder = node->kind == ASTKind::Mod;
                // A whole literal divisor needs no checks on itself; any other divisor uses the
                // general operation with its zero check.
                if (const auto d = wholeDivisor(b)) {
                    if (remainder) return makeExpression<WholeDivisor<true>>(node, left, *d);
                    return makeExpression<WholeDivisor<false>>(node, left, *d);
                }
                if (remainder) return makeExpression<Arithmetic<ModOp>>(node, left, right);
                return makeExpression<Arithmetic<IntegerDivideOp>>(node, left, right);
            }
                KUV_ARITHMETIC(Exponentiation, PowerOp)
#undef KUV_ARITHMETIC
            case ASTKind::UnaryPlus:
            case ASTKind::UnaryMinus:
                return makeExpression<Sign>(node, operand(static_cast<UnaryAST*>(node)->target),
                                            node->kind == ASTKind::UnaryMinus);
// Numeric operands get one of three shapes: a variable against a literal, two elements, or any two
// operands as pairs. Anything else is compared by value.
#define KUV_COMPARE(NodeKind, Op)                                                                     \
    case ASTKind::NodeKind: {                                                                         \
        auto* b = static_cast<BinaryAST*>(node);                                                  \
        if (isNumeric(b->left()) && isNumeric(b->right())) {                                      \
            if (b->left()->kind == ASTKind::Variable && (b->right()->kind == ASTKind::IntegerConstant ||  \
                                                         b->right()->kind == ASTKind::RealConstant)) {    \
                const Operand l = operand(b->left());                                             \
                const double c = static_cast<ConstantAST*>(b->right())->value.number();           \
                if (l.kind == Operand::Kind::Global)                                              \
                    return makeExpression<VariableComparison<Op, true>>(node, l.slot, l.variable, c); \
                return makeExpression<VariableComparison<Op, false>>(node, l.slot, l.variable, c); \
            }                                                                                     \
            if (b->left()->kind == ASTKind::ArrayAccess && b->right()->kind == ASTKind::ArrayAccess) { \
                auto l = place(static_cast<ArrayAccessAST*>(b->left()));                          \
                auto r = place(static_cast<ArrayAccessAST*>(b->right()));                         \
                if (l && r) return makeExpression<ElementComparison<Op>>(node, std::move(*l), std::move(*r)); \
            }                                                                                     \
            return makeExpression<NumberComparison<Op>>(node, operand(b->left()), operand(b->right())); \
        }                                                                                         \
        return makeExpression<ValueComparison<Op>>(node, expression(b->left()), expression(b->right())); \
    }
                KUV_COMPARE(Equals, EqualsOp)
                KUV_COMPARE(NotEquals, NotEqualsOp)
                KUV_COMPARE(LessThan, LessThanOp)
                KUV_COMPARE(GreaterThan, GreaterThanOp)
                KUV_COMPARE(LessEquals, LessEqualsOp)
                KUV_COMPARE(GreaterEquals, GreaterEqualsOp)
#undef KUV_COMPARE
            case ASTKind::And:
            case ASTKind::Or: {
                auto* b = static_cast<BinaryAST*>(node);
                return makeExpression<Logic>(node, node->kind == ASTKind::And ? Logic::Kind::And : Logic::Kind::Or,
                                             expression(b->left()), expression(b->right()));
            }
            case ASTKind::Not:
                return makeExpression<Logic>(node, Logic::Kind::Not, expression(static_cast<NotAST*>(node)->target), nullptr);
            case ASTKind::FunctionCall: {
                // Every argument is compiled as an expression. Arithmetic arguments, and the only
                // argument of a one-argument call, are also compiled as operands.
                const ASTList& args = static_cast<FunctionCallAST*>(node)->args;
                std::vector<Call::Argument> arguments;
                for (AST* a : args) {
                    const Expression* compiled = expression(a);
                    // The one argument of a built-in with a direct computation is read as an
                    // operand too, whatever it is.
                    const bool arithmetic = isArithmeticKind(a->kind);
                    Operand number;
                    if (arithmetic || args.size() == 1) number = operand(a, compiled);
                    arguments.push_back({compiled, arithmetic, number});
                }
                return makeExpression<Call>(node, std::move(arguments));
            }
            default:
                break;
        }
        return makeExpression<WalkExpression>(node);
    }

    // Conditions whose `test` is their whole answer; for anything else `Repeat` must look at the
    // value's class.
    static bool isTruthValued(ASTKind k) {
        switch (k) {
            case ASTKind::Equals:
            case ASTKind::NotEquals:
            case ASTKind::LessThan:
            case ASTKind::GreaterThan:
            case ASTKind::LessEquals:
            case ASTKind::GreaterEquals:
            case ASTKind::And:
            case ASTKind::Or:
            case ASTKind::Not:
            case ASTKind::True:
            case ASTKind::False:
                return true;
            default:
                return false;
        }
    }

    // Picks the most specific compiled statement; anything without a compiled form becomes a
    // WalkStatement.
    const Statement* statement(AST* node) {
        switch (node->kind) {
            case ASTKind::Assignment: {
                auto* assignment = static_cast<AssignmentAST*>(node);
                AST* target = assignment->left();
                AST* source = assignment->right();
                if (target->kind == ASTKind::Variable) {
                    auto* variable = static_cast<VariableAST*>(target);
                    if (variable->resolvedSymbol && variable->resolvedSymbol->is<FunctionSymbol>())
                        return makeStatement<AssignResult>(node, expression(source), isArithmeticKind(source->kind));
                    VariableSymbol* symbol = variableSymbol(variable->resolvedSymbol);
                    if (!symbol) break;
                    const auto slot = static_cast<size_t>(symbol->slot);
                    const bool global = isGlobal(variable->resolvedScope);
                    // The Χ ← Χ ± … shapes apply only when the left operand is the same symbol, in
                    // the same scope, as the target.
                    if (source->kind == ASTKind::Plus || source->kind == ASTKind::Minus) {
                        auto* b = static_cast<BinaryAST*>(source);
                        auto* read = b->left()->as<VariableAST>();
                        if (read && read->resolvedSymbol == variable->resolvedSymbol &&
                            read->resolvedScope == variable->resolvedScope) {
                            const bool sub = source->kind == ASTKind::Minus;
                            // A numeric literal on the right gives Step; any other right side
                            // gives Accumulate.
                            if (b->right()->kind == ASTKind::IntegerConstant || b->right()->kind == ASTKind::RealConstant) {
                                const Num c = toNum(static_cast<ConstantAST*>(b->right())->value);
                                if (global) return makeStatement<Step<true>>(node, slot, read, source, c, sub);
                                return makeStatement<Step<false>>(node, slot, read, source, c, sub);
                            }
                            const Operand right = operand(b->right());
                            if (global) return makeStatement<Accumulate<true>>(node, slot, read, source, right, sub);
                            return makeStatement<Accumulate<false>>(node, slot, read, source, right, sub);
                        }
                    }
                    // Other arithmetic sources become AssignNumber, with the whole source as one
                    // operand.
                    if (isArithmeticKind(source->kind)) {
                        const Operand o = operand(source);
                        if (global) return makeStatement<AssignNumber<true>>(node, slot, o);
                        return makeStatement<AssignNumber<false>>(node, slot, o);
                    }
                    const Expression* e = expression(source);
                    if (global) return makeStatement<AssignVariable<true>>(node, slot, e);
                    return makeStatement<AssignVariable<false>>(node, slot, e);
                }
                if (target->kind == ASTKind::ArrayAccess) {
                    auto p = place(static_cast<ArrayAccessAST*>(target));
                    if (!p) break;
                    return makeStatement<AssignElement>(node, std::move(*p), expression(source));
                }
                break;
            }
            case ASTKind::If: {
                auto* compiled = makeStatement<If>(node);
                IfAST* last = nullptr;
                // Each branch of the chain is compiled, then the last branch's else part.
                for (IfAST* branch = static_cast<IfAST*>(node); branch; branch = branch->next) {
                    compiled->branches.push_back({branch, condition(branch->condition), block(branch->statementList)});
                    last = branch;
                }
                if (last->hasElse()) compiled->otherwise = block(last->elseStatements);
                // A single branch lets blocks run the statement in place.
                if (compiled->branches.size() == 1) compiled->inlined = Statement::Inline::If;
                return compiled;
            }
            case ASTKind::For: {
                auto* loop = static_cast<ForAST*>(node);
                auto* counter = loop->counter->as<VariableAST>();
                VariableSymbol* symbol = counter ? variableSymbol(counter->resolvedSymbol) : nullptr;
                if (!symbol) break;
                const auto slot = static_cast<size_t>(symbol->slot);
                const Expression* start = expression(loop->startValue);
                const Expression* end = expression(loop->endValue);
                const Expression* step = expression(loop->step);
                const Block* body = block(loop->statementList);
                if (isGlobal(counter->resolvedScope)) return makeStatement<For<true>>(node, slot, start, end, step, body);
                return makeStatement<For<false>>(node, slot, start, end, step, body);
            }
            case ASTKind::While: {
                auto* loop = static_cast<WhileAST*>(node);
                return makeStatement<While>(node, condition(loop->condition), block(loop->statementList));
            }
            case ASTKind::Repeat: {
                auto* loop = static_cast<RepeatAST*>(node);
                return makeStatement<Repeat>(node, condition(loop->condition), isTruthValued(loop->condition->kind),
                                             block(loop->statementList));
            }
            case ASTKind::ProcedureCall: {
                auto* call = static_cast<ProcedureCallAST*>(node);
                auto* compiled = makeStatement<ProcedureCall>(node);
                // Variables with a variable symbol are passed by slot and elements by their node.
                // Everything else is passed as a compiled expression, with its pair operand when
                // it is arithmetic.
                for (AST* arg : call->args) {
                    ProcedureCall::Argument a;
                    if (auto* variable = arg->as<VariableAST>(); variable && variableSymbol(variable->resolvedSymbol)) {
                        VariableSymbol* symbol = variableSymbol(variable->resolvedSymbol);
                        a.kind = ProcedureCall::Argument::Kind::Variable;
                        a.global = isGlobal(variable->resolvedScope);
                        a.slot = static_cast<size_t>(symbol->slot);
                        a.constant = symbol->isConstant;
                    } else if (arg->kind == ASTKind::ArrayAccess) {
                        a.kind = ProcedureCall::Argument::Kind::Element;
                    } else {
                        a.expression = expression(arg);
                        a.arithmetic = isArithmeticKind(arg->kind);
                        if (a.arithmetic) a.number = operand(arg, a.expression);
                    }
                    compiled->arguments.push_back(a);
                }
                return compiled;
            }
            default:
                break;
        }
        return makeStatement<WalkStatement>(node);
    }

    // Gives access to the interpreter's options and program scope while compiling.
    Interpreter& in_;
    std::vector<std::unique_ptr<Expression>> expressions_;
    std::vector<std::unique_ptr<Fused>> fused_;
    std::vector<std::unique_ptr<Statement>> statements_;
    std::vector<std::unique_ptr<Block>> blocks_;
};

Interpreter::~Interpreter() = default;

void Interpreter::runBlock(const Block& block) {
#if defined(__wasm__) && defined(KUV_INTERPRETER_SECOND_COPY)
    Compiled::run(*this, block);
#else
    // Natively a virtual call is cheap, and the dispatch's larger frame slows deep recursion. The
    // WebAssembly copy that can be suspended (debugging) keeps the plain loop too: there the
    // dispatch's frame, with the suspension's own locals, is large enough that a recursion
    // 4,000 calls deep overflowed the worker's stack before the depth check could report it.
    for (const Statement* statement : block) statement->exec(*this);
#endif
}

// The compiler object is made on first use and keeps every block it makes.
const Interpreter::Block* Interpreter::compileBlock(const ASTList& statements) {
    if (!compiled_) compiled_ = std::make_unique<Compiled>(*this);
    return compiled_->block(statements);
}

void Interpreter::runBody(const Callee& callee, const ASTList& statements) {
    // The tree walk runs the statements directly. In compiled mode the body is compiled on the
    // first call and kept in the callee, which is why `body` can be set through a const callee.
    if (!compiledMode_) return runStatements(statements);
    if (!callee.body) callee.body = compileBlock(statements);
    runBlock(*callee.body);
}

Interpreter::Num Interpreter::callBuiltinOfNumber(FunctionCallAST* node, const Callee& callee, Num argument) {
    Value value = toValue(argument);  // the general call reports what the direct one cannot
    return toNum(callBuiltin(node, callee, &value, 1));
}

// The arguments are moved out of `args` into the shared vector, and a built-in that returns no
// value fails at the call.
Value Interpreter::callBuiltin(FunctionCallAST* node, const Callee& callee, Value* args, size_t n) {
    // Built-ins do not call back into the interpreter, so one argument vector serves them all.
    builtinArgs_.clear();
    // Moving leaves the caller's argument values empty.
    for (size_t i = 0; i < n; ++i) builtinArgs_.push_back(std::move(args[i]));
    Value result = callee.builtin->call(builtinArgs_, node->args);
    if (result.isNone()) fail(*node, u"Η συνάρτηση '" + node->name + u"' δεν επιστρέφει κάποια τιμή");
    return result;
}

// ---------------------------------------------------------------------------------------------
// Output

std::u16string Interpreter::textOf(const Value& v) const {
    // Numbers go through the options' formatter when there is one, which is told whether the value
    // is real; anything else prints itself.
    if (v.isNumber() && options_.formatNumber) return options_.formatNumber(v.number(), v.type() == KUVReal::type());
    return v.print();
}

Value Interpreter::visitWrite(WriteAST* node) {
    // Every argument is evaluated, left to right, before any output.
    std::vector<Value> values;
    values.reserve(node->args.size());
    for (AST* arg : node->args) values.push_back(visit(arg));
    // A results annotation sends only pairs of name and text, and nothing else is written.
    if (node->annotationKind == AnnotationKind::Results) {
        std::vector<ResultRow> rows;
        for (size_t i = 0; i < values.size(); ++i) {
            auto* variable = node->args[i]->as<VariableAST>();
            // Only a plain variable argument carries a name; any other argument gets an empty one.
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
        // With numeric spacing, a number right after another number gets a space before it.
        // Example: the values 1 and 2 give the parts "1" and " 2", joined as "1 2".
        if (options_.numericSpacing && i > 0 && values[i].isNumber() && values[i - 1].isNumber()) part.insert(0, 1, u' ');
        joined += part;
        parts.push_back(std::move(part));
    }
    // With `continueAfterSpace`, a text ending in a space keeps the output line open; otherwise
    // the line ends.
    const bool endsLine = !(options_.continueAfterSpace && !joined.empty() && joined.back() == u' ');
    // The layout callback takes the joined text and wins over the parts callback.
    if (options_.writeLayout)
        options_.writeLayout(joined, endsLine);
    else if (options_.write)
        options_.write(parts);
    return kVoid;
}

// ---------------------------------------------------------------------------------------------
// Input

Value Interpreter::convertInput(AST* target, const std::u16string& typed, const KUVType* expected,
                                const std::u16string& name, bool dataList) {
    // Text targets take the typed text untouched; every other class is trimmed first.
    if (expected == KUVString::type()) return KUVString::make(typed);
    const std::u16string text = trim(typed);
    // The message has no line; the hint tells which line asked for the value.
    auto refuse = [&](std::u16string message) {
        // Built with empty positions and returned, so each caller throws it with its own message.
        KUVError error(Position{}, Position{}, std::move(message));
        error.hint = readValueHint(target->start.linePosition, text, dataList);
        return error;
    };
    if (expected == KUVReal::type()) {
        if (!matchesDecimal(text))
            throw refuse(u"Περίμενα να διαβάσω πραγματική τιμή στη μεταβλητή " + name +
                         u" αλλά έλαβα μη έγκυρη πραγματική τιμή '" + text + u"'");
        // Example: `+3.` passes the pattern and gives the real 3.
        return KUVReal::make(decimalValue(text));
    }
    if (expected == KUVInteger::type()) {
        if (!matchesWhole(text))
            throw refuse(u"Περίμενα να διαβάσω ακέραια τιμή στη μεταβλητή " + name +
                         u" αλλά έλαβα μη έγκυρη ακέραια τιμή '" + text + u"'");
        // A whole number may carry a sign and leading zeros: `-007` gives the integer -7.
        return KUVInteger::make(decimalValue(text));
    }
    if (expected == KUVBoolean::type()) {
        // Truth values are read by their folded Greek words; anything else fails at the target.
        const std::u16string folded = toUpperCaseNormalizedGreek(text);
        if (folded == u"ΑΛΗΘΗΣ") return kTrue;
        if (folded == u"ΨΕΥΔΗΣ") return kFalse;
        fail(*target, u"Περίμενα Αληθής ή Ψευδής για το λογικό δεδομένο.");
    }
    // Any other expected class is an internal error.
    throw KUVError(u"Invalid expected read type " + printType(expected));
}

void Interpreter::storeReadValue(AST* target, Value value) {
    // A variable gets its slot directly. An element's indexes are evaluated now, all before any
    // check, and then checked against 1 and the declared size.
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
        // Every failing index gets the same general out-of-range message here.
        if (!(index >= 1 && index <= declaredSize(element, j))) fail(*element->accessors[j], u"Δείκτης πίνακα εκτός ορίων.");
        keys[j] = arrayCellKey(index);
    }
    array.changeValue(keys, std::move(value));
}

Value Interpreter::visitRead(ReadAST* node) {
    // Without targets the read only waits, through `readEnter` when it is given and `read`
    // otherwise.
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
    // Every target's expected class and name are taken before any input is read; an element
    // expects its array's component class.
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
    // Each value is read and converted in turn, and the values are stored only after all have
    // succeeded, so a bad value leaves every target unchanged.
    for (const Target& target : targets) {
        if (!options_.read && !(data && options_.readData)) throw KUVError(u"Program error: No input available");
        // A data read takes its value from the data list when there is one, and from ordinary
        // input otherwise.
        const std::u16string typed = data && options_.readData ? options_.readData(target.node) : options_.read(target.node);
        const KUVType* expected = target.expected;
        // For names whose class the first value read decides, that first value settles the class:
        // a decimal number makes the name real, anything else makes it text. Example: a first
        // input of 3,5 fails the decimal pattern, so the name is read as text from then on.
        if (options_.autoReadVariables) {
            const std::u16string folded = toUpperCaseNormalizedGreek(*target.name);
            if (options_.autoReadVariables->count(folded)) {
                auto [it, fresh] = inferredReadTypes_.try_emplace(folded, nullptr);
                // `try_emplace` keeps the first class inferred, and later values read for the name
                // reuse it.
                if (fresh) it->second = matchesDecimal(trim(typed)) ? KUVReal::type() : KUVString::type();
                expected = it->second;
            }
        }
        values.push_back(convertInput(target.node, typed, expected, *target.name, data));
    }
    // Stored in order; an element target's indexes are evaluated only at this point.
    for (size_t i = 0; i < targets.size(); ++i) storeReadValue(targets[i].node, std::move(values[i]));
    return kVoid;
}

}  // namespace kuv

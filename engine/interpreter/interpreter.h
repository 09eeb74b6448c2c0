// The interpreter: a tree walker over a checked syntax tree.
//
// Storage. Symbol building gives every variable and constant a slot in the scope that declares
// it. The main program runs in one activation holding the program scope's slots; every call of a
// subprogram gets a fresh activation holding that subprogram's slots (parameters, locals,
// constants) and, for a function, its own result. A name resolves to a slot before the run
// (symbol building recorded the declaring scope on each name node), so reading or writing a
// variable is an index into the program's or the current activation's slots: no name lookup
// happens while the program runs. Recursion therefore computes what mathematics says, and a
// local read before it is assigned in a call is reported as uninitialised.
//
// Every node visit and checkpoint is offered to the run options' interceptor (the debugger);
// callbacks are synchronous, so a pause is simply a callback that returns later.
//
// Speed. When no interceptor wants offers of expression nodes (a plain run, or a debugger that
// pauses at statements only), each statement list runs in a compiled form made the first time
// it runs (interpreter.cpp, "The compiled form"): slots, operand shapes and numeric fast paths
// decided once, the same messages, evaluation order, offers and reports as the tree walk, whose
// helpers it shares. Statements without a compiled form, and every run whose interceptor wants
// all nodes, go through the tree walk. A change to the semantics of a construct belongs in
// both places (the golden programs run the compiled form).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "ast/ast.h"
#include "ast/ast_visitor.h"
#include "core/arithmetic.h"
#include "core/value.h"
#include "interpreter/run_options.h"
#include "symbol/symbol_scope.h"

namespace kuv {

// One running program or subprogram call.
struct Activation {
    SymbolScope* scope = nullptr;  // the declaring scope: program, procedure or function
    AST* declaration = nullptr;    // ProgramAST, ProcedureDeclarationAST or FunctionDeclarationAST
    std::span<Value> slots;        // one per scope->variables(), in declaration order
    Value returnValue;             // functions: set by assigning the function's name
    // The chain of calls, for a debugger that shows it: the activation that made this call (none
    // for the main program), the call's node, and a number unique in the run (0: the main program).
    const Activation* caller = nullptr;
    const AST* call = nullptr;
    uint64_t serial = 0;

    // The value of a variable or constant declared in this activation's scope (none when it has
    // no value yet).
    const Value& valueOf(const VariableSymbol& symbol) const { return slots[static_cast<size_t>(symbol.slot)]; }
};

class Interpreter : public ASTVisitor<Interpreter, Value> {
public:
    // A number as arithmetic hands it on: its double and its class (KUVInteger or KUVReal; any
    // other class only on the way to a failing value operation).
    using Num = Number;

    static constexpr std::u16string_view kTooDeepMessage =
        u"Πάρα πολλές κλήσεις υποπρογραμμάτων η μία μέσα στην άλλη (ατέρμονη αναδρομή;)";

    Interpreter(ProgramAST* ast, SymbolScope& root, RunOptions options);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Runs the program to its end; the first error passes out unchanged.
    void run();

    int debugDepth() const { return debugDepth_; }

    // Offers the node to the interceptor, then dispatches on its class.
    Value visit(AST* node) {
        if (intercepting_ && *armed_) offer(node);
        return ASTVisitor::visit(node);
    }

    Value visitProgram(ProgramAST* node);
    Value visitConstantDeclaration(ConstantDeclarationAST*);
    Value visitVariableDeclaration(VariableDeclarationAST*);
    Value visitProcedureDeclaration(ProcedureDeclarationAST*);
    Value visitFunctionDeclaration(FunctionDeclarationAST*);
    Value visitInteger(IntegerAST*);
    Value visitReal(RealAST*);
    Value visitString(StringAST*);
    Value visitBoolean(BooleanAST*);
    Value visitArray(ArrayAST*);
    Value visitEmpty(EmptyAST*);
    Value visitSubrange(SubrangeAST*);

    Value visitAssignment(AssignmentAST* node);
    Value visitIf(IfAST* node);
    Value visitFor(ForAST* node);
    Value visitWhile(WhileAST* node);
    Value visitRepeat(RepeatAST* node);
    Value visitRead(ReadAST* node);
    Value visitWrite(WriteAST* node);
    Value visitProcedureCall(ProcedureCallAST* node);
    Value visitFunctionCall(FunctionCallAST* node);

    Value visitVariable(VariableAST* node);
    Value visitArrayAccess(ArrayAccessAST* node);
    Value visitIntegerConstant(IntegerConstantAST* node);
    Value visitRealConstant(RealConstantAST* node);
    Value visitStringConstant(StringConstantAST* node);
    Value visitTrue(TrueConstantAST* node);
    Value visitFalse(FalseConstantAST* node);
    Value visitUnaryPlus(UnaryPlusAST* node);
    Value visitUnaryMinus(UnaryMinusAST* node);
    Value visitNot(NotAST* node);
    Value visitPlus(PlusAST* node);
    Value visitMinus(MinusAST* node);
    Value visitMultiplication(MultiplicationAST* node);
    Value visitRealDivision(RealDivisionAST* node);
    Value visitIntegerDivision(IntegerDivisionAST* node);
    Value visitMod(ModAST* node);
    Value visitExponentiation(ExponentiationAST* node);
    Value visitEquals(EqualsAST* node);
    Value visitNotEquals(NotEqualsAST* node);
    Value visitLessThan(LessThanAST* node);
    Value visitGreaterThan(GreaterThanAST* node);
    Value visitLessEquals(LessEqualsAST* node);
    Value visitGreaterEquals(GreaterEqualsAST* node);
    Value visitAnd(AndAST* node);
    Value visitOr(OrAST* node);

private:
    // A write-back target of a procedure argument.
    struct WriteBack {
        enum class Kind : uint8_t { None, Variable, Element } kind = Kind::None;
        AST* node = nullptr;  // the VariableAST or ArrayAccessAST argument
    };

    // The compiled form of statement lists (see interpreter.cpp), used whenever no interceptor
    // asks for offers of expression nodes.
    class Compiled;
    struct Statement;
    struct Expression;
    using Block = std::vector<const Statement*>;
    const Block* compileBlock(const ASTList& statements);
    void runBlock(const Block& block);

    // What a call node resolves to, found at its first call and kept on the node.
    struct Callee {
        AST* declaration = nullptr;           // user subprogram
        SymbolScope* scope = nullptr;         // its scope
        CallableObject* builtin = nullptr;    // built-in function
        // A fresh activation's slots: constants hold their values, the rest nothing; arrays get
        // new empty storage at every call.
        size_t slotCount = 0;
        std::vector<std::pair<size_t, Value>> constantSlots;
        std::vector<std::pair<size_t, TypeRef>> arraySlots;
        std::vector<size_t> parameterSlots;  // header order
        ASTList declarationNodes;            // constant and variable declarations, for the interceptor
        mutable const Block* body = nullptr;  // the compiled statements, made at the first call
    };
    Callee& calleeOf(AST* call, KUVSymbol* symbol, const std::u16string& name, void*& cache) {
        if (cache) [[likely]] return *static_cast<Callee*>(cache);
        return resolveCallee(call, symbol, name, cache);
    }
    Callee& resolveCallee(AST* call, KUVSymbol* symbol, const std::u16string& name, void*& cache);

    // The slots of the running activations, one frame per activation, pushed and popped in call
    // order. Frames live in chunks that never move, so a frame's slots stay put while deeper
    // calls push theirs; a popped frame is left holding no values, ready for the next call.
    class FrameStack {
    public:
        FrameStack() { nextChunk(0); }  // marks always point into a chunk: no chunk change per call
        struct Mark {
            Value* top;
            Value* end;
            size_t chunk;
        };
        Mark mark() const { return {top_, end_, chunk_}; }
        Value* push(size_t n) {
            if (static_cast<size_t>(end_ - top_) < n) nextChunk(n);
            Value* frame = top_;
            top_ += n;
            return frame;
        }
        void pop(const Mark& m, Value* frame, size_t n) {
            for (size_t i = 0; i < n; ++i) {
                frame[i].~Value();
                new (&frame[i]) Value();
            }
            top_ = m.top;
            end_ = m.end;
            chunk_ = m.chunk;
        }

    private:
        void nextChunk(size_t n);
        std::vector<std::pair<std::unique_ptr<Value[]>, size_t>> chunks_;
        Value* top_ = nullptr;
        Value* end_ = nullptr;
        size_t chunk_ = 0;  // chunks in use
    };
    class FrameGuard;

    void offer(AST* node);
    void runStatements(const ASTList& statements);
    // The checks are inline (they run at every loop test); the calls are not.
    void debugCheckpoint(AST* node, std::optional<int> line = std::nullopt) {
        if (intercepting_ && *armed_) [[unlikely]] checkpoint(node, line);
    }
    void debugClosing(AST* node, int closingLine) {
        if (closingLine >= 0 && intercepting_ && *armed_) [[unlikely]] checkpoint(node, closingLine);
    }
    void reportCondition(AST* node, bool value, std::optional<int> line = std::nullopt) {
        ConditionLatch* latch = options_.conditions;
        if (!latch) return;
        const int l = line ? *line : node->start.linePosition;
        if (l >= 0) *latch = {l, value, true};
    }
    void checkpoint(AST* node, std::optional<int> line);
    bool isTrue(const Value& v) const { return v.type() == KUVBoolean::type() && v.boolean(); }

    // Storage of a name resolved by symbol building.
    Value& slotOf(VariableAST* node);
    void setCurrent(Activation* activation) {
        current_ = activation;
        frame_ = activation ? activation->slots.data() : nullptr;
    }
    class ActivationGuard;
    void offerDeclarations(const Callee& callee);

    // Array element indexes, kept on the stack for the usual few dimensions.
    class IndexKeys {
    public:
        IndexKeys() = default;
        IndexKeys(const IndexKeys&) = delete;
        IndexKeys& operator=(const IndexKeys&) = delete;
        void resize(size_t n) {
            size_ = n;
            if (n > kInline) {
                heap_.resize(n);
                data_ = heap_.data();
            }
        }
        int64_t& operator[](size_t i) { return data_[i]; }
        std::span<const int64_t> span() const { return {data_, size_}; }

    private:
        static constexpr size_t kInline = 4;
        int64_t inline_[kInline];
        std::vector<int64_t> heap_;
        int64_t* data_ = inline_;
        size_t size_ = 0;
    };
    ArrayObject& arrayOf(ArrayAccessAST* node);
    // Checks the index count, evaluates the indexes left to right and checks their bounds; the
    // element's array.
    ArrayObject& locateElement(ArrayAccessAST* node, IndexKeys& keys);
    int64_t checkedIndex(ArrayAccessAST* node, size_t i, Num index);
    void checkIndexCount(ArrayAccessAST* node, const KUVType& type);
    double declaredSize(ArrayAccessAST* node, size_t dimension);
    // The element's cell; null when it holds no value (an error instead when checkInitialised).
    const Value* elementOf(ArrayAccessAST* node, bool checkInitialised);
    Value readElement(ArrayAccessAST* node, bool checkInitialised);

    // Fast paths of the visits (same offers, same order, same messages).
    const Value& variableValue(VariableAST* node);
    const Value& operand(AST* node, Value& temp, bool stable);
    [[noreturn]] void uninitialised(VariableAST* node) const;
    bool condition(AST* node);
    void exec(AST* node);
    void execAssignment(AssignmentAST* node);
    void execIf(IfAST* node);
    void execFor(ForAST* node);
    void execWhile(WhileAST* node);
    Num arithmetic(AST* node);
    // Long runs of operators that lean left, walked as loops (see interpreter.cpp).
    Num arithmeticRun(AST* node);
    bool logicalRun(AST* node);
    // The operators of the runs being walked, innermost last; each walk takes the part above
    // where it started, so walks inside right operands share it.
    class RunStack {
    public:
        explicit RunStack(std::vector<AST*>& nodes) : nodes_(nodes), base_(nodes.size()) {}
        ~RunStack() { nodes_.resize(base_); }
        RunStack(const RunStack&) = delete;
        RunStack& operator=(const RunStack&) = delete;
        void push(AST* node) { nodes_.push_back(node); }
        size_t size() const { return nodes_.size() - base_; }
        AST* operator[](size_t i) const { return nodes_[base_ + i]; }

    private:
        std::vector<AST*>& nodes_;
        size_t base_;
    };
    // Hands on a number of the compiled form: the class stays here, the double is returned.
    double deliver(Num n) {
        numClass_ = n.type;
        return n.value;
    }
    Num numericOperand(AST* node);
    template <class Op>
    bool compare(BinaryAST* node);
    bool testEquals(EqualsAST* node);
    bool testNotEquals(NotEqualsAST* node);
    bool testLessThan(LessThanAST* node);
    bool testGreaterThan(GreaterThanAST* node);
    bool testLessEquals(LessEqualsAST* node);
    bool testGreaterEquals(GreaterEqualsAST* node);

    Value callUserFunction(FunctionCallAST* call, const Callee& callee, Value* args, size_t n);
    Value callBuiltin(FunctionCallAST* call, const Callee& callee, Value* args, size_t n);
    // A built-in with a direct computation (CallableObject::real), its argument evaluated; the
    // general call of such a built-in, for what the direct computation leaves to it.
    Num callRealBuiltin(FunctionCallAST* call, const Callee& callee, Num argument);
    [[gnu::noinline]] Num callBuiltinOfNumber(FunctionCallAST* call, const Callee& callee, Num argument);
    void runBody(const Callee& callee, const ASTList& statements);
    void callProcedure(ProcedureCallAST* call, const Callee& callee, Value* args, const WriteBack* targets, size_t n);
    void writeBack(const Callee& callee, Value* slots, Activation* caller, Activation* procedure, const WriteBack* targets,
                   size_t n);
    void writeBackElement(ArrayAccessAST* element, Value value, Activation* caller, Activation* procedure);
    void enterCall(AST* call);
    AST* declarationOf(const KUVSymbol* symbol) const;

    std::u16string textOf(const Value& v) const;
    Value convertInput(AST* target, const std::u16string& typed, const KUVType* expected, const std::u16string& name,
                       bool dataList);
    void storeReadValue(AST* target, Value value);

    [[noreturn]] void fail(const DebugInfoProvider& where, std::u16string message) const;

#ifdef KUV_INTERPRETER_SECOND_COPY
    // A second copy of this class, compiled under another name (the WebAssembly worker's copy
    // that is never suspended), has its members at other places: otherwise the optimiser would
    // fold the two copies' identical functions into one.
    [[maybe_unused]] void* secondCopy_ = nullptr;
#endif
    ProgramAST* ast_;
    SymbolScope& root_;
    RunOptions options_;
    SymbolScope* programScope_ = nullptr;
    Activation* globals_ = nullptr;  // the main program's activation
    Activation* current_ = nullptr;  // the running activation
    Value* frame_ = nullptr;         // its slots
    Value* globalFrame_ = nullptr;   // the main program's slots
    const KUVType* numClass_ = nullptr;  // the class of the number last delivered
    int debugDepth_ = 0;
    int callDepth_ = 0;
    uint64_t activations_ = 0;  // activations entered so far
    bool intercepting_ = false;
    bool compiledMode_ = false;
    std::unique_ptr<Compiled> compiled_;
    const bool* armed_ = nullptr;
    std::unordered_map<std::u16string, const KUVType*> inferredReadTypes_;  // folded name → class
    std::unordered_map<const KUVSymbol*, AST*> declarations_;              // subprogram symbol → node
    std::vector<std::unique_ptr<Callee>> callees_;
    FrameStack frames_;
    std::vector<Value> builtinArgs_;  // reused for every built-in call
    std::vector<AST*> runNodes_;      // see RunStack
};

}  // namespace kuv

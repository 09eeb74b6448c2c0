#include "exec/vm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ast/ast.h"
#include "core/arithmetic.h"
#include "exec/lower.h"
#include "exec/messages.h"
#include "exec/text_io.h"

namespace kuv {

namespace {

const bool kArmed = true;
const bool kDisarmed = false;

inline bool isNumberClass(const KUVType* t) { return isNumberType(t); }
inline bool isTrue(const Value& v) { return v.type() == KUVBoolean::type() && v.boolean(); }
inline Number number(const Value& v) { return {v.number(), v.type()}; }
inline void store(Value& place, Number n) { place.setNumber(n.type, n.value); }

// A variable read before it was given a value (the node of the operand's variable).
[[noreturn, gnu::noinline]] void uninitialised(const AST* node) {
    if (const auto* v = node ? node->as<VariableAST>() : nullptr) throw messages::uninitialised(*v, v->name);
    throw messages::internal(u"Operand without a value");
}

// The loop's own errors, raised out of line.
[[noreturn, gnu::noinline]] void failAt(const AST& node, std::u16string_view message) {
    throw messages::at(node, message);
}
[[noreturn, gnu::noinline]] void noResult(const AST* call) {
    throw messages::noResult(*call, static_cast<const FunctionCallAST*>(call)->name);
}
[[noreturn, gnu::noinline]] void fail(const KUVError& error) { throw error; }

[[noreturn, gnu::noinline]] void notAnArray(const Value& v) {
    if (v.isNone()) throw messages::internal(u"Array accessed without being initialized");
    throw messages::internal(u"Expected array access variable to be array");
}

// How an index out of bounds is told: at an element of an expression or an assignment, at a
// ΔΙΑΒΑΣΕ target, at a procedure's write-back.
enum class IndexUse : uint8_t { Access, Read, WriteBack };

// An index as read: its number and class, and the value it came from when it is no number
// (which the checks refuse).
struct Index {
    double value;
    const KUVType* type;
    const Value* other = nullptr;
    std::u16string print() const { return other ? other->print() : Value(type, value).print(); }
};

// An index that fails its check: the message of its use.
[[noreturn, gnu::noinline]] void badIndex(const ElementSite& e, size_t i, const Index& v, IndexUse use) {
    const double index = isNumberClass(v.type) ? v.value : std::numeric_limits<double>::quiet_NaN();
    if (use == IndexUse::Access) {
        if (!(index >= 1)) throw messages::indexBelowOne(*e.indexNodes[i], *e.name);
        throw messages::indexAboveSize(*e.indexNodes[i], *e.name, v.print());
    }
    if (use == IndexUse::Read) throw messages::at(*e.indexNodes[i], messages::kReadIndexOutOfBounds);
    throw messages::writeBackIndex(*e.indexNodes[i], i + 1, *e.name, v.print());
}

// Whether a ΓΙΑ goes on: the counter up to the end when the step is positive, down to it
// otherwise.
[[gnu::always_inline]] inline bool forTest(const Value& counter, const Value& end, const Value& step) {
    const bool upward = step.number() > 0;
    if (isNumberClass(counter.type()) && isNumberClass(end.type())) [[likely]]
        return upward ? counter.number() <= end.number() : counter.number() >= end.number();
    return upward ? counter.lessEqualsThan(end) : counter.greaterEqualsThan(end);
}

// The registers an instruction reads: the running frame's (with its constants) and the main
// program's.
struct Registers {
    Value* R;
    Value* G;
    [[gnu::always_inline]] const Value& operator[](Operand o) const {
        return isGlobalOperand(o) ? G[o - kGlobalTag] : R[static_cast<int32_t>(o)];
    }
    [[gnu::always_inline]] Value& place(Operand o) const {
        return isGlobalOperand(o) ? G[o - kGlobalTag] : R[static_cast<int32_t>(o)];
    }
};

// The one check of an index: a number from 1 to its dimension's declared size; its cell key.
[[gnu::always_inline]] inline int64_t indexKey(const ElementSite& e, size_t i, double size, const Index& v,
                                               IndexUse use) {
    if (!(isNumberClass(v.type) && v.value >= 1 && v.value <= size)) [[unlikely]] badIndex(e, i, v, use);
    return arrayCellKey(v.value);
}

// Up to this many indexes the keys live on the stack.
constexpr size_t kInlineIndexes = 4;

// The cell keys of one element.
class Keys {
public:
    explicit Keys(size_t n) : size_(n) {
        if (n > kInlineIndexes) [[unlikely]] {
            heap_ = std::make_unique<int64_t[]>(n);
            data_ = heap_.get();
        }
    }
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;
    int64_t* data() { return data_; }
    std::span<const int64_t> span() const { return {data_, size_}; }

private:
    int64_t inline_[kInlineIndexes];
    std::unique_ptr<int64_t[]> heap_;
    int64_t* data_ = inline_;
    size_t size_;
};

// A shifted index whose variable holds no number: the value operation refuses it.
[[noreturn, gnu::noinline]] void shiftedOther(const Value& v, const Value& c, bool subtract) {
    (void)(subtract ? v.subtract(c) : v.add(c));
    throw messages::internal(u"Index offset of a value that is no number");
}

// An index: its operand (which must hold a value), plus its offset.
[[gnu::always_inline]] inline Index indexOf(Operand operand, const ElementSite::Offset& offset, AST* variable,
                                            Registers r) {
    const Value& v = r[operand];
    if (v.isNone()) [[unlikely]] uninitialised(variable);
    if (offset.constant == kNoOperand) return {v.number(), v.type(), isNumberClass(v.type()) ? nullptr : &v};
    const Value& c = r[offset.constant];
    if (!isNumberClass(v.type())) [[unlikely]] shiftedOther(v, c, offset.subtract);
    const Number n =
        offset.subtract ? arithmetic::subtract(number(v), number(c)) : arithmetic::add(number(v), number(c));
    return {n.value, n.type};
}

// The general case of locate(): more than two indexes.
[[gnu::noinline]] void manyKeys(const ElementSite& e, Registers r, int64_t* keys, IndexUse use) {
    const size_t n = e.indexes.size();
    std::vector<Index> indexes;
    for (size_t i = 0; i < n; ++i) indexes.push_back(indexOf(e.indexes[i], e.offsets[i], e.indexVariables[i], r));
    for (size_t i = 0; i < n; ++i) keys[i] = indexKey(e, i, e.sizes[i], indexes[i], use);
}

// An element's array and the keys of its indexes: every index read (and checked to have a
// value) before the first is checked against its bounds.
[[gnu::always_inline]] inline ArrayObject& locate(const ElementSite& e, Registers r, int64_t* keys, IndexUse use) {
    const Value& array = r[e.array];
    if (!array.isArray()) [[unlikely]] notAnArray(array);
    const size_t n = e.indexes.size();
    const ElementSite::Near* near = e.near;
    if (n == 1) [[likely]] {
        keys[0] = indexKey(e, 0, near[0].size, indexOf(near[0].index, near[0].offset, near[0].variable, r), use);
    } else if (n == 2) {
        const Index i0 = indexOf(near[0].index, near[0].offset, near[0].variable, r);
        const Index i1 = indexOf(near[1].index, near[1].offset, near[1].variable, r);
        keys[0] = indexKey(e, 0, near[0].size, i0, use);
        keys[1] = indexKey(e, 1, near[1].size, i1, use);
    } else {
        manyKeys(e, r, keys, use);
    }
    return array.array();
}

// The quick path of an element of one or two indexes (GetElement1 …), whose array and indexes
// lowering keeps to the running frame: every index of class
// KUVInteger and, once shifted, a whole number within its declared size, and the cell in the
// array's block holding a value. Null leaves the instruction to the general path, which reads
// everything again and reports what is wrong; where both find a cell it is the same one.
template <size_t N>
[[gnu::always_inline]] inline Value* quickCell(const ElementSite& e, Value* R) {
    RefCounted* object = R[static_cast<int32_t>(e.array)].object().get();
    if (!object || !object->isArrayObject) [[unlikely]] return nullptr;
    auto& array = static_cast<ArrayObject&>(*object);
    int64_t keys[N];
    for (size_t i = 0; i < N; ++i) {
        const ElementSite::Near& near = e.near[i];
        const Value& v = R[static_cast<int32_t>(near.index)];
        if (v.type() != KUVInteger::type()) [[unlikely]] return nullptr;
        const double x = v.number() + near.shift;  // as the general path's v + c, or v − c
        if (!(x >= 1 && x <= near.limit)) [[unlikely]] return nullptr;
        keys[i] = static_cast<int64_t>(x);
        if (static_cast<double>(keys[i]) != x) [[unlikely]] return nullptr;
    }
    if constexpr (N == 1)
        return array.heldCell(keys[0]);
    else
        return array.heldCell(keys[0], keys[1]);
}

}  // namespace

VM::VM(ProgramAST* program, SymbolScope& root, RunOptions options)
    : programNode_(program),
      options_(std::move(options)),
      program_(lowerProgram(program, root, static_cast<bool>(options_.interceptor))) {
    armed_ = !options_.interceptor ? &kDisarmed : options_.interceptArmed ? options_.interceptArmed : &kArmed;
}

VM::~VM() = default;

// Pushing and popping frames: inline in the loop, which calls and returns. A call finds its
// frame and block made by an earlier call at its depth, and nothing to set up but the frame's
// fields; the rest is out of line.
[[gnu::always_inline]] inline VM::Frame& VM::push(const Prototype& proto, Frame* caller) {
    Frame* f = caller->callee;
    Value* registers;
    if (!f || !(registers = f->registers[proto.number]) || proto.setsUp) [[unlikely]]
        return pushNew(proto, caller);
    enter(*f, proto, caller, registers);
    return *f;
}

[[gnu::always_inline]] inline void VM::enter(Frame& f, const Prototype& proto, Frame* caller, Value* registers) {
    f.proto = &proto;
    f.base = registers;
    f.caller = caller;
    f.activation.serial = activations_++;
    f.pc = proto.code.data();
    if (shown_ > depth_) shown_ = depth_;
    ++depth_;
}

// A push that makes the frame (on the first call that reaches its depth) or the block (on the
// prototype's first call there, with its constants in place), or sets up constant and array
// slots. The main program's frame has no caller.
[[gnu::noinline]] VM::Frame& VM::pushNew(const Prototype& proto, Frame* caller) {
    Frame* f = caller ? caller->callee : nullptr;
    if (!f) {
        if (depth_ == frames_.size()) frames_.push_back(std::make_unique<Frame>());
        f = frames_[depth_].get();
        if (caller) caller->callee = f;
        f->blocks.resize(program_->prototypes.size());
        f->registers.resize(program_->prototypes.size());
    }
    Value*& registers = f->registers[proto.number];
    if (!registers) {
        const size_t constants = proto.constants.size();
        auto& block = f->blocks[proto.number];
        block = std::make_unique<Value[]>(constants + proto.registerCount);
        for (size_t i = 0; i < constants; ++i) block[constants - 1 - i] = proto.constants[i];
        registers = block.get() + constants;
    }
    enter(*f, proto, caller, registers);
    setUp(*f);
    return *f;
}

// The slots of the frame's constants hold their values, its arrays new empty storage.
void VM::setUp(const Frame& f) {
    for (const auto& [slot, value] : f.proto->constantSlots) f.base[slot] = value;
    for (const auto& [slot, type] : f.proto->arraySlots) f.base[slot] = createDefaultValue(type);
}

// The node of the call that the frame `caller` is making.
const AST* VM::callNode(const Frame& caller) {
    const Prototype& p = *caller.proto;
    return p.sites[static_cast<size_t>(caller.pc - 1 - p.code.data())].node;
}

void VM::showActivations() {
    for (; shown_ < depth_; ++shown_) {
        Frame& f = *frames_[shown_];
        const Prototype& p = *f.proto;
        Activation& a = f.activation;
        a.scope = p.scope;
        a.declaration = p.declaration;
        a.slots = {f.base, p.variableCount};
        a.caller = f.caller ? &f.caller->activation : nullptr;
        a.call = f.caller ? callNode(*f.caller) : nullptr;
    }
}

// The parameters of the frame's call ← its arguments: a function takes them from the caller's
// registers from c on (temporaries, which it shares), a procedure copies them from the caller's
// registers its argument list names, with copies of arrays of its own. An argument without a
// value binds nothing (the parameter, like every variable of a block not in use, has none).
// Where neither the argument nor the parameter holds an object, the value is copied as it is.
[[gnu::always_inline]] inline void VM::bind(Frame& f, const Instruction& call) {
    const uint32_t* parameters = f.proto->parameters.data();
    Value* R = f.base;
    const Frame& caller = *f.caller;
    if (f.proto->function) {
        Value* arguments = caller.base + call.c;
        for (size_t i = 0; i < call.d; ++i) {
            Value& parameter = R[parameters[i]];
            if (!arguments[i].holdsObject() && !parameter.holdsObject()) [[likely]]
                parameter.copyPlain(arguments[i]);
            else
                parameter = std::move(arguments[i]);
        }
        return;
    }
    const Operand* sources = caller.proto->arguments.data() + call.c;
    for (size_t i = 0; i < call.d; ++i) {
        const Value& argument = caller.base[static_cast<int32_t>(sources[i])];
        Value& parameter = R[parameters[i]];
        if (!argument.holdsObject() && !parameter.holdsObject()) [[likely]]
            parameter.copyPlain(argument);  // no value over the parameter's none binds nothing
        else if (argument.isArray())
            parameter = deepCopy(argument);
        else if (!argument.isNone())
            parameter = argument;
    }
}

// The variables lose their values for the next call that uses the block. Temporaries are always
// written before they are read: they keep what they held until then. False where a variable
// held an object, which releaseVariables() then lets go.
[[gnu::always_inline]] inline bool VM::pop(Frame& f) {
    --depth_;
    bool objects = false;
    for (Value *v = f.base, *end = v + f.proto->variableCount; v != end; ++v) {
        objects |= v->holdsObject();
        v->forget();
    }
    return !objects;
}

void VM::releaseVariables(const Frame& f) {
    for (Value *v = f.base, *end = v + f.proto->variableCount; v != end; ++v) v->reset();
}

namespace {

// The handlers' work that is not on a loop's path: out of the loop, which stays small enough for
// a WebAssembly engine to compile quickly and well.

// a ← the element (the general path).
[[gnu::noinline]] void getElement(const Instruction& at, const Prototype& P, Registers r) {
    const ElementSite& e = P.elements[at.b];
    Keys keys(e.indexes.size());
    const Value* cell = locate(e, r, keys.data(), IndexUse::Access).getValue(keys.span());
    if (cell) [[likely]]
        r.place(at.a) = *cell;
    else if (at.op != Op::GetElementUnchecked)
        throw messages::uninitialisedElement(*e.element, *e.name);
    else
        r.place(at.a) = Value();
}

// The element ← a (the general path).
[[gnu::noinline]] void storeElement(const Instruction& at, const Prototype& P, Registers r, IndexUse use) {
    const ElementSite& e = P.elements[at.b];
    Keys keys(e.indexes.size());
    locate(e, r, keys.data(), use).changeValue(keys.span(), r[at.a]);
}

// A built-in function's call, but for the computation of one number that the loop makes itself.
[[gnu::noinline]] void callBuiltin(const Instruction& at, const Prototype& P, Registers r,
                                   std::vector<Value>& scratch) {
    CallableObject& f = *P.builtins[at.b];
    Value* arguments = r.R + at.c;
    // Built-ins do not call back into the machine, so one argument vector serves all.
    scratch.clear();
    for (size_t i = 0; i < at.d; ++i) scratch.push_back(std::move(arguments[i]));
    const auto* call = static_cast<const FunctionCallAST*>(P.sites[static_cast<size_t>(&at - P.code.data())].node);
    Value result = f.call(scratch, call->args);
    if (result.isNone()) throw messages::noResult(*call, call->name);
    r.place(at.a) = std::move(result);
}

[[gnu::noinline]] void write(const Instruction& at, const Prototype& P, const Value* R, const RunOptions& options) {
    auto* node = static_cast<WriteAST*>(P.writes[at.a]);
    const std::span<const Value> items(R + at.c, at.d);
    if (node->annotationKind == AnnotationKind::Results) {
        std::vector<ResultRow> rows;
        for (size_t i = 0; i < items.size(); ++i) {
            auto* variable = node->args[i]->as<VariableAST>();
            rows.emplace_back(variable ? variable->name : std::u16string(), valueText(items[i], options.formatNumber));
        }
        if (options.results) options.results(rows);
    } else {
        const WrittenLine line =
            writtenLine(items, options.formatNumber, options.numericSpacing, options.continueAfterSpace);
        if (options.writeLayout)
            options.writeLayout(line.joined, line.endsLine);
        else if (options.write)
            options.write(line.parts);
    }
}

// a ← the value typed for reads[b]; false when nothing was typed yet.
[[gnu::noinline]] bool read(const Instruction& at, const Prototype& P, Value* R, const RunOptions& options,
                           std::unordered_map<std::u16string, const KUVType*>& inferredReadTypes) {
    const ReadSite& r = P.reads[at.b];
    const bool data = r.data && options.readData;
    if (!data && !options.read) throw messages::internal(u"No input available");
    std::optional<std::u16string> typed = data ? options.readData(r.target) : options.read(r.target);
    if (!typed) return false;
    const KUVType* expected = r.expected;
    if (options.autoReadVariables && options.autoReadVariables->count(r.folded)) {
        auto [it, fresh] = inferredReadTypes.try_emplace(r.folded, nullptr);
        if (fresh) it->second = inferredReadClass(*typed);
        expected = it->second;
    }
    R[at.a] = convertInput(*r.target, *typed, expected, *r.name, r.data);
    return true;
}

}  // namespace

RunStatus VM::resume() {
    switch (stage_) {
        case Stage::Start:
            stage_ = Stage::Running;
            pushNew(program_->main(), nullptr);
            // The program's own visit comes before its activation is shown: no activation, depth 0.
            if (*armed_ && options_.interceptor(programNode_, nullptr, 0, std::nullopt)) return RunStatus::Paused;
            return runSlices();
        case Stage::Running: return runSlices();
        case Stage::Finished: break;
    }
    return RunStatus::Done;
}

RunStatus VM::runSlices() {
    for (;;) {
        const RunStatus status = run();
        if (!sliceEnded_) return status;
        sliceEnded_ = false;
    }
}

// Operands: a register of the running frame, of the main program's frame, or a constant.
#define KUV_VALUE(o) (isGlobalOperand(o) ? G[(o) - kGlobalTag] : R[static_cast<int32_t>(o)])
#define KUV_PLACE(o) KUV_VALUE(o)
// The operands of the instructions that lowering keeps to the running frame (arithmetic, tests).
#define KUV_REG(o) (R[static_cast<int32_t>(o)])
#define KUV_SITE (P->sites[static_cast<size_t>(ip - P->code.data())])
// A jump's target: the instruction `field` places away from this one.
#define KUV_TARGET(field) (ip + static_cast<int32_t>(ip->field))
#define KUV_CHECK(v, which) \
    if ((v).isNone()) [[unlikely]] uninitialised(KUV_SITE.operands[which])
// Makes `frame` the running frame (after a call or a return).
#define KUV_ENTER_FRAME(frame) \
    do {                       \
        F = (frame);           \
        P = F->proto;          \
        ip = F->pc;            \
        R = F->base;           \
    } while (0)

// Jumps to `target`. A jump back (a loop's next pass) spends one unit of the slice; when the slice
// is spent, run() stops there and runSlices() enters it again.
#define KUV_GO(target)                                                  \
    do {                                                                \
        const Instruction* to = (target);                               \
        if (to <= ip && --slice == 0) [[unlikely]] {                    \
            F->pc = to;                                                 \
            sliceEnded_ = true;                                         \
            return RunStatus::Done;                                     \
        }                                                               \
        ip = to;                                                        \
    } while (0)

// Dispatch. Where the compiler has labels as values (GCC and Clang, natively), every handler
// ends in its own jump to the next one, so the processor predicts each handler's successor
// separately; elsewhere (WebAssembly has no indirect jumps) the loop's switch dispatches.
#if defined(__GNUC__) && !defined(__wasm__)
#define KUV_THREADED 1
#define KUV_CASE(name) \
    case Op::name:     \
    op_##name
#define KUV_NEXT goto* dispatch[static_cast<uint8_t>(ip->op)]
#else
#define KUV_THREADED 0
#define KUV_CASE(name) case Op::name
#define KUV_NEXT break
#endif

RunStatus VM::run() {
    uint32_t slice = kSlice;
    Frame* F;
    const Prototype* P;
    const Instruction* ip;
    Value* R;
    Value* G = frames_[0]->base;
    KUV_ENTER_FRAME(frames_[depth_ - 1].get());
    ConditionLatch* const latch = options_.conditions;
#if KUV_THREADED
    static const void* const dispatch[] = {
#define KUV_LABEL(name) &&op_##name,
        KUV_OPS(KUV_LABEL)
#undef KUV_LABEL
    };
    static_assert(sizeof dispatch / sizeof *dispatch == static_cast<size_t>(Op::Halt) + 1);
#endif

    // ΓΙΑ's tests: report the condition where it has a line, then branch.
    auto report = [&](bool holds) {
        if (latch) [[unlikely]] {
            const int line = KUV_SITE.conditionLine;
            if (line >= 0) *latch = {line, holds, true};
        }
    };
    // The other tests carry their line in d (above the bit that turns the jump around).
    auto reportTest = [&](bool holds) {
        if (latch) [[unlikely]] {
            const Operand line = ip->d >> 1;
            if (line) *latch = {static_cast<int>(line - 1), holds, true};
        }
    };


// In WebAssembly a handler's quick path ends in its own jump to the next instruction, apart
// from the general path, and calls nothing on the way (a store over a place that holds an
// object releases it, which is a call): the engine keeps the loop's state in registers along
// such a path, where a path that merges with one that calls reloads it from memory. Natively
// the compiler lays the calls out of the way itself, and a store may go anywhere.
#define KUV_QUICK_PLACE(to) (KUV_THREADED || !(to).holdsObject())

// A divisor equal to zero (integer or real) is refused with `zeroDivisor`, when there is one.
// Two numbers take the quick path (a number is never "no value"); anything else is checked in
// order: the left operand's value, the right's, the divisor, then the left value's operation.
#define KUV_ARITHMETIC(Name, function, method, zeroDivisor)                                     \
    KUV_CASE(Name): {                                                                           \
        const Value& l = KUV_REG(ip->b);                                                        \
        const Value& r = KUV_REG(ip->c);                                                        \
        Value& to = KUV_REG(ip->a);                                                             \
        if (isNumberClass(l.type()) && isNumberClass(r.type()) && KUV_QUICK_PLACE(to)) [[likely]] {  \
            if (!(zeroDivisor).empty() && r.number() == 0) [[unlikely]]                         \
                failAt(*KUV_SITE.node, zeroDivisor);                                            \
            const Number n = arithmetic::function(number(l), number(r));                        \
            store(to, n);                                                                       \
            ++ip;                                                                               \
            KUV_NEXT;                                                                           \
        }                                                                                       \
        KUV_CHECK(l, 0);                                                                        \
        KUV_CHECK(r, 1);                                                                        \
        if (!(zeroDivisor).empty() && r.isNumber() && r.number() == 0)                          \
            failAt(*KUV_SITE.node, zeroDivisor);                                                \
        if (isNumberClass(l.type()) && isNumberClass(r.type()))                                 \
            store(to, arithmetic::function(number(l), number(r)));                              \
        else                                                                                    \
            to = l.method(r);                                                                   \
        ++ip;                                                                                   \
        KUV_NEXT;                                                                               \
    }
// a ← b DIV or MOD a whole literal (divisors[c]).
#define KUV_BY_LITERAL(Name, compute, method)                                                   \
    KUV_CASE(Name): {                                                                           \
        const Value& l = KUV_REG(ip->b);                                                        \
        const ConstantDivisor& by = P->divisors[ip->c];                                         \
        Value& to = KUV_REG(ip->a);                                                             \
        if (isNumberClass(l.type()) && KUV_QUICK_PLACE(to)) [[likely]] {                       \
            to.setNumber(KUVInteger::type(), arithmetic::compute(l.number(), by));              \
            ++ip;                                                                               \
            KUV_NEXT;                                                                           \
        }                                                                                       \
        KUV_CHECK(l, 0);                                                                        \
        if (isNumberClass(l.type()))                                                            \
            to.setNumber(KUVInteger::type(), arithmetic::compute(l.number(), by));              \
        else                                                                                    \
            to = l.method(KUVInteger::make(static_cast<double>(by.divisor())));                 \
        ++ip;                                                                                   \
        KUV_NEXT;                                                                               \
    }
// The quick forms of GetElement and SetElement for n indexes; the general path where they decline.
#define KUV_QUICK_GET(Name, n)                                                                  \
    KUV_CASE(Name): {                                                                           \
        if (const Value* cell = quickCell<n>(P->elements[ip->b], R)) [[likely]] {              \
            KUV_PLACE(ip->a) = *cell;                                                           \
            ++ip;                                                                               \
            KUV_NEXT;                                                                           \
        }                                                                                       \
        goto getElement;                                                                        \
    }
#define KUV_QUICK_SET(Name, n)                                                                  \
    KUV_CASE(Name): {                                                                           \
        const Value& value = KUV_VALUE(ip->a);                                                  \
        if (!value.isNone()) [[likely]]                                                         \
            if (Value* cell = quickCell<n>(P->elements[ip->b], R)) [[likely]] {                 \
                *cell = value;                                                                  \
                ++ip;                                                                           \
                KUV_NEXT;                                                                       \
            }                                                                                   \
        goto setElement;                                                                        \
    }
// The quick test of two elements: decided here, going on past the general code (three
// instructions), or left to that code.
#define KUV_TEST_ELEMENTS(Name, relation)                                                       \
    KUV_CASE(Name): {                                                                           \
        const Value* l = quickCell<1>(P->elements[ip->b], R);                                   \
        const Value* r = l ? quickCell<1>(P->elements[ip->c], R) : nullptr;                     \
        if (r && isNumberClass(l->type()) && isNumberClass(r->type())) [[likely]] {             \
            const bool holds = l->number() relation r->number();                                \
            reportTest(holds);                                                                  \
            KUV_GO(holds == static_cast<bool>(ip->d & 1) ? KUV_TARGET(a) : ip + 4);             \
            KUV_NEXT;                                                                           \
        }                                                                                       \
        ++ip;                                                                                   \
        KUV_NEXT;                                                                               \
    }
// `holds` ← b (relation) c: numbers as doubles, anything else (once both are checked to hold a
// value) by the left value's operation.
#define KUV_COMPARE(relation, method)                                                           \
    const Value& l = KUV_REG(ip->b);                                                          \
    const Value& r = KUV_REG(ip->c);                                                          \
    bool holds;                                                                                 \
    if (isNumberClass(l.type()) && isNumberClass(r.type())) [[likely]] {                        \
        holds = l.number() relation r.number();                                                 \
    } else {                                                                                    \
        KUV_CHECK(l, 0);                                                                        \
        KUV_CHECK(r, 1);                                                                        \
        holds = l.method(r);                                                                    \
    }
#define KUV_COMPARISON(Name, Branch, relation, method)                                          \
    KUV_CASE(Name): {                                                                            \
        KUV_COMPARE(relation, method)                                                           \
        KUV_REG(ip->a) = KUVBoolean::make(holds);                                             \
        ++ip;                                                                                   \
        KUV_NEXT;                                                                                  \
    }                                                                                           \
    KUV_CASE(Branch): {                                                                          \
        KUV_COMPARE(relation, method)                                                           \
        reportTest(holds);                                                                      \
        KUV_GO(holds == static_cast<bool>(ip->d & 1) ? KUV_TARGET(a) : ip + 1);                  \
        KUV_NEXT;                                                                                  \
    }

    for (;;) {
        switch (ip->op) {
            KUV_CASE(Move): {
                Value& to = KUV_REG(ip->a);
                const Value& from = KUV_REG(ip->b);
                if (!KUV_THREADED && !to.holdsObject() && !from.holdsObject()) [[likely]] {
                    to.copyPlain(from);
                    ++ip;
                    KUV_NEXT;
                }
                to = from;
                ++ip;
                KUV_NEXT;
            }
            KUV_CASE(MoveGlobal):
                KUV_PLACE(ip->a) = KUV_VALUE(ip->b);
                ++ip;
                KUV_NEXT;
            KUV_CASE(Load): {
                const Value& v = KUV_VALUE(ip->b);
                Value& to = KUV_PLACE(ip->a);
                if (!KUV_THREADED && !v.isNone() && !v.holdsObject() && !to.holdsObject()) [[likely]] {
                    to.copyPlain(v);
                    ++ip;
                    KUV_NEXT;
                }
                KUV_CHECK(v, 0);
                to = v;
                ++ip;
                KUV_NEXT;
            }
            KUV_CASE(Check):
                KUV_CHECK(KUV_VALUE(ip->b), 0);
                ++ip;
                KUV_NEXT;
            KUV_ARITHMETIC(Add, add, add, std::u16string_view())
            KUV_ARITHMETIC(Subtract, subtract, subtract, std::u16string_view())
            KUV_ARITHMETIC(Multiply, multiply, multiply, std::u16string_view())
            KUV_ARITHMETIC(Power, exponent, exponent, std::u16string_view())
            KUV_ARITHMETIC(Divide, divide, divide, messages::kDivisionByZero)
            KUV_ARITHMETIC(Quotient, integerDivide, integerDivide, messages::kDivisionByZero)
            KUV_ARITHMETIC(Remainder, mod, mod, messages::kModByZero)
            KUV_BY_LITERAL(QuotientBy, quotient, integerDivide)
            KUV_BY_LITERAL(RemainderBy, remainder, mod)
            KUV_CASE(Negate):
            KUV_CASE(Identity): {
                const Value& v = KUV_REG(ip->b);
                KUV_CHECK(v, 0);
                const bool minus = ip->op == Op::Negate;
                if (isNumberClass(v.type()))
                    store(KUV_REG(ip->a), minus ? arithmetic::minus(number(v)) : arithmetic::plus(number(v)));
                else
                    KUV_REG(ip->a) = minus ? v.unaryMinus() : v.unaryPlus();
                ++ip;
                KUV_NEXT;
            }
            KUV_COMPARISON(Equal, JumpUnlessEqual, ==, equals)
            KUV_COMPARISON(NotEqual, JumpUnlessNotEqual, !=, notEquals)
            KUV_COMPARISON(Less, JumpUnlessLess, <, lessThan)
            KUV_COMPARISON(Greater, JumpUnlessGreater, >, greaterThan)
            KUV_COMPARISON(LessEqual, JumpUnlessLessEqual, <=, lessEqualsThan)
            KUV_COMPARISON(GreaterEqual, JumpUnlessGreaterEqual, >=, greaterEqualsThan)
            KUV_CASE(And):
            KUV_CASE(Or): {
                const Value& l = KUV_REG(ip->b);
                const Value& r = KUV_REG(ip->c);
                KUV_CHECK(l, 0);
                KUV_CHECK(r, 1);
                const bool holds = ip->op == Op::And ? isTrue(l) && isTrue(r) : isTrue(l) || isTrue(r);
                KUV_REG(ip->a) = KUVBoolean::make(holds);
                ++ip;
                KUV_NEXT;
            }
            KUV_CASE(Not): {
                const Value& v = KUV_REG(ip->b);
                KUV_CHECK(v, 0);
                KUV_REG(ip->a) = KUVBoolean::make(!isTrue(v));
                ++ip;
                KUV_NEXT;
            }
            KUV_TEST_ELEMENTS(TestElementsEqual, ==)
            KUV_TEST_ELEMENTS(TestElementsNotEqual, !=)
            KUV_TEST_ELEMENTS(TestElementsLess, <)
            KUV_TEST_ELEMENTS(TestElementsGreater, >)
            KUV_TEST_ELEMENTS(TestElementsLessEqual, <=)
            KUV_TEST_ELEMENTS(TestElementsGreaterEqual, >=)
            KUV_CASE(JumpUnlessTrue):
            KUV_CASE(JumpUnlessEnds): {
                const Value& v = KUV_REG(ip->b);
                KUV_CHECK(v, 0);
                const bool holds = ip->op == Op::JumpUnlessTrue ? isTrue(v)
                                                                : !(v.type() == KUVBoolean::type() && !v.boolean());
                reportTest(holds);
                KUV_GO(holds == static_cast<bool>(ip->d & 1) ? KUV_TARGET(a) : ip + 1);
                KUV_NEXT;
            }
            KUV_CASE(Jump):
                KUV_GO(KUV_TARGET(a));
                KUV_NEXT;
            KUV_CASE(Offer):
                if (*armed_) [[unlikely]] {
                    const OfferPoint& o = P->offers[ip->a];
                    F->pc = ip + 1;
                    showActivations();
                    if (options_.interceptor(o.node, &F->activation, static_cast<int>(depth_), o.line))
                        return RunStatus::Paused;
                }
                ++ip;
                KUV_NEXT;

            KUV_CASE(ForStart): {
                const Value& step = KUV_VALUE(ip->c);
                KUV_PLACE(ip->a) = KUV_VALUE(ip->b);
                if (step.isNumber() && step.number() == 0) failAt(*KUV_SITE.node, messages::kZeroStep);
                ++ip;
                KUV_NEXT;
            }
            KUV_CASE(ForTest): {
                const Value& counter = KUV_PLACE(ip->a);
                if (counter.isNone()) [[unlikely]] uninitialised(KUV_SITE.node);
                const bool holds = forTest(counter, KUV_VALUE(ip->b), KUV_VALUE(ip->c));
                report(holds);
                ip = holds ? ip + 1 : KUV_TARGET(d);
                KUV_NEXT;
            }
            KUV_CASE(ForStep): {
                Value& counter = KUV_PLACE(ip->a);
                if (counter.isNone()) [[unlikely]] uninitialised(KUV_SITE.node);
                const Value& step = KUV_VALUE(ip->b);
                if (isNumberClass(counter.type()) && isNumberClass(step.type())) [[likely]]
                    store(counter, arithmetic::add(number(counter), number(step)));
                else
                    counter = counter.add(step);
                KUV_GO(KUV_TARGET(c));
                KUV_NEXT;
            }
            KUV_CASE(ForLoop): {
                Value& counter = KUV_REG(ip->a);
                const Value& end = KUV_REG(ip->b);
                const Value& step = KUV_REG(ip->c);
                bool holds;
                if (isNumberClass(counter.type()) && isNumberClass(step.type()) && isNumberClass(end.type()))
                    [[likely]] {
                    counter.changeNumber(arithmetic::add(number(counter), number(step)).value);
                    holds = step.number() > 0 ? counter.number() <= end.number() : counter.number() >= end.number();
                } else {
                    if (counter.isNone()) [[unlikely]] uninitialised(KUV_SITE.node);
                    if (isNumberClass(counter.type()) && isNumberClass(step.type()))
                        store(counter, arithmetic::add(number(counter), number(step)));
                    else
                        counter = counter.add(step);
                    holds = forTest(counter, end, step);
                }
                report(holds);
                KUV_GO(holds ? KUV_TARGET(d) : ip + 1);
                KUV_NEXT;
            }

            KUV_QUICK_GET(GetElement1, 1)
            KUV_QUICK_GET(GetElement2, 2)
            KUV_QUICK_SET(SetElement1, 1)
            KUV_QUICK_SET(SetElement2, 2)
            KUV_CASE(GetElement):
            KUV_CASE(GetElementUnchecked):
            getElement:
                getElement(*ip, *P, {R, G});
                ++ip;
                KUV_NEXT;
            KUV_CASE(SetElement):
            setElement:
                KUV_CHECK(KUV_VALUE(ip->a), 0);
                storeElement(*ip, *P, {R, G}, IndexUse::Access);
                ++ip;
                KUV_NEXT;
            KUV_CASE(SetElementRead):
                storeElement(*ip, *P, {R, G}, IndexUse::Read);
                ++ip;
                KUV_NEXT;
            KUV_CASE(SetElementWriteBack):
                storeElement(*ip, *P, {R, G}, IndexUse::WriteBack);
                ++ip;
                KUV_NEXT;

            KUV_CASE(CallFunction):
            KUV_CASE(CallProcedure): {
                // A call spends the slice as a jump back does (recursion may run without loops).
                if (--slice == 0) [[unlikely]] {
                    F->pc = ip;
                    sliceEnded_ = true;
                    return RunStatus::Done;
                }
                if (static_cast<int>(depth_) - 1 >= options_.maxCallDepth) [[unlikely]]
                    failAt(*KUV_SITE.node, messages::kTooDeep);
                const Instruction& call = *ip;
                F->pc = ip + 1;
                const Prototype& proto = *P->callees[call.b];
                Frame& callee = push(proto, F);
                // Where no offer comes first, the call binds at once.
                if (proto.bindsAtOnce) {
                    bind(callee, call);
                    ++callee.pc;
                }
                KUV_ENTER_FRAME(&callee);
                KUV_NEXT;
            }
            KUV_CASE(Bind): {
                bind(*F, F->caller->pc[-1]);
                ++ip;
                KUV_NEXT;
            }
            KUV_CASE(SetResult): {
                const Value& v = KUV_VALUE(ip->b);
                KUV_CHECK(v, 0);
                F->activation.returnValue = v;
                ++ip;
                KUV_NEXT;
            }
            KUV_CASE(Return): {
                Frame* caller = F->caller;
                const Instruction& call = caller->pc[-1];
                if (P->function) {
                    Value& result = F->activation.returnValue;
                    if (result.isNone()) [[unlikely]]
                        noResult(callNode(*caller));
                    Value& target = isGlobalOperand(call.a) ? G[call.a - kGlobalTag] : caller->base[static_cast<int32_t>(call.a)];
                    if (!target.holdsObject() && !result.holdsObject()) [[likely]] {
                        target.copyPlain(result);
                        result.forget();
                    } else {
                        target = std::move(result);
                        result.reset();
                    }
                } else {
                    // Write-back, from the last parameter to the first (of one variable passed
                    // twice, the first parameter's value stays).
                    const Operand* targets = caller->proto->arguments.data() + call.c + call.d;
                    const uint32_t* parameters = P->parameters.data();
                    for (size_t i = call.d; i-- > 0;) {
                        if (targets[i] == kNoOperand) continue;
                        Value& target = caller->base[targets[i]];
                        Value& parameter = R[parameters[i]];
                        if (!target.holdsObject() && !parameter.holdsObject()) [[likely]]
                            target.copyPlain(parameter);
                        else
                            target = std::move(parameter);
                    }
                }
                if (!pop(*F)) [[unlikely]]
                    releaseVariables(*F);
                KUV_ENTER_FRAME(caller);
                KUV_NEXT;
            }
            KUV_CASE(CallBuiltin): {
                CallableObject& f = *P->builtins[ip->b];
                Value* arguments = R + ip->c;
                const size_t n = ip->d;
                if (n == 1 && f.real && isNumberClass(arguments[0].type())) {
                    const double result = f.real(arguments[0].number());
                    if (std::isfinite(result)) [[likely]] {
                        // No value with a destructor in scope here: the jump to the next handler leaves it.
                        const KUVType* type = f.realClass ? f.realClass : arguments[0].type();
                        f.returnValue.setNumber(type, result);
                        KUV_PLACE(ip->a).setNumber(type, result);
                        ++ip;
                        KUV_NEXT;
                    }
                }
                callBuiltin(*ip, *P, {R, G}, builtinArguments_);
                ++ip;
                KUV_NEXT;
            }

            KUV_CASE(Write):
                write(*ip, *P, R, options_);
                ++ip;
                KUV_NEXT;
            KUV_CASE(Read):
                if (!read(*ip, *P, R, options_, inferredReadTypes_)) {
                    F->pc = ip;  // asked again on the next resume
                    return RunStatus::NeedsInput;
                }
                ++ip;
                KUV_NEXT;
            KUV_CASE(ReadEnter): {
                AST* node = KUV_SITE.node;
                const bool answered = options_.readEnter ? options_.readEnter(node)
                                      : options_.read    ? options_.read(node).has_value()
                                                         : true;
                if (!answered) {
                    F->pc = ip;
                    return RunStatus::NeedsInput;
                }
                ++ip;
                KUV_NEXT;
            }
            KUV_CASE(Fail):
                fail(P->failures[ip->a]);
            KUV_CASE(Halt):
                if (!pop(*F)) releaseVariables(*F);
                stage_ = Stage::Finished;
                return RunStatus::Done;
            default:
                __builtin_unreachable();  // every instruction is one of the above: no range check
        }
    }
}

#undef KUV_ARITHMETIC
#undef KUV_QUICK_PLACE
#undef KUV_BY_LITERAL
#undef KUV_QUICK_GET
#undef KUV_QUICK_SET
#undef KUV_TEST_ELEMENTS
#undef KUV_COMPARISON
#undef KUV_COMPARE
#undef KUV_VALUE
#undef KUV_PLACE
#undef KUV_REG
#undef KUV_SITE
#undef KUV_TARGET
#undef KUV_CHECK
#undef KUV_ENTER_FRAME
#undef KUV_GO
#undef KUV_CASE
#undef KUV_NEXT
#undef KUV_THREADED

}  // namespace kuv

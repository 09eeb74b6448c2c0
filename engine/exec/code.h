// The lowered form of a program: register instructions in one prototype per subprogram, with
// the tables that tie them back to the source (error positions, pause offers, condition lines).
//
// Registers. A frame holds the scope's variables and constants first (slot i is
// scope->variables()[i], as symbol building numbered them), then the temporaries of its
// expressions; the prototype's constants lie just below them, constant i at register −1 − i, so
// that one index reaches either. An operand names a register of the running frame (constants
// included) or, tagged with kGlobalTag, a register of the main program's frame (a name declared
// by the program, used inside a subprogram).
//
// Checks. Every instruction that reads an operand as a value tests it for "no value" (a
// variable read before it was assigned) and raises the error at that operand's variable node,
// which the prototype's sites table keeps; temporaries and constants always hold a value, so the
// test costs a compare. Lowering orders reads so that the errors come in evaluation order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/constant_divisor.h"
#include "core/value.h"

namespace kuv {

class AST;
class SymbolScope;
struct CallableObject;

using Operand = uint32_t;
inline constexpr Operand kGlobalTag = 1u << 30;
inline constexpr Operand kNoOperand = kGlobalTag - 1;
inline constexpr Operand constantOperand(size_t i) { return static_cast<Operand>(-1 - static_cast<int64_t>(i)); }
inline constexpr size_t constantIndex(Operand o) { return static_cast<size_t>(-1 - static_cast<int32_t>(o)); }
inline constexpr bool isGlobalOperand(Operand o) { return o - kGlobalTag < kGlobalTag; }

enum class Op : uint8_t {
    // a ← b: Move copies as it is (a procedure argument may have no value); Load checks b.
    Move,
    MoveGlobal,  // Move where a or b is a register of the main program's frame
    Load,
    Check,  // b must hold a value (keeps an error in evaluation order)
    // a ← b (op) c, numbers; the class is the left operand's (DIV, MOD: integers).
    Add,
    Subtract,
    Multiply,
    Divide,
    Quotient,
    Remainder,
    Power,
    QuotientBy,   // a ← b DIV divisors[c] (a whole literal ≥ 1)
    RemainderBy,  // a ← b MOD divisors[c]
    Negate,       // a ← −b
    Identity,     // a ← +b
    // a ← b (comparison) c, as a truth value.
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    And,  // a ← b ΚΑΙ c
    Or,   // a ← b Η c
    Not,  // a ← ΟΧΙ b
    // Tests that branch: t ← b (comparison) c (or the truth of b); reported at line d / 2 − 1
    // when d / 2 is not 0; when t is false (d even) or true (d odd), jump by a. Jumps name
    // their target by its distance (a signed number of instructions) from the jump.
    JumpUnlessEqual,
    JumpUnlessNotEqual,
    JumpUnlessLess,
    JumpUnlessGreater,
    JumpUnlessLessEqual,
    JumpUnlessGreaterEqual,
    // Two elements of one index compared (Α[Κ − 1] > Α[Κ]): a quick test placed before the
    // general code of the same test (GetElement1, GetElement1, JumpUnless…). With b, c the
    // element sites and a, d as that test's, it decides the test itself where both elements take
    // the quick path and hold numbers, and goes on past the general code; else it goes on into it.
    TestElementsEqual,
    TestElementsNotEqual,
    TestElementsLess,
    TestElementsGreater,
    TestElementsLessEqual,
    TestElementsGreaterEqual,
    JumpUnlessTrue,  // t ← b is ΑΛΗΘΗΣ
    JumpUnlessEnds,  // t ← b is anything but ΨΕΥΔΗΣ (ΜΕΧΡΙΣ_ΟΤΟΥ)
    Jump,            // by a
    Offer,           // offers[a] to the debugger
    // ΓΙΑ: ForStart stores b in the counter a and checks the step c; ForTest tests counter a
    // against the end b in the direction of step c and jumps by d when done; ForStep adds the
    // step b to the counter a and jumps by c.
    ForStart,
    ForTest,
    ForStep,
    ForLoop,  // ForStep and ForTest in one, where no offer lies between (operands in the running
              // frame): jumps by d while it holds
    // Elements (elements[b] names the array, its sizes and its index operands): a ← the
    // element; SetElement stores a there.
    GetElement,
    GetElementUnchecked,  // no value gives none (a procedure argument)
    SetElement,
    SetElementRead,       // ΔΙΑΒΑΣΕ: out-of-bounds indexes get the read message
    SetElementWriteBack,  // a procedure's write-back: the ordinal message
    // GetElement and SetElement of one or two indexes, with a quick path for whole integer
    // indexes within bounds and a cell that holds a value (anything else: the general path).
    GetElement1,
    GetElement2,
    SetElement1,
    SetElement2,
    // Calls of functions: arguments in registers c …, of which the first d (no more than the
    // callee has parameters) are bound.
    CallFunction,  // a ← callees[b](…)
    CallBuiltin,   // a ← builtins[b](the d arguments)
    // callees[b](…), binding d arguments (no more than it has parameters): arguments[c + i] is
    // the register of argument i, arguments[c + d + i] the register its parameter is written
    // back to on return (kNoOperand: none), from the last to the first.
    CallProcedure,
    Bind,           // the parameters ← the caller's arguments (procedures: arrays copied)
    SetResult,      // the function's result ← b
    Return,
    Write,      // writes[a]: the items in registers c … c+d−1
    Read,       // a ← the value typed for reads[b]
    ReadEnter,  // ΔΙΑΒΑΣΕ without targets (the site's node)
    Fail,       // raises failures[a]
    Halt,
};

// Every instruction in the order of the enumeration (the machine's dispatch table lists them
// so); the check below keeps the two in step.
#define KUV_OPS(X) \
    X(Move) X(MoveGlobal) X(Load) X(Check) X(Add) X(Subtract) X(Multiply) X(Divide) X(Quotient) X(Remainder) \
    X(Power) X(QuotientBy) X(RemainderBy) X(Negate) X(Identity) X(Equal) X(NotEqual) X(Less) \
    X(Greater) X(LessEqual) X(GreaterEqual) X(And) X(Or) X(Not) X(JumpUnlessEqual) \
    X(JumpUnlessNotEqual) X(JumpUnlessLess) X(JumpUnlessGreater) X(JumpUnlessLessEqual) \
    X(JumpUnlessGreaterEqual) X(TestElementsEqual) X(TestElementsNotEqual) X(TestElementsLess) \
    X(TestElementsGreater) X(TestElementsLessEqual) X(TestElementsGreaterEqual) X(JumpUnlessTrue) X(JumpUnlessEnds) X(Jump) X(Offer) X(ForStart) \
    X(ForTest) X(ForStep) X(ForLoop) X(GetElement) X(GetElementUnchecked) X(SetElement) \
    X(SetElementRead) X(SetElementWriteBack) X(GetElement1) X(GetElement2) X(SetElement1) \
    X(SetElement2) X(CallFunction) X(CallBuiltin) X(CallProcedure) X(Bind) X(SetResult) \
    X(Return) X(Write) X(Read) X(ReadEnter) X(Fail) X(Halt)
namespace detail {
constexpr bool opsInOrder() {
#define KUV_OP_VALUE(name) Op::name,
    constexpr Op listed[] = {KUV_OPS(KUV_OP_VALUE)};
#undef KUV_OP_VALUE
    for (size_t i = 0; i < std::size(listed); ++i)
        if (static_cast<size_t>(listed[i]) != i) return false;
    return std::size(listed) == static_cast<size_t>(Op::Halt) + 1;
}
static_assert(opsInOrder(), "KUV_OPS must list every instruction in the order of Op");
}  // namespace detail

struct Instruction {
    Op op;
    Operand a = 0, b = 0, c = 0, d = 0;
};

// Where an instruction's errors go: its node, and the variable nodes of its operands b, c, d
// (null for a temporary or a constant).
struct Site {
    AST* node = nullptr;
    AST* operands[3] = {nullptr, nullptr, nullptr};
    int conditionLine = -1;  // ΓΙΑ's tests: where the condition is reported (the others carry it in d)
};

struct OfferPoint {
    AST* node;
    std::optional<int> line;  // nullopt: a statement's visit; a line: a checkpoint
};

// An element's array and indexes. The indexes are operands read in order by the instruction
// (a variable in place, or a temporary that earlier instructions computed).
struct ElementSite {
    AST* element;                   // the ArrayAccessAST, for its messages
    const std::u16string* name;     // the array as written there
    Operand array;                  // the register holding the array
    std::vector<double> sizes;      // declared size per dimension
    std::vector<Operand> indexes;
    std::vector<AST*> indexNodes;   // where an index's errors go
    std::vector<AST*> indexVariables;  // the variable node of an index read in place, else null
    // An index written as a variable plus or minus a numeric literal (Κ - 1) is the variable
    // read in place with the literal added here, without an instruction of its own.
    struct Offset {
        Operand constant = kNoOperand;  // none: the index is the operand as it is
        bool subtract = false;
    };
    std::vector<Offset> offsets;
    // The same of the first two indexes, kept in the site itself: most arrays have one or two
    // dimensions.
    struct Near {
        Operand index = 0;
        Offset offset;
        double size = 0;
        AST* variable = nullptr;
        // The quick path: the offset's literal with its sign (0 without one), and the largest
        // index it takes (the declared size, at most 2^53).
        double shift = 0;
        double limit = 0;
    } near[2];
};

struct ReadSite {
    AST* target;
    const KUVType* expected;       // null only where checking failed to give one
    const std::u16string* name;    // as written in the statement
    std::u16string folded;         // set when the class is chosen from the first value read
    bool data = false;             // the Ψευδογλώσσα data list
};

struct Prototype;

struct Prototype {
    uint32_t number = 0;         // its place in Program::prototypes
    AST* declaration = nullptr;  // ProgramAST, ProcedureDeclarationAST or FunctionDeclarationAST
    SymbolScope* scope = nullptr;
    bool function = false;
    uint32_t variableCount = 0;  // the scope's slots
    uint32_t registerCount = 0;  // slots and temporaries
    std::vector<uint32_t> parameters;  // slots, header order
    bool bindsAtOnce = false;          // the code starts with Bind: no offer before it
    bool setsUp = false;               // a call sets constant or array slots (below)
    // A fresh frame: constants hold their values, arrays new empty storage.
    std::vector<std::pair<uint32_t, Value>> constantSlots;
    std::vector<std::pair<uint32_t, TypeRef>> arraySlots;

    std::vector<Instruction> code;
    std::vector<Site> sites;  // one per instruction
    std::vector<Value> constants;
    std::vector<ConstantDivisor> divisors;
    std::vector<OfferPoint> offers;
    std::vector<ElementSite> elements;
    std::vector<ReadSite> reads;
    std::vector<AST*> writes;                 // the WriteAST nodes
    std::vector<KUVError> failures;           // raised as they are
    std::vector<const Prototype*> callees;    // user subprograms called from here
    std::vector<Operand> arguments;           // the procedure calls' argument lists
    std::vector<CallableObject*> builtins;    // built-in functions called from here
};

// The whole program: the main prototype first.
struct Program {
    std::vector<std::unique_ptr<Prototype>> prototypes;
    const Prototype& main() const { return *prototypes.front(); }
};

}  // namespace kuv

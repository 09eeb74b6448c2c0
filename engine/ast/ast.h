// The syntax tree: one node class per construct, built by both parsers (ΓΛΩΣΣΑ and
// Ψευδογλώσσα), changed in place by the semantic passes, lowered for the machine (engine/exec).
//
// Ownership. Every node is owned by an `AstContext` (an arena) that lives as long as the tree;
// nodes point at each other with raw, non-owning pointers. One node may have several parents
// (the ΕΠΙΛΕΞΕ selector is the left operand of every case comparison; the type node of a
// declaration line is the `type` of every declaration of that line), and the type checker
// replaces operands in place; with an arena neither can free a node twice or leave one dangling,
// and dropping the context frees the whole tree in one flat loop (no recursion, so a very deep
// tree such as a+a+a+… cannot overflow the stack on destruction). Make nodes with
// `context.make<PlusAST>(left, right)`; never delete a node yourself.
//
// Shape. Each node has a kind (`ASTKind`, one per class) used for fast dispatch and checked
// downcasts (`node->is<IfAST>()`, `node->as<IfAST>()`), a position (`start`/`end` from
// `DebugInfoProvider`, (-1, -1) until a parser sets them) and `children`, the ordered list that
// passes walking "all children" follow. Fields are listed in construction order; the
// constructors fill `children` in the order each class documents, which is not always the
// field order (see ForAST).
//
// Fields that later stages fill (`closingLine`, `annotationKind`, `autoReadVariables`, a constant
// declaration's `type` and `value`, an array's `dimensionLengthNumbers`) are plain public
// fields; "absent" is -1 for a closingLine, AnnotationKind::None, null, a none Value or an empty
// list. The operands of a BinaryAST are private because replacing one must keep `children`
// in step (see BinaryAST::setLeft).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ast/ast_node_list.h"
#include "core/error.h"
#include "core/value.h"

namespace kuv {

// ---------------------------------------------------------------------------------------------
// Kinds

enum class ASTKind : uint8_t {
#define KUV_AST_KIND_ENUMERATOR(Class, Name, KindName) Name,
    KUV_AST_NODE_LIST(KUV_AST_KIND_ENUMERATOR)
#undef KUV_AST_KIND_ENUMERATOR
    // A class outside the visitor's table. No engine class has it; it exists so that a stray
    // node class gets the visitor's "Unknown AST node type" error instead of a wrong method.
    Other,
};

inline constexpr int kASTKindCount = static_cast<int>(ASTKind::Other);

// The kind name of a kind ("IfAST", "IntegerDivisonAST" …); "AST" for ASTKind::Other.
std::u16string_view astKindName(ASTKind kind);
// The kind whose kind name is exactly `name` (as astKindName spells it), if any. For lists of
// kind names such as the debugger's step points.
std::optional<ASTKind> astKindFromName(std::u16string_view name);

// Groups of kinds: the binary operators by kind of operation (+ - * / DIV MOD ^; = <> < > <= >=;
// ΚΑΙ Η), then one group per abstract base class.
constexpr bool isArithmeticOperatorKind(ASTKind k) {
    switch (k) {
        case ASTKind::Plus:
        case ASTKind::Minus:
        case ASTKind::Multiplication:
        case ASTKind::RealDivision:
        case ASTKind::IntegerDivision:
        case ASTKind::Mod:
        case ASTKind::Exponentiation:
            return true;
        default:
            return false;
    }
}
constexpr bool isComparisonOperatorKind(ASTKind k) {
    switch (k) {
        case ASTKind::Equals:
        case ASTKind::NotEquals:
        case ASTKind::LessThan:
        case ASTKind::GreaterThan:
        case ASTKind::LessEquals:
        case ASTKind::GreaterEquals:
            return true;
        default:
            return false;
    }
}
constexpr bool isLogicalOperatorKind(ASTKind k) { return k == ASTKind::And || k == ASTKind::Or; }
constexpr bool isBinaryKind(ASTKind k) {
    return k == ASTKind::Assignment || isArithmeticOperatorKind(k) || isComparisonOperatorKind(k) ||
           isLogicalOperatorKind(k);
}
constexpr bool isUnaryKind(ASTKind k) {
    return k == ASTKind::UnaryPlus || k == ASTKind::UnaryMinus || k == ASTKind::Not;
}
constexpr bool isConstantKind(ASTKind k) {
    return k == ASTKind::IntegerConstant || k == ASTKind::RealConstant || k == ASTKind::StringConstant ||
           k == ASTKind::True || k == ASTKind::False;
}
constexpr bool isTypeKind(ASTKind k) {
    return k == ASTKind::Integer || k == ASTKind::Real || k == ASTKind::String || k == ASTKind::Boolean ||
           k == ASTKind::Array;
}

// ---------------------------------------------------------------------------------------------
// Base class

#define KUV_AST_FORWARD(Class, Name, KindName) class Class;
KUV_AST_NODE_LIST(KUV_AST_FORWARD)
#undef KUV_AST_FORWARD

class AST;
class AstContext;
class KUVSymbol;
class SymbolScope;
using ASTList = std::vector<AST*>;

class AST : public DebugInfoProvider {
public:
    const ASTKind kind;
    // Ordered child nodes. Never holds a null pointer (addChild skips them). A shared node
    // appears in the children of each of its parents.
    ASTList children;

    AST(const AST&) = delete;
    AST& operator=(const AST&) = delete;
    ~AST() override = default;

    // The class name as messages show it. Virtual only so that a class outside the table can
    // name itself; engine classes answer from their kind.
    virtual std::u16string_view kindName() const { return astKindName(kind); }

    // Appends each node to `children`, in order; null pointers are skipped.
    template <class... Nodes>
    void addChild(Nodes*... nodes) {
        (appendChild(nodes), ...);
    }
    template <class T>
    void addChildren(const std::vector<T*>& nodes) {
        for (T* n : nodes) appendChild(n);
    }

    // The node that replaces this one when its value must have type `to`, made in `context`
    // without a position; null when this node has no such promotion. Only IntegerConstantAST
    // has one (to KUVReal), used by the type checker on literal operands.
    AST* promote(AstContext& context, const KUVType* to) const;

    // Checked downcasts: `is<BinaryAST>()`, `as<IfAST>()` (null when the node is not one).
    template <class T>
    bool is() const {
        if constexpr (requires { T::Kind; }) {
            return kind == T::Kind;
        } else {
            return T::classof(kind);
        }
    }
    template <class T>
    T* as() {
        return is<T>() ? static_cast<T*>(this) : nullptr;
    }
    template <class T>
    const T* as() const {
        return is<T>() ? static_cast<const T*>(this) : nullptr;
    }

protected:
    explicit AST(ASTKind k) : kind(k) {}

private:
    void appendChild(AST* node) {
        if (node) children.push_back(node);
    }
};

// ---------------------------------------------------------------------------------------------
// The arena

// Owns every node of one tree. Nodes are placed in large blocks (one allocation per block, not
// per node: a 2 MB program has about a million nodes) and destroyed together with the context,
// in one flat loop. Pointers to nodes stay valid until the context is destroyed, also across a
// move of the context. Not copyable.
class AstContext {
public:
    AstContext() = default;
    AstContext(AstContext&& other) noexcept;
    AstContext& operator=(AstContext&& other) noexcept;
    AstContext(const AstContext&) = delete;
    AstContext& operator=(const AstContext&) = delete;
    ~AstContext() { clear(); }

    template <class T, class... Args>
    T* make(Args&&... args) {
        static_assert(std::is_base_of_v<AST, T>, "AstContext holds syntax-tree nodes only");
        // Room first, so that nothing can fail between constructing the node and recording it.
        if (nodes_.size() == nodes_.capacity()) nodes_.reserve(nodes_.empty() ? 256 : nodes_.size() * 2);
        void* memory = allocate(sizeof(T), alignof(T));
        T* node = ::new (memory) T(std::forward<Args>(args)...);  // a throwing constructor only wastes the bytes
        nodes_.push_back(node);
        return node;
    }

    size_t nodeCount() const { return nodes_.size(); }
    // Whether any node made here has the kind (nodes made and then left out of the tree count).
    bool contains(ASTKind kind) const {
        for (const AST* node : nodes_)
            if (node->kind == kind) return true;
        return false;
    }

private:
    void* allocate(size_t size, size_t alignment);
    void clear() noexcept;

    std::vector<AST*> nodes_;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* cursor_ = nullptr;
    size_t remaining_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Abstract bases

// Two operands. Children: [left, right] when made; replacing an operand later (setLeft /
// setRight) removes the old node of that side from `children`, if it is there, and appends the
// new one at the end, so after replacing the left operand the children are [right, new left].
class BinaryAST : public AST {
public:
    AST* left() const { return left_; }
    AST* right() const { return right_; }
    void setLeft(AST* node) { replaceOperand(left_, node); }
    void setRight(AST* node) { replaceOperand(right_, node); }

    static constexpr bool classof(ASTKind k) { return isBinaryKind(k); }

protected:
    BinaryAST(ASTKind k, AST* left, AST* right) : AST(k) {
        children.reserve(2);
        setLeft(left);
        setRight(right);
    }

private:
    void replaceOperand(AST*& side, AST* node);
    AST* left_ = nullptr;
    AST* right_ = nullptr;
};

// One operand. Children: [target].
class UnaryAST : public AST {
public:
    AST* target;

    static constexpr bool classof(ASTKind k) { return isUnaryKind(k); }

protected:
    UnaryAST(ASTKind k, AST* t) : AST(k), target(t) {
        children.reserve(1);
        addChild(t);
    }
};

// Literals. `value` holds the literal's value and `dataType` its class (KUVInteger …). No
// children.
class ConstantAST : public AST {
public:
    Value value;
    const KUVType* dataType;

    static constexpr bool classof(ASTKind k) { return isConstantKind(k); }

protected:
    ConstantAST(ASTKind k, Value v, const KUVType* t) : AST(k), value(std::move(v)), dataType(t) {}
};

// Type names in declarations: the four scalar type nodes and ArrayAST.
class TypeAST : public AST {
public:
    // The scalar type of a scalar type node (KUVInteger for IntegerAST …); null for ArrayAST.
    const KUVType* scalarType() const;
    // The declared type: the scalar descriptor for a scalar type node, or for an ArrayAST a new
    // array type made on every call (see ArrayAST::dataType).
    TypeRef dataType() const;

    static constexpr bool classof(ASTKind k) { return isTypeKind(k); }

protected:
    explicit TypeAST(ASTKind k) : AST(k) {}
};

// ---------------------------------------------------------------------------------------------
// Program and declarations

// Children: declarations, then statements. The Ψευδογλώσσα parser sets `declarations` after
// inference and appends the same nodes to `children` after the statements.
class ProgramAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::Program;
    std::u16string name;  // as written
    // Constant declarations, then variable declarations, then procedure and function
    // declarations, each group in source order.
    ASTList declarations;
    ASTList statementList;
    int closingLine = -1;  // zero-based line of ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ (Ψευδογλώσσα: its Τέλος)
    // Ψευδογλώσσα only: folded names of the variables whose type the first value read decides.
    std::set<std::u16string> autoReadVariables;
    // The program's scope, set by symbol building. Not owned.
    SymbolScope* scope = nullptr;

    ProgramAST(std::u16string name, ASTList declarations, ASTList statementList);
};

// ΣΤΑΘΕΡΕΣ line. Children: variable, expression.
class ConstantDeclarationAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::ConstantDeclaration;
    VariableAST* variable;
    AST* expression;
    const KUVType* type = nullptr;  // the folded value's class, once constants are simplified
    Value value;                    // the folded value (none until then)

    ConstantDeclarationAST(VariableAST* variable, AST* expression);
};

// One declared name of a ΜΕΤΑΒΛΗΤΕΣ line. `type` is the line's shared scalar type node, or an
// ArrayAST of its own whose componentType is that shared node. Children: variable, type.
class VariableDeclarationAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::VariableDeclaration;
    VariableAST* variable;
    TypeAST* type;

    VariableDeclarationAST(VariableAST* variable, TypeAST* type);
};

// ΔΙΑΔΙΚΑΣΙΑ. `name` is not a child. Children: args, constant declarations, variable
// declarations, statements.
class ProcedureDeclarationAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::ProcedureDeclaration;
    VariableAST* name;
    std::vector<VariableAST*> args;  // parameter names, in header order
    std::vector<ConstantDeclarationAST*> constantDeclarations;
    std::vector<VariableDeclarationAST*> variableDeclarations;
    ASTList statementList;
    int closingLine = -1;  // line of ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ
    // The subprogram's own scope, set by symbol building. Not owned.
    SymbolScope* scope = nullptr;

    ProcedureDeclarationAST(VariableAST* name, std::vector<VariableAST*> args,
                            std::vector<ConstantDeclarationAST*> constantDeclarations,
                            std::vector<VariableDeclarationAST*> variableDeclarations, ASTList statementList);
};

// ΣΥΝΑΡΤΗΣΗ. `name` is not a child. Children: args, return type, constant declarations,
// variable declarations, statements.
class FunctionDeclarationAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::FunctionDeclaration;
    VariableAST* name;
    std::vector<VariableAST*> args;
    TypeAST* returnType;  // a scalar type node
    std::vector<ConstantDeclarationAST*> constantDeclarations;
    std::vector<VariableDeclarationAST*> variableDeclarations;
    ASTList statementList;
    int closingLine = -1;  // line of ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ
    // The subprogram's own scope, set by symbol building. Not owned.
    SymbolScope* scope = nullptr;

    FunctionDeclarationAST(VariableAST* name, std::vector<VariableAST*> args, TypeAST* returnType,
                           std::vector<ConstantDeclarationAST*> constantDeclarations,
                           std::vector<VariableDeclarationAST*> variableDeclarations, ASTList statementList);
};

// ---------------------------------------------------------------------------------------------
// Type names

class IntegerAST final : public TypeAST {
public:
    static constexpr ASTKind Kind = ASTKind::Integer;
    IntegerAST() : TypeAST(Kind) {}
};
class RealAST final : public TypeAST {
public:
    static constexpr ASTKind Kind = ASTKind::Real;
    RealAST() : TypeAST(Kind) {}
};
class StringAST final : public TypeAST {
public:
    static constexpr ASTKind Kind = ASTKind::String;
    StringAST() : TypeAST(Kind) {}
};
class BooleanAST final : public TypeAST {
public:
    static constexpr ASTKind Kind = ASTKind::Boolean;
    BooleanAST() : TypeAST(Kind) {}
};

// An array declaration's type. The size expressions are not children (constant simplification
// folds them into dimensionLengthNumbers); children: the component type only.
class ArrayAST final : public TypeAST {
public:
    static constexpr ASTKind Kind = ASTKind::Array;
    ASTList dimensionLength;  // size expressions, one per dimension
    TypeAST* componentType;   // the declaration line's shared scalar type node
    // One per dimension once constants are simplified: the folded size when it is an integer,
    // -1 when it is a constant of another type. Empty until then.
    std::vector<double> dimensionLengthNumbers;

    ArrayAST(ASTList dimensionLength, TypeAST* componentType);

    // A new array type (createKUVArray) from the component's scalar type and
    // dimensionLengthNumbers; two calls give two distinct, type-equal objects. Fails with a
    // "Program error:" KUVError without position when the component has no scalar type or the
    // sizes are not folded yet.
    TypeRef dataType() const;
};

// ---------------------------------------------------------------------------------------------
// Statements

// `left` <- `right`; `left` is a VariableAST or an ArrayAccessAST.
class AssignmentAST final : public BinaryAST {
public:
    static constexpr ASTKind Kind = ASTKind::Assignment;
    AssignmentAST(AST* left, AST* right) : BinaryAST(Kind, left, right) {}
};

// One branch of an ΑΝ chain (ΑΝ, ΑΛΛΙΩΣ_ΑΝ) or one case of ΕΠΙΛΕΞΕ. The following branch is
// linked with addNext: either another IfAST (`next`) or the statements of a final ΑΛΛΙΩΣ /
// ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ (`elseStatements`). Children: condition, statements, then the linked branch
// (the IfAST, or the else statements one by one), so a pass walking children reaches every
// branch of the chain.
class IfAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::If;
    AST* condition;
    ASTList statementList;
    IfAST* next = nullptr;    // the following branch, when it is an IfAST
    ASTList elseStatements;   // the final branch's statements, when it is a list
    // Only on the first IfAST of a chain: the line of ΤΕΛΟΣ_ΑΝ or ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ.
    int closingLine = -1;

    IfAST(AST* condition, ASTList statementList);

    // Links the following branch (never null). A second link of either form fails with the
    // KUVError (no position) "Cannot add next if node more than once" and changes nothing.
    void addNext(IfAST* branch);
    void addNext(ASTList statements);
    bool hasNext() const { return linked_; }
    bool hasElse() const { return linked_ && next == nullptr; }

private:
    void markLinked();
    bool linked_ = false;
};

// ΓΙΑ. Children: counter, step, start value, end value, statements (the step before the start:
// passes walking children meet it first).
class ForAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::For;
    AST* counter;  // VariableAST or ArrayAccessAST
    AST* startValue;
    AST* endValue;
    AST* step;  // the implicit step is an IntegerConstantAST 1 without position
    ASTList statementList;
    int closingLine = -1;  // line of ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ

    ForAST(AST* counter, AST* startValue, AST* endValue, AST* step, ASTList statementList);
};

// ΟΣΟ. Children: condition, statements.
class WhileAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::While;
    AST* condition;
    ASTList statementList;
    int closingLine = -1;  // line of ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ

    WhileAST(AST* condition, ASTList statementList);
};

// ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ … ΜΕΧΡΙΣ_ΟΤΟΥ. No closing line: the condition's own position serves.
// Children: condition, statements.
class RepeatAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::Repeat;
    AST* condition;
    ASTList statementList;

    RepeatAST(AST* condition, ASTList statementList);
};

// The Ψευδογλώσσα Δεδομένα / Αποτελέσματα lists; None on ΓΛΩΣΣΑ statements.
enum class AnnotationKind : uint8_t { None, Data, Results };
std::u16string_view annotationKindName(AnnotationKind kind);  // "", "data", "results"

// ΔΙΑΒΑΣΕ. `args` are VariableAST or ArrayAccessAST nodes (none: wait for Enter).
// Children: args.
class ReadAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::Read;
    ASTList args;
    AnnotationKind annotationKind = AnnotationKind::None;

    explicit ReadAST(ASTList args);
};

// ΓΡΑΨΕ. Children: args.
class WriteAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::Write;
    ASTList args;
    AnnotationKind annotationKind = AnnotationKind::None;

    explicit WriteAST(ASTList args);
};

// ΚΑΛΕΣΕ. Children: args.
class ProcedureCallAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::ProcedureCall;
    std::u16string name;  // as written
    ASTList args;
    // Set by symbol building, as on VariableAST.
    KUVSymbol* resolvedSymbol = nullptr;
    SymbolScope* resolvedScope = nullptr;

    ProcedureCallAST(std::u16string name, ASTList args);
};

// An empty statement (an empty line, or nothing where a statement could begin). No position.
class EmptyAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::Empty;
    EmptyAST() : AST(Kind) {}
};

// ---------------------------------------------------------------------------------------------
// Expressions

// A function call inside an expression. Children: args.
class FunctionCallAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::FunctionCall;
    std::u16string name;  // as written
    ASTList args;
    // Set by symbol building, as on VariableAST.
    KUVSymbol* resolvedSymbol = nullptr;
    SymbolScope* resolvedScope = nullptr;

    FunctionCallAST(std::u16string name, ASTList args);
};

// A name (variable, constant, array, subprogram, parameter). No children.
class VariableAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::Variable;
    std::u16string name;  // as written
    // Set by symbol building: the symbol the name resolved to (for a declared name, the symbol
    // declared) and the scope that declares it, so later stages need no lookup by name. Not
    // owned; valid while the run's scope tree lives.
    KUVSymbol* resolvedSymbol = nullptr;
    SymbolScope* resolvedScope = nullptr;

    explicit VariableAST(std::u16string name) : AST(Kind), name(std::move(name)) {}
};

// α[i, j]. Children: array, accessors.
class ArrayAccessAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::ArrayAccess;
    VariableAST* array;
    ASTList accessors;  // one index expression per dimension written
    // Set by symbol building, as on VariableAST.
    KUVSymbol* resolvedSymbol = nullptr;
    SymbolScope* resolvedScope = nullptr;

    ArrayAccessAST(VariableAST* array, ASTList accessors);
};

#define KUV_AST_BINARY_CLASS(Class, Name)                                    \
    class Class final : public BinaryAST {                                   \
    public:                                                                  \
        static constexpr ASTKind Kind = ASTKind::Name;                       \
        Class(AST* left, AST* right) : BinaryAST(Kind, left, right) {}       \
    };
KUV_AST_BINARY_CLASS(PlusAST, Plus)
KUV_AST_BINARY_CLASS(MinusAST, Minus)
KUV_AST_BINARY_CLASS(MultiplicationAST, Multiplication)
KUV_AST_BINARY_CLASS(RealDivisionAST, RealDivision)
KUV_AST_BINARY_CLASS(IntegerDivisionAST, IntegerDivision)
KUV_AST_BINARY_CLASS(ModAST, Mod)
KUV_AST_BINARY_CLASS(ExponentiationAST, Exponentiation)
KUV_AST_BINARY_CLASS(EqualsAST, Equals)
KUV_AST_BINARY_CLASS(NotEqualsAST, NotEquals)
KUV_AST_BINARY_CLASS(LessThanAST, LessThan)
KUV_AST_BINARY_CLASS(GreaterThanAST, GreaterThan)
KUV_AST_BINARY_CLASS(LessEqualsAST, LessEquals)
KUV_AST_BINARY_CLASS(GreaterEqualsAST, GreaterEquals)
KUV_AST_BINARY_CLASS(AndAST, And)
KUV_AST_BINARY_CLASS(OrAST, Or)
#undef KUV_AST_BINARY_CLASS

#define KUV_AST_UNARY_CLASS(Class, Name)                                     \
    class Class final : public UnaryAST {                                    \
    public:                                                                  \
        static constexpr ASTKind Kind = ASTKind::Name;                       \
        explicit Class(AST* target) : UnaryAST(Kind, target) {}              \
    };
KUV_AST_UNARY_CLASS(UnaryPlusAST, UnaryPlus)
KUV_AST_UNARY_CLASS(UnaryMinusAST, UnaryMinus)
KUV_AST_UNARY_CLASS(NotAST, Not)
#undef KUV_AST_UNARY_CLASS

// An integer literal; `value` is a KUVInteger value (possibly infinite for an over-long digit
// run). Its promotion to KUVReal is the one tree change the type checker makes.
class IntegerConstantAST final : public ConstantAST {
public:
    static constexpr ASTKind Kind = ASTKind::IntegerConstant;
    explicit IntegerConstantAST(Value value) : ConstantAST(Kind, std::move(value), KUVInteger::type()) {}

    // A new RealConstantAST holding this value promoted to KUVReal, without position. The value
    // layer's promotion decides what an infinite integer gives.
    RealConstantAST* promoteToReal(AstContext& context) const;
};

class RealConstantAST final : public ConstantAST {
public:
    static constexpr ASTKind Kind = ASTKind::RealConstant;
    explicit RealConstantAST(Value value) : ConstantAST(Kind, std::move(value), KUVReal::type()) {}
};

class StringConstantAST final : public ConstantAST {
public:
    static constexpr ASTKind Kind = ASTKind::StringConstant;
    explicit StringConstantAST(Value value) : ConstantAST(Kind, std::move(value), KUVString::type()) {}
};

// ΑΛΗΘΗΣ.
class TrueConstantAST final : public ConstantAST {
public:
    static constexpr ASTKind Kind = ASTKind::True;
    TrueConstantAST() : ConstantAST(Kind, KUVBoolean::make(true), KUVBoolean::type()) {}
};

// ΨΕΥΔΗΣ.
class FalseConstantAST final : public ConstantAST {
public:
    static constexpr ASTKind Kind = ASTKind::False;
    FalseConstantAST() : ConstantAST(Kind, KUVBoolean::make(false), KUVBoolean::type()) {}
};

// An integer range (two KUVInteger values). No grammar makes one; walkers still have a method
// for it. No children.
class SubrangeAST final : public AST {
public:
    static constexpr ASTKind Kind = ASTKind::Subrange;
    Value left;
    Value right;

    SubrangeAST(Value left, Value right) : AST(Kind), left(std::move(left)), right(std::move(right)) {}
};

}  // namespace kuv

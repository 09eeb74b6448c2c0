/*
 * Implements the AST's node arena, kind names and node constructors. AstContext hands out memory
 * from 64 KiB blocks by moving a cursor forward. clear() runs the destructor of every node listed
 * in nodes_ before the blocks are freed. Each constructor stores its fields, then lists the same
 * nodes as children in a fixed order. Kind names are built from KUV_AST_NODE_LIST, so index i
 * names ASTKind value i, which both name lookups rely on.
 */
#include "ast/ast.h"

#include <algorithm>
#include <array>

namespace kuv {

namespace {

// One name per entry of KUV_AST_NODE_LIST, in list order; the size is fixed to kASTKindCount, so a
// longer list fails to compile.
constexpr std::array<std::u16string_view, kASTKindCount> kKindNames = {
#define KUV_AST_KIND_NAME(Class, Name, KindName) u"" KindName,
    KUV_AST_NODE_LIST(KUV_AST_KIND_NAME)
#undef KUV_AST_KIND_NAME
};

// A TypeRef that does not own its descriptor: scalar descriptors are static.
TypeRef unownedType(const KUVType* type) { return TypeRef(TypeRef(), type); }

// A request larger than a block gets a block of its own, sized to fit it.
constexpr size_t kBlockSize = 64 * 1024;

}  // namespace

// The moved-from context is left empty. A null cursor and zero remaining force its next allocate
// to open a new block, and the cleared vectors keep its clear() from destroying nodes it no longer
// owns.
AstContext::AstContext(AstContext&& other) noexcept
    : nodes_(std::move(other.nodes_)),
      blocks_(std::move(other.blocks_)),
      cursor_(std::exchange(other.cursor_, nullptr)),
      remaining_(std::exchange(other.remaining_, 0)) {
    other.nodes_.clear();
    other.blocks_.clear();
}

AstContext& AstContext::operator=(AstContext&& other) noexcept {
    if (this != &other) {
        // This context's nodes and blocks go first; overwriting blocks_ alone would free node
        // memory without running the node destructors.
        clear();
        nodes_ = std::move(other.nodes_);
        blocks_ = std::move(other.blocks_);
        cursor_ = std::exchange(other.cursor_, nullptr);
        remaining_ = std::exchange(other.remaining_, 0);
        other.nodes_.clear();
        other.blocks_.clear();
    }
    return *this;
}

void* AstContext::allocate(size_t size, size_t alignment) {
    // Rounds the cursor up to alignment; e.g. an address ending in 0x13 with alignment 8 gives (8
    // - 3) % 8 = 5. Alignment must be nonzero. A null cursor gives 0, and the branch below runs
    // anyway.
    size_t padding = (alignment - reinterpret_cast<uintptr_t>(cursor_) % alignment) % alignment;
    if (!cursor_ || padding + size > remaining_) {
        // size + alignment covers the worst padding, e.g. 70000 bytes at alignment 16 gets a
        // 70016-byte block.
        size_t blockSize = std::max(kBlockSize, size + alignment);
        // The unused tail of the previous block is abandoned; every block stays in blocks_ until
        // clear.
        blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[blockSize]));  // left uninitialised
        cursor_ = blocks_.back().get();
        remaining_ = blockSize;
        // Padding is recomputed for the new block's own address.
        padding = (alignment - reinterpret_cast<uintptr_t>(cursor_) % alignment) % alignment;
    }
    void* result = cursor_ + padding;
    cursor_ += padding + size;
    remaining_ -= padding + size;
    return result;
}

void AstContext::clear() noexcept {
    // No node's destructor looks at another node, so the order does not matter.
    for (size_t i = nodes_.size(); i-- > 0;) nodes_[i]->~AST();
    nodes_.clear();
    blocks_.clear();
    cursor_ = nullptr;
    remaining_ = 0;
}

std::u16string_view astKindName(ASTKind kind) {
    auto index = static_cast<size_t>(kind);
    // A kind out of range answers the generic "AST" instead of reading past the array.
    return index < kKindNames.size() ? kKindNames[index] : std::u16string_view(u"AST");
}

// Searches the names in order; the first match wins, and an unknown name gives nullopt.
std::optional<ASTKind> astKindFromName(std::u16string_view name) {
    for (size_t i = 0; i < kKindNames.size(); ++i) {
        if (kKindNames[i] == name) return static_cast<ASTKind>(i);
    }
    return std::nullopt;
}

std::u16string_view annotationKindName(AnnotationKind kind) {
    switch (kind) {
        case AnnotationKind::Data: return u"data";
        case AnnotationKind::Results: return u"results";
        case AnnotationKind::None: break;
    }
    // None, and any value outside the enum, map to an empty name.
    return u"";
}

// Only an integer constant going to real is promoted, into a new node in context; every other case
// gives nullptr, which callers must check.
AST* AST::promote(AstContext& context, const KUVType* to) const {
    if (kind == ASTKind::IntegerConstant && to == KUVReal::type()) {
        return static_cast<const IntegerConstantAST*>(this)->promoteToReal(context);
    }
    return nullptr;
}

// side refers to one of this node's operand fields, so the field and children are kept in step.
// The old operand leaves children (first match only), and the new one is appended at the end, so
// child order can change.
void BinaryAST::replaceOperand(AST*& side, AST* node) {
    if (side) {
        auto it = std::find(children.begin(), children.end(), side);
        if (it != children.end()) children.erase(it);
    }
    side = node;
    addChild(node);
}

// Only the four scalar type nodes map to a descriptor here; Array and any other kind give nullptr.
const KUVType* TypeAST::scalarType() const {
    switch (kind) {
        case ASTKind::Integer: return KUVInteger::type();
        case ASTKind::Real: return KUVReal::type();
        case ASTKind::String: return KUVString::type();
        case ASTKind::Boolean: return KUVBoolean::type();
        default: return nullptr;
    }
}

TypeRef TypeAST::dataType() const {
    // Arrays build a new owned descriptor, while scalars wrap their static one without ownership.
    if (kind == ASTKind::Array) return static_cast<const ArrayAST*>(this)->dataType();
    return unownedType(scalarType());
}

ProgramAST::ProgramAST(std::u16string n, ASTList decls, ASTList statements)
    : AST(Kind), name(std::move(n)), declarations(std::move(decls)), statementList(std::move(statements)) {
    // Declarations come before statements, the order a walk over children sees.
    children.reserve(declarations.size() + statementList.size());
    addChildren(declarations);
    addChildren(statementList);
}

ConstantDeclarationAST::ConstantDeclarationAST(VariableAST* v, AST* e) : AST(Kind), variable(v), expression(e) {
    children.reserve(2);
    addChild(variable, expression);
}

VariableDeclarationAST::VariableDeclarationAST(VariableAST* v, TypeAST* t) : AST(Kind), variable(v), type(t) {
    children.reserve(2);
    addChild(variable, type);
}

ProcedureDeclarationAST::ProcedureDeclarationAST(VariableAST* n, std::vector<VariableAST*> a,
                                                 std::vector<ConstantDeclarationAST*> constants,
                                                 std::vector<VariableDeclarationAST*> variables, ASTList statements)
    : AST(Kind),
      name(n),
      args(std::move(a)),
      constantDeclarations(std::move(constants)),
      variableDeclarations(std::move(variables)),
      statementList(std::move(statements)) {
    children.reserve(args.size() + constantDeclarations.size() + variableDeclarations.size() + statementList.size());
    addChildren(args);
    addChildren(constantDeclarations);
    addChildren(variableDeclarations);
    addChildren(statementList);
}

FunctionDeclarationAST::FunctionDeclarationAST(VariableAST* n, std::vector<VariableAST*> a, TypeAST* r,
                                               std::vector<ConstantDeclarationAST*> constants,
                                               std::vector<VariableDeclarationAST*> variables, ASTList statements)
    : AST(Kind),
      name(n),
      args(std::move(a)),
      returnType(r),
      constantDeclarations(std::move(constants)),
      variableDeclarations(std::move(variables)),
      statementList(std::move(statements)) {
    // The +1 is the return type, listed between the arguments and the declarations.
    children.reserve(args.size() + 1 + constantDeclarations.size() + variableDeclarations.size() +
                     statementList.size());
    addChildren(args);
    addChild(returnType);
    addChildren(constantDeclarations);
    addChildren(variableDeclarations);
    addChildren(statementList);
}

ArrayAST::ArrayAST(ASTList sizes, TypeAST* component)
    : TypeAST(Kind), dimensionLength(std::move(sizes)), componentType(component) {
    // Only the component type is a child; the size expressions in dimensionLength are not listed
    // among the children.
    addChild(componentType);
}

// Needs a scalar component and one number in dimensionLengthNumbers per size expression; if either
// is missing, it throws KUVError instead of returning an empty type.
TypeRef ArrayAST::dataType() const {
    const KUVType* component = componentType ? componentType->scalarType() : nullptr;
    if (!component) {
        throw KUVError(u"Program error: Could not calculate ArrayAST data type: component type has no data type");
    }
    if (dimensionLengthNumbers.size() != dimensionLength.size()) {
        throw KUVError(u"Program error: Could not calculate ArrayAST data type: dimension length numbers not filled");
    }
    return createKUVArray(component, dimensionLengthNumbers);
}

IfAST::IfAST(AST* c, ASTList statements) : AST(Kind), condition(c), statementList(std::move(statements)) {
    children.reserve(1 + statementList.size());
    addChild(condition);
    addChildren(statementList);
}

void IfAST::markLinked() {
    // An if node takes one continuation, either a further branch or an else list, and only once; a
    // second addNext of either form throws.
    if (linked_) throw KUVError(u"Cannot add next if node more than once");
    linked_ = true;
}

void IfAST::addNext(IfAST* branch) {
    markLinked();
    next = branch;
    addChild(branch);
}

void IfAST::addNext(ASTList statements) {
    markLinked();
    elseStatements = std::move(statements);
    addChildren(elseStatements);
}

ForAST::ForAST(AST* c, AST* start, AST* end, AST* s, ASTList statements)
    : AST(Kind), counter(c), startValue(start), endValue(end), step(s), statementList(std::move(statements)) {
    children.reserve(4 + statementList.size());
    // Children are listed as counter, step, start, end, which is not the constructor's parameter
    // order.
    addChild(counter, step, startValue, endValue);
    addChildren(statementList);
}

WhileAST::WhileAST(AST* c, ASTList statements) : AST(Kind), condition(c), statementList(std::move(statements)) {
    children.reserve(1 + statementList.size());
    addChild(condition);
    addChildren(statementList);
}

RepeatAST::RepeatAST(AST* c, ASTList statements) : AST(Kind), condition(c), statementList(std::move(statements)) {
    children.reserve(1 + statementList.size());
    addChild(condition);
    addChildren(statementList);
}

ReadAST::ReadAST(ASTList a) : AST(Kind), args(std::move(a)) { addChildren(args); }

WriteAST::WriteAST(ASTList a) : AST(Kind), args(std::move(a)) { addChildren(args); }

ProcedureCallAST::ProcedureCallAST(std::u16string n, ASTList a) : AST(Kind), name(std::move(n)), args(std::move(a)) {
    addChildren(args);
}

FunctionCallAST::FunctionCallAST(std::u16string n, ASTList a) : AST(Kind), name(std::move(n)), args(std::move(a)) {
    addChildren(args);
}

ArrayAccessAST::ArrayAccessAST(VariableAST* a, ASTList indexes) : AST(Kind), array(a), accessors(std::move(indexes)) {
    children.reserve(1 + accessors.size());
    addChild(array);
    addChildren(accessors);
}

// The value's own promote converts it, and the new node belongs to context.
RealConstantAST* IntegerConstantAST::promoteToReal(AstContext& context) const {
    return context.make<RealConstantAST>(value.promote(KUVReal::type()));
}

}  // namespace kuv

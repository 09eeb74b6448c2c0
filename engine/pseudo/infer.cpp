#include "pseudo/infer.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/folding.h"
#include "lexer/keywords.h"

namespace kuv {
namespace {

// Nominal size of every dimension of a generated array: the largest ΓΛΩΣΣΑ integer index. Only
// cells written are stored, so the size costs nothing.
constexpr double kArrayDimensionSize = 2147483647;

enum class Inferred : uint8_t { Undecided, Integer, Real, String, Boolean };

struct Entry {
    std::u16string folded;
    bool isArray = false;
    int dimensions = 0;
    Inferred type = Inferred::Undecided;
    VariableAST* first = nullptr;             // first name node (an array's: in its first access)
    ArrayAccessAST* firstAccess = nullptr;    // arrays only
    bool readFirst = false;                   // read before any other use
    bool integerRequired = false;             // plain DIV / MOD operand or plain ΓΙΑ counter
};

std::u16string fillName(std::u16string_view pattern, std::u16string_view name) {
    std::u16string text(pattern);
    const size_t at = text.find(u"{name}");
    if (at != std::u16string::npos) text.replace(at, 6, name);
    return text;
}

bool isArithmetic(ASTKind k) { return isArithmeticOperatorKind(k); }

bool isComparison(ASTKind k) { return isComparisonOperatorKind(k); }

// What inference keeps per node: the entry of a name node (also of an array's name inside its
// access), and the last typing of a composite expression that changed nothing.
struct NodeInfo {
    int entry = -1;
    uint32_t memoVersion = 0;
    bool memo = false;
    Inferred memoWant = Inferred::Undecided;
    Inferred memoResult = Inferred::Undecided;
};

// Node → NodeInfo with open addressing: one probe per lookup in the common case, which matters
// because every typing of every name asks for it (a 2 MB algorithm has about half a million
// nodes and is scanned several times).
class NodeTable {
public:
    explicit NodeTable(size_t expected) {
        size_t capacity = 16;
        while (capacity < expected * 2) capacity *= 2;
        slots_.resize(capacity);
        mask_ = capacity - 1;
    }

    NodeInfo* find(const AST* node) {
        for (size_t i = slot(node);; i = (i + 1) & mask_) {
            if (slots_[i].node == node) return &slots_[i].info;
            if (!slots_[i].node) return nullptr;
        }
    }

    NodeInfo& operator[](const AST* node) {
        if ((size_ + 1) * 2 > slots_.size()) grow();
        for (size_t i = slot(node);; i = (i + 1) & mask_) {
            if (slots_[i].node == node) return slots_[i].info;
            if (!slots_[i].node) {
                slots_[i].node = node;
                ++size_;
                return slots_[i].info;
            }
        }
    }

private:
    struct Slot {
        const AST* node = nullptr;
        NodeInfo info;
    };

    size_t slot(const AST* node) const {
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node));
        return static_cast<size_t>((bits >> 3) * 0x9E3779B97F4A7C15ull >> 20) & mask_;
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        size_ = 0;
        for (const Slot& s : old) {
            if (s.node) (*this)[s.node] = s.info;
        }
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t size_ = 0;
};

// Folded names as keys, looked up by a view (no allocation per name node).
struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
};
using EntryIndex = std::unordered_map<std::u16string, int, FoldedHash, std::equal_to<>>;

class Inference {
public:
    Inference(ProgramAST* program, AstContext& context) : program_(program), context_(context) {}

    void run() {
        size_t nodes = 0;
        walk([&](AST*) {
            ++nodes;
            return true;
        });
        nodes_ = std::make_unique<NodeTable>(nodes);
        registerArrays();
        registerScalars();
        propagate();
        std::vector<ReadAST*> reads = readingRules();
        widenReadItems(reads);
        propagate();
        declare();
    }

private:
    // ---- walking

    // Pre-order over `children`, with an explicit stack (trees may be deep). `visit` returns
    // whether to go below the node.
    template <class Visit>
    void walk(Visit&& visit) {
        std::vector<AST*> stack{program_};
        while (!stack.empty()) {
            AST* node = stack.back();
            stack.pop_back();
            if (!visit(node)) continue;
            for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(*it);
        }
    }

    int entryOf(const VariableAST* name) const {
        const NodeInfo* info = nodes_->find(name);
        if (!info || info->entry < 0) throw KUVError(*name, u"Program error: name not registered by inference");
        return info->entry;
    }

    // The entry for a folded name, made (as `made`) when there is none yet.
    int entryFor(std::u16string_view name, bool& made) {
        char16_t buffer[64];
        std::u16string slow;
        std::u16string_view folded;
        if (name.size() <= std::size(buffer) && foldNameFast(name, buffer)) {
            folded = std::u16string_view(buffer, name.size());
        } else {
            slow = toUpperCaseNormalizedGreek(name);
            folded = slow;
        }
        auto it = byName_.find(folded);
        made = it == byName_.end();
        if (!made) return it->second;
        const int index = static_cast<int>(entries_.size());
        byName_.emplace(std::u16string(folded), index);
        entries_.emplace_back();
        entries_.back().folded = std::u16string(folded);
        return index;
    }

    // ---- steps 1 and 2: the entries

    void checkDimensions(ArrayAccessAST* access, const Entry& entry) const {
        const size_t n = access->accessors.size();
        if (n > 2) throw KUVError(*access, u"Η Ψευδογλώσσα υποστηρίζει πίνακες έως δύο διαστάσεων.");
        if (static_cast<int>(n) != entry.dimensions) {
            std::u16string text = fillName(u"Ο πίνακας {name} έχει {n} διαστάσεις.", access->array->name);
            const std::string count = std::to_string(entry.dimensions);
            text.replace(text.find(u"{n}"), 3, std::u16string(count.begin(), count.end()));
            throw KUVError(*access, std::move(text));
        }
    }

    void registerArrays() {
        walk([&](AST* node) {
            if (ArrayAccessAST* access = node->as<ArrayAccessAST>()) {
                bool made = false;
                const int index = entryFor(access->array->name, made);
                Entry& entry = entries_[index];
                if (made) {
                    if (access->accessors.size() > 2)
                        throw KUVError(*access, u"Η Ψευδογλώσσα υποστηρίζει πίνακες έως δύο διαστάσεων.");
                    entry.isArray = true;
                    entry.dimensions = static_cast<int>(access->accessors.size());
                    entry.first = access->array;
                    entry.firstAccess = access;
                }
                checkDimensions(access, entry);
                (*nodes_)[access->array].entry = index;
            }
            return true;
        });
    }

    void registerScalars() {
        walk([&](AST* node) {
            VariableAST* name = node->as<VariableAST>();
            if (!name) return true;
            NodeInfo& info = (*nodes_)[name];
            if (info.entry >= 0) return true;  // an array's name inside its access
            bool made = false;
            const int index = entryFor(name->name, made);
            if (made) {
                entries_[index].first = name;
                ++scalarCount_;
            }
            // A bare name of an array maps to the array's entry; using it fails (giveName).
            info.entry = index;
            return true;
        });
    }

    // ---- giving a type to a target

    void apply(int index, Inferred to, const DebugInfoProvider& at, std::u16string_view written) {
        if (to == Inferred::Undecided) return;
        Entry& entry = entries_[index];
        if (entry.type == to || (entry.type == Inferred::Real && to == Inferred::Integer)) return;
        if (entry.type == Inferred::Undecided || (entry.type == Inferred::Integer && to == Inferred::Real)) {
            entry.type = to;
            ++version_;
            return;
        }
        throw KUVError(at, fillName(u"Ασυμβίβαστος τύπος για {name}.", written));
    }

    Inferred giveName(VariableAST* name, Inferred to) {
        const int index = entryOf(name);
        if (entries_[index].isArray)
            throw KUVError(*name, fillName(u"Το {name} χρησιμοποιείται και ως πίνακας και ως απλή μεταβλητή.", name->name));
        apply(index, to, *name, name->name);
        return entries_[index].type;
    }

    Inferred giveElement(ArrayAccessAST* access, Inferred to) {
        const int index = entryOf(access->array);
        checkDimensions(access, entries_[index]);
        apply(index, to, *access, access->array->name);
        return entries_[index].type;
    }

    // A name or an array element; anything else is not a target and is left alone.
    Inferred give(AST* target, Inferred to) {
        if (VariableAST* name = target->as<VariableAST>()) return giveName(name, to);
        if (ArrayAccessAST* access = target->as<ArrayAccessAST>()) return giveElement(access, to);
        return Inferred::Undecided;
    }

    // ---- typing an expression, optionally with a wanted type

    Inferred typeOf(AST* node, Inferred want = Inferred::Undecided) {
        switch (node->kind) {
            case ASTKind::Variable: return giveName(node->as<VariableAST>(), want);
            case ASTKind::IntegerConstant: return Inferred::Integer;
            case ASTKind::RealConstant: return Inferred::Real;
            case ASTKind::StringConstant: return Inferred::String;
            case ASTKind::True:
            case ASTKind::False: return Inferred::Boolean;
            default: break;
        }
        if (isOperatorOfRun(node)) return typeRun(node);
        // Only elements and unary signs pass the wanted type on; for the rest it is irrelevant.
        const bool usesWant =
            node->kind == ASTKind::ArrayAccess || node->kind == ASTKind::UnaryPlus || node->kind == ASTKind::UnaryMinus;
        if (const NodeInfo* info = nodes_->find(node);
            info && info->memo && info->memoVersion == version_ && (!usesWant || info->memoWant == want))
            return info->memoResult;
        const uint32_t before = version_;
        const Inferred result = typeComposite(node, want);
        // Typing again from the same types would repeat exactly what this typing did: nothing.
        if (version_ == before) {
            NodeInfo& info = (*nodes_)[node];
            info.memo = true;
            info.memoVersion = before;
            info.memoWant = want;
            info.memoResult = result;
        }
        return result;
    }

    // An arithmetic operator whose left operand is one too, or a ΚΑΙ / Η whose left operand is one
    // too: a run that leans left, as long as the algorithm makes it (a sum of thousands of terms).
    static bool isOperatorOfRun(AST* node) {
        const bool logical = isLogicalOperatorKind(node->kind);
        if (!logical && !isArithmetic(node->kind)) return false;
        const ASTKind left = static_cast<BinaryAST*>(node)->left()->kind;
        return logical ? isLogicalOperatorKind(left) : isArithmetic(left);
    }

    // typeOf of such an operator, without a recursion per operator of the run: each operator's
    // typing is a frame on a stack of its own, doing exactly what typeOf and typeComposite do for
    // it, in the same order (the memo included); only right operands are typed by recursion.
    Inferred typeRun(AST* top) {
        struct Frame {
            BinaryAST* node;
            uint32_t before;
            int phase;
            Inferred result;
        };
        std::vector<Frame> stack;
        Inferred ret = Inferred::Undecided;  // what the last finished typing gave
        // Types `node` as typeOf would: its own frame for an operator of the run, else directly.
        auto call = [&](AST* node, Inferred want) {
            if (!isArithmetic(node->kind) && !isLogicalOperatorKind(node->kind)) {
                ret = typeOf(node, want);
                return;
            }
            if (const NodeInfo* info = nodes_->find(node); info && info->memo && info->memoVersion == version_) {
                ret = info->memoResult;
                return;
            }
            stack.push_back({static_cast<BinaryAST*>(node), version_, 0, Inferred::Undecided});
        };
        auto finish = [&](Inferred result) {
            const Frame& f = stack.back();
            if (version_ == f.before) {
                NodeInfo& info = (*nodes_)[f.node];
                info.memo = true;
                info.memoVersion = f.before;
                info.memoWant = Inferred::Undecided;
                info.memoResult = result;
            }
            ret = result;
            stack.pop_back();
        };
        call(top, Inferred::Undecided);
        while (!stack.empty()) {
            Frame& f = stack.back();
            BinaryAST* node = f.node;
            const bool logical = isLogicalOperatorKind(node->kind);
            switch (f.phase++) {
                case 0:
                    call(node->left(), logical ? Inferred::Boolean : Inferred::Undecided);
                    break;
                case 1:
                    if (logical) {
                        typeOf(node->right(), Inferred::Boolean);
                        finish(Inferred::Boolean);
                    } else {
                        const Inferred left = ret;
                        const Inferred right = typeOf(node->right());
                        const Inferred result =
                            (node->kind == ASTKind::RealDivision || left == Inferred::Real || right == Inferred::Real)
                                ? Inferred::Real
                                : Inferred::Integer;
                        stack.back().result = result;  // `f` may have moved: typeOf can recurse, not push
                        call(node->left(), result);
                    }
                    break;
                default: {
                    const Inferred result = f.result;
                    typeOf(node->right(), result);
                    finish(result);
                }
            }
        }
        return ret;
    }

    Inferred typeComposite(AST* node, Inferred want) {
        if (ArrayAccessAST* access = node->as<ArrayAccessAST>()) {
            for (AST* index : access->accessors) typeOf(index, Inferred::Integer);
            return giveElement(access, want);
        }
        if (FunctionCallAST* call = node->as<FunctionCallAST>()) {
            const std::u16string folded = toUpperCaseNormalizedGreek(call->name);
            const bool randomInteger = folded == u"Τ_Α";
            for (AST* arg : call->args) typeOf(arg, randomInteger ? Inferred::Integer : Inferred::Real);
            return (randomInteger || folded == u"Α_Μ") ? Inferred::Integer : Inferred::Real;
        }
        if (isLogicalOperatorKind(node->kind)) {
            BinaryAST* binary = node->as<BinaryAST>();
            typeOf(binary->left(), Inferred::Boolean);
            typeOf(binary->right(), Inferred::Boolean);
            return Inferred::Boolean;
        }
        if (NotAST* negation = node->as<NotAST>()) {
            typeOf(negation->target, Inferred::Boolean);
            return Inferred::Boolean;
        }
        if (isComparison(node->kind)) {
            BinaryAST* binary = node->as<BinaryAST>();
            const Inferred left = typeOf(binary->left());
            const Inferred right = typeOf(binary->right());
            if (left != Inferred::Undecided) typeOf(binary->right(), left);
            if (right != Inferred::Undecided) typeOf(binary->left(), right);
            return Inferred::Boolean;
        }
        if (isArithmetic(node->kind)) {
            BinaryAST* binary = node->as<BinaryAST>();
            const Inferred left = typeOf(binary->left());
            const Inferred right = typeOf(binary->right());
            const Inferred result =
                (node->kind == ASTKind::RealDivision || left == Inferred::Real || right == Inferred::Real)
                    ? Inferred::Real
                    : Inferred::Integer;
            typeOf(binary->left(), result);
            typeOf(binary->right(), result);
            return result;
        }
        if (node->kind == ASTKind::UnaryPlus || node->kind == ASTKind::UnaryMinus)
            return typeOf(node->as<UnaryAST>()->target, want);
        return Inferred::Undecided;
    }

    // ---- step 3: propagation

    void scan() {
        walk([&](AST* node) {
            switch (node->kind) {
                case ASTKind::Assignment: {
                    AssignmentAST* assignment = node->as<AssignmentAST>();
                    const Inferred value = typeOf(assignment->right());
                    const Inferred target = give(assignment->left(), value);
                    if (target != Inferred::Undecided) typeOf(assignment->right(), target);
                    return false;
                }
                case ASTKind::Read:
                    for (AST* item : node->as<ReadAST>()->args) {
                        if (ArrayAccessAST* access = item->as<ArrayAccessAST>()) {
                            for (AST* index : access->accessors) typeOf(index, Inferred::Integer);
                        }
                    }
                    return false;
                case ASTKind::For: {
                    ForAST* loop = node->as<ForAST>();
                    give(loop->counter, Inferred::Integer);
                    typeOf(loop->startValue, Inferred::Integer);
                    typeOf(loop->endValue, Inferred::Integer);
                    typeOf(loop->step, Inferred::Integer);
                    return true;  // on to the body
                }
                case ASTKind::If:
                    typeOf(node->as<IfAST>()->condition, Inferred::Boolean);
                    return true;
                case ASTKind::While:
                    typeOf(node->as<WhileAST>()->condition, Inferred::Boolean);
                    return true;
                case ASTKind::Repeat:
                    typeOf(node->as<RepeatAST>()->condition, Inferred::Boolean);
                    return true;
                case ASTKind::Write:
                    for (AST* item : node->as<WriteAST>()->args) typeOf(item);
                    return false;
                case ASTKind::Program:
                    return true;
                default:
                    // Expressions hold no statements, so nothing below them needs the scan.
                    return false;
            }
        });
    }

    void propagate() {
        const size_t limit = scalarCount_ + 3;
        for (size_t i = 0; i < limit; ++i) {
            const uint32_t before = version_;
            scan();
            if (version_ == before) return;
        }
    }

    // ---- steps 4 and 5: reading

    int readItemEntry(AST* item) const {
        if (ArrayAccessAST* access = item->as<ArrayAccessAST>()) return entryOf(access->array);
        return entryOf(item->as<VariableAST>());
    }

    void requireInteger(AST* operand) {
        if (VariableAST* name = operand->as<VariableAST>()) entries_[entryOf(name)].integerRequired = true;
    }

    // Marks readFirst and integerRequired; returns the reading nodes in walk order.
    std::vector<ReadAST*> readingRules() {
        std::vector<ReadAST*> reads;
        std::vector<bool> met(entries_.size(), false);
        walk([&](AST* node) {
            switch (node->kind) {
                case ASTKind::Variable:
                    met[entryOf(node->as<VariableAST>())] = true;
                    break;
                case ASTKind::Read: {
                    ReadAST* read = node->as<ReadAST>();
                    reads.push_back(read);
                    for (AST* item : read->args) {
                        const int index = readItemEntry(item);
                        if (!met[index]) entries_[index].readFirst = true;
                    }
                    break;
                }
                case ASTKind::IntegerDivision:
                case ASTKind::Mod:
                    requireInteger(node->as<BinaryAST>()->left());
                    requireInteger(node->as<BinaryAST>()->right());
                    break;
                case ASTKind::For:
                    requireInteger(node->as<ForAST>()->counter);
                    break;
                default:
                    break;
            }
            return true;
        });
        return reads;
    }

    void widenReadItems(const std::vector<ReadAST*>& reads) {
        for (ReadAST* read : reads) {
            for (AST* item : read->args) {
                if (VariableAST* name = item->as<VariableAST>(); name && entries_[entryOf(name)].isArray)
                    giveName(name, Inferred::Real);  // fails: an array's name used as a variable
                Entry& entry = entries_[readItemEntry(item)];
                if (entry.type == Inferred::Undecided) {
                    // The first value typed at run time decides between number and text.
                    program_->autoReadVariables.insert(entry.folded);
                    give(item, Inferred::Real);
                } else if (entry.type == Inferred::Integer && entry.readFirst && !entry.integerRequired) {
                    give(item, Inferred::Real);
                }
            }
        }
    }

    // ---- step 7: declarations

    TypeAST* typeNode(Inferred type, const DebugInfoProvider& at) {
        TypeAST* node = nullptr;
        switch (type) {
            case Inferred::Integer: node = context_.make<IntegerAST>(); break;
            case Inferred::Real: node = context_.make<RealAST>(); break;
            case Inferred::String: node = context_.make<StringAST>(); break;
            case Inferred::Boolean: node = context_.make<BooleanAST>(); break;
            case Inferred::Undecided: throw KUVError(at, u"Program error: declaring an undecided type");
        }
        node->inheritPositionFrom(at);
        return node;
    }

    VariableDeclarationAST* declaration(const Entry& entry, TypeAST* type) {
        // The declaration reads as if written at the first use, with that use's spelling.
        auto* name = context_.make<VariableAST>(entry.first->name);
        name->inheritPositionFrom(*entry.first);
        auto* node = context_.make<VariableDeclarationAST>(name, type);
        node->inheritPositionFrom(*entry.first);
        return node;
    }

    void declare() {
        ASTList declarations;
        declarations.reserve(entries_.size());
        for (const Entry& entry : entries_) {
            if (!entry.isArray) continue;
            if (entry.type == Inferred::Undecided) {
                throw KUVError(*entry.firstAccess,
                               fillName(u"Ο δείκτης του πίνακα «{name}» είναι εκτός ορίων: δεν έχει αρχικοποιηθεί "
                                        u"κανένα στοιχείο.",
                                        entry.firstAccess->array->name));
            }
            ASTList sizes;
            for (int d = 0; d < entry.dimensions; ++d) {
                auto* size = context_.make<IntegerConstantAST>(KUVInteger::make(kArrayDimensionSize));
                size->inheritPositionFrom(*entry.first);
                sizes.push_back(size);
            }
            auto* array = context_.make<ArrayAST>(std::move(sizes), typeNode(entry.type, *entry.first));
            array->inheritPositionFrom(*entry.first);
            declarations.push_back(declaration(entry, array));
        }
        for (const Entry& entry : entries_) {
            if (entry.isArray) continue;
            if (entry.type == Inferred::Undecided)
                throw KUVError(*entry.first, fillName(u"Δεν προσδιορίζεται ο τύπος της μεταβλητής {name}.", entry.first->name));
            declarations.push_back(declaration(entry, typeNode(entry.type, *entry.first)));
        }
        program_->addChildren(declarations);
        program_->declarations = std::move(declarations);
    }

    ProgramAST* program_;
    AstContext& context_;
    std::vector<Entry> entries_;  // in the order made: every array before every scalar
    EntryIndex byName_;
    std::unique_ptr<NodeTable> nodes_;
    size_t scalarCount_ = 0;
    // Counts every change of an entry's type. Each entry changes at most twice (undecided, then
    // integer, then real), so it cannot wrap.
    uint32_t version_ = 0;
};

}  // namespace

void infer(ProgramAST* program, AstContext& context) { Inference(program, context).run(); }

}  // namespace kuv

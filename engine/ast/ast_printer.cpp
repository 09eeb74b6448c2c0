/*
 * Renders a syntax tree as indented text, one line per node. entriesOf lists a node's named
 * sub-nodes in field order, and fieldsOf lists its scalar fields; describeNode joins the kind
 * name, those fields and the position into one line. printTree walks the tree depth first with an
 * explicit stack of frames, each holding a node's entries and the index of the next one to print.
 * It also keeps the set of nodes on the current path, so a node met again below itself is marked
 * rather than expanded, while a shared node prints under every parent.
 */
#include "ast/ast_printer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "core/text.h"

namespace kuv {

namespace {

// Past this many levels the indentation stays at 128 spaces, and each line carries its level
// instead.
constexpr size_t kMaxIndentLevel = 64;

// One sub-node to print: the label shown before it (a field name, or a list name with its index)
// and the node, which may be null and then prints as (none).
struct Entry {
    std::string label;
    const AST* node;
};

std::string utf8(std::u16string_view text) { return utf16ToUtf8(text); }

// With to_chars this is the shortest text that reads back as the same double, e.g. 2.5 prints
// "2.5" and 3 prints "3".
std::string number(double v) {
    char buffer[64];
#if defined(__cpp_lib_to_chars)
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
#else
    // Without floating-point to_chars (the WebAssembly build): the shortest %g form that reads
    // back as the same double.
    for (int precision = 1; precision < 17; ++precision) {
        // Precision grows from 1 until the text parses back equal: 0.1 stops at precision 1, while
        // 1.0/3 needs 16 digits.
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, v);
        if (std::strtod(buffer, nullptr) == v) return buffer;
    }
    // No precision below 17 matched, and 17 significant digits always reproduce a double.
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
#endif
}

// Wraps the UTF-8 text in double quotes and backslash-escapes quotes, backslashes, newlines,
// carriage returns and tabs, so a string constant stays on one output line. Other bytes, such as
// the multi-byte sequences of Greek letters, are copied unchanged.
std::string quoted(std::u16string_view text) {
    std::string out = "\"";
    for (char c : utf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Maps a type's kind to its class name. A null type prints (none), and a kind value outside the
// switch falls through to "?".
std::string typeLabel(const KUVType* type) {
    if (!type) return "(none)";
    switch (type->kind) {
        case TypeKind::Integer: return "KUVInteger";
        case TypeKind::Real: return "KUVReal";
        case TypeKind::String: return "KUVString";
        case TypeKind::Boolean: return "KUVBoolean";
        case TypeKind::Array: return "KUVArray";
        case TypeKind::Void: return "KUVVoid";
        case TypeKind::Function: return "KUVFunction";
        case TypeKind::Procedure: return "KUVProcedure";
    }
    return "?";
}

// Scalars only: the tree holds no other values.
std::string valueLabel(const Value& v) {
    if (v.isNone()) return "(none)";
    switch (v.kind()) {
        case TypeKind::Integer:
        case TypeKind::Real: return number(v.number());
        case TypeKind::String: return quoted(v.string());
        // Booleans print as the language's Greek words, not as true/false.
        case TypeKind::Boolean: return v.boolean() ? "ΑΛΗΘΗΣ" : "ΨΕΥΔΗΣ";
        default: {
            std::string out = "<";
            out += typeLabel(v.type());
            out += '>';
            return out;
        }
    }
}

std::string positionLabel(const AST& node) {
    std::string out = "@";
    out += std::to_string(node.start.linePosition);
    out += ':';
    out += std::to_string(node.start.characterPosition);
    out += '-';
    out += std::to_string(node.end.linePosition);
    out += ':';
    out += std::to_string(node.end.characterPosition);
    return out;
}

// Appends one entry per element, labelled name[index] (args[0], args[1] …). An empty list adds
// nothing, so it leaves no line at all.
template <class T>
void addList(std::vector<Entry>& out, const char* label, const std::vector<T*>& nodes) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        out.push_back({std::string(label) + "[" + std::to_string(i) + "]", nodes[i]});
    }
}

// The node's named sub-nodes, in field order.
std::vector<Entry> entriesOf(const AST& node) {
    std::vector<Entry> out;
    // Any node that casts to BinaryAST or UnaryAST is handled before the switch, so the operator
    // kinds need no case of their own.
    if (auto* b = node.as<BinaryAST>()) {
        out.push_back({"left", b->left()});
        out.push_back({"right", b->right()});
        return out;
    }
    if (auto* u = node.as<UnaryAST>()) {
        out.push_back({"target", u->target});
        return out;
    }
    switch (node.kind) {
        case ASTKind::Program: {
            auto& n = static_cast<const ProgramAST&>(node);
            addList(out, "declarations", n.declarations);
            addList(out, "statementList", n.statementList);
            break;
        }
        case ASTKind::ConstantDeclaration: {
            auto& n = static_cast<const ConstantDeclarationAST&>(node);
            out.push_back({"variable", n.variable});
            out.push_back({"expression", n.expression});
            break;
        }
        case ASTKind::VariableDeclaration: {
            auto& n = static_cast<const VariableDeclarationAST&>(node);
            out.push_back({"variable", n.variable});
            out.push_back({"type", n.type});
            break;
        }
        case ASTKind::ProcedureDeclaration: {
            auto& n = static_cast<const ProcedureDeclarationAST&>(node);
            out.push_back({"name", n.name});
            addList(out, "args", n.args);
            addList(out, "constantDeclarations", n.constantDeclarations);
            addList(out, "variableDeclarations", n.variableDeclarations);
            addList(out, "statementList", n.statementList);
            break;
        }
        case ASTKind::FunctionDeclaration: {
            auto& n = static_cast<const FunctionDeclarationAST&>(node);
            out.push_back({"name", n.name});
            addList(out, "args", n.args);
            out.push_back({"returnType", n.returnType});
            addList(out, "constantDeclarations", n.constantDeclarations);
            addList(out, "variableDeclarations", n.variableDeclarations);
            addList(out, "statementList", n.statementList);
            break;
        }
        case ASTKind::Array: {
            auto& n = static_cast<const ArrayAST&>(node);
            addList(out, "dimensionLength", n.dimensionLength);
            out.push_back({"componentType", n.componentType});
            break;
        }
        case ASTKind::If: {
            auto& n = static_cast<const IfAST&>(node);
            out.push_back({"condition", n.condition});
            addList(out, "statementList", n.statementList);
            // next appears only when set. Single fields such as counter are pushed even when null
            // and then print (none).
            if (n.next) out.push_back({"next", n.next});
            addList(out, "elseStatements", n.elseStatements);
            break;
        }
        case ASTKind::For: {
            auto& n = static_cast<const ForAST&>(node);
            out.push_back({"counter", n.counter});
            out.push_back({"startValue", n.startValue});
            out.push_back({"endValue", n.endValue});
            out.push_back({"step", n.step});
            addList(out, "statementList", n.statementList);
            break;
        }
        case ASTKind::While: {
            auto& n = static_cast<const WhileAST&>(node);
            out.push_back({"condition", n.condition});
            addList(out, "statementList", n.statementList);
            break;
        }
        case ASTKind::Repeat: {
            auto& n = static_cast<const RepeatAST&>(node);
            out.push_back({"condition", n.condition});
            addList(out, "statementList", n.statementList);
            break;
        }
        case ASTKind::Read: addList(out, "args", static_cast<const ReadAST&>(node).args); break;
        case ASTKind::Write: addList(out, "args", static_cast<const WriteAST&>(node).args); break;
        case ASTKind::ProcedureCall: addList(out, "args", static_cast<const ProcedureCallAST&>(node).args); break;
        case ASTKind::FunctionCall: addList(out, "args", static_cast<const FunctionCallAST&>(node).args); break;
        case ASTKind::ArrayAccess: {
            auto& n = static_cast<const ArrayAccessAST&>(node);
            out.push_back({"array", n.array});
            addList(out, "accessors", n.accessors);
            break;
        }
        // A node of kind Other has no named fields, so its generic children list is shown instead.
        case ASTKind::Other: addList(out, "children", node.children); break;
        default: break;  // leaves: names, constants, scalar types, empty statements, ranges
    }
    return out;
}

// Builds the " name=value" pairs that follow the kind name, each with a leading space; an empty
// result leaves the kind name alone on its line.
std::string fieldsOf(const AST& node) {
    std::string out;
    auto field = [&out](const char* name, const std::string& value) {
        out += ' ';
        out += name;
        out += '=';
        out += value;
    };
    auto closing = [&field](int line) {
        // A negative line means no closing line has been recorded, and the field is left out.
        if (line >= 0) field("closingLine", std::to_string(line));
    };
    if (auto* c = node.as<ConstantAST>()) {
        // True and false constants print no value, because their kind name already says it.
        if (!node.is<TrueConstantAST>() && !node.is<FalseConstantAST>()) field("value", valueLabel(c->value));
        return out;
    }
    switch (node.kind) {
        case ASTKind::Program: {
            auto& n = static_cast<const ProgramAST&>(node);
            field("name", utf8(n.name));
            closing(n.closingLine);
            if (!n.autoReadVariables.empty()) {
                std::string names = "{";
                for (auto& name : n.autoReadVariables) {
                    // A comma goes before every name but the first; the first is detected by the
                    // buffer holding only the opening brace. Names α and β give {α,β}.
                    if (names.size() > 1) names += ',';
                    names += utf8(name);
                }
                names += '}';
                field("autoReadVariables", names);
            }
            break;
        }
        case ASTKind::ConstantDeclaration: {
            auto& n = static_cast<const ConstantDeclarationAST&>(node);
            if (n.type) field("type", typeLabel(n.type));
            if (!n.value.isNone()) field("value", valueLabel(n.value));
            break;
        }
        case ASTKind::ProcedureDeclaration: closing(static_cast<const ProcedureDeclarationAST&>(node).closingLine); break;
        case ASTKind::FunctionDeclaration: closing(static_cast<const FunctionDeclarationAST&>(node).closingLine); break;
        case ASTKind::If: closing(static_cast<const IfAST&>(node).closingLine); break;
        case ASTKind::For: closing(static_cast<const ForAST&>(node).closingLine); break;
        case ASTKind::While: closing(static_cast<const WhileAST&>(node).closingLine); break;
        case ASTKind::Array: {
            auto& n = static_cast<const ArrayAST&>(node);
            // Lengths 3 and 5 print as dimensionLengthNumbers=[3,5]. An empty list prints no
            // field.
            if (!n.dimensionLengthNumbers.empty()) {
                std::string numbers = "[";
                for (double d : n.dimensionLengthNumbers) {
                    if (numbers.size() > 1) numbers += ',';
                    numbers += number(d);
                }
                numbers += ']';
                field("dimensionLengthNumbers", numbers);
            }
            break;
        }
        case ASTKind::Read:
        case ASTKind::Write: {
            AnnotationKind a = node.is<ReadAST>() ? static_cast<const ReadAST&>(node).annotationKind
                                                  : static_cast<const WriteAST&>(node).annotationKind;
            // AnnotationKind::None means no annotation, so the field is omitted.
            if (a != AnnotationKind::None) field("annotationKind", utf8(annotationKindName(a)));
            break;
        }
        case ASTKind::ProcedureCall: field("name", utf8(static_cast<const ProcedureCallAST&>(node).name)); break;
        case ASTKind::FunctionCall: field("name", utf8(static_cast<const FunctionCallAST&>(node).name)); break;
        case ASTKind::Variable: field("name", utf8(static_cast<const VariableAST&>(node).name)); break;
        case ASTKind::Subrange: {
            auto& n = static_cast<const SubrangeAST&>(node);
            field("left", valueLabel(n.left));
            field("right", valueLabel(n.right));
            break;
        }
        default: break;
    }
    return out;
}

}  // namespace

// A null node prints (none), the same text printTree shows for a missing sub-node.
std::string describeNode(const AST* node, const TreePrintOptions& options) {
    if (!node) return "(none)";
    std::string line = utf8(node->kindName()) + fieldsOf(*node);
    // A node whose start and end both equal a default Position counts as unpositioned, so a node
    // that truly spans 0:0-0:0 also prints without its position.
    bool hasPosition = node->start != Position{} || node->end != Position{};
    if (options.positions && hasPosition) {
        line += ' ';
        line += positionLabel(*node);
    }
    return line;
}

// Nodes appear in preorder. A frame is pushed right after its node's line is written and popped
// once every entry has been entered.
std::string printTree(const AST* root, const TreePrintOptions& options) {
    // A node being expanded: its entries, computed once when it is pushed, and the index of the
    // next entry to print.
    struct Frame {
        const AST* node;
        std::vector<Entry> entries;
        size_t next = 0;
    };
    std::string out;
    std::vector<Frame> stack;
    // Holds exactly the nodes whose frames are on the stack. A shared node is erased once its
    // first parent finishes, so it prints in full again under the next parent.
    std::unordered_set<const AST*> onPath;

    // Prints one line; pushes the node for expansion unless it is missing or a cycle.
    auto enter = [&](const std::string& label, const AST* node) {
        // Indentation stops growing at kMaxIndentLevel, so an extremely deep tree prints in
        // linear size; deeper lines say their level instead.
        size_t level = stack.size();
        // level is the stack size before this node is pushed, so the root gets no indent and its
        // fields get 2 spaces. At level 70 a line gets 128 spaces followed by "<70> ".
        out.append(std::min(level, kMaxIndentLevel) * 2, ' ');
        if (level > kMaxIndentLevel) {
            out += '<';
            out += std::to_string(level);
            out += "> ";
        }
        if (!label.empty()) {
            out += label;
            out += ": ";
        }
        out += describeNode(node, options);
        // The repeated node's line is still written before the cycle mark, but no frame is pushed
        // for it, so the walk cannot loop.
        if (node && onPath.count(node)) {
            out += " (cycle)\n";
            return;
        }
        out += '\n';
        // A null node gets its line but has nothing to expand.
        if (!node) return;
        onPath.insert(node);
        stack.push_back(Frame{node, entriesOf(*node)});
    };

    enter("", root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        // Every entry has been printed, so the node leaves the path and its frame is popped. The
        // walk then resumes at the parent's next entry.
        if (top.next == top.entries.size()) {
            onPath.erase(top.node);
            stack.pop_back();
            continue;
        }
        // next is advanced before the child is entered, so when the child's frame pops, the parent
        // continues with the following entry.
        Entry entry = std::move(top.entries[top.next++]);
        enter(entry.label, entry.node);  // may reallocate the stack: `top` is not used after
    }
    return out;
}

}  // namespace kuv

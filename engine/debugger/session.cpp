#include "debugger/session.h"

#include "core/text.h"
#include "run/execute.h"

namespace kuv {

namespace {

bool mayPauseOnVisit(ASTKind kind) {
    switch (kind) {
        case ASTKind::Assignment:
        case ASTKind::If:
        case ASTKind::Read:
        case ASTKind::Write:
        case ASTKind::ProcedureCall:
            return true;
        default:
            return false;
    }
}

std::u16string printOrEmpty(const Value& v) { return v.isNone() ? std::u16string() : v.print(); }

}  // namespace

Snapshot takeSnapshot(const SymbolScope* scope, const Activation* activation) {
    Snapshot snapshot;
    if (!scope) return snapshot;
    snapshot.name = scope->name;
    for (const auto& [folded, symbolRef] : scope->scope) {
        const auto* symbol = symbolRef ? symbolRef->as<VariableSymbol>() : nullptr;
        if (!symbol) continue;
        SnapshotRow row;
        row.name = scope->scope.originalKey(folded);
        Value value = activation && symbol->slot >= 0 && static_cast<size_t>(symbol->slot) < activation->slots.size()
                          ? activation->valueOf(*symbol)
                          : scope->resolveValueThisScopeOnly(symbol->name);
        if (symbol->type && symbol->type->isArrayType()) {
            row.array = true;
            if (value.isArray()) {
                const ArrayObject& array = value.array();
                row.dims = array.dimensionLength();
                if (array.dimensions() <= 2) {
                    array.forEachCell([&row](std::span<const int64_t> keys, const Value& v) {
                        std::vector<double> indexes;
                        for (int64_t key : keys) indexes.push_back(arrayCellIndex(key));
                        row.values.push_back({std::move(indexes), v.print()});
                    });
                }
            }
        } else {
            row.value = printOrEmpty(value);
        }
        snapshot.rows.push_back(std::move(row));
    }
    return snapshot;
}

void WorkerSession::handle(const IncomingMessage& message) {
    if (const auto* resume = std::get_if<ResumeMessage>(&message)) {
        debugMode_ = resume->mode;
        stepOverDepth_ = resume->depth;
    } else if (const auto* bp = std::get_if<BreakpointsMessage>(&message)) {
        breakpoints_ = std::set<int>(bp->lines.begin(), bp->lines.end());
    }
    updateArmed();
}

std::u16string WorkerSession::waitForInput() {
    for (;;) {
        IncomingMessage message = transport_.nextMessage();
        if (const auto* input = std::get_if<InputMessage>(&message)) return input->value;
        handle(message);
    }
}

void WorkerSession::waitForResume() {
    for (;;) {
        IncomingMessage message = transport_.nextMessage();
        if (std::holds_alternative<ResumeMessage>(message)) {
            handle(message);
            return;
        }
        handle(message);  // breakpoints change; input with nothing pending is ignored
    }
}

void WorkerSession::pauseIfDue(const SymbolScope* scope, const Activation* activation, int depth, int line) {
    if (line < 0) return;
    const bool atBreakpoint = breakpoints_.count(line) != 0;
    if (debugMode_ == u"run" && !atBreakpoint) return;
    if (debugMode_ == u"over" && depth > stepOverDepth_ && !atBreakpoint) return;
    send().paused(line, depth, atBreakpoint, takeSnapshot(scope, activation));
    waitForResume();
}

void WorkerSession::intercept(AST* node, const Activation* activation, int depth, std::optional<int> line) {
    if (!line && !mayPauseOnVisit(node->kind)) return;
    const int l = line ? *line : node->start.linePosition;
    if (l < 0) return;
    pauseIfDue(activation ? activation->scope : programScope_, activation, depth, l);
}

// Not inlined: the WebAssembly build lets only named functions catch exceptions, and this is one.
[[gnu::noinline]] void WorkerSession::run(const RunMessage& message, std::optional<uint64_t> randomSeed) {
    debugMode_ = message.debug ? u"into" : u"run";
    stepOverDepth_ = -1;
    breakpoints_ = std::set<int>(message.breakpoints.begin(), message.breakpoints.end());
    dataHeadingWritten_ = false;
    latch_ = {};
    updateArmed();

    RunOptions options;
    options.settings = RunSettings{message.decimalDigits};
    options.interceptStatementsOnly = true;
    options.interceptArmed = &armed_;
    if (config_.conditions)
        options.conditions = &latch_;
    options.beforeRun = [this](int headerLine, SymbolScope& root) {
        programScope_ = root.children.empty() ? &root : root.children.begin()->second.get();
        if (headerLine >= 0) pauseIfDue(programScope_, nullptr, 0, headerLine);
    };
    // Without debugging and breakpoints at the start, nothing can pause the run before it waits
    // for input: the page's messages (new breakpoints among them) are read only while waiting.
    const bool mayPause = message.debug || !message.breakpoints.empty();
    if (!mayPause) options.runWithoutInput = config_.runWithoutWaiting;
    if (config_.debugger)
        options.interceptor = [this](AST* node, const Activation* activation, int depth, std::optional<int> line) {
            intercept(node, activation, depth, line);
        };
    options.writeLayout = [this](const std::u16string& text, bool endsLine) { send().write(text, endsLine, u""); };
    options.read = [this](AST* target) {
        send().read(u"read", target->start.linePosition, nullptr);
        return waitForInput();
    };
    options.readEnter = [this](AST* node) {
        send().read(u"enter", node->start.linePosition, nullptr);
        waitForInput();
    };
    options.readData = [this](AST* target) {
        if (!dataHeadingWritten_) {
            send().write(u"Είσοδος δεδομένων:", true, u"data");
            dataHeadingWritten_ = true;
        }
        const auto* variable = target->as<VariableAST>();
        const std::u16string name = variable ? variable->name : std::u16string();
        send().write(name + u" = ", false, u"data");
        send().read(u"data", target->start.linePosition, &name);
        return waitForInput();
    };
    options.results = [this](const std::vector<ResultRow>& rows) {
        if (rows.empty()) return;
        send().write(u"Έξοδος αποτελεσμάτων:", true, u"results");
        for (const auto& [name, value] : rows) send().write(name + u" = " + value, true, u"results");
    };

    try {
        execute(message.code, message.mode, std::move(options), randomSeed);
    } catch (const KUVError& e) {
        if (e.plain)
            send().error(e.message, std::nullopt, std::nullopt);
        else
            send().error(e.message, e.start.linePosition, e.start.characterPosition);
        return;
    } catch (const std::bad_alloc&) {
        send().error(u"Η μνήμη δεν επαρκεί για την εκτέλεση του προγράμματος.", std::nullopt, std::nullopt);
        return;
    } catch (const std::exception& e) {
        send().error(u"Program error: " + utf8ToUtf16(e.what()), std::nullopt, std::nullopt);
        return;
    } catch (...) {
        send().error(u"Program error: unknown failure", std::nullopt, std::nullopt);
        return;
    }
    send().done();
}

}  // namespace kuv

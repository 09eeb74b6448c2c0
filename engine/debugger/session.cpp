#include "debugger/session.h"

#include <algorithm>

#include "core/text.h"
#include "hint/hint.h"
#include "run/execute.h"
#include "ast/ast.h"
#include "symbol/symbol_scope.h"

namespace kuv {

namespace {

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
        if (const auto* frame = std::get_if<FrameMessage>(&message)) {
            answerFrame(frame->index);
            continue;
        }
        handle(message);  // breakpoints change; input with nothing pending is ignored
    }
}

// The snapshot of one activation of the paused call stack, counted from the main program; an
// index outside the stack is not answered.
void WorkerSession::answerFrame(int index) {
    std::vector<const Activation*> chain;
    for (const Activation* a = pausedActivation_; a; a = a->caller) chain.push_back(a);
    if (chain.empty()) {
        if (index == 0) transport_.frame(0, takeSnapshot(pausedScope_, nullptr));
        return;
    }
    if (index < 0 || static_cast<size_t>(index) >= chain.size()) return;
    const Activation* a = chain[chain.size() - 1 - static_cast<size_t>(index)];
    transport_.frame(index, takeSnapshot(a->scope, a));
}

void WorkerSession::pauseIfDue(const SymbolScope* scope, const Activation* activation, int depth, int line) {
    if (line < 0) return;
    const bool atBreakpoint = breakpoints_.count(line) != 0;
    if (debugMode_ == u"run" && !atBreakpoint) return;
    if (debugMode_ == u"over" && depth > stepOverDepth_ && !atBreakpoint) return;
    Transport& transport = send();
    pausedActivation_ = activation;
    pausedScope_ = scope;
    // The chain of calls, from the main program down; each caller is at the line of its call.
    std::vector<StackFrame> frames;
    int at = line;
    for (const Activation* a = activation; a; a = a->caller) {
        frames.push_back({a->scope ? a->scope->name : std::u16string(), at, a->serial});
        at = a->call ? a->call->start.linePosition : -1;
    }
    if (frames.empty()) frames.push_back({scope ? scope->name : std::u16string(), line, 0});
    std::reverse(frames.begin(), frames.end());
    if (sendStack_) transport.stack(frames);
    transport.paused(line, depth, atBreakpoint, takeSnapshot(scope, activation));
    waitForResume();
    pausedActivation_ = nullptr;
    pausedScope_ = nullptr;
}

void WorkerSession::intercept(AST* node, const Activation* activation, int depth, std::optional<int> line) {
    if (trace_ && !trace_->full()) {
        takeCondition();
        trace_->offer(node, activation, line);
        // A long loop sends its rows in batches, each riding on a condition report (every pass of
        // a loop tests one), rather than one message per statement.
        if (pageCondition_.fresh && (trace_->pendingRows() >= 250 || trace_->full())) send();
    } else if (trace_ && trace_->hasPending() && pageCondition_.fresh) {
        send();
    }
    if (trace_) updateArmed();
    if (!config_.debugger) return;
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
    sendStack_ = message.stack;
    latch_ = {};
    pageCondition_ = {};
    started_ = false;
    trace_.reset();
    if (message.trace) trace_.emplace();
    updateArmed();

    RunOptions options;
    options.settings = RunSettings{message.decimalDigits};
    options.interceptArmed = &armed_;
    if (config_.conditions || trace_)
        options.conditions = &latch_;
    options.beforeRun = [this](int headerLine, SymbolScope& root) {
        started_ = true;
        programScope_ = root.children.empty() ? &root : root.children.begin()->second.get();
        if (trace_) trace_->start(programScope_);
        if (headerLine >= 0) pauseIfDue(programScope_, nullptr, 0, headerLine);
        return false;
    };
    if (config_.debugger || trace_)
        options.interceptor = [this](AST* node, const Activation* activation, int depth, std::optional<int> line) {
            intercept(node, activation, depth, line);
            return false;
        };
    options.writeLayout = [this](const std::u16string& text, bool endsLine) {
        if (trace_) trace_->output(text, endsLine);
        send().write(text, endsLine, u"");
    };
    options.read = [this](AST* target) {
        send().read(u"read", target->start.linePosition, nullptr);
        return std::optional<std::u16string>(waitForInput());
    };
    options.readEnter = [this](AST* node) {
        send().read(u"enter", node->start.linePosition, nullptr);
        waitForInput();
        return true;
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
        return std::optional<std::u16string>(waitForInput());
    };
    options.results = [this](const std::vector<ResultRow>& rows) {
        if (rows.empty()) return;
        send().write(u"Έξοδος αποτελεσμάτων:", true, u"results");
        for (const auto& [name, value] : rows) {
            if (trace_) trace_->output(name + u" = " + value, true);
            send().write(name + u" = " + value, true, u"results");
        }
    };

    // However the run ends, the trace closes its last row (the run's activations are gone then).
    struct TraceEnd {
        WorkerSession& session;
        ~TraceEnd() {
            if (!session.trace_) return;
            session.takeCondition();
            session.trace_->finish();
        }
    };
    try {
        TraceEnd traceEnd{*this};
        execute(message.code, message.mode, std::move(options), randomSeed);
    } catch (const KUVError& e) {
        // Before the program runs, the text around the error may tell the slip behind it.
        const std::u16string hint = started_ ? e.hint : hintFor(e, normalizeSource(message.code), message.mode);
        Transport& transport = send();
        if (!hint.empty()) transport.hint(hint);
        if (e.plain)
            transport.error(e.message, std::nullopt, std::nullopt);
        else
            transport.error(e.message, e.start.linePosition, e.start.characterPosition);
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

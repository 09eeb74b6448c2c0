/*
 * Runs one program for a page as a small state machine: start builds the run options, advance
 * resumes the Execution, and deliver routes each page message according to whether the run waits
 * for input, is paused or neither. The option callbacks for output, reads and results all write
 * through send(), so the latest condition and the trace rows recorded so far reach the page ahead
 * of the message that caused them. The interceptor offers each visited node to the trace and then
 * to pauseIfDue. pauseIfDue remembers the paused activation so that later frame requests can be
 * answered from it. Any exception, from building the Execution, from resuming it or from the
 * transport, goes to fail, which finishes the run and sends a single error.
 */
#include "debugger/session.h"

#include <algorithm>

#include "core/text.h"
#include "hint/hint.h"
#include "run/execute.h"
#include "ast/ast.h"
#include "symbol/symbol_scope.h"

namespace kuv {

namespace {

// A scalar with no value shows as an empty string on the page instead of the print of a none
// value.
std::u16string printOrEmpty(const Value& v) { return v.isNone() ? std::u16string() : v.print(); }

}  // namespace

Snapshot takeSnapshot(const SymbolScope* scope, const Activation* activation) {
    Snapshot snapshot;
    if (!scope) return snapshot;
    snapshot.name = scope->name;
    // Entries are keyed by folded names; any symbol that is not a variable is skipped.
    for (const auto& [folded, symbolRef] : scope->scope) {
        const auto* symbol = symbolRef ? symbolRef->as<VariableSymbol>() : nullptr;
        if (!symbol) continue;
        SnapshotRow row;
        row.name = scope->scope.originalKey(folded);
        // The activation's value is used only when the symbol's slot lies inside its slot table;
        // otherwise, as at the header pause with no activation or with slot -1, the value comes
        // from the scope's own table.
        Value value = activation && symbol->slot >= 0 && static_cast<size_t>(symbol->slot) < activation->slots.size()
                          ? activation->valueOf(*symbol)
                          : scope->resolveValueThisScopeOnly(symbol->name);
        if (symbol->type && symbol->type->isArrayType()) {
            row.array = true;
            if (value.isArray()) {
                const ArrayObject& array = value.array();
                row.dims = array.dimensionLength();
                // Arrays of three or more dimensions report their sizes but no elements.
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

// A breakpoints message replaces the whole set, and duplicate lines collapse into one. armed_ is
// recomputed after every message, including messages that change nothing.
void WorkerSession::handle(const IncomingMessage& message) {
    if (const auto* resume = std::get_if<ResumeMessage>(&message)) {
        debugMode_ = resume->mode;
        stepOverDepth_ = resume->depth;
    } else if (const auto* bp = std::get_if<BreakpointsMessage>(&message)) {
        breakpoints_ = std::set<int>(bp->lines.begin(), bp->lines.end());
    }
    updateArmed();
}

void WorkerSession::deliver(const IncomingMessage& message) {
    // Input counts only while a read is pending, and resume and frame requests count only while
    // paused. Any other message falls through to handle below.
    switch (state_) {
        case State::WaitingForInput:
            if (const auto* input = std::get_if<InputMessage>(&message)) {
                input_ = input->value;
                advance();
                return;
            }
            break;
        case State::Paused:
            if (std::holds_alternative<ResumeMessage>(message)) {
                handle(message);
                // The pause is over, so its activation and scope are dropped before the run moves
                // on.
                pausedActivation_ = nullptr;
                pausedScope_ = nullptr;
                advance();
                return;
            }
            if (const auto* frame = std::get_if<FrameMessage>(&message)) {
                answerFrame(frame->index);
                return;
            }
            break;
        default:
            break;
    }
    handle(message);  // breakpoints change; input with nothing pending is ignored
}

void WorkerSession::run(const RunMessage& message, std::optional<uint64_t> randomSeed) {
    start(message, randomSeed);
    // This loop is valid only for a transport whose nextMessage blocks. If it throws, the run ends
    // with an error instead of spinning.
    while (!finished()) {
        IncomingMessage next;
        try {
            next = transport_.nextMessage();
        } catch (...) {
            fail(std::current_exception());  // a transport that has nothing more to give
            return;
        }
        deliver(next);
    }
}

// The snapshot of one activation of the paused call stack, counted from the main program; an
// index outside the stack is not answered.
void WorkerSession::answerFrame(int index) {
    // The chain is built innermost first, so index 0 (the main program) is its last element. For
    // example, a chain of [inner, middle, main] maps index 0 to chain[2] and index 2 to chain[0].
    std::vector<const Activation*> chain;
    for (const Activation* a = pausedActivation_; a; a = a->caller) chain.push_back(a);
    // Without an activation (the header pause), only the main program, index 0, can be answered,
    // using the scope's own values.
    if (chain.empty()) {
        if (index == 0) transport_.frame(0, takeSnapshot(pausedScope_, nullptr));
        return;
    }
    if (index < 0 || static_cast<size_t>(index) >= chain.size()) return;
    const Activation* a = chain[chain.size() - 1 - static_cast<size_t>(index)];
    transport_.frame(index, takeSnapshot(a->scope, a));
}

bool WorkerSession::pauseIfDue(const SymbolScope* scope, const Activation* activation, int depth, int line) {
    // In "run" mode only breakpoints pause. In "over" mode a line pauses at depth ≤ stepOverDepth_
    // or at a breakpoint; for example, with depth 1 set, depth-2 lines inside a call pass
    // silently. Any other mode pauses at every offered line.
    if (line < 0) return false;
    const bool atBreakpoint = breakpoints_.count(line) != 0;
    if (debugMode_ == u"run" && !atBreakpoint) return false;
    if (debugMode_ == u"over" && depth > stepOverDepth_ && !atBreakpoint) return false;
    // send() is called first so the pending trace rows and condition go out before the stack and
    // the pause.
    Transport& transport = send();
    pausedActivation_ = activation;
    pausedScope_ = scope;
    // The chain of calls, from the main program down; each caller is at the line of its call.
    std::vector<StackFrame> frames;
    // Each frame's line is where that activation stands: the pause line for the innermost, then
    // the line of the call each callee was made from.
    int at = line;
    for (const Activation* a = activation; a; a = a->caller) {
        frames.push_back({a->scope ? a->scope->name : std::u16string(), at, a->serial});
        at = a->call ? a->call->start.linePosition : -1;
    }
    // With no activation, the stack is the single main-program frame with id 0.
    if (frames.empty()) frames.push_back({scope ? scope->name : std::u16string(), line, 0});
    std::reverse(frames.begin(), frames.end());
    if (sendStack_) transport.stack(frames);
    transport.paused(line, depth, atBreakpoint, takeSnapshot(scope, activation));
    return true;
}

bool WorkerSession::intercept(AST* node, const Activation* activation, int depth, std::optional<int> line) {
    // The trace records only until it is full. After that, the rows it still holds go out with the
    // next fresh condition.
    if (trace_ && !trace_->full()) {
        takeCondition();
        trace_->offer(node, activation, line);
        // A long loop sends its rows in batches, each riding on a condition report (every pass of
        // a loop tests one), rather than one message per statement.
        if (pageCondition_.fresh && (trace_->pendingRows() >= 250 || trace_->full())) send();
    } else if (trace_ && trace_->hasPending() && pageCondition_.fresh) {
        send();
    }
    // Recording may have filled the trace or emptied its pending rows, either of which changes
    // whether offers stay armed.
    if (trace_) updateArmed();
    if (!config_.debugger) return false;
    // A call without a line can pause only for node kinds that mayPauseOnVisit allows.
    if (!line && !mayPauseOnVisit(node->kind)) return false;
    const int l = line ? *line : node->start.linePosition;
    if (l < 0) return false;
    return pauseIfDue(activation ? activation->scope : programScope_, activation, depth, l);
}

void WorkerSession::start(const RunMessage& message, std::optional<uint64_t> randomSeed) {
    // A debug run starts in "into" mode, so the first offered line pauses.
    debugMode_ = message.debug ? u"into" : u"run";
    stepOverDepth_ = -1;
    breakpoints_ = std::set<int>(message.breakpoints.begin(), message.breakpoints.end());
    dataHeadingWritten_ = false;
    sendStack_ = message.stack;
    // Every piece of per-run state is reset here, so one session can start several runs in turn.
    latch_ = {};
    pageCondition_ = {};
    started_ = false;
    input_.reset();
    pausedActivation_ = nullptr;
    pausedScope_ = nullptr;
    code_ = message.code;
    mode_ = message.mode;
    trace_.reset();
    if (message.trace) trace_.emplace();
    updateArmed();
    state_ = State::Running;

    RunOptions options;
    options.settings = RunSettings{message.decimalDigits};
    // The machine reads armed_ through this pointer, so changes made by updateArmed take effect
    // immediately.
    options.interceptArmed = &armed_;
    // Without debugging, breakpoints or a trace at the start, nothing can arm the offers before the
    // run waits for input: the page's messages (new breakpoints among them) are read only then.
    options.disarmedUnlessReading = !message.debug && message.breakpoints.empty() && !message.trace;
    if (config_.conditions || trace_)
        options.conditions = &latch_;
    options.beforeRun = [this](int headerLine, SymbolScope& root) {
        started_ = true;
        // The program's scope is the root's first child when the root has one, otherwise the root
        // itself.
        programScope_ = root.children.empty() ? &root : root.children.begin()->second.get();
        if (trace_) trace_->start(programScope_);
        // A true return pauses the run at the header line before any statement executes.
        return headerLine >= 0 && pauseIfDue(programScope_, nullptr, 0, headerLine);
    };
    if (config_.debugger || trace_)
        options.interceptor = [this](AST* node, const Activation* activation, int depth, std::optional<int> line) {
            return intercept(node, activation, depth, line);
        };
    options.writeLayout = [this](const std::u16string& text, bool endsLine) {
        if (trace_) trace_->output(text, endsLine);
        send().write(text, endsLine, u"");
    };
    // A request is sent once; the machine asks again when the answer has come.
    options.read = [this](AST* target) {
        // Input delivered earlier answers this read once. Otherwise a request is sent, and the
        // empty optional makes the run wait.
        if (input_) return takeInput();
        send().read(u"read", target->start.linePosition, nullptr);
        return std::optional<std::u16string>();
    };
    options.readEnter = [this](AST* node) {
        if (takeInput()) return true;
        send().read(u"enter", node->start.linePosition, nullptr);
        return false;
    };
    options.readData = [this](AST* target) {
        if (input_) return takeInput();
        // The data heading is written once per run, before the first data prompt.
        if (!dataHeadingWritten_) {
            send().write(u"Είσοδος δεδομένων:", true, u"data");
            dataHeadingWritten_ = true;
        }
        const auto* variable = target->as<VariableAST>();
        const std::u16string name = variable ? variable->name : std::u16string();
        send().write(name + u" = ", false, u"data");
        send().read(u"data", target->start.linePosition, &name);
        return std::optional<std::u16string>();
    };
    options.results = [this](const std::vector<ResultRow>& rows) {
        // A run with no result rows writes no results heading.
        if (rows.empty()) return;
        send().write(u"Έξοδος αποτελεσμάτων:", true, u"results");
        for (const auto& [name, value] : rows) {
            if (trace_) trace_->output(name + u" = " + value, true);
            send().write(name + u" = " + value, true, u"results");
        }
    };

    try {
        // Building the Execution can throw on errors found before the program runs. In that case
        // started_ is still false, so fail derives a hint from the source.
        execution_ = std::make_unique<Execution>(message.code, message.mode, std::move(options), randomSeed);
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    advance();
}

void WorkerSession::advance() {
    state_ = State::Running;
    RunStatus status;
    try {
        status = execution_->resume();
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    switch (status) {
        case RunStatus::Done:
            // finish runs before done so that the last trace row and condition are sent ahead of
            // done.
            finish();
            send().done();
            return;
        case RunStatus::NeedsInput: state_ = State::WaitingForInput; return;
        case RunStatus::Paused: state_ = State::Paused; return;
    }
}

// However the run ends, the trace closes its last row.
void WorkerSession::finish() {
    state_ = State::Finished;
    if (trace_) {
        takeCondition();
        trace_->finish();
    }
}

void WorkerSession::fail(std::exception_ptr error) {
    // finish comes first, so the closed trace and the latest condition go out through send() ahead
    // of the error.
    finish();
    try {
        std::rethrow_exception(error);
    } catch (const KUVError& e) {
        // Before the program runs, the text around the error may tell the slip behind it.
        const std::u16string hint = started_ ? e.hint : hintFor(e, normalizeSource(code_), mode_);
        Transport& transport = send();
        if (!hint.empty()) transport.hint(hint);
        // A plain error is sent without line and column.
        if (e.plain)
            transport.error(e.message, std::nullopt, std::nullopt);
        else
            transport.error(e.message, e.start.linePosition, e.start.characterPosition);
    } catch (const std::bad_alloc&) {
        send().error(u"Η μνήμη δεν επαρκεί για την εκτέλεση του προγράμματος.", std::nullopt, std::nullopt);
    } catch (const std::exception& e) {
        // Other standard exceptions pass their what() text on, converted from UTF-8.
        send().error(u"Program error: " + utf8ToUtf16(e.what()), std::nullopt, std::nullopt);
    } catch (...) {
        send().error(u"Program error: unknown failure", std::nullopt, std::nullopt);
    }
}

}  // namespace kuv

// The execution worker's side of a run: it turns the run options' callbacks into protocol
// messages, owns the debugger (pause rule, step modes, breakpoints) and builds the variable
// snapshots. It knows nothing of threads or JavaScript: it talks to a Transport, which the
// WebAssembly worker, the terminal runner and the tests each implement.
//
// A host drives a run with two calls, neither of which blocks:
//   start(run message)      parses, checks and runs the program until it ends or waits;
//   deliver(message)        hands over the page's next message ("resume", "input",
//                           "breakpoints", a frame request) and runs on as far as it can.
// Each returns once the messages it caused are sent; finished() tells when the run has sent its
// "done" or "error". run() is the same for a host whose transport can block in nextMessage():
// start, then deliver every next message until the run is finished.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "debugger/trace.h"
#include "exec/activation.h"
#include "exec/run_options.h"
#include "run/execute.h"
#include "text/language_mode.h"

namespace kuv {

// One row of a snapshot.
struct SnapshotElement {
    std::vector<double> indexes;  // [i] or [i, j]
    std::u16string text;
};
struct SnapshotRow {
    std::u16string name;  // as written at the declaration
    bool array = false;
    std::u16string value;              // scalars: print of the value, "" without one
    std::vector<double> dims;          // arrays: sizes ([] when the array holds no value)
    std::vector<SnapshotElement> values;  // arrays: elements holding a value, ascending
};
struct Snapshot {
    std::u16string name;  // the scope's name; "" without a scope
    std::vector<SnapshotRow> rows;
};

// The variables of a scope as a pause shows them. With an activation, the values are the
// activation's own; without one (the header pause, before the program runs) the scope's value
// table (constants, empty arrays).
Snapshot takeSnapshot(const SymbolScope* scope, const Activation* activation);

// Messages from the page (or a driver) to the worker.
struct ResumeMessage {
    std::u16string mode = u"into";  // "run", "into", "over"
    int depth = 0;
};
struct InputMessage {
    std::u16string value;
};
struct BreakpointsMessage {
    std::vector<int> lines;
};
// While paused: the variables of one activation of the call stack (0: the main program).
struct FrameMessage {
    int index = 0;
};
struct IgnoredMessage {};
using IncomingMessage = std::variant<ResumeMessage, InputMessage, BreakpointsMessage, FrameMessage, IgnoredMessage>;

struct RunMessage {
    std::u16string code;
    LanguageMode mode = LanguageMode::glossa;
    bool debug = false;
    std::vector<int> breakpoints;
    std::optional<int> decimalDigits;  // nullopt: "auto"
    bool trace = false;                // record the trace table
    bool stack = false;                // send the call stack with every pause
};

// One activation of a paused run's call stack.
struct StackFrame {
    std::u16string name;  // the scope's name
    int line = -1;        // where it is: the pause's line, or the line of the call it made
    uint64_t id = 0;      // the activation's number in the run (0: the main program)
};

// The worker's messages to the page, and its way of waiting for the next message.
class Transport {
public:
    virtual ~Transport() = default;
    // newline: nullopt when absent (the parts-joined form), else the flag. group: "", "data",
    // "results".
    virtual void write(const std::u16string& text, std::optional<bool> newline, std::u16string_view group) = 0;
    // kind "read", "enter" or "data"; name only for "data".
    virtual void read(std::u16string_view kind, int line, const std::u16string* name) = 0;
    virtual void paused(int line, int depth, bool breakpoint, const Snapshot& snapshot) = 0;
    // value: the condition's value, sent as "ΑΛΗΘΗΣ" or "ΨΕΥΔΗΣ".
    virtual void condition(int line, bool value) = 0;
    virtual void done() = 0;
    // line and column absent for a plain failure; -1 for an error without a position.
    virtual void error(const std::u16string& message, std::optional<int> line, std::optional<int> column) = 0;
    // Blocks until the next message from the page arrives.
    virtual IncomingMessage nextMessage() = 0;

    // Additions a transport may ignore. The call stack of the pause that follows (from the main
    // program to the current activation); a batch of the trace table, carried by the next
    // message; the answer to a FrameMessage.
    virtual void stack(const std::vector<StackFrame>& frames) {}
    virtual void trace(const TraceBatch& batch) {}
    virtual void frame(int index, const Snapshot& snapshot) {}
    // The hint of the error that follows at once (one short Greek sentence beside its message).
    virtual void hint(const std::u16string& text) {}
};

struct SessionConfig {
    bool debugger = true;    // offer pauses (a runner without a debugger sets false)
    bool conditions = true;  // send "condition" messages
};

class WorkerSession {
public:
    explicit WorkerSession(Transport& transport, SessionConfig config = {}) : transport_(transport), config_(config) {}

    // Starts the run and goes as far as it can. Never throws.
    void start(const RunMessage& message, std::optional<uint64_t> randomSeed = std::nullopt);
    // The page's next message. Never throws.
    void deliver(const IncomingMessage& message);
    // The run has sent its one "done" or "error".
    bool finished() const { return state_ == State::Finished; }

    // The whole run, reading the page's messages from transport.nextMessage(); sends exactly one
    // done or error at the end. Never throws.
    void run(const RunMessage& message, std::optional<uint64_t> randomSeed = std::nullopt);

    // The trace table of a run started with `trace` (null otherwise).
    const TraceRecorder* traceRecorder() const { return trace_ ? &*trace_ : nullptr; }

private:
    enum class State : uint8_t { Idle, Running, WaitingForInput, Paused, Finished };

    // Mode, depth and breakpoints from a message; nothing else.
    void handle(const IncomingMessage& message);
    // Runs the program until it ends, fails or waits.
    void advance();
    void fail(std::exception_ptr error);
    void finish();
    bool intercept(AST* node, const Activation* activation, int depth, std::optional<int> line);
    // Sends the pause when the rule says so; true when it did (the run then waits for "resume").
    bool pauseIfDue(const SymbolScope* scope, const Activation* activation, int depth, int line);
    // The input delivered for the pending request, once.
    std::optional<std::u16string> takeInput() {
        std::optional<std::u16string> value = std::move(input_);
        input_.reset();
        return value;
    }

    void updateArmed() {
        // A trace records until its last batch has gone out, even when nothing can pause.
        armed_ = debugMode_ != u"run" || !breakpoints_.empty() || (trace_ && (!trace_->full() || trace_->hasPending()));
    }
    void answerFrame(int index);
    // Takes the latest condition from the machine's latch: for the trace at once, for the
    // page with the next message.
    void takeCondition() {
        if (!latch_.fresh) return;
        latch_.fresh = false;
        if (trace_) trace_->condition(latch_.value);
        if (config_.conditions) pageCondition_ = {latch_.line, latch_.value, true};
    }
    // The transport, for a message to the page: the latest condition not yet sent goes first,
    // and the trace recorded since the last message rides on the first of them.
    // (Only the latest condition matters to the page, which shows the last condition.)
    Transport& send() {
        takeCondition();
        if (trace_ && trace_->hasPending()) transport_.trace(trace_->takePending());
        if (pageCondition_.fresh) {
            pageCondition_.fresh = false;
            transport_.condition(pageCondition_.line, pageCondition_.value);
        }
        return transport_;
    }

    Transport& transport_;
    SessionConfig config_;
    ConditionLatch latch_;
    ConditionLatch pageCondition_;  // taken from the latch, not yet sent
    std::optional<TraceRecorder> trace_;
    // The pause being shown, for the page's FrameMessage requests.
    const Activation* pausedActivation_ = nullptr;
    const SymbolScope* pausedScope_ = nullptr;
    bool armed_ = false;
    std::u16string debugMode_ = u"run";
    int stepOverDepth_ = -1;
    std::set<int> breakpoints_;
    bool dataHeadingWritten_ = false;
    bool sendStack_ = false;
    SymbolScope* programScope_ = nullptr;
    bool started_ = false;  // the passes are done and the program runs
    State state_ = State::Idle;
    std::u16string code_;  // the run's source, for the hint of an error before the program runs
    LanguageMode mode_ = LanguageMode::glossa;
    std::optional<std::u16string> input_;  // the answer to the pending input request
    std::unique_ptr<Execution> execution_;
};

}  // namespace kuv

// The worker's messages as they cross to and from JavaScript (the WebAssembly worker): outgoing
// messages become JSON texts with exactly the protocol's fields; incoming ones arrive in a compact
// line form that worker.js produces after checking the fields and applying their defaults:
//
//   run\n{glossa|pseudo}\n{0|1}\n{auto|digits}\n{lines, comma-separated}\n{code …}
//   (options follow the type: "run+trace" records the trace table, "run+stack" sends the call
//   stack with each pause, "run+trace+stack" both)
//   resume\n{run|into|over}\n{depth}
//   input\n{value …}
//   breakpoints\n{lines, comma-separated}
//   frame\n{index}
//
// Only the last field is free text (it may hold line feeds); anything else decodes as a message to
// ignore.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "debugger/session.h"

namespace kuv {

struct DecodedMessage {
    std::optional<RunMessage> run;  // set for "run"; `message` is then IgnoredMessage
    IncomingMessage message = IgnoredMessage{};
};

DecodedMessage decodeMessage(std::u16string_view encoded);

// A Transport that speaks JSON: subclasses only carry texts across.
class JsonTransport : public Transport {
public:
    void write(const std::u16string& text, std::optional<bool> newline, std::u16string_view group) override;
    void read(std::u16string_view kind, int line, const std::u16string* name) override;
    void paused(int line, int depth, bool breakpoint, const Snapshot& snapshot) override;
    void condition(int line, bool value) override;
    void done() override;
    void error(const std::u16string& message, std::optional<int> line, std::optional<int> column) override;
    IncomingMessage nextMessage() override;
    // Optional fields: "stack" on the next "paused", "trace" on the next message of any type.
    void stack(const std::vector<StackFrame>& frames) override;
    void trace(const TraceBatch& batch) override;
    // {"type":"frame","index":…,"snapshot":…}
    void frame(int index, const Snapshot& snapshot) override;

    // The first message of a worker: waits until a "run" arrives (anything before it is ignored).
    RunMessage waitForRun();

protected:
    // One message to the page, as JSON.
    virtual void post(const std::u16string& json) = 0;
    // Blocks until the page's next message, in the compact form above.
    virtual std::u16string nextEncoded() = 0;

private:
    // Ends a message's record with the optional fields waiting for it, and posts it.
    void finish(std::u16string& out);
    std::u16string extra_;
};

// JSON text of a snapshot record (exposed for tests).
std::u16string snapshotJson(const Snapshot& snapshot);
// JSON texts of a call stack and of a trace batch (exposed for tests).
std::u16string stackJson(const std::vector<StackFrame>& frames);
std::u16string traceJson(const TraceBatch& batch);

}  // namespace kuv

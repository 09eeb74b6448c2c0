// The worker's messages as they cross to and from JavaScript (the WebAssembly worker): outgoing
// messages become JSON texts with exactly the protocol's fields; incoming ones arrive in a compact
// line form that worker.js produces after checking the fields and applying their defaults:
//
//   run\n{glossa|pseudo}\n{0|1}\n{auto|digits}\n{lines, comma-separated}\n{code …}
//   resume\n{run|into|over}\n{depth}
//   input\n{value …}
//   breakpoints\n{lines, comma-separated}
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
//
// Conditions: a loop reports one per test, millions in a busy program, and the page only keeps
// the latest one until the next pause. So a condition is held back and sent just before the next
// other message (or when many have been held back in a row), and a condition that is followed
// directly by another one is dropped. The page sees the same latest condition at every pause, read
// and end, without being flooded.
class JsonTransport : public Transport {
public:
    // Conditions held back in a row before the latest is sent anyway, so that a long loop without
    // output still shows its conditions now and then.
    static constexpr unsigned kConditionBurst = 1u << 16;

    void write(const std::u16string& text, std::optional<bool> newline, std::u16string_view group) override;
    void read(std::u16string_view kind, int line, const std::u16string* name) override;
    void paused(int line, int depth, bool breakpoint, const Snapshot& snapshot) override;
    void condition(int line, const std::u16string& value) override;
    void done() override;
    void error(const std::u16string& message, std::optional<int> line, std::optional<int> column) override;
    IncomingMessage nextMessage() override;

    // The first message of a worker: waits until a "run" arrives (anything before it is ignored).
    RunMessage waitForRun();

protected:
    // One message to the page, as JSON.
    virtual void post(const std::u16string& json) = 0;
    // Blocks until the page's next message, in the compact form above.
    virtual std::u16string nextEncoded() = 0;

private:
    void send(const std::u16string& json);
    void flushCondition();

    // The held-back condition. Holding one is on the path of every loop test, so the two usual
    // texts are kept as a mark and only another text is copied.
    enum class Held : unsigned char { None, True, False, Other } held_ = Held::None;
    int heldLine_ = 0;
    std::u16string heldValue_;
    unsigned heldCount_ = 0;
};

// JSON text of a snapshot record (exposed for tests).
std::u16string snapshotJson(const Snapshot& snapshot);

}  // namespace kuv

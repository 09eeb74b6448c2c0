// The engine's side of the page's execution worker, compiled to WebAssembly. worker.js hands each
// message of the page to kuv_worker_receive in the compact line form (debugger/wire.h); the call
// runs the program as far as it can go (to its end, an error, a read or a pause), posts the
// engine's messages through the kuv_post import as it goes, and returns. Nothing here waits: a
// run that needs input or is paused simply returns, and the next message continues it.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "debugger/wire.h"

extern "C" {
// worker.js: one message to the page, as JSON in UTF-16.
void kuv_post(const char16_t* json, size_t length);
}

namespace {

class WebTransport final : public kuv::JsonTransport {
protected:
    void post(const std::u16string& json) override { kuv_post(json.data(), json.size()); }
    // The session is driven message by message (start, deliver) and never asks for the next one.
    std::u16string nextEncoded() override { return std::u16string(); }
};

// The one run of this worker.
struct Worker {
    WebTransport transport;
    kuv::WorkerSession session{transport};
    bool started = false;
};

Worker& worker() {
    static Worker* instance = new Worker();
    return *instance;
}

}  // namespace

// A buffer of `units` UTF-16 code units for the next message (worker.js fills it, then calls
// kuv_worker_receive). One buffer serves every message: it grows and is never given back.
extern "C" EMSCRIPTEN_KEEPALIVE char16_t* kuv_worker_buffer(size_t units) {
    static std::unique_ptr<char16_t[]> buffer;
    static size_t capacity = 0;
    if (units > capacity) {
        capacity = units;
        buffer = std::make_unique<char16_t[]>(capacity);
    }
    return buffer.get();
}

// The page's message of `units` code units, in the buffer: the first "run" starts the run; later
// messages go to the run it started; anything else (messages before the run, a second run, what
// does not decode) is ignored.
extern "C" EMSCRIPTEN_KEEPALIVE void kuv_worker_receive(size_t units) {
    Worker& w = worker();
    kuv::DecodedMessage decoded = kuv::decodeMessage(std::u16string_view(kuv_worker_buffer(0), units));
    if (decoded.run) {
        if (w.started) return;
        w.started = true;
        w.session.start(*decoded.run);
        return;
    }
    if (w.started && !w.session.finished()) w.session.deliver(decoded.message);
}

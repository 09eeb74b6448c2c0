// The engine's side of the page's execution worker, compiled to WebAssembly: a JsonTransport whose
// texts cross to worker.js through two imports. Waiting for the page's next message suspends the
// whole engine (ASYNCIFY unwinds the C++ stack and rewinds it when the message is there), so the
// interpreter's callbacks stay synchronous.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/error.h"
#include "debugger/wire.h"
#include "plain_run.h"

extern "C" {
// worker_library.js. The answer is a malloc'd block: the count of UTF-16 units (uint32), then the
// units; the caller frees it.
void* kuv_next_message(void);
void kuv_post(const char16_t* json, size_t length);
}

namespace {

class WebTransport final : public kuv::JsonTransport {
protected:
    void post(const std::u16string& json) override { kuv_post(json.data(), json.size()); }

    std::u16string nextEncoded() override {
        if (kuv::web::runningWithoutWaiting) [[unlikely]]
            throw kuv::KUVError(u"Program error: the run waited for a message it cannot wait for");
        void* block = kuv_next_message();
        if (!block) return std::u16string();
        uint32_t length = 0;
        __builtin_memcpy(&length, block, sizeof length);
        std::u16string text(reinterpret_cast<const char16_t*>(static_cast<char*>(block) + sizeof length), length);
        std::free(block);
        return text;
    }
};

}  // namespace

// Runs the one program of this worker: waits for "run", then runs it, ending with "done" or
// "error". Called once by worker.js.
extern "C" EMSCRIPTEN_KEEPALIVE void kuv_worker_main() {
    WebTransport transport;
    kuv::RunMessage run = transport.waitForRun();
    kuv::SessionConfig config;
    config.runWithoutWaiting = &kuv::web::runWithoutWaiting;
    kuv::WorkerSession session(transport, config);
    session.run(run);
}

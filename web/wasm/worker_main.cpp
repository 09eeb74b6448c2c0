// The engine's side of the page's execution worker, compiled to WebAssembly: a JsonTransport whose
// texts cross to worker.js through two imports. The session's run loop waits for the page's next
// message between the machine's steps (ASYNCIFY unwinds that loop's stack and rewinds it when the
// message is there); the machine itself never waits.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/error.h"
#include "debugger/wire.h"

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
    kuv::WorkerSession session(transport);
    session.run(run);
}

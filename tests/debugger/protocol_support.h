// A scripted transport for the worker session: incoming messages come from a queue prepared by
// the test, outgoing ones are recorded with their fields.
#pragma once

#include <pthread.h>

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "debugger/session.h"
#include "debugger/wire.h"

namespace kuv::testing {

struct Sent {
    explicit Sent(std::string type) : type(std::move(type)) {}
    std::string type;  // "write", "read", "paused", "condition", "done", "error"
    std::u16string text;               // write: text; condition: value; error: message
    std::optional<bool> newline;       // write
    std::u16string group;              // write ("" when absent)
    std::u16string kind;               // read
    std::optional<std::u16string> name;  // read ("data" only)
    std::optional<int> line;           // read, paused, condition, error
    std::optional<int> column;         // error
    int depth = -1;                    // paused
    bool breakpoint = false;           // paused
    Snapshot snapshot;                 // paused
};

class ScriptedTransport final : public Transport {
public:
    std::deque<IncomingMessage> script;  // answers, taken in order whenever the session waits
    std::vector<Sent> sent;

    void write(const std::u16string& text, std::optional<bool> newline, std::u16string_view group) override {
        Sent s{"write"};
        s.text = text;
        s.newline = newline;
        s.group = std::u16string(group);
        sent.push_back(std::move(s));
    }
    void read(std::u16string_view kind, int line, const std::u16string* name) override {
        Sent s{"read"};
        s.kind = std::u16string(kind);
        s.line = line;
        if (name) s.name = *name;
        sent.push_back(std::move(s));
    }
    void paused(int line, int depth, bool breakpoint, const Snapshot& snapshot) override {
        Sent s{"paused"};
        s.line = line;
        s.depth = depth;
        s.breakpoint = breakpoint;
        s.snapshot = snapshot;
        sent.push_back(std::move(s));
    }
    void condition(int line, bool value) override {
        Sent s{"condition"};
        s.line = line;
        s.text = value ? u"ΑΛΗΘΗΣ" : u"ΨΕΥΔΗΣ";
        sent.push_back(std::move(s));
    }
    void done() override { sent.push_back(Sent{"done"}); }
    void error(const std::u16string& message, std::optional<int> line, std::optional<int> column) override {
        Sent s{"error"};
        s.text = message;
        s.line = line;
        s.column = column;
        sent.push_back(std::move(s));
    }
    IncomingMessage nextMessage() override {
        ++waits;
        if (script.empty()) throw std::runtime_error("the script has no further message");
        IncomingMessage next = std::move(script.front());
        script.pop_front();
        return next;
    }

    // The recorded messages of one type, in order.
    std::vector<Sent> of(const std::string& type) const {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.type == type) out.push_back(s);
        return out;
    }
    // The types in order, conditions left out: the shape of a run at a glance.
    std::vector<std::string> types() const {
        std::vector<std::string> out;
        for (const Sent& s : sent)
            if (s.type != "condition") out.push_back(s.type);
        return out;
    }

    int waits = 0;
};

// The JSON transport of the page's worker with its texts recorded: incoming messages in the
// compact form worker.js sends, outgoing ones as UTF-8 JSON (readable in failures).
class RecordingJsonTransport final : public JsonTransport {
public:
    std::deque<std::u16string> incoming;
    std::vector<std::string> posted;

protected:
    void post(const std::u16string& json) override { posted.push_back(utf16ToUtf8(json)); }
    std::u16string nextEncoded() override {
        if (incoming.empty()) throw std::runtime_error("no further message");
        std::u16string next = incoming.front();
        incoming.pop_front();
        return next;
    }
};

// Runs `body` on a thread with a large stack: deep recursion under the sanitizers needs more than
// the main thread has.
inline void onLargeStack(const std::function<void()>& body) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size_t{256} << 20);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    if (pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)) == 0)
        pthread_join(thread, nullptr);
    else
        body();
    pthread_attr_destroy(&attr);
}

// A snapshot in one line: "Κ=3 χ= Π[4]{1:2 3:1.5} Τ[2,3]{1,3:5}".
inline std::string rowsText(const Snapshot& snapshot) {
    std::string out;
    for (const SnapshotRow& row : snapshot.rows) {
        if (!out.empty()) out += ' ';
        out += utf16ToUtf8(row.name);
        if (!row.array) {
            out += '=';
            out += utf16ToUtf8(row.value);
            continue;
        }
        out += '[';
        for (size_t i = 0; i < row.dims.size(); ++i) {
            if (i) out += ',';
            out += utf16ToUtf8(printNumber(row.dims[i]));
        }
        out += "]{";
        for (size_t i = 0; i < row.values.size(); ++i) {
            if (i) out += ' ';
            for (size_t k = 0; k < row.values[i].indexes.size(); ++k) {
                if (k) out += ',';
                out += utf16ToUtf8(printNumber(row.values[i].indexes[k]));
            }
            out += ':';
            out += utf16ToUtf8(row.values[i].text);
        }
        out += '}';
    }
    return out;
}

inline RunMessage glossaRun(std::u16string code, bool debug = false, std::vector<int> breakpoints = {}) {
    RunMessage m;
    m.code = std::move(code);
    m.mode = LanguageMode::glossa;
    m.debug = debug;
    m.breakpoints = std::move(breakpoints);
    return m;
}

inline ResumeMessage resume(std::u16string mode, int depth = 0) { return ResumeMessage{std::move(mode), depth}; }

}  // namespace kuv::testing

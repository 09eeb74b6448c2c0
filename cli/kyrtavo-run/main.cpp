// kyrtavo-run — runs a ΓΛΩΣΣΑ or Ψευδογλώσσα program in the terminal, showing exactly what the
// environment's console would show.
//
//   kyrtavo-run [--glossa|--pseudo] [--decimals auto|0..15] [--max-output N] [--input FILE]
//               [--trace FILE.csv] [--hints] PROGRAM_FILE
//
// Reals are written with 8 decimals unless --decimals says otherwise. Like the environment's
// console, the runner stops a program once its output exceeds 200000 characters (a program
// printing in an endless loop would otherwise fill the disk of whoever grades it); --max-output
// changes the limit, 0 removes it.
//
// Input: the values carried by the file after its "!ArxeioEisodou" line (or the lines of
// --input FILE, which replace them) answer the value requests first, one per request; then each
// request reads one line of standard input. A ΔΙΑΒΑΣΕ without targets always reads standard input.
// --trace FILE.csv writes the run's trace table («Πίνακας τιμών»: one row per executed statement)
// to that file as CSV in UTF-8 with a byte-order mark; the console text still goes to standard
// output.
// --hints prints an error's hint («Υπόδειξη: …») on the line after its message also when standard
// error is not a terminal (on a terminal it is always printed).
// Exit status: 0 when the program ends, 1 on a program error, 2 when the file or an option is bad.
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "debugger/session.h"
#include "text/source_file.h"

using namespace kuv;

namespace {

constexpr const char* kUsage =
    "Χρήση: kyrtavo-run [--glossa|--pseudo] [--decimals auto|0..15] [--max-output N] [--input ΑΡΧΕΙΟ] "
    "[--trace ΑΡΧΕΙΟ.csv] ΑΡΧΕΙΟ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
    "  --decimals     δεκαδικά ψηφία των πραγματικών αριθμών (προεπιλογή: 8)\n"
    "  --max-output   όριο χαρακτήρων της εξόδου (προεπιλογή: 200000· 0: χωρίς όριο)\n"
    "  --input        οι τιμές εισόδου, μία ανά γραμμή\n"
    "  --trace        ο πίνακας τιμών της εκτέλεσης σε αρχείο CSV\n";
constexpr std::u16string_view kBadDecimalsMessage = u"Τα δεκαδικά πρέπει να είναι από 0 έως 15 ή Αυτόματα.";
constexpr std::u16string_view kOutputLimitMessage = u"Η έξοδος ξεπέρασε το όριο της δοκιμαστικής έκδοσης.";
constexpr size_t kDefaultMaxOutput = 200000;

// A whole number of decimal digits only, at most `limit`.
std::optional<size_t> wholeNumber(const std::string& text, size_t limit) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const size_t value = std::stoull(text);
    if (value > limit) return std::nullopt;
    return value;
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    // Read at most one byte more than the limit: enough to tell a file that is too large.
    std::vector<char> chunk(kMaxSourceFileBytes + 1);
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (in.bad()) return std::nullopt;
    return std::string(chunk.data(), static_cast<size_t>(in.gcount()));
}

class TerminalTransport final : public Transport {
public:
    TerminalTransport(std::vector<std::u16string> queued, size_t maxOutput)
        : queued_(std::move(queued)), interactive_(isatty(0)), maxOutput_(maxOutput) {}

    void write(const std::u16string& text, std::optional<bool> newline, std::u16string_view group) override {
        // As the console does: the limit is tested before each addition, and the run stops
        // (a plain error: no line) once the text shown is longer.
        if (maxOutput_ && shown_ > maxOutput_) throw KUVError(std::u16string(kOutputLimitMessage));
        std::u16string display = text;
        if (group.empty() && newline == false && !display.empty() && display.back() == u' ') display.pop_back();
        out_ += utf16ToUtf8(display);
        shown_ += display.size();
        if (newline.value_or(true)) {
            out_ += '\n';
            ++shown_;
        }
        if (out_.size() > (1 << 16)) flush();
    }
    void read(std::u16string_view kind, int line, const std::u16string*) override {
        pendingKind_ = std::u16string(kind);
        pendingLine_ = line;
    }
    void paused(int, int, bool, const Snapshot&) override { resumePending_ = true; }
    void condition(int, bool) override {}
    void done() override { flush(); }
    void error(const std::u16string& message, std::optional<int> line, std::optional<int>) override {
        flush();
        std::string text = line && *line >= 0 ? "Γραμμή " + std::to_string(*line + 1) + ": " : "";
        text += utf16ToUtf8(message);
        std::fprintf(stderr, "%s\n", text.c_str());
        if (showHints && !hint_.empty()) std::fprintf(stderr, "Υπόδειξη: %s\n", utf16ToUtf8(hint_).c_str());
        failed = true;
    }
    void hint(const std::u16string& text) override { hint_ = text; }
    IncomingMessage nextMessage() override {
        if (resumePending_) {
            resumePending_ = false;
            return ResumeMessage{u"run", 0};
        }
        if (pendingKind_ != u"enter" && next_ < queued_.size()) {
            std::u16string value = queued_[next_++];
            out_ += utf16ToUtf8(value) + '\n';
            shown_ += value.size() + 1;
            return InputMessage{std::move(value)};
        }
        flush();
        std::string line;
        if (!std::getline(std::cin, line)) {
            throw KUVError(Position{pendingLine_, 0}, Position{pendingLine_, 0},
                           u"Δεν υπάρχει άλλη τιμή εισόδου για τη ΔΙΑΒΑΣΕ");
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::u16string value = utf8ToUtf16(line);
        if (!interactive_) out_ += line + '\n';
        shown_ += value.size() + 1;
        return InputMessage{std::move(value)};
    }

    void flush() {
        if (!out_.empty()) std::fwrite(out_.data(), 1, out_.size(), stdout);
        out_.clear();
        std::fflush(stdout);
    }

    bool failed = false;
    bool showHints = false;

private:
    std::u16string hint_;
    std::vector<std::u16string> queued_;
    size_t next_ = 0;
    bool interactive_;
    std::u16string pendingKind_ = u"read";
    int pendingLine_ = -1;
    bool resumePending_ = false;
    std::string out_;
    size_t maxOutput_;  // 0: no limit
    size_t shown_ = 0;  // UTF-16 units shown so far, line ends included, as the console counts
};

struct Job {
    RunMessage message;
    TerminalTransport* transport;
    std::u16string traceCsv;
};

void* runJob(void* arg) {
    auto* job = static_cast<Job*>(arg);
    WorkerSession session(*job->transport, SessionConfig{false, false});
    session.run(job->message);
    if (const TraceRecorder* trace = session.traceRecorder()) job->traceCsv = trace->csv();
    return nullptr;
}

int fail2(std::u16string_view message) {
    std::fprintf(stderr, "%s\n", utf16ToUtf8(message).c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<LanguageMode> forcedMode;
    std::optional<int> digits = 8;
    std::optional<std::string> inputPath;
    std::optional<std::string> tracePath;
    std::optional<std::string> programPath;
    size_t maxOutput = kDefaultMaxOutput;
    // A hint goes under an error's message on a terminal; graders that compare standard error
    // see the message alone unless they ask.
    bool hints = isatty(2) != 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--glossa") {
            forcedMode = LanguageMode::glossa;
        } else if (arg == "--pseudo") {
            forcedMode = LanguageMode::pseudo;
        } else if (arg == "--decimals" && i + 1 < argc) {
            const std::string v = argv[++i];
            if (v == "auto") {
                digits.reset();
            } else if (const auto n = wholeNumber(v, 15)) {
                digits = static_cast<int>(*n);
            } else {
                return fail2(kBadDecimalsMessage);
            }
        } else if (arg == "--max-output" && i + 1 < argc) {
            const auto n = wholeNumber(argv[++i], std::numeric_limits<size_t>::max());
            if (!n) {
                std::fputs(kUsage, stderr);
                return 2;
            }
            maxOutput = *n;
        } else if (arg == "--input" && i + 1 < argc) {
            inputPath = argv[++i];
        } else if (arg == "--hints") {
            hints = true;
        } else if (arg == "--trace" && i + 1 < argc) {
            tracePath = argv[++i];
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::fputs(kUsage, stderr);
            return 2;
        } else if (!programPath) {
            programPath = arg;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (!programPath) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    OpenedSource source;
    try {
        auto bytes = readFile(*programPath);
        if (!bytes) return fail2(std::u16string(kCannotOpenFileMessage));
        source = openSource(*bytes, utf8ToUtf16(*programPath), forcedMode);
    } catch (const KUVError& e) {
        return fail2(e.message);
    }
    std::vector<std::u16string> queued = inputLines(source.input);
    if (inputPath) {
        try {
            auto bytes = readFile(*inputPath);
            if (!bytes) return fail2(std::u16string(kCannotOpenFileMessage));
            if (bytes->size() > kMaxSourceFileBytes) return fail2(std::u16string(kFileTooLargeMessage));
            queued = inputLines(decodeSource(*bytes));
        } catch (const KUVError& e) {
            return fail2(e.message);
        }
    }

    // The trace file is opened before the run, so that a path that cannot be written is told
    // at once.
    std::ofstream traceFile;
    if (tracePath) {
        traceFile.open(*tracePath, std::ios::binary | std::ios::trunc);
        if (!traceFile) return fail2(u"Δεν είναι δυνατή η εγγραφή του αρχείου " + utf8ToUtf16(*tracePath));
    }

    TerminalTransport transport(std::move(queued), maxOutput);
    transport.showHints = hints;
    Job job{RunMessage{source.code, source.mode, false, {}, digits, tracePath.has_value()}, &transport, {}};
    // The passes over the syntax tree recurse per nested statement and expression; a thread with
    // a large stack keeps the deepest nesting the parser allows far from the stack's end.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size_t{512} << 20);
    pthread_t thread;
    if (pthread_create(&thread, &attr, runJob, &job) != 0) {
        runJob(&job);
    } else {
        pthread_join(thread, nullptr);
    }
    pthread_attr_destroy(&attr);
    transport.flush();
    if (tracePath) {
        traceFile << "\xEF\xBB\xBF" << utf16ToUtf8(job.traceCsv);
        traceFile.close();
        if (!traceFile) return fail2(u"Δεν είναι δυνατή η εγγραφή του αρχείου " + utf8ToUtf16(*tracePath));
    }
    return transport.failed ? 1 : 0;
}

// What the page sees of every golden program (tests/programs/*.kuv, *.psg), run through the
// worker session three ways: never pausing, pausing at every statement (stepping "into"), and
// pausing at a fixed choice of breakpoint lines. Every message the session sends is an event
// (pauses with line, depth, breakpoint flag and snapshot, call stacks, conditions, reads, writes,
// hints, the final done or error), and each sequence is compared with the one recorded in
// offer_sequences.txt beside this file: its length, a hash of all of it, a hash per block of
// kBlock events, and its first kShownEvents events as plain text, so that a failure names the
// first event that differs.
//
// After a deliberate change to what the worker sends, record the sequences again with
//     KUV_RECORD_OFFER_SEQUENCES=1 build/<config>/test_run --gtest_filter='OfferSequences.*'
// and review the difference of offer_sequences.txt before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../debugger/protocol_support.h"
#include "core/text.h"
#include "debugger/session.h"
#include "text/source_file.h"

namespace kuv {
namespace {

namespace fs = std::filesystem;

constexpr size_t kShownEvents = 200;    // events kept as text per sequence
constexpr size_t kShownWidth = 110;     // UTF-16 units of an event kept as text
constexpr size_t kBlock = 1000;         // events per block hash
constexpr size_t kMaxEvents = 100000;   // a run sending more is stopped (recorded as "Z")
constexpr int kMaxStepPauses = 3000;    // then stepping gives way to "run"
constexpr int kMaxBreakpointPauses = 2000;  // then the breakpoints are cleared
constexpr uint64_t kSeed = 20261214;    // Τ_Π and Τ_Α

uint64_t fnv1a(std::string_view bytes, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}
std::string hex(uint64_t v, int digits = 16) {
    static const char* kDigits = "0123456789abcdef";
    std::string out(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = kDigits[v & 15];
    return out;
}

std::string text(const std::u16string& s) { return utf16ToUtf8(s); }

// "Δοκιμή: Κ=3 χ= Π[4]{1:2 3:1.5} Τ[2,3]{1,3:5}".
std::string snapshotText(const Snapshot& snapshot) {
    return text(snapshot.name) + ":" + (snapshot.rows.empty() ? "" : " " + testing::rowsText(snapshot));
}

// A recorded sequence: all of it hashed, its beginning kept as text.
struct Sequence {
    size_t count = 0;
    uint64_t hash = 1469598103934665603ull;
    std::vector<std::string> blocks;  // hash of each full or final block
    std::vector<std::string> shown;   // the first kShownEvents events, shortened
    uint64_t blockHash = 1469598103934665603ull;

    void add(const std::string& event) {
        hash = fnv1a(event + "\n", hash);
        blockHash = fnv1a(event + "\n", blockHash);
        if (++count % kBlock == 0) closeBlock();
        if (shown.size() < kShownEvents) shown.push_back(shorten(event));
    }
    void finish() {
        if (count % kBlock != 0) closeBlock();
    }
    static std::string shorten(const std::string& event) {
        std::u16string units = utf8ToUtf16(event);
        for (char16_t& c : units)
            if (c == u'\n' || c == u'\r') c = u'¶';
        if (units.size() <= kShownWidth) return utf16ToUtf8(units);
        size_t cut = kShownWidth;
        if (units[cut - 1] >= 0xD800 && units[cut - 1] <= 0xDBFF) --cut;  // keep surrogate pairs whole
        return utf16ToUtf8(units.substr(0, cut)) + "…";
    }

private:
    void closeBlock() {
        blocks.push_back(hex(blockHash, 8));
        blockHash = 1469598103934665603ull;
    }
};

// What the user at the page does. Pauses: step "into" (Step), or resume "run" (Run, Breakpoints);
// reads: the program's input data, then its standard input (an Enter takes standard input only).
struct User {
    enum class Way { Run, Step, Breakpoints } way;
    std::deque<std::u16string> queued, stdin;
    int pauses = 0;

    std::vector<IncomingMessage> answerPause() {
        ++pauses;
        if (way == Way::Step) return {ResumeMessage{pauses < kMaxStepPauses ? u"into" : u"run", 0}};
        if (way == Way::Breakpoints && pauses >= kMaxBreakpointPauses)
            return {BreakpointsMessage{}, ResumeMessage{u"run", 0}};
        return {ResumeMessage{u"run", 0}};
    }
    std::optional<std::u16string> answerRead(std::u16string_view kind) {
        std::deque<std::u16string>& from = kind != u"enter" && !queued.empty() ? queued : stdin;
        if (from.empty()) return std::nullopt;
        std::u16string value = std::move(from.front());
        from.pop_front();
        return value;
    }
};

// Stops a run from inside the session (too many events, or nothing left to answer).
struct StopRun : std::runtime_error {
    StopRun() : std::runtime_error("run stopped by the test") {}
};

// The session's messages as events, with the user's answers queued for the session to take.
class Recorder final : public Transport {
public:
    explicit Recorder(User& user) : user_(user) {}
    Sequence sequence;
    std::deque<IncomingMessage> answers;
    bool stopped = false;  // nothing after this counts (the session's report of the stop)

    void write(const std::u16string& t, std::optional<bool> newline, std::u16string_view group) override {
        std::string event = "W";
        event += newline ? (*newline ? "1" : "0") : "-";
        if (!group.empty()) event += "/" + text(std::u16string(group));
        add(event + " " + text(t));
    }
    void read(std::u16string_view kind, int line, const std::u16string* name) override {
        add("R " + text(std::u16string(kind)) + " " + std::to_string(line) + (name ? " " + text(*name) : ""));
        if (stopped) return;
        if (auto value = user_.answerRead(kind)) {
            answers.push_back(InputMessage{std::move(*value)});
        } else {
            add("X");  // no input left: the user stops here
            stopped = true;
        }
    }
    void paused(int line, int depth, bool breakpoint, const Snapshot& snapshot) override {
        const std::string rows = snapshotText(snapshot);
        std::string event = "P " + std::to_string(line) + "@" + std::to_string(depth);
        if (breakpoint) event += " bp";
        event += " #";
        event += hex(fnv1a(rows), 8);
        event += ' ';
        event += rows;
        add(event);
        if (stopped) return;
        for (IncomingMessage& m : user_.answerPause()) answers.push_back(std::move(m));
    }
    void stack(const std::vector<StackFrame>& frames) override {
        std::string event = "K";
        for (const StackFrame& f : frames) {
            event += ' ';
            event += text(f.name);
            event += ':';
            event += std::to_string(f.line);
            event += ':';
            event += std::to_string(f.id);
        }
        add(event);
    }
    void condition(int line, bool value) override { add("C " + std::to_string(line) + (value ? " ΑΛΗΘΗΣ" : " ΨΕΥΔΗΣ")); }
    void hint(const std::u16string& t) override { add("H " + text(t)); }
    void done() override { add("D"); }
    void error(const std::u16string& message, std::optional<int> line, std::optional<int> column) override {
        add("E " + (line ? std::to_string(*line) + ":" + std::to_string(column.value_or(-1)) : std::string("-")) + " " +
            text(message));
    }
    IncomingMessage nextMessage() override {
        if (stopped || answers.empty()) throw StopRun();
        IncomingMessage next = std::move(answers.front());
        answers.pop_front();
        return next;
    }

private:
    void add(const std::string& event) {
        if (stopped) return;
        sequence.add(event);
        if (sequence.count >= kMaxEvents) {
            sequence.add("Z");
            stopped = true;
            throw StopRun();
        }
    }
    User& user_;
};

// How a run is driven, and the only place that knows: the run message in, the session's messages
// out to the recorder, the recorder's queued answers back in. (The session blocks in
// nextMessage until an answer is there; on a large stack, as the terminal runner runs it, for
// the deep recursions of some programs.)
void drive(const RunMessage& message, Recorder& recorder) {
    testing::onLargeStack([&] {
        WorkerSession session(recorder);
        session.run(message, kSeed);
    });
}

// A golden program as the terminal runner takes it (its options, the input data after its
// marker line or in its --input file, its standard input); none for options the worker has no
// counterpart of (an output limit) or files the runner refuses.
struct Golden {
    RunMessage message;
    std::deque<std::u16string> queued, stdin;
};

// At most one byte more than a file may have, as the runner reads (an --input of /dev/zero).
std::optional<std::string> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(kMaxSourceFileBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

std::optional<Golden> goldenRun(const fs::path& program) {
    const fs::path base = fs::path(program).replace_extension();
    std::optional<LanguageMode> forced;
    std::optional<int> digits = 8;
    std::optional<fs::path> inputFile;
    if (auto args = readBytes(base.string() + ".args")) {
        std::istringstream words(*args);
        for (std::string arg; words >> arg;) {
            std::string value;
            if (arg == "--glossa") {
                forced = LanguageMode::glossa;
            } else if (arg == "--pseudo") {
                forced = LanguageMode::pseudo;
            } else if (arg == "--hints") {
                // the session sends hints anyway
            } else if (arg == "--decimals" && words >> value) {
                if (value == "auto") digits.reset();
                else if (value.size() <= 2 && value.find_first_not_of("0123456789") == std::string::npos && std::stoi(value) <= 15)
                    digits = std::stoi(value);
                else return std::nullopt;
            } else if (arg == "--input" && words >> value) {
                inputFile = program.parent_path() / value;
            } else {
                return std::nullopt;
            }
        }
    }
    const auto bytes = readBytes(program);
    if (!bytes) return std::nullopt;
    Golden golden;
    try {
        if (bytes->size() > kMaxSourceFileBytes) return std::nullopt;
        OpenedSource source = openSource(*bytes, utf8ToUtf16(program.filename().string()), forced);
        golden.message.code = source.code;
        golden.message.mode = source.mode;
        std::u16string input = source.input;
        if (inputFile) {
            const auto data = readBytes(*inputFile);
            if (!data || data->size() > kMaxSourceFileBytes) return std::nullopt;
            input = decodeSource(*data);
        }
        for (std::u16string& v : inputLines(input)) golden.queued.push_back(std::move(v));
        if (auto in = readBytes(base.string() + ".stdin"))
            for (std::u16string& v : inputLines(decodeSource(*in))) golden.stdin.push_back(std::move(v));
    } catch (const KUVError&) {
        return std::nullopt;  // the runner refuses the file before any run
    }
    golden.message.decimalDigits = digits;
    return golden;
}

// Breakpoints on every third line from the third, a fixed choice that lands on statements,
// declarations and blank lines alike.
std::vector<int> breakpointLines(const std::u16string& code) {
    std::vector<int> lines;
    int count = 1;
    for (char16_t c : code) count += c == u'\n';
    for (int line = 2; line < count; line += 3) lines.push_back(line);
    return lines;
}

const char* wayName(User::Way way) {
    switch (way) {
        case User::Way::Run: return "run";
        case User::Way::Step: return "step";
        default: return "breakpoints";
    }
}

Sequence record(const Golden& golden, User::Way way) {
    RunMessage message = golden.message;
    message.debug = way == User::Way::Step;
    message.stack = way != User::Way::Run;
    if (way == User::Way::Breakpoints) message.breakpoints = breakpointLines(message.code);
    User user{way, golden.queued, golden.stdin};
    Recorder recorder(user);
    drive(message, recorder);
    recorder.sequence.finish();
    return std::move(recorder.sequence);
}

// ---- The fixture file --------------------------------------------------------------------------
//
//   @ NAME WAY count=N hash=H blocks=B1,B2,…
//   event            (the first kShownEvents events, shortened)
//   …

const fs::path kFixture = fs::path(KUV_SOURCE_DIR) / "tests" / "run" / "offer_sequences.txt";

std::string header(const std::string& key, const Sequence& s) {
    std::string blocks;
    for (const std::string& b : s.blocks) blocks += (blocks.empty() ? "" : ",") + b;
    return "@ " + key + " count=" + std::to_string(s.count) + " hash=" + hex(s.hash) + " blocks=" + blocks;
}

struct Recorded {
    std::string header;
    std::vector<std::string> shown;
};

std::map<std::string, Recorded> readFixture() {
    std::map<std::string, Recorded> out;
    std::ifstream in(kFixture, std::ios::binary);
    Recorded* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("@ ", 0) == 0) {
            const size_t way = line.find(' ', 2), end = line.find(' ', way + 1);
            current = &out[line.substr(2, end - 2)];
            current->header = line;
        } else if (current && !line.empty() && line[0] != '#') {
            current->shown.push_back(line);
        }
    }
    return out;
}

std::vector<fs::path> goldenPrograms() {
    std::vector<fs::path> programs;
    for (const auto& entry : fs::directory_iterator(fs::path(KUV_SOURCE_DIR) / "tests" / "programs")) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".kuv" || ext == ".psg") programs.push_back(entry.path());
    }
    std::sort(programs.begin(), programs.end());
    return programs;
}

// The sequences of every golden program, one way at a time.
std::map<std::string, Sequence> recordAll(const std::vector<User::Way>& ways) {
    std::map<std::string, Sequence> out;
    for (const fs::path& program : goldenPrograms()) {
        const auto golden = goldenRun(program);
        if (!golden) continue;
        for (User::Way way : ways) out[program.filename().string() + " " + wayName(way)] = record(*golden, way);
    }
    return out;
}

// Where two sequences part: the first shown event that differs, else the first block.
std::string firstDifference(const Recorded& expected, const Sequence& actual) {
    for (size_t i = 0; i < std::max(expected.shown.size(), actual.shown.size()); ++i) {
        const std::string e = i < expected.shown.size() ? expected.shown[i] : "(nothing)";
        const std::string a = i < actual.shown.size() ? actual.shown[i] : "(nothing)";
        if (e != a) return "event " + std::to_string(i + 1) + ":\n  recorded: " + e + "\n  now:      " + a;
    }
    std::istringstream words(expected.header);
    std::string blocks;
    for (std::string w; words >> w;)
        if (w.rfind("blocks=", 0) == 0) blocks = w.substr(7);
    std::vector<std::string> recordedBlocks;
    std::istringstream list(blocks);
    for (std::string b; std::getline(list, b, ',');) recordedBlocks.push_back(b);
    for (size_t i = 0; i < std::max(recordedBlocks.size(), actual.blocks.size()); ++i) {
        if (i >= recordedBlocks.size() || i >= actual.blocks.size() || recordedBlocks[i] != actual.blocks[i])
            return "the first " + std::to_string(kShownEvents) + " events agree; the difference lies in events " +
                   std::to_string(i * kBlock + 1) + " to " + std::to_string((i + 1) * kBlock);
    }
    return "same events, different length";
}

// Whether a sequence's key ("NAME WAY") names one of these ways.
bool isOneOf(const std::string& key, const std::vector<User::Way>& ways) {
    const std::string way = key.substr(key.rfind(' ') + 1);
    return std::any_of(ways.begin(), ways.end(), [&](User::Way w) { return way == wayName(w); });
}

void compareWithFixture(const std::vector<User::Way>& ways) {
    const std::map<std::string, Sequence> actual = recordAll(ways);
    ASSERT_GT(actual.size(), 100u) << "the golden programs were not found";
    if (std::getenv("KUV_RECORD_OFFER_SEQUENCES")) {
        // Recording: merge this way's sequences into the file, keeping the other ways'.
        std::map<std::string, std::string> blocks;
        for (const auto& [key, recorded] : readFixture()) {
            std::string block = recorded.header + "\n";
            for (const std::string& e : recorded.shown) block += e + "\n";
            blocks[key] = block;
        }
        for (auto it = blocks.begin(); it != blocks.end();) it = isOneOf(it->first, ways) ? blocks.erase(it) : std::next(it);
        for (const auto& [key, sequence] : actual) {
            std::string block = header(key, sequence) + "\n";
            for (const std::string& e : sequence.shown) block += e + "\n";
            blocks[key] = block;
        }
        std::ofstream out(kFixture, std::ios::binary | std::ios::trunc);
        out << "# What the worker session sends for each golden program, three ways; see offer_sequences_test.cpp.\n"
               "# Events: P pause (line@depth, bp, #snapshot hash, snapshot), K call stack, C condition, R read,\n"
               "# W write (newline 1/0/-, /group), H hint, D done, E error (line:column or - for none),\n"
               "# X no input left, Z too many events.\n";
        for (const auto& [key, block] : blocks) out << block;
        GTEST_SKIP() << "recorded " << actual.size() << " sequences in " << kFixture;
    }
    const std::map<std::string, Recorded> recorded = readFixture();
    for (const auto& [key, sequence] : actual) {
        const auto it = recorded.find(key);
        if (it == recorded.end()) {
            ADD_FAILURE() << key << ": no recorded sequence (record them again, see the top of this file)";
            continue;
        }
        if (it->second.header != header(key, sequence))
            ADD_FAILURE() << key << ": the messages differ from the recorded ones at " << firstDifference(it->second, sequence);
    }
    for (const auto& [key, r] : recorded)
        if (isOneOf(key, ways) && !actual.count(key)) ADD_FAILURE() << key << ": recorded, but no such golden program runs now";
}

TEST(OfferSequences, NeverPausing) { compareWithFixture({User::Way::Run}); }
TEST(OfferSequences, PausingAtEveryStatement) { compareWithFixture({User::Way::Step}); }
TEST(OfferSequences, PausingAtBreakpoints) { compareWithFixture({User::Way::Breakpoints}); }

}  // namespace
}  // namespace kuv

// A debugger attached to a run changes nothing but where the run waits. Every golden program runs
// with no debugger, with one that is offered every statement and never pauses, and with one that
// suspends the run at every offer; then through the worker session never pausing, stepping into
// every statement, and stopping at breakpoints. Output, errors, the offers (node, line, depth,
// activation) and the pauses must agree between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ast/ast.h"
#include "core/error.h"
#include "core/text.h"
#include "debugger/session.h"
#include "run/execute.h"
#include "text/source_file.h"

namespace kuv {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Golden {
    std::string name;
    std::u16string code;
    LanguageMode mode;
    std::vector<std::u16string> input;
    std::optional<int> digits = 8;
};

// The golden programs that open, with the input kyrtavo-run would give them.
std::vector<Golden> goldenPrograms() {
    std::vector<Golden> programs;
    const fs::path folder = fs::path(KUV_SOURCE_DIR) / "tests" / "programs";
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".kuv" || ext == ".psg") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
        Golden g;
        g.name = path.filename().string();
        OpenedSource source;
        try {
            source = openSource(readBytes(path), utf8ToUtf16(g.name), std::nullopt);
        } catch (const KUVError&) {
            continue;
        }
        g.code = source.code;
        g.mode = source.mode;
        g.input = inputLines(source.input);
        fs::path args = path;
        args.replace_extension(".args");
        if (fs::exists(args)) {
            std::istringstream words(readBytes(args));
            std::string word;
            while (words >> word) {
                if (word != "--decimals" || !(words >> word)) continue;
                if (word == "auto") g.digits.reset();
                else if (word.find_first_not_of("0123456789") == std::string::npos && word.size() < 3) g.digits = std::stoi(word);
            }
        }
        fs::path stdinPath = path;
        stdinPath.replace_extension(".stdin");
        if (fs::exists(stdinPath))
            for (auto& line : inputLines(decodeSource(readBytes(stdinPath)))) g.input.push_back(std::move(line));
        programs.push_back(std::move(g));
    }
    return programs;
}

const std::u16string kNoMoreInput = u"no more input";

// Programs that run long (the output limit's endless loop, the benchmarks' sizes) are left out:
// a run that goes past these ends with Budget.
constexpr size_t kMaxOffers = 20000;
constexpr size_t kMaxOutput = 100000;
struct Budget {};

// ---- The machine alone

enum class Debugger { None, Watching, Suspending };

struct EngineRun {
    std::string log;     // output and the error
    std::string offers;  // every offer: node kind, line, explicit line, depth, activation
    size_t offerCount = 0;
    bool overBudget = false;
};

EngineRun runEngine(const Golden& g, Debugger debugger) {
    EngineRun result;
    size_t next = 0;
    RunOptions options;
    options.settings = RunSettings{g.digits};
    ConditionLatch latch;
    options.conditions = &latch;
    options.writeLayout = [&](const std::u16string& text, bool endsLine) {
        result.log += utf16ToUtf8(text) + (endsLine ? "\n" : "|");
        if (result.log.size() > kMaxOutput) throw Budget{};
    };
    options.results = [&](const std::vector<ResultRow>& rows) {
        for (const auto& [name, value] : rows) result.log += utf16ToUtf8(name + u" = " + value) + "\n";
    };
    auto answer = [&](AST*) -> std::optional<std::u16string> {
        if (next >= g.input.size()) throw KUVError(kNoMoreInput);
        return g.input[next++];
    };
    options.read = answer;
    options.readData = answer;
    options.readEnter = [&](AST* node) { return answer(node).has_value(); };
    if (debugger != Debugger::None) {
        options.beforeRun = [&](int line, SymbolScope&) {
            result.offers += "header " + std::to_string(line) + "\n";
            return debugger == Debugger::Suspending;
        };
        options.interceptor = [&](AST* node, const Activation* a, int depth, std::optional<int> line) {
            if (++result.offerCount > kMaxOffers) throw Budget{};
            std::ostringstream o;
            o << utf16ToUtf8(astKindName(node->kind)) << ' ' << node->start.linePosition << ' '
              << (line ? std::to_string(*line) : "-") << ' ' << depth << ' ' << (a ? a->serial : 999999) << ' '
              << (latch.fresh ? std::to_string(latch.line) + (latch.value ? "T" : "F") : "") << '\n';
            latch.fresh = false;
            result.offers += o.str();
            return debugger == Debugger::Suspending;
        };
    }
    try {
        Execution run(g.code, g.mode, std::move(options), 1);
        int resumes = 0;
        while (run.resume() != RunStatus::Done) ++resumes;
        result.log += "done\n";
    } catch (const KUVError& e) {
        result.log += "error " + std::to_string(e.start.linePosition) + ":" + std::to_string(e.start.characterPosition) +
                      " " + utf16ToUtf8(e.message) + "\n";
    } catch (const Budget&) {
        result.overBudget = true;
    }
    return result;
}

TEST(DebuggerDifferential, OffersAndOutputDoNotDependOnSuspending) {
    const auto programs = goldenPrograms();
    ASSERT_GT(programs.size(), 100u);
    size_t compared = 0;
    for (const Golden& g : programs) {
        const EngineRun watched = runEngine(g, Debugger::Watching);
        if (watched.overBudget) continue;
        ++compared;
        const EngineRun plain = runEngine(g, Debugger::None);
        const EngineRun suspended = runEngine(g, Debugger::Suspending);
        EXPECT_EQ(plain.log, watched.log) << g.name;
        EXPECT_EQ(plain.log, suspended.log) << g.name;
        EXPECT_EQ(watched.offers, suspended.offers) << g.name;
    }
    EXPECT_GT(compared, 100u);
}

// ---- Through the worker session

// Answers pauses with a resume of one mode and reads from the program's input; records what the
// page would see.
class DrivingTransport final : public Transport {
public:
    DrivingTransport(std::vector<std::u16string> input, std::u16string mode) : input_(std::move(input)), mode_(std::move(mode)) {}

    void write(const std::u16string& text, std::optional<bool> newline, std::u16string_view group) override {
        output += utf16ToUtf8(std::u16string(group) + u"|" + text) + (newline.value_or(true) ? "\n" : "|");
    }
    void read(std::u16string_view kind, int line, const std::u16string*) override {
        output += "read " + utf16ToUtf8(std::u16string(kind)) + " " + std::to_string(line) + "\n";
    }
    void paused(int line, int depth, bool, const Snapshot&) override {
        pauses.emplace_back(line, depth);
        resumePending_ = true;
    }
    void condition(int, bool) override {}
    void done() override { output += "done\n"; }
    void error(const std::u16string& message, std::optional<int> line, std::optional<int>) override {
        output += "error " + std::to_string(line.value_or(-2)) + " " + utf16ToUtf8(message) + "\n";
    }
    IncomingMessage nextMessage() override {
        if (resumePending_) {
            resumePending_ = false;
            return ResumeMessage{mode_, 0};
        }
        if (next_ >= input_.size()) throw KUVError(kNoMoreInput);
        return InputMessage{input_[next_++]};
    }

    std::string output;
    std::vector<std::pair<int, int>> pauses;

private:
    std::vector<std::u16string> input_;
    std::u16string mode_;
    size_t next_ = 0;
    bool resumePending_ = false;
};

struct SessionRun {
    std::string output;
    std::vector<std::pair<int, int>> pauses;
};

SessionRun runSession(const Golden& g, bool debug, std::vector<int> breakpoints, std::u16string mode) {
    DrivingTransport transport(g.input, std::move(mode));
    WorkerSession session(transport);
    session.run(RunMessage{g.code, g.mode, debug, std::move(breakpoints), g.digits}, 1);
    return {transport.output, transport.pauses};
}

TEST(DebuggerDifferential, SteppingAndBreakpointsChangeOnlyWhereTheRunStops) {
    for (const Golden& g : goldenPrograms()) {
        if (runEngine(g, Debugger::Watching).overBudget) continue;
        const SessionRun never = runSession(g, false, {}, u"run");
        const SessionRun every = runSession(g, true, {}, u"into");
        EXPECT_TRUE(never.pauses.empty()) << g.name;
        EXPECT_EQ(never.output, every.output) << g.name;
        // Breakpoints on every other line that stepping stopped at: the run stops exactly at the
        // pauses of those lines, in the same order and at the same depths.
        std::set<int> lines;
        for (const auto& [line, depth] : every.pauses)
            if (line % 2 == 0) lines.insert(line);
        const SessionRun atBreakpoints = runSession(g, false, std::vector<int>(lines.begin(), lines.end()), u"run");
        std::vector<std::pair<int, int>> expected;
        for (const auto& pause : every.pauses)
            if (lines.count(pause.first)) expected.push_back(pause);
        EXPECT_EQ(never.output, atBreakpoints.output) << g.name;
        EXPECT_EQ(expected, atBreakpoints.pauses) << g.name;
    }
}

}  // namespace
}  // namespace kuv

// The run options: everything the virtual machine needs from outside (output, input, debugging
// pauses, condition reports, number formatting). The machine never blocks: the two callbacks
// that may have to wait answer at once, and say when the host must come back later.
//   - interceptor returns true to suspend the run right after that offer (a debugging pause);
//     the machine returns Paused and, when resumed, goes on after the offer without making it
//     again.
//   - read / readData / readEnter return nothing (nullopt, false) when no input has arrived yet;
//     the machine returns NeedsInput and, when resumed, asks again for the same target.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kuv {

class AST;
class ProgramAST;
class SymbolScope;
struct Activation;

// A pair (name as written, formatted value) of a Ψευδογλώσσα results list.
using ResultRow = std::pair<std::u16string, std::u16string>;

// The last evaluated condition. A loop evaluates one per pass, so the machine stores each in
// place instead of reporting it by a call; the reader takes the latest when it needs it.
struct ConditionLatch {
    int line = 0;         // zero-based
    bool value = false;
    bool fresh = false;   // set with every condition; the reader clears it when it takes one
};

struct RunSettings {
    // Digits of fixed-point text for reals: nullopt is "auto" (shortest round-trip text).
    std::optional<int> decimalDigits;
};

struct RunOptions {
    std::optional<RunSettings> settings;

    // Once, after the semantic passes and before the first statement: the header line
    // (zero-based) and the root scope. True suspends the run there.
    std::function<bool(int headerLine, SymbolScope& root)> beforeRun;

    // At every statement's visit (line = nullopt) and at every checkpoint (line given).
    // `activation` is the running activation whose variables a snapshot shows (null before the
    // program's activation starts); `depth` counts the activations entered. True suspends.
    std::function<bool(AST* node, const Activation* activation, int depth, std::optional<int> line)> interceptor;
    // When given, offers are made only while it points at true: a debugger that cannot pause
    // (running without breakpoints) disarms it, and the offers then cost one test each.
    const bool* interceptArmed = nullptr;
    // The offers stay disarmed for the whole run unless the program reads input (while it waits
    // for input, new breakpoints may arrive): a program that reads nothing then runs without
    // offers at all.
    bool disarmedUnlessReading = false;

    // Where the machine leaves every evaluated condition (ΑΝ, ΑΛΛΙΩΣ_ΑΝ, each ΠΕΡΙΠΤΩΣΗ tested,
    // each test of ΓΙΑ, ΟΣΟ and ΜΕΧΡΙΣ_ΟΤΟΥ) whose line is known; null: nowhere.
    ConditionLatch* conditions = nullptr;

    // ΓΡΑΨΕ: the joined text and whether it ends the line; or, without writeLayout, the parts.
    std::function<void(const std::u16string& text, bool endsLine)> writeLayout;
    std::function<void(const std::vector<std::u16string>& parts)> write;

    // ΔΙΑΒΑΣΕ: one call per target (the target's node): the typed text, or nullopt when it has
    // not arrived yet.
    std::function<std::optional<std::u16string>(AST* target)> read;
    std::function<bool(AST* node)> readEnter;                             // ΔΙΑΒΑΣΕ without targets
    std::function<std::optional<std::u16string>(AST* target)> readData;  // Ψευδογλώσσα data list
    std::function<void(const std::vector<ResultRow>& rows)> results;

    // Set by the run pipeline.
    std::function<std::u16string(double value, bool isReal)> formatNumber;
    bool numericSpacing = false;
    bool continueAfterSpace = false;
    std::optional<std::set<std::u16string>> autoReadVariables;  // folded names

    // Subprogram activations allowed at once; beyond it the run ends with a clear message.
    int maxCallDepth = 4000;
};

}  // namespace kuv

// The run options: everything the interpreter needs from outside (output, input, debugging
// pauses, condition reports, number formatting). Callbacks are synchronous: one that "waits"
// simply returns when it has its answer (natively the terminal runner blocks on standard input;
// in the browser the WebAssembly build suspends the engine around the call).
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

// The last evaluated condition. A loop evaluates one per pass, so the interpreter stores each in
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
    // (zero-based) and the root scope.
    std::function<void(int headerLine, SymbolScope& root)> beforeRun;

    // Before every node visit (line = nullopt) and at every checkpoint (line given). `activation`
    // is the running activation whose variables a snapshot shows (null before the program's
    // scope is entered); `depth` counts the scopes entered.
    std::function<void(AST* node, const Activation* activation, int depth, std::optional<int> line)> interceptor;
    // Restricts node-visit offers to statement nodes (the only ones a debugger pauses at), so
    // that expression nodes cost nothing. Checkpoints are always offered.
    bool interceptStatementsOnly = false;
    // When given, offers are made only while it points at true: a debugger that cannot pause
    // (running without breakpoints) disarms it, and the offers then cost one test each.
    const bool* interceptArmed = nullptr;

    // Where the interpreter leaves every evaluated condition (ΑΝ, ΑΛΛΙΩΣ_ΑΝ, each ΠΕΡΙΠΤΩΣΗ
    // tested, each test of ΓΙΑ, ΟΣΟ and ΜΕΧΡΙΣ_ΟΤΟΥ) whose line is known; null: nowhere.
    ConditionLatch* conditions = nullptr;

    // ΓΡΑΨΕ: the joined text and whether it ends the line; or, without writeLayout, the parts.
    std::function<void(const std::u16string& text, bool endsLine)> writeLayout;
    std::function<void(const std::vector<std::u16string>& parts)> write;

    // ΔΙΑΒΑΣΕ: one call per target (the target's node), returning the typed text.
    std::function<std::u16string(AST* target)> read;
    std::function<void(AST* node)> readEnter;             // ΔΙΑΒΑΣΕ without targets
    std::function<std::u16string(AST* target)> readData;  // Ψευδογλώσσα data list
    std::function<void(const std::vector<ResultRow>& rows)> results;

    // Set by the run pipeline.
    std::function<std::u16string(double value, bool isReal)> formatNumber;
    bool numericSpacing = false;
    bool continueAfterSpace = false;
    std::optional<std::set<std::u16string>> autoReadVariables;  // folded names

    // Runs a program that never reads input (no ΔΙΑΒΑΣΕ, no data list) in place of the usual
    // interpreter, after the same checks. The WebAssembly worker passes its copy of the
    // interpreter that can never be suspended, which runs much faster there; null: the usual one.
    using Runner = void (*)(ProgramAST* program, SymbolScope& root, RunOptions&& options);
    Runner runWithoutInput = nullptr;

    // Subprogram activations allowed at once; beyond it the run ends with a clear message
    // instead of exhausting the stack.
    int maxCallDepth = 4000;
};

}  // namespace kuv

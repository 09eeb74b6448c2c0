// The run pipeline: one source text to one finished run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <memory>

#include "ast/ast.h"
#include "exec/run_options.h"
#include "exec/vm.h"
#include "text/language_mode.h"

namespace kuv {

// Removes one leading byte-order mark, turns CR LF and lone CR into LF, appends one LF and
// composes decomposed accents (NFC).
std::u16string normalizeSource(std::u16string_view source);

// The zero-based line of the program's header: the first line that, without leading white
// space, canonically decomposed, without U+0300–U+036F marks and upper-cased, begins with
// "ΠΡΟΓΡΑΜΜΑ " (ΓΛΩΣΣΑ) or "ΑΛΓΟΡΙΘΜΟΣ " (Ψευδογλώσσα). nullopt when no line qualifies.
std::optional<int> findHeaderLine(std::u16string_view normalized, LanguageMode mode);

class BaseSymbolScope;

// One run of a program. The constructor normalises the source, parses it with the mode's
// parser, builds a fresh root scope with the built-in functions, runs the three semantic passes,
// builds the number formatter from the settings and lowers the program; resume() then offers
// beforeRun the header line (once) and runs the machine until the program ends or waits (see
// exec/vm.h for how a host drives it). The first error of any stage is thrown (a KUVError; its
// position is absent for errors that have none).
// `randomSeed` seeds Τ_Π/Τ_Α (tests); without it each run draws from the platform's entropy.
class Execution {
public:
    Execution(std::u16string_view source, LanguageMode mode, RunOptions options,
              std::optional<uint64_t> randomSeed = std::nullopt);
    ~Execution();
    Execution(const Execution&) = delete;
    Execution& operator=(const Execution&) = delete;

    RunStatus resume();
    const VM& machine() const { return *vm_; }

private:
    AstContext context_;
    std::shared_ptr<BaseSymbolScope> root_;
    std::function<bool(int headerLine, SymbolScope& root)> beforeRun_;
    int headerLine_ = -1;
    bool headerOffered_ = false;
    std::unique_ptr<VM> vm_;
};

// A whole run for callers whose callbacks answer at once: resumes until the program ends.
void execute(std::u16string_view source, LanguageMode mode, RunOptions options,
             std::optional<uint64_t> randomSeed = std::nullopt);

}  // namespace kuv

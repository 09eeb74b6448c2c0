// libFuzzer target: arbitrary bytes run as a program, end to end, through `execute` (parse,
// semantic passes, the machine), the way the worker runs one. The language is the one the first
// header word names (ΑΛΓΟΡΙΘΜΟΣ: Ψευδογλώσσα, otherwise ΓΛΩΣΣΑ); the decimal setting follows the
// input's length. Input requests are answered from a fixed list of good and bad texts, each only
// the second time it is asked (the first time the run must wait and ask again), and the run is
// suspended at every other offer, so that every point where a run waits is resumed.
//
// Nothing may hang: every offer to the interceptor counts as a step, and the run is cut short
// after a budget of steps, of input requests or of output. Loops offer a checkpoint per iteration
// and calls one per activation, so every unbounded repetition is counted; the call depth is kept
// small so that runaway recursion ends quickly.
//
// A KUVError is the expected answer to a bad program, but not one of the internal
// "Program error" texts, which mark states the passes promise never to reach. Any other
// exception, a crash, a leak, a broken invariant at an offer, or a hang is a fault.
//
//     fuzz_run -dict=fuzz/parser.dict -max_len=4096 -timeout=10 NEW_CORPUS fuzz/corpus_run fuzz/corpus
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ast/ast.h"
#include "core/error.h"
#include "core/text.h"
#include "exec/activation.h"
#include "run/execute.h"
#include "symbol/symbol_scope.h"
#include "text/source_file.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Thrown by the callbacks to end a run that has used up its budget.
struct BudgetSpent {};

constexpr long kMaxSteps = 200000;
constexpr int kMaxReads = 64;
constexpr size_t kMaxOutput = 1 << 20;

// Answers that reach every branch of the input conversion: whole numbers, decimals in the
// accepted and the refused shapes, texts, blanks, truth values and a number too large for a double.
const std::u16string kAnswers[] = {
    u"1",   u"-2",     u"3.5",    u"",        u" 42 ", u"0",          u"abc",
    u".5",  u"5.",     u"1e3",    u"3,5",     u"+7",   u"ΑΛΗΘΗΣ",     u"ψευδής",
    u"-0",  u"  x  ", u"999999999999999999999", std::u16string(400, u'9'), u"10", u"-.25",
};

class Budget {
public:
    void step() {
        if (++steps_ > kMaxSteps) throw BudgetSpent{};
    }
    std::u16string answer() {
        if (reads_ >= kMaxReads) throw BudgetSpent{};
        return kAnswers[static_cast<size_t>(reads_++) % std::size(kAnswers)];
    }
    void output(size_t n) {
        output_ += n;
        if (output_ > kMaxOutput) throw BudgetSpent{};
    }

private:
    long steps_ = 0;
    int reads_ = 0;
    size_t output_ = 0;
};

bool isInternalFault(const kuv::KUVError& e) { return e.message.starts_with(u"Program error"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string text = kuv::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    kuv::LanguageMode mode = kuv::LanguageMode::glossa;
    try {
        mode = kuv::sourceMode(u"fuzz", text);  // no extension: the header word decides
    } catch (const kuv::KUVError&) {
    }

    Budget budget;
    const bool armed = true;
    kuv::RunOptions options;
    const int digits = static_cast<int>(size % 17);
    options.settings = kuv::RunSettings{digits == 16 ? std::nullopt : std::optional<int>(digits)};
    options.maxCallDepth = 48;
    options.interceptArmed = &armed;
    kuv::ConditionLatch latch;
    long offers = 0;
    bool waited = false;
    options.conditions = &latch;
    options.interceptor = [&](kuv::AST* node, const kuv::Activation* activation, int depth, std::optional<int> line) {
        budget.step();
        check(node != nullptr);
        // Depth 0 only before the program's scope is entered; the running activation is there
        // from then on and holds one slot per variable of its scope.
        check(depth >= 0);
        check((activation == nullptr) == (depth == 0));
        if (activation) {
            check(activation->scope != nullptr);
            check(activation->slots.size() == activation->scope->variables().size());
        }
        if (line) check(*line >= 0);
        check(!latch.fresh || latch.line >= 0);  // conditions without a line are not kept
        return (++offers & 1) == 0;
    };
    options.writeLayout = [&](const std::u16string& joined, bool) { budget.output(joined.size() + 1); };
    options.read = [&](kuv::AST* target) -> std::optional<std::u16string> {
        check(target != nullptr);
        if ((waited = !waited)) return std::nullopt;
        return budget.answer();
    };
    options.readData = options.read;
    options.readEnter = [&](kuv::AST*) {
        if ((waited = !waited)) return false;
        budget.answer();
        return true;
    };
    options.results = [&](const std::vector<kuv::ResultRow>& rows) {
        for (const auto& row : rows) budget.output(row.first.size() + row.second.size() + 4);
    };
    options.beforeRun = [&](int headerLine, kuv::SymbolScope&) {
        check(headerLine >= 0);
        return true;
    };

    try {
        kuv::execute(text, mode, std::move(options), 1);  // fixed seed: the same input takes the same path
    } catch (const kuv::KUVError& e) {
        check(!isInternalFault(e));
    } catch (const BudgetSpent&) {
    }
    return 0;
}

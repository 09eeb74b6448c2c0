// Parsing speed (lexing included) over 2 MB ΓΛΩΣΣΑ programs, the largest source file the
// environment opens. Bytes are counted in UTF-8, as the file is on disk.
#include <benchmark/benchmark.h>

#include <string>

#include "ast/ast.h"
#include "core/text.h"
#include "lexer/lexer.h"
#include "parser/parser.h"

namespace {

// Size target shared by every benchmark here; each build loop stops before an addition would reach
// it, so every source ends just under 2 MiB of UTF-8.
constexpr size_t kTwoMegabytes = 2 * 1024 * 1024;

// A realistic mix: declarations, every statement, nested blocks, ΕΠΙΛΕΞΕ with ranges, arrays,
// calls, comments, and subprograms after the main program.
std::string generateProgram(size_t targetBytes) {
    std::string text =
        "ΠΡΟΓΡΑΜΜΑ Μεγάλο\n"
        "ΣΤΑΘΕΡΕΣ\n  Ν = 100\n  Όριο = Ν * 2 + 1\n"
        "ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: ι, j, πλήθος, Σύνολο, Α[Ν], Β[Ν, Ν]\n  ΠΡΑΓΜΑΤΙΚΕΣ: μέσος_όρος\n"
        "  ΧΑΡΑΚΤΗΡΕΣ: όνομα\n  ΛΟΓΙΚΕΣ: βρέθηκε\n"
        "ΑΡΧΗ\n";
    // Repeated body of the main program; its ΚΑΛΕΣΕ names Αναφορά, which the appended subprograms
    // define, so every repetition refers to a declared procedure.
    const std::string block =
        "  ! υπολογισμός του αθροίσματος και του μέσου όρου\n"
        "  Σύνολο <- 0\n"
        "  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ Ν ΜΕ_ΒΗΜΑ 1\n"
        "    Σύνολο <- Σύνολο + ι * 2 - (ι DIV 3) + ι MOD 7\n"
        "    Α[ι] <- Τ_Ρ(ι) + Β[ι, ι MOD 10 + 1]\n"
        "  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        "  μέσος_όρος <- Σύνολο / 100.0 + 3.14159 ^ 2\n"
        "  Αν μέσος_όρος >= 12.5 και όχι (πλήθος <> 0) τότε\n"
        "    γράψε \"Μεγάλος μέσος όρος:\", μέσος_όρος\n"
        "  αλλιώς_αν μέσος_όρος <= 1 ή Σύνολο < 0 τότε\n"
        "    ΓΡΑΨΕ 'Μικρός'\n"
        "  ΑΛΛΙΩΣ\n"
        "    ΔΙΑΒΑΣΕ όνομα, Α[1]\n"
        "  ΤΕΛΟΣ_ΑΝ\n"
        "  ΕΠΙΛΕΞΕ Σύνολο MOD 10\n"
        "    ΠΕΡΙΠΤΩΣΗ 1, 3..5, > 8\n"
        "      βρέθηκε <- ΑΛΗΘΗΣ\n"
        "    ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ\n"
        "      βρέθηκε <- ΨΕΥΔΗΣ\n"
        "  ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"
        "  ΟΣΟ πλήθος < 10 ΕΠΑΝΑΛΑΒΕ\n"
        "    πλήθος <- πλήθος + 1\n"
        "    ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n"
        "      j <- j - 1\n"
        "    ΜΕΧΡΙΣ_ΟΤΟΥ j <= 0 Η ΟΧΙ βρέθηκε\n"
        "  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        "  ΚΑΛΕΣΕ Αναφορά(Σύνολο, μέσος_όρος)\n";
    // Appended once, after all blocks: it starts with ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ to close the main
    // program, and its size is reserved in the loop condition so the final text still stays below
    // the target.
    const std::string subprograms =
        "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n\n"
        "ΔΙΑΔΙΚΑΣΙΑ Αναφορά(σ, μ)\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: σ\n  ΠΡΑΓΜΑΤΙΚΕΣ: μ\nΑΡΧΗ\n"
        "  ΓΡΑΨΕ 'Σύνολο:', σ, 'μέσος όρος:', μ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n\n"
        "ΣΥΝΑΡΤΗΣΗ Διπλάσιο(χ): ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: χ\nΑΡΧΗ\n  Διπλάσιο <- 2 * χ\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n";
    while (text.size() + block.size() + subprograms.size() < targetBytes) text += block;
    return text + subprograms;
}

// A fresh AstContext per call keeps the node count to this parse alone; the counter is overwritten
// on each iteration, so the value reported is that of the last parse.
void parseOnce(const std::u16string& source, benchmark::State& state) {
    kuv::AstContext context;
    // The lexer is built here, inside the timed call, so lexing is part of the measured time.
    kuv::Parser parser(kuv::Lexer(source), context);
    kuv::ProgramAST* program = parser.run();
    benchmark::DoNotOptimize(program);
    state.counters["nodes"] = static_cast<double>(context.nodeCount());
}

void BM_ParseTwoMegabytes(benchmark::State& state) {
    // Generation and conversion happen before the timed loop; only parseOnce runs per iteration.
    const std::string utf8 = generateProgram(kTwoMegabytes);
    const std::u16string source = kuv::utf8ToUtf16(utf8);
    for (auto _ : state) parseOnce(source, state);
    // Throughput uses UTF-8 bytes rather than UTF-16 units; a Greek letter is two bytes in UTF-8
    // but one unit in UTF-16.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
    state.counters["source_bytes"] = static_cast<double>(utf8.size());
}
BENCHMARK(BM_ParseTwoMegabytes)->Unit(benchmark::kMillisecond);

// One statement per line of long, flat expressions: the expression rules' share of the work.
void BM_ParseTwoMegabytesOfExpressions(benchmark::State& state) {
    std::string utf8 = "ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\n";
    const std::string line = "  χ <- (α + β * 2 - γ / 3) ^ 2 DIV 4 MOD 5 = -δ Η ΟΧΙ (ε <= 1 ΚΑΙ ζ[ι, 2] <> Φ(1, 2))\n";
    while (utf8.size() + line.size() < kTwoMegabytes) utf8 += line;
    utf8 += "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
    const std::u16string source = kuv::utf8ToUtf16(utf8);
    for (auto _ : state) parseOnce(source, state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_ParseTwoMegabytesOfExpressions)->Unit(benchmark::kMillisecond);

// The longest operator chains and deepest nesting the parser accepts, repeated to 2 MB.
void BM_ParseTwoMegabytesAtTheLimits(benchmark::State& state) {
    std::string chain = "  χ <- 1";
    // Adds kMaxExpressionDepth - 1 terms after the first; were it 3, the line is "χ <- 1 + 1 + 1".
    for (int i = 1; i < kuv::Parser::kMaxExpressionDepth; ++i) chain += " + 1";
    std::string nested = "  χ <- ";
    // Opens kMaxNesting - 1 parentheses and the loop below closes as many, so the literal sits at
    // that depth.
    for (int i = 1; i < kuv::Parser::kMaxNesting; ++i) nested += "(";
    nested += "1";
    for (int i = 1; i < kuv::Parser::kMaxNesting; ++i) nested += ")";
    // The 2 in the following loop's condition counts the two line ends added with each pair.
    std::string utf8 = "ΠΡΟΓΡΑΜΜΑ Π\nΑΡΧΗ\n";
    while (utf8.size() + chain.size() + nested.size() + 2 < kTwoMegabytes) utf8 += chain + "\n" + nested + "\n";
    utf8 += "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
    const std::u16string source = kuv::utf8ToUtf16(utf8);
    for (auto _ : state) parseOnce(source, state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_ParseTwoMegabytesAtTheLimits)->Unit(benchmark::kMillisecond);

}  // namespace

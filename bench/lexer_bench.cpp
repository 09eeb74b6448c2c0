// Lexing speed over a 2 MB ΓΛΩΣΣΑ program (the largest source file the environment opens).
// Bytes are counted in UTF-8, as the file is on disk.
#include <benchmark/benchmark.h>

#include <string>

#include "core/text.h"
#include "lexer/lexer.h"

namespace {

// A realistic mix: declarations, keywords in capitals and in small letters with accents,
// accented names, integer and real literals, strings, comments, arrays and operators.
std::string generateProgram(size_t targetBytes) {
    std::string text = "ΠΡΟΓΡΑΜΜΑ Μεγάλο\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: ι, πλήθος, Σύνολο\n  ΠΡΑΓΜΑΤΙΚΕΣ: μέσος_όρος\n"
                       "  ΧΑΡΑΚΤΗΡΕΣ: όνομα, Πίνακας[100]\nΑΡΧΗ\n";
    const std::string block =
        "  ! υπολογισμός του αθροίσματος και του μέσου όρου\n"
        "  Σύνολο <- 0\n"
        "  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 100 ΜΕ_ΒΗΜΑ 1\n"
        "    Σύνολο <- Σύνολο + ι * 2 - (ι DIV 3) + ι MOD 7\n"
        "    Πίνακας[ι] <- 'στοιχείο αριθμός ' \n"
        "  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        "  μέσος_όρος <- Σύνολο / 100.0 + 3.14159 ^ 2\n"
        "  Αν μέσος_όρος >= 12.5 και όχι (πλήθος <> 0) τότε\n"
        "    γράψε \"Μεγάλος μέσος όρος:\", μέσος_όρος\n"
        "  αλλιώς_αν μέσος_όρος <= 1 ή Σύνολο < 0 τότε\n"
        "    ΓΡΑΨΕ 'Μικρός'\n"
        "  ΑΛΛΙΩΣ\n"
        "    ΔΙΑΒΑΣΕ όνομα\n"
        "  ΤΕΛΟΣ_ΑΝ\n"
        "  ΟΣΟ πλήθος < 10 ΕΠΑΝΑΛΑΒΕ\n"
        "    πλήθος <- πλήθος + 1\n"
        "  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n";
    while (text.size() + block.size() < targetBytes) text += block;
    text += "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
    return text;
}

void BM_LexTwoMegabytes(benchmark::State& state) {
    const std::string utf8 = generateProgram(2 * 1024 * 1024);
    const std::u16string source = kuv::utf8ToUtf16(utf8);
    size_t tokens = 0;
    for (auto _ : state) {
        kuv::Lexer lexer(source);
        tokens = 0;
        for (;;) {
            kuv::Token token = lexer.getNextToken();
            ++tokens;
            if (token.kind == kuv::TokenKind::EofToken) break;
            benchmark::DoNotOptimize(token);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
    state.counters["tokens"] = static_cast<double>(tokens);
    state.counters["source_bytes"] = static_cast<double>(utf8.size());
}
BENCHMARK(BM_LexTwoMegabytes)->Unit(benchmark::kMillisecond);

// The same text with the mathematical symbols on (the Ψευδογλώσσα lexer).
void BM_LexTwoMegabytesMathematicalSymbols(benchmark::State& state) {
    const std::string utf8 = generateProgram(2 * 1024 * 1024);
    const std::u16string source = kuv::utf8ToUtf16(utf8);
    for (auto _ : state) {
        kuv::Lexer lexer(source, true);
        for (;;) {
            kuv::Token token = lexer.getNextToken();
            if (token.kind == kuv::TokenKind::EofToken) break;
            benchmark::DoNotOptimize(token);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_LexTwoMegabytesMathematicalSymbols)->Unit(benchmark::kMillisecond);

}  // namespace

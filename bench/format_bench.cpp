// Formatting speed over a 2 MB program (the largest source file the environment opens). The
// formatter runs before every run, so this is time the user waits. Bytes are counted in UTF-8.
#include <benchmark/benchmark.h>

#include <string>

#include "core/text.h"
#include "text/formatter.h"

namespace {

// A program typed with no indentation and untidy blanks: procedures with every block kind,
// accented and lower-case keywords, literals with commas and "!", comments.
std::string generateFlatProgram(size_t targetBytes) {
    std::string text = "ΠΡΟΓΡΑΜΜΑ Μεγάλο\nΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: ι, πλήθος\nΑΡΧΗ\nΚΑΛΕΣΕ Π1(πλήθος)\n"
                       "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
    const std::string procedure =
        "ΔΙΑΔΙΚΑΣΙΑ Π(Σύνολο)\n"
        "ΜΕΤΑΒΛΗΤΕΣ\n"
        "ΑΚΕΡΑΙΕΣ: ι,Σύνολο ,  πλήθος\n"
        "ΧΑΡΑΚΤΗΡΕΣ: Πίνακας [100]\n"
        "ΑΡΧΗ\n"
        "! υπολογισμός του αθροίσματος   \n"
        "Σύνολο <- 0\n"
        "ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 100 ΜΕ_ΒΗΜΑ 1\n"
        "Σύνολο <- Σύνολο + ι * 2 - (ι DIV 3) + Α_Τ (ι MOD 7)\n"
        "Πίνακας [ι] <- 'στοιχείο, αριθμός !' \n"
        "ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        "Αν Σύνολο >= 12 και όχι (πλήθος <> 0) τότε\n"
        "γράψε \"Μεγάλο άθροισμα:\" ,  Σύνολο   ! σχόλιο\n"
        "αλλιώς_αν Σύνολο <= 1 ή Σύνολο < 0 τότε\n"
        "ΓΡΑΨΕ 'Μικρό'\n"
        "ΑΛΛΙΩΣ\n"
        "ΔΙΑΒΑΣΕ πλήθος\n"
        "ΤΕΛΟΣ_ΑΝ\n"
        "ΕΠΙΛΕΞΕ πλήθος\n"
        "ΠΕΡΙΠΤΩΣΗ 1, 2\n"
        "ΓΡΑΨΕ 'λίγα'\n"
        "ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ\n"
        "ΓΡΑΨΕ 'πολλά'\n"
        "ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"
        "ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n"
        "ΟΣΟ πλήθος < 10 ΕΠΑΝΑΛΑΒΕ\n"
        "πλήθος <- πλήθος + 1\n"
        "ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        "ΜΕΧΡΙΣ_ΟΤΟΥ πλήθος > 20\n"
        "ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"
        "\n";
    while (text.size() + procedure.size() < targetBytes) text += procedure;
    return text;
}

const std::string& flatProgram() {
    static const std::string program = generateFlatProgram(2 * 1024 * 1024);
    return program;
}

void run(benchmark::State& state, const std::u16string& source) {
    for (auto _ : state) {
        kuv::FormatResult result = kuv::formatIndent(source, kuv::LanguageMode::glossa);
        if (!result.ok) state.SkipWithError("the generated program did not format");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kuv::utf16ToUtf8(source).size()));
    state.counters["source_bytes"] = static_cast<double>(kuv::utf16ToUtf8(source).size());
}

// The first formatting of a text typed without indentation.
void BM_FormatFlatTwoMegabytes(benchmark::State& state) { run(state, kuv::utf8ToUtf16(flatProgram())); }
BENCHMARK(BM_FormatFlatTwoMegabytes)->Unit(benchmark::kMillisecond);

// The usual case before a run: the text was formatted before and comes back unchanged.
void BM_FormatFormattedTwoMegabytes(benchmark::State& state) {
    const kuv::FormatResult once = kuv::formatIndent(kuv::utf8ToUtf16(flatProgram()), kuv::LanguageMode::glossa);
    run(state, once.text);
}
BENCHMARK(BM_FormatFormattedTwoMegabytes)->Unit(benchmark::kMillisecond);

}  // namespace

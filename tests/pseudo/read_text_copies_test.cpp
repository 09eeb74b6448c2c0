// A Ψευδογλώσσα variable typed real by inference can hold a text: a copy of a variable whose
// class the first value read decides. Every comparison goes by the values' own classes, also when
// a debugger suspends the run at every offer.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "run/execute.h"

namespace kuv {
namespace {

// The console text of a run, the error (line and message) last.
std::string run(const std::string& program, const std::vector<std::string>& input, bool suspending) {
    std::string out;
    size_t next = 0;
    RunOptions options;
    // Each piece of text is appended as it comes, with a newline only when the layout says it ends
    // a line, so the result is the whole console as one string.
    options.writeLayout = [&](const std::u16string& text, bool endsLine) {
        out += utf16ToUtf8(text);
        if (endsLine) out += '\n';
    };
    // Answers each read with the next input line in order; once the lines run out, every further
    // read gets an empty text instead of failing.
    options.read = [&](AST*) { return next < input.size() ? utf8ToUtf16(input[next++]) : std::u16string(); };
    // An interceptor that returns true for every offer; the test expects the same console text
    // with it as without it.
    if (suspending) options.interceptor = [](AST*, const Activation*, int, std::optional<int>) { return true; };
    try {
        execute(utf8ToUtf16(program), LanguageMode::pseudo, std::move(options), 1);
    } catch (const KUVError& e) {
        // The error goes last, after "! ", with its line made one-based; the random test looks for
        // this marker.
        out += "! " + std::to_string(e.start.linePosition + 1) + ": " + utf16ToUtf8(e.message) + "\n";
    }
    return out;
}

TEST(ReadTextCopies, ComparisonsGoByTheValuesClass) {
    const std::string program =
        "Αλγόριθμος Αντίγραφα\n"
        "Διάβασε α\n"
        "β ← α\n"
        "γ ← β\n"
        "Π[1] ← β\n"
        "Π[2] ← α\n"
        "Αν β = β τότε Εμφάνισε \"ναι\"\n"
        "Αν β < γ τότε Εμφάνισε \"μικρότερο\"\n"
        "Αν Π[1] = Π[2] τότε Εμφάνισε \"στοιχεία\"\n"
        "Αν Π[1] >= β τότε Εμφάνισε \"στοιχείο και μεταβλητή\"\n"
        "λ ← (β = γ) και (Π[1] <> Π[2])\n"
        "Εμφάνισε λ\n"
        "Όσο β <> γ επανάλαβε\n"
        "  β ← γ\n"
        "Τέλος_επανάληψης\n"
        "Αρχή_επανάληψης\n"
        "  Εμφάνισε \"επανάληψη\"\n"
        "Μέχρις_ότου β = γ\n"
        "Αντιμετάθεσε β, γ\n"
        "Εμφάνισε β, γ, Π[1]\n"
        "Τέλος\n";
    // With input "x", β, γ and both elements are the same text: "μικρότερο" is never shown, λ is
    // (true and false) so ΨΕΥΔΗΣ, the Όσο body never runs, the repeat runs once, and the three
    // texts print side by side as "xxx".
    const std::string expected = "ναι\nστοιχεία\nστοιχείο και μεταβλητή\nΨΕΥΔΗΣ\nεπανάληψη\nxxx\n";
    EXPECT_EQ(run(program, {"x"}, false), expected);
    EXPECT_EQ(run(program, {"x"}, true), expected);
    // For a number read, only agreement between the two runs is checked, not the exact text.
    EXPECT_EQ(run(program, {"4"}, false), run(program, {"4"}, true));
}

// Random algorithms of copies and comparisons between two variables read first.
class Generator {
public:
    explicit Generator(uint32_t seed) : random_(seed) {}

    std::string program() {
        std::ostringstream p;
        // β and δ copy α, γ copies ε, the elements copy both, and μ starts at 0 for the bounded
        // loops.
        p << "Αλγόριθμος Τυχαίος\nΔιάβασε α, ε\nβ ← α\nγ ← ε\nδ ← β\nΠ[1] ← α\nΠ[2] ← ε\nΠ[3] ← γ\nμ ← 0\n";
        // Between 4 and 13 random statements.
        const int statements = 4 + pick(10);
        for (int i = 0; i < statements; ++i) p << statement();
        p << "Εμφάνισε β, \" \", γ, \" \", δ, \" \", Π[1], \" \", Π[2], \" \", Π[3]\nΤέλος\n";
        return p.str();
    }
    // Two texts or two numbers, mostly; a text and a number now and then (ordering them fails).
    std::vector<std::string> input() {
        static const char* texts[] = {"x", "abc", "Β", "x"};
        static const char* numbers[] = {"3", "2.5", "-1", "3"};
        // About one input in six mixes a text and a number; the rest split evenly. Each table
        // repeats one entry, so the two values read are sometimes equal.
        if (pick(6) == 0) return {texts[pick(4)], numbers[pick(4)]};
        if (pick(2)) return {texts[pick(4)], texts[pick(4)]};
        return {numbers[pick(4)], numbers[pick(4)]};
    }

private:
    // Uniform in 0..n-1; n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    std::string name() {
        static const char* names[] = {"α", "ε", "β", "γ", "δ", "Π[1]", "Π[2]", "Π[3]"};
        return names[pick(8)];
    }
    // Targets leave out α and ε, so those keep the values read.
    std::string target() {
        static const char* names[] = {"β", "γ", "δ", "Π[1]", "Π[2]", "Π[3]"};
        return names[pick(6)];
    }
    std::string comparison() {
        static const char* ops[] = {"=", "<>", "<", ">", "<=", ">="};
        return name() + " " + ops[pick(6)] + " " + name();
    }
    std::string condition() {
        switch (pick(4)) {
            case 0: return "(" + comparison() + ") και (" + comparison() + ")";
            case 1: return "(" + comparison() + ") ή όχι (" + comparison() + ")";
            default: return comparison();
        }
    }
    std::string statement() {
        // Each statement gets its own number, used in what it shows, so the output tells which
        // statement wrote each line; the counter advances even for statements that show nothing.
        const std::string mark = std::to_string(marks_++);
        switch (pick(7)) {
            case 0: return target() + " ← " + name() + "\n";
            case 1: return "Αν " + condition() + " τότε Εμφάνισε \"" + mark + "\"\n";
            case 2:
                return "Αν " + condition() + " τότε\n  Εμφάνισε \"" + mark + "α\"\nαλλιώς_αν " + condition() +
                       " τότε\n  " + target() + " ← " + name() + "\nαλλιώς\n  Εμφάνισε \"" + mark + "γ\"\nΤέλος_αν\n";
            case 3: return "λ ← " + condition() + "\nΕμφάνισε λ\n";
            case 4:
                // The μ < 2 guard stops the loop after at most two passes, whatever the comparison
                // gives.
                return "μ ← 0\nΌσο (" + comparison() + ") και μ < 2 επανάλαβε\n  μ ← μ + 1\n  Εμφάνισε \"" + mark +
                       "\", μ\nΤέλος_επανάληψης\n";
            case 5: {
                static const char* plain[] = {"β", "γ", "δ"};
                // Only plain variables are swapped, and a variable may be swapped with itself.
                return std::string("Αντιμετάθεσε ") + plain[pick(3)] + ", " + plain[pick(3)] + "\n";
            }
            // Appending "ή ψευδής ή αληθής" makes the condition true, so the body runs once unless
            // the comparison itself fails.
            default: return "Αρχή_επανάληψης\n  Εμφάνισε \"" + mark + "\"\nΜέχρις_ότου " + condition() + " ή ψευδής ή αληθής\n";
        }
    }

    std::mt19937 random_;
    int marks_ = 0;
};

TEST(ReadTextCopies, RandomAlgorithmsRunAsTheTreeWalkRunsThem) {
    // A fixed seed makes the 300 programs and inputs the same on every run.
    Generator generator(19);
    int ranToTheEnd = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string program = generator.program();
        const std::vector<std::string> input = generator.input();
        const std::string compiled = run(program, input, false);
        EXPECT_EQ(compiled, run(program, input, true)) << program << "input: " << input[0] << ", " << input[1];
        // A run counts as finished when its console holds no "! " error line.
        if (compiled.find("! ") == std::string::npos) ++ranToTheEnd;
    }
    // Most of them run to the end rather than stopping at an error.
    EXPECT_GT(ranToTheEnd, 200);
}

}  // namespace
}  // namespace kuv

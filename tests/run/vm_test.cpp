// The machine's own promises: calls of the program's subprograms do not use the C++ stack (deep
// recursion runs on a thread with a small stack, and runaway recursion ends with its message at
// the call), and a read that has no answer yet is asked again on the next resume.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "exec/messages.h"
#include "run/execute.h"
#include "small_stack.h"

namespace kuv {
namespace {

// Σ(n) = n + Σ(n − 1), called as deep as `depth`.
std::string recursion(int depth) {
    std::ostringstream program;
    program << "ΠΡΟΓΡΑΜΜΑ Αναδρομή\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: χ\nΑΡΧΗ\n  χ <- Σ(" << depth
            << ")\n  ΓΡΑΨΕ χ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
               "ΣΥΝΑΡΤΗΣΗ Σ(ν): ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: ν\nΑΡΧΗ\n"
               "  ΑΝ ν = 0 ΤΟΤΕ\n    Σ <- 0\n  ΑΛΛΙΩΣ\n    Σ <- ν + Σ(ν - 1)\n  ΤΕΛΟΣ_ΑΝ\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n";
    return program.str();
}

std::string runOnSmallStack(int depth) {
    std::string out;
    testing::onSmallStack(size_t{1} << 20, [&] {
        RunOptions options;
        options.writeLayout = [&](const std::u16string& text, bool) { out += utf16ToUtf8(text); };
        try {
            execute(utf8ToUtf16(recursion(depth)), LanguageMode::glossa, std::move(options), 1);
        } catch (const KUVError& e) {
            out = std::to_string(e.start.linePosition + 1);
            out += ": ";
            out += utf16ToUtf8(e.message);
        }
    });
    return out;
}

TEST(Machine, RecursionUsesNoCallStack) {
    // The main program's call is the first activation: 3999 more fit in the limit of 4000.
    EXPECT_EQ(runOnSmallStack(3999), std::to_string(3999 * 4000 / 2));
    EXPECT_EQ(runOnSmallStack(4000), "15: " + utf16ToUtf8(std::u16string(messages::kTooDeep)));
}

TEST(Machine, AReadWithoutAnAnswerIsAskedAgain) {
    std::vector<std::string> asked;
    std::string out;
    bool answer = false;
    RunOptions options;
    options.read = [&](AST* target) -> std::optional<std::u16string> {
        asked.push_back(std::to_string(target->start.linePosition));
        if (!answer) return std::nullopt;
        answer = false;
        return utf8ToUtf16(std::to_string(40 + asked.size()));
    };
    options.writeLayout = [&](const std::u16string& text, bool) { out += utf16ToUtf8(text); };
    Execution run(u"ΠΡΟΓΡΑΜΜΑ Διάβασμα\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: α, β\nΑΡΧΗ\n  ΔΙΑΒΑΣΕ α, β\n  ΓΡΑΨΕ α, β\n"
                  u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",
                  LanguageMode::glossa, std::move(options), 1);
    EXPECT_EQ(run.resume(), RunStatus::NeedsInput);
    EXPECT_EQ(run.resume(), RunStatus::NeedsInput);  // still nothing: asked once more
    answer = true;
    EXPECT_EQ(run.resume(), RunStatus::NeedsInput);  // α has its value; β waits
    answer = true;
    EXPECT_EQ(run.resume(), RunStatus::Done);
    EXPECT_EQ(asked, (std::vector<std::string>{"4", "4", "4", "4", "4"}));
    EXPECT_EQ(out, "43 45");
}

// The loop returns to resume() between slices of jumps back and calls; a host never sees it: a
// run of many slices (a long loop, then many calls) comes back only when it waits, and goes on
// exactly where it was.
TEST(Machine, SlicesAreInvisibleToTheHost) {
    std::string out;
    int reads = 0;
    RunOptions options;
    options.read = [&](AST*) -> std::optional<std::u16string> {
        if (reads++ == 0) return std::nullopt;
        return u"7";
    };
    options.writeLayout = [&](const std::u16string& text, bool) { out += utf16ToUtf8(text) + "|"; };
    Execution run(u"ΠΡΟΓΡΑΜΜΑ Φέτες\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: ι, σ, κ\nΑΡΧΗ\n  σ <- 0\n"
                  u"  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 300000\n    σ <- σ + ι MOD 7\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
                  u"  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 100000\n    σ <- σ + Δ(ι)\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
                  u"  ΓΡΑΨΕ σ\n  ΔΙΑΒΑΣΕ κ\n  ΓΡΑΨΕ σ + κ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
                  u"ΣΥΝΑΡΤΗΣΗ Δ(ν): ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: ν\nΑΡΧΗ\n  Δ <- ν MOD 2\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n",
                  LanguageMode::glossa, std::move(options), 1);
    // Σ (ι MOD 7) over 1…300000 is 899998; Σ (ι MOD 2) over 1…100000 is 50000.
    EXPECT_EQ(run.resume(), RunStatus::NeedsInput);
    EXPECT_EQ(out, "949998|");
    EXPECT_EQ(run.resume(), RunStatus::Done);
    EXPECT_EQ(out, "949998|950005|");
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

// What a ΓΛΩΣΣΑ program writes, or where and why it fails ("line: message").
std::string outcome(const std::string& program) {
    std::string result;
    RunOptions options;
    options.writeLayout = [&](const std::u16string& text, bool ends) { result += utf16ToUtf8(text) + (ends ? "\n" : ""); };
    try {
        execute(utf8ToUtf16(program), LanguageMode::glossa, std::move(options), 1);
    } catch (const KUVError& e) {
        result = std::to_string(e.start.linePosition + 1) + ": " + utf16ToUtf8(e.message);
    }
    return result;
}

// Operands are read where they stand, yet their errors keep the order of evaluation: a variable
// without a value on the left is told before the right side fails, also where it was assigned
// only in a branch that did not run.
TEST(Machine, ErrorsInEvaluationOrder) {
    struct Case {
        const char* statements;  // from line 6; ψ holds 0, χ nothing
        const char* error;
    } cases[] = {
        {"ψ <- χ + Α[ψ]", "6: Η μεταβλητή 'χ' χρησιμοποιήθηκε χωρίς πρώτα να έχει αρχικοποιηθεί"},
        {"ΑΝ ψ = 1 ΤΟΤΕ\n  χ <- 1\nΤΕΛΟΣ_ΑΝ\nψ <- χ + Α[ψ]",
         "9: Η μεταβλητή 'χ' χρησιμοποιήθηκε χωρίς πρώτα να έχει αρχικοποιηθεί"},
        {"χ <- 1\nψ <- χ + Α[ψ]", "7: Ο δείκτης του πίνακα 'Α' πρέπει να είναι μεγαλύτερος ή ίσος του 1'"},
        {"Α[ψ + 1] <- χ", "6: Η μεταβλητή 'χ' χρησιμοποιήθηκε χωρίς πρώτα να έχει αρχικοποιηθεί"},
        {"Α[χ - 1] <- 2", "6: Η μεταβλητή 'χ' χρησιμοποιήθηκε χωρίς πρώτα να έχει αρχικοποιηθεί"},
        {"Α[ψ - 1] <- 2", "6: Ο δείκτης του πίνακα 'Α' πρέπει να είναι μεγαλύτερος ή ίσος του 1'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(std::string("ΠΡΟΓΡΑΜΜΑ Σειρά\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: χ, ψ, Α[3]\nΑΡΧΗ\n  ψ <- 0\n") +
                          c.statements + "\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"),
                  c.error)
            << c.statements;
}

// Elements of one and two indexes have a quick path; whatever it does not take (an index out of
// bounds, a cell without a value, a cell outside the dense block, a sparse huge array) the
// general path answers as before.
TEST(Machine, ElementsOfOneAndTwoIndexes) {
    struct Case {
        const char* statements;  // from line 7; ψ holds 0, Μ[1000000000] holds 1
        const char* result;
    } cases[] = {
        {"ΓΡΑΨΕ Α[ψ]", "7: Ο δείκτης του πίνακα 'Α' πρέπει να είναι μεγαλύτερος ή ίσος του 1'"},
        {"ΓΡΑΨΕ Α[ψ + 1]",
         "7: Προσπάθησα να χρησιμοποιήσω το στοιχείο του πίνακα 'Α' χωρίς πρώτα αυτό να έχει αρχικοποιηθεί"},
        {"ΓΡΑΨΕ Α[ψ + 4]", "7: Ο δείκτης του πίνακα 'Α' έχει τιμή 4, εκτός ορίων του πίνακα"},
        {"Α[ψ + 4] <- 1", "7: Ο δείκτης του πίνακα 'Α' έχει τιμή 4, εκτός ορίων του πίνακα"},
        {"ΓΡΑΨΕ Β[ψ + 1, ψ + 2]",
         "7: Προσπάθησα να χρησιμοποιήσω το στοιχείο του πίνακα 'Β' χωρίς πρώτα αυτό να έχει αρχικοποιηθεί"},
        {"Β[ψ + 1, ψ + 4] <- 1", "7: Ο δείκτης του πίνακα 'Β' έχει τιμή 4, εκτός ορίων του πίνακα"},
        {"Β[ψ + 1, ψ + 2] <- 5\n  Β[1, 2] <- Β[1, 2] + Μ[1000000000]\n  ΓΡΑΨΕ Β[ψ + 1, 2]", "6\n"},
        {"Μ[ψ + 2147483647] <- 7\n  ΓΡΑΨΕ Μ[2147483647] + Μ[ψ + 1000000000]", "8\n"},
        {"ΓΙΑ χ ΑΠΟ 3 ΜΕΧΡΙ 1 ΜΕ_ΒΗΜΑ -1\n    Α[χ] <- χ * 10\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n  Α[ψ + 2] <- Α[3] + Α[ψ + 1]\n"
         "  ΓΡΑΨΕ Α[1], Α[2], Α[3]",
         "10 40 30\n"},
        // Tests of two elements decide quickly, or leave it to the general code.
        {"Α[1] <- 1\n  Α[2] <- 2\n  ΑΝ Α[ψ + 1] < Α[ψ + 2] ΤΟΤΕ\n    ΓΡΑΨΕ 'ναι'\n  ΤΕΛΟΣ_ΑΝ", "ναι\n"},
        {"Α[1] <- 1\n  ΑΝ Α[ψ + 1] <> Α[ψ + 2] ΤΟΤΕ\n    ΓΡΑΨΕ 'ναι'\n  ΤΕΛΟΣ_ΑΝ",
         "8: Προσπάθησα να χρησιμοποιήσω το στοιχείο του πίνακα 'Α' χωρίς πρώτα αυτό να έχει αρχικοποιηθεί"},
        {"Α[1] <- 1\n  ΑΝ Α[1] = Α[ψ + 4] ΤΟΤΕ\n    ΓΡΑΨΕ 'ναι'\n  ΤΕΛΟΣ_ΑΝ",
         "8: Ο δείκτης του πίνακα 'Α' έχει τιμή 4, εκτός ορίων του πίνακα"},
        {"Α[1] <- 1\n  Α[2] <- 5\n  ΟΣΟ Α[ψ + 1] <= Α[2] ΕΠΑΝΑΛΑΒΕ\n    Α[1] <- Α[1] + 1\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
         "  ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n    Α[2] <- Α[2] + 2\n  ΜΕΧΡΙΣ_ΟΤΟΥ Α[2] > Α[ψ + 1]\n  ΓΡΑΨΕ Α[1], Α[2]",
         "6 7\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(std::string("ΠΡΟΓΡΑΜΜΑ Στοιχεία\nΜΕΤΑΒΛΗΤΕΣ\n"
                                      "  ΑΚΕΡΑΙΕΣ: χ, ψ, Α[3], Β[2, 3], Μ[2147483647]\nΑΡΧΗ\n"
                                      "  ψ <- 0\n  Μ[1000000000] <- 1\n  ") +
                          c.statements + "\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"),
                  c.result)
            << c.statements;
}

// The program's constants are registers of the main program's frame; inside a subprogram the
// arithmetic, the tests, ΓΙΑ and the elements that use them read them there.
TEST(Machine, ProgramConstantsInsideSubprograms) {
    const std::string out = outcome("ΠΡΟΓΡΑΜΜΑ Καθολικά\nΣΤΑΘΕΡΕΣ\n  Ν = 5\n  Μισό = 2.5\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ\n"
                        "ΑΡΧΗ\n  Χ <- Φ(3)\n  ΓΡΑΨΕ Χ\n  ΚΑΛΕΣΕ Δ(Χ)\n  ΓΡΑΨΕ Χ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
                        "ΣΥΝΑΡΤΗΣΗ Φ(κ): ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: κ, ι, σ\nΑΡΧΗ\n  σ <- 0\n"
                        "  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ Ν\n    ΑΝ ι < Ν ΚΑΙ Ν > 2 ΤΟΤΕ\n"
                        "      σ <- σ + ι * Ν + κ MOD Ν - Ν DIV 2\n    ΤΕΛΟΣ_ΑΝ\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
                        "  ΑΝ Μισό * 2 = Ν ΤΟΤΕ\n    σ <- σ + 1000\n  ΤΕΛΟΣ_ΑΝ\n  Φ <- σ - Ν\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"
                        "ΔΙΑΔΙΚΑΣΙΑ Πρόσθεσε(α, β)\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: α, β\nΑΡΧΗ\n  β <- β + α\n"
                        "ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"
                        "ΔΙΑΔΙΚΑΣΙΑ Δ(τ)\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: τ, Α[5]\nΑΡΧΗ\n  Α[Ν] <- -Ν\n"
                        "  Α[Ν - 1] <- Ν\n  τ <- τ + Α[Ν] + Α[Ν - 1] * Ν\n  ΚΑΛΕΣΕ Πρόσθεσε(Ν, τ)\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n");
    // Φ: Σ of 5ι + 3 − 2 for ι = 1 … 4, plus 1000, less 5; Δ: 1049 − 5 + 5 · 5, plus 5.
    EXPECT_EQ(out, "1049\n1074\n");
}

TEST(Machine, ProcedureArgumentsAreReadWhereTheyStand) {
    // Π prints its parameters and changes the first and the last. A function called by a later
    // argument changes a program variable passed before it (which binds its value from before the
    // call); one variable passed twice keeps the first parameter's value; a text parameter comes
    // back; a procedure passes its own locals and the program's variables.
    const std::string out = outcome(
        "ΠΡΟΓΡΑΜΜΑ Ορίσματα\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ, Ψ\n  ΧΑΡΑΚΤΗΡΕΣ: Σ\nΑΡΧΗ\n  Χ <- 1\n  Ψ <- 2\n"
        "  ΚΑΛΕΣΕ Π(Χ, Φ(5), Ψ)\n  ΓΡΑΨΕ Χ, Ψ\n  ΚΑΛΕΣΕ Π(Ψ, 0, Ψ)\n  ΓΡΑΨΕ Ψ\n"
        "  Σ <- 'α'\n  ΚΑΛΕΣΕ Κείμενο(Σ)\n  ΓΡΑΨΕ Σ\n  ΚΑΛΕΣΕ Ρ()\n  ΓΡΑΨΕ Χ, Ψ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
        "ΔΙΑΔΙΚΑΣΙΑ Π(α, β, γ)\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: α, β, γ\nΑΡΧΗ\n  ΓΡΑΨΕ α, β, γ\n  α <- α + 10\n"
        "  γ <- γ + 20\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"
        "ΣΥΝΑΡΤΗΣΗ Φ(κ): ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: κ\nΑΡΧΗ\n  Χ <- 100\n  Ψ <- 200\n  Φ <- κ\n"
        "ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"
        "ΔΙΑΔΙΚΑΣΙΑ Κείμενο(τ)\nΜΕΤΑΒΛΗΤΕΣ\n  ΧΑΡΑΚΤΗΡΕΣ: τ\nΑΡΧΗ\n  ΑΝ τ = 'α' ΤΟΤΕ\n    τ <- 'β'\n"
        "  ΤΕΛΟΣ_ΑΝ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"
        "ΔΙΑΔΙΚΑΣΙΑ Ρ()\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: λ\nΑΡΧΗ\n  λ <- 7\n  ΚΑΛΕΣΕ Π(λ, Χ, λ)\n  ΓΡΑΨΕ λ\n"
        "  ΚΑΛΕΣΕ Π(Χ, λ, Χ)\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n");
    EXPECT_EQ(out,
              "1 5 200\n11 220\n"      // Φ ran after Χ was read, before Ψ was
              "220 0 220\n230\n"       // Ψ twice: the first parameter's value stays
              "β\n"                     // the text comes back
              "7 11 7\n17\n11 17 11\n"  // a local twice; the program's variable from a procedure
              "21 230\n");
}

}  // namespace
}  // namespace kuv

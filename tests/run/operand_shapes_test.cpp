// Arithmetic in the shapes lowering gives it (results straight into a variable, fused tests and
// branches, indexes read in place, DIV and MOD by a literal, built-in calls) against the same
// expressions written with ΓΡΑΨΕ, whose items are computed into temporaries: every line the
// programs write holds pairs that must agree. And the errors of those shapes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "run/execute.h"

namespace kuv {
namespace {

struct Outcome {
    std::vector<std::string> lines;
    std::string error;  // "Γραμμή N: message", or empty
};

Outcome run(const std::string& program) {
    Outcome outcome;
    RunOptions options;
    std::string line;
    options.writeLayout = [&](const std::u16string& text, bool endsLine) {
        line += utf16ToUtf8(text);
        if (endsLine) {
            outcome.lines.push_back(line);
            line.clear();
        }
    };
    try {
        execute(u16(program.c_str()), LanguageMode::glossa, std::move(options), 1);
    } catch (const KUVError& e) {
        outcome.error = (e.hasPosition() ? "Γραμμή " + std::to_string(e.start.linePosition + 1) + ": " : "") +
                        utf16ToUtf8(e.message);
    }
    return outcome;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Every line is "c₁ … cₙ | w₁ … wₙ": the results in the specialised shapes, then ΓΡΑΨΕ's.
void expectPairsAgree(const Outcome& outcome, size_t expectedLines) {
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.lines.size(), expectedLines);
    for (const std::string& line : outcome.lines) {
        const size_t bar = line.find('|');
        ASSERT_NE(bar, std::string::npos) << line;
        EXPECT_EQ(words(line.substr(0, bar)), words(line.substr(bar + 1))) << line;
    }
}

TEST(OperandShapes, AgreeWithTheGeneralForm) {
    // Leaves on both sides (computed in place), a literal divisor (powers of two and others,
    // negative dividends, the edge of 2^31 where the multiplier stops), nested arithmetic, the
    // left operand's class, a condition on a remainder, an index computed from a remainder,
    // built-ins computed in place, arithmetic arguments of user functions, each comparison as the
    // condition of ΑΝ and of ΟΣΟ.
    std::ifstream file(std::string(KUV_SOURCE_DIR) + "/tests/run/compiled_pairs.kuv", std::ios::binary);
    ASSERT_TRUE(file) << "tests/run/compiled_pairs.kuv";
    const std::string program((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    expectPairsAgree(run(program), 9 + 10 + 5 + 3);
}

TEST(OperandShapes, Errors) {
    struct Case {
        const char* statements;  // from line 8; lines 6 and 7 set Χ to 7 and Υ to 0
        const char* error;
    } cases[] = {
        {"Ζ <- Χ DIV Υ", "Γραμμή 8: Δεν μπορώ να διαιρέσω με το μηδέν"},
        {"Ζ <- Χ MOD Υ", "Γραμμή 8: Δεν μπορώ να κάνω mod με το μηδέν"},
        {"Ρ <- Χ / Υ", "Γραμμή 8: Δεν μπορώ να διαιρέσω με το μηδέν"},
        {"ΑΝ Χ MOD Υ = 0 ΤΟΤΕ\n  Ζ <- 1\nΤΕΛΟΣ_ΑΝ", "Γραμμή 8: Δεν μπορώ να κάνω mod με το μηδέν"},
        {"Ζ <- Χ * Ψ", "Γραμμή 8: Η μεταβλητή 'Ψ' χρησιμοποιήθηκε χωρίς πρώτα να έχει αρχικοποιηθεί"},
        {"Ζ <- Ψ MOD 10", "Γραμμή 8: Η μεταβλητή 'Ψ' χρησιμοποιήθηκε χωρίς πρώτα να έχει αρχικοποιηθεί"},
        {"Ζ <- 1\nΖ <- Ζ + Χ DIV Υ", "Γραμμή 9: Δεν μπορώ να διαιρέσω με το μηδέν"},
        {"Ρ <- ΛΟΓ(Χ * Υ)", "Γραμμή 8: Δεν επιτρέπεται παράμετρος αρνητική ή μηδέν στη συνάρτηση ΛΟΓ"},
        {"ΟΣΟ Ψ < 3 ΕΠΑΝΑΛΑΒΕ\n  Ζ <- 1\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ",
         "Γραμμή 8: Η μεταβλητή 'Ψ' χρησιμοποιήθηκε χωρίς πρώτα να έχει αρχικοποιηθεί"},
        {"ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n  Ζ <- 1\nΜΕΧΡΙΣ_ΟΤΟΥ Χ DIV Υ > 0", "Γραμμή 10: Δεν μπορώ να διαιρέσω με το μηδέν"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(std::string("ΠΡΟΓΡΑΜΜΑ Α\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ, Υ, Ζ, Ψ\n  ΠΡΑΓΜΑΤΙΚΕΣ: Ρ\nΑΡΧΗ\n") +
                                    "Χ <- 7\nΥ <- 0\n" + c.statements + "\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n");
        EXPECT_EQ(outcome.error, c.error) << c.statements;
    }
}

}  // namespace
}  // namespace kuv

// Arithmetic as the compiled statements compute it (assignments, conditions, indexes, built-in
// calls) against the same expressions written with ΓΡΑΨΕ, which the tree walk evaluates: every
// line the programs write holds pairs that must agree. And the errors of those forms.
#include <gtest/gtest.h>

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

// Every line is "c₁ … cₙ | w₁ … wₙ": the compiled results, then the tree walk's.
void expectPairsAgree(const Outcome& outcome, size_t expectedLines) {
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.lines.size(), expectedLines);
    for (const std::string& line : outcome.lines) {
        const size_t bar = line.find('|');
        ASSERT_NE(bar, std::string::npos) << line;
        EXPECT_EQ(words(line.substr(0, bar)), words(line.substr(bar + 1))) << line;
    }
}

TEST(CompiledArithmetic, AgreesWithTheTreeWalk) {
    // Leaves on both sides (computed in place), a literal divisor (powers of two and others,
    // negative dividends, the edge of 2^31 where the multiplier stops), nested arithmetic, the
    // left operand's class, a condition on a remainder, an index computed from a remainder,
    // built-ins computed in place, arithmetic arguments of user functions, each comparison as the
    // condition of ΑΝ and of ΟΣΟ.
    expectPairsAgree(run(R"(ΠΡΟΓΡΑΜΜΑ Έλεγχος
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: Χ, Υ, Κ, Π[7], Α, Β, Γ, Δ, Ε, Ζ
  ΠΡΑΓΜΑΤΙΚΕΣ: Ρ, Σ, Τ
  ΛΟΓΙΚΕΣ: Λ, Λ1, Λ2, Λ3, Λ4, Λ5
ΑΡΧΗ
  Υ <- 7
  ΓΙΑ Κ ΑΠΟ 1 ΜΕΧΡΙ 7
    Π[Κ] <- 10 * Κ
  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ
  ΓΙΑ Χ ΑΠΟ -2147483650 ΜΕΧΡΙ 2147483650 ΜΕ_ΒΗΜΑ 536870911
    Α <- Χ DIV 2
    Β <- Χ MOD 4
    Γ <- Χ DIV 10
    Δ <- Χ MOD 1000
    Ε <- Χ DIV Υ
    Ζ <- Χ MOD Υ
    ΓΡΑΨΕ Α, Β, Γ, Δ, Ε, Ζ, '|', Χ DIV 2, Χ MOD 4, Χ DIV 10, Χ MOD 1000, Χ DIV Υ, Χ MOD Υ
  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ
  ΓΙΑ Χ ΑΠΟ -9 ΜΕΧΡΙ 9 ΜΕ_ΒΗΜΑ 2
    Α <- (Χ + 1) DIV 3
    Β <- 3 * Χ + 1
    Γ <- Χ - Υ
    Ρ <- Χ / 4
    Σ <- Χ * 0.5 + Ρ
    Τ <- Ρ - Χ
    Λ <- ΨΕΥΔΗΣ
    ΑΝ Χ MOD 3 = 0 ΤΟΤΕ
      Λ <- ΑΛΗΘΗΣ
    ΤΕΛΟΣ_ΑΝ
    Ε <- Π[Χ MOD 7 + 1]
    Ζ <- Π[Χ MOD Υ + 1]
    ΓΡΑΨΕ Α, Β, Γ, Ρ, Σ, Τ, Λ, Ε, Ζ, '|', (Χ + 1) DIV 3, 3 * Χ + 1, Χ - Υ, Χ / 4, Χ * 0.5 + Χ / 4, Χ / 4 - Χ, Χ MOD 3 = 0, Π[Χ MOD 7 + 1], Π[Χ MOD Υ + 1]
  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ
  ΓΙΑ Χ ΑΠΟ -2 ΜΕΧΡΙ 2
    ΑΝ Χ * 2 = Υ - 9 ΤΟΤΕ
      Λ1 <- ΑΛΗΘΗΣ
    ΑΛΛΙΩΣ
      Λ1 <- ΨΕΥΔΗΣ
    ΤΕΛΟΣ_ΑΝ
    ΑΝ Χ MOD 2 <> 0 ΤΟΤΕ
      Λ2 <- ΑΛΗΘΗΣ
    ΑΛΛΙΩΣ
      Λ2 <- ΨΕΥΔΗΣ
    ΤΕΛΟΣ_ΑΝ
    ΑΝ Χ < 0.5 ΤΟΤΕ
      Λ3 <- ΑΛΗΘΗΣ
    ΑΛΛΙΩΣ
      Λ3 <- ΨΕΥΔΗΣ
    ΤΕΛΟΣ_ΑΝ
    ΑΝ Χ / 2 > -0.5 ΤΟΤΕ
      Λ4 <- ΑΛΗΘΗΣ
    ΑΛΛΙΩΣ
      Λ4 <- ΨΕΥΔΗΣ
    ΤΕΛΟΣ_ΑΝ
    ΑΝ Π[Χ + 3] <= 30 ΤΟΤΕ
      Λ5 <- ΑΛΗΘΗΣ
    ΑΛΛΙΩΣ
      Λ5 <- ΨΕΥΔΗΣ
    ΤΕΛΟΣ_ΑΝ
    Κ <- 2
    ΟΣΟ Κ >= Χ ΕΠΑΝΑΛΑΒΕ
      Κ <- Κ - 1
    ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ
    ΓΡΑΨΕ Λ1, Λ2, Λ3, Λ4, Λ5, Κ, '|', Χ * 2 = Υ - 9, Χ MOD 2 <> 0, Χ < 0.5, Χ / 2 > -0.5, Π[Χ + 3] <= 30, Χ - 1
  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ
  Ρ <- 2
  Σ <- Τ_Ρ(Ρ) + ΗΜ(30) * ΣΥΝ(Ρ)
  ΓΡΑΨΕ Σ, '|', Τ_Ρ(Ρ) + ΗΜ(30) * ΣΥΝ(Ρ)
  Ρ <- -2.5
  Α <- Α_Τ(Χ - 20) MOD 4
  Β <- Α_Μ(Ρ) DIV 2
  Σ <- Α_Τ(Ρ) + Α_Μ(Ρ * 3)
  ΓΡΑΨΕ Α, Β, Σ, '|', Α_Τ(Χ - 20) MOD 4, Α_Μ(Ρ) DIV 2, Α_Τ(Ρ) + Α_Μ(Ρ * 3)
  Α <- Ζεύγος(Χ - 1, Χ MOD 4) + Ζεύγος(Υ, Π[2] DIV 3)
  Ρ <- Μέσος(Χ / 4, Ρ * 2)
  ΓΡΑΨΕ Α, Ρ, '|', Ζεύγος(Χ - 1, Χ MOD 4) + Ζεύγος(Υ, Π[2] DIV 3), Μέσος(Χ / 4, -2.5 * 2)
ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ

ΣΥΝΑΡΤΗΣΗ Ζεύγος(α, β): ΑΚΕΡΑΙΑ
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: α, β
ΑΡΧΗ
  Ζεύγος <- 100 * α + β
ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ

ΣΥΝΑΡΤΗΣΗ Μέσος(α, β): ΠΡΑΓΜΑΤΙΚΗ
ΜΕΤΑΒΛΗΤΕΣ
  ΠΡΑΓΜΑΤΙΚΕΣ: α, β
ΑΡΧΗ
  Μέσος <- (α + β) / 2
ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ
)"), 9 + 10 + 5 + 3);
}

TEST(CompiledArithmetic, Errors) {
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

// DIV and MOD as every path computes them (constants simplified before the run, the machine's
// general instructions and those with a whole literal divisor, in place or in temporaries) against the defining formula in
// doubles: r = the Euclidean remainder, DIV = (a − r) / b. Near ±2^53 the exact integer quotient
// and the formula part ways; every path must give the formula, and a constant must equal the same
// operation on variables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "core/value.h"
#include "run/execute.h"

namespace kuv {
namespace {

double formulaRemainder(double a, double b) {
    const double d = std::fabs(b);
    double r = std::fmod(a, d);
    if (r < 0) r += d;
    return r;
}
double formulaDiv(double a, double b) { return (a - formulaRemainder(a, b)) / b; }
double formulaMod(double a, double b) {
    const double r = formulaRemainder(a, b);
    return r == 0 ? 0.0 : r;
}

std::string text(double v) { return utf16ToUtf8(printNumber(v)); }
std::string literal(int64_t v) { return v < 0 ? "(" + std::to_string(v) + ")" : std::to_string(v); }

struct Pair {
    int64_t a, b;
};

// One program line per pair; each line writes the results of every path, then the formula's.
// Each pair's DIV and MOD are also constants (Κ<i>, Μ<i>), simplified before the run.
std::vector<std::string> runPairs(const std::vector<Pair>& pairs) {
    std::ostringstream program;
    program << "ΠΡΟΓΡΑΜΜΑ Διαίρεση\nΣΤΑΘΕΡΕΣ\n";
    for (size_t i = 0; i < pairs.size(); ++i) {
        const std::string a = literal(pairs[i].a), b = literal(pairs[i].b);
        program << "  Κ" << i << " = " << a << " DIV " << b << "\n  Μ" << i << " = " << a << " MOD " << b << "\n";
    }
    program << "ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: α, β, γ, δ, ε, ζ\nΑΡΧΗ\n";
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        const std::string a = literal(p.a), b = literal(p.b);
        program << "  α <- " << a << "\n  β <- " << b << "\n"
                << "  γ <- α DIV β\n  δ <- α MOD β\n"          // both operands leaves
                << "  ε <- (α + 0) DIV β\n  ζ <- (α + 0) MOD β\n";  // general arithmetic
        program << "  ΓΡΑΨΕ γ, δ, ε, ζ, α DIV β, α MOD β, " << a << " DIV " << b << ", " << a << " MOD " << b
                << ", Κ" << i << ", Μ" << i << ", Κ" << i << " = α DIV β, Μ" << i << " = α MOD β";
        if (p.b > 0) {
            // A whole literal divisor: into a variable (assignment) and into temporaries (ΓΡΑΨΕ).
            program << "\n  γ <- α DIV " << b << "\n  δ <- α MOD " << b << "\n  ε <- (α + 0) DIV " << b
                    << "\n  ΓΡΑΨΕ γ, δ, ε, α DIV " << b << ", α MOD " << b << ", Κ" << i << " = α DIV " << b << ", Μ" << i
                    << " = α MOD " << b;
        }
        program << "\n";
    }
    program << "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";

    std::vector<std::string> lines;
    std::string line;
    RunOptions options;
    options.writeLayout = [&](const std::u16string& t, bool endsLine) {
        line += utf16ToUtf8(t);
        if (endsLine) {
            lines.push_back(line);
            line.clear();
        }
    };
    execute(utf8ToUtf16(program.str()), LanguageMode::glossa, std::move(options), 1);
    return lines;
}

std::vector<std::string> expectedLines(const std::vector<Pair>& pairs) {
    std::vector<std::string> lines;
    for (const Pair& p : pairs) {
        const double a = static_cast<double>(p.a), b = static_cast<double>(p.b);
        const std::string div = text(formulaDiv(a, b)), mod = text(formulaMod(a, b));
        std::string line;
        for (int i = 0; i < 5; ++i) line += (line.empty() ? "" : " ") + div + " " + mod;
        line += "ΑΛΗΘΗΣΑΛΗΘΗΣ";  // ΓΡΑΨΕ spaces numbers only
        if (p.b > 0) {
            lines.push_back(line);
            line = div + " " + mod + " " + div + " " + div + " " + mod + "ΑΛΗΘΗΣΑΛΗΘΗΣ";
        }
        lines.push_back(line);
    }
    return lines;
}

void expectFormula(const std::vector<Pair>& pairs) {
    std::vector<std::string> actual;
    try {
        actual = runPairs(pairs);
    } catch (const KUVError& e) {
        FAIL() << utf16ToUtf8(e.message) << " at line " << e.start.linePosition + 1;
    }
    const std::vector<std::string> expected = expectedLines(pairs);
    ASSERT_EQ(actual.size(), expected.size());
    size_t line = 0;
    for (const Pair& p : pairs) {
        for (int k = p.b > 0 ? 2 : 1; k > 0; --k, ++line)
            EXPECT_EQ(actual[line], expected[line]) << p.a << " DIV/MOD " << p.b;
    }
}

constexpr int64_t kTwo53 = int64_t{1} << 53;

TEST(DivMod, EveryPathGivesTheFormulaNearTwoToThe53) {
    // The reported case first: −9007199254740991 DIV 5 is the rounded (a − r) / b.
    std::vector<Pair> pairs{{-9007199254740991, 5}, {-9007199254740991, -5}, {9007199254740991, 5},
                            {-kTwo53, 3},           {-kTwo53 + 1, 2},        {kTwo53, -7},
                            {-kTwo53 + 2, 1000},    {-kTwo53, 1}};
    std::mt19937_64 random(19);
    std::uniform_int_distribution<int64_t> near(0, 2000), divisor(1, 40), wide(-kTwo53, kTwo53);
    for (int i = 0; i < 300; ++i) {
        const int64_t sign = i % 2 ? 1 : -1;
        int64_t b = divisor(random);
        if (i % 3 == 0) b = -b;
        const int64_t a = i % 5 == 4 ? wide(random) : sign * (kTwo53 - near(random));
        pairs.push_back({a, b});
    }
    expectFormula(pairs);
}

TEST(DivMod, SmallOperandsAndTheSignOfAZeroQuotient) {
    std::vector<Pair> pairs;
    for (int64_t a = -9; a <= 9; ++a)
        for (int64_t b : {-4, -3, -1, 1, 2, 3, 7}) pairs.push_back({a, b});
    expectFormula(pairs);

    // 3 DIV −5 is (3 − 3) / −5, a negative zero: raised to −1 it gives −Infinity on every path.
    std::vector<std::string> lines;
    RunOptions options;
    options.writeLayout = [&](const std::u16string& t, bool) { lines.push_back(utf16ToUtf8(t)); };
    execute(u"ΠΡΟΓΡΑΜΜΑ Μηδέν\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: α, β, γ\nΑΡΧΗ\n  α <- 3\n  β <- -5\n  γ <- α DIV β\n"
            u"  ΓΡΑΨΕ γ ^ -1, (α DIV β) ^ -1, (3 DIV -5) ^ -1\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",
            LanguageMode::glossa, std::move(options), 1);
    EXPECT_EQ(lines, std::vector<std::string>{"-Infinity -Infinity -Infinity"});
}

}  // namespace
}  // namespace kuv

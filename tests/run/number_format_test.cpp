/*
 * Checks the console's number text and two early steps of the run pipeline. Each table row goes
 * through numberFormatter with its digit setting and a real or integer flag. Digit settings
 * outside 0 to 15 must throw a plain KUVError. Source normalisation and the header search are
 * tested on small texts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/error.h"
#include "core/text.h"
#include "run/execute.h"
#include "run/number_format.h"

using namespace kuv;

struct FormatCase {
    double value;
    // Empty means automatic digits; otherwise it is the fixed count of decimals.
    std::optional<int> digits;
    // When false, the value is formatted as an integer and the digits are ignored, as the last
    // three rows show.
    bool isReal;
    const char* text;
};

class NumberFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormatTest, FormatsAsTheConsoleShows) {
    const FormatCase& c = GetParam();
    // numberFormatter is built for each row and returns a callable that takes the value and the
    // flag.
    EXPECT_EQ(utf16ToUtf8(numberFormatter(c.digits)(c.value, c.isReal)), c.text) << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberFormatTest,
    ::testing::Values(
        // automatic: shortest round-trip text
        FormatCase{0.1 + 0.2, std::nullopt, true, "0.30000000000000004"}, FormatCase{1.0 / 3, std::nullopt, true, "0.3333333333333333"},
        FormatCase{1e21, std::nullopt, true, "1e+21"}, FormatCase{0.000001, std::nullopt, true, "0.000001"},
        FormatCase{-0.0, std::nullopt, true, "0"}, FormatCase{1.5e-7, std::nullopt, true, "1.5e-7"},
        // fixed digits from the exact value, ties away from zero
        FormatCase{1.005, 2, true, "1.00"}, FormatCase{0.125, 2, true, "0.13"}, FormatCase{2.5, 0, true, "3"},
        FormatCase{-2.5, 0, true, "-3"}, FormatCase{-0.001, 2, true, "-0.00"}, FormatCase{0.045, 2, true, "0.04"},
        FormatCase{8.345, 2, true, "8.35"}, FormatCase{1.0 / 3, 8, true, "0.33333333"}, FormatCase{0, 3, true, "0.000"},
        FormatCase{-0.0, 2, true, "0.00"}, FormatCase{3.5, 2, true, "3.50"}, FormatCase{9.995, 2, true, "9.99"},
        FormatCase{0.5, 0, true, "1"}, FormatCase{99.5, 0, true, "100"}, FormatCase{1e21, 2, true, "1e+21"},
        FormatCase{-1e21, 2, true, "-1e+21"}, FormatCase{123456789.125, 15, true, "123456789.125000000000000"},
        // integers never get fixed digits
        FormatCase{3, 2, false, "3"}, FormatCase{0.5, 2, false, "0.5"},
        FormatCase{INFINITY, 2, false, "Infinity"}));

TEST(NumberFormat, RefusesDigitsOutsideTheRange) {
    // -1 and 16 are the nearest values on each side of the accepted range.
    for (int digits : {-1, 16}) {
        try {
            numberFormatter(digits);
            FAIL() << digits;
        } catch (const KUVError& e) {
            EXPECT_EQ(e.message, u"Τα δεκαδικά πρέπει να είναι από 0 έως 15 ή Αυτόματα.");
            EXPECT_TRUE(e.plain);
        }
    }
}

TEST(RunPipeline, NormalisesLineEndsAndFindsTheHeader) {
    // The byte order mark is dropped, CRLF and lone CR become LF, and a final LF is always
    // appended, even after an existing one.
    EXPECT_EQ(normalizeSource(u"\uFEFFα\r\nβ\rγ"), u"α\nβ\nγ\n");
    EXPECT_EQ(normalizeSource(u"α\n"), u"α\n\n");
    struct Case {
        const char16_t* text;
        LanguageMode mode;
        // The header's zero-based line, or empty when none is found: a tab after the keyword, a
        // header behind "!" or the other mode's keyword all give none.
        std::optional<int> line;
    } cases[] = {
        {u"! σχόλιο\n\n  πρόγραμμα Α\n", LanguageMode::glossa, 2},
        {u"ΠΡΟΓΡΑΜΜΑ\tΑ\n", LanguageMode::glossa, std::nullopt},
        {u"!ΠΡΟΓΡΑΜΜΑ Α\n", LanguageMode::glossa, std::nullopt},
        {u"Αλγόριθμος Α\n", LanguageMode::pseudo, 0},
        {u"ΠΡΟΓΡΑΜΜΑ Α\n", LanguageMode::pseudo, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(findHeaderLine(c.text, c.mode), c.line) << utf16ToUtf8(c.text);
}

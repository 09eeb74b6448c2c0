/*
 * Tests name folding and what relies on it. toUpperCaseNormalizedGreek is checked against a
 * parameterized table, and canonicalDecomposition against precomposed Greek letters.
 * CaseInsensitiveMap is looked up by folded key. It keeps each entry's first insertion position
 * and the latest spelling given. KUVError's captured positions and the assertion helpers close the
 * file.
 */
#include <gtest/gtest.h>

#include "core/case_insensitive_map.h"
#include "core/error.h"
#include "core/folding.h"
#include "core/text.h"

using namespace kuv;

struct FoldCase {
    const char* input;
    const char* folded;
};

class FoldingTest : public ::testing::TestWithParam<FoldCase> {};

// Compared as UTF-8 so gtest prints readable failures. The table shows accents and diaeresis
// removed, lowercase raised to uppercase, final ς folded to Σ and ß expanded to SS. A combining
// mark that follows a base letter is kept.
TEST_P(FoldingTest, FoldsToKey) {
    EXPECT_EQ(utf16ToUtf8(toUpperCaseNormalizedGreek(u16(GetParam().input))), GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(Names, FoldingTest,
                         ::testing::Values(FoldCase{"Άθροισμα", "ΑΘΡΟΙΣΜΑ"}, FoldCase{"ΑΘΡΟΙΣΜΑ", "ΑΘΡΟΙΣΜΑ"},
                                           FoldCase{"αθροισμα", "ΑΘΡΟΙΣΜΑ"}, FoldCase{"Προϊόν", "ΠΡΟΙΟΝ"},
                                           FoldCase{"καλός", "ΚΑΛΟΣ"}, FoldCase{"καλοσ", "ΚΑΛΟΣ"},
                                           FoldCase{"ΐ", "Ι"}, FoldCase{"ΰ", "Υ"}, FoldCase{"ΰα", "ΥΑ"},
                                           FoldCase{"ώή", "ΩΗ"}, FoldCase{"ΪΫ", "ΙΥ"},
                                           FoldCase{"straße", "STRASSE"}, FoldCase{"abc_12", "ABC_12"},
                                           // a stray combining mark stays: α+U+0301 is not ά
                                           FoldCase{"α\u0301", "Α\u0301"},
                                           // Latin H stays Latin
                                           FoldCase{"h", "H"}, FoldCase{"", ""}));

// ΐ splits into ι, U+0308 and U+0301, three code units, and ά into α and U+0301. Plain ASCII
// passes through unchanged.
TEST(Folding, CanonicalDecompositionSplitsGreekAccents) {
    EXPECT_EQ(canonicalDecomposition(u"ΐά"), u"\u03B9\u0308\u0301\u03B1\u0301");
    EXPECT_EQ(canonicalDecomposition(u"abc"), u"abc");
}

// Setting ΜΕΣΟΣ after Μέσος replaces the value and the remembered spelling but keeps the entry's
// first position. Iteration yields folded keys, which is why ΑΛΛΟ appears rather than Άλλο.
TEST(CaseInsensitiveMap, KeepsFirstPlaceAndLatestSpelling) {
    CaseInsensitiveMap<int> map;
    map.set(u"Μέσος", 1);
    map.set(u"Άλλο", 2);
    ASSERT_NE(map.get(u"ΜΕΣΟΣ"), nullptr);
    EXPECT_EQ(*map.get(u"μεσος"), 1);
    map.set(u"ΜΕΣΟΣ", 3);
    std::vector<std::u16string> order;
    for (auto& [k, v] : map) order.push_back(k);
    EXPECT_EQ(order, (std::vector<std::u16string>{u"ΜΕΣΟΣ", u"ΑΛΛΟ"}));
    EXPECT_EQ(*map.get(u"Μέσος"), 3);
    EXPECT_EQ(map.originalKey(u"ΜΕΣΟΣ"), u"ΜΕΣΟΣ");
    EXPECT_EQ(map.originalKey(u"ΑΛΛΟ"), u"Άλλο");

    // erase accepts any spelling, returns true when an entry went away, and drops the spelling, so
    // originalKey falls back to its argument.
    EXPECT_TRUE(map.erase(u"μεσος"));
    EXPECT_FALSE(map.has(u"Μέσος"));
    EXPECT_EQ(map.originalKey(u"ΜΕΣΟΣ"), u"ΜΕΣΟΣ");  // no remembered spelling left
    EXPECT_EQ(*map.get(u"άλλο"), 2);
    EXPECT_EQ(map.size(), 1u);
}

// The error copies start and end when it is built, so changing the provider afterwards does not
// reach it. what() gives the message as narrow UTF-8.
TEST(KUVError, CarriesProviderPositionsByValue) {
    DebugInfoProvider p(Position{2, 5}, Position{2, 9});
    KUVError e(p, u"Μήνυμα");
    p.start.linePosition = 7;
    EXPECT_EQ(e.start, (Position{2, 5}));
    EXPECT_EQ(e.end, (Position{2, 9}));
    EXPECT_TRUE(e.hasPosition());
    EXPECT_STREQ(e.what(), "Μήνυμα");
    EXPECT_FALSE(KUVError(u"χωρίς θέση").hasPosition());
}

TEST(KUVError, AssertionsRaiseOnlyWhenFalse) {
    DebugInfoProvider p(Position{1, 1}, Position{1, 2});
    EXPECT_NO_THROW(kuvAssert(p, true, u"x"));
    EXPECT_THROW(kuvAssert(p, false, u"x"), KUVError);
    int a = 0, b = 0;
    // 3 and 3.0 count as equal, while pointers pass only when they hold the same address.
    EXPECT_NO_THROW(assertEquality(p, 3, 3.0, u"x"));
    EXPECT_NO_THROW(assertEquality(p, &a, &a, u"x"));
    EXPECT_THROW(assertEquality(p, &a, &b, u"x"), KUVError);  // distinct objects built alike
}

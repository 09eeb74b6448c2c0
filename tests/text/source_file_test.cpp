/*
 * Tests how a file's bytes become program text and back. decodeSource turns bytes into UTF-16,
 * dropping byte-order marks, normalizing line ends, spotting UTF-16 without a mark and falling
 * back to the Windows Greek code page before refusing. sourceMode picks the language from
 * extension and header; splitSourceAndInput and joinSourceAndInput keep program and input data in
 * one file around a marker line; encodeSource writes UTF-16LE with a mark and CRLF line ends.
 * openSource chains decoding, splitting and mode choice under a size limit, and each refusal is a
 * KUVError whose exact message is compared.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "text/source_file.h"

using namespace kuv;

namespace {

// Builds a byte string from values 0 to 255, each narrowed to char.
std::string bytesOf(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// Writes each UTF-16 code unit as two bytes in the chosen order, with no mark; a surrogate pair is
// written as its two units.
std::string utf16Bytes(std::u16string_view text, bool littleEndian) {
    std::string s;
    for (char16_t c : text) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        s += littleEndian ? std::string{lo, hi} : std::string{hi, lo};
    }
    return s;
}

// The message of the KUVError `f` throws, or "" when it throws nothing.
template <class F>
std::string thrownMessage(F&& f) {
    // Only KUVError is caught, so any other exception fails the test; file-level errors must also
    // carry no source position.
    try {
        f();
    } catch (const KUVError& e) {
        EXPECT_FALSE(e.hasPosition());
        return utf16ToUtf8(e.message);
    }
    return "";
}

// Compared verbatim, so a change to the refusal wording must change this too.
const std::string kEncodingMessage = "Δεν αναγνωρίστηκε η κωδικοποίηση. Χρειάζεται UTF-8 ή UTF-16.";

// One decoding example: the raw bytes and the text they must give, or no text when decoding must
// throw.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::optional<std::u16string> text;  // absent: decoding fails
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }


// Reused for both byte orders, with and without a mark, so all four rows must give the same text.
const std::u16string kGreek = u"ΠΡΟΓΡΑΜΜΑ Δοκιμή\nΓΡΑΨΕ 'Καλημέρα'\n";

// Per these cases: a UTF-8 mark is dropped up to twice and a third stays as U+FEFF; after a UTF-16
// mark one more U+FEFF is dropped; CR and CRLF become LF; NUL stays as text; bytes that are not
// valid UTF-8 are read in the Windows Greek code page when it defines every byte and refused
// otherwise; with a UTF-16 mark an odd length or a lone surrogate is refused without trying the
// code page.
const DecodeCase kDecodeCases[] = {
    {"Utf8", "ΠΡΟΓΡΑΜΜΑ α\nΓΡΑΨΕ 1", u"ΠΡΟΓΡΑΜΜΑ α\nΓΡΑΨΕ 1"},
    {"Utf8WithBom", "\xEF\xBB\xBFΠΡΟΓΡΑΜΜΑ α", u"ΠΡΟΓΡΑΜΜΑ α"},
    {"Utf8WithTwoBoms", "\xEF\xBB\xBF\xEF\xBB\xBFx", u"x"},
    {"OnlyTwoBomsAreDropped", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBFx", u"\uFEFFx"},
    {"LineEndsBecomeLf", "a\r\nb\rc\n\r\nd\r", u"a\nb\nc\n\nd\n"},
    {"AstralCharacter", "'\xF0\x9F\x98\x80'", u"'\U0001F600'"},
    {"NulIsText", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"Utf16LeWithBom", bytesOf({0xFF, 0xFE}) + utf16Bytes(kGreek, true), u"ΠΡΟΓΡΑΜΜΑ Δοκιμή\nΓΡΑΨΕ 'Καλημέρα'\n"},
    {"Utf16BeWithBom", bytesOf({0xFE, 0xFF}) + utf16Bytes(kGreek, false), u"ΠΡΟΓΡΑΜΜΑ Δοκιμή\nΓΡΑΨΕ 'Καλημέρα'\n"},
    {"Utf16LeWithoutBom", utf16Bytes(kGreek, true), u"ΠΡΟΓΡΑΜΜΑ Δοκιμή\nΓΡΑΨΕ 'Καλημέρα'\n"},
    {"Utf16BeWithoutBom", utf16Bytes(kGreek, false), u"ΠΡΟΓΡΑΜΜΑ Δοκιμή\nΓΡΑΨΕ 'Καλημέρα'\n"},
    {"Utf16LeCrLf", bytesOf({0xFF, 0xFE}) + utf16Bytes(u"α\r\nβ\rγ", true), u"α\nβ\nγ"},
    {"Utf16WithSecondBom", bytesOf({0xFF, 0xFE}) + utf16Bytes(u"\uFEFFx", true), u"x"},
    {"Utf16SurrogatePair", bytesOf({0xFF, 0xFE}) + utf16Bytes(u"\U0001F600", true), u"\U0001F600"},
    {"Empty", "", u""},
    // Not UTF-8, but every byte is defined in the Greek Windows code page: read in that code page.
    // «ΠΡΟΓΡΑΜΜΑ Δοκιμή» as older Windows tools saved it
    {"Windows1253Greek", bytesOf({0xD0, 0xD1, 0xCF, 0xC3, 0xD1, 0xC1, 0xCC, 0xCC, 0xC1, 0x20, 0xC4, 0xEF, 0xEA, 0xE9,
                                  0xEC, 0xDE, 0x0D, 0x0A, 0xA2, 0xB8, 0xB9, 0xBA, 0xBC, 0xBE, 0xBF, 0xC0, 0xE0, 0xFE}),
     u"ΠΡΟΓΡΑΜΜΑ Δοκιμή\nΆΈΉΊΌΎΏΐΰώ"},
    {"Windows1253Punctuation", "'\x93x\x94' \x80\x85\x96\xAB\xBB", u"'\u201Cx\u201D' €…–«»"},
    // The strict UTF-8 refusals show through: the bytes come back as code-page characters.
    {"OverlongSlash", "\xC0\xAF", u"ΐ―"},
    {"EncodedSurrogate", "\xED\xA0\x80", u"ν\u00A0€"},
    {"TruncatedSequence", "ab\xCE", u"abΞ"},
    {"StrayContinuation", "a\x80z", u"a€z"},
    // A byte that is undefined in the code page too: the file is refused.
    {"UndefinedIn1253", "caf\xE9 \xD2", std::nullopt},
    {"Undefined0x81", "\x81", std::nullopt},
    {"UndefinedFF", "ab\xFF", std::nullopt},
    {"OverlongThreeBytesAndUndefined", "\xE0\x80\xAF\xAA", std::nullopt},
    {"PastLastCodePointAndUndefined", "\xF4\x90\x80\x80\x9F", std::nullopt},
    // With a byte-order mark the encoding is certain: no code-page guess.
    {"Utf16OddLength", bytesOf({0xFF, 0xFE, 0x41, 0x00, 0x42}), std::nullopt},
    {"Utf16LoneHighSurrogate", bytesOf({0xFF, 0xFE}) + utf16Bytes(u"a", true) + bytesOf({0x3D, 0xD8, 0x41, 0x00}),
     std::nullopt},
    {"Utf16LoneLowSurrogate", bytesOf({0xFE, 0xFF, 0xDE, 0x00}), std::nullopt},
};

class DecodeSourceTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeSourceTest, DecodesOrRefuses) {
    const DecodeCase& c = GetParam();
    if (!c.text) {
        // Wrapped in a lambda so thrownMessage can run the call inside its try.
        EXPECT_EQ(thrownMessage([&] { decodeSource(c.bytes); }), kEncodingMessage);
    } else {
        EXPECT_EQ(decodeSource(c.bytes), *c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DecodeSourceTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeSource, SaysWhenItReadTheWindowsCodePage) {
    // Starts true so the first check shows the flag being overwritten on every call: false for
    // UTF-8, true when the code page was used.
    bool windows1253 = true;
    EXPECT_EQ(decodeSource("ΠΡΟΓΡΑΜΜΑ α", &windows1253), u"ΠΡΟΓΡΑΜΜΑ α");
    EXPECT_FALSE(windows1253);
    EXPECT_EQ(decodeSource("\xE1\xE2\r\n", &windows1253), u"αβ\n");
    EXPECT_TRUE(windows1253);
    // Opening takes the mode from the decoded header and passes the flag on.
    const OpenedSource opened = openSource("\xC1\xEB\xE3\xFC\xF1\xE9\xE8\xEC\xEF\xF2 \xE1", u"x.txt");
    EXPECT_EQ(opened.code, u"Αλγόριθμος α");
    EXPECT_EQ(opened.mode, LanguageMode::pseudo);
    EXPECT_TRUE(opened.windows1253);
    EXPECT_FALSE(openSource("ΠΡΟΓΡΑΜΜΑ α", u"x.txt").windows1253);
}

TEST(DecodeSource, HeuristicNeedsEnoughEvenBytes) {
    // Seven bytes of ASCII-looking UTF-16 are read as UTF-8 (and NULs are text there).
    EXPECT_EQ(decodeSource(std::string("a\0b\0c\0d", 7)), std::u16string(u"a\0b\0c\0d", 7));
    // ASCII text is never taken for UTF-16.
    EXPECT_EQ(decodeSource("ΠΡΟΓΡΑΜΜΑ x\nΑΡΧΗ\n"), u"ΠΡΟΓΡΑΜΜΑ x\nΑΡΧΗ\n");
    // Only the first 256 pairs are looked at: UTF-16LE text followed by anything is still UTF-16LE.
    std::u16string longText(300, u'α');
    // 300 units are 600 bytes, so 44 pairs lie past the 256 examined.
    EXPECT_EQ(decodeSource(utf16Bytes(longText, true)), longText);
}

// Mode expected for a file name and text, or the message sourceMode must throw.
struct ModeCase {
    const char* fileName;
    const char* text;
    std::optional<LanguageMode> mode;  // absent: fails with `message`
    const char* message;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.fileName << " " << c.text; }


// Per these cases: .kuv and .psg decide the mode in any letter case, and a header of the other
// language is refused; other names are judged by the first line that is neither blank nor a
// comment, whose header word must stand alone and may differ in case and accents; only the last
// path part's extension counts; a name with no dot is all extension; an empty text with no usable
// extension is refused.
const ModeCase kModeCases[] = {
    {"x.kuv", "ΠΡΟΓΡΑΜΜΑ α", LanguageMode::glossa, nullptr},
    {"x.psg", "Αλγόριθμος α", LanguageMode::pseudo, nullptr},
    {"x.kuv", "", LanguageMode::glossa, nullptr},
    {"x.PSG", "ΓΡΑΨΕ 1", LanguageMode::pseudo, nullptr},
    {"x.kuv", "ΑΛΓΟΡΙΘΜΟΣ α", std::nullopt,
     "Η επέκταση .kuv αντιστοιχεί σε ΓΛΩΣΣΑ, αλλά ο κώδικας είναι σε Ψευδογλώσσα. Διόρθωσε την επέκταση του "
     "αρχείου και άνοιξέ το ξανά."},
    {"x.Psg", "  πρόγραμμα α", std::nullopt,
     "Η επέκταση .psg αντιστοιχεί σε Ψευδογλώσσα, αλλά ο κώδικας είναι σε ΓΛΩΣΣΑ. Διόρθωσε την επέκταση του "
     "αρχείου και άνοιξέ το ξανά."},
    {"x.txt", "\n   \n! σχόλιο\n  ! άλλο σχόλιο\nΠρόγραμμα Δοκιμή\n", LanguageMode::glossa, nullptr},
    {"x.txt", "\t\u00A0Αλγόριθμος\tΔοκιμή", LanguageMode::pseudo, nullptr},
    {"x.γλώσσα", "ΠΡΌΓΡΑΜΜΑ α", LanguageMode::glossa, nullptr},
    {"kuv", "", LanguageMode::glossa, nullptr},  // no dot: the whole name is the extension
    {"folder.psg/x.txt", "πρόγραμμα α", LanguageMode::glossa, nullptr},
    {"x.txt", "! σχόλιο\nΓΡΑΨΕ 1\nΠΡΟΓΡΑΜΜΑ α", std::nullopt,
     "Δεν αναγνωρίστηκε η γλώσσα. Επίλεξε αρχείο .kuv για ΓΛΩΣΣΑ ή .psg για Ψευδογλώσσα."},
    {"x.txt", "ΠΡΟΓΡΑΜΜΑ_α", std::nullopt,
     "Δεν αναγνωρίστηκε η γλώσσα. Επίλεξε αρχείο .kuv για ΓΛΩΣΣΑ ή .psg για Ψευδογλώσσα."},
    {"x", "", std::nullopt, "Δεν αναγνωρίστηκε η γλώσσα. Επίλεξε αρχείο .kuv για ΓΛΩΣΣΑ ή .psg για Ψευδογλώσσα."},
};

class SourceModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SourceModeTest, ChoosesOrExplains) {
    const ModeCase& c = GetParam();
    if (c.mode) {
        EXPECT_EQ(sourceMode(u16(c.fileName), u16(c.text)), *c.mode);
    } else {
        EXPECT_EQ(thrownMessage([&] { sourceMode(u16(c.fileName), u16(c.text)); }), c.message);
    }
}

// No name generator, so instances are numbered, and PrintTo shows file name and text on failure.
INSTANTIATE_TEST_SUITE_P(Files, SourceModeTest, ::testing::ValuesIn(kModeCases));

// Expected program part, data part and marker flag for one file text.
struct SplitCase {
    const char* fileText;
    const char* code;
    const char* input;
    bool hasInput;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.fileText; }


class SplitSourceTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitSourceTest, Splits) {
    const SplitCase& c = GetParam();
    const SourceAndInput parts = splitSourceAndInput(u16(c.fileText));
    EXPECT_EQ(utf16ToUtf8(parts.code), c.code);
    EXPECT_EQ(utf16ToUtf8(parts.input), c.input);
    EXPECT_EQ(parts.hasInput, c.hasInput);
}

// Per these cases: the marker is a line that is exactly !ArxeioEisodou, with blanks allowed around
// it but not inside and no other letter case; the first marker splits and later ones stay in the
// data; the program part loses its trailing line ends while the data keeps its own; CR and CRLF
// become LF; without a marker everything is program and hasInput is false.
INSTANTIATE_TEST_SUITE_P(
    Files, SplitSourceTest,
    ::testing::Values(
        SplitCase{"ΠΡΟΓΡΑΜΜΑ α\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n\n\n!ArxeioEisodou\n5\n\n7", "ΠΡΟΓΡΑΜΜΑ α\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ",
                  "5\n\n7", true},
        SplitCase{"a\r\n  !ArxeioEisodou \r\n1\r\n2\r\n", "a", "1\n2\n", true},
        SplitCase{"a\r\nb\rc\n", "a\nb\nc\n", "", false},
        SplitCase{"a\n!ArxeioEisodou", "a", "", true},
        SplitCase{"!ArxeioEisodou\n1", "", "1", true},
        SplitCase{"a\n!ArxeioEisodou\n1\n!ArxeioEisodou\n2", "a", "1\n!ArxeioEisodou\n2", true},
        SplitCase{"a\n!ArxeioEisodouX\n! ArxeioEisodou\n!arxeioeisodou", "a\n!ArxeioEisodouX\n! ArxeioEisodou\n!arxeioeisodou",
                  "", false},
        SplitCase{"", "", "", false}));

TEST(InputLines, OneValuePerLine) {
    using V = std::vector<std::u16string>;
    // One value per line with no trimming; a single final line end adds no empty value but a
    // second one does, e.g. "5\n\n" gives {"5", ""}.
    EXPECT_EQ(inputLines(u""), V{});
    EXPECT_EQ(inputLines(u"5\n\n7"), (V{u"5", u"", u"7"}));
    EXPECT_EQ(inputLines(u"5\n"), V{u"5"});
    EXPECT_EQ(inputLines(u"5\n\n"), (V{u"5", u""}));
    EXPECT_EQ(inputLines(u"\n"), V{u""});
    EXPECT_EQ(inputLines(u"a\r\nb\rc\r\n"), (V{u"a", u"b", u"c"}));
    EXPECT_EQ(inputLines(u" 42 "), V{u" 42 "});
}

TEST(JoinSourceAndInput, WritesOneMarkerOnlyWithData) {
    // With empty data the program comes back as is; otherwise its trailing line ends become one
    // LF, followed by the marker line and the data unchanged, which is why an empty program starts
    // with LF.
    EXPECT_EQ(joinSourceAndInput(u"a\n\n", u""), u"a\n\n");
    EXPECT_EQ(joinSourceAndInput(u"a\n\n", u"5\n\n7\n"), u"a\n!ArxeioEisodou\n5\n\n7\n");
    EXPECT_EQ(joinSourceAndInput(u"", u"5"), u"\n!ArxeioEisodou\n5");
}

// A name and extension for fileNameForDownload, and the cleaned name or nullptr when no value may
// come back.
struct NameCase {
    const char* name;
    const char* extension;
    const char* cleaned;  // nullptr: absent
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name << " " << c.extension; }


class FileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameTest, Cleans) {
    const NameCase& c = GetParam();
    const std::optional<std::u16string> cleaned = fileNameForDownload(u16(c.name), u16(c.extension));
    if (c.cleaned == nullptr) {
        EXPECT_FALSE(cleaned.has_value());
    } else {
        ASSERT_TRUE(cleaned.has_value());
        EXPECT_EQ(utf16ToUtf8(*cleaned), c.cleaned);
    }
}

// Per these cases: surrounding blanks are trimmed; an existing .kuv or .psg in any case is kept if
// it matches and swapped if not; any other extension gets the new one appended; a blank or empty
// name gives no value rather than an exception.
INSTANTIATE_TEST_SUITE_P(Names, FileNameTest,
                         ::testing::Values(NameCase{"programma.kuv", ".kuv", "programma.kuv"},
                                           NameCase{"test.PSG", ".psg", "test.PSG"},
                                           NameCase{"test.kuv", ".psg", "test.psg"},
                                           NameCase{"test.Psg", ".kuv", "test.kuv"},
                                           NameCase{"test.txt", ".kuv", "test.txt.kuv"},
                                           NameCase{"  Άσκηση 3  ", ".kuv", "Άσκηση 3.kuv"},
                                           NameCase{".kuv", ".psg", ".psg"}, NameCase{"   ", ".kuv", nullptr},
                                           NameCase{"", ".psg", nullptr}));

TEST(FileNameForDownload, RefusesPathsAndReservedCharacters) {
    const std::string message = "Δώσε μόνο όνομα αρχείου, χωρίς διαδρομή ή τους χαρακτήρες \\ / : * ? \" < > |.";
    // Each name holds a path separator, a drive colon, a wildcard, a quote, an angle bracket, a
    // pipe or a control character, and each must throw the same message.
    for (const char* name : {"a/b", "a\\b", "c:x", "a*", "a?", "\"a\"", "<a", "a>", "a|b", "a\x01", "a\tb"}) {
        EXPECT_EQ(thrownMessage([&] { fileNameForDownload(u16(name)); }), message) << name;
    }
    EXPECT_EQ(*fileNameForDownload(u"πρόγραμμα"), u"πρόγραμμα.kuv");  // the default extension
}

TEST(EncodeSource, Utf16LittleEndianWithBomAndCrLf) {
    EXPECT_EQ(encodeSource(u""), bytesOf({0xFF, 0xFE}));
    EXPECT_EQ(encodeSource(u"a\nb\r\nc\rΩ"),
              bytesOf({0xFF, 0xFE, 'a', 0, 0x0D, 0, 0x0A, 0, 'b', 0, 0x0D, 0, 0x0A, 0, 'c', 0, 0x0D, 0, 0x0A, 0, 0xA9,
                       0x03}));
    // Every line end, LF, CR or CRLF, becomes CR LF: "\r\r\n\n" holds three line ends, so it gives
    // three pairs after the mark.
    EXPECT_EQ(encodeSource(u"\r\r\n\n"), bytesOf({0xFF, 0xFE, 0x0D, 0, 0x0A, 0, 0x0D, 0, 0x0A, 0, 0x0D, 0, 0x0A, 0}));
    // A character outside the BMP is written as its surrogate pair, each unit low byte first.
    EXPECT_EQ(encodeSource(u"\U0001F600"), bytesOf({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}));
    // A text that begins with U+FEFF (a file that began with three marks, or one typed) keeps it
    // through a save: opening drops the encoding's mark and one more.
    EXPECT_EQ(encodeSource(u"\uFEFFx"), bytesOf({0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFE, 'x', 0}));
    // Whatever a run of marks decodes to, saving and reopening must give that same text back.
    for (const char* bytes : {"\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBFx", "\xFE\xFF\xFE\xFF\xFE\xFF\xFE\xFF"}) {
        const std::u16string text = decodeSource(bytes);
        EXPECT_EQ(decodeSource(encodeSource(text)), text);
    }
}

TEST(OpenSource, SaveAndReopenGivesBackProgramAndData) {
    const std::u16string code = u"ΠΡΟΓΡΑΜΜΑ Δοκιμή\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: α\nΑΡΧΗ\n  ΔΙΑΒΑΣΕ α\n  ΓΡΑΨΕ 'α = \U0001F600', α\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ";
    // Data must survive exactly, blanks included, and empty data must produce no marker, so
    // hasInput stays false.
    for (const std::u16string& input : {std::u16string(u"5\n\n7\n"), std::u16string(u" x "), std::u16string()}) {
        const std::string bytes = encodeSource(joinSourceAndInput(code, input));
        const OpenedSource opened = openSource(bytes, u"Δοκιμή.kuv");
        EXPECT_EQ(opened.code, code);
        EXPECT_EQ(opened.input, input);
        EXPECT_EQ(opened.hasInput, !input.empty());
        EXPECT_EQ(opened.mode, LanguageMode::glossa);
    }
    // Trailing line ends of the program do not survive a save with data: the marker follows the
    // last program line.
    const OpenedSource trailing = openSource(encodeSource(joinSourceAndInput(code + u"\n\n", u"1")), u"x.kuv");
    EXPECT_EQ(trailing.code, code);
}

TEST(OpenSource, TwoMegabytesAreTheLimit) {
    std::string bytes = "ΠΡΟΓΡΑΜΜΑ α\n! ";
    // kMaxSourceFileBytes is 2097152 bytes, 2 × 1024 × 1024; the header line names a ΓΛΩΣΣΑ
    // program and the rest is one comment line, so the mode comes from the header despite the .txt
    // name.
    bytes.resize(kMaxSourceFileBytes, 'x');
    ASSERT_EQ(bytes.size(), 2097152u);
    const OpenedSource opened = openSource(bytes, u"x.txt");
    EXPECT_EQ(opened.code.size(), 2097152u - 10);  // ten Greek letters: two bytes, one code unit each
    EXPECT_EQ(opened.mode, LanguageMode::glossa);

    // One byte past the limit is refused.
    bytes.push_back('x');
    EXPECT_EQ(thrownMessage([&] { openSource(bytes, u"x.txt"); }), "Το αρχείο ξεπερνά τα 2 MB.");
}

TEST(OpenSource, ReportsEncodingAndLanguageAndHonoursAForcedMode) {
    EXPECT_EQ(thrownMessage([&] { openSource("caf\xE9\xFF", u"x.kuv"); }), kEncodingMessage);
    EXPECT_EQ(thrownMessage([&] { openSource("ΓΡΑΨΕ 1", u"x.txt"); }),
              "Δεν αναγνωρίστηκε η γλώσσα. Επίλεξε αρχείο .kuv για ΓΛΩΣΣΑ ή .psg για Ψευδογλώσσα.");
    // A forced mode wins over the .kuv extension and the pseudo header, which together would
    // otherwise be refused as a mismatch; the data still splits off at the marker.
    const OpenedSource forced = openSource("ΑΛΓΟΡΙΘΜΟΣ α\n!ArxeioEisodou\n3", u"x.kuv", LanguageMode::pseudo);
    EXPECT_EQ(forced.mode, LanguageMode::pseudo);
    EXPECT_EQ(forced.code, u"ΑΛΓΟΡΙΘΜΟΣ α");
    EXPECT_EQ(forced.input, u"3");
}

}  // namespace

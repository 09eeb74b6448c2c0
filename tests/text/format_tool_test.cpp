// Runs the built kyrtavo-format on files in a scratch folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/text.h"
#include "text/source_file.h"

using namespace kuv;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder named by process id and removed afterwards. run() sends the tool's
// streams to the files "out" and "err" in that folder, so those two always exist there.
class FormatToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kyrtavo-format-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs the tool with `args`; returns its exit status and keeps its two streams.
    int run(const std::string& args) {
        // The tool path and output files are single-quoted for the shell, and args is passed as
        // given. The streams are read back only after the tool exits.
        const std::string command = std::string("'") + KYRTAVO_FORMAT + "' " + args + " >'" + path("out") + "' 2>'" +
                                    path("err") + "'";
        const int status = std::system(command.c_str());
        out_ = read(path("out"));
        err_ = read(path("err"));
        // std::system returns a wait status; -1 means the tool did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
    std::string out_, err_;
};

// CRLF endings, no indentation and loose spacing around the comma. kFormatted is the expected
// result: LF endings, two spaces per nesting level, and spacing inside the string literal kept.
const std::string kFlat = "ΠΡΟΓΡΑΜΜΑ α\r\nΑΡΧΗ\r\nΑΝ x > 1 ΤΟΤΕ\r\nΓΡΑΨΕ   'α   β' ,x\r\nΤΕΛΟΣ_ΑΝ\r\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\r\n";
const std::string kFormatted = "ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\n  ΑΝ x > 1 ΤΟΤΕ\n    ΓΡΑΨΕ 'α   β', x\n  ΤΕΛΟΣ_ΑΝ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";

// Files named on the command line are formatted to stdout one after another. Data after
// "!ArxeioEisodou" keeps its blank line, a trailing newline is added, and the legacy-encoded file
// comes out as UTF-8.
TEST_F(FormatToolTest, PrintsFormattedFilesWithTheirInputData) {
    write("a.kuv", kFlat + "\n!ArxeioEisodou\n5\n\n7");
    write("b.txt", "Αλγόριθμος β\nΑν x τότε\nx ← 1\nΤέλος_αν\nΤέλος β");
    // «Αλγόριθμος γ», «Τέλος γ» in the Greek Windows code page, as older Windows tools saved it
    write("c.txt", "\xC1\xEB\xE3\xFC\xF1\xE9\xE8\xEC\xEF\xF2 \xE3\r\n\xD4\xDD\xEB\xEF\xF2 \xE3");
    EXPECT_EQ(run(path("a.kuv") + " " + path("b.txt") + " " + path("c.txt")), 0);
    EXPECT_EQ(out_, "ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\n  ΑΝ x > 1 ΤΟΤΕ\n    ΓΡΑΨΕ 'α   β', x\n  ΤΕΛΟΣ_ΑΝ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
                    "!ArxeioEisodou\n5\n\n7\n"
                    "Αλγόριθμος β\n  Αν x τότε\n    x ← 1\n  Τέλος_αν\nΤέλος β\n"
                    "Αλγόριθμος γ\nΤέλος γ\n");
    EXPECT_EQ(err_, "");
}

// With -i the file is rewritten and nothing is printed. The expected bytes are built with the same
// encodeSource and joinSourceAndInput the environment uses.
TEST_F(FormatToolTest, RewritesInPlaceInTheEnvironmentsFormat) {
    write("a.kuv", kFlat + "!ArxeioEisodou\n5\n");
    EXPECT_EQ(run("-i " + path("a.kuv")), 0);
    EXPECT_EQ(out_, "");
    const std::string expected =
        encodeSource(joinSourceAndInput(utf8ToUtf16(kFormatted), u"5\n"));
    EXPECT_EQ(read(path("a.kuv")), expected);
    // A second pass finds nothing to do, and no temporary file is left behind.
    EXPECT_EQ(run("-i " + path("a.kuv")), 0);
    EXPECT_EQ(read(path("a.kuv")), expected);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 3u);  // a.kuv, out, err
}

// A file whose block openers and closers do not pair is left unchanged with a notice on stderr and
// exit status 1. A following good file is still rewritten.
TEST_F(FormatToolTest, LeavesInconsistentNestingAloneWithANotice) {
    const std::string text = "ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\nΑΝ x ΤΟΤΕ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
    write("bad.kuv", text);
    write("good.kuv", kFlat);
    EXPECT_EQ(run("-i " + path("bad.kuv") + " " + path("good.kuv")), 1);
    EXPECT_EQ(read(path("bad.kuv")), text);
    EXPECT_EQ(read(path("good.kuv")), encodeSource(utf8ToUtf16(kFormatted)));
    EXPECT_EQ(err_, path("bad.kuv") +
                        ": δεν μορφοποιήθηκε, γιατί οι εντολές που ανοίγουν και κλείνουν μπλοκ δεν ταιριάζουν "
                        "μεταξύ τους.\n");

    EXPECT_EQ(run(path("bad.kuv")), 1);
    EXPECT_EQ(out_, text);  // printed unchanged
}

// Each unusable file gets one stderr line with its path and exit status 2, and good.kuv after it
// is still rewritten. path("") names the scratch folder itself, which cannot be opened as a file.
TEST_F(FormatToolTest, ReportsFilesItCannotOpen) {
    // 0xFF is defined neither in UTF-8 nor in the Greek Windows code page.
    write("latin1.kuv", "ΠΡΟΓΡΑΜΜΑ\n" + std::string("caf\xE9\xFF"));
    write("unknown.txt", "ΓΡΑΨΕ 1");
    std::string big = "ΠΡΟΓΡΑΜΜΑ α\n!";
    // One byte over the limit; the test checks that the file is left unchanged.
    big.resize(kMaxSourceFileBytes + 1, 'x');
    write("big.kuv", big);
    write("good.kuv", kFlat);
    struct Case {
        std::string file, message;
    };
    for (const Case& c : {Case{"missing.kuv", "Δεν ήταν δυνατό το άνοιγμα του αρχείου."},
                          Case{"latin1.kuv", "Δεν αναγνωρίστηκε η κωδικοποίηση. Χρειάζεται UTF-8 ή UTF-16."},
                          Case{"unknown.txt",
                               "Δεν αναγνωρίστηκε η γλώσσα. Επίλεξε αρχείο .kuv για ΓΛΩΣΣΑ ή .psg για Ψευδογλώσσα."},
                          Case{"big.kuv", "Το αρχείο ξεπερνά τα 2 MB."}, Case{"", "Δεν ήταν δυνατό το άνοιγμα του αρχείου."}}) {
        // The good file after the bad one is still formatted.
        EXPECT_EQ(run("-i " + path(c.file) + " " + path("good.kuv")), 2) << c.file;
        EXPECT_EQ(err_, path(c.file) + ": " + c.message + "\n");
    }
    EXPECT_EQ(read(path("good.kuv")), encodeSource(utf8ToUtf16(kFormatted)));
    EXPECT_EQ(read(path("big.kuv")), big);
}

// With no file the tool prints usage and exits 2, an unknown option also gives 2, and --help exits
// 0.
TEST_F(FormatToolTest, RefusesABadCommandLine) {
    EXPECT_EQ(run(""), 2);
    EXPECT_EQ(err_, "Χρήση: kyrtavo-format [-i] ΑΡΧΕΙΟ…\n");
    EXPECT_EQ(run("-x " + path("a.kuv")), 2);
    EXPECT_EQ(run("--help"), 0);
}

}  // namespace

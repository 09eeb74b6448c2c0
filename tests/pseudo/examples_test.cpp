// The example algorithms shipped in examples/ open as Ψευδογλώσσα, parse and pass the semantic
// passes, so they cannot rot unnoticed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pseudo_test_support.h"
#include "run/execute.h"
#include "text/source_file.h"

namespace kuv::pseudo_test {
namespace {

// Collects the files with the .psg extension directly inside examples/ under the source directory.
// Subdirectories are not walked, and the order is whatever the directory iterator yields.
std::vector<std::filesystem::path> examples() {
    std::vector<std::filesystem::path> found;
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(KUV_SOURCE_DIR) / "examples")) {
        if (item.path().extension() == ".psg") found.push_back(item.path());
    }
    return found;
}

TEST(PseudoExamples, ParseAndPassAnalysis) {
    const std::vector<std::filesystem::path> files = examples();
    // With no examples the loop below would pass without checking anything, so an empty list fails
    // the test outright.
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // The file name goes to openSource along with the bytes, and each example must open in
        // pseudo mode.
        const OpenedSource source = openSource(bytes.str(), utf8ToUtf16(path.filename().string()));
        EXPECT_EQ(source.mode, LanguageMode::pseudo) << path;

        Parsed parsed;
        parsed.source = normalizeSource(source.code);
        try {
            parsed.program = parsePseudo(parsed.source, parsed.context);
        } catch (const KUVError& e) {
            ADD_FAILURE() << path << ": " << utf8(e.message) << " at " << where(e.start);
            // Analysis needs a parsed program, so a parse failure is reported and the loop moves
            // on to the remaining files.
            continue;
        }
        const std::optional<KUVError> error = analyzeError(parsed);
        // The streamed message is evaluated only when the expectation fails, so error is
        // dereferenced only when it holds a value.
        EXPECT_FALSE(error.has_value()) << path << ": " << utf8(error->message) << " at " << where(error->start);
    }
}

}  // namespace
}  // namespace kuv::pseudo_test

// Chains of branches and long runs of operators are walked as loops by every stage: the golden
// programs with an ΕΠΙΛΕΞΕ of 1000 cases, an ΑΝ chain of 600 branches and sums of 3000 terms run
// on a thread whose stack is far smaller than a recursion per branch or per operator would need,
// also with a debugger that suspends the run at every offer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/error.h"
#include "core/text.h"
#include "run/execute.h"
#include "small_stack.h"

namespace kuv {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kStack = size_t{2} << 20;  // the sanitizer's frames are several times larger
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kStack = size_t{2} << 20;
#else
constexpr size_t kStack = size_t{256} << 10;
#endif
#else
constexpr size_t kStack = size_t{256} << 10;
#endif

std::string readFile(const std::string& name) {
    std::ifstream file(std::string(KUV_SOURCE_DIR) + "/tests/programs/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string runOnSmallStack(const std::string& source, LanguageMode mode, bool suspending) {
    std::string out;
    testing::onSmallStack(kStack, [&] {
        RunOptions options;
        options.writeLayout = [&](const std::u16string& text, bool endsLine) {
            out += utf16ToUtf8(text);
            if (endsLine) out += '\n';
        };
        if (suspending) options.interceptor = [](AST*, const Activation*, int, std::optional<int>) { return true; };
        try {
            execute(utf8ToUtf16(source), mode, std::move(options), 1);
        } catch (const KUVError& e) {
            out += "error: " + utf16ToUtf8(e.message) + "\n";
        }
    });
    return out;
}

TEST(LongChains, RunOnASmallStack) {
    struct Case {
        const char* program;
        const char* expected;
        LanguageMode mode;
    } cases[] = {
        {"glossa_long_chains.kuv", "glossa_long_chains.out", LanguageMode::glossa},
        {"pseudo_long_chains.psg", "pseudo_long_chains.out", LanguageMode::pseudo},
    };
    for (const Case& c : cases) {
        const std::string source = readFile(c.program);
        const std::string expected = readFile(c.expected);
        ASSERT_FALSE(source.empty()) << c.program;
        EXPECT_EQ(runOnSmallStack(source, c.mode, false), expected) << c.program;
        EXPECT_EQ(runOnSmallStack(source, c.mode, true), expected) << c.program << " (suspended at every offer)";
    }
}

}  // namespace
}  // namespace kuv

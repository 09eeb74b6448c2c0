// libFuzzer target: any text through the formatter, in either language, as the page gives it
// (line ends already LF). Formatting keeps the number of lines, changes nothing when it fails,
// and is idempotent: formatting the formatted text succeeds and changes nothing. Tidying the
// blanks of one line is idempotent too.
//
//     fuzz_formatter -max_len=4096 CORPUS_DIR
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text.h"
#include "text/formatter.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

size_t lineCount(std::u16string_view text) {
    size_t n = 1;
    for (char16_t c : text) n += c == u'\n';
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const kuv::LanguageMode mode = data[0] & 1 ? kuv::LanguageMode::pseudo : kuv::LanguageMode::glossa;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    // The editor holds LF line ends only.
    std::u16string text;
    const std::u16string decoded = kuv::utf8ToUtf16(bytes);
    for (size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == u'\r') {
            text.push_back(u'\n');
            if (i + 1 < decoded.size() && decoded[i + 1] == u'\n') ++i;
        } else {
            text.push_back(decoded[i]);
        }
    }

    const kuv::FormatResult first = kuv::formatIndent(text, mode);
    if (!first.ok) {
        check(first.text == text);
        return 0;
    }
    check(lineCount(first.text) == lineCount(text));
    const kuv::FormatResult second = kuv::formatIndent(first.text, mode);
    check(second.ok);
    check(second.text == first.text);

    const size_t end = text.find(u'\n');
    const std::u16string line = kuv::formatSpacing(std::u16string_view(text).substr(0, end));
    check(kuv::formatSpacing(line) == line);
    return 0;
}

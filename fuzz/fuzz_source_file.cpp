// libFuzzer target: the bytes of any file a user opens, through the source-file codec. Decoding
// either fails with the encoding message or gives text that a save writes and an open reads back
// unchanged; splitting off the input data and joining it again gives the same program and data.
//
//     fuzz_source_file -max_len=4096 CORPUS_DIR
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/error.h"
#include "text/source_file.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u16string text;
    try {
        text = kuv::decodeSource(bytes);
    } catch (const kuv::KUVError& e) {
        check(!e.hasPosition());
        check(!e.message.empty());
        return 0;
    }
    check(text.find(u'\r') == std::u16string::npos);  // every line end is LF

    // Save, then open again.
    const std::string saved = kuv::encodeSource(text);
    check(saved.size() >= 2 && static_cast<uint8_t>(saved[0]) == 0xFF && static_cast<uint8_t>(saved[1]) == 0xFE);
    std::u16string reopened;
    try {
        reopened = kuv::decodeSource(saved);
    } catch (const kuv::KUVError&) {
        check(false);
    }
    check(reopened == text);

    // The program and its input data survive a save that carries the data.
    const kuv::SourceAndInput parts = kuv::splitSourceAndInput(text);
    if (parts.hasInput && !parts.input.empty()) {
        const kuv::SourceAndInput again = kuv::splitSourceAndInput(kuv::joinSourceAndInput(parts.code, parts.input));
        check(again.hasInput);
        check(again.code == parts.code);
        check(again.input == parts.input);
    }
    return 0;
}

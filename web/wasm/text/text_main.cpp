// The page's text module: the engine's formatter and source-file functions, called synchronously
// from JavaScript (web/text-module.js). Strings cross as UTF-16 code units in the module's memory;
// results stay in this module's slots until the next call, where JavaScript copies them out.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "text/formatter.h"
#include "text/source_file.h"

namespace {

std::vector<std::u16string> results;  // the strings of the last call
std::string resultBytes;              // the bytes of the last encoding
int resultFlags = 0;                  // the flags of the last opening

std::u16string_view view(const char16_t* text, size_t length) { return {text, length}; }

void setResults(std::vector<std::u16string> values) { results = std::move(values); }

}  // namespace

extern "C" {

const char16_t* kuv_text_result(size_t i) { return i < results.size() ? results[i].data() : nullptr; }
size_t kuv_text_result_length(size_t i) { return i < results.size() ? results[i].size() : 0; }
size_t kuv_text_result_count() { return results.size(); }
const char* kuv_text_bytes() { return resultBytes.data(); }
size_t kuv_text_bytes_length() { return resultBytes.size(); }
int kuv_text_flags() { return resultFlags; }
size_t kuv_text_max_file_bytes() { return kuv::kMaxSourceFileBytes; }

// 1 and the formatted text, or 0 and the text unchanged. mode: 0 ΓΛΩΣΣΑ, 1 Ψευδογλώσσα.
int kuv_text_format(const char16_t* text, size_t length, int mode) {
    kuv::FormatResult r = kuv::formatIndent(view(text, length), mode == 0 ? kuv::LanguageMode::glossa : kuv::LanguageMode::pseudo);
    setResults({std::move(r.text)});
    return r.ok ? 1 : 0;
}

// Opening a file's bytes: 1 with the program and the input data as results and the flags
// (1: a marker was found, 2: Ψευδογλώσσα, 4: read as Windows-1253); 0 with the message to show.
// forcedMode: -1 to choose from name and header, else 0 or 1.
int kuv_text_open(const char* bytes, size_t byteCount, const char16_t* name, size_t nameLength, int forcedMode) {
    try {
        std::optional<kuv::LanguageMode> forced;
        if (forcedMode >= 0) forced = forcedMode == 0 ? kuv::LanguageMode::glossa : kuv::LanguageMode::pseudo;
        kuv::OpenedSource opened = kuv::openSource(std::string_view(bytes, byteCount), view(name, nameLength), forced);
        resultFlags = (opened.hasInput ? 1 : 0) | (opened.mode == kuv::LanguageMode::pseudo ? 2 : 0) |
                      (opened.windows1253 ? 4 : 0);
        setResults({std::move(opened.code), std::move(opened.input)});
        return 1;
    } catch (const kuv::KUVError& e) {
        resultFlags = 0;
        setResults({e.message});
        return 0;
    }
}

// The bytes a save writes for a program and its input data.
void kuv_text_encode(const char16_t* code, size_t codeLength, const char16_t* input, size_t inputLength) {
    resultBytes = kuv::encodeSource(kuv::joinSourceAndInput(view(code, codeLength), view(input, inputLength)));
}

// 1 and the cleaned name; 2 for an empty name; 0 and the message.
int kuv_text_file_name(const char16_t* name, size_t nameLength, const char16_t* extension, size_t extensionLength) {
    try {
        std::optional<std::u16string> cleaned = kuv::fileNameForDownload(view(name, nameLength), view(extension, extensionLength));
        if (!cleaned) {
            setResults({});
            return 2;
        }
        setResults({std::move(*cleaned)});
        return 1;
    } catch (const kuv::KUVError& e) {
        setResults({e.message});
        return 0;
    }
}

// The pre-loaded input values, one result each.
size_t kuv_text_input_lines(const char16_t* input, size_t length) {
    setResults(kuv::inputLines(view(input, length)));
    return results.size();
}

}  // extern "C"

// Character classes shared by the formatter and the source-file functions.
#pragma once

#include <string_view>

namespace kuv::text_detail {

// White space as the page's trimming and word splitting see it (line ends included).
inline bool isWhiteSpace(char16_t c) {
    switch (c) {
        case u'\t': case u'\n': case u'\v': case u'\f': case u'\r': case u' ':
        case u'\u00A0': case u'\u1680': case u'\u2028': case u'\u2029': case u'\u202F':
        case u'\u205F': case u'\u3000': case u'\uFEFF':
            return true;
        default:
            return c >= u'\u2000' && c <= u'\u200A';
    }
}

inline std::u16string_view trimWhiteSpace(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isWhiteSpace(s[b])) ++b;
    while (e > b && isWhiteSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Calls f(line) for each line of the text; CR LF, lone CR and LF all end a line. A text of n
// line ends gives n + 1 lines (the last one possibly empty).
template <class F>
void forEachLine(std::u16string_view text, F&& f) {
    size_t start = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == u'\n' || text[i] == u'\r') {
            f(text.substr(start, i - start));
            if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
    }
    f(text.substr(start));
}

}  // namespace kuv::text_detail

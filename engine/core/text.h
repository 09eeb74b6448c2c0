// Text helpers. Inside the engine every text is UTF-16 (std::u16string): columns count UTF-16
// code units and strings compare by code units. These helpers convert at the edges.
#pragma once

#include <string>
#include <string_view>

namespace kuv {

// UTF-8 to UTF-16. Malformed sequences become U+FFFD; this is for trusted text (literals,
// terminal arguments). Files go through the strict decoder of the source-file codec.
std::u16string utf8ToUtf16(std::string_view text);

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// Appends one code point: itself, or its surrogate pair beyond the Basic Multilingual Plane.
inline void appendCodePoint(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

// Shorthand for tests and messages: u8 literal in, UTF-16 out.
inline std::u16string u16(std::string_view text) { return utf8ToUtf16(text); }

}  // namespace kuv

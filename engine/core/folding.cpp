#include "core/folding.h"

#include <algorithm>
#include <cstdint>

namespace kuv {
namespace {

template <int N>
struct UnicodeMapping {
    char32_t codePoint;
    char16_t units[N];
};

#include "core/unicode_tables.inc"

template <int N, size_t M>
const UnicodeMapping<N>* findMapping(const UnicodeMapping<N> (&table)[M], char32_t cp) {
    auto it = std::lower_bound(std::begin(table), std::end(table), cp,
                               [](const UnicodeMapping<N>& m, char32_t c) { return m.codePoint < c; });
    return (it != std::end(table) && it->codePoint == cp) ? it : nullptr;
}

template <int N>
void appendUnits(std::u16string& out, const UnicodeMapping<N>& m) {
    for (int i = 0; i < N && m.units[i] != 0; ++i) out.push_back(m.units[i]);
}

// Walks code points (surrogate pairs joined; lone surrogates pass through as themselves).
template <class F>
void forEachCodePoint(std::u16string_view text, F&& f) {
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        size_t len = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            len = 2;
        }
        f(c, text.substr(i, len));
        i += len - 1;
    }
}

}  // namespace

std::u16string toUpperCaseFull(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c, std::u16string_view units) {
        if (c >= 'a' && c <= 'z') {
            out.push_back(static_cast<char16_t>(c - 32));
        } else if (c < 0x80) {
            out.push_back(static_cast<char16_t>(c));
        } else if (const auto* m = findMapping(kUpperCaseTable, c)) {
            appendUnits(out, *m);
        } else {
            out.append(units);
        }
    });
    return out;
}

std::u16string toUpperCaseNormalizedGreek(std::u16string_view text) {
    std::u16string upper = toUpperCaseFull(text);
    std::u16string out;
    out.reserve(upper.size());
    const size_t n = upper.size();
    for (size_t i = 0; i < n; ++i) {
        char16_t c = upper[i];
        switch (c) {
            case u'\u0386': out.push_back(u'\u0391'); break;
            case u'\u0388': out.push_back(u'\u0395'); break;
            case u'\u0389': out.push_back(u'\u0397'); break;
            case u'\u038A':
            case u'\u03AA': out.push_back(u'\u0399'); break;
            case u'\u038C': out.push_back(u'\u039F'); break;
            case u'\u038E':
            case u'\u03AB': out.push_back(u'\u03A5'); break;
            case u'\u038F': out.push_back(u'\u03A9'); break;
            case u'\u0399':
            case u'\u03A5':
                out.push_back(c);
                if (i + 2 < n && upper[i + 1] == u'\u0308' && upper[i + 2] == u'\u0301') i += 2;
                break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::u16string canonicalDecomposition(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c, std::u16string_view units) {
        if (c < 0xC0) {
            out.append(units);
        } else if (c >= 0xAC00 && c <= 0xD7A3) {  // Hangul syllables decompose by rule
            const char32_t s = c - 0xAC00;
            out.push_back(static_cast<char16_t>(0x1100 + s / 588));
            out.push_back(static_cast<char16_t>(0x1161 + (s % 588) / 28));
            if (s % 28) out.push_back(static_cast<char16_t>(0x11A7 + s % 28));
        } else if (const auto* m = findMapping(kDecompositionTable, c)) {
            appendUnits(out, *m);
        } else {
            out.append(units);
        }
    });
    return out;
}

}  // namespace kuv

/*
 * Implements Greek name folding over UTF-16: a code-point walker, binary searches in sorted
 * Unicode tables, full upper-casing, canonical decomposition and composition.
 * toUpperCaseNormalizedGreek upper-cases first, then strips Greek accents unit by unit.
 * composedForm returns the text untouched unless a scan finds a character that may change;
 * otherwise it decomposes, orders each run of marks by class and recomposes.
 */
#include "core/folding.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "core/text.h"

namespace kuv {
namespace {

template <int N>
struct UnicodeMapping {
    char32_t codePoint;
    char16_t units[N];
};
struct CombiningClass {
    char32_t codePoint;
    uint8_t combiningClass;
};
struct Composition {
    char32_t first;
    char32_t second;
    char32_t composite;
};
struct CodePointRange {
    char32_t first;
    char32_t last;
};

#include "core/unicode_tables.inc"

// Needs the table sorted by code point; nullptr means the character maps to itself.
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
        // Callers get the original units too, so unmapped characters copy through unchanged; with
        // the loop's ++i, this skips a whole pair.
        f(c, text.substr(i, len));
        i += len - 1;
    }
}

// Code points absent from the table, and all below U+0300, get 0.
uint8_t combiningClassOf(char32_t cp) {
    if (cp < 0x300) return 0;
    auto it = std::lower_bound(std::begin(kCombiningClassTable), std::end(kCombiningClassTable), cp,
                               [](const CombiningClass& m, char32_t c) { return m.codePoint < c; });
    return (it != std::end(kCombiningClassTable) && it->codePoint == cp) ? it->combiningClass : 0;
}

// A character that may change, or make its neighbours change, when the text is composed.
bool mayChangeInComposition(char32_t cp) {
    if (cp < 0x300) return false;
    // The Greek block, the common case: only these three change (to ʹ, ; and ·).
    if (cp >= 0x370 && cp < 0x400) return cp == 0x374 || cp == 0x37E || cp == 0x387;
    // The first range starting after cp is found, so only the range before it can contain cp.
    auto it = std::upper_bound(std::begin(kNfcQuickCheckTable), std::end(kNfcQuickCheckTable), cp,
                               [](char32_t c, const CodePointRange& r) { return c < r.first; });
    if (it != std::begin(kNfcQuickCheckTable) && cp <= std::prev(it)->last) return true;
    return combiningClassOf(cp) != 0;
}

constexpr char32_t kHangulBase = 0xAC00, kLeadBase = 0x1100, kVowelBase = 0x1161, kTrailBase = 0x11A7;
constexpr char32_t kVowelCount = 21, kTrailCount = 28, kHangulCount = 11172;

// The primary composite of a pair, or 0.
char32_t composePair(char32_t a, char32_t b) {
    // Hangul lead plus vowel compose by arithmetic: 0x1101 and 0x1162 (indexes 1 and 1) give
    // 0xAC00 + (1·21 + 1)·28 = 0xAE68.
    if (a >= kLeadBase && a < kLeadBase + 19 && b >= kVowelBase && b < kVowelBase + kVowelCount)
        return kHangulBase + ((a - kLeadBase) * kVowelCount + (b - kVowelBase)) * kTrailCount;
    // A syllable without a trail (offset divisible by 28) adds the trail's index: 0xAE68 with
    // 0x11A8 gives 0xAE69; 0x11A7 itself is excluded.
    if (a >= kHangulBase && a < kHangulBase + kHangulCount && (a - kHangulBase) % kTrailCount == 0 && b > kTrailBase &&
        b < kTrailBase + kTrailCount)
        return a + (b - kTrailBase);
    // The table is sorted by (first, second); 0 means the pair does not compose.
    auto it = std::lower_bound(std::begin(kCompositionTable), std::end(kCompositionTable), std::pair{a, b},
                               [](const Composition& m, std::pair<char32_t, char32_t> p) {
                                   return m.first < p.first || (m.first == p.first && m.second < p.second);
                               });
    return (it != std::end(kCompositionTable) && it->first == a && it->second == b) ? it->composite : 0;
}

}  // namespace

std::u16string composedForm(std::u16string_view text) {
    bool needed = false;
    forEachCodePoint(text, [&](char32_t c, std::u16string_view) { needed = needed || mayChangeInComposition(c); });
    if (!needed) return std::u16string(text);

    // Decompose, put each run of combining marks in canonical order, then compose.
    std::vector<char32_t> points;
    points.reserve(text.size());
    forEachCodePoint(canonicalDecomposition(text), [&](char32_t c, std::u16string_view) { points.push_back(c); });
    for (size_t i = 0; i < points.size();) {
        if (combiningClassOf(points[i]) == 0) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < points.size() && combiningClassOf(points[j]) != 0) ++j;
        // stable_sort keeps marks of equal class in their order.
        std::stable_sort(points.begin() + static_cast<std::ptrdiff_t>(i), points.begin() + static_cast<std::ptrdiff_t>(j),
                         [](char32_t a, char32_t b) { return combiningClassOf(a) < combiningClassOf(b); });
        i = j;
    }

    std::u16string out;
    out.reserve(text.size());
    if (points.empty()) return out;
    std::vector<char32_t> composed;
    composed.reserve(points.size());
    size_t starter = 0;
    composed.push_back(points[0]);
    // 256 exceeds every real class: until a starter arrives nothing composes, so leading marks
    // stay as they are.
    int lastClass = combiningClassOf(points[0]) == 0 ? 0 : 256;  // a leading mark has no starter
    for (size_t i = 1; i < points.size(); ++i) {
        const char32_t c = points[i];
        const int cls = combiningClassOf(c);
        const char32_t composite = lastClass == 256 ? 0 : composePair(composed[starter], c);
        // A character composes when nothing between it and the starter has an equal or higher
        // class; lastClass 0 means it follows the starter directly, which lets two starters, such
        // as a Hangul lead and vowel, merge.
        if (composite && (lastClass < cls || lastClass == 0)) {
            composed[starter] = composite;
            continue;
        }
        // A starter that did not compose becomes the one for what follows.
        if (cls == 0) starter = composed.size();
        lastClass = cls;
        composed.push_back(c);
    }
    for (char32_t c : composed) appendCodePoint(out, c);
    return out;
}

std::u16string toUpperCaseFull(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c, std::u16string_view units) {
        // ASCII skips the table: a–z drop by 32, and the rest stays.
        if (c >= 'a' && c <= 'z') {
            out.push_back(static_cast<char16_t>(c - 32));
        } else if (c < 0x80) {
            out.push_back(static_cast<char16_t>(c));
        } else if (const auto* m = findMapping(kUpperCaseTable, c)) {
            // One code point may map to several units, lengthening the text.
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
    // Works on units: every replaced character lies in the Basic Multilingual Plane, so surrogate
    // halves fall to the default. Example: άλφα upper-cases to ΆΛΦΑ and folds to ΑΛΦΑ; ς and σ
    // both become Σ.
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
                // Only U+0308 followed by U+0301 is dropped; a lone U+0308, or the two in reverse
                // order, stays.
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
            // 588 = 21 vowels × 28 trails: offset 616 gives lead 0x1100 + 1, vowel 0x1161 + 28/28
            // and, since 616 % 28 = 0, no trail.
            const char32_t s = c - 0xAC00;
            out.push_back(static_cast<char16_t>(0x1100 + s / 588));
            out.push_back(static_cast<char16_t>(0x1161 + (s % 588) / 28));
            if (s % 28) out.push_back(static_cast<char16_t>(0x11A7 + s % 28));
        } else if (const auto* m = findMapping(kDecompositionTable, c)) {
            // Table entries are appended as stored, without further lookup or reordering.
            appendUnits(out, *m);
        } else {
            out.append(units);
        }
    });
    return out;
}

}  // namespace kuv

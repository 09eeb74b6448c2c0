/*
 * Turns an opened file's bytes into program text and back. decodeSource picks UTF-16 by byte-order
 * mark or by the pattern of high bytes, and strict UTF-8 otherwise, falling back to Windows-1253
 * only when no mark was seen; it then strips leading marks, makes line ends LF and composes
 * accents. splitSourceAndInput cuts the decoded text at the first line that, once trimmed, equals
 * INPUT_MARKER, and joinSourceAndInput rebuilds such a text. openSource runs size check, decoding,
 * splitting and sourceMode in that order, and encodeSource writes UTF-16LE with a mark and CR LF
 * line ends.
 */
#include "text/source_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/error.h"
#include "core/folding.h"
#include "core/text.h"
#include "text/white_space.h"

namespace kuv {
namespace {

using text_detail::forEachLine;
using text_detail::isWhiteSpace;
using text_detail::trimWhiteSpace;

enum class Encoding { utf8, utf16le, utf16be };

[[noreturn]] void fail(std::u16string_view message) { throw KUVError(std::u16string(message)); }

uint8_t byteAt(std::string_view bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

// Without a mark, an even-length text of at least 8 bytes is tested over its first 256 two-byte
// pairs at most. For each byte position it counts how often that byte is 0x00 or 0x03. Example:
// 100 pairs of ASCII saved as UTF-16LE give high = 100 and low = 0, so 1000 > 700 and 0 < 100
// picks utf16le. Plain UTF-8 text has almost no such bytes and falls through to utf8.
Encoding chooseEncoding(std::string_view bytes) {
    const size_t n = bytes.size();
    if (n >= 2 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xFE) return Encoding::utf16le;
    if (n >= 2 && byteAt(bytes, 0) == 0xFE && byteAt(bytes, 1) == 0xFF) return Encoding::utf16be;
    if (n >= 8 && n % 2 == 0) {
        // 0x03 is the high byte of the Greek letters, 0x00 that of ASCII.
        const size_t pairs = std::min<size_t>(n / 2, 256);
        size_t low = 0, high = 0;
        for (size_t p = 0; p < pairs; ++p) {
            const uint8_t first = byteAt(bytes, 2 * p), second = byteAt(bytes, 2 * p + 1);
            if (first == 0x00 || first == 0x03) ++low;
            if (second == 0x00 || second == 0x03) ++high;
        }
        // high / pairs > 0.7 and low / pairs < 0.2, in integers
        if (10 * high > 7 * pairs && 5 * low < pairs) return Encoding::utf16le;
        if (10 * low > 7 * pairs && 5 * high < pairs) return Encoding::utf16be;
    }
    return Encoding::utf8;
}

// Absent when the bytes are not valid UTF-8.
std::optional<std::u16string> decodeUtf8Strict(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t c = byteAt(bytes, i);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        char32_t cp;
        size_t len;
        // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, so the range begins
        // at 0xC2. Continuation bytes (0x80–0xBF) and 0xF5 upward reach the failing branch.
        if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            len = 4;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the bytes makes the whole text invalid rather than
        // being dropped.
        if (i + len > n) return std::nullopt;
        for (size_t k = 1; k < len; ++k) {
            const uint8_t b = byteAt(bytes, i + k);
            if ((b & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (b & 0x3F);
        }
        // overlong forms, surrogates and code points past U+10FFFF
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        appendCodePoint(out, cp);
        i += len;
    }
    return out;
}

// Absent when the bytes are not valid UTF-16 (odd length, unpaired surrogates).
std::optional<std::u16string> decodeUtf16Strict(std::string_view bytes, bool littleEndian) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string out(bytes.size() / 2, u'\0');
    for (size_t k = 0; k < out.size(); ++k) {
        const uint8_t a = byteAt(bytes, 2 * k), b = byteAt(bytes, 2 * k + 1);
        // Each code unit is two bytes, with the low byte first in little-endian order.
        out[k] = static_cast<char16_t>(littleEndian ? (b << 8 | a) : (a << 8 | b));
    }
    // Surrogates must come in high-low pairs.
    for (size_t k = 0; k < out.size(); ++k) {
        const char16_t c = out[k];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate needs a low one right after it; ++k then steps over that low half,
            // so any low surrogate reaching the next branch is unpaired.
            if (k + 1 >= out.size() || out[k + 1] < 0xDC00 || out[k + 1] > 0xDFFF) return std::nullopt;
            ++k;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
    }
    return out;
}

// Windows-1253 from 0x80 on; 0 marks the bytes the code page leaves undefined.
constexpr char16_t kWindows1253High[128] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0,      0x2039, 0,      0,      0,      0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122, 0,      0x203A, 0,      0,      0,      0,
    0x00A0, 0x0385, 0x0386, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0,      0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x2015,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x0384, 0x00B5, 0x00B6, 0x00B7, 0x0388, 0x0389, 0x038A, 0x00BB, 0x038C, 0x00BD, 0x038E, 0x038F,
    0x0390, 0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, 0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F,
    0x03A0, 0x03A1, 0,      0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, 0x03A8, 0x03A9, 0x03AA, 0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF,
    0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, 0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF,
    0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7, 0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE, 0,
};

// Absent when a byte is undefined in the code page.
std::optional<std::u16string> decodeWindows1253(std::string_view bytes) {
    // Every byte gives exactly one code unit, so the output length equals the byte count.
    std::u16string out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = byteAt(bytes, i);
        const char16_t c = b < 0x80 ? char16_t{b} : kWindows1253High[b - 0x80];
        // Byte 0x00 decodes to U+0000 legitimately, so a zero result fails only for a nonzero
        // byte.
        if (c == 0 && b != 0) return std::nullopt;
        out[i] = c;
    }
    return out;
}

// CR LF and lone CR become LF, in place.
void normaliseLineEnds(std::u16string& text) {
    // kept never passes i, so writing in place never overwrites a unit not yet read. Example:
    // «a\r\nb\rc» becomes «a\nb\nc».
    size_t kept = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c == u'\r') {
            text[kept++] = u'\n';
            if (i + 1 < n && text[i + 1] == u'\n') ++i;
        } else {
            text[kept++] = c;
        }
    }
    text.resize(kept);
}

std::u16string normalisedLineEnds(std::u16string_view text) {
    std::u16string out(text);
    normaliseLineEnds(out);
    return out;
}

// Covers five blocks of combining marks, not only U+0300–U+036F.
bool isCombiningMark(char16_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// Decomposed, without combining marks, upper case: «Αλγόριθμος» → «ΑΛΓΟΡΙΘΜΟΣ».
std::u16string foldHeaderWord(std::u16string_view word) {
    std::u16string decomposed = canonicalDecomposition(word);
    std::u16string bare;
    bare.reserve(decomposed.size());
    for (char16_t c : decomposed) {
        if (!isCombiningMark(c)) bare.push_back(c);
    }
    return toUpperCaseFull(bare);
}

// The extension is returned lower-cased in ASCII for use in messages. A name without a dot is
// taken whole as its extension, so a file named just «kuv» counts as ΓΛΩΣΣΑ.
std::optional<LanguageMode> modeFromExtension(std::u16string_view fileName, std::u16string& extension) {
    const size_t slash = fileName.find_last_of(u"/\\");
    if (slash != std::u16string_view::npos) fileName.remove_prefix(slash + 1);
    const size_t dot = fileName.rfind(u'.');
    const std::u16string_view ext = dot == std::u16string_view::npos ? fileName : fileName.substr(dot + 1);
    extension.clear();
    for (char16_t c : ext) extension.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
    if (extension == u"kuv") return LanguageMode::glossa;
    if (extension == u"psg") return LanguageMode::pseudo;
    return std::nullopt;
}

// Only the first line that is neither blank nor a comment is read, and only its first word,
// folded: «Αλγόριθμος x» gives Ψευδογλώσσα. Any other word, or no such line, gives no mode.
std::optional<LanguageMode> modeFromHeader(std::u16string_view programText) {
    std::optional<LanguageMode> mode;
    bool found = false;
    forEachLine(programText, [&](std::u16string_view line) {
        if (found) return;
        const std::u16string_view trimmed = trimWhiteSpace(line);
        if (trimmed.empty() || trimmed.front() == u'!') return;
        found = true;
        size_t end = 0;
        while (end < trimmed.size() && !isWhiteSpace(trimmed[end])) ++end;
        const std::u16string word = foldHeaderWord(trimmed.substr(0, end));
        if (word == u"ΠΡΟΓΡΑΜΜΑ") mode = LanguageMode::glossa;
        else if (word == u"ΑΛΓΟΡΙΘΜΟΣ") mode = LanguageMode::pseudo;
    });
    return mode;
}

// Only A–Z are folded; every other character must match exactly.
bool asciiEqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x += 32;
        if (y >= u'A' && y <= u'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::u16string decodeSource(std::string_view bytes, bool* windows1253) {
    if (windows1253) *windows1253 = false;
    // A marked text that fails strict UTF-16 decoding is not retried as Windows-1253 and fails as
    // an unknown encoding.
    const bool hasByteOrderMark = bytes.size() >= 2 && ((byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xFE) ||
                                                       (byteAt(bytes, 0) == 0xFE && byteAt(bytes, 1) == 0xFF));
    std::optional<std::u16string> decoded;
    switch (chooseEncoding(bytes)) {
        case Encoding::utf16le: decoded = decodeUtf16Strict(bytes, true); break;
        case Encoding::utf16be: decoded = decodeUtf16Strict(bytes, false); break;
        case Encoding::utf8: decoded = decodeUtf8Strict(bytes); break;
    }
    if (!decoded && !hasByteOrderMark) {
        decoded = decodeWindows1253(bytes);
        if (decoded && windows1253) *windows1253 = true;
    }
    if (!decoded) fail(kUnknownEncodingMessage);
    // The encoding's own byte-order mark, and a second one a careless converter left behind.
    size_t marks = 0;
    while (marks < 2 && marks < decoded->size() && (*decoded)[marks] == u'\uFEFF') ++marks;
    decoded->erase(0, marks);
    normaliseLineEnds(*decoded);
    // Decomposed accents (a letter, then U+0301) look like the composed letters but would not
    // make the same names and keywords.
    return composedForm(*decoded);
}

// The extension decides when the header is absent or agrees. A conflict fails with a message
// naming both languages, and a file with neither fails as an unknown language.
LanguageMode sourceMode(std::u16string_view fileName, std::u16string_view programText) {
    std::u16string extension;
    const std::optional<LanguageMode> byExtension = modeFromExtension(fileName, extension);
    const std::optional<LanguageMode> byHeader = modeFromHeader(programText);
    if (byExtension && byHeader && *byExtension != *byHeader) {
        std::u16string message = u"Η επέκταση .";
        message += extension;
        message += u" αντιστοιχεί σε ";
        message += languageDisplayName(*byExtension);
        message += u", αλλά ο κώδικας είναι σε ";
        message += languageDisplayName(*byHeader);
        message += u". Διόρθωσε την επέκταση του αρχείου και άνοιξέ το ξανά.";
        fail(message);
    }
    if (byExtension) return *byExtension;
    if (byHeader) return *byHeader;
    fail(kUnknownLanguageMessage);
}

// Without a marker line the whole text becomes the code (LF line ends) and hasInput stays false.
SourceAndInput splitSourceAndInput(std::u16string_view fileText) {
    std::vector<std::u16string_view> lines;
    forEachLine(fileText, [&](std::u16string_view line) { lines.push_back(line); });
    size_t marker = 0;
    while (marker < lines.size() && trimWhiteSpace(lines[marker]) != INPUT_MARKER) ++marker;

    SourceAndInput result;
    if (marker == lines.size()) {
        result.code = normalisedLineEnds(fileText);
        return result;
    }
    for (size_t i = 0; i < marker; ++i) {
        if (i > 0) result.code.push_back(u'\n');
        result.code.append(lines[i]);
    }
    while (!result.code.empty() && result.code.back() == u'\n') result.code.pop_back();
    for (size_t i = marker + 1; i < lines.size(); ++i) {
        // The lines after the marker are joined with LF into the input; the marker line itself
        // belongs to neither part.
        if (i > marker + 1) result.input.push_back(u'\n');
        result.input.append(lines[i]);
    }
    result.hasInput = true;
    return result;
}

std::u16string joinSourceAndInput(std::u16string_view code, std::u16string_view input) {
    // With empty input no marker is written, so splitting the result gives hasInput false.
    if (input.empty()) return std::u16string(code);
    while (!code.empty() && (code.back() == u'\n' || code.back() == u'\r')) code.remove_suffix(1);
    std::u16string text;
    text.reserve(code.size() + INPUT_MARKER.size() + input.size() + 2);
    text.append(code);
    text.push_back(u'\n');
    text.append(INPUT_MARKER);
    text.push_back(u'\n');
    text.append(input);
    return text;
}

std::vector<std::u16string> inputLines(std::u16string_view input) {
    std::vector<std::u16string> values;
    if (input.empty()) return values;
    forEachLine(input, [&](std::u16string_view line) { values.emplace_back(line); });
    // Only the last value is dropped when empty, so blank lines inside the input stay as empty
    // values.
    if (values.back().empty()) values.pop_back();
    return values;
}

std::optional<std::u16string> fileNameForDownload(std::u16string_view name, std::u16string_view extension) {
    name = trimWhiteSpace(name);
    // A blank name gives no file name, while a forbidden character or a control character fails
    // with an error.
    if (name.empty()) return std::nullopt;
    for (char16_t c : name) {
        if (c < 32 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos)
            fail(kBadFileNameMessage);
    }
    // Upper-casing both sides makes the comparison ignore case: «Prog.KUV» is kept as it is when
    // the extension is «.kuv».
    if (toUpperCaseFull(name).ends_with(toUpperCaseFull(extension))) return std::u16string(name);
    if (name.size() >= 4) {
        const std::u16string_view last = name.substr(name.size() - 4);
        // A trailing «.kuv» or «.psg» is swapped for the wanted extension: «prog.psg» with «.kuv»
        // becomes «prog.kuv», and «prog» becomes «prog.kuv».
        if (asciiEqualIgnoringCase(last, u".kuv") || asciiEqualIgnoringCase(last, u".psg"))
            name.remove_suffix(4);
    }
    std::u16string cleaned(name);
    cleaned.append(extension);
    return cleaned;
}

std::string encodeSource(std::u16string_view fileText) {
    std::string bytes;
    bytes.reserve(2 * fileText.size() + fileText.size() / 16 + 2);
    // Each unit is written low byte first, as UTF-16LE.
    auto put = [&](char16_t c) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    };
    put(u'\uFEFF');
    // Opening drops a second mark after the encoding's own: a text that itself begins with one
    // gets it written twice, so that it opens as it was saved.
    if (!fileText.empty() && fileText[0] == u'\uFEFF') put(u'\uFEFF');
    const size_t n = fileText.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = fileText[i];
        // LF, lone CR and CR LF all become CR LF; a CR LF pair is consumed as one line end.
        if (c == u'\r' || c == u'\n') {
            put(u'\r');
            put(u'\n');
            if (c == u'\r' && i + 1 < n && fileText[i + 1] == u'\n') ++i;
        } else {
            put(c);
        }
    }
    return bytes;
}

OpenedSource openSource(std::string_view bytes, std::u16string_view fileName, std::optional<LanguageMode> forcedMode) {
    // The size limit is checked on the raw bytes before any decoding.
    if (bytes.size() > kMaxSourceFileBytes) fail(kFileTooLargeMessage);
    bool windows1253 = false;
    SourceAndInput parts = splitSourceAndInput(decodeSource(bytes, &windows1253));
    OpenedSource opened;
    opened.windows1253 = windows1253;
    // A forced mode skips sourceMode, so no extension or header conflict can fail the opening.
    // Otherwise only the code part, not the input, is read for a header.
    opened.mode = forcedMode ? *forcedMode : sourceMode(fileName, parts.code);
    opened.code = std::move(parts.code);
    opened.input = std::move(parts.input);
    opened.hasInput = parts.hasInput;
    return opened;
}

}  // namespace kuv

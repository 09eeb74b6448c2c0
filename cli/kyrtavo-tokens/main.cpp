// kyrtavo-tokens FILE: prints the tokens of a ΓΛΩΣΣΑ source file, one per line: the token
// class, the source text it covers and its one-based line:column. Input data after a
// "!ArxeioEisodou" line is not program text and is not lexed. A lexical error goes to the
// standard error stream as "Γραμμή {n}: {message}" with exit status 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/text.h"
#include "lexer/lexer.h"

namespace {

constexpr std::u16string_view kInputMarker = u"!ArxeioEisodou";

// UTF-8 (with or without a byte-order mark) or UTF-16 with a byte-order mark, as source files
// are saved.
std::u16string decode(const std::string& bytes) {
    auto utf16 = [&](bool littleEndian) {
        std::u16string out;
        out.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
            out.push_back(static_cast<char16_t>(littleEndian ? (b << 8 | a) : (a << 8 | b)));
        }
        return out;
    };
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
        return utf16(true);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF)
        return utf16(false);
    return kuv::utf8ToUtf16(bytes);
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0x0B || c == 0x0C || c == 0xA0 || c == 0xFEFF; }

// The program part of a file as the run pipeline hands it to the lexer: no byte-order mark,
// LF line ends, the lines before the input-data marker, and a final LF.
std::u16string programText(std::u16string_view raw) {
    if (!raw.empty() && raw.front() == 0xFEFF) raw.remove_prefix(1);
    std::u16string text;
    text.reserve(raw.size() + 1);
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == u'\r') {
            text.push_back(u'\n');
            if (i + 1 < raw.size() && raw[i + 1] == u'\n') ++i;
        } else {
            text.push_back(raw[i]);
        }
    }
    for (size_t lineStart = 0; lineStart < text.size();) {
        size_t lineEnd = text.find(u'\n', lineStart);
        if (lineEnd == std::u16string::npos) lineEnd = text.size();
        std::u16string_view line = std::u16string_view(text).substr(lineStart, lineEnd - lineStart);
        while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
        while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
        if (line == kInputMarker) {
            // The program is what comes before the marker, without its trailing line feeds.
            text.resize(lineStart);
            while (!text.empty() && text.back() == u'\n') text.pop_back();
            break;
        }
        lineStart = lineEnd + 1;
    }
    text.push_back(u'\n');
    return text;
}

// Shown text of a token: control characters would break the one-token-per-line layout.
std::string shown(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c == u'\n') out += "\\n";
        else if (c == u'\t') out += "\\t";
        else out += kuv::utf16ToUtf8(std::u16string_view(&c, 1));
    }
    return out;
}

// Pads to a width in code points, so Greek text lines up like Latin.
std::string padded(const std::string& s, size_t width) {
    size_t points = 0;
    for (unsigned char c : s) points += (c & 0xC0) != 0x80;
    return points >= width ? s + " " : s + std::string(width - points, ' ');
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Χρήση: kyrtavo-tokens ΑΡΧΕΙΟ\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::cerr << "Δεν ήταν δυνατό να ανοίξει το αρχείο " << argv[1] << "\n";
        return 2;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();

    kuv::Lexer lexer(programText(decode(bytes.str())));
    std::string out;
    try {
        for (;;) {
            const kuv::Token token = lexer.getNextToken();
            out += padded(kuv::utf16ToUtf8(token.kindName()), 24);
            out += padded(shown(lexer.textOf(token)), 24);
            out += std::to_string(token.start.linePosition + 1) + ":" + std::to_string(token.start.characterPosition + 1);
            out += '\n';
            if (token.is(kuv::TokenKind::EofToken)) break;
        }
    } catch (const kuv::KUVError& e) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
        if (e.hasPosition()) std::cerr << "Γραμμή " << e.start.linePosition + 1 << ": ";
        std::cerr << kuv::utf16ToUtf8(e.message) << "\n";
        return 1;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

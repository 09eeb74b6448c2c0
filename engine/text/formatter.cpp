#include "text/formatter.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/folding.h"
#include "text/white_space.h"

namespace kuv {
namespace {

using namespace std::string_view_literals;

using text_detail::isWhiteSpace;
using text_detail::trimWhiteSpace;

enum class Block : unsigned char { unit, ifBlock, loop, repeat, switchBlock };
enum class Role : unsigned char { plain, opener, closer, branch, body };

struct LineRole {
    Role role = Role::plain;
    Block kind = Block::unit;
};

// The blanks formatSpacing squeezes. Other white space (rare in programs) is copied as it is.
bool isSpacingBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0'; }

bool isQuote(char16_t c) { return c == u'\'' || c == u'"'; }

// Index just past the quoted literal that opens at `open` (a doubled quote stays inside; an
// unclosed literal runs to the end of the line).
size_t skipLiteral(std::u16string_view line, size_t open) {
    const char16_t quote = line[open];
    size_t i = open + 1;
    while (i < line.size()) {
        if (line[i++] == quote) {
            if (i < line.size() && line[i] == quote) {
                ++i;
                continue;
            }
            break;
        }
    }
    return i;
}

// Where the line's comment begins (its first "!" outside a literal), or the line's length.
size_t commentStart(std::u16string_view line) {
    size_t i = 0;
    while (i < line.size()) {
        if (isQuote(line[i])) i = skipLiteral(line, i);
        else if (line[i] == u'!') return i;
        else ++i;
    }
    return line.size();
}

// A keyword in the key ends at white space or the end of the key. So does every sign before which
// formatSpacing removes the blank («ΑΝ (x > 1) ΤΟΤΕ» becomes «ΑΝ(x > 1) ΤΟΤΕ», «ΑΝ ] …» «ΑΝ] …»):
// the line it writes must still be read as the same block keyword, or a second formatting would
// refuse the program.
bool wordEndsAt(std::u16string_view key, size_t at) {
    return at == key.size() || isWhiteSpace(key[at]) || key[at] == u'(' || key[at] == u'[' || key[at] == u']' ||
           key[at] == u',';
}

bool beginsWithWord(std::u16string_view key, std::u16string_view word) {
    return key.starts_with(word) && wordEndsAt(key, word.size());
}

// A word inside the key begins after a blank, or after a comma, which formatSpacing follows with
// a blank («x,ΜΕΧΡΙ» becomes «x, ΜΕΧΡΙ»: the same words before and after).
bool wordBeginsAt(std::u16string_view key, size_t at) {
    return at > 0 && (isWhiteSpace(key[at - 1]) || key[at - 1] == u',');
}

// The key ends with the word, which begins inside it.
bool endsWithWord(std::u16string_view key, std::u16string_view word) {
    return key.size() > word.size() && key.ends_with(word) && wordBeginsAt(key, key.size() - word.size());
}

// The key holds the word, beginning inside it and ending at a word end.
bool containsWord(std::u16string_view key, std::u16string_view word) {
    for (size_t at = key.find(word, 1); at != std::u16string_view::npos; at = key.find(word, at + 1)) {
        if (wordBeginsAt(key, at) && wordEndsAt(key, at + word.size())) return true;
    }
    return false;
}

bool isLoopOpener(std::u16string_view key) {
    return (beginsWithWord(key, u"ΓΙΑ"sv) && containsWord(key, u"ΜΕΧΡΙ"sv)) ||
           (beginsWithWord(key, u"ΟΣΟ"sv) && endsWithWord(key, u"ΕΠΑΝΑΛΑΒΕ"sv));
}

bool isIfOpener(std::u16string_view key) { return beginsWithWord(key, u"ΑΝ"sv) && endsWithWord(key, u"ΤΟΤΕ"sv); }

bool isElse(std::u16string_view key) {
    return beginsWithWord(key, u"ΑΛΛΙΩΣ"sv) || beginsWithWord(key, u"ΑΛΛΙΩΣ_ΑΝ"sv);
}

LineRole classifyGlossa(std::u16string_view key) {
    if (beginsWithWord(key, u"ΤΕΛΟΣ_ΑΝ"sv)) return {Role::closer, Block::ifBlock};
    if (beginsWithWord(key, u"ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ"sv)) return {Role::closer, Block::loop};
    if (beginsWithWord(key, u"ΜΕΧΡΙΣ_ΟΤΟΥ"sv)) return {Role::closer, Block::repeat};
    if (beginsWithWord(key, u"ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ"sv)) return {Role::closer, Block::switchBlock};
    if (beginsWithWord(key, u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ"sv) || beginsWithWord(key, u"ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ"sv) ||
        beginsWithWord(key, u"ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ"sv))
        return {Role::closer, Block::unit};
    if (isElse(key)) return {Role::branch, Block::ifBlock};
    if (beginsWithWord(key, u"ΠΕΡΙΠΤΩΣΗ"sv)) return {Role::branch, Block::switchBlock};
    if (isIfOpener(key)) return {Role::opener, Block::ifBlock};
    if (isLoopOpener(key)) return {Role::opener, Block::loop};
    if (key == u"ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ"sv) return {Role::opener, Block::repeat};
    if (beginsWithWord(key, u"ΕΠΙΛΕΞΕ"sv)) return {Role::opener, Block::switchBlock};
    if (key == u"ΑΡΧΗ"sv) return {Role::body, Block::unit};
    if (beginsWithWord(key, u"ΠΡΟΓΡΑΜΜΑ"sv) || beginsWithWord(key, u"ΔΙΑΔΙΚΑΣΙΑ"sv) ||
        beginsWithWord(key, u"ΣΥΝΑΡΤΗΣΗ"sv))
        return {Role::opener, Block::unit};
    return {};
}

LineRole classifyPseudo(std::u16string_view key) {
    if (beginsWithWord(key, u"ΤΕΛΟΣ_ΑΝ"sv)) return {Role::closer, Block::ifBlock};
    if (beginsWithWord(key, u"ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ"sv)) return {Role::closer, Block::loop};
    if (beginsWithWord(key, u"ΜΕΧΡΙΣ_ΟΤΟΥ"sv)) return {Role::closer, Block::repeat};
    if (beginsWithWord(key, u"ΤΕΛΟΣ"sv)) return {Role::closer, Block::unit};
    if (isElse(key)) return {Role::branch, Block::ifBlock};
    if (isIfOpener(key)) return {Role::opener, Block::ifBlock};
    if (isLoopOpener(key)) return {Role::opener, Block::loop};
    if (key == u"ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ"sv) return {Role::opener, Block::repeat};
    if (beginsWithWord(key, u"ΑΛΓΟΡΙΘΜΟΣ"sv)) return {Role::opener, Block::unit};
    return {};
}

// Declaration lines of a ΓΛΩΣΣΑ unit: the section headers sit at the unit's level, the type lines
// one deeper. -1 when the key is neither.
int declarationLevel(std::u16string_view key) {
    if (beginsWithWord(key, u"ΣΤΑΘΕΡΕΣ"sv) || beginsWithWord(key, u"ΜΕΤΑΒΛΗΤΕΣ"sv)) return 0;
    for (std::u16string_view word : {u"ΑΚΕΡΑΙΕΣ"sv, u"ΠΡΑΓΜΑΤΙΚΕΣ"sv, u"ΧΑΡΑΚΤΗΡΕΣ"sv, u"ΛΟΓΙΚΕΣ"sv}) {
        if (key.starts_with(word) && (wordEndsAt(key, word.size()) || key[word.size()] == u':')) return 1;
    }
    return -1;
}

void trimTrailingSpaces(std::u16string& code) {
    while (!code.empty() && code.back() == u' ') code.pop_back();
}

// The folding maps each character on its own (decomposition, mark removal and upper-casing all
// do), so a key can be folded piecewise. Latin and Greek, nearly every character of a program,
// are looked up in a table built once from the general functions; the rest go the general way.
std::u16string foldSlowly(std::u16string_view text) {
    std::u16string decomposed = canonicalDecomposition(text);
    size_t kept = 0;
    for (char16_t c : decomposed) {
        if (c < u'\u0300' || c > u'\u036F') decomposed[kept++] = c;
    }
    decomposed.resize(kept);
    return toUpperCaseFull(decomposed);
}

constexpr char16_t kFoldTableSize = 0x400;
constexpr unsigned char kNotTabled = 0xFF;

struct FoldEntry {
    char16_t units[3] = {};
    unsigned char length = kNotTabled;
};

using FoldTable = std::array<FoldEntry, kFoldTableSize>;

const FoldTable& foldTable() {
    static const FoldTable table = [] {
        FoldTable t;
        for (char16_t c = 0; c < kFoldTableSize; ++c) {
            const std::u16string folded = foldSlowly(std::u16string_view(&c, 1));
            if (folded.size() > 3) continue;  // left to the general path
            std::copy(folded.begin(), folded.end(), t[c].units);
            t[c].length = static_cast<unsigned char>(folded.size());
        }
        return t;
    }();
    return table;
}

}  // namespace

std::u16string foldFormatterKey(std::u16string_view text) {
    std::u16string key;
    key.reserve(text.size());
    const FoldTable& table = foldTable();
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] < kFoldTableSize && table[text[i]].length != kNotTabled) {
            const FoldEntry& entry = table[text[i++]];
            key.append(entry.units, entry.length);
            continue;
        }
        // A run of other characters takes the general path. Runs end at tabled characters,
        // which are never surrogates, so no character is cut in two.
        const size_t start = i;
        while (i < text.size() && !(text[i] < kFoldTableSize && table[text[i]].length != kNotTabled)) ++i;
        key += foldSlowly(text.substr(start, i - start));
    }
    return key;
}

std::u16string formatSpacing(std::u16string_view line) {
    std::u16string code;
    code.reserve(line.size());
    std::u16string_view comment;
    bool hasComment = false;
    const size_t n = line.size();
    size_t i = 0;
    while (i < n) {
        const char16_t c = line[i];
        if (isQuote(c)) {
            const size_t end = skipLiteral(line, i);
            code.append(line.substr(i, end - i));
            i = end;
        } else if (c == u'!') {
            comment = line.substr(i);
            hasComment = true;
            break;
        } else if (isSpacingBlank(c)) {
            size_t j = i;
            while (j < n && isSpacingBlank(line[j])) ++j;
            const bool dropped = code.empty() || j == n || line[j] == u',' || line[j] == u'[' ||
                                 line[j] == u'(' || line[j] == u']';
            if (!dropped) code.push_back(u' ');
            i = j;
        } else if (c == u',') {
            trimTrailingSpaces(code);
            code.push_back(u',');
            ++i;
            while (i < n && isSpacingBlank(line[i])) ++i;
            if (i < n && line[i] != u'!' && line[i] != u']' && line[i] != u')') code.push_back(u' ');
        } else {
            code.push_back(c);
            ++i;
        }
    }
    trimTrailingSpaces(code);
    if (!hasComment) return code;
    size_t commentEnd = comment.size();
    while (commentEnd > 0 && isSpacingBlank(comment[commentEnd - 1])) --commentEnd;
    if (!code.empty()) code.push_back(u' ');
    code.append(comment.substr(0, commentEnd));
    return code;
}

FormatResult formatIndent(std::u16string_view text, LanguageMode mode) {
    const bool glossa = mode == LanguageMode::glossa;
    // Indentation grows with depth times lines; a pathological nesting could make the result
    // quadratic in size. Past this bound the text is left alone, like any unformattable text.
    const size_t outputLimit = 4 * text.size() + (size_t{1} << 22);

    std::vector<Block> stack;
    std::u16string out;
    out.reserve(text.size() + text.size() / 4 + 16);
    bool ok = true;
    bool firstLine = true;

    text_detail::forEachLine(text, [&](std::u16string_view rawLine) {
        if (!ok) return;
        if (!firstLine) out.push_back(u'\n');
        firstLine = false;
        const std::u16string_view line = trimWhiteSpace(rawLine);
        if (line.empty()) return;

        const std::u16string key = foldFormatterKey(trimWhiteSpace(line.substr(0, commentStart(line))));
        const LineRole role = glossa ? classifyGlossa(key) : classifyPseudo(key);
        size_t level = stack.size();
        switch (role.role) {
            case Role::closer:
            case Role::branch:
                if (stack.empty() || stack.back() != role.kind) {
                    ok = false;
                    return;
                }
                // ΠΕΡΙΠΤΩΣΗ sits one level inside its ΕΠΙΛΕΞΕ, with its statements.
                if (!(role.role == Role::branch && role.kind == Block::switchBlock)) level = stack.size() - 1;
                if (role.role == Role::closer) stack.pop_back();
                break;
            case Role::body:
                if (stack.size() != 1 || stack.back() != Block::unit) {
                    ok = false;
                    return;
                }
                level = 0;
                break;
            case Role::opener:
                if (role.kind == Block::unit && !stack.empty()) {
                    ok = false;
                    return;
                }
                break;
            case Role::plain:
                if (glossa && stack.size() == 1 && stack.back() == Block::unit) {
                    const int declared = declarationLevel(key);
                    if (declared >= 0) level = static_cast<size_t>(declared);
                }
                break;
        }

        if (out.size() + 2 * level + line.size() > outputLimit) {
            ok = false;
            return;
        }
        out.append(2 * level, u' ');
        out.append(formatSpacing(line));
        if (role.role == Role::opener) stack.push_back(role.kind);
    });

    if (!ok || !stack.empty()) return {false, std::u16string(text)};
    return {true, std::move(out)};
}

}  // namespace kuv

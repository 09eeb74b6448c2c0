// The keyword table shared by every lexer, and the temporary extension the Ψευδογλώσσα parser
// makes for the length of one parse.
//
// Words are stored folded (toUpperCaseNormalizedGreek), so a keyword matches in any letter
// case, with or without accents and with either sigma: ΑΝ, Αν, άν; Τέλος_Επανάληψης. A word maps
// to the token class it makes.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lexer/token.h"

namespace kuv {

class KeywordTable {
public:
    KeywordTable() = default;
    KeywordTable(std::initializer_list<std::pair<std::u16string_view, TokenKind>> words);

    // Adds a word or replaces its class.
    void set(std::u16string_view word, TokenKind kind);
    // Removes a word; false when it was not there.
    bool erase(std::u16string_view word);
    // The class the word makes, if it is a keyword (the word in any spelling).
    std::optional<TokenKind> get(std::u16string_view word) const;
    bool has(std::u16string_view word) const { return get(word).has_value(); }
    // The same three for a word the caller has already folded (the lexer's hot path: no
    // allocation; the extension guard: it restores exactly the keys it saved).
    std::optional<TokenKind> getFolded(std::u16string_view folded) const;
    void setFolded(std::u16string folded, TokenKind kind);
    bool eraseFolded(std::u16string_view folded);

    size_t size() const { return words_.size(); }
    // No folded word in the table is longer than this (a bound: it never shrinks).
    size_t maxFoldedLength() const { return maxFoldedLength_; }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
    };
    std::unordered_map<std::u16string, TokenKind, Hash, std::equal_to<>> words_;
    size_t maxFoldedLength_ = 0;
};

// The process-wide table (`reservedKeywords`) holding the 45 ΓΛΩΣΣΑ keywords, plus whatever an
// active KeywordTableExtension has added. Single-threaded by design: parses run one at a time.
KeywordTable& reservedKeywords();

// Adds words to a table for as long as the guard lives, then puts the table back exactly as it
// was: added words are removed, replaced words get their previous class back. The destructor
// runs on a failed parse too, so an exception never leaves the extra words behind. Guards on
// the same table must end in the reverse order of their making (ordinary scoping does that).
//
//     KeywordTableExtension pseudoWords({{u"Αλγόριθμος", TokenKind::AlgorithmToken}, ...});
//     Lexer lexer(text, /*mathematicalSymbols=*/true);
//     ... parse ...
class KeywordTableExtension {
public:
    KeywordTableExtension(std::initializer_list<std::pair<std::u16string_view, TokenKind>> words,
                          KeywordTable& table = reservedKeywords());
    ~KeywordTableExtension();
    KeywordTableExtension(const KeywordTableExtension&) = delete;
    KeywordTableExtension& operator=(const KeywordTableExtension&) = delete;

private:
    void restore() noexcept;
    KeywordTable& table_;
    std::vector<std::pair<std::u16string, std::optional<TokenKind>>> saved_;  // folded word, before
};

// Name folding for the characters a name may hold, without allocation: writes the fold of `run`
// to `out` (same length) and returns true, or returns false when the run holds a combining mark
// (U+0301, U+0308), whose fold depends on its neighbours; callers then use
// toUpperCaseNormalizedGreek. Characters outside the name alphabet are copied unchanged, so the
// result is only meaningful for name runs.
bool foldNameFast(std::u16string_view run, char16_t* out);

}  // namespace kuv

/*
 * Implements the keyword table, the shared table of reserved words, the scoped extension guard and
 * allocation-free name folding. Each public lookup or change folds the word and then defers to its
 * folded counterpart, which works directly on the hash map. The extension guard records each key's
 * earlier state before it overwrites it, and puts those states back when it is destroyed or when
 * its constructor fails. The lexer uses foldNameFast together with getFolded so that it can match
 * keywords without building strings.
 */
#include "lexer/keywords.h"

#include <algorithm>

#include "core/folding.h"
#include "lexer/name_chars.h"

namespace kuv {

KeywordTable::KeywordTable(std::initializer_list<std::pair<std::u16string_view, TokenKind>> words) {
    for (const auto& [word, kind] : words) set(word, kind);
}

void KeywordTable::set(std::u16string_view word, TokenKind kind) { setFolded(toUpperCaseNormalizedGreek(word), kind); }

void KeywordTable::setFolded(std::u16string folded, TokenKind kind) {
    // The bound only grows and erasing never lowers it, so it stays an upper limit; the lexer
    // skips lookups for runs longer than it.
    maxFoldedLength_ = std::max(maxFoldedLength_, folded.size());
    // A key that is already present keeps its entry and only takes the new class, so adding a
    // duplicate leaves one entry holding the last class given.
    words_.insert_or_assign(std::move(folded), kind);
}

bool KeywordTable::erase(std::u16string_view word) { return eraseFolded(toUpperCaseNormalizedGreek(word)); }

bool KeywordTable::eraseFolded(std::u16string_view folded) {
    auto it = words_.find(folded);
    if (it == words_.end()) return false;
    words_.erase(it);
    return true;
}

std::optional<TokenKind> KeywordTable::get(std::u16string_view word) const {
    return getFolded(toUpperCaseNormalizedGreek(word));
}

std::optional<TokenKind> KeywordTable::getFolded(std::u16string_view folded) const {
    auto it = words_.find(folded);
    if (it == words_.end()) return std::nullopt;
    return it->second;
}

KeywordTable& reservedKeywords() {
    // Built on first use, so it never depends on the order in which globals are initialised.
    static KeywordTable table{
        {u"ΠΡΟΓΡΑΜΜΑ", TokenKind::ProgramToken},
        {u"ΜΕΤΑΒΛΗΤΕΣ", TokenKind::VariableToken},
        {u"ΑΡΧΗ", TokenKind::BeginToken},
        {u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", TokenKind::ProgramEndToken},
        {u"DIV", TokenKind::IntegerDivisionToken},
        {u"ΑΚΕΡΑΙΕΣ", TokenKind::IntegerToken},
        {u"ΠΡΑΓΜΑΤΙΚΕΣ", TokenKind::RealToken},
        {u"ΔΙΑΔΙΚΑΣΙΑ", TokenKind::ProcedureToken},
        {u"ΑΛΗΘΗΣ", TokenKind::TrueToken},
        {u"ΨΕΥΔΗΣ", TokenKind::FalseToken},
        {u"ΛΟΓΙΚΕΣ", TokenKind::BooleanToken},
        {u"ΑΝ", TokenKind::IfToken},
        {u"ΤΟΤΕ", TokenKind::ThenToken},
        {u"ΑΛΛΙΩΣ", TokenKind::ElseToken},
        {u"ΧΑΡΑΚΤΗΡΕΣ", TokenKind::StringToken},
        {u"ΚΑΙ", TokenKind::AndToken},
        {u"Η", TokenKind::OrToken},  // Greek capital eta
        {u"ΟΧΙ", TokenKind::NotToken},
        {u"ΓΙΑ", TokenKind::ForToken},
        {u"TO", TokenKind::ToToken},  // Latin
        {u"ΑΠΟ", TokenKind::FromToken},
        {u"ΜΕΧΡΙ", TokenKind::ToToken},
        {u"ΕΠΑΝΑΛΑΒΕ", TokenKind::FromToken},
        {u"ΟΣΟ", TokenKind::WhileToken},
        {u"ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ", TokenKind::RepeatToken},
        {u"ΜΕΧΡΙΣ_ΟΤΟΥ", TokenKind::UntilToken},
        {u"ΣΥΝΑΡΤΗΣΗ", TokenKind::FunctionToken},
        {u"ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ", TokenKind::LoopEndToken},
        {u"ΜΕ_ΒΗΜΑ", TokenKind::WithStepToken},
        {u"ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ", TokenKind::FunctionEndToken},
        {u"ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ", TokenKind::ProcedureEndToken},
        {u"ΚΑΛΕΣΕ", TokenKind::CallToken},
        {u"ΔΙΑΒΑΣΕ", TokenKind::ReadToken},
        {u"ΓΡΑΨΕ", TokenKind::WriteToken},
        {u"ΑΛΛΙΩΣ_ΑΝ", TokenKind::ElseIfToken},
        {u"ΤΕΛΟΣ_ΑΝ", TokenKind::EndIfToken},
        {u"ΑΚΕΡΑΙΑ", TokenKind::IntegerSingularToken},
        {u"ΠΡΑΓΜΑΤΙΚΗ", TokenKind::RealSingularToken},
        {u"ΛΟΓΙΚΗ", TokenKind::BooleanSingularToken},
        {u"ΧΑΡΑΚΤΗΡΑΣ", TokenKind::StringSingularToken},
        {u"ΕΠΙΛΕΞΕ", TokenKind::SelectToken},
        {u"ΠΕΡΙΠΤΩΣΗ", TokenKind::CaseToken},
        {u"ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ", TokenKind::SelectEndToken},
        {u"MOD", TokenKind::ModToken},  // Latin
        {u"ΣΤΑΘΕΡΕΣ", TokenKind::ConstantToken},
    };
    return table;
}

KeywordTableExtension::KeywordTableExtension(std::initializer_list<std::pair<std::u16string_view, TokenKind>> words,
                                             KeywordTable& table)
    : table_(table) {
    try {
        // Reserving first means emplace_back does not reallocate during the loop, and each word is
        // recorded before setFolded changes the table, so restore covers every change made so far.
        saved_.reserve(words.size());
        for (const auto& [word, kind] : words) {
            std::u16string folded = toUpperCaseNormalizedGreek(word);
            // A word listed twice (in two spellings) comes back to what it was before the first.
            const bool seen =
                std::any_of(saved_.begin(), saved_.end(), [&](const auto& s) { return s.first == folded; });
            // Only the first spelling records the earlier state. For {Αν, ΑΝ}, both fold to the
            // same key, so the guard saves IfToken once, and a later restore brings back IfToken
            // rather than the class set by the first spelling.
            if (!seen) saved_.emplace_back(folded, table_.getFolded(folded));
            table_.setFolded(std::move(folded), kind);
        }
    } catch (...) {
        restore();  // the destructor will not run for a half-made guard
        throw;
    }
}

KeywordTableExtension::~KeywordTableExtension() { restore(); }

void KeywordTableExtension::restore() noexcept {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        // A word that existed before gets its old class back; a word that was absent is erased.
        // maxFoldedLength_ keeps any growth the extension caused.
        if (it->second) {
            table_.setFolded(it->first, *it->second);
        } else {
            table_.eraseFolded(it->first);
        }
    }
    // Clearing makes any later call a no-op, so each saved state is applied only once.
    saved_.clear();
}

bool foldNameFast(std::u16string_view run, char16_t* out) {
    for (char16_t c : run) {
        // ASCII lowercase letters move down by 0x20 (for example 'a' 0x61 becomes 'A' 0x41).
        // Characters in the 0x0380–0x03FF block use the table entry when it is nonzero.
        if (c < 0x80) {
            *out++ = (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 0x20) : c;
        } else if (c >= 0x0380 && c < 0x0400 && namechars::kGreekFold[c - 0x0380] != 0) {
            *out++ = namechars::kGreekFold[c - 0x0380];
        } else if (c == namechars::kCombiningAcute || c == namechars::kCombiningDiaeresis) {
            // `out` may already hold part of the fold at this point, so the caller must discard
            // it.
            return false;
        } else {
            *out++ = c;
        }
    }
    return true;
}

}  // namespace kuv

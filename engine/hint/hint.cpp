/*
 * Works out one short Greek hint for an error, from the error and the source text it came from.
 * `scan` cuts the whole source into loose lexemes without any grammar. A `Hinter` built over them
 * first finds, in `locate`, the lexemes at and just after the error's start. `hint` then tries its
 * rules in a fixed order and returns the first text that is not empty. The other three public
 * functions serve code that raises errors with more to go on: a scope to search for near names,
 * the text typed for a read, or two array types. An empty text always means no hint.
 */
#include "hint/hint.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

#include "core/folding.h"
#include "core/text.h"
#include "lexer/keywords.h"
#include "lexer/name_chars.h"
#include "pseudo/pseudo_parser.h"
#include "symbol/symbol_scope.h"
#include "text/white_space.h"

namespace kuv {
namespace {

using K = TokenKind;

// ---- A tolerant scan of the source ----------------------------------------------------------
// The lexer stops at the first character it rejects; a hint needs the tokens around the error
// whatever they are, so this scan accepts everything and only tells words, numbers, strings,
// symbols and line ends apart.

enum class Piece : uint8_t { Word, Number, String, Symbol, LineEnd, Other, End };

// One lexeme of the loose scan: its kind, its half-open range [begin, end) in the source, and the
// zero-based line and column of its start. The column is counted in UTF-16 units from the start of
// its line.
struct Lexeme {
    Piece piece;
    size_t begin, end;  // UTF-16 offsets
    int line, column;
};

// ASCII digits only.
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One pass from left to right. Blanks make no lexeme. A `!` drops the rest of its line, but the
// line end itself still becomes a LineEnd lexeme, so line numbers stay right. A string runs to the
// matching quote or to the line end, whichever comes first, so an unclosed one never swallows
// later lines. The result always ends with one End lexeme at the text's length, so an index
// clamped to the last entry still finds something.
std::vector<Lexeme> scan(std::u16string_view s) {
    std::vector<Lexeme> out;
    int line = 0;
    size_t lineStart = 0;
    size_t i = 0;
    // The column is taken from the lexeme's start and the current `line`, so `add` must run before
    // a newline moves the line counters.
    auto add = [&](Piece p, size_t b, size_t e) { out.push_back({p, b, e, line, static_cast<int>(b - lineStart)}); };
    while (i < s.size()) {
        const char16_t c = s[i];
        if (c == u'\n') {
            add(Piece::LineEnd, i, i + 1);
            ++line;
            // The next line starts just after the newline; `lineStart` is the base of every later
            // column.
            lineStart = ++i;
        } else if (text_detail::isWhiteSpace(c)) {
            ++i;
        } else if (c == u'!') {
            while (i < s.size() && s[i] != u'\n') ++i;
        } else if (c == u'\'' || c == u'"') {
            size_t j = i + 1;
            while (j < s.size() && s[j] != c && s[j] != u'\n') ++j;
            // Only a matching quote is taken into the string; an unclosed string ends before the
            // newline or at the end of the text.
            if (j < s.size() && s[j] == c) ++j;
            add(Piece::String, i, j);
            i = j;
        } else if (isDigit(c)) {
            size_t j = i;
            while (j < s.size() && isDigit(s[j])) ++j;
            // A dot joins the number only when no second dot follows it. So `1..10` scans as `1`,
            // `..`, `10`, while `3.14` and `3.` are one number each.
            if (j < s.size() && s[j] == u'.' && !(j + 1 < s.size() && s[j + 1] == u'.')) {
                ++j;
                while (j < s.size() && isDigit(s[j])) ++j;
            }
            add(Piece::Number, i, j);
            i = j;
        } else if (namechars::isNameStart(c)) {
            size_t j = i;
            while (j < s.size() && namechars::isNamePart(s[j])) ++j;
            add(Piece::Word, i, j);
            i = j;
        } else {
            // The two-character operators are tried before the single ones, so `<-` is one symbol
            // rather than `<` and `-`. Near the end of the text `s.substr(i, 2)` is shorter and
            // then matches none of them.
            static constexpr std::u16string_view pairs[] = {u"<-", u"<>", u">=", u"<=", u".."};
            size_t len = 0;
            for (auto p : pairs)
                if (s.substr(i, 2) == p) len = 2;
            // The Unicode arrow and comparison signs are symbols in this scan too, so a rule can
            // still see the lexemes around them.
            if (!len && std::u16string_view(u"+-*/()[].,:=<>^←≠≤≥").find(c) != std::u16string_view::npos) len = 1;
            if (len) {
                add(Piece::Symbol, i, i + len);
            } else {
                // A high surrogate followed by another unit takes both units as one lexeme, so a
                // character outside the Basic Multilingual Plane is never cut in half. Any other
                // character is one unit of kind Other.
                len = (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size()) ? 2 : 1;
                add(Piece::Other, i, i + len);
            }
            i += len;
        }
    }
    // The End lexeme is zero units wide, sits at the text's length and carries the line number
    // reached at the end of the text.
    add(Piece::End, s.size(), s.size());
    return out;
}

// An index that was not found; `is` and the bounds checks treat it as out of range.
constexpr size_t kNone = static_cast<size_t>(-1);

std::u16string number(int n) { return u16(std::to_string(n)); }

// Wraps a text in the « » quotes that the hint sentences put around source text.
std::u16string quoted(std::u16string_view s) { return u"«" + std::u16string(s) + u"»"; }

// Edit distance with adjacent transpositions (ΑΘΡΟΙΣΜΑ / ΑΘΡΟΙΜΣΑ is one slip).
size_t distance(std::u16string_view a, std::u16string_view b) {
    // An edit distance that also allows one swap of neighbours: d[i][j] is the distance between
    // the first i units of `a` and the first j of `b`, counting insertions, deletions, changes and
    // swaps of two adjacent units. For ΑΒ against ΒΑ the plain edits give 2, while the swap step
    // gives d[0][0] + 1 = 1.
    const size_t n = a.size(), m = b.size();
    // Lengths more than two apart are at least three edits apart, so 3 is returned at once;
    // callers only use distances up to 2.
    if (n > m + 2 || m > n + 2) return 3;
    std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
    for (size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // The swap step: the last two units of each prefix are the same pair in reverse order,
            // so together they cost one edit from the prefixes two units shorter.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

// Holds the error, the source and its lexemes, plus the indexes that `locate` derives once. Every
// rule reads these and returns a hint or an empty text. The error and the source are referred to,
// not copied, so both must outlive the object.
class Hinter {
public:
    // Members are set in their declared order, so `pieces_` has been scanned by the time the body
    // runs `locate`, which needs it.
    Hinter(const KUVError& error, std::u16string_view source)
        : e_(error), src_(source), pieces_(scan(source)) {
        locate();
    }

    std::u16string hint() {
        // Latin letters explain a name that is not declared better than a near name does; the
        // hint raised with the error comes next, before the guesses from the text around it.
        for (auto rule : {&Hinter::rejectedCharacter, &Hinter::latinLetters}) {
            // Rules are called through member pointers. The first non-empty text wins, so a rule
            // earlier in a list hides every later one.
            std::u16string h = (this->*rule)();
            if (!h.empty()) return h;
        }
        if (!e_.hint.empty()) return e_.hint;
        for (auto rule : {&Hinter::blankForUnderscore, &Hinter::decimalComma, &Hinter::openBlock, &Hinter::twoStatements,
                          &Hinter::englishTokens}) {
            // Each rule checks its own evidence and returns empty when that evidence is missing.
            // The order here only decides between rules that would both give a hint.
            std::u16string h = (this->*rule)();
            if (!h.empty()) return h;
        }
        return {};
    }

private:
    // ---- Where the error points ----

    void locate() {
        // Finds `at_`, the lexeme whose columns cover the error's start, and `after_`, the first
        // lexeme past that column, by scanning the error's line from the left. A lexeme counts as
        // at least one unit wide, so the zero-width End can hold the error. When the column lies
        // in a blank, `after_` is the next lexeme on the line. When the line has nothing past the
        // column, `after_` is the first lexeme of a later line.
        line_ = e_.start.linePosition;
        column_ = e_.start.characterPosition;
        // A negative line means the error has no position. The indexes then stay kNone, and the
        // rules that use them return early on the same test.
        if (line_ < 0) return;
        for (size_t i = 0; i < pieces_.size(); ++i) {
            const Lexeme& p = pieces_[i];
            if (p.line < line_) continue;
            if (p.line > line_) {
                if (after_ == kNone) after_ = i;
                break;
            }
            const int len = static_cast<int>(std::max<size_t>(p.end - p.begin, 1));
            if (p.column <= column_ && column_ < p.column + len) {
                at_ = i;
                after_ = i + 1;
                break;
            }
            if (p.column > column_) {
                after_ = i;
                break;
            }
        }
        // If no lexeme was found at or past the column, `after_` is still kNone here and is
        // clamped to the last entry, the End lexeme.
        after_ = std::min(after_, pieces_.size() - 1);
        // A token that starts where the error starts is the token the error is about; an error at
        // the last character of a token (a missing line end, ΤΟΤΕ, ΜΕΧΡΙ …) is about the next one.
        culprit_ = (at_ != kNone && pieces_[at_].column == column_ && pieces_[at_].piece != Piece::LineEnd) ? at_ : after_;
        closing_ = pastLineEnds(culprit_);
        // A one-character token at the error may be the previous token of an error placed at its
        // last character: the token after it is then the one the error is about.
        if (culprit_ == at_ && pieces_[at_].end - pieces_[at_].begin == 1) following_ = pastLineEnds(after_);
    }

    // Steps over any run of line ends from `i` and clamps the result to the End lexeme. End is
    // never a LineEnd, so the loop stops on it at the latest.
    size_t pastLineEnds(size_t i) const {
        while (i < pieces_.size() && pieces_[i].piece == Piece::LineEnd) ++i;
        return std::min(i, pieces_.size() - 1);
    }

    // The source text of lexeme `i`, as a view into `src_`; `i` must be a valid index.
    std::u16string_view text(size_t i) const { return src_.substr(pieces_[i].begin, pieces_[i].end - pieces_[i].begin); }
    // An index out of range, kNone included, is simply not of kind `p`, so rules may look one
    // lexeme past either end without their own checks.
    bool is(size_t i, Piece p) const { return i < pieces_.size() && pieces_[i].piece == p; }
    bool isSymbol(size_t i, std::u16string_view s) const { return is(i, Piece::Symbol) && text(i) == s; }
    // Only a Word lexeme can be a keyword; its spelling is looked up in `reservedKeywords()` as
    // written.
    std::optional<TokenKind> keyword(size_t i) const {
        if (!is(i, Piece::Word)) return std::nullopt;
        return reservedKeywords().get(text(i));
    }
    // Matches through `isKindOf`, not by plain equality of kinds.
    bool isKeyword(size_t i, TokenKind k) const {
        auto kind = keyword(i);
        return kind && isKindOf(*kind, k);
    }
    bool onErrorLine(size_t i) const { return i < pieces_.size() && pieces_[i].line == line_; }
    // Tests the raw message text as the raising stage wrote it.
    bool messageStarts(std::u16string_view prefix) const { return std::u16string_view(e_.message).starts_with(prefix); }

    // ---- The rules, most specific first ----

    // A character the lexer rejects that has a usual spelling in the language.
    std::u16string rejectedCharacter() {
        // Only messages shaped like the rejected-character message qualify. The character looked
        // at is the single UTF-16 unit right after the opening quote.
        constexpr std::u16string_view prefix = u"Μη δεκτός χαρακτήρας '";
        // The length test keeps the index of that unit inside the message.
        if (!messageStarts(prefix) || e_.message.size() <= prefix.size()) return {};
        // Each character gets its own advice. The six typographic quotes share one text, and any
        // other character gives nothing.
        switch (e_.message[prefix.size()]) {
            case u'←': return u"Στη ΓΛΩΣΣΑ η εκχώρηση γράφεται «<-».";
            case u'≠': return u"Στη ΓΛΩΣΣΑ το «διάφορο» γράφεται «<>».";
            case u'≤': return u"Στη ΓΛΩΣΣΑ το «μικρότερο ή ίσο» γράφεται «<=».";
            case u'≥': return u"Στη ΓΛΩΣΣΑ το «μεγαλύτερο ή ίσο» γράφεται «>=».";
            case u'−': return u"Η αφαίρεση γράφεται με το «-» του πληκτρολογίου.";
            case u'×': return u"Ο πολλαπλασιασμός γράφεται «*».";
            case u'÷': return u"Η διαίρεση γράφεται «/».";
            case u';': return u"Το «;» δεν χρειάζεται: κάθε εντολή γράφεται στη δική της γραμμή.";
            case u'‘':
            case u'’':
            case u'“':
            case u'”':
            case u'«':
            case u'»': return u"Οι σταθερές χαρακτήρων γράφονται μέσα σε ' ή \", όχι σε τυπογραφικά εισαγωγικά.";
            default: return {};
        }
    }

    // Latin letters in a word that would otherwise be a keyword or a name of the program
    // (TOTE, B beside Β, MO beside ΜΟ), or that mixes Latin and Greek letters.
    std::u16string latinLetters() {
        // Tries the culprit first, then the lexeme under the error, then every word of the error's
        // line from the left. Repeats among these cost only time, since the first word that earns
        // a hint returns it.
        if (line_ < 0) return {};
        std::vector<size_t> candidates{culprit_};
        if (at_ != kNone) candidates.push_back(at_);
        for (size_t i = 0; i < pieces_.size(); ++i)
            if (pieces_[i].line == line_ && pieces_[i].piece == Piece::Word) candidates.push_back(i);
        for (size_t i : candidates) {
            // The culprit may be a line end, a symbol or End; only words are tested.
            if (!is(i, Piece::Word)) continue;
            std::u16string h = latinHintFor(text(i));
            if (!h.empty()) return h;
        }
        return {};
    }

    // Greek letters that look like these Latin ones, and the Greek letter each Latin key makes
    // on the Greek keyboard layout (a student who forgot to switch layouts types TOTE or GRACE).
    static char16_t lookAlike(char16_t c) {
        // Position k of `latin` maps to position k of `greek`, so the two texts must keep the same
        // length and order. A character not found in `latin` gives 0, which `convert` reads as
        // "keep the character".
        static constexpr std::u16string_view latin = u"ABEZHIKMNOPTXYaovxkipu";
        static constexpr std::u16string_view greek = u"ΑΒΕΖΗΙΚΜΝΟΡΤΧΥαονχκιρυ";
        const size_t k = latin.find(c);
        return k == std::u16string_view::npos ? 0 : greek[k];
    }
    static char16_t layoutLetter(char16_t c) {
        // Same scheme as `lookAlike`, over a longer pair of texts: each Latin key maps to the
        // Greek letter at the same position.
        static constexpr std::u16string_view latin = u"ABGDEZHUIKLMNJOPRSTYFXCVabgdezhuiklmnjoprstyfxcvw";
        static constexpr std::u16string_view greek = u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψως";
        const size_t k = latin.find(c);
        return k == std::u16string_view::npos ? 0 : greek[k];
    }

    // Collects the word's distinct Latin letters in the order they first appear, and notes whether
    // any Greek letter (U+0370 to U+03FF) is present. A hint is given in two cases. One is a word
    // that mixes scripts and whose Latin letters all have Greek look-alikes. The other is when
    // replacing the Latin letters with look-alikes, or with layout letters, gives a keyword or a
    // Greek-only name of the program. For TOTE the letter list comes out as «T», «O», «E»: the
    // second T is not listed again.
    std::u16string latinHintFor(std::u16string_view word) {
        std::u16string latin;
        bool greek = false;
        for (char16_t c : word) {
            if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) {
                if (latin.find(c) == std::u16string::npos) latin.push_back(c);
            } else if (c >= 0x0370 && c < 0x0400) {
                greek = true;
            }
        }
        // Without a Latin letter the word cannot contain the slip this rule looks for.
        if (latin.empty()) return {};
        const std::u16string folded = toUpperCaseNormalizedGreek(word);
        // These three folded spellings never get a hint, whatever the other tests would find.
        if (folded == u"DIV" || folded == u"MOD" || folded == u"TO") return {};
        // A converted word counts when its fold is a keyword or one of the program's Greek-only
        // names.
        auto known = [&](const std::u16string& w) {
            const std::u16string f = toUpperCaseNormalizedGreek(w);
            return reservedKeywords().getFolded(f).has_value() || greekNames().count(f) > 0;
        };
        auto convert = [&](char16_t (*map)(char16_t)) {
            std::u16string out(word);
            for (char16_t& c : out)
                if (char16_t g = map(c)) c = g;
            return out;
        };
        const bool lookAlikeOnly = std::all_of(latin.begin(), latin.end(), [](char16_t c) { return lookAlike(c) != 0; });
        // A mixed word made only of look-alikes is enough by itself; any other word needs a known
        // word after one of the two conversions.
        if (!(greek && lookAlikeOnly) && !known(convert(lookAlike)) && !known(convert(layoutLetter))) return {};
        std::u16string letters;
        for (char16_t c : latin) letters += (letters.empty() ? u"" : u", ") + quoted(std::u16string(1, c));
        // One Latin letter takes the singular sentence; two or more take the plural one.
        if (latin.size() == 1)
            return u"Στο " + quoted(word) + u" το " + letters + u" είναι λατινικό γράμμα, όχι ελληνικό.";
        return u"Στο " + quoted(word) + u" τα " + letters + u" είναι λατινικά γράμματα, όχι ελληνικά.";
    }

    // The folds of the names the program writes in Greek letters only: what a Latin look-alike
    // was probably meant to be.
    const std::unordered_set<std::u16string>& greekNames() {
        // Built on first use and kept for the Hinter's life. A word is left out when it has any
        // ASCII character other than a digit or an underscore. Keywords spelt in Greek letters
        // land in the set as well, which does no harm since `known` accepts keywords anyway.
        if (!greekNames_) {
            greekNames_.emplace();
            for (size_t i = 0; i < pieces_.size(); ++i) {
                if (!is(i, Piece::Word)) continue;
                std::u16string_view w = text(i);
                if (std::any_of(w.begin(), w.end(), [](char16_t c) { return c < 0x80 && c != u'_' && !isDigit(c); }))
                    continue;
                greekNames_->insert(toUpperCaseNormalizedGreek(w));
            }
        }
        return *greekNames_;
    }

    // ΤΕΛΟΣ ΑΝ, ΜΕΧΡΙΣ ΟΤΟΥ, ΜΕ ΒΗΜΑ …: two words on one line, apart by blanks only, that make a
    // keyword when joined with an underscore.
    std::u16string blankForUnderscore() {
        // Pairs each of four anchors with the word before it and with the word after it. Both must
        // be words on one line, separated by a non-empty run of spaces and tabs only. The two
        // texts joined by an underscore must then be a keyword. Example: `ΤΕΛΟΣ ΑΝ` with the error
        // at ΑΝ pairs ΤΕΛΟΣ and ΑΝ through `at_` and joins them into ΤΕΛΟΣ_ΑΝ.
        if (line_ < 0) return {};
        for (size_t i : {at_, culprit_, closing_, following_}) {
            if (i == kNone) continue;
            for (size_t first : {i - 1, i}) {
                // At index 0 there is no word before; `i - 1` would wrap to the largest size_t.
                if (i == 0 && first == i - 1) continue;
                const size_t second = first + 1;
                if (!is(first, Piece::Word) || !is(second, Piece::Word)) continue;
                // Words on different lines belong to two lines, so they cannot be one keyword
                // split by a blank.
                if (pieces_[first].line != pieces_[second].line) continue;
                std::u16string_view gap = src_.substr(pieces_[first].end, pieces_[second].begin - pieces_[first].end);
                if (gap.empty() || !std::all_of(gap.begin(), gap.end(), [](char16_t c) { return c == u' ' || c == u'\t'; }))
                    continue;
                const std::u16string joined = std::u16string(text(first)) + u"_" + std::u16string(text(second));
                if (reservedKeywords().has(joined))
                    return u"Γράψε " + quoted(joined) + u", με κάτω παύλα στη θέση του κενού.";
            }
        }
        return {};
    }

    // 0,5 for 0.5: a number, a comma and a number, outside the brackets of an array element,
    // where the error points (or in the call whose argument count is wrong).
    std::u16string decimalComma() {
        // Walks the error's line counting square brackets, so a pair inside an index list such as
        // `Α[1,2]` is left alone. A match is Number, comma, Number, where the comma touches the
        // first number, at most one space follows it, and the first number has no dot. It is
        // reported when the error's column lies from the first number's start to the second's end,
        // or, for a message about a call's argument count or parameters, anywhere before the pair.
        // Example: in `x <- 0, 5` the 0 is at column 5 and the 5 at column 8, so the span is 5 to
        // 9; an error at column 6 gets «0.5».
        if (line_ < 0) return {};
        // These messages concern a call's arguments or parameters and can point left of the
        // numbers, hence the wider column test below.
        const bool callMessage = e_.message.find(u"συνάρτησης αλλά έλαβα") != std::u16string::npos ||
                                 e_.message.find(u"διαδικασίας αλλά έλαβα") != std::u16string::npos ||
                                 messageStarts(u"Περίμενα την παράμε");
        int brackets = 0;
        // `i + 2` must stay in range for the three-lexeme window. End is never a Number, so the
        // last real pair on the line is still reached.
        for (size_t i = 0; i + 2 < pieces_.size(); ++i) {
            if (pieces_[i].line < line_) continue;
            if (pieces_[i].line > line_) break;
            if (isSymbol(i, u"[")) ++brackets;
            if (isSymbol(i, u"]")) --brackets;
            if (brackets > 0 || !is(i, Piece::Number) || !isSymbol(i + 1, u",") || !is(i + 2, Piece::Number)) continue;
            // The page's formatter puts a blank after every comma: «0,5» reaches the run as «0, 5».
            std::u16string_view gap = src_.substr(pieces_[i + 1].end, pieces_[i + 2].begin - pieces_[i + 1].end);
            if (pieces_[i + 1].begin != pieces_[i].end || gap.size() > 1 || (gap.size() == 1 && gap[0] != u' ')) continue;
            // A first number that already has a dot makes this a list of two numbers, not a
            // decimal written with a comma.
            if (text(i).find(u'.') != std::u16string_view::npos) continue;
            const int from = pieces_[i].column;
            const int to = pieces_[i + 2].column + static_cast<int>(pieces_[i + 2].end - pieces_[i + 2].begin);
            if ((column_ >= from && column_ <= to) || (callMessage && column_ < from)) {
                const std::u16string dotted = std::u16string(text(i)) + u"." + std::u16string(text(i + 2));
                return u"Ο δεκαδικός αριθμός γράφεται με τελεία, όχι με κόμμα: " + quoted(dotted) + u".";
            }
        }
        return {};
    }

    // A closing keyword (or the end of the text) met while an inner block is still open: the
    // parser reports it where it meets it; the hint names the line of the block left open.
    std::u16string openBlock() {
        // Only messages that begin with Περίμενα qualify. The lexeme after the error is tried
        // first, then `following_`.
        if (line_ < 0 || !messageStarts(u"Περίμενα")) return {};
        std::u16string h = openBlockAt(closing_);
        if (h.empty() && following_ != kNone) h = openBlockAt(following_);
        return h;
    }

    // Replays the keywords before `found` with a stack of open blocks. An If, loop or select
    // keyword pushes. Its own closer pops only when it closes the top. A subprogram header empties
    // the stack. The hint names the innermost block still open, unless `found` is that block's
    // closer or sits on the line where the block opened. `found` must be End or a keyword whose
    // parent kind closes, continues or starts a block.
    std::u16string openBlockAt(size_t found) {
        const bool end = is(found, Piece::End);
        const std::optional<TokenKind> foundKind = keyword(found);
        if (!end) {
            if (!foundKind) return {};
            // `parentKind` groups a keyword with the ones it belongs to; a kind outside this list
            // cannot reveal an open block.
            switch (parentKind(*foundKind)) {
                case K::EndIfToken: case K::LoopEndToken: case K::UntilToken: case K::SelectEndToken:
                case K::ProgramEndToken: case K::ProcedureEndToken: case K::FunctionEndToken: case K::ElseToken:
                case K::ElseIfToken: case K::CaseToken: case K::ProcedureToken: case K::FunctionToken:
                    break;
                default: return {};
            }
        }
        struct Open {
            K kind;
            size_t piece;
        };
        std::vector<Open> open;
        for (size_t i = 0; i < found; ++i) {
            const std::optional<TokenKind> k = keyword(i);
            if (!k) continue;
            switch (*k) {
                case K::IfToken: {
                    // The one-line Αν of Ψευδογλώσσα has a statement after its ΤΟΤΕ.
                    size_t j = i + 1;
                    while (j < found && !is(j, Piece::LineEnd) && !isKeyword(j, K::ThenToken)) ++j;
                    // The search for ΤΟΤΕ stops at the line end or at `found`. A ΤΟΤΕ followed by
                    // more on its own line marks a one-line Αν, which opens nothing.
                    if (j < found && isKeyword(j, K::ThenToken) && !is(j + 1, Piece::LineEnd)) break;
                    // An If right after an Else on the same line continues the open block instead
                    // of opening another.
                    if (i > 0 && isKeyword(i - 1, K::ElseToken) && pieces_[i - 1].line == pieces_[i].line) break;
                    open.push_back({*k, i});
                    break;
                }
                case K::ForToken: case K::WhileToken: case K::RepeatToken: case K::SelectToken:
                    open.push_back({*k, i});
                    break;
                case K::EndIfToken: case K::LoopEndToken: case K::UntilToken: case K::SelectEndToken:
                    // A closer that does not match the top leaves the stack as it is, so it cannot
                    // close a block of another kind.
                    if (!open.empty() && closerOf(open.back().kind) == *k) open.pop_back();
                    break;
                case K::ProcedureToken: case K::FunctionToken:
                    // Blocks left open before a subprogram header are not reported from inside
                    // that subprogram.
                    open.clear();
                    break;
                default: break;
            }
        }
        if (open.empty()) return {};
        const Open& top = open.back();
        const K closer = closerOf(top.kind);
        // Meeting the right closer means the block is being closed, not left open.
        if (foundKind && *foundKind == closer) return {};
        if (pieces_[top.piece].line == pieces_[found].line) return {};
        // Lines are zero-based inside and one-based in the sentence.
        return u"Η δομή " + std::u16string(text(top.piece)) + u" της γραμμής " + number(pieces_[top.piece].line + 1) +
               u" δεν έχει κλείσει με " + std::u16string(closerWord(closer)) + u".";
    }

    // For and While both fall to the default, the loop closer.
    static K closerOf(K opener) {
        switch (opener) {
            case K::IfToken: return K::EndIfToken;
            case K::RepeatToken: return K::UntilToken;
            case K::SelectToken: return K::SelectEndToken;
            default: return K::LoopEndToken;
        }
    }
    // The spelling of each closer in the hint sentence, with the loop closer as the default.
    static std::u16string_view closerWord(K closer) {
        switch (closer) {
            case K::EndIfToken: return u"ΤΕΛΟΣ_ΑΝ";
            case K::UntilToken: return u"ΜΕΧΡΙΣ_ΟΤΟΥ";
            case K::SelectEndToken: return u"ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ";
            default: return u"ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ";
        }
    }

    // A statement that begins after something else on its line.
    std::u16string twoStatements() {
        // The culprit must follow another lexeme on its own line. It begins a statement when it is
        // a statement keyword, or a plain word followed by an arrow or `[`, as in an assignment.
        // Example: in `x <- 1 y <- 2` with the error at y, y is followed by `<-`. The lexeme
        // before it, 1, is a number, neither a symbol nor a keyword, so the hint is given.
        if (line_ < 0) return {};
        const size_t i = culprit_;
        if (i == 0 || i >= pieces_.size()) return {};
        if (pieces_[i - 1].line != pieces_[i].line || is(i - 1, Piece::LineEnd)) return {};
        bool begins = false;
        if (auto k = keyword(i)) {
            switch (*k) {
                case K::ReadToken: case K::WriteToken: case K::CallToken: case K::IfToken: case K::ForToken:
                case K::WhileToken: case K::RepeatToken: case K::SelectToken: case K::SwapToken:
                    begins = true;
                    break;
                default: break;
            }
        } else if (is(i, Piece::Word)) {
            begins = isSymbol(i + 1, u"<-") || isSymbol(i + 1, u"←") || isSymbol(i + 1, u"[");
        }
        if (!begins) return {};
        // After an operator, a comma or an opening bracket the word would be an operand.
        const size_t before = i - 1;
        // A closing bracket or parenthesis ends an operand, so a new statement may follow it; any
        // other symbol asks for an operand after it.
        if (is(before, Piece::Symbol) && !isSymbol(before, u")") && !isSymbol(before, u"]")) return {};
        // Operators and words that take an expression after them make the culprit part of that
        // expression.
        if (auto k = keyword(before)) {
            switch (*k) {
                case K::AndToken: case K::OrToken: case K::NotToken: case K::IntegerDivisionToken: case K::ModToken:
                case K::CallToken: case K::ReadToken: case K::WriteToken: case K::ForToken: case K::WhileToken:
                case K::IfToken: case K::ElseIfToken: case K::FromToken: case K::ToToken: case K::WithStepToken:
                case K::UntilToken: case K::SelectToken: case K::CaseToken:
                    return {};
                default: break;
            }
        }
        return u"Κάθε εντολή γράφεται στη δική της γραμμή.";
    }

    // The parser's "Expected {found} to be {expected}" in Greek, with the symbols themselves.
    std::u16string englishTokens() {
        // Reads messages of the exact form Expected <found> to be <expected>, split at the first `
        // to be `. The expected kind must be one that `describe` knows. For the found side, the
        // line end and the text end get fixed phrases, and a lexeme starting right at the error is
        // quoted from the source. Any other kind goes through `describe`. Example: Expected
        // IdToken to be AssignToken, with x at the error, becomes Περίμενα "<-" αλλά βρήκα "x".
        constexpr std::u16string_view head = u"Expected ", middle = u" to be ";
        const std::u16string_view m = e_.message;
        if (!m.starts_with(head)) return {};
        const size_t split = m.find(middle);
        if (split == std::u16string_view::npos) return {};
        const std::u16string_view found = m.substr(head.size(), split - head.size());
        const std::u16string_view expected = m.substr(split + middle.size());
        const std::u16string want = describe(expected, true);
        if (want.empty()) return {};
        std::u16string got;
        if (found == u"NewLineToken") {
            got = u"το τέλος της γραμμής";
        } else if (found == u"EofToken") {
            got = u"το τέλος του προγράμματος";
        } else if (at_ != kNone && pieces_[at_].column == column_ && !is(at_, Piece::LineEnd) && !is(at_, Piece::End)) {
            got = u"\"" + std::u16string(text(at_)) + u"\"";
        } else {
            got = describe(found, false);
        }
        // A found kind that `describe` does not know drops the whole hint.
        if (got.empty()) return {};
        return u"Περίμενα " + want + u" αλλά βρήκα " + got;
    }

    // Maps token-kind names to Greek phrases. Symbols come out quoted and a few kinds as words.
    // `expected` picks the form used on the Περίμενα side over the one used on the βρήκα side.
    // Unknown names give an empty text.
    static std::u16string describe(std::u16string_view kind, bool expected) {
        static constexpr std::pair<std::u16string_view, std::u16string_view> symbols[] = {
            {u"AssignToken", u"<-"}, {u"PlusToken", u"+"}, {u"MinusToken", u"-"}, {u"MultiplicationToken", u"*"},
            {u"RealDivisionToken", u"/"}, {u"OpeningParenthesisToken", u"("}, {u"ClosingParenthesisToken", u")"},
            {u"DoubleDotToken", u".."}, {u"DotToken", u"."}, {u"ColonToken", u":"}, {u"CommaToken", u","},
            {u"EqualsToken", u"="}, {u"NotEqualsToken", u"<>"}, {u"GreaterEqualsToken", u">="},
            {u"LessEqualsToken", u"<="}, {u"GreaterThanToken", u">"}, {u"LessThanToken", u"<"},
            {u"OpeningBracketToken", u"["}, {u"ClosingBracketToken", u"]"}, {u"ExponentiationToken", u"^"}};
        for (const auto& [name, symbol] : symbols)
            if (kind == name) return u"\"" + std::u16string(symbol) + u"\"";
        if (kind == u"IdToken") return u"όνομα";
        if (kind == u"IntegerConstToken") return u"ακέραιο αριθμό";
        if (kind == u"RealConstToken") return u"πραγματικό αριθμό";
        if (kind == u"StringConstantToken") return u"σταθερά χαρακτήρων";
        if (kind == u"NewLineToken") return expected ? u"τέλος γραμμής" : u"το τέλος της γραμμής";
        if (kind == u"EofToken") return expected ? u"τέλος του προγράμματος" : u"το τέλος του προγράμματος";
        if (kind == u"ThenToken") return u"ΤΟΤΕ";
        return {};
    }

    // Referred to, not owned.
    const KUVError& e_;
    std::u16string_view src_;
    // The loose scan of the whole source, made once in the constructor.
    std::vector<Lexeme> pieces_;
    int line_ = -1, column_ = -1;
    size_t at_ = kNone;       // the token holding the error's start
    size_t after_ = kNone;    // the first token after it
    size_t culprit_ = kNone;  // the token the error is about
    size_t closing_ = kNone;  // the culprit, past line ends
    size_t following_ = kNone;  // past line ends after a one-character token at the error
    // Empty until `greekNames` first runs.
    std::optional<std::unordered_set<std::u16string>> greekNames_;
};

// Prints each dimension's length as a whole number, or ? when it is negative, fractional, or 1e15
// or more; the cap keeps the cast to long long exact. Example: lengths 3 and -1 print as [3, ?].
std::u16string sizes(const KUVType* t) {
    std::u16string out = u"[";
    for (size_t i = 0; i < t->dimensionLength.size(); ++i) {
        const double d = t->dimensionLength[i];
        out += (i ? u", " : u"") + (d >= 0 && d == std::floor(d) && d < 1e15 ? u16(std::to_string(static_cast<long long>(d))) : u"?");
    }
    return out + u"]";
}

}  // namespace

// An error without a line has nothing in the text to read, so only its raised hint can be given.
std::u16string hintFor(const KUVError& error, std::u16string_view source, LanguageMode mode) {
    if (error.start.linePosition < 0) return error.hint;
    if (mode == LanguageMode::pseudo) {
        // The Ψευδογλώσσα words are keywords only during its parse; the hint reads its tokens too.
        KeywordTableExtension words = pseudoKeywords();
        // `words` stays in scope until the Hinter has run; the two branches differ in nothing
        // else.
        return Hinter(error, source).hint();
    }
    return Hinter(error, source).hint();
}

// Searches the scope and then each parent, comparing the folded name with every key of a symbol of
// the asked kind. The nearest key within the limit wins. Ties keep the first one met, so at equal
// distance an inner scope beats an outer one. The limit is one edit for names of one or two units
// and two edits for longer ones. Distance 0 is the name itself and is skipped. Example: ΣΥΜ
// against a key ΣΥΝ is one change apart, within the limit of 2.
std::u16string nearNameHint(std::u16string_view name, const SymbolScope& scope, SymbolKind kind) {
    const std::u16string folded = toUpperCaseNormalizedGreek(name);
    const size_t limit = folded.size() <= 2 ? 1 : 2;
    size_t best = limit + 1;
    std::u16string suggestion;
    for (const SymbolScope* s = &scope; s; s = s->parent) {
        for (const auto& [key, symbol] : s->scope) {
            if (!symbol || symbol->symbolKind != kind) continue;
            if (folded.size() == 1 && key.size() == 1) continue;  // every letter is one away from another
            const size_t d = distance(folded, key);
            if (d > 0 && d < best) {
                best = d;
                // The declared spelling is suggested, not the folded key.
                suggestion = symbol->name;
            }
        }
    }
    if (suggestion.empty()) return {};
    return u"Μήπως εννοείς " + quoted(suggestion) + u";";
}

// Always names the asking line, shown one-based. After trimming and one optional sign, every unit
// must be a digit or the first comma, otherwise the sentence stops at the line. The decimal-point
// advice is added only when exactly one comma has digits on both sides. Example: `-3,25` has one
// digit before the comma and two after, and the advice shows «-3.25».
std::u16string readValueHint(int readLine, std::u16string_view typed, bool dataList) {
    std::u16string h = (dataList ? u"Την τιμή τη ζήτησαν τα Δεδομένα της γραμμής " : u"Την τιμή τη ζήτησε η ΔΙΑΒΑΣΕ της γραμμής ") +
                       number(readLine + 1);
    const std::u16string_view t = text_detail::trimWhiteSpace(typed);
    const size_t comma = t.find(u',');
    size_t digitsBefore = 0, digitsAfter = 0;
    for (size_t i = (!t.empty() && (t[0] == u'-' || t[0] == u'+')) ? 1 : 0; i < t.size(); ++i) {
        // Only the first comma is skipped here; any later comma fails the digit test.
        if (i == comma) continue;
        if (!isDigit(t[i])) return h + u".";
        (comma == std::u16string_view::npos || i < comma ? digitsBefore : digitsAfter) += 1;
    }
    if (comma != std::u16string_view::npos && t.find(u',', comma + 1) == std::u16string_view::npos && digitsBefore &&
        digitsAfter) {
        std::u16string dotted(t);
        dotted[comma] = u'.';
        h += u"· ο δεκαδικός αριθμός γράφεται με τελεία, όχι με κόμμα: " + quoted(dotted);
    }
    return h + u".";
}

std::u16string arraySizesHint(const KUVType* parameter, const KUVType* argument) {
    // Empty when either type is missing or not an array, when the element types differ, or when
    // the lengths are equal, so the hint only ever speaks of sizes.
    if (!parameter || !argument || !parameter->isArrayType() || !argument->isArrayType()) return {};
    if (parameter->componentType != argument->componentType) return {};
    if (parameter->dimensionLength == argument->dimensionLength) return {};
    return u"Ο πίνακας που δίνεται έχει μέγεθος " + sizes(argument) + u", ενώ η παράμετρος είναι πίνακας " +
           sizes(parameter) + u".";
}

}  // namespace kuv

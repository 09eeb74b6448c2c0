// Greek name folding: keywords and identifiers are insensitive to letter case, to final versus
// medial sigma and to tonos and dialytika.
#pragma once

#include <string>
#include <string_view>

namespace kuv {

// Unicode default full upper-case mapping (no language tailoring), then the Greek accent
// replacements (Ά→Α … Ώ→Ω, Ϊ and Ι+U+0308+U+0301 → Ι, Ϋ and Υ+U+0308+U+0301 → Υ). Nothing else
// is removed: a stray combining mark stays.
std::u16string toUpperCaseNormalizedGreek(std::u16string_view text);

// The Unicode default full upper-case mapping alone.
std::u16string toUpperCaseFull(std::u16string_view text);

// Full canonical decomposition (NFD without reordering of combining marks, which the callers
// do not need: they drop U+0300–U+036F afterwards).
std::u16string canonicalDecomposition(std::u16string_view text);

// The composed form (NFC) of the text: text pasted or saved by some systems arrives decomposed
// (a letter followed by a combining accent), which looks the same but names and keywords would
// not match. Text that is already composed comes back unchanged, after one quick scan.
std::u16string composedForm(std::u16string_view text);

}  // namespace kuv

// The code formatter: re-indents a program from the block keywords of each line and tidies the
// blanks inside lines. It never touches quoted literals or comment texts, never joins, splits or
// reorders lines, and changes nothing at all when the block keywords are not properly nested.
// Pure functions, no I/O; the page calls them through the WebAssembly build.
#pragma once

#include <string>
#include <string_view>

#include "text/language_mode.h"

namespace kuv {

struct FormatResult {
    bool ok = false;     // false: nesting inconsistent (or the result would be absurdly large)
    std::u16string text; // the formatted program with LF line ends, or the input unchanged
};

// Re-indents `text` (two spaces per level) by the rules of `mode` and tidies each line with
// formatSpacing. The result keeps the number of lines, so breakpoint line numbers stay valid.
// Failure is silent: ok is false and text is the input exactly as given. Linear in the length.
FormatResult formatIndent(std::u16string_view text, LanguageMode mode);

// Tidies the blanks of one line: runs of spaces, tabs and no-break spaces become one space, and
// are dropped at the start, at the end and before "," "[" "(" "]"; a comma is followed by one
// space (none before the end, "!", "]" or ")"); literals and the comment's inner text are kept,
// the comment's trailing blanks removed and one space put before it.
std::u16string formatSpacing(std::u16string_view line);

// The formatter's key folding: canonical decomposition, the combining marks U+0300–U+036F
// removed, then the full upper-case mapping («Τέλος_αν» → «ΤΕΛΟΣ_ΑΝ»).
std::u16string foldFormatterKey(std::u16string_view text);

}  // namespace kuv

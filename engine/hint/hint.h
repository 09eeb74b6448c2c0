// Hints: one short Greek sentence beside an error message, for the slips students make most
// (a decimal comma, Latin letters that look Greek, ΤΕΛΟΣ ΑΝ with a blank, a misspelt name, a
// block left open, two statements on a line, the textbook's arrow, the parser's English token
// texts, array sizes that differ, a value typed with a comma). The message and its position stay
// as the stage raised them.
//
// Two kinds: hints that need what only the raising code has (the scope of a name, the two array
// types, the ΔΙΑΒΑΣΕ that asked for a value) are set on the KUVError where it is raised; hints
// that the text tells are worked out afterwards from the source and a tolerant scan of its
// tokens, for errors raised before the program runs (the worker session does this, so every
// host gets them). A hint is only given when the evidence is on the error's own line or at the
// token it points to; otherwise there is none (an empty text).
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"
#include "core/value.h"
#include "symbol/symbol.h"
#include "text/language_mode.h"

namespace kuv {

class SymbolScope;

// The hint for a lexical, syntax or semantic error: what the source text tells, or the hint the
// error was raised with, or an empty text. `source` is the normalised text the stages saw
// (run/execute.h, normalizeSource).
std::u16string hintFor(const KUVError& error, std::u16string_view source, LanguageMode mode);

// For a name that is not declared: the declared name of that kind, seen from the scope, that is
// one or two letters away after folding («Μήπως εννοείς …;»), or an empty text.
std::u16string nearNameHint(std::u16string_view name, const SymbolScope& scope, SymbolKind kind);

// The hint of a value typed for ΔΙΑΒΑΣΕ (or a Ψευδογλώσσα data list, `dataList`) that is no
// number of the expected kind: the line that asked for it (the message itself has no position),
// and the decimal point when a comma was used.
std::u16string readValueHint(int readLine, std::u16string_view typed, bool dataList = false);

// The hint of an array argument whose sizes differ from its parameter's (the message names both
// types alike): both sizes. Empty unless both are arrays of the same element type.
std::u16string arraySizesHint(const KUVType* parameter, const KUVType* argument);

}  // namespace kuv

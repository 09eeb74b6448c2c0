// Hints: one short Greek sentence beside an error message, for the slips students make most
// (a decimal comma, Latin letters that look Greek, ΤΕΛΟΣ ΑΝ with a blank, a misspelt name, a
// block left open, two statements on a line, the textbook's arrow, the parser's English token
// texts). The message and its position stay as the stage raised them; the hint is worked out
// afterwards from the source text, a tolerant scan of its tokens and, once symbol building has
// begun, the scopes. A hint is only given when the evidence is on the error's own line or at
// the token it points to; otherwise there is none (an empty text).
//
//     try { ... } catch (KUVError& e) { addHint(e, HintContext{text, mode, program}); throw; }
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"
#include "core/value.h"
#include "text/language_mode.h"

namespace kuv {

class ProgramAST;
class SymbolScope;

struct HintContext {
    std::u16string_view source;         // the normalised text the stages saw
    LanguageMode mode = LanguageMode::glossa;
    const ProgramAST* program = nullptr;  // once parsed; its scopes once symbol building began
    const SymbolScope* root = nullptr;    // the root scope (built-in functions), when made
};

// The hint for an error, or an empty text.
std::u16string hintFor(const KUVError& error, const HintContext& context);

// Gives the error its hint unless it already carries one (raised with it).
void addHint(KUVError& error, const HintContext& context);

// The hint of a value typed for ΔΙΑΒΑΣΕ (or a Ψευδογλώσσα data list, `dataList`) that is no
// number of the expected kind: the line that asked for it (the message itself has no position),
// and the decimal point when a comma was used.
std::u16string readValueHint(int readLine, std::u16string_view typed, bool dataList = false);

// The hint of an array argument whose sizes differ from its parameter's (the message names both
// types alike): both sizes. Empty unless both are arrays of the same element type.
std::u16string arraySizesHint(const KUVType* parameter, const KUVType* argument);

}  // namespace kuv

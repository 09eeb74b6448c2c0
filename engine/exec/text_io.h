// What ΓΡΑΨΕ writes and what ΔΙΑΒΑΣΕ makes of a typed text: pure functions of their inputs.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/value.h"

namespace kuv {

class AST;

using NumberText = std::function<std::u16string(double value, bool isReal)>;

// A value as ΓΡΑΨΕ shows it: numbers through `format` (when given), the rest as they print.
std::u16string valueText(const Value& value, const NumberText& format);

struct WrittenLine {
    std::u16string joined;
    std::vector<std::u16string> parts;
    bool endsLine = true;
};

// The items of one ΓΡΑΨΕ: each item's text, a space between two numbers when `numericSpacing`,
// and the line left open when `continueAfterSpace` and the text ends in a space.
WrittenLine writtenLine(std::span<const Value> items, const NumberText& format, bool numericSpacing,
                        bool continueAfterSpace);

// Input is trimmed as the page trims (line ends, NBSP and the Unicode spaces included).
std::u16string trimmedInput(const std::u16string& typed);

// Optional sign, then digits with an optional "." and digits, or "." and at least one digit.
bool matchesDecimal(const std::u16string& text);

// The class a Ψευδογλώσσα variable read without a known type takes from its first value.
const KUVType* inferredReadClass(const std::u16string& typed);

// The typed text as a value of the expected class, or the error that ends the run (placed as
// the language places it, with a hint telling which line asked).
Value convertInput(const AST& target, const std::u16string& typed, const KUVType* expected, const std::u16string& name,
                   bool dataList);

}  // namespace kuv

/*
 * Turns values into the text ΓΡΑΨΕ writes and typed input into values for ΔΙΑΒΑΣΕ. writtenLine
 * formats each item through valueText and builds the joined text and the separate parts in one
 * pass. convertInput takes string targets as typed. For other targets it trims the text, checks it
 * against matchesDecimal or matchesWhole, and converts it with decimalValue; a refusal carries a
 * hint naming the asking line.
 */
#include "exec/text_io.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

#include "ast/ast.h"
#include "core/folding.h"
#include "exec/messages.h"
#include "hint/hint.h"
#include "text/white_space.h"

namespace kuv {

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// An optional sign followed by at least one digit and nothing else, so "+" and "" fail and "+7"
// passes.
bool matchesWhole(const std::u16string& s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    return i == s.size() && digits > 0;
}

// The double nearest to a text that matched one of the two patterns (ASCII only).
double decimalValue(const std::u16string& s) {
    std::string ascii;
    ascii.reserve(s.size() + 1);
    bool negative = false;
    // The sign is dropped here and applied to the result, so "-0" yields -0.0.
    for (char16_t c : s) {
        if (c == u'+') continue;
        if (c == u'-') {
            negative = true;
            continue;
        }
        ascii.push_back(static_cast<char>(c));
    }
    if (!ascii.empty() && ascii.back() == '.') ascii.pop_back();
    // A leading "." gets a zero in front, so ".5" is parsed as "0.5".
    if (!ascii.empty() && ascii.front() == '.') ascii.insert(ascii.begin(), '0');
    double value = 0;
#if defined(__cpp_lib_to_chars) && !defined(__EMSCRIPTEN__)
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)end;
    // When the text is out of range, the first character that is not '0' decides the result. If it
    // is a digit, the whole part is non-zero and the result is infinity. If it is '.', as in
    // "0.000…1" with hundreds of zeros, the result is 0.
    if (ec == std::errc::result_out_of_range) {
        const size_t firstNonZero = ascii.find_first_not_of('0');
        const bool large = firstNonZero != std::string::npos && ascii[firstNonZero] != '.';
        value = large ? std::numeric_limits<double>::infinity() : 0.0;
    }
#else
    value = std::strtod(ascii.c_str(), nullptr);  // ASCII digits only: the C locale reads them
#endif
    return negative ? -value : value;
}

}  // namespace

std::u16string valueText(const Value& value, const NumberText& format) {
    if (value.isNumber() && format) return format(value.number(), value.type() == KUVReal::type());
    return value.print();
}

WrittenLine writtenLine(std::span<const Value> items, const NumberText& format, bool numericSpacing,
                        bool continueAfterSpace) {
    WrittenLine line;
    line.parts.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        std::u16string part = valueText(items[i], format);
        // Only a number directly after a number gets a leading space: items 3, 4 give parts "3", "
        // 4" and joined "3 4".
        if (numericSpacing && i > 0 && items[i].isNumber() && items[i - 1].isNumber()) part.insert(0, 1, u' ');
        line.joined += part;
        line.parts.push_back(std::move(part));
    }
    // An empty line always ends, even when continueAfterSpace is set.
    line.endsLine = !(continueAfterSpace && !line.joined.empty() && line.joined.back() == u' ');
    return line;
}

std::u16string trimmedInput(const std::u16string& typed) { return std::u16string(text_detail::trimWhiteSpace(typed)); }

bool matchesDecimal(const std::u16string& s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    size_t intDigits = 0, fracDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
    }
    // A lone "." or a sign alone fails, while "5." and ".5" both pass.
    return i == s.size() && (intDigits > 0 || fracDigits > 0);
}

const KUVType* inferredReadClass(const std::u16string& typed) {
    // Any decimal text, even a whole one such as "7", infers the real class.
    return matchesDecimal(trimmedInput(typed)) ? KUVReal::type() : KUVString::type();
}

Value convertInput(const AST& target, const std::u16string& typed, const KUVType* expected, const std::u16string& name,
                   bool dataList) {
    // String targets keep the text untrimmed.
    if (expected == KUVString::type()) return KUVString::make(typed);
    const std::u16string text = trimmedInput(typed);
    // The message has no line; the hint tells which line asked for the value.
    auto refuse = [&](KUVError error) {
        error.hint = readValueHint(target.start.linePosition, text, dataList);
        return error;
    };
    if (expected == KUVReal::type()) {
        if (!matchesDecimal(text)) throw refuse(messages::notReal(name, text));
        return KUVReal::make(decimalValue(text));
    }
    if (expected == KUVInteger::type()) {
        if (!matchesWhole(text)) throw refuse(messages::notInteger(name, text));
        return KUVInteger::make(decimalValue(text));
    }
    if (expected == KUVBoolean::type()) {
        // Folding lets any case, with or without accents, match. Unlike the other refusals, this
        // error carries no hint.
        const std::u16string folded = toUpperCaseNormalizedGreek(text);
        if (folded == u"ΑΛΗΘΗΣ") return KUVBoolean::make(true);
        if (folded == u"ΨΕΥΔΗΣ") return KUVBoolean::make(false);
        throw messages::at(target, messages::kNotABoolean);
    }
    throw messages::invalidReadType(expected);
}

}  // namespace kuv

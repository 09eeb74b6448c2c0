// Every message the machine raises while a program runs, in one place. Each returns the error
// ready to throw, placed where the language puts it.
#pragma once

#include <string>
#include <string_view>

#include "core/arithmetic.h"
#include "core/error.h"

namespace kuv {

class AST;
class KUVType;

namespace messages {

inline constexpr std::u16string_view kTooDeep =
    u"Πάρα πολλές κλήσεις υποπρογραμμάτων η μία μέσα στην άλλη (ατέρμονη αναδρομή;)";
inline constexpr std::u16string_view kDivisionByZero = arithmetic::kDivisionByZero;
inline constexpr std::u16string_view kModByZero = arithmetic::kModByZero;
inline constexpr std::u16string_view kZeroStep =
    u"Η τιμή του βήματος είναι μηδέν, επομένως η εντολή ΓΙΑ δεν πρόκειται να τερματίσει ποτέ.";
inline constexpr std::u16string_view kReadIndexOutOfBounds = u"Δείκτης πίνακα εκτός ορίων.";
inline constexpr std::u16string_view kNotABoolean = u"Περίμενα Αληθής ή Ψευδής για το λογικό δεδομένο.";

KUVError uninitialised(const AST& variable, const std::u16string& name);
KUVError indexCount(const AST& element, size_t dimensions, size_t indexes);
KUVError indexBelowOne(const AST& index, const std::u16string& array);
KUVError indexAboveSize(const AST& index, const std::u16string& array, const std::u16string& printed);
KUVError writeBackIndex(const AST& index, size_t ordinal, const std::u16string& array, const std::u16string& printed);
KUVError uninitialisedElement(const AST& element, const std::u16string& array);
KUVError noResult(const AST& call, const std::u16string& name);
KUVError notReal(const std::u16string& name, const std::u16string& text);
KUVError notInteger(const std::u16string& name, const std::u16string& text);
KUVError at(const AST& where, std::u16string_view message);
// Faults that checking makes unreachable: plain failures in English.
KUVError internal(std::u16string_view what);
KUVError invalidReadType(const KUVType* type);

}  // namespace messages
}  // namespace kuv

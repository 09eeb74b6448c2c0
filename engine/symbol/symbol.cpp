/*
 * Gives each symbol the kind word that messages insert, and checks, when a function symbol is
 * built, that every overload has as many parameters as its main signature.
 */
#include "symbol/symbol.h"

#include <string>

#include "core/text.h"

namespace kuv {

std::u16string_view KUVSymbol::print() const {
    switch (symbolKind) {
        case SymbolKind::Variable:
            // A variable with size expressions is an array, so it prints as "Πίνακας"; one without
            // them prints as "Μεταβλητή", constants included.
            return static_cast<const VariableSymbol*>(this)->dimensionLength ? u"Πίνακας" : u"Μεταβλητή";
        case SymbolKind::Function:
            return u"Συνάρτηση";
        case SymbolKind::Procedure:
            return u"Διαδικασία";
        case SymbolKind::Program:
            return u"Πρόγραμμα";
        case SymbolKind::Identifier:
            break;
    }
    // Identifier and any kind not listed above fall through to the generic word.
    return u"Αναγνωριστικό";
}

FunctionSymbol::FunctionSymbol(std::u16string name, std::vector<VariableSymbolRef> args, const KUVType* returnType,
                               std::vector<FunctionSignature> overloads)
    : KUVSymbol(Kind, std::move(name)), args(std::move(args)), returnType(returnType), overloads(std::move(overloads)) {
    // Each overload is compared with the main signature's count; the first mismatch throws, so
    // later overloads go unchecked.
    for (size_t i = 0; i < this->overloads.size(); ++i) {
        if (this->overloads[i].args.size() != this->args.size()) {
            // Positions in the list made of the main signature (0) followed by the overloads.
            const size_t b = i + 1;
            throw KUVError(u"Overloads " + u16(std::to_string(b - 1)) + u" and " + u16(std::to_string(b)) +
                           u" of function " + this->name + u" do not have the same number of arguments");
        }
    }
}

}  // namespace kuv

/*
 * Builds the error values the running machine reports. Each function formats a user-facing Greek
 * message from names, counts or printed values, and most attach it to the syntax node where the
 * fault occurred. The two input-reading errors use default positions, and the last two errors
 * carry no position at all. Nothing here keeps state; callers choose which error to build and
 * raise.
 */
#include "exec/messages.h"

#include "ast/ast.h"
#include "core/text.h"
#include "core/value.h"

namespace kuv::messages {

namespace {
// Converts the count with std::to_string so it can be joined to UTF-16 text: 3 becomes u"3".
std::u16string number(size_t n) { return utf8ToUtf16(std::to_string(n)); }
}  // namespace

KUVError uninitialised(const AST& variable, const std::u16string& name) {
    return KUVError(variable, u"Η μεταβλητή '" + name + u"' χρησιμοποιήθηκε χωρίς πρώτα να έχει αρχικοποιηθεί");
}

KUVError indexCount(const AST& element, size_t dimensions, size_t indexes) {
    // Picks the singular or plural tail from the index count. With 3 dimensions and 1 index the
    // tail is the singular phrase; with 2 indexes it reads "δόθηκαν 2 δείκτες".
    return KUVError(element, u"Ο πίνακας είναι " + number(dimensions) + u"-διάστατος αλλά " +
                                 (indexes == 1 ? u"δόθηκε 1 δείκτης" : u"δόθηκαν " + number(indexes) + u" δείκτες"));
}

KUVError indexBelowOne(const AST& index, const std::u16string& array) {
    return KUVError(index, u"Ο δείκτης του πίνακα '" + array + u"' πρέπει να είναι μεγαλύτερος ή ίσος του 1'");
}

KUVError indexAboveSize(const AST& index, const std::u16string& array, const std::u16string& printed) {
    return KUVError(index, u"Ο δείκτης του πίνακα '" + array + u"' έχει τιμή " + printed + u", εκτός ορίων του πίνακα");
}

// The ordinal is printed as a number followed by a suffix, so 2 gives "2ος". `printed` is the
// index value already formatted by the caller.
KUVError writeBackIndex(const AST& index, size_t ordinal, const std::u16string& array, const std::u16string& printed) {
    return KUVError(index, u"Ο " + number(ordinal) + u"ος δείκτης του πίνακα «" + array + u"» έχει τιμή «" + printed +
                               u"», δηλαδή είναι εκτός ορίων.");
}

KUVError uninitialisedElement(const AST& element, const std::u16string& array) {
    return KUVError(element, u"Προσπάθησα να χρησιμοποιήσω το στοιχείο του πίνακα '" + array +
                                 u"' χωρίς πρώτα αυτό να έχει αρχικοποιηθεί");
}

KUVError noResult(const AST& call, const std::u16string& name) {
    return KUVError(call, u"Η συνάρτηση '" + name + u"' δεν επιστρέφει κάποια τιμή");
}

KUVError notReal(const std::u16string& name, const std::u16string& text) {
    // Both positions are default-constructed because the bad text comes from input, not from a
    // syntax node.
    return KUVError(Position{}, Position{},
                    u"Περίμενα να διαβάσω πραγματική τιμή στη μεταβλητή " + name +
                        u" αλλά έλαβα μη έγκυρη πραγματική τιμή '" + text + u"'");
}

KUVError notInteger(const std::u16string& name, const std::u16string& text) {
    return KUVError(Position{}, Position{},
                    u"Περίμενα να διαβάσω ακέραια τιμή στη μεταβλητή " + name + u" αλλά έλαβα μη έγκυρη ακέραια τιμή '" +
                        text + u"'");
}

// Copies the view into an owned string, so the message does not depend on the caller's buffer.
KUVError at(const AST& where, std::u16string_view message) { return KUVError(where, std::u16string(message)); }

// Built with the message-only constructor, so no source position is attached.
KUVError internal(std::u16string_view what) { return KUVError(u"Program error: " + std::u16string(what)); }

KUVError invalidReadType(const KUVType* type) { return KUVError(u"Invalid expected read type " + printType(type)); }

}  // namespace kuv::messages

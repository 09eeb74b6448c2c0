// Source positions, the position carrier every token, node and symbol derives from, and the
// engine's one error type.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace kuv {

// Zero-based line (count of U+000A before the point) and column (UTF-16 code units since the
// last line feed). -1 in both means "no position".
struct Position {
    int linePosition = -1;
    int characterPosition = -1;

    friend bool operator==(const Position&, const Position&) = default;
};

class DebugInfoProvider {
public:
    Position start;
    Position end;

    DebugInfoProvider() = default;
    DebugInfoProvider(Position s, Position e) : start(s), end(e) {}
    virtual ~DebugInfoProvider() = default;

    // Anything answering linePosition()/characterPosition() (the lexer does) or a Position.
    template <class Source>
    DebugInfoProvider& inheritStartPositionFrom(const Source& p) {
        start = positionOf(p);
        return *this;
    }
    template <class Source>
    DebugInfoProvider& inheritEndPositionFrom(const Source& p) {
        end = positionOf(p);
        return *this;
    }
    DebugInfoProvider& inheritPositionFrom(const DebugInfoProvider& q) {
        start = q.start;
        end = q.end;
        return *this;
    }

private:
    static Position positionOf(const Position& p) { return p; }
    template <class Source>
    static Position positionOf(const Source& s) {
        return Position{s.linePosition(), s.characterPosition()};
    }
};

// A fault in the user's program (or, with "Program error:" texts, an internal fault). Failures
// that carry no position ("Μη πεπερασμένο αριθμητικό αποτέλεσμα.", input conversion errors) are
// KUVErrors whose start and end are (-1, -1): the reporting side shows the line only when
// start.linePosition >= 0.
class KUVError : public std::exception, public DebugInfoProvider {
public:
    std::u16string message;
    // A plain failure (made from a message alone): it has no position at all, as opposed to a
    // program error whose position is (-1, -1), such as an input conversion error. The page
    // shows both without a line; the worker protocol sends line and column -1 only for the latter.
    bool plain = false;
    // An optional short Greek sentence that tells what probably went wrong (engine/hint); empty
    // when there is none. It never changes the message or the position.
    std::u16string hint;

    KUVError(const DebugInfoProvider& provider, std::u16string msg);
    explicit KUVError(std::u16string msg);  // a plain failure, no position
    KUVError(Position s, Position e, std::u16string msg);

    const char* what() const noexcept override { return utf8_.c_str(); }
    bool hasPosition() const { return start.linePosition >= 0; }

private:
    std::string utf8_;
};

// Raises a KUVError with the provider's positions when the condition is false. (Named
// kuvAssert because `assert` is the C library's macro.)
inline void kuvAssert(const DebugInfoProvider& provider, bool condition, std::u16string_view message) {
    if (!condition) throw KUVError(provider, std::u16string(message));
}

// Structural equality as the engine meets it: type descriptors are equal only when they are
// the same object (compare their addresses), counts compare numerically. Both reduce to ==.
template <class A, class B>
void assertEquality(const DebugInfoProvider& provider, const A& a, const B& b, std::u16string_view message) {
    if (!(a == b)) throw KUVError(provider, std::u16string(message));
}

}  // namespace kuv

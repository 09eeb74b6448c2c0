#include "lexer/token.h"

namespace kuv {

// 21 symbol classes, 4 literal and name classes, EofToken and 43 keyword classes.
static_assert(kGlossaTokenKindCount == 69);

namespace {

constexpr std::u16string_view kKindNames[] = {
#define KUV_TOKEN_NAME(name) u"" #name,
    KUV_TOKEN_KINDS(KUV_TOKEN_NAME)
#undef KUV_TOKEN_NAME
};
static_assert(std::size(kKindNames) == kTokenKindCount);

}  // namespace

std::u16string_view kindName(TokenKind kind) {
    const auto i = static_cast<size_t>(kind);
    return i < kTokenKindCount ? kKindNames[i] : std::u16string_view(u"Token");
}

}  // namespace kuv

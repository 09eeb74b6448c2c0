/*
 * Constructs KUVError three ways; each keeps the message plus a UTF-8 copy for what(), built after
 * message because it is declared later.
 */
#include "core/error.h"

#include "core/text.h"

namespace kuv {

KUVError::KUVError(const DebugInfoProvider& provider, std::u16string msg)
    : DebugInfoProvider(provider.start, provider.end), message(std::move(msg)), utf8_(utf16ToUtf8(message)) {}

KUVError::KUVError(std::u16string msg) : message(std::move(msg)), plain(true), utf8_(utf16ToUtf8(message)) {}

KUVError::KUVError(Position s, Position e, std::u16string msg)
    : DebugInfoProvider(s, e), message(std::move(msg)), utf8_(utf16ToUtf8(message)) {}

}  // namespace kuv

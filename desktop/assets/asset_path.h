// Request paths and media types shared by every host of the page: the desktop window's scheme
// handler and kyrtavo-serve (from its folder or from the embedded store).
#pragma once

#include <string_view>

namespace kuv::assets {

// The path a request names: the query and the fragment dropped, and "" or "/" meaning the page.
std::string_view requestPath(std::string_view target);

// Whether a decoded request path stays inside the served root: it starts with "/" and has no
// empty, "." or ".." segment, no backslash, no NUL and no drive colon.
bool isContainedPath(std::string_view path);

// The media type answered for a file, chosen by its extension; text kinds carry charset=utf-8.
std::string_view mediaType(std::string_view path);

}  // namespace kuv::assets

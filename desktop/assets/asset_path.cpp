/*
 * Turns a raw request target into a served path, then checks and types it. requestPath strips the
 * query and fragment and maps the root to "/index.html". isContainedPath rejects any path that
 * could leave the served root. mediaType picks a content type from the extension. The callers here
 * pass requestPath's result to the other two.
 */
#include "asset_path.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace kuv::assets {

std::string_view requestPath(std::string_view target) {
  auto end = target.find_first_of("?#");
  if (end != std::string_view::npos) target = target.substr(0, end);
  // Example: "/?x=1" is cut to "/" and answered as "/index.html", and "" is treated the same way;
  // any other result is a view into target itself.
  if (target.empty() || target == "/") return "/index.html";
  return target;
}

bool isContainedPath(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  // The explicit length 3 puts the NUL in the set; without it the literal would end before the
  // NUL.
  if (path.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) return false;
  size_t start = 1;
  while (true) {
    size_t slash = path.find('/', start);
    std::string_view segment = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    // An empty segment catches "//" and a trailing slash, e.g. "/a/" ends with an empty segment
    // and is rejected.
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::string_view mediaType(std::string_view path) {
  struct Kind { std::string_view extension, type; };
  static constexpr Kind kinds[] = {
      {"html", "text/html; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"wasm", "application/wasm"},
      {"ttf", "font/ttf"},
      {"txt", "text/plain; charset=utf-8"},
      {"json", "application/json; charset=utf-8"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"ico", "image/x-icon"},
  };
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  // dot > 0 gives a name such as ".hidden" no extension, so it falls to octet-stream; "A.HTML" is
  // lowercased to "html" and matches.
  if (dot != std::string_view::npos && dot > 0) {
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Kind& kind : kinds)
      if (kind.extension == extension) return kind.type;
  }
  return "application/octet-stream";
}

}  // namespace kuv::assets

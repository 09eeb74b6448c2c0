// The asset store: every file the page loads, brotli-compressed into a table built into the
// executable, looked up by exact path. kyrtavo-serve and the desktop window answer from it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kuv::assets {

struct StoredFile {
  std::string_view path;        // from the page's root, beginning with "/"
  std::string_view compressed;  // a brotli stream
  std::size_t size;             // of the file itself
};

// One generated table, sorted by path.
using StoreTable = std::span<const StoredFile>;

// The page's files (generated from build/web at build time).
StoreTable pageStore();

// The entry a request names (query and fragment dropped, "" and "/" meaning the page), or none.
const StoredFile* findStored(StoreTable table, std::string_view target);

// The file's own bytes, or nothing when the stored stream is damaged.
std::optional<std::string> decompress(const StoredFile& file);

struct Asset {
  std::string bytes;
  std::string_view mediaType;
};

// What a host answers for a request: the decompressed bytes with their media type, or not found.
std::optional<Asset> serveStored(StoreTable table, std::string_view target);

}  // namespace kuv::assets

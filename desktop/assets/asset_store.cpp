/*
 * Answers requests from a table of brotli-compressed files. serveStored finds the entry for the
 * normalised request path, decompresses it into a buffer of its recorded size and pairs the bytes
 * with a media type chosen from the stored path.
 */
#include "asset_store.h"

#include <algorithm>

#include <brotli/decode.h>

#include "asset_path.h"

namespace kuv::assets {

const StoredFile* findStored(StoreTable table, std::string_view target) {
  std::string_view path = requestPath(target);
  // lower_bound needs the table sorted by path ascending; if a path appears twice, the first entry
  // is the one found.
  auto it = std::lower_bound(table.begin(), table.end(), path,
                             [](const StoredFile& file, std::string_view key) { return file.path < key; });
  return it != table.end() && it->path == path ? &*it : nullptr;
}

std::optional<std::string> decompress(const StoredFile& file) {
  std::string bytes(file.size, '\0');
  size_t size = bytes.size();
  auto result = BrotliDecoderDecompress(file.compressed.size(),
                                        reinterpret_cast<const uint8_t*>(file.compressed.data()), &size,
                                        reinterpret_cast<uint8_t*>(bytes.data()));
  // A stream that fails to decode, or that decodes to a length other than the recorded size, gives
  // nothing rather than a partly filled buffer.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != file.size) return std::nullopt;
  return bytes;
}

std::optional<Asset> serveStored(StoreTable table, std::string_view target) {
  const StoredFile* file = findStored(table, target);
  if (!file) return std::nullopt;
  auto bytes = decompress(*file);
  if (!bytes) return std::nullopt;
  return Asset{std::move(*bytes), mediaType(file->path)};
}

}  // namespace kuv::assets

/*
 * Tests the lookup, media typing and decompression of stored files against a small table of brotli
 * streams, then checks the table built into the programs against the page folder on disk. A static
 * fixture compresses four sorted sources once and provides its StoredFile list as a StoreTable.
 * findStored and serveStored resolve request targets in that table, and mediaType maps a path to a
 * content type. decompress must reproduce exactly the recorded size, or it gives no value.
 */
#include "asset_store.h"

#include <brotli/encode.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asset_path.h"

namespace fs = std::filesystem;
using namespace kuv::assets;

namespace {

// Compresses at quality 5 with a 22-bit window into a buffer sized by
// BrotliEncoderMaxCompressedSize plus slack. size goes in as the buffer length and comes back as
// the bytes written, so the resize trims the unused tail.
std::string compress(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  size_t size = out.size();
  BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()),
                        &size, reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// A small table shaped like the generated one: sorted paths, brotli streams.
struct Fixture {
  std::vector<std::pair<std::string, std::string>> sources;
  std::vector<std::string> streams;
  std::vector<StoredFile> files;
  // All streams exist before the first StoredFile is built from them. Entry i pairs path i, stream
  // i and the uncompressed length of source i.
  explicit Fixture(std::vector<std::pair<std::string, std::string>> sorted) : sources(std::move(sorted)) {
    for (const auto& [path, bytes] : sources) streams.push_back(compress(bytes));
    for (size_t i = 0; i < sources.size(); ++i) files.push_back({sources[i].first, streams[i], sources[i].second.size()});
  }
  // Converts the fixture's entries to the StoreTable type that findStored, serveStored and
  // pageStore share.
  StoreTable table() const { return files; }
};

const Fixture& fixture() {
  // The paths are listed in sorted order, as the generated table keeps them. The font source
  // passes an explicit length of 8 so that its embedded NUL characters are kept rather than ending
  // the string early.
  static const Fixture f({{"/core/lexer/src/lexer.js", "export class Lexer {}"},
                          {"/fonts/SourceCodePro-Regular.ttf", std::string("\0\1\0\0font", 8)},
                          {"/index.html", "<!doctype html>"},
                          {"/style.css", "body { margin: 0 }"}});
  return f;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // Taking str() from an rvalue stream moves its buffer out instead of copying it.
  return std::move(bytes).str();
}

// The target is cut at the first ? or #, and an empty remainder or "/" resolves to /index.html.
// For example, "/style.css?v=1.0.8#top" drops "?v=1.0.8#top" and finds /style.css, while "#x"
// leaves "" and finds the page.
TEST(AssetLookup, DropsQueryAndFragmentAndTakesTheRootForThePage) {
  struct Case { const char* target; const char* path; };
  const Case cases[] = {
      {"/style.css", "/style.css"},
      {"/style.css?v=1.0.8", "/style.css"},
      {"/style.css?v=other&x=1", "/style.css"},
      {"/style.css#top", "/style.css"},
      {"/style.css?v=1.0.8#top", "/style.css"},
      {"/core/lexer/src/lexer.js?v=1.0.8", "/core/lexer/src/lexer.js"},
      {"/", "/index.html"},
      {"", "/index.html"},
      {"?v=1.0.8", "/index.html"},
      {"/?v=1.0.8", "/index.html"},
      {"#x", "/index.html"},
  };
  for (const Case& c : cases) {
    const StoredFile* file = findStored(fixture().table(), c.target);
    ASSERT_NE(file, nullptr) << c.target;
    EXPECT_EQ(file->path, c.path) << c.target;
  }
  // serveStored resolves the target the same way and returns the decompressed bytes, not the
  // brotli stream.
  EXPECT_EQ(serveStored(fixture().table(), "/style.css?v=1.0.8")->bytes, "body { margin: 0 }");
}

TEST(AssetLookup, UnknownAndTraversalPathsAreNotFound) {
  using namespace std::literals;
  // Matching is exact and case-sensitive. Dots, doubled slashes, backslashes and percent escapes
  // are not normalised, and a trailing slash or a missing extension does not match. The sv literal
  // keeps its embedded NUL, so that target must fail too, and so must an escaped ? that is not
  // treated as a query.
  const std::string_view targets[] = {
      "/missing.js", "style.css", "/STYLE.CSS", "/style.css/", "/style", "/core", "/core/",
      "/core/lexer/src/", "//style.css", "/./style.css", "/core/../style.css", "/../index.html",
      "/%2e%2e/index.html", "/..%2fstyle.css", "/fonts/..\\style.css", "\\style.css", "/index.html\0x"sv,
      "/style.css%3Fv=1.0.8",
  };
  for (std::string_view target : targets) {
    EXPECT_EQ(findStored(fixture().table(), target), nullptr) << target;
    EXPECT_FALSE(serveStored(fixture().table(), target).has_value()) << target;
  }
  // An empty table finds nothing, even for the page path.
  EXPECT_EQ(findStored(StoreTable{}, "/index.html"), nullptr);
}

TEST(AssetLookup, EachKindHasItsMediaType) {
  struct Case { const char* path; const char* type; };
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/NOTICES.html", "text/html; charset=utf-8"},
      {"/style.css", "text/css; charset=utf-8"},
      {"/app.js", "text/javascript; charset=utf-8"},
      {"/core/ast/src/AST/If.js", "text/javascript; charset=utf-8"},
      {"/worker.wasm", "application/wasm"},
      {"/fonts/SourceCodePro-Regular.ttf", "font/ttf"},
      {"/fonts/OFL.txt", "text/plain; charset=utf-8"},
      {"/NOTICES.txt", "text/plain; charset=utf-8"},
      {"/LICENSE-MIT.TXT", "text/plain; charset=utf-8"},
      {"/.htaccess", "application/octet-stream"},
      {"/data.bin", "application/octet-stream"},
      {"/fonts.d/noextension", "application/octet-stream"},
  };
  // The type follows the last extension regardless of case, so .TXT is plain text. A dot in a
  // folder name such as fonts.d does not count, and a name with no extension, or only a leading
  // dot, falls back to octet-stream.
  for (const Case& c : cases) EXPECT_EQ(mediaType(c.path), c.type) << c.path;
  EXPECT_EQ(serveStored(fixture().table(), "/fonts/SourceCodePro-Regular.ttf?v=1.0.8")->mediaType, "font/ttf");
}

// A stream cut short or of another length than recorded is refused rather than served short.
TEST(AssetLookup, ADamagedStreamGivesNothing) {
  // files[2] is /index.html. The three damaged copies are its stream cut to three bytes, and the
  // intact stream with a recorded size one too large and one too small.
  const StoredFile& good = fixture().files[2];
  for (const StoredFile& bad : {StoredFile{good.path, good.compressed.substr(0, 3), good.size},
                                StoredFile{good.path, good.compressed, good.size + 1},
                                StoredFile{good.path, good.compressed, good.size - 1}}) {
    EXPECT_FALSE(decompress(bad).has_value());
  }
}

// The table built into the programs holds every file of the page's folder, byte for byte.
TEST(PageStore, HoldsEveryFileOfThePageFolderExactly) {
  // KUV_WEB_DIR is supplied by the build as the page folder's location.
  const fs::path folder = KUV_WEB_DIR;
  std::map<std::string, fs::path> onDisk;
  std::error_code error;
  // The error_code overload keeps a missing folder from throwing, so the assertion below reports
  // it with a hint instead.
  if (fs::is_directory(folder, error))
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) onDisk[(fs::path("/") / fs::relative(entry.path(), folder)).generic_string()] = entry.path();
  ASSERT_TRUE(onDisk.count("/index.html")) << folder << " has no page: run scripts/build-web before building";

  StoreTable store = pageStore();
  std::vector<std::string> stored;
  for (const StoredFile& file : store) stored.push_back(std::string(file.path));
  std::vector<std::string> expected;
  for (const auto& [path, source] : onDisk) expected.push_back(path);
  // The whole sorted path list is compared, so both extra and absent files are reported.
  EXPECT_EQ(stored, expected) << "the store is older than " << folder << ": rebuild";

  for (const StoredFile& file : store) {
    auto it = onDisk.find(std::string(file.path));
    // Paths missing on disk were already reported by the list comparison, so they are skipped
    // here.
    if (it == onDisk.end()) continue;
    auto bytes = decompress(file);
    ASSERT_TRUE(bytes.has_value()) << file.path;
    EXPECT_TRUE(*bytes == readFile(it->second)) << file.path << " differs from its source";
  }
  // The rule for hosting the same files on a web server travels with them.
  auto rules = serveStored(store, "/.htaccess");
  ASSERT_TRUE(rules.has_value());
  EXPECT_NE(rules->bytes.find("max-age=31536000, immutable"), std::string::npos);

  // The query is dropped and "/" resolves to the page, so this must return index.html exactly as
  // it is on disk.
  auto page = serveStored(store, "/?v=1.0.8");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->mediaType, "text/html; charset=utf-8");
  EXPECT_EQ(page->bytes, readFile(folder / "index.html"));
}

}  // namespace

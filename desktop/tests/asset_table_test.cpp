// The embedded table against the folder it was generated from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "asset_service.hpp"
#include "asset_table.hpp"

namespace vodozor::desktop {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so that the bytes can be compared exactly; a file that cannot be opened
// gives an empty string.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedAssets, EveryFileRoundTripsThroughBrotli) {
  const fs::path source = VODOZOR_ASSET_SOURCE;
  const AssetTable table = embeddedAssets();
  std::set<std::string> onDisk;
  for (const auto& item : fs::recursive_directory_iterator(source)) {
    // Relative paths with forward slashes have the same form as the table's keys on every
    // platform.
    if (item.is_regular_file()) onDisk.insert(fs::relative(item.path(), source).generic_string());
  }
  std::set<std::string> embedded;
  for (const AssetEntry& entry : table.entries()) {
    embedded.insert(std::string(entry.path));
    auto bytes = table.read(entry);
    // A fatal check, because the next line dereferences the result.
    ASSERT_TRUE(bytes.has_value()) << entry.path;
    // Compared inside EXPECT_TRUE so that a mismatch prints the path and not two whole files.
    EXPECT_TRUE(*bytes == readFile(source / entry.path)) << entry.path << " differs";
    // Very small or incompressible files can grow slightly when compressed, so 16 extra bytes are
    // allowed: a 10-byte file may take up to 26.
    EXPECT_LE(entry.compressedSize, entry.size + 16) << entry.path;
  }
  // Comparing whole sets catches both a file missing from the table and an entry whose file is
  // gone.
  EXPECT_EQ(embedded, onDisk);
  EXPECT_TRUE(table.contains("index.html"));
}

TEST(EmbeddedAssets, ScreenPathsServeTheStartPageAsHtml) {
  const AssetTable table = embeddedAssets();
  const std::string index = *table.read(*table.find("index.html"));
  // The first two paths name the start page directly and the others reach it by fallback; all must
  // give the same body and type.
  for (const char* path : {"/", "/index.html", "/dashboard", "/404", "/anything/else"}) {
    auto response = serveAsset(table, path);
    ASSERT_TRUE(response.has_value()) << path;
    EXPECT_EQ(response->mediaType, "text/html") << path;
    EXPECT_TRUE(response->body == index) << path;
  }
}

TEST(EmbeddedAssets, ModulesAreServedDecompressedAsScripts) {
  const AssetTable table = embeddedAssets();
  int modules = 0;
  for (const AssetEntry& entry : table.entries()) {
    const std::string path(entry.path);
    // Keys carry no leading slash, so the request below adds one.
    if (!path.starts_with("assets/") || !path.ends_with(".js")) continue;
    ++modules;
    auto response = serveAsset(table, "/" + path);
    ASSERT_TRUE(response.has_value()) << path;
    EXPECT_EQ(response->path, path);
    EXPECT_EQ(response->mediaType, "text/javascript");
    EXPECT_TRUE(response->body == readFile(fs::path(VODOZOR_ASSET_SOURCE) / path)) << path;
  }
  // Without this the test would pass when the table has no scripts at all, since the loop would
  // check nothing.
  EXPECT_GT(modules, 0);
}

TEST(AssetTable, CorruptEntryReadsAsNothing) {
  static const unsigned char blob[] = {0xff, 0xff, 0xff, 0xff};
  // Named index.html so that a request for "/" resolves to this damaged entry.
  static const AssetEntry entries[] = {{"index.html", 0, 4, 10}};
  const AssetTable table(entries, blob);
  EXPECT_FALSE(table.read(entries[0]).has_value());
  // The entry is found but does not decompress, and the response must then be absent rather than
  // an empty page.
  EXPECT_FALSE(serveAsset(table, "/").has_value());
  // A direct lookup has no fallback to the start page; that belongs to path resolution.
  EXPECT_EQ(table.find("missing"), nullptr);
}

}  // namespace
}  // namespace vodozor::desktop

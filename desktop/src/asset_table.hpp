// The interface's files, compiled into the program as Brotli-compressed entries and looked up by
// exact path ("index.html", "assets/app.js": no leading slash).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vodozor::desktop {

struct AssetEntry {
  std::string_view path;  // relative path, "/" separated, sorted by byte order in a table
  std::uint64_t offset;   // where the compressed bytes start in the blob
  std::uint64_t compressedSize;
  std::uint64_t size;  // decompressed size
};

class AssetTable {
 public:
  AssetTable(std::span<const AssetEntry> entries, const unsigned char* blob)
      : entries_(entries), blob_(blob) {}

  const AssetEntry* find(std::string_view path) const;
  bool contains(std::string_view path) const { return find(path) != nullptr; }
  // The decompressed bytes, or nothing when the entry does not decode to its recorded size.
  std::optional<std::string> read(const AssetEntry& entry) const;
  std::span<const AssetEntry> entries() const { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
  const unsigned char* blob_;
};

// The table generated at build time from the interface's build output.
AssetTable embeddedAssets();

}  // namespace vodozor::desktop

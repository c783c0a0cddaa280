/*
 * Finds an entry by binary search on its exact path and decompresses its slice of the shared blob
 * into a string.
 */
#include "asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace vodozor::desktop {

const AssetEntry* AssetTable::find(std::string_view path) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  // On a miss, lower_bound still lands on the next greater path, so equality must be checked.
  if (it == entries_.end() || it->path != path) return nullptr;
  return &*it;
}

std::optional<std::string> AssetTable::read(const AssetEntry& entry) const {
  std::string out(entry.size, '\0');
  std::size_t decoded = out.size();
  auto* target = reinterpret_cast<std::uint8_t*>(out.data());
  // decoded goes in as the buffer's capacity and comes back as the bytes written.
  if (BrotliDecoderDecompress(entry.compressedSize, blob_ + entry.offset, &decoded, target) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      decoded != entry.size) {
    return std::nullopt;
  }
  return out;
}

}  // namespace vodozor::desktop

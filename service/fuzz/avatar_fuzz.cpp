// Profile pictures as an upload gives them: PNG, JPEG or WebP through the service's decoding with
// its default bound on decoded bytes, then cut and encoded. An input starting with "CROP" and
// four 16-bit numbers (x, y, width, height) asks for that crop of the file that follows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "avatar.hpp"
#include "vodozor/service/server.hpp"

using namespace vodozor::service;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string file(reinterpret_cast<const char*>(data), size);
  std::optional<CropRect> crop;
  if (file.starts_with("CROP") && file.size() >= 12) {
    auto number = [&](std::size_t at) {
      return static_cast<int>(static_cast<std::int16_t>(
          static_cast<std::uint8_t>(file[at]) | static_cast<std::uint8_t>(file[at + 1]) << 8));
    };
    crop = CropRect{number(4), number(6), number(8), number(10)};
    file.erase(0, 12);
  }
  const ServerOptions options;
  AvatarImages images;
  const auto result = makeAvatar(file, crop, options.maxAvatarDecodedBytes, images);
  if (result == AvatarError::None &&
      (images.small.empty() || images.medium.empty() || images.large.empty()))
    __builtin_trap();
  return 0;
}

// Profile pictures: decodes PNG, JPEG or WebP, cuts the crop square and encodes the three JPEG
// sizes the service stores and serves.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vodozor::service {

struct CropRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct AvatarImages {
  std::string small;   // 64 x 64 JPEG
  std::string medium;  // 128 x 128 JPEG
  std::string large;   // 256 x 256 JPEG
};

enum class AvatarError { None, InvalidImage, InvalidCrop, TooLarge };

// Only PNG, JPEG and WebP files are read, recognised by their first bytes. A picture whose
// decoded pixels would take more than `maxDecodedBytes` is refused before it is decoded.
// Without a crop rectangle the centred square is used. A rectangle must lie inside the image and
// be square (sides differing by one pixel at most, for rounding).
AvatarError makeAvatar(const std::string& file, const std::optional<CropRect>& crop,
                       std::size_t maxDecodedBytes, AvatarImages& out);

}  // namespace vodozor::service

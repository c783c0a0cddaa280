// Profile pictures: decodes PNG, JPEG or WebP, cuts the crop square and encodes the three JPEG
// sizes the service stores and serves.
#pragma once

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

enum class AvatarError { None, InvalidImage, InvalidCrop };

// Without a crop rectangle the centred square is used. A rectangle must lie inside the image.
AvatarError makeAvatar(const std::string& file, const std::optional<CropRect>& crop,
                       AvatarImages& out);

}  // namespace vodozor::service

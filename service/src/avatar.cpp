#include "avatar.hpp"

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vodozor::service {

namespace {

struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // 3 bytes a pixel
};

bool isWebp(const std::string& file) {
  return file.size() > 12 && file.compare(0, 4, "RIFF") == 0 && file.compare(8, 4, "WEBP") == 0;
}

bool isPngOrJpeg(const std::string& file) {
  return file.starts_with("\x89PNG\r\n\x1a\n") || file.starts_with("\xFF\xD8\xFF");
}

// What decoding would hold: the decoder's own pixels and the RGB copy made from them.
std::size_t decodedBytes(int width, int height, int channels, int bytesPerSample) {
  const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  return pixels * static_cast<std::size_t>(channels * bytesPerSample) + pixels * 3;
}

std::optional<Rgb> decode(const std::string& file, std::size_t maxBytes, bool& tooLarge) {
  Rgb image;
  const auto* data = reinterpret_cast<const std::uint8_t*>(file.data());
  if (isWebp(file)) {
    if (!WebPGetInfo(data, file.size(), &image.width, &image.height)) return std::nullopt;
    if (decodedBytes(image.width, image.height, 4, 1) > maxBytes) {
      tooLarge = true;
      return std::nullopt;
    }
    std::unique_ptr<std::uint8_t, decltype(&WebPFree)> rgb(
        WebPDecodeRGB(data, file.size(), &image.width, &image.height), &WebPFree);
    if (!rgb) return std::nullopt;
    image.pixels.assign(rgb.get(), rgb.get() + static_cast<std::size_t>(image.width) *
                                                   static_cast<std::size_t>(image.height) * 3);
    return image;
  }
  // BMP, GIF, TGA, PSD and the other formats the decoder knows are not read.
  if (!isPngOrJpeg(file)) return std::nullopt;
  int channels = 0;
  const int size = static_cast<int>(file.size());
  if (!stbi_info_from_memory(data, size, &image.width, &image.height, &channels)) {
    return std::nullopt;
  }
  const int sampleBytes = stbi_is_16_bit_from_memory(data, size) ? 2 : 1;
  if (image.width <= 0 || image.height <= 0 ||
      decodedBytes(image.width, image.height, channels, sampleBytes) > maxBytes) {
    tooLarge = image.width > 0 && image.height > 0;
    return std::nullopt;
  }
  std::unique_ptr<unsigned char, decltype(&stbi_image_free)> rgb(
      stbi_load_from_memory(data, size, &image.width, &image.height, &channels, 3),
      &stbi_image_free);
  if (!rgb) return std::nullopt;
  image.pixels.assign(rgb.get(), rgb.get() + static_cast<std::size_t>(image.width) *
                                                 static_cast<std::size_t>(image.height) * 3);
  return image;
}

void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::string*>(context);
  out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::string encodeSquare(const Rgb& image, const CropRect& crop, int side) {
  std::vector<unsigned char> scaled(static_cast<std::size_t>(side) * side * 3);
  const unsigned char* origin =
      image.pixels.data() + (static_cast<std::size_t>(crop.y) * image.width + crop.x) * 3;
  stbir_resize_uint8(origin, crop.width, crop.height, image.width * 3, scaled.data(), side, side, 0,
                     3);
  std::string jpeg;
  stbi_write_jpg_to_func(&appendBytes, &jpeg, side, side, 3, scaled.data(), 90);
  return jpeg;
}

}  // namespace

AvatarError makeAvatar(const std::string& file, const std::optional<CropRect>& crop,
                       std::size_t maxDecodedBytes, AvatarImages& out) {
  bool tooLarge = false;
  auto image = decode(file, maxDecodedBytes, tooLarge);
  if (tooLarge) return AvatarError::TooLarge;
  if (!image || image->width <= 0 || image->height <= 0) return AvatarError::InvalidImage;
  CropRect rect;
  if (crop) {
    rect = *crop;
    if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
        rect.width > image->width - rect.x || rect.height > image->height - rect.y ||
        std::abs(rect.width - rect.height) > 1) {
      return AvatarError::InvalidCrop;
    }
  } else {
    const int side = std::min(image->width, image->height);
    rect = {(image->width - side) / 2, (image->height - side) / 2, side, side};
  }
  out.small = encodeSquare(*image, rect, 64);
  out.medium = encodeSquare(*image, rect, 128);
  out.large = encodeSquare(*image, rect, 256);
  if (out.small.empty() || out.medium.empty() || out.large.empty()) {
    return AvatarError::InvalidImage;
  }
  return AvatarError::None;
}

}  // namespace vodozor::service

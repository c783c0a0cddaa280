#include "avatar.hpp"

// clang-format off
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>
#include <setjmp.h>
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

bool isPng(const std::string& file) { return file.starts_with("\x89PNG\r\n\x1a\n"); }
bool isJpeg(const std::string& file) { return file.starts_with("\xFF\xD8\xFF"); }

// What decoding holds at its peak: the RGB pixels, plus `extra` bytes a decoder keeps for the
// whole picture.
std::size_t rgbBytes(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

// PNG through libpng's own reader: rows are inflated one at a time straight into the RGB
// pixels (16-bit samples scaled, palettes expanded, alpha composed onto white), so what the
// compressed data inflates to beyond the picture's rows is never held.
std::optional<Rgb> decodePng(const std::string& file, std::size_t maxBytes, bool& tooLarge) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) {
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGB;
  Rgb image;
  image.width = static_cast<int>(std::min<png_uint_32>(png.width, 1u << 30));
  image.height = static_cast<int>(std::min<png_uint_32>(png.height, 1u << 30));
  if (image.width <= 0 || image.height <= 0 ||
      rgbBytes(image.width, image.height) + 16 * static_cast<std::size_t>(image.width) > maxBytes) {
    tooLarge = image.width > 0 && image.height > 0;
    png_image_free(&png);
    return std::nullopt;
  }
  image.pixels.resize(rgbBytes(image.width, image.height));
  const png_color white{255, 255, 255};
  if (!png_image_finish_read(&png, &white, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

// libjpeg reports failures by a long jump back to where they were caught; the functions that
// catch them hold no objects with destructors.
struct JpegErrors {
  jpeg_error_mgr manager;
  jmp_buf back;
  int code = 0;
};

void jpegFailed(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  errors->code = cinfo->err->msg_code;
  longjmp(errors->back, 1);
}

void jpegQuiet(j_common_ptr, int) {}

// A progressive picture may be cut into many scans, each a pass over every coefficient.
constexpr int kMaxJpegScans = 100;

void jpegProgress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) {
    cinfo->err->msg_code = JERR_TOO_LITTLE_DATA;  // any code: the scan count is the reason
    jpegFailed(cinfo);
  }
}

bool jpegHeader(jpeg_decompress_struct& cinfo, JpegErrors& errors, const std::string& file) {
  if (setjmp(errors.back)) return false;
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(file.data()),
               static_cast<unsigned long>(file.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
  cinfo.out_color_space = JCS_RGB;
  return true;
}

bool jpegPixels(jpeg_decompress_struct& cinfo, JpegErrors& errors, unsigned char* pixels) {
  if (setjmp(errors.back)) return false;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) return false;
  const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 3;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels + stride * cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) return false;
  }
  jpeg_abort_decompress(&cinfo);
  return true;
}

// JPEG through libjpeg with its memory bounded: whatever a picture asks for beyond the RGB
// pixels (a progressive picture keeps every coefficient) must fit in the rest of `maxBytes`,
// or decoding stops before that memory is taken.
std::optional<Rgb> decodeJpeg(const std::string& file, std::size_t maxBytes, bool& tooLarge) {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpegFailed;
  errors.manager.emit_message = jpegQuiet;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = jpegProgress;
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &progress;
  std::optional<Rgb> result;
  if (jpegHeader(cinfo, errors, file)) {
    Rgb image;
    image.width = static_cast<int>(std::min<JDIMENSION>(cinfo.image_width, 1u << 30));
    image.height = static_cast<int>(std::min<JDIMENSION>(cinfo.image_height, 1u << 30));
    const auto pixels = rgbBytes(image.width, image.height);
    if (image.width <= 0 || image.height <= 0 || pixels >= maxBytes) {
      tooLarge = image.width > 0 && image.height > 0;
    } else {
      cinfo.mem->max_memory_to_use = static_cast<long>(maxBytes - pixels);
      image.pixels.resize(pixels);
      if (jpegPixels(cinfo, errors, image.pixels.data())) {
        result = std::move(image);
      } else {
        tooLarge = errors.code == JERR_NO_BACKING_STORE || errors.code == JERR_OUT_OF_MEMORY;
      }
    }
  }
  jpeg_destroy_decompress(&cinfo);
  return result;
}

std::optional<Rgb> decode(const std::string& file, std::size_t maxBytes, bool& tooLarge) {
  Rgb image;
  const auto* data = reinterpret_cast<const std::uint8_t*>(file.data());
  if (isWebp(file)) {
    if (!WebPGetInfo(data, file.size(), &image.width, &image.height)) return std::nullopt;
    // The decoder's own ARGB pixels (lossless pictures) and the RGB copy.
    if (rgbBytes(image.width, image.height) / 3 * 7 > maxBytes) {
      tooLarge = true;
      return std::nullopt;
    }
    std::unique_ptr<std::uint8_t, decltype(&WebPFree)> rgb(
        WebPDecodeRGB(data, file.size(), &image.width, &image.height), &WebPFree);
    if (!rgb) return std::nullopt;
    image.pixels.assign(rgb.get(), rgb.get() + rgbBytes(image.width, image.height));
    return image;
  }
  // BMP, GIF and every other format are not read.
  if (isPng(file)) return decodePng(file, maxBytes, tooLarge);
  if (isJpeg(file)) return decodeJpeg(file, maxBytes, tooLarge);
  return std::nullopt;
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

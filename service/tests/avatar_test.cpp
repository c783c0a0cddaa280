// Picture decoding takes bounded memory whatever the file claims or inflates to.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "avatar.hpp"

namespace vodozor::service {
namespace {

// Builds pictures in memory that cost far more to decode than their file size suggests, passes
// them to makeAvatar with a 64 MiB limit, and measures how far the peak resident memory rises. The
// PNG is assembled by hand, chunk by chunk, with be32 writing the big-endian numbers, while the
// JPEGs come from libjpeg. Every picture is built before the first measurement, because the
// kernel's counter covers the whole process. Each case must reset the peak, read it, decode, and
// read it again, in that order.
std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// The checksum covers the kind and the data but not the length, so the first crc32 result seeds
// the second. The kind must be four characters long. For the empty IEND chunk the second call adds
// nothing and the checksum is that of the kind alone.
std::string pngChunk(const std::string& kind, const std::string& data) {
  const auto crc =
      crc32(crc32(0, reinterpret_cast<const Bytef*>(kind.data()), 4),
            reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  return be32(static_cast<std::uint32_t>(data.size())) + kind + data +
         be32(static_cast<std::uint32_t>(crc));
}

// A `side` x `side` 8-bit RGB PNG whose compressed data inflates to `inflated` bytes of zero
// rows: far more than the picture's rows hold.
std::string inflatingPng(std::uint32_t side, std::size_t inflated) {
  z_stream z{};
  deflateInit(&z, 9);
  std::string compressed;
  std::vector<unsigned char> zeros(1 << 20, 0);
  std::vector<unsigned char> out(1 << 16);
  // Input goes in blocks of 1 MiB, so 512 MiB takes 512 rounds and only the last, with 511 MiB
  // already fed, passes Z_FINISH. A size that is not a whole number of blocks is rounded up.
  for (std::size_t fed = 0; fed < inflated; fed += zeros.size()) {
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(zeros.size());
    const int flush = fed + zeros.size() >= inflated ? Z_FINISH : Z_NO_FLUSH;
    // A full output buffer means deflate may hold more, so it is called again with the same flush;
    // spare room means this block is done.
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      compressed.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  std::string header = be32(side) + be32(side) + std::string{8, 2, 0, 0, 0};
  return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header) + pngChunk("IDAT", compressed) +
         pngChunk("IEND", "");
}

// A grey JPEG, progressive or baseline, with every component at full resolution.
std::string jpeg(int width, int height, bool progressive) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 50, TRUE);
  // This has to follow jpeg_set_defaults, which would otherwise leave the colour components
  // subsampled.
  for (int i = 0; i < cinfo.num_components; ++i) {
    cinfo.comp_info[i].h_samp_factor = 1;
    cinfo.comp_info[i].v_samp_factor = 1;
  }
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3, 128);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  // jpeg_mem_dest allocated the buffer because it was given a null one, and destroying the
  // compressor does not release it.
  std::free(buffer);
  return out;
}

// The process's peak resident memory in bytes; resetPeak() starts a new peak from now.
std::size_t peakBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The kernel reports the value in kB, hence the factor 1024; stoull skips the padding before
    // the number and stops at the unit.
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

bool resetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  // Flushing here makes a refused write show up in the result instead of being lost in the
  // destructor.
  return static_cast<bool>(clear.flush());
}

TEST(AvatarDecoding, PeakMemoryIsBoundedWhateverTheFile) {
  constexpr std::size_t kBound = 64u << 20;
  struct Case {
    std::string what, file;
    AvatarError result;
  };
  std::vector<Case> cases;
  cases.push_back({"a 1000 x 1000 PNG inflating to 512 MB", inflatingPng(1000, 512u << 20),
                   AvatarError::InvalidImage});
  // A progressive decoder keeps the coefficients of the whole picture: 3900 x 3900 x 3 components
  // x 2 bytes is about 87 MiB, over the limit, while 600 x 400 needs under 2 MiB.
  cases.push_back(
      {"a 3900 x 3900 progressive JPEG", jpeg(3900, 3900, true), AvatarError::TooLarge});
  cases.push_back({"a 600 x 400 progressive JPEG", jpeg(600, 400, true), AvatarError::None});
  cases.push_back({"a 4000 x 3000 baseline JPEG", jpeg(4000, 3000, false), AvatarError::None});
  for (const auto& c : cases) {
    ASSERT_TRUE(resetPeak());
    const auto before = peakBytes();
    AvatarImages images;
    const auto result = makeAvatar(c.file, std::nullopt, kBound, images);
    const auto grew = peakBytes() - before;
    // The expected value only selects this branch: any result except TooLarge passes, and if it is
    // None the large picture is checked below.
    if (c.result == AvatarError::InvalidImage) {
      // Past its rows the data is refused or ignored, never held.
      EXPECT_NE(result, AvatarError::TooLarge) << c.what;
    } else {
      EXPECT_EQ(result, c.result) << c.what;
    }
    EXPECT_LE(grew, kBound) << c.what << ": " << (grew >> 20) << " MiB";
    if (result == AvatarError::None) {
      EXPECT_FALSE(images.large.empty()) << c.what;
    }
  }
}

}  // namespace
}  // namespace vodozor::service

#include "avatar_store.hpp"

#include <sodium.h>

#include <array>
#include <cstdlib>
#include <fstream>

#include "../avatar.hpp"
#include "users.hpp"

namespace vodozor::service::detail {

namespace {

constexpr std::array kSizes = {"small", "medium", "large"};

std::string toBase64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::optional<std::string> fromBase64(const std::string& text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

std::optional<std::string> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

void removeAvatar(Context& c, const std::string& key) {
  c.db->prepare("DELETE FROM avatars WHERE key = ?").bind(1, key).run();
}

std::optional<std::string> avatarImage(Context& c, const std::string& key,
                                       const std::string& size) {
  if (std::find(kSizes.begin(), kSizes.end(), size) == kSizes.end()) return std::nullopt;
  auto st = c.db->prepare("SELECT " + size + " FROM avatars WHERE key = ?");
  st.bind(1, key);
  if (!st.step()) return std::nullopt;
  return fromBase64(st.text(0));
}

int moveAvatarFilesIn(Database& db, const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return 0;
  std::vector<std::string> moved;
  {
    Transaction tx(db);
    std::vector<std::string> keys;
    {
      auto st = db.prepare(
          "SELECT avatar_key FROM users WHERE avatar_key IS NOT NULL AND avatar_key NOT IN "
          "(SELECT key FROM avatars)");
      while (st.step()) keys.push_back(st.text(0));
    }
    for (const auto& key : keys) {
      std::vector<SqlValue> values = {key};
      for (const char* size : kSizes) {
        const auto bytes = readFile(dir / (key + "-" + size + ".jpg"));
        if (!bytes) break;
        values.emplace_back(toBase64(*bytes));
      }
      if (values.size() != 1 + kSizes.size()) continue;  // files missing: nothing to move
      db.prepare(
            "INSERT INTO avatars (key, small, medium, large) VALUES (?, ?, ?, ?) ON "
            "CONFLICT(key) DO NOTHING")
          .bindAll(values)
          .run();
      moved.push_back(key);
    }
    tx.commit();
  }
  db.durable();
  // The files go once the database holds their pictures.
  for (const auto& key : moved) {
    for (const char* size : kSizes) std::filesystem::remove(dir / (key + "-" + size + ".jpg"), ec);
  }
  return static_cast<int>(moved.size());
}

// Decodes, crops and stores an uploaded picture, then points the account at it.
void storeAvatar(Context& c, std::int64_t userId, const Request& req, const Json& form) {
  const auto file = req.get_file_value("avatar");
  if (file.content.size() > c.opt.maxAvatarBytes) throw ApiError{413, "avatar_too_large"};
  std::optional<CropRect> crop;
  const auto x = optionalInteger(form, "crop_x");
  const auto y = optionalInteger(form, "crop_y");
  const auto w = optionalInteger(form, "crop_width");
  const auto h = optionalInteger(form, "crop_height");
  if (x || y || w || h) {
    if (!(x && y && w && h) || std::llabs(*x) > 1 << 20 || std::llabs(*y) > 1 << 20 ||
        std::llabs(*w) > 1 << 20 || std::llabs(*h) > 1 << 20) {
      throw ApiError{400, "invalid_crop"};
    }
    crop = CropRect{static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*w),
                    static_cast<int>(*h)};
  }
  AvatarImages images;
  AvatarError result = AvatarError::None;
  {
    // Decoding takes memory in proportion to the picture: only a few run at once.
    if (!c.decodes.try_acquire_for(c.opt.avatarDecodeWait)) {
      throw ApiError{503, "service_busy", 1};
    }
    struct Release {
      std::counting_semaphore<64>& slots;
      ~Release() { slots.release(); }
    } release{c.decodes};
    result = makeAvatar(file.content, crop, c.opt.maxAvatarDecodedBytes, images);
  }
  switch (result) {
    case AvatarError::InvalidImage:
      throw ApiError{400, "invalid_image"};
    case AvatarError::InvalidCrop:
      throw ApiError{400, "invalid_crop"};
    case AvatarError::TooLarge:
      throw ApiError{413, "image_too_large"};
    case AvatarError::None:
      break;
  }
  const auto key = randomToken();
  Transaction tx(*c.db);
  c.db->lockAccount(userId);
  const auto user = findUser(c, userId);
  if (!user) throw ApiError{404, "user_not_found"};
  c.db->prepare("INSERT INTO avatars (key, small, medium, large) VALUES (?, ?, ?, ?)")
      .bindAll({key, toBase64(images.small), toBase64(images.medium), toBase64(images.large)})
      .run();
  c.db->prepare("UPDATE users SET avatar_key = ? WHERE id = ?").bindAll({key, userId}).run();
  if (user->avatarKey) removeAvatar(c, *user->avatarKey);
  tx.commit();
}

}  // namespace vodozor::service::detail

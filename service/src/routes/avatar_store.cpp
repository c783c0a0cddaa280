#include "avatar_store.hpp"

#include <cstdlib>
#include <fstream>

#include "../avatar.hpp"
#include "users.hpp"

namespace vodozor::service::detail {

void removeAvatarFiles(Context& c, const std::string& key) {
  std::error_code ec;
  for (const char* size : {"small", "medium", "large"}) {
    std::filesystem::remove(c.opt.dataDir / "avatars" / (key + "-" + size + ".jpg"), ec);
  }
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
  const auto dir = c.opt.dataDir / "avatars";
  for (const auto& [size, bytes] :
       {std::pair{"small", &images.small}, std::pair{"medium", &images.medium},
        std::pair{"large", &images.large}}) {
    std::ofstream out(dir / (key + "-" + size + ".jpg"), std::ios::binary);
    out << *bytes;
    if (!out) {
      removeAvatarFiles(c, key);
      throw std::runtime_error("cannot store avatar");
    }
  }
  std::string old;
  try {
    Transaction tx(*c.db);
    c.db->lockAccount(userId);
    const auto user = findUser(c, userId);
    if (!user) throw ApiError{404, "user_not_found"};
    old = user->avatarKey.value_or("");
    c.db->prepare("UPDATE users SET avatar_key = ? WHERE id = ?").bindAll({key, userId}).run();
    tx.commit();
  } catch (...) {
    removeAvatarFiles(c, key);
    throw;
  }
  if (!old.empty()) {
    // The old picture goes once the account no longer names it on disk.
    c.db->durable();
    removeAvatarFiles(c, old);
  }
}

}  // namespace vodozor::service::detail

// Account pictures in the database: decoded, cropped and stored in three sizes under a random
// key (base64 JPEGs in `avatars`), the account pointed at the new key and the old picture
// removed in the same transaction, so any instance on the database serves them.
#pragma once

#include "context.hpp"

namespace vodozor::service::detail {

void storeAvatar(Context& c, std::int64_t userId, const Request& req, const Json& form);
// The JPEG of one size ("small", "medium", "large") of the picture `key`; nullopt when none.
std::optional<std::string> avatarImage(Context& c, const std::string& key, const std::string& size);
// Inside the caller's transaction: the picture `key` is gone.
void removeAvatar(Context& c, const std::string& key);
// Moves the pictures an earlier version kept as files in `dir` (<key>-<size>.jpg) into the
// database, for the accounts that name them, then removes those files. Returns how many moved.
int moveAvatarFilesIn(Database& db, const std::filesystem::path& dir);

}  // namespace vodozor::service::detail

// Account pictures on disk: decoded, cropped and stored in three sizes under a random key in
// the data folder's avatars/, the account pointed at the new key, the old files removed.
#pragma once

#include "context.hpp"

namespace vodozor::service::detail {

void storeAvatar(Context& c, std::int64_t userId, const Request& req, const Json& form);
void removeAvatarFiles(Context& c, const std::string& key);

}  // namespace vodozor::service::detail

// Accounts: the user row read once into a named struct, its JSON, passwords and deletion.
#pragma once

#include "context.hpp"

namespace vodozor::service::detail {

// One row of `users`, as every endpoint reads it.
struct UserRow {
  std::int64_t id = 0;
  std::string email;
  std::string name;
  std::string passwordHash;
  std::string language;
  bool emailVerified = false;
  bool active = true;
  bool superuser = false;
  bool acceptedResponsibility = false;
  std::optional<std::string> avatarKey;
  std::optional<std::string> lastLogin;
  std::string dateJoined;
};

// The columns UserRow is read from, in its order, for a SELECT of `users`.
extern const char* const kUserColumns;
UserRow readUser(const Statement& row);
std::optional<UserRow> findUser(Context& c, std::int64_t id);
std::optional<UserRow> findUserByEmail(Context& c, const std::string& email);
std::optional<std::int64_t> userIdByEmail(Context& c, const std::string& email);

// The account as the signed-in user sees it (avatar links under `base`).
Json userJson(const UserRow& user, const std::string& base);
// The same for the account `id`; 404 user_not_found when it is gone.
Json userJson(Context& c, std::int64_t id, const std::string& base);

void checkPassword(const std::string& password);
std::string hashOrFail(Context& c, const std::string& password);
// Deletes the account and its pictures; sessions, codes, profile, tanks, plans, folders,
// shares and e-mail logs go with it.
void deleteUser(Context& c, std::int64_t userId, const std::optional<std::string>& avatarKey);

}  // namespace vodozor::service::detail

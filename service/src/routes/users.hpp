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

// Stores the addresses of accounts made before addresses were case-folded (only ASCII letters
// were lowercased then) in their folded form, so their owners still sign in whatever case they
// type. An address whose folded form another account holds stays as it is. Returns how many
// were folded.
int foldStoredEmails(Database& db);

void checkPassword(const std::string& password);
// The login limiter's keys for an account: its wrong passwords from the request's address, and
// from all addresses.
std::string loginPairKey(Context& c, const Request& req, const std::string& email);
std::string loginAccountKey(const std::string& email);
// Where a password try for `email` is counted: a known device's own counter (devices.hpp) while
// it has room, else the login counters of the account (empty key).
struct PasswordTry {
  std::string deviceKey;
};
// 429 when the counters this try goes to are full (counts nothing).
PasswordTry checkLoginLimits(Context& c, const Request& req, const std::string& email);
// Counts one wrong password for `email` where `attempt` says.
void countWrongPassword(Context& c, const Request& req, const std::string& email,
                        const PasswordTry& attempt);
// The current password a sensitive change must carry (`current_password` in `body`): missing or
// wrong answers 400 wrong_current_password (never 401, which would end the session), and a wrong
// one counts as a failed login of the account, so it cannot be guessed faster than a login.
void checkCurrentPassword(Context& c, const Request& req, const UserRow& user, const Json& body);
std::string hashOrFail(Context& c, const std::string& password);
// Deletes the account and its pictures; sessions, codes, profile, tanks, plans, folders,
// shares and e-mail logs go with it.
void deleteUser(Context& c, std::int64_t userId, const std::optional<std::string>& avatarKey);

}  // namespace vodozor::service::detail

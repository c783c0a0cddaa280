/*
 * Reads accounts from `users` into UserRow, turns them into JSON and guards the password checks
 * made against them. Lookups by id or e-mail share one column list and one reader, so the two must
 * change together. A password try has a fixed order: checkLoginLimits picks the counters and
 * refuses a full one, the password is verified, and a wrong one goes to countWrongPassword with
 * the PasswordTry from the first step. foldStoredEmails stands apart and runs when the service
 * starts.
 */
#include "users.hpp"

#include "avatar_store.hpp"
#include "devices.hpp"

namespace vodozor::service::detail {

// readUser takes these columns by position, from 0 for id to 11 for date_joined, so a column put
// in the middle shifts those after it.
const char* const kUserColumns =
    "id, email, name, password_hash, language, is_email_verified, is_active, is_superuser, "
    "accepted_responsibility, avatar_key, last_login, date_joined";

UserRow readUser(const Statement& row) {
  // NULL becomes nullopt and not an empty string; userJson relies on this to tell an account
  // without a picture.
  auto optionalText = [&](int column) {
    return row.isNull(column) ? std::nullopt : std::optional<std::string>(row.text(column));
  };
  return UserRow{row.integer(0),      row.text(1),         row.text(2),         row.text(3),
                 row.text(4),         row.integer(5) != 0, row.integer(6) != 0, row.integer(7) != 0,
                 row.integer(8) != 0, optionalText(9),     optionalText(10),    row.text(11)};
}

std::optional<UserRow> findUser(Context& c, std::int64_t id) {
  auto st = c.db->prepare(std::string("SELECT ") + kUserColumns + " FROM users WHERE id = ?");
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  return readUser(st);
}

std::optional<UserRow> findUserByEmail(Context& c, const std::string& email) {
  auto st = c.db->prepare(std::string("SELECT ") + kUserColumns + " FROM users WHERE email = ?");
  st.bind(1, email);
  if (!st.step()) return std::nullopt;
  return readUser(st);
}

std::optional<std::int64_t> userIdByEmail(Context& c, const std::string& email) {
  auto st = c.db->prepare("SELECT id FROM users WHERE email = ?");
  st.bind(1, email);
  if (!st.step()) return std::nullopt;
  return st.integer(0);
}

// The password hash, is_active and last_login are left out on purpose of what the client gets.
Json userJson(const UserRow& u, const std::string& base) {
  Json user = {{"id", u.id},
               {"email", u.email},
               {"name", u.name},
               {"language", u.language},
               {"is_email_verified", u.emailVerified},
               {"is_superuser", u.superuser},
               {"accepted_responsibility", u.acceptedResponsibility},
               {"date_joined", u.dateJoined}};
  // For the key `k` the small link ends in /api/media/avatars/k-small.jpg. Without a key the
  // object has no "avatar" member at all, so readers must expect it to be absent.
  if (u.avatarKey) {
    const auto prefix = base + "/api/media/avatars/" + *u.avatarKey;
    user["avatar"] = {{"small", prefix + "-small.jpg"},
                      {"medium", prefix + "-medium.jpg"},
                      {"large", prefix + "-large.jpg"}};
  }
  return user;
}

Json userJson(Context& c, std::int64_t id, const std::string& base) {
  const auto user = findUser(c, id);
  if (!user) throw ApiError{404, "user_not_found"};
  return userJson(*user, base);
}

void checkPassword(const std::string& password) {
  // size() counts bytes, not characters: "é" in UTF-8 counts as two. Both bounds are themselves
  // accepted.
  if (password.size() < kMinPasswordLength) throw ApiError{400, "password_too_weak"};
  if (password.size() > kMaxPasswordLength) throw ApiError{400, "password_too_long"};
}

int foldStoredEmails(Database& db) {
  // Changes are collected first and written after the SELECT has gone out of scope, so no row is
  // updated while the table is still being read.
  std::vector<std::pair<std::int64_t, std::string>> folds;
  Transaction tx(db);
  {
    auto st = db.prepare("SELECT id, email FROM users");
    while (st.step()) {
      const auto email = st.text(1);
      // ASCII addresses were lowercased already, which is their folded form.
      if (std::all_of(email.begin(), email.end(), [](unsigned char ch) { return ch < 0x80; })) {
        continue;
      }
      if (auto folded = foldCase(email); folded && *folded != email) {
        folds.emplace_back(st.integer(0), *folded);
      }
    }
  }
  int changed = 0;
  for (const auto& [id, folded] : folds) {
    // If two rows hold ÉVA and Éva before the same domain, the first update takes éva; the second
    // then finds it held, changes nothing and keeps its spelling.
    changed += db.prepare(
                     "UPDATE users SET email = ?1 WHERE id = ?2 AND NOT EXISTS (SELECT 1 FROM "
                     "users WHERE email = ?1)")
                   .bindAll({folded, id})
                   .run();
  }
  tx.commit();
  return changed;
}

std::string loginPairKey(Context& c, const Request& req, const std::string& email) {
  return "login:" + email + " " + c.clientAddress(req);
}

std::string loginAccountKey(const std::string& email) { return "login:" + email; }

PasswordTry checkLoginLimits(Context& c, const Request& req, const std::string& email) {
  // A known device with room in its own counter skips the account's counters, so its owner can
  // still sign in after others have filled them. Once that counter is full, the try falls through
  // to the shared ones.
  if (const auto device = knownDevice(c, req, email)) {
    const auto key = "login:device:" + *device;
    if (c.limiter->blocked(key, c.opt.limits.loginPerAccount, c.opt.limits.window, c.now()) == 0) {
      return {key};
    }
  }
  for (const auto& [key, max] :
       {std::pair{loginPairKey(c, req, email), c.opt.limits.loginPerAccount},
        std::pair{loginAccountKey(email), c.opt.limits.loginFailuresPerAccount}}) {
    // blocked() gives 0 while there is room, else the wait that the client is told in Retry-After.
    if (const auto wait = c.limiter->blocked(key, max, c.opt.limits.window, c.now()); wait > 0) {
      throw ApiError{429, "too_many_requests", wait};
    }
  }
  return {};
}

void countWrongPassword(Context& c, const Request& req, const std::string& email,
                        const PasswordTry& attempt) {
  if (!attempt.deviceKey.empty()) {
    c.limiter->hit(attempt.deviceKey, c.opt.limits.loginPerAccount, c.opt.limits.window, c.now());
    return;
  }
  // Keys and maxima must match those in checkLoginLimits, or failures would be counted where no
  // check looks.
  c.limiter->hit(loginPairKey(c, req, email), c.opt.limits.loginPerAccount, c.opt.limits.window,
                 c.now());
  c.limiter->hit(loginAccountKey(email), c.opt.limits.loginFailuresPerAccount, c.opt.limits.window,
                 c.now());
}

void checkCurrentPassword(Context& c, const Request& req, const UserRow& user, const Json& body) {
  const auto it = body.find("current_password");
  if (it == body.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    throw ApiError{400, "wrong_current_password"};
  }
  // The limits come before the hash, so a blocked account costs no password work.
  const auto attempt = checkLoginLimits(c, req, user.email);
  const auto& password = it->get_ref<const std::string&>();
  // An overlong password is never hashed, yet it still counts as a wrong one.
  if (password.size() > kMaxPasswordLength ||
      !c.passwordWork([&] { return verifyPassword(password, user.passwordHash); })) {
    countWrongPassword(c, req, user.email, attempt);
    throw ApiError{400, "wrong_current_password"};
  }
}

std::string hashOrFail(Context& c, const std::string& password) {
  auto hash = c.passwordWork([&] { return hashPassword(password, c.cost()); });
  if (!hash) throw std::runtime_error("password hashing failed");
  return *hash;
}

// The caller passes the avatar key because it can't be read once the row is gone.
void deleteUser(Context& c, std::int64_t userId, const std::optional<std::string>& avatarKey) {
  c.db->prepare("DELETE FROM users WHERE id = ?").bind(1, userId).run();
  if (avatarKey) removeAvatar(c, *avatarKey);
}

}  // namespace vodozor::service::detail

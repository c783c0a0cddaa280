#include "users.hpp"

#include "avatar_store.hpp"

namespace vodozor::service::detail {

const char* const kUserColumns =
    "id, email, name, password_hash, language, is_email_verified, is_active, is_superuser, "
    "accepted_responsibility, avatar_key, last_login, date_joined";

UserRow readUser(const Statement& row) {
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

Json userJson(const UserRow& u, const std::string& base) {
  Json user = {{"id", u.id},
               {"email", u.email},
               {"name", u.name},
               {"language", u.language},
               {"is_email_verified", u.emailVerified},
               {"is_superuser", u.superuser},
               {"accepted_responsibility", u.acceptedResponsibility},
               {"date_joined", u.dateJoined}};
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
  if (password.size() < kMinPasswordLength) throw ApiError{400, "password_too_weak"};
  if (password.size() > kMaxPasswordLength) throw ApiError{400, "password_too_long"};
}

std::string hashOrFail(Context& c, const std::string& password) {
  auto hash = hashPassword(password, c.cost());
  if (!hash) throw std::runtime_error("password hashing failed");
  return *hash;
}

void deleteUser(Context& c, std::int64_t userId, const std::optional<std::string>& avatarKey) {
  c.db->prepare("DELETE FROM users WHERE id = ?").bind(1, userId).run();
  if (avatarKey) {
    c.db->durable();  // the files go once the deletion is on disk
    removeAvatarFiles(c, *avatarKey);
  }
}

}  // namespace vodozor::service::detail

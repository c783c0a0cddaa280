// The signed-in account: who am I, name, password, language, picture, e-mail change,
// acceptance of responsibility and deletion.
#include "avatar_store.hpp"
#include "codes.hpp"
#include "sessions.hpp"
#include "users.hpp"

#include <fstream>
#include <sstream>

namespace vodozor::service::detail {

void changePassword(Context& c, const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto current = requiredString(body, "current_password");
  const auto next = requiredString(body, "new_password");
  Auth auth;
  std::string hash;
  {
    auto lock = c.db->lock();
    auth = authenticate(c, req);
    const auto user = findUser(c, auth.userId);
    if (!user) throw ApiError{401, "invalid_token"};
    hash = user->passwordHash;
  }
  c.limit("password:" + std::to_string(auth.userId), c.opt.limits.loginPerAccount);
  // 400, not 401: a wrong current password must not end the session.
  if (current.size() > kMaxPasswordLength || !verifyPassword(current, hash)) {
    throw ApiError{400, "invalid_credentials"};
  }
  checkPassword(next);
  const auto newHash = hashOrFail(c, next);
  auto lock = c.db->lock();
  Transaction tx(*c.db);
  c.db->prepare("UPDATE users SET password_hash = ? WHERE id = ?")
      .bindAll({newHash, auth.userId})
      .run();
  c.db->prepare("UPDATE sessions SET revoked = 1 WHERE user_id = ? AND id != ?")
      .bindAll({auth.userId, auth.sessionId})
      .run();
  cancelCodes(c, auth.userId);
  tx.commit();
  reply(res, 200, {{"status", "password_changed"}});
}

void requestEmailChange(Context& c, const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = normaliseEmail(requiredString(body, "new_email"));
  std::int64_t userId = 0;
  std::string code;
  {
    auto lock = c.db->lock();
    userId = authenticate(c, req).userId;
    c.limit("resend:user:" + std::to_string(userId), c.opt.limits.resendsPerAccount);
    Transaction tx(*c.db);
    if (auto owner = userIdByEmail(c, email)) {
      throw ApiError{*owner == userId ? 400 : 409,
                     *owner == userId ? "email_unchanged" : "email_already_registered"};
    }
    code = issueCode(c, userId, "email_change", email);
    tx.commit();
  }
  sendCode(c, userId, email, "email_change", code);
  reply(res, 200, {{"status", "code_sent"}});
}

void confirmEmailChange(Context& c, const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto code = requiredString(body, "code");
  c.limit("code-addr:" + c.clientAddress(req), c.opt.limits.codeChecksPerAddress);
  std::string oldEmail;
  std::string newEmail;
  std::int64_t userId = 0;
  {
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    userId = auth.userId;
    c.limit("code:user:" + std::to_string(userId), c.opt.limits.codeChecksPerAccount);
    Transaction tx(*c.db);
    auto checked = checkCode(c, userId, "email_change", code);
    if (!checked) {
      tx.commit();
      throw ApiError{400, "invalid_verification_token"};
    }
    newEmail = *checked;
    if (userIdByEmail(c, newEmail)) throw ApiError{409, "email_already_registered"};
    const auto user = findUser(c, userId);
    if (!user) throw ApiError{401, "invalid_token"};
    oldEmail = user->email;
    c.db->prepare("UPDATE users SET email = ? WHERE id = ?").bindAll({newEmail, userId}).run();
    // As after a password change, only the session that confirmed stays signed in.
    c.db->prepare("UPDATE sessions SET revoked = 1 WHERE user_id = ? AND id != ?")
        .bindAll({userId, auth.sessionId})
        .run();
    cancelCodes(c, userId);
    tx.commit();
  }
  c.sendMail(userId, {oldEmail, "Your Vodozor e-mail address was changed",
                      "Hello,\n\nThe e-mail address of your Vodozor account was changed to " +
                          newEmail + ".\nIf you did not do this, contact us at once.\n\nVodozor\n",
                      "warning"});
  reply(res, 200, {{"new_email", newEmail}});
}

void accountRoutes(Context& c, Router& http) {
  http.Put("/api/auth/profile/password", c.wrap(changePassword));
  http.Post("/api/auth/profile/email/request-change", c.wrap(requestEmailChange));
  http.Post("/api/auth/profile/email/confirm-change", c.wrap(confirmEmailChange));
  http.Get("/api/auth/me", c.wrap([&c](const Request& req, Response& res) {
    auto lease = c.db->read();
    reply(res, 200, userJson(c, authenticate(c, req).userId, c.baseUrl(req)));
  }));
  http.Put("/api/auth/profile/update", c.wrap([&c](const Request& req, Response& res) {
    const auto name = trim(requiredString(jsonObject(req), "name"));
    if (name.empty() || name.size() > kMaxNameLength) throw ApiError{400, "invalid_name"};
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    c.db->prepare("UPDATE users SET name = ? WHERE id = ?").bindAll({name, auth.userId}).run();
    reply(res, 200, userJson(c, auth.userId, c.baseUrl(req)));
  }));
  http.Put("/api/auth/profile/language", c.wrap([&c](const Request& req, Response& res) {
    const auto language = requiredString(jsonObject(req), "language");
    if (!kLanguages.contains(language)) throw ApiError{400, "invalid_language"};
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    c.db->prepare("UPDATE users SET language = ? WHERE id = ?")
        .bindAll({language, auth.userId})
        .run();
    reply(res, 200, userJson(c, auth.userId, c.baseUrl(req)));
  }));
  http.Put("/api/auth/profile/avatar", c.wrap([&c](const Request& req, Response& res) {
    std::int64_t userId = 0;
    {
      auto lock = c.db->lock();
      userId = authenticate(c, req).userId;
    }
    if (!req.is_multipart_form_data() || !req.has_file("avatar")) {
      throw ApiError{400, "missing_avatar"};
    }
    storeAvatar(c, userId, req, formOrJson(req));
    auto lock = c.db->lock();
    reply(res, 200, userJson(c, userId, c.baseUrl(req)));
  }));
  http.Post("/api/auth/accept-responsibility", c.wrap([&c](const Request& req, Response& res) {
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    c.db->prepare("UPDATE users SET accepted_responsibility = 1 WHERE id = ?")
        .bind(1, auth.userId)
        .run();
    reply(res, 200, userJson(c, auth.userId, c.baseUrl(req)));
  }));
  http.Post("/api/auth/delete-account", c.wrap([&c](const Request& req, Response& res) {
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    const auto user = findUser(c, auth.userId);
    if (user) deleteUser(c, auth.userId, user->avatarKey);
    reply(res, 200, {{"status", "deleted"}});
  }));
  http.Get(R"(/api/media/avatars/([A-Za-z0-9_-]{20,64})-(small|medium|large)\.jpg)",
           c.wrap([&c](const Request& req, Response& res) {
             const auto file = c.opt.dataDir / "avatars" /
                               (req.matches[1].str() + "-" + req.matches[2].str() + ".jpg");
             std::ifstream in(file, std::ios::binary);
             if (!in) throw ApiError{404, "not_found"};
             std::stringstream bytes;
             bytes << in.rdbuf();
             res.set_content(bytes.str(), "image/jpeg");
           }));
}

}  // namespace vodozor::service::detail

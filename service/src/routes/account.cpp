// The signed-in account: who am I, name, password, language, picture, e-mail change,
// acceptance of responsibility and deletion.
#include "common.hpp"

#include <fstream>
#include <sstream>

namespace vodozor::service::detail {

void Service::changePassword(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto current = requiredString(body, "current_password");
  const auto next = requiredString(body, "new_password");
  Auth auth;
  std::string hash;
  {
    auto lock = db_->lock();
    auth = authenticate(req);
    auto st = db_->prepare("SELECT password_hash FROM users WHERE id = ?");
    st.bind(1, auth.userId);
    if (!st.step()) throw ApiError{401, "invalid_token"};
    hash = st.text(0);
  }
  limit("password:" + std::to_string(auth.userId), opt_.limits.loginPerAccount);
  // 400, not 401: a wrong current password must not end the session.
  if (current.size() > kMaxPasswordLength || !verifyPassword(current, hash)) {
    throw ApiError{400, "invalid_credentials"};
  }
  checkPassword(next);
  const auto newHash = hashOrFail(next);
  auto lock = db_->lock();
  Transaction tx(*db_);
  db_->prepare("UPDATE users SET password_hash = ? WHERE id = ?")
      .bindAll({newHash, auth.userId})
      .run();
  db_->prepare("UPDATE sessions SET revoked = 1 WHERE user_id = ? AND id != ?")
      .bindAll({auth.userId, auth.sessionId})
      .run();
  tx.commit();
  reply(res, 200, {{"status", "password_changed"}});
}

void Service::requestEmailChange(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = normaliseEmail(requiredString(body, "new_email"));
  std::int64_t userId = 0;
  std::string code;
  {
    auto lock = db_->lock();
    userId = authenticate(req).userId;
    limit("resend:user:" + std::to_string(userId), opt_.limits.resendsPerAccount);
    Transaction tx(*db_);
    if (auto owner = userIdByEmail(email)) {
      throw ApiError{*owner == userId ? 400 : 409,
                     *owner == userId ? "email_unchanged" : "email_already_registered"};
    }
    code = issueCode(userId, "email_change", email);
    tx.commit();
  }
  sendCode(userId, email, "email_change", code);
  reply(res, 200, {{"status", "code_sent"}});
}

void Service::confirmEmailChange(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto code = requiredString(body, "code");
  limit("code-addr:" + clientAddress(req), opt_.limits.codeChecksPerAddress);
  std::string oldEmail;
  std::string newEmail;
  std::int64_t userId = 0;
  {
    auto lock = db_->lock();
    const auto auth = authenticate(req);
    userId = auth.userId;
    limit("code:user:" + std::to_string(userId), opt_.limits.codeChecksPerAccount);
    Transaction tx(*db_);
    auto checked = checkCode(userId, "email_change", code);
    if (!checked) {
      tx.commit();
      throw ApiError{400, "invalid_verification_token"};
    }
    newEmail = *checked;
    if (userIdByEmail(newEmail)) throw ApiError{409, "email_already_registered"};
    auto st = db_->prepare("SELECT email FROM users WHERE id = ?");
    st.bind(1, userId);
    st.step();
    oldEmail = st.text(0);
    db_->prepare("UPDATE users SET email = ? WHERE id = ?").bindAll({newEmail, userId}).run();
    // As after a password change, only the session that confirmed stays signed in.
    db_->prepare("UPDATE sessions SET revoked = 1 WHERE user_id = ? AND id != ?")
        .bindAll({userId, auth.sessionId})
        .run();
    tx.commit();
  }
  sendMail(userId, {oldEmail, "Your Vodozor e-mail address was changed",
                    "Hello,\n\nThe e-mail address of your Vodozor account was changed to " +
                        newEmail + ".\nIf you did not do this, contact us at once.\n\nVodozor\n",
                    "warning"});
  reply(res, 200, {{"new_email", newEmail}});
}

void Service::accountRoutes() {
  http_.Put("/api/auth/profile/password", bind(&Service::changePassword));
  http_.Post("/api/auth/profile/email/request-change", bind(&Service::requestEmailChange));
  http_.Post("/api/auth/profile/email/confirm-change", bind(&Service::confirmEmailChange));
  http_.Get("/api/auth/me", wrap([this](const Request& req, Response& res) {
              auto lease = db_->read();
              reply(res, 200, userJson(authenticate(req).userId, baseUrl(req)));
            }));
  http_.Put(
      "/api/auth/profile/update", wrap([this](const Request& req, Response& res) {
        const auto name = trim(requiredString(jsonObject(req), "name"));
        if (name.empty() || name.size() > kMaxNameLength) throw ApiError{400, "invalid_name"};
        auto lock = db_->lock();
        const auto auth = authenticate(req);
        db_->prepare("UPDATE users SET name = ? WHERE id = ?").bindAll({name, auth.userId}).run();
        reply(res, 200, userJson(auth.userId, baseUrl(req)));
      }));
  http_.Put("/api/auth/profile/language", wrap([this](const Request& req, Response& res) {
              const auto language = requiredString(jsonObject(req), "language");
              if (!kLanguages.contains(language)) throw ApiError{400, "invalid_language"};
              auto lock = db_->lock();
              const auto auth = authenticate(req);
              db_->prepare("UPDATE users SET language = ? WHERE id = ?")
                  .bindAll({language, auth.userId})
                  .run();
              reply(res, 200, userJson(auth.userId, baseUrl(req)));
            }));
  http_.Put("/api/auth/profile/avatar", wrap([this](const Request& req, Response& res) {
              std::int64_t userId = 0;
              {
                auto lock = db_->lock();
                userId = authenticate(req).userId;
              }
              if (!req.is_multipart_form_data() || !req.has_file("avatar")) {
                throw ApiError{400, "missing_avatar"};
              }
              storeAvatar(userId, req, formOrJson(req));
              auto lock = db_->lock();
              reply(res, 200, userJson(userId, baseUrl(req)));
            }));
  http_.Post("/api/auth/accept-responsibility", wrap([this](const Request& req, Response& res) {
               auto lock = db_->lock();
               const auto auth = authenticate(req);
               db_->prepare("UPDATE users SET accepted_responsibility = 1 WHERE id = ?")
                   .bind(1, auth.userId)
                   .run();
               reply(res, 200, userJson(auth.userId, baseUrl(req)));
             }));
  http_.Post("/api/auth/delete-account", wrap([this](const Request& req, Response& res) {
               auto lock = db_->lock();
               const auto auth = authenticate(req);
               deleteUser(auth.userId, avatarKeyOf(auth.userId).value_or(""));
               reply(res, 200, {{"status", "deleted"}});
             }));
  http_.Get(R"(/api/media/avatars/([A-Za-z0-9_-]{20,64})-(small|medium|large)\.jpg)",
            wrap([this](const Request& req, Response& res) {
              const auto file = opt_.dataDir / "avatars" /
                                (req.matches[1].str() + "-" + req.matches[2].str() + ".jpg");
              std::ifstream in(file, std::ios::binary);
              if (!in) throw ApiError{404, "not_found"};
              std::stringstream bytes;
              bytes << in.rdbuf();
              res.set_content(bytes.str(), "image/jpeg");
            }));
}

}  // namespace vodozor::service::detail

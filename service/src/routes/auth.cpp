// Sign-up, e-mail verification, login, session refresh, logout and password reset.
#include "common.hpp"

namespace vodozor::service::detail {

void Service::signup(const Request& req, Response& res) {
  limit("signup:" + clientAddress(req), opt_.limits.signupsPerAddress);
  const Json form = formOrJson(req);
  const auto email = normaliseEmail(requiredString(form, "email"));
  const auto name = requiredString(form, "name");
  if (name.empty() || name.size() > kMaxNameLength) throw ApiError{400, "invalid_name"};
  const auto password = requiredString(form, "password");
  checkPassword(password);
  auto language = optionalString(form, "language").value_or("en");
  if (!kLanguages.contains(language)) throw ApiError{400, "invalid_language"};
  {
    auto lock = db_->lock();
    if (userIdByEmail(email)) throw ApiError{409, "email_already_registered"};
  }
  const auto hash = hashOrFail(password);
  std::int64_t userId = 0;
  std::string code;
  {
    auto lock = db_->lock();
    Transaction tx(*db_);
    // Another instance may sign the same address up at the same moment: one insert wins.
    auto insert = db_->prepare(
        "INSERT INTO users (email, name, password_hash, language, date_joined) "
        "VALUES (?, ?, ?, ?, ?) ON CONFLICT(email) DO NOTHING RETURNING id");
    insert.bindAll({email, name, hash, language, isoTime(now())});
    if (!insert.step()) throw ApiError{409, "email_already_registered"};
    userId = insert.integer(0);
    insert.run();
    db_->prepare("INSERT INTO diver_profiles (user_id, data) VALUES (?, ?)")
        .bindAll({userId, dump(defaultProfile())})
        .run();
    code = issueCode(userId, "verify");
    tx.commit();
  }
  if (req.has_file("avatar")) {
    try {
      storeAvatar(userId, req, form);
    } catch (const ApiError&) {
      // A refused picture must not leave a half-made account behind.
      auto lock = db_->lock();
      deleteUser(userId, "");
      throw;
    }
  }
  sendCode(userId, email, "verification", code);
  reply(res, 201, {{"email", email}, {"status", "verification_sent"}});
}

void Service::login(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = emailKey(requiredString(body, "email"));
  const auto password = requiredString(body, "password");
  const bool remember = optionalBool(body, "remember_me").value_or(false);
  limit("login-addr:" + clientAddress(req), opt_.limits.loginPerAddress);
  // Wrong passwords are counted per account and address, so a stranger's guesses never lock the
  // owner out, and under a higher ceiling per account, so many addresses cannot guess freely.
  const auto pairKey = "login:" + email + " " + clientAddress(req);
  const auto accountKey = "login:" + email;
  for (const auto& [key, max] : {std::pair{pairKey, opt_.limits.loginPerAccount},
                                 std::pair{accountKey, opt_.limits.loginFailuresPerAccount}}) {
    if (const auto wait = limiter_->blocked(key, max, opt_.limits.window, now()); wait > 0) {
      throw ApiError{429, "too_many_requests", wait};
    }
  }
  std::string hash = dummyHash_;
  std::optional<std::int64_t> userId;
  bool verified = false;
  bool active = false;
  {
    auto lock = db_->lock();
    auto st = db_->prepare(
        "SELECT id, password_hash, is_email_verified, is_active FROM users WHERE email = ?");
    st.bind(1, email);
    if (st.step()) {
      userId = st.integer(0);
      hash = st.text(1);
      verified = st.integer(2) != 0;
      active = st.integer(3) != 0;
    }
  }
  const bool matches = password.size() <= kMaxPasswordLength && verifyPassword(password, hash);
  if (!userId || !matches) {
    limiter_->hit(pairKey, opt_.limits.loginPerAccount, opt_.limits.window, now());
    limiter_->hit(accountKey, opt_.limits.loginFailuresPerAccount, opt_.limits.window, now());
    throw ApiError{401, "invalid_credentials"};
  }
  if (!verified) throw ApiError{403, "email_not_verified"};
  if (!active) throw ApiError{403, "account_inactive"};
  limiter_->forget(pairKey);
  const auto lifetime = remember ? opt_.rememberedSessionLifetime : opt_.sessionLifetime;
  auto lock = db_->lock();
  Transaction tx(*db_);
  auto result = loginResult(*userId, lifetime.count(), baseUrl(req));
  tx.commit();
  reply(res, 200, result);
}

void Service::verifyEmail(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = emailKey(requiredString(body, "email"));
  const auto code = requiredString(body, "code");
  limit("code-addr:" + clientAddress(req), opt_.limits.codeChecksPerAddress);
  limit("code:" + email, opt_.limits.codeChecksPerAccount);
  auto lock = db_->lock();
  Transaction tx(*db_);
  auto st = db_->prepare("SELECT id, is_email_verified, is_active FROM users WHERE email = ?");
  st.bind(1, email);
  if (!st.step()) throw ApiError{404, "user_not_found"};
  const auto userId = st.integer(0);
  if (st.integer(1) != 0) throw ApiError{409, "email_already_verified"};
  if (st.integer(2) == 0) throw ApiError{403, "account_inactive"};
  if (!checkCode(userId, "verify", code)) {
    tx.commit();
    throw ApiError{400, "invalid_verification_token"};
  }
  db_->prepare("UPDATE users SET is_email_verified = 1 WHERE id = ?").bind(1, userId).run();
  auto result = loginResult(userId, opt_.sessionLifetime.count(), baseUrl(req));
  tx.commit();
  reply(res, 200, result);
}

void Service::resendVerification(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = emailKey(requiredString(body, "email"));
  limit("mail-addr:" + clientAddress(req), opt_.limits.codeEmailsPerAddress);
  limit("resend:" + email, opt_.limits.resendsPerAccount);
  mailNewCode(email, "verify", "verification", [&] {
    auto st = db_->prepare("SELECT id, is_email_verified FROM users WHERE email = ?");
    st.bind(1, email);
    if (!st.step()) throw ApiError{404, "user_not_found"};
    if (st.integer(1) != 0) throw ApiError{409, "email_already_verified"};
    return st.integer(0);
  });
  reply(res, 200, {{"status", "verification_sent"}});
}

void Service::forgotPassword(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = emailKey(requiredString(body, "email"));
  limit("mail-addr:" + clientAddress(req), opt_.limits.codeEmailsPerAddress);
  limit("resend:" + email, opt_.limits.resendsPerAccount);
  mailNewCode(email, "reset", "password_reset", [&] {
    const auto id = userIdByEmail(email);
    if (!id) throw ApiError{404, "user_not_found"};
    return *id;
  });
  reply(res, 200, {{"status", "reset_code_sent"}});
}

void Service::resetPassword(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = emailKey(requiredString(body, "email"));
  const auto code = requiredString(body, "code");
  const auto password = requiredString(body, "new_password");
  limit("code-addr:" + clientAddress(req), opt_.limits.codeChecksPerAddress);
  limit("code:" + email, opt_.limits.codeChecksPerAccount);
  checkPassword(password);
  const auto hash = hashOrFail(password);
  auto lock = db_->lock();
  Transaction tx(*db_);
  const auto userId = userIdByEmail(email);
  if (!userId) throw ApiError{404, "user_not_found"};
  if (!checkCode(*userId, "reset", code)) {
    tx.commit();
    throw ApiError{400, "invalid_verification_token"};
  }
  // The code reached the mailbox, which proves the address as well.
  db_->prepare("UPDATE users SET password_hash = ?, is_email_verified = 1 WHERE id = ?")
      .bindAll({hash, *userId})
      .run();
  db_->prepare("UPDATE sessions SET revoked = 1 WHERE user_id = ?").bind(1, *userId).run();
  tx.commit();
  reply(res, 200, {{"status", "password_reset"}});
}

void Service::authRoutes() {
  http_.Post("/api/auth/signup", bind(&Service::signup));
  http_.Post("/api/auth/login", bind(&Service::login));
  http_.Post("/api/auth/verify-email", bind(&Service::verifyEmail));
  http_.Post("/api/auth/resend-verification", bind(&Service::resendVerification));
  http_.Post("/api/auth/forgot-password", bind(&Service::forgotPassword));
  http_.Post("/api/auth/reset-password", bind(&Service::resetPassword));
  http_.Post(
      "/api/auth/refresh", wrap([this](const Request& req, Response& res) {
        auto lock = db_->lock();
        Transaction tx(*db_);
        const auto auth = authenticate(req);
        auto st = db_->prepare(
            "SELECT expires_at - created_at, COALESCE(signed_in_at, created_at) FROM sessions "
            "WHERE id = ?");
        st.bind(1, auth.sessionId);
        st.step();
        const auto lifetime = st.integer(0);
        const auto signedIn = st.integer(1);
        // A token is refreshed once, even by two requests at once on two instances.
        if (db_->prepare("UPDATE sessions SET revoked = 1 WHERE id = ? AND revoked = 0")
                .bind(1, auth.sessionId)
                .run() != 1) {
          throw ApiError{401, "invalid_token"};
        }
        auto result = loginResult(auth.userId, lifetime, baseUrl(req), signedIn);
        tx.commit();
        reply(res, 200, result);
      }));
  http_.Post(
      "/api/auth/logout", wrap([this](const Request& req, Response& res) {
        auto lock = db_->lock();
        const auto auth = authenticate(req);
        db_->prepare("UPDATE sessions SET revoked = 1 WHERE id = ?").bind(1, auth.sessionId).run();
        reply(res, 200, {{"status", "logged_out"}});
      }));
}

}  // namespace vodozor::service::detail

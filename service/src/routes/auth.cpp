// Sign-up, e-mail verification, login, session refresh, logout and password reset.
#include "avatar_store.hpp"
#include "codes.hpp"
#include "devices.hpp"
#include "profile.hpp"
#include "sessions.hpp"
#include "users.hpp"

namespace vodozor::service::detail {

namespace {

// Code e-mails asked for an account: a known device has its own count, so strangers asking
// for codes never use up the owner's.
std::string resendKey(const Context& c, const Request& req, const std::string& email) {
  // Used by both resendVerification and forgotPassword, so the two draw on one count for the same
  // device or address.
  const auto device = knownDevice(c, req, email);
  return device ? "resend:device:" + *device : "resend:" + email;
}

}  // namespace

void signup(Context& c, const Request& req, Response& res) {
  // Counted before the form is read, so malformed sign-ups use up attempts as well.
  c.limit("signup:" + c.clientAddress(req), c.opt.limits.signupsPerAddress);
  const Json form = formOrJson(req);
  const auto email = normaliseEmail(requiredString(form, "email"));
  const auto name = cleanName(requiredString(form, "name"), "name", kMaxNameLength);
  const auto password = requiredString(form, "password");
  checkPassword(password);
  auto language = optionalString(form, "language").value_or("en");
  if (!kLanguages.contains(language)) throw ApiError{400, "invalid_language"};
  {
    auto lock = c.db->lock();
    // An early answer that saves hashing a password for a taken address. It decides nothing for
    // good, as the lock is released again before the insert.
    if (userIdByEmail(c, email)) throw ApiError{409, "email_already_registered"};
  }
  const auto hash = hashOrFail(c, password);
  std::int64_t userId = 0;
  std::string code;
  {
    auto lock = c.db->lock();
    Transaction tx(*c.db);
    // Another instance may sign the same address up at the same moment: one insert wins.
    auto insert = c.db->prepare(
        "INSERT INTO users (email, name, password_hash, language, date_joined) "
        "VALUES (?, ?, ?, ?, ?) ON CONFLICT(email) DO NOTHING RETURNING id");
    insert.bindAll({email, name, hash, language, isoTime(c.now())});
    // A conflict inserts nothing and so returns no row, which is how the loser of two simultaneous
    // sign-ups is told.
    if (!insert.step()) throw ApiError{409, "email_already_registered"};
    userId = insert.integer(0);
    insert.run();
    // Part of the same transaction, so no account is ever committed without its profile.
    c.db->prepare("INSERT INTO diver_profiles (user_id, data) VALUES (?, ?)")
        .bindAll({userId, dump(defaultProfile())})
        .run();
    code = issueCode(c, userId, "verify");
    tx.commit();
  }
  // The picture is stored after the account is committed, so a refusal can no longer be rolled
  // back and the account is deleted by hand instead.
  if (req.has_file("avatar")) {
    try {
      storeAvatar(c, userId, req, form);
    } catch (const ApiError&) {
      // A refused picture must not leave a half-made account behind.
      auto lock = c.db->lock();
      // No avatar key is passed, because the picture was the very thing refused.
      deleteUser(c, userId, std::nullopt);
      throw;
    }
  }
  // Mailed last, so a sign-up refused for its picture sends no code.
  sendCode(c, userId, email, "verification", code);
  reply(res, 201, {{"email", email}, {"status", "verification_sent"}});
}

void login(Context& c, const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = emailKey(requiredString(body, "email"));
  const auto password = requiredString(body, "password");
  const bool remember = optionalBool(body, "remember_me").value_or(false);
  c.limit("login-addr:" + c.clientAddress(req), c.opt.limits.loginPerAddress);
  // Wrong passwords are counted per account and address, so a stranger's guesses never lock the
  // owner out, and under a higher ceiling per account, so many addresses cannot guess freely.
  const auto attempt = checkLoginLimits(c, req, email);
  // An unknown address is checked against this dummy hash, so it costs password work just as a
  // known one does and the response time does not give away which addresses exist.
  std::string hash = c.dummyHash;
  std::optional<std::int64_t> userId;
  bool verified = false;
  bool active = false;
  {
    // Held only to copy the needed fields out; the password is verified after the lock is
    // released.
    auto lock = c.db->lock();
    if (const auto user = findUserByEmail(c, email)) {
      userId = user->id;
      hash = user->passwordHash;
      verified = user->emailVerified;
      active = user->active;
    }
  }
  // An overlong password counts as wrong without being hashed at all.
  const bool matches = password.size() <= kMaxPasswordLength &&
                       c.passwordWork([&] { return verifyPassword(password, hash); });
  // An unknown address and a wrong password are counted and answered alike.
  if (!userId || !matches) {
    countWrongPassword(c, req, email, attempt);
    throw ApiError{401, "invalid_credentials"};
  }
  // Told only after the password matched, so the state of an account is not shown to someone
  // guessing.
  if (!verified) throw ApiError{403, "email_not_verified"};
  if (!active) throw ApiError{403, "account_inactive"};
  // A correct password clears the count for this account and address and, where there is one, the
  // device's count. The "login-addr" count is not cleared here.
  c.limiter->forget(loginPairKey(c, req, email));
  if (!attempt.deviceKey.empty()) c.limiter->forget(attempt.deviceKey);
  const auto lifetime = remember ? c.opt.rememberedSessionLifetime : c.opt.sessionLifetime;
  auto lock = c.db->lock();
  Transaction tx(*c.db);
  auto result = startSession(c, *userId, lifetime.count(), c.baseUrl(req));
  tx.commit();
  setDeviceCookie(c, res, email);
  reply(res, 200, result);
}

void verifyEmail(Context& c, const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = emailKey(requiredString(body, "email"));
  const auto code = requiredString(body, "code");
  c.limit("code-addr:" + c.clientAddress(req), c.opt.limits.codeChecksPerAddress);
  const auto device = knownDevice(c, req, email);
  // A known device has its own count, so strangers trying codes for the address do not use up the
  // owner's tries.
  c.limit(device ? "code:device:" + *device : "code:" + email, c.opt.limits.codeChecksPerAccount);
  auto lock = c.db->lock();
  Transaction tx(*c.db);
  const auto user = findUserByEmail(c, email);
  if (!user) throw ApiError{404, "user_not_found"};
  const auto userId = user->id;
  if (user->emailVerified) throw ApiError{409, "email_already_verified"};
  if (!user->active) throw ApiError{403, "account_inactive"};
  if (!checkCode(c, userId, "verify", code, device)) {
    // Keeps what checkCode wrote about the failed try, which the throw would otherwise roll back.
    tx.commit();
    throw ApiError{400, "invalid_verification_token"};
  }
  c.db->prepare("UPDATE users SET is_email_verified = 1 WHERE id = ?").bind(1, userId).run();
  // Confirming the address also signs the user in, for the standard lifetime. The session and the
  // verified flag commit together.
  auto result = startSession(c, userId, c.opt.sessionLifetime.count(), c.baseUrl(req));
  tx.commit();
  reply(res, 200, result);
}

void resendVerification(Context& c, const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = emailKey(requiredString(body, "email"));
  c.limit("mail-addr:" + c.clientAddress(req), c.opt.limits.codeEmailsPerAddress);
  // Both limits are counted before the account is looked up, so requests for unknown addresses use
  // them up too.
  c.limit(resendKey(c, req, email), c.opt.limits.resendsPerAccount);
  // The callback picks the account the code is for; when it throws, its error is the answer and
  // the success reply below is never reached.
  mailNewCode(c, email, "verify", "verification", [&] {
    const auto user = findUserByEmail(c, email);
    if (!user) throw ApiError{404, "user_not_found"};
    if (user->emailVerified) throw ApiError{409, "email_already_verified"};
    return user->id;
  });
  reply(res, 200, {{"status", "verification_sent"}});
}

void forgotPassword(Context& c, const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = emailKey(requiredString(body, "email"));
  c.limit("mail-addr:" + c.clientAddress(req), c.opt.limits.codeEmailsPerAddress);
  c.limit(resendKey(c, req, email), c.opt.limits.resendsPerAccount);
  // An unverified account is accepted, unlike in resendVerification, because a successful reset
  // verifies the address as well.
  mailNewCode(c, email, "reset", "password_reset", [&] {
    const auto id = userIdByEmail(c, email);
    if (!id) throw ApiError{404, "user_not_found"};
    return *id;
  });
  reply(res, 200, {{"status", "reset_code_sent"}});
}

void resetPassword(Context& c, const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = emailKey(requiredString(body, "email"));
  const auto code = requiredString(body, "code");
  const auto password = requiredString(body, "new_password");
  c.limit("code-addr:" + c.clientAddress(req), c.opt.limits.codeChecksPerAddress);
  const auto device = knownDevice(c, req, email);
  c.limit(device ? "code:device:" + *device : "code:" + email, c.opt.limits.codeChecksPerAccount);
  checkPassword(password);
  // Hashed before the lock is taken, even though the code may yet turn out wrong, so the slow work
  // does not hold the database.
  const auto hash = hashOrFail(c, password);
  auto lock = c.db->lock();
  Transaction tx(*c.db);
  const auto userId = userIdByEmail(c, email);
  if (!userId) throw ApiError{404, "user_not_found"};
  if (!checkCode(c, *userId, "reset", code, device)) {
    tx.commit();
    throw ApiError{400, "invalid_verification_token"};
  }
  // The code reached the mailbox, which proves the address as well.
  c.db->prepare("UPDATE users SET password_hash = ?, is_email_verified = 1 WHERE id = ?")
      .bindAll({hash, *userId})
      .run();
  // No session is spared, unlike in changePassword: the caller is not signed in here, and has to
  // log in with the new password.
  c.db->prepare("UPDATE sessions SET revoked = 1 WHERE user_id = ?").bind(1, *userId).run();
  cancelCodes(c, *userId);
  tx.commit();
  reply(res, 200, {{"status", "password_reset"}});
}

void authRoutes(Context& c, Router& http) {
  http.Post("/api/auth/signup", c.wrap(signup));
  http.Post("/api/auth/login", c.wrap(login));
  http.Post("/api/auth/verify-email", c.wrap(verifyEmail));
  http.Post("/api/auth/resend-verification", c.wrap(resendVerification));
  http.Post("/api/auth/forgot-password", c.wrap(forgotPassword));
  http.Post("/api/auth/reset-password", c.wrap(resetPassword));
  http.Post("/api/auth/refresh", c.wrap([&c](const Request& req, Response& res) {
    auto lock = c.db->lock();
    Transaction tx(*c.db);
    const auto auth = authenticate(c, req);
    auto st = c.db->prepare(
        "SELECT expires_at - created_at, COALESCE(signed_in_at, created_at) FROM sessions "
        "WHERE id = ?");
    st.bind(1, auth.sessionId);
    st.step();
    // The new session gets the full span of the old one, so a remembered login stays a long one:
    // created at 1000 and expiring at 4600, it is renewed for 3600 seconds.
    const auto lifetime = st.integer(0);
    // The time of the original sign-in is carried from session to session; rows without one fall
    // back to their creation time.
    const auto signedIn = st.integer(1);
    // A token is refreshed once, even by two requests at once on two instances.
    if (c.db->prepare("UPDATE sessions SET revoked = 1 WHERE id = ? AND revoked = 0")
            .bind(1, auth.sessionId)
            .run() != 1) {
      // No row changed means that another request revoked the session first, so this one gets no
      // new token.
      throw ApiError{401, "invalid_token"};
    }
    // Starting the new session and revoking the old one commit together, so a failure here leaves
    // the old token valid.
    auto result = startSession(c, auth.userId, lifetime, c.baseUrl(req), signedIn);
    tx.commit();
    reply(res, 200, result);
  }));
  http.Post("/api/auth/logout", c.wrap([&c](const Request& req, Response& res) {
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    // Ends only the session that sent the request; other devices stay signed in.
    c.db->prepare("UPDATE sessions SET revoked = 1 WHERE id = ?").bind(1, auth.sessionId).run();
    reply(res, 200, {{"status", "logged_out"}});
  }));
  // Signs out every session of the account, this one included.
  http.Post("/api/auth/logout-all", c.wrap([&c](const Request& req, Response& res) {
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    c.db->prepare("UPDATE sessions SET revoked = 1 WHERE user_id = ?").bind(1, auth.userId).run();
    reply(res, 200, {{"status", "logged_out"}});
  }));
}

}  // namespace vodozor::service::detail

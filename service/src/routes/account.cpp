// The signed-in account: who am I, name, password, language, picture, e-mail change,
// acceptance of responsibility and deletion.
#include "avatar_store.hpp"
#include "codes.hpp"
#include "devices.hpp"
#include "sessions.hpp"
#include "users.hpp"

namespace vodozor::service::detail {

// The lock is held to look the account up and again to write. Checking the old password and
// hashing the new one happen between the two, so other database work need not wait for them.
void changePassword(Context& c, const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto next = requiredString(body, "new_password");
  Auth auth;
  std::optional<UserRow> user;
  {
    auto lock = c.db->lock();
    auth = authenticate(c, req);
    user = findUser(c, auth.userId);
    if (!user) throw ApiError{401, "invalid_token"};
  }
  checkCurrentPassword(c, req, *user, body);
  checkPassword(next);
  const auto newHash = hashOrFail(c, next);
  auto lock = c.db->lock();
  // The new hash, the revoked sessions and the cancelled codes take effect together or not at all.
  Transaction tx(*c.db);
  c.db->prepare("UPDATE users SET password_hash = ? WHERE id = ?")
      .bindAll({newHash, auth.userId})
      .run();
  // Every other session of the account ends; the one that made the change stays signed in.
  c.db->prepare("UPDATE sessions SET revoked = 1 WHERE user_id = ? AND id != ?")
      .bindAll({auth.userId, auth.sessionId})
      .run();
  cancelCodes(c, auth.userId);
  tx.commit();
  reply(res, 200, {{"status", "password_changed"}});
}

void requestEmailChange(Context& c, const Request& req, Response& res) {
  const Json body = jsonObject(req);
  // Normalised before any lookup, so the comparison with existing owners and the address stored
  // with the code use the same folded form.
  const auto email = normaliseEmail(requiredString(body, "new_email"));
  std::int64_t userId = 0;
  std::optional<UserRow> user;
  {
    auto lock = c.db->lock();
    userId = authenticate(c, req).userId;
    user = findUser(c, userId);
    if (!user) throw ApiError{401, "invalid_token"};
  }
  checkCurrentPassword(c, req, *user, body);
  std::string code;
  {
    auto lock = c.db->lock();
    // Counted before the transaction opens, so an address refused below, which leaves that
    // transaction uncommitted, still uses up an attempt.
    c.limit("resend:user:" + std::to_string(userId), c.opt.limits.resendsPerAccount);
    Transaction tx(*c.db);
    if (auto owner = userIdByEmail(c, email)) {
      // The account's own address answers 400 and somebody else's 409.
      throw ApiError{*owner == userId ? 400 : 409,
                     *owner == userId ? "email_unchanged" : "email_already_registered"};
    }
    // The new address is handed over with the code; users.email stays unchanged until
    // confirmEmailChange.
    code = issueCode(c, userId, "email_change", email);
    tx.commit();
  }
  // Sent once the code is committed and the lock released, and to the new address, so that
  // entering the code shows access to that mailbox.
  sendCode(c, userId, email, "email_change", code);
  reply(res, 200, {{"status", "code_sent"}});
}

void confirmEmailChange(Context& c, const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto code = requiredString(body, "code");
  // Two counts apply: this one per client address before sign-in is checked, and one per account
  // once the user is known.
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
    const auto me = findUser(c, userId);
    if (!me) throw ApiError{401, "invalid_token"};
    auto checked = checkCode(c, userId, "email_change", code, knownDevice(c, req, me->email));
    if (!checked) {
      // Committed although the request fails, so that whatever checkCode wrote about the wrong try
      // is kept; throwing alone would drop it.
      tx.commit();
      throw ApiError{400, "invalid_verification_token"};
    }
    // The address comes from the checked code and not from this request, so only the one the code
    // was issued for can be set.
    newEmail = *checked;
    // Asked again because another account may have taken the address since the code was requested.
    if (userIdByEmail(c, newEmail)) throw ApiError{409, "email_already_registered"};
    const auto user = findUser(c, userId);
    if (!user) throw ApiError{401, "invalid_token"};
    // Read before the update, because the notice below needs the address being replaced.
    oldEmail = user->email;
    c.db->prepare("UPDATE users SET email = ? WHERE id = ?").bindAll({newEmail, userId}).run();
    // As after a password change, only the session that confirmed stays signed in.
    c.db->prepare("UPDATE sessions SET revoked = 1 WHERE user_id = ? AND id != ?")
        .bindAll({userId, auth.sessionId})
        .run();
    cancelCodes(c, userId);
    tx.commit();
  }
  // Goes to the old address, whose owner would otherwise hear nothing of the change. It is sent
  // after the commit, so it never reports a change that was rolled back.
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
    // This route only reads, so it takes a read lease where the changing routes take the lock.
    auto lease = c.db->read();
    reply(res, 200, userJson(c, authenticate(c, req).userId, c.baseUrl(req)));
  }));
  http.Put("/api/auth/profile/update", c.wrap([&c](const Request& req, Response& res) {
    // The name is read and cleaned before the lock is taken, so a bad request never holds up the
    // database.
    const auto name = cleanName(requiredString(jsonObject(req), "name"), "name", kMaxNameLength);
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    c.db->prepare("UPDATE users SET name = ? WHERE id = ?").bindAll({name, auth.userId}).run();
    reply(res, 200, userJson(c, auth.userId, c.baseUrl(req)));
  }));
  http.Put("/api/auth/profile/language", c.wrap([&c](const Request& req, Response& res) {
    const auto language = requiredString(jsonObject(req), "language");
    // Only a listed code is stored; it is matched exactly, with no trimming or case folding.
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
      // Sign-in is checked before the upload is looked at, so a caller without a session gets that
      // error and not missing_avatar.
      userId = authenticate(c, req).userId;
    }
    if (!req.is_multipart_form_data() || !req.has_file("avatar")) {
      throw ApiError{400, "missing_avatar"};
    }
    // Runs with the lock released, as it does in signup; the lock is taken again below to read the
    // updated account for the answer.
    storeAvatar(c, userId, req, formOrJson(req));
    auto lock = c.db->lock();
    reply(res, 200, userJson(c, userId, c.baseUrl(req)));
  }));
  http.Post("/api/auth/accept-responsibility", c.wrap([&c](const Request& req, Response& res) {
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    // Sending this again changes nothing, as the flag is simply set to 1.
    c.db->prepare("UPDATE users SET accepted_responsibility = 1 WHERE id = ?")
        .bind(1, auth.userId)
        .run();
    reply(res, 200, userJson(c, auth.userId, c.baseUrl(req)));
  }));
  http.Post("/api/auth/delete-account", c.wrap([&c](const Request& req, Response& res) {
    // An empty body is a missing password, answered as one.
    const Json body = req.body.empty() ? Json::object() : jsonObject(req);
    std::optional<UserRow> user;
    {
      auto lock = c.db->lock();
      user = findUser(c, authenticate(c, req).userId);
      if (!user) throw ApiError{401, "invalid_token"};
    }
    // Checked outside the lock, like the other password checks here, which is why the session is
    // authenticated a second time afterwards.
    checkCurrentPassword(c, req, *user, body);
    auto lock = c.db->lock();
    // The session must still be live: a sign-out everywhere meanwhile keeps the account.
    const auto auth = authenticate(c, req);
    // Looked up again so that deleteUser gets the current avatar key; the picture may have changed
    // while the lock was free.
    if (const auto current = findUser(c, auth.userId)) {
      deleteUser(c, auth.userId, current->avatarKey);
    }
    reply(res, 200, {{"status", "deleted"}});
  }));
  // The pattern admits only letters, digits, '_' and '-' in the key and three size names, so no
  // dot or slash reaches avatarImage.
  http.Get(R"(/api/media/avatars/([A-Za-z0-9_-]{20,64})-(small|medium|large)\.jpg)",
           c.wrap([&c](const Request& req, Response& res) {
             auto lease = c.db->read();
             auto image = avatarImage(c, req.matches[1].str(), req.matches[2].str());
             if (!image) throw ApiError{404, "not_found"};
             res.set_content(std::move(*image), "image/jpeg");
           }));
}

}  // namespace vodozor::service::detail

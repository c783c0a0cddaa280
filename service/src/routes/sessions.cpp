/*
 * Issues bearer tokens and turns them back into accounts. startSession stores a token's digest and
 * hands the token itself to the client; authenticate hashes what the client sends and looks for
 * that digest among unrevoked, unexpired rows. superuser builds on authenticate, and
 * revokeSessions marks rows so that this lookup no longer finds them.
 */
#include "sessions.hpp"

#include "users.hpp"

namespace vodozor::service::detail {

Auth authenticate(Context& c, const Request& req) {
  const auto header = req.get_header_value("Authorization");
  // The limit covers the whole header, prefix included, so an overlong value is refused before it
  // is hashed. The prefix match is case-sensitive.
  if (!header.starts_with("Bearer ") || header.size() > 512)
    throw ApiError{401, "not_authenticated"};
  const auto hash = digest(trim(header.substr(7)));
  auto st = c.db->prepare(
      "SELECT s.id, s.user_id, u.is_superuser, u.is_active FROM sessions s JOIN users u ON "
      "u.id = s.user_id WHERE s.token_hash = ? AND s.revoked = 0 AND s.expires_at > ?");
  st.bindAll({hash, epochSeconds(c.now())});
  if (!st.step()) throw ApiError{401, "invalid_token"};
  if (st.integer(3) == 0) throw ApiError{401, "account_inactive"};
  // The column order differs from the field order: user_id is column 1 and the session id column
  // 0.
  return Auth{st.integer(1), st.integer(0), st.integer(2) != 0};
}

Auth superuser(Context& c, const Request& req) {
  auto auth = authenticate(c, req);
  if (!auth.superuser) throw ApiError{403, "forbidden"};
  return auth;
}

Json startSession(Context& c, std::int64_t userId, std::int64_t lifetimeSeconds,
                  const std::string& base, std::optional<std::int64_t> signedInAt) {
  const auto token = randomToken();
  const auto issued = c.now();
  const auto signedIn = signedInAt.value_or(epochSeconds(issued));
  // The earlier of two ends wins. With a cap of 10 hours, a sign-in 9.5 hours ago and a lifetime
  // of 1 hour, the new session lasts 30 minutes.
  const auto expires =
      std::min(issued + std::chrono::seconds(lifetimeSeconds),
               Clock::from_time_t(static_cast<std::time_t>(signedIn)) + c.opt.sessionMaxAge);
  // A sign-in already at its cap cannot be extended; this is refused before anything is written.
  if (expires <= issued) throw ApiError{401, "invalid_token"};
  // Ended sessions are never looked up again: drop them so the table stays small.
  c.db->prepare("DELETE FROM sessions WHERE user_id = ? AND (revoked = 1 OR expires_at <= ?)")
      .bindAll({userId, epochSeconds(issued)})
      .run();
  c.db->prepare(
          "INSERT INTO sessions (user_id, token_hash, expires_at, created_at, signed_in_at) "
          "VALUES (?, ?, ?, ?, ?)")
      .bindAll({userId, digest(token), epochSeconds(expires), epochSeconds(issued), signedIn})
      .run();
  c.db->prepare("UPDATE users SET last_login = ? WHERE id = ?")
      .bindAll({isoTime(issued), userId})
      .run();
  return {{"token", token}, {"user", userJson(c, userId, base)}, {"expires_at", isoTime(expires)}};
}

// Rows are marked, not deleted; the account's next startSession removes them.
void revokeSessions(Context& c, std::int64_t userId, std::int64_t keep) {
  c.db->prepare("UPDATE sessions SET revoked = 1 WHERE user_id = ? AND id != ?")
      .bindAll({userId, keep})
      .run();
}

}  // namespace vodozor::service::detail

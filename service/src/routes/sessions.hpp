// Sessions: the bearer-token check of every signed-in request and the start of a session.
#pragma once

#include "context.hpp"

namespace vodozor::service::detail {

struct Auth {
  std::int64_t userId = 0;
  std::int64_t sessionId = 0;
  bool superuser = false;
};

// The session the request's bearer token names; 401 without a live one.
Auth authenticate(Context& c, const Request& req);
// The same, for administrators only (403 otherwise).
Auth superuser(Context& c, const Request& req);
// A new session and the login reply; a refreshed one keeps the sign-in time of the session it
// replaces and never outlives the session cap from that sign-in.
Json startSession(Context& c, std::int64_t userId, std::int64_t lifetimeSeconds,
                  const std::string& base, std::optional<std::int64_t> signedInAt = std::nullopt);
// Ends every session of the account but `keep` (0: all of them).
void revokeSessions(Context& c, std::int64_t userId, std::int64_t keep = 0);

}  // namespace vodozor::service::detail

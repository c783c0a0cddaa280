#include "codes.hpp"

namespace vodozor::service::detail {

std::string issueCode(Context& c, std::int64_t userId, const std::string& purpose,
                      const std::string& newEmail) {
  const auto code = randomCode();
  c.db->lockAccount(userId);
  // A new code replaces every earlier one of the same kind.
  c.db->prepare("DELETE FROM codes WHERE user_id = ? AND purpose = ?")
      .bindAll({userId, purpose})
      .run();
  c.db->prepare(
          "INSERT INTO codes (user_id, purpose, code_hash, new_email, expires_at) "
          "VALUES (?, ?, ?, ?, ?)")
      .bindAll({userId, purpose, keyedDigest(code, c.codeKey),
                newEmail.empty() ? SqlValue(nullptr) : SqlValue(newEmail),
                epochSeconds(c.now() + c.opt.codeLifetime)})
      .run();
  return code;
}

// The newest pending code of this purpose. A wrong try is counted (and committed by the caller's
// transaction before the error goes out); after `codeAttempts` wrong tries the code is dead.
std::optional<std::string> checkCode(Context& c, std::int64_t userId, const std::string& purpose,
                                     const std::string& code,
                                     const std::optional<std::string>& device) {
  // A ceiling on wrong codes per account and day, kept in the database so that neither a restart
  // nor a change of address resets it.
  constexpr std::int64_t kDay = 24 * 60 * 60;
  // One check of an account's codes at a time, on every instance: a code is used once and no
  // wrong try goes uncounted.
  c.db->lockAccount(userId);
  const auto nowSeconds = epochSeconds(c.now());
  std::int64_t windowStart = nowSeconds;
  std::int64_t failures = 0;
  {
    auto st = c.db->prepare("SELECT window_start, count FROM code_failures WHERE user_id = ?");
    st.bind(1, userId);
    if (st.step() && st.integer(0) + kDay > nowSeconds) {
      windowStart = st.integer(0);
      failures = st.integer(1);
    }
  }
  const auto deviceKey = device ? "wrong-codes:device:" + *device : std::string();
  if (device) {
    if (const auto wait = c.limiter->blocked(deviceKey, c.opt.limits.wrongCodesPerAccountPerDay,
                                             std::chrono::seconds(kDay), c.now());
        wait > 0) {
      throw ApiError{429, "too_many_requests", wait};
    }
  } else if (failures >= c.opt.limits.wrongCodesPerAccountPerDay) {
    throw ApiError{429, "too_many_requests", windowStart + kDay - nowSeconds};
  }
  auto st = c.db->prepare(
      "SELECT id, code_hash, new_email, expires_at, attempts FROM codes WHERE user_id = ? AND "
      "purpose = ? AND used = 0 ORDER BY id DESC LIMIT 1");
  st.bindAll({userId, purpose});
  if (!st.step()) throw ApiError{400, "invalid_verification_token"};
  const auto id = st.integer(0);
  if (st.integer(4) >= c.opt.codeAttempts) throw ApiError{400, "invalid_verification_token"};
  if (st.integer(3) <= epochSeconds(c.now())) throw ApiError{400, "link_expired"};
  if (!constantTimeEqual(st.text(1), keyedDigest(trim(code), c.codeKey))) {
    c.db->prepare("UPDATE codes SET attempts = attempts + 1 WHERE id = ?").bind(1, id).run();
    if (device) {
      c.limiter->hit(deviceKey, c.opt.limits.wrongCodesPerAccountPerDay, std::chrono::seconds(kDay),
                     c.now());
      return std::nullopt;
    }
    c.db->prepare(
            "INSERT INTO code_failures (user_id, window_start, count) VALUES (?1, ?2, ?3) "
            "ON CONFLICT(user_id) DO UPDATE SET window_start = ?2, count = ?3")
        .bindAll({userId, windowStart, failures + 1})
        .run();
    return std::nullopt;
  }
  std::optional<std::string> newEmail = st.isNull(2) ? std::string() : st.text(2);
  if (c.db->prepare("UPDATE codes SET used = 1 WHERE id = ? AND used = 0").bind(1, id).run() != 1) {
    throw ApiError{400, "invalid_verification_token"};
  }
  return newEmail;
}

void sendCode(Context& c, std::int64_t userId, const std::string& to, const std::string& type,
              const std::string& code) {
  std::string subject;
  std::string intro;
  if (type == "verification") {
    subject = "Your Vodozor verification code";
    intro = "Use this code to verify your e-mail address:";
  } else if (type == "password_reset") {
    subject = "Your Vodozor password reset code";
    intro = "Use this code to set a new password:";
  } else {
    subject = "Confirm your new Vodozor e-mail address";
    intro = "Use this code to confirm your new e-mail address:";
  }
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(c.opt.codeLifetime).count();
  const std::string body = "Hello,\n\n" + intro + "\n\n" + code + "\n\nThe code expires in " +
                           std::to_string(minutes) +
                           " minutes. If you did not ask for it, you can ignore this message.\n\n"
                           "Vodozor\n";
  if (!c.sendMail(userId, {to, subject, body, type})) throw ApiError{503, "email_delivery_failed"};
}

void mailNewCode(Context& c, const std::string& email, const std::string& purpose,
                 const std::string& type, const std::function<std::int64_t()>& findUser) {
  std::int64_t userId = 0;
  std::string code;
  {
    auto lock = c.db->lock();
    Transaction tx(*c.db);
    userId = findUser();
    code = issueCode(c, userId, purpose);
    tx.commit();
  }
  sendCode(c, userId, email, type, code);
}

void cancelCodes(Context& c, std::int64_t userId) {
  c.db->prepare("UPDATE codes SET used = 1 WHERE user_id = ? AND used = 0").bind(1, userId).run();
}

}  // namespace vodozor::service::detail

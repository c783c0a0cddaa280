// E-mailed six-digit codes (verification, password reset, e-mail change): issued, checked once
// with their wrong tries counted, and mailed in the words of each kind.
#pragma once

#include <functional>

#include "context.hpp"

namespace vodozor::service::detail {

// Inside a transaction: a new code of `purpose` replaces the account's earlier ones.
std::string issueCode(Context& c, std::int64_t userId, const std::string& purpose,
                      const std::string& newEmail = {});
// Inside a transaction: the newest pending code of this purpose, used up when it matches (its
// new e-mail address, "" when none); nullopt for a wrong try, which the caller commits before
// answering. Answers 400/429 itself for a dead, expired or exhausted code. Wrong codes sent from
// a known `device` (devices.hpp) count toward that device's daily ceiling instead of the
// account's, so strangers' wrong codes never block the owner's device.
std::optional<std::string> checkCode(Context& c, std::int64_t userId, const std::string& purpose,
                                     const std::string& code,
                                     const std::optional<std::string>& device = std::nullopt);
// Inside a transaction: every code the account has pending stops working (after its password
// or e-mail address changed, a code mailed before must not change them again).
void cancelCodes(Context& c, std::int64_t userId);
// Mails `code` to `to` in the words of `type` (verification, password_reset, email_change).
void sendCode(Context& c, std::int64_t userId, const std::string& to, const std::string& type,
              const std::string& code);
// Replaces the pending code of `purpose` of the account `findUser` names (it runs inside the
// code's transaction), then mails the new code to `email`.
void mailNewCode(Context& c, const std::string& email, const std::string& purpose,
                 const std::string& type, const std::function<std::int64_t()>& findUser);

}  // namespace vodozor::service::detail

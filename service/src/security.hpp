// Secrets: argon2id password hashes, random bearer/share tokens, six-digit codes and the one-way
// hashes under which tokens and codes are stored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vodozor::service {

struct PasswordCost {
  unsigned long long opsLimit;
  std::size_t memLimit;
};

// Initialises libsodium; false when it cannot be used.
bool initSecurity();

std::optional<std::string> hashPassword(const std::string& password, const PasswordCost& cost);
bool verifyPassword(const std::string& password, const std::string& hash);

// 32 random bytes, URL-safe base64 without padding.
std::string randomToken();
// A uniformly drawn code of six decimal digits.
std::string randomCode();
// Hex of a keyless BLAKE2b-256 digest: how tokens and codes are stored.
std::string digest(const std::string& secret);
bool constantTimeEqual(const std::string& a, const std::string& b);

}  // namespace vodozor::service

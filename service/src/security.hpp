// Secrets: argon2id password hashes, random bearer/share tokens, six-digit codes and the one-way
// hashes under which tokens and codes are stored.
#pragma once

#include <cstddef>
#include <filesystem>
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
// Hex of the SHA-256 digest of a share token: how shared plans are stored and looked up. Both
// databases compute the same text (a migration hashed the tokens stored in clear before).
std::string shareTokenHash(const std::string& token);
// Hex of a BLAKE2b-256 digest keyed with `key` (32 bytes): how e-mailed codes are stored, so a
// copy of the database alone does not give the six digits away.
std::string keyedDigest(const std::string& secret, const std::string& key);
// The key of keyedDigest, kept in `file` (created with mode 0600 when missing); empty on failure.
std::string loadOrCreateKey(const std::filesystem::path& file);
// A key given by the settings: 64 hexadecimal digits (surrounding white space ignored), or, from a
// file, also 32 raw bytes; empty when it is neither.
std::string parseKey(const std::string& text, bool rawAllowed);
bool constantTimeEqual(const std::string& a, const std::string& b);

}  // namespace vodozor::service

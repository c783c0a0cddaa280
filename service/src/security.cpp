/*
 * Wraps libsodium for password hashes, random tokens and codes, digests and the key that protects
 * the codes. initSecurity must succeed before the rest is used. Password hashes are salted and can
 * only be verified, while the digests give the same text for the same input and so can be looked
 * up. Keys from loadOrCreateKey or parseKey feed keyedDigest, and an empty string means there is
 * none.
 */
#include "security.hpp"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cstdio>

namespace vodozor::service {

// sodium_init returns 1 when it has run before, so repeated calls succeed too.
bool initSecurity() { return sodium_init() >= 0; }

std::optional<std::string> hashPassword(const std::string& password, const PasswordCost& cost) {
  std::array<char, crypto_pwhash_STRBYTES> out{};
  // The text written holds the salt and the costs, so hashes made with older costs still verify
  // after the settings change. Failure usually means that memLimit bytes could not be allocated.
  if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), cost.opsLimit,
                            cost.memLimit, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return std::string(out.data());
}

bool verifyPassword(const std::string& password, const std::string& hash) {
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string randomToken() {
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  // 32 bytes are 256 bits, at 6 bits a character 43 characters, plus the closing NUL.
  std::array<char, sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)> out{};
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return std::string(out.data());
}

std::string randomCode() {
  std::array<char, 8> out{};
  // The bound is exclusive, so the draw is 0 to 999999, and 42 becomes "000042".
  std::snprintf(out.data(), out.size(), "%06u", randombytes_uniform(1000000));
  return std::string(out.data());
}

std::string digest(const std::string& secret) {
  std::array<unsigned char, crypto_generichash_BYTES> hash{};
  crypto_generichash(hash.data(), hash.size(),
                     reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), nullptr,
                     0);
  std::array<char, crypto_generichash_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
  return std::string(hex.data());
}

std::string shareTokenHash(const std::string& token) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> hash{};
  crypto_hash_sha256(hash.data(), reinterpret_cast<const unsigned char*>(token.data()),
                     token.size());
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
  return std::string(hex.data());
}

std::string keyedDigest(const std::string& secret, const std::string& key) {
  std::array<unsigned char, crypto_generichash_BYTES> hash{};
  // With an empty key this equals digest(), so callers must make sure that a key was loaded.
  crypto_generichash(hash.data(), hash.size(),
                     reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                     reinterpret_cast<const unsigned char*>(key.data()), key.size());
  std::array<char, crypto_generichash_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
  return std::string(hex.data());
}

std::string loadOrCreateKey(const std::filesystem::path& file) {
  constexpr std::size_t kKeyBytes = crypto_generichash_KEYBYTES;
  std::string key(kKeyBytes, '\0');
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // O_EXCL makes creation fail if the file has appeared since the first open, so a key just
    // written by another process is not replaced.
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    randombytes_buf(key.data(), key.size());
    // fsync comes before the key is used: codes hashed under a key lost in a crash could no longer
    // be checked.
    const bool written =
        ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    return written ? key : std::string();
  }
  ::fchmod(fd, 0600);
  const bool read = ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  ::close(fd);
  return read ? key : std::string();
}

std::string parseKey(const std::string& text, bool rawAllowed) {
  constexpr std::size_t kKeyBytes = crypto_generichash_KEYBYTES;
  // Tested before trimming, since a raw key may begin or end with a byte that looks like white
  // space.
  if (rawAllowed && text.size() == kKeyBytes) return text;
  const auto first = text.find_first_not_of(" \t\r\n");
  const auto last = text.find_last_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto hex = text.substr(first, last - first + 1);
  std::string key(kKeyBytes, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // sodium_hex2bin stops at the first character that is no hex digit, hence the test of `end`: 62
  // digits and "zz" have the right size but decode to 31 bytes.
  if (hex.size() != kKeyBytes * 2 ||
      sodium_hex2bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), hex.data(),
                     hex.size(), nullptr, &length, &end) != 0 ||
      length != kKeyBytes || end != hex.data() + hex.size()) {
    return {};
  }
  return key;
}

bool constantTimeEqual(const std::string& a, const std::string& b) {
  // sodium_memcmp needs equal lengths; its time does not depend on where the contents differ.
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace vodozor::service

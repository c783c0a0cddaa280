// The session backup record: a text with its own expiry, kept in a file of the shell's (mode 0600)
// so that it outlives the loss of the web view's local store.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "timestamp.hpp"

namespace vodozor::desktop {

class SessionBackupStore {
 public:
  explicit SessionBackupStore(std::filesystem::path file) : file_(std::move(file)) {}

  // The stored text while it has not expired. An expired or unreadable record is deleted and
  // counts as absent.
  std::optional<std::string> get(Clock::time_point now) const;

  // Stores `value` until `expiresAt` (ISO 8601). An expiry at or before `now` removes the record.
  // Returns an error text when the expiry does not read or the file cannot be written; the
  // previous record is then left as it was.
  std::optional<std::string> set(const std::string& value, const std::string& expiresAt,
                                 Clock::time_point now) const;

  // Removes the record; an error text when an existing file cannot be removed.
  std::optional<std::string> clear() const;

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace vodozor::desktop

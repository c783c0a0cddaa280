/*
 * Keeps one text with an expiry as a small JSON record on disk. Storing parses the expiry and
 * writes the record; reading returns the text while the stored millisecond time lies ahead of the
 * given one. Both fall back on removing the file once that time has passed. The store holds only
 * the path, so each call works from the file as it then is.
 */
#include "session_backup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace vodozor::desktop {

namespace {

std::int64_t toMillis(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Writes `text` to `file` through a private temporary file and a rename, so that a failed write
// never leaves a half-written record behind.
std::optional<std::string> writePrivateFile(const std::filesystem::path& file,
                                            const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return "cannot create " + file.parent_path().string() + ": " + ec.message();
  // The temporary file is a sibling ("x.json" gets "x.json.tmp"), so the rename stays inside one
  // directory and swaps the record in one step.
  const std::filesystem::path temp = file.string() + ".tmp";
  // The mode given to open counts only when the file is created; a leftover temporary file needs
  // the fchmod below.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot write " + temp.string() + ": " + std::strerror(errno);
  ::fchmod(fd, 0600);
  std::size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text, so `done` marks where the next round resumes.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The message is built before close and unlink, because either may change errno.
      std::string error = "cannot write " + temp.string() + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.c_str());
    return "cannot write " + temp.string() + ": " + std::strerror(errno);
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    ::unlink(temp.c_str());
    return "cannot replace " + file.string() + ": " + ec.message();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SessionBackupStore::get(Clock::time_point now) const {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  // With exceptions off, broken or empty input gives a discarded value, which is_object() then
  // turns down.
  auto record = nlohmann::json::parse(buffer.str(), nullptr, false);
  const bool readable = record.is_object() && record.contains("value") &&
                        record["value"].is_string() && record.contains("expiresAtMs") &&
                        record["expiresAtMs"].is_number_integer();
  // The expiry itself already counts as expired: with 5000 stored, a `now` of 4999 ms still reads
  // and 5000 ms does not.
  if (!readable || record["expiresAtMs"].get<std::int64_t>() <= toMillis(now)) {
    clear();
    return std::nullopt;
  }
  return record["value"].get<std::string>();
}

std::optional<std::string> SessionBackupStore::set(const std::string& value,
                                                   const std::string& expiresAt,
                                                   Clock::time_point now) const {
  auto expiry = parseIsoDateTime(expiresAt);
  if (!expiry) return "expiresAt is not an ISO 8601 date-time: \"" + expiresAt + "\"";
  if (*expiry <= now) return clear();
  nlohmann::json record{
      {"value", value}, {"expiresAt", expiresAt}, {"expiresAtMs", toMillis(*expiry)}};
  return writePrivateFile(file_, record.dump());
}

std::optional<std::string> SessionBackupStore::clear() const {
  std::error_code ec;
  // A file that is already missing sets no error, so clearing twice succeeds.
  std::filesystem::remove(file_, ec);
  if (ec) return "cannot remove " + file_.string() + ": " + ec.message();
  return std::nullopt;
}

}  // namespace vodozor::desktop

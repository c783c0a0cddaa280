/*
 * Checks parseIsoDateTime and SessionBackupStore, which keeps one value with an expiry in a file.
 * Store calls take the current time as an argument, so tests move past an expiry without waiting.
 * set and clear return an optional error, so ASSERT_FALSE there means success; get returns the
 * value, or nothing once the record is expired, cleared or unreadable.
 */
#include "session_backup.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "test_dir.hpp"
#include "timestamp.hpp"

namespace vodozor::desktop {
namespace {

// Dereferences without a check, so pass literals that parse.
Clock::time_point at(const char* iso) { return *parseIsoDateTime(iso); }

TEST(IsoDateTime, ReadsTheFormsTheServiceAndBrowsersWrite) {
  using std::chrono::milliseconds;
  const auto base = at("2026-12-15T12:00:00Z");
  // Offsets count from 12:00:00 UTC. 13:30 at +01:30 is 12:00 UTC, digits past the millisecond are
  // cut (.123456 gives 123), and a time without a zone reads as UTC.
  const std::pair<const char*, milliseconds> cases[] = {
      {"2026-12-15T12:00:00.000Z", milliseconds(0)},
      {"2026-12-15T12:00:00.5Z", milliseconds(500)},
      {"2026-12-15T12:00:00.123456Z", milliseconds(123)},
      {"2026-12-15T12:00:00", milliseconds(0)},
      {"2026-12-15 12:00:00Z", milliseconds(0)},
      {"2026-12-15T13:30:00+01:30", milliseconds(0)},
      {"2026-12-15T10:00:00-0200", milliseconds(0)},
      {"2026-12-15T12:01Z", milliseconds(60000)},
  };
  for (const auto& [text, offset] : cases) {
    auto parsed = parseIsoDateTime(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(*parsed - base, offset) << text;
  }
  EXPECT_EQ(at("1970-01-01T00:00:00Z").time_since_epoch().count(), 0);
  for (const char* bad : {"", "tomorrow", "2026-13-01T00:00:00Z", "2026-02-30T00:00:00Z",
                          "2026-12-15", "2026-12-15T25:00:00Z", "2026-12-15T12:00:00Zjunk",
                          "2026-12-15T12:00:00.Z", "Thu, 01 Jan 1970 00:00:00 GMT"}) {
    EXPECT_FALSE(parseIsoDateTime(bad).has_value()) << bad;
  }
}

class SessionBackupTest : public ::testing::Test {
 protected:
  TestDir dir;
  // TestDir creates its own folder but not nested, so set has to make the parent.
  SessionBackupStore store{dir.path() / "nested" / "session-backup.json"};
  const Clock::time_point now = at("2026-12-15T12:00:00Z");
};

TEST_F(SessionBackupTest, KeepsTheValueUntilItsExpiry) {
  const std::string value = "%7B%22token%22%3A%22abc%22%7D";
  ASSERT_FALSE(store.set(value, "2026-12-15T13:00:00.000Z", now));
  EXPECT_EQ(store.get(now), value);
  EXPECT_EQ(store.get(at("2026-12-15T12:59:59Z")), value);
  // A new process sees the same record.
  EXPECT_EQ(SessionBackupStore(store.file()).get(now), value);
  // At the expiry it is gone, and the file with it.
  EXPECT_FALSE(store.get(at("2026-12-15T13:00:00Z")).has_value());
  EXPECT_FALSE(std::filesystem::exists(store.file()));
  EXPECT_FALSE(store.get(now).has_value());
}

TEST_F(SessionBackupTest, FileIsPrivateToTheUser) {
  ASSERT_FALSE(store.set("v", "2027-01-01T00:00:00Z", now));
  struct stat info {};
  ASSERT_EQ(::stat(store.file().c_str(), &info), 0);
  // The mask drops the file-type bits of st_mode; 0600 is read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600);
}

TEST_F(SessionBackupTest, ClearingWithAPastExpiryRemovesTheRecord) {
  ASSERT_FALSE(store.set("v", "2027-01-01T00:00:00Z", now));
  // The interface clears by writing an empty value that expired on 1 January 1970.
  ASSERT_FALSE(store.set("", "1970-01-01T00:00:00.000Z", now));
  EXPECT_FALSE(store.get(now).has_value());
  ASSERT_FALSE(store.set("v", "2027-01-01T00:00:00Z", now));
  ASSERT_FALSE(store.clear());
  EXPECT_FALSE(store.get(now).has_value());
  EXPECT_FALSE(store.clear());  // clearing nothing is fine
}

TEST_F(SessionBackupTest, UnreadableExpiryIsRefusedAndLosesNothing) {
  ASSERT_FALSE(store.set("kept", "2027-01-01T00:00:00Z", now));
  auto error = store.set("new", "next week", now);
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("next week"), std::string::npos);
  // The old record survives, so the expiry has to be judged before the file is replaced.
  EXPECT_EQ(store.get(now), "kept");
}

TEST_F(SessionBackupTest, CorruptFileCountsAsAbsent) {
  for (const char* content : {"not json", "{}", R"({"value":1,"expiresAtMs":9e99})", "[]"}) {
    std::filesystem::create_directories(store.file().parent_path());
    // The temporary stream closes at the end of the statement, so the text is on file before get
    // reads it. get deletes a bad file, which is why each round writes afresh.
    std::ofstream(store.file()) << content;
    EXPECT_FALSE(store.get(now).has_value()) << content;
    EXPECT_FALSE(std::filesystem::exists(store.file())) << content;
  }
}

}  // namespace
}  // namespace vodozor::desktop

// The storage layer: read connections beside the writer, and statements kept for reuse.
#include <future>

#include "security.hpp"
#include "store/migrations.hpp"
#include "store/sqlite_database.hpp"
#include "test_support.hpp"

namespace vodozor::service::testing {
namespace {

using namespace std::chrono_literals;

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vodozor-database-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

std::int64_t contactCount(SqliteDatabase& db) {
  auto lease = db.read();
  auto st = db.prepare("SELECT COUNT(*) FROM contact_messages");
  st.step();
  return st.integer(0);
}

TEST_F(DatabaseTest, ReadsRunBesideAnOpenWrite) {
  SqliteDatabase db(dir_ / "vodozor.db", 200, 2);
  std::future<std::int64_t> reader;  // outlives the lock: a waiting read ends with a failure
  {
    auto lock = db.lock();
    Transaction tx(db);
    db.prepare(
          "INSERT INTO contact_messages (email, subject, message, created_at) "
          "VALUES ('a@b.org', 's', 'm', 'now')")
        .run();
    // Another request reads meanwhile: it does not wait for the writer and sees only what was
    // committed.
    reader = std::async(std::launch::async, [&] { return contactCount(db); });
    ASSERT_EQ(reader.wait_for(10s), std::future_status::ready) << "the read waited for the write";
    EXPECT_EQ(reader.get(), 0);
    tx.commit();
  }
  EXPECT_EQ(contactCount(db), 1);
  // A read connection refuses writes.
  auto lease = db.read();
  EXPECT_THROW(db.prepare("DELETE FROM contact_messages").run(), DatabaseError);
}

TEST_F(DatabaseTest, RequestsShareACommitAndAFailedTransactionLosesOnlyItsOwnWrites) {
  SqliteDatabase db(dir_ / "vodozor.db", 200, 2);
  auto insert = [&](const std::string& subject) {
    db.prepare(
          "INSERT INTO contact_messages (email, subject, message, created_at) "
          "VALUES ('a@b.org', ?, 'm', 'now')")
        .bind(1, subject)
        .run();
  };
  // What a read connection sees, from another thread: committed rows only.
  auto committed = [&] {
    return std::async(std::launch::async,
                      [&] {
                        auto lease = db.read();
                        auto st =
                            db.prepare("SELECT subject FROM contact_messages ORDER BY subject");
                        std::vector<std::string> subjects;
                        while (st.step()) subjects.push_back(st.text(0));
                        return subjects;
                      })
        .get();
  };
  using Subjects = std::vector<std::string>;
  Database::RequestScope first(db);
  { insert("first"); }
  // The write lease has ended, the request has not answered: nothing is committed yet.
  EXPECT_EQ(committed(), Subjects{});
  std::async(std::launch::async, [&] {
    Database::RequestScope second(db);
    {
      Transaction failing(db);
      insert("rolled back");
    }  // left without commit
    insert("second");
    second.durable();  // commits the batch, the first request's write with it
  }).get();
  EXPECT_EQ(committed(), (Subjects{"first", "second"}));
  EXPECT_NO_THROW(first.durable());
  // A later request starts a new batch.
  insert("third");
  EXPECT_NO_THROW(first.durable());
  EXPECT_EQ(committed(), (Subjects{"first", "second", "third"}));
}

TEST_F(DatabaseTest, KeptStatementsStartClean) {
  SqliteDatabase db(dir_ / "vodozor.db", 200, 1);
  for (const bool reader : {false, true}) {
    std::optional<Lease> lease;
    if (reader) lease.emplace(db.read());
    {
      auto first = db.prepare("SELECT ?");
      first.bind(1, std::int64_t{7});
      ASSERT_TRUE(first.step());
      // The same text while the first is still open: a statement of its own.
      auto second = db.prepare("SELECT ?");
      second.bind(1, std::int64_t{8});
      ASSERT_TRUE(second.step());
      EXPECT_EQ(first.integer(0), 7);
      EXPECT_EQ(second.integer(0), 8);
    }
    // Reused: no binding or row of the last use is left.
    auto again = db.prepare("SELECT ?");
    ASSERT_TRUE(again.step());
    EXPECT_TRUE(again.isNull(0)) << reader;
  }
}

TEST_F(DatabaseTest, AnOlderFileIsMovedUpOnOpening) {
  {
    SqliteDatabase db(dir_ / "vodozor.db");
    db.exec(
        "INSERT INTO contact_messages (email, subject, message, created_at) "
        "VALUES ('a@b.org', 's', 'm', 'now');"
        "INSERT INTO users (id, email, password_hash, date_joined) VALUES (7, 'a@b.org', 'h', "
        "'now');"
        "INSERT INTO plans (user_id, name, document, created_at, updated_at) VALUES "
        "(7, 'a', '{}', 'now', 'now'), (7, 'b', '{}', 'now', 'now')");
    // As a file written before the rate-limit counters and the record counts moved into the
    // database, and before shares were listed and their tokens hashed.
    db.exec(
        "DROP TABLE rate_limits; DROP TABLE owned_counts; DROP TABLE avatars; DROP TABLE "
        "shared_plans; "
        "CREATE TABLE shared_plans (token TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES "
        "users(id) ON DELETE CASCADE, document TEXT NOT NULL, created_at TEXT NOT NULL); "
        "INSERT INTO shared_plans VALUES ('link', 7, '{\"name\":\"Reef\"}', 'now'); "
        "PRAGMA user_version=2");
    for (const char* table : {"plans", "saved_tanks", "plan_folders", "tank_folders"}) {
      db.exec(std::string("DROP TRIGGER ") + table + "_counted; DROP TRIGGER " + table +
              "_uncounted");
    }
  }
  SqliteDatabase db(dir_ / "vodozor.db");
  EXPECT_EQ(contactCount(db), 1);
  db.prepare("INSERT INTO rate_limits (key, window_start, count) VALUES ('k', 0, 1)").run();
  // The plans stored before count, and go on counting.
  db.exec("DELETE FROM plans WHERE name = 'a'");
  auto count = db.prepare("SELECT count FROM owned_counts WHERE user_id = 7 AND kind = 'plans'");
  ASSERT_TRUE(count.step());
  EXPECT_EQ(count.integer(0), 1);
  auto shared = db.prepare(
      "SELECT s.token_hash, s.name, c.count FROM shared_plans s JOIN owned_counts c ON c.user_id "
      "= s.user_id AND c.kind = 'shared_plans'");
  ASSERT_TRUE(shared.step());
  EXPECT_EQ(shared.text(0), shareTokenHash("link"));
  EXPECT_EQ(shared.text(1), "Reef");
  EXPECT_EQ(shared.integer(2), 1);
  auto version = db.prepare("PRAGMA user_version");
  ASSERT_TRUE(version.step());
  EXPECT_EQ(version.integer(0), static_cast<std::int64_t>(migrations().size()));
}

}  // namespace
}  // namespace vodozor::service::testing

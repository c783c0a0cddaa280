// Shared plans over HTTP: the owner lists and revokes them, tokens are stored only as digests,
// and links given before tokens were hashed keep working once the database is moved up.
#include "security.hpp"
#include "store/database.hpp"
#include "test_support.hpp"

namespace vodozor::service::testing {
namespace {

// Adds the two share requests these tests repeat. Both check the status without stopping the test,
// so a failed request is reported and the caller still gets a value back.
class SharesTest : public ServiceTest {
 protected:
  std::string share(const std::string& token, const Json& plan) {
    auto reply = call("POST", "/api/shared-plans", token, plan);
    EXPECT_EQ(reply.status, 201) << reply.raw;
    // An object without share_token gives an empty string, which callers test for with empty().
    return reply.body.value("share_token", std::string());
  }
  Json list(const std::string& token) {
    auto reply = call("GET", "/api/shared-plans", token);
    EXPECT_EQ(reply.status, 200) << reply.raw;
    return reply.body;
  }
};

TEST_F(SharesTest, TheOwnerListsAndRevokesShares) {
  // A quota of two lets the third share below hit the limit.
  restart([](ServerOptions& o) { o.storage.shares = 2; });
  const auto ann = newUser("sa@example.org");
  const auto bob = newUser("sb@example.org");
  const auto wreck = share(ann, Json{{"name", "Wreck"}, {"max_depth", 30}});
  // Without this step both shares could get the same created_at, and neither the order of the list
  // nor the strict comparison below would be certain.
  advanceClock(std::chrono::seconds(5));
  const auto reef = share(ann, Json{{"max_depth", 18}});  // no name
  EXPECT_EQ(call("POST", "/api/shared-plans", ann, Json{{"name", "Third"}}).status, 409);

  // Newest first, with the name and date, never the link; nobody else sees them.
  const auto mine = list(ann);
  ASSERT_EQ(mine.size(), 2u) << mine;
  EXPECT_TRUE(mine[0]["name"].is_null());
  EXPECT_EQ(mine[1]["name"], "Wreck");
  // The dates are compared as text, which works because the format puts the year first and has a
  // fixed width.
  EXPECT_LT(mine[1]["created_at"].get<std::string>(), mine[0]["created_at"].get<std::string>());
  EXPECT_EQ(mine.dump().find(wreck), std::string::npos);
  EXPECT_EQ(list(bob), Json::array());
  EXPECT_EQ(call("GET", "/api/shared-plans", "").status, 401);

  // Revoking goes by the id from the list, while reading goes by the token from the link.
  const auto wreckId = std::to_string(mine[1]["id"].get<std::int64_t>());
  struct Case {
    std::string who, token, path;
    int status;
  };
  // The order matters. The stranger and the anonymous caller try while the share still exists, so
  // their refusals come from who they are; the owner's second try gets 404 because the first
  // removed it.
  for (const auto& c : std::vector<Case>{
           {"a stranger", bob, "/api/shared-plans/" + wreckId, 404},
           {"nobody", "", "/api/shared-plans/" + wreckId, 401},
           {"the owner", ann, "/api/shared-plans/" + wreckId, 200},
           {"the owner again", ann, "/api/shared-plans/" + wreckId, 404},
       }) {
    EXPECT_EQ(call("DELETE", c.path, c.token).status, c.status) << c.who;
  }
  // The revoked link is gone, the other still reads, and the quota has room again.
  EXPECT_EQ(call("GET", "/api/shared-plans/" + wreck).status, 404);
  EXPECT_EQ(call("GET", "/api/shared-plans/" + reef).body["max_depth"], 18);
  EXPECT_FALSE(share(ann, Json{{"name", "Again"}}).empty());
  EXPECT_EQ(list(ann).size(), 2u);
}

// The test's database is new and holds this one share, so the first row read is the one just made.
TEST_F(SharesTest, OnlyTheTokensDigestIsStored) {
  const auto ann = newUser("sc@example.org");
  const auto token = share(ann, Json{{"name", "Cave"}});
  ASSERT_FALSE(token.empty());
  const auto db = openDatabase();
  auto st = db->prepare("SELECT token_hash, document FROM shared_plans");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.text(0), shareTokenHash(token));
  EXPECT_EQ(st.text(1).find(token), std::string::npos);
  // The digest itself must not open the plan, or a copy of the table would be as good as the
  // links.
  EXPECT_EQ(call("GET", "/api/shared-plans/" + shareTokenHash(token)).status, 404);
  EXPECT_EQ(call("GET", "/api/shared-plans/" + token).body["name"], "Cave");
}

TEST_F(SharesTest, LinksGivenBeforeTokensWereHashedKeepWorking) {
  const auto ann = newUser("sd@example.org");
  const auto userId = call("GET", "/api/auth/me", ann).body["id"].get<std::int64_t>();
  // The server has to be gone before its tables are replaced; the restart below opens the old
  // schema and moves it up.
  server_.reset();
  {
    // The database as it was before shares were hashed: tokens in clear, no id or name.
    const auto db = openDatabase();
    const bool pg = onPostgres();
    // Dropping shared_plans also drops its triggers, so they are made again here; without them the
    // rows inserted below would not be counted towards the quota. Setting the version to 4 makes
    // the next open run the migrations after the fourth.
    db->exec(pg ? R"sql(
DROP TABLE avatars;
DROP TABLE shared_plans;
CREATE TABLE shared_plans (token TEXT PRIMARY KEY, user_id BIGINT NOT NULL REFERENCES users(id)
  ON DELETE CASCADE, document TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TRIGGER shared_plans_counted AFTER INSERT OR DELETE ON shared_plans FOR EACH ROW
  EXECUTE FUNCTION owned_counted();
UPDATE schema_version SET version = 4;
)sql"
                : R"sql(
DROP TABLE avatars;
DROP TABLE shared_plans;
CREATE TABLE shared_plans (token TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id)
  ON DELETE CASCADE, document TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TRIGGER shared_plans_counted AFTER INSERT ON shared_plans BEGIN
  INSERT INTO owned_counts (user_id, kind, count) VALUES (NEW.user_id, 'shared_plans', 1)
    ON CONFLICT (user_id, kind) DO UPDATE SET count = count + 1;
END;
CREATE TRIGGER shared_plans_uncounted AFTER DELETE ON shared_plans BEGIN
  UPDATE owned_counts SET count = count - 1 WHERE user_id = OLD.user_id AND kind = 'shared_plans';
END;
PRAGMA user_version = 4;
)sql");
    const auto id = std::to_string(userId);
    // Both rows pass through the trigger and bring the owner's count to 2. Their dates differ by a
    // day, which fixes the order of the list: old-link-2 first, then old-link-1.
    db->exec(
        "INSERT INTO shared_plans (token, user_id, document, created_at) VALUES "
        "('old-link-1', " +
        id +
        ", '{\"name\":\"Blue hole\",\"max_depth\":40}', "
        "'2026-01-01T00:00:00Z'), ('old-link-2', " +
        id +
        ", '{\"max_depth\":12}', "
        "'2026-01-02T00:00:00Z')");
  }
  restart([](ServerOptions& o) { o.storage.shares = 3; });
  EXPECT_EQ(call("GET", "/api/shared-plans/old-link-1").body["name"], "Blue hole");
  EXPECT_EQ(call("GET", "/api/shared-plans/old-link-2").body["max_depth"], 12);
  const auto mine = list(ann);
  ASSERT_EQ(mine.size(), 2u) << mine;
  // The old table had no name column, so a listed name can only come from the stored document;
  // old-link-2 has none there and gives null.
  EXPECT_TRUE(mine[0]["name"].is_null());
  EXPECT_EQ(mine[1]["name"], "Blue hole");
  {
    const auto db = openDatabase();
    auto st = db->prepare("SELECT COUNT(*) FROM shared_plans WHERE token_hash = ?");
    // Parameters are numbered from 1, result columns from 0.
    st.bind(1, shareTokenHash("old-link-1"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.integer(0), 1);
  }
  // The kept count went through the move: one more share fits, then the quota holds.
  EXPECT_FALSE(share(ann, Json{{"name", "New"}}).empty());
  // Two old shares and the new one make three, the quota set at the restart, so a fourth is
  // refused.
  EXPECT_EQ(call("POST", "/api/shared-plans", ann, Json{{"name", "Over"}}).status, 409);
  // The list now runs new share, old-link-2, old-link-1, so index 2 is the first old link. Moved
  // rows must have ids that can be revoked like any other.
  const auto id = std::to_string(list(ann)[2]["id"].get<std::int64_t>());
  EXPECT_EQ(call("DELETE", "/api/shared-plans/" + id, ann).status, 200);
  EXPECT_EQ(call("GET", "/api/shared-plans/old-link-1").status, 404);
}

}  // namespace
}  // namespace vodozor::service::testing

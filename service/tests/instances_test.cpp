// Two servers on one database, as two instances behind a load balancer: what they must agree on
// lives in the database. Also the placeholder text PostgreSQL is given.
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <vector>

#include "store/postgres_database.hpp"
#include "test_support.hpp"

namespace vodozor::service::testing {
namespace {

using namespace std::chrono_literals;

TEST(PostgresPlaceholders, NumberedAsSqliteNumbersThem) {
  struct Case {
    std::string sql;
    std::string expected;
    int count;
  };
  for (const auto& c : std::vector<Case>{
           {"SELECT 1", "SELECT 1", 0},
           {"a = ? AND b = ?", "a = $1 AND b = $2", 2},
           {"VALUES (?1, ?2) ON CONFLICT DO UPDATE SET x = ?2",
            "VALUES ($1, $2) ON CONFLICT DO "
            "UPDATE SET x = $2",
            2},
           // A bare mark after a numbered one takes the number after the largest so far.
           {"?3 ? ?1 ?", "$3 $4 $1 $5", 5},
           // Quoted text and names keep their question marks.
           {"x LIKE '?''?' ESCAPE '\\' AND \"?\" = ?", "x LIKE '?''?' ESCAPE '\\' AND \"?\" = $1",
            1},
       }) {
    int count = -1;
    EXPECT_EQ(postgresPlaceholders(c.sql, count), c.expected) << c.sql;
    EXPECT_EQ(count, c.count) << c.sql;
  }
}

class InstancesTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    restart([](ServerOptions& o) {
      o.limits.loginPerAccount = 3;
      o.storage.plans = 5;
    });
    // The second instance shares nothing but the database and the code key, given to it as a
    // secret file rather than through a shared data folder.
    auto other = options_;
    other.dataDir = dataDir_ / "other-instance";
    if (other.database.empty()) other.database = "sqlite:" + (dataDir_ / "vodozor.db").string();
    other.codeKeyFile = dataDir_ / "code.key";
    std::string error;
    other_ = Server::start(other, error);
    ASSERT_TRUE(other_) << error;
  }
  void TearDown() override {
    other_.reset();
    ServiceTest::TearDown();
  }
  // A request to the second instance.
  Reply callOther(const std::string& method, const std::string& path, const std::string& token,
                  const Json& body) {
    httplib::Client client("127.0.0.1", other_->port());
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    if (method == "GET") return toReply(client.Get(path, headers));
    return toReply(client.Post(path, headers, body.dump(), "application/json"));
  }
  std::unique_ptr<Server> other_;
};

TEST_F(InstancesTest, LimitsCodesAndSessionsHoldAcrossInstances) {
  const auto token = newUser("in@example.org");
  // A session from one instance is known to the other.
  EXPECT_EQ(callOther("GET", "/api/auth/me", token, {}).status, 200);

  // Wrong passwords sent to both count together.
  const Json wrong = {{"email", "in@example.org"}, {"password", "wrong password"}};
  EXPECT_EQ(call("POST", "/api/auth/login", "", wrong).status, 401);
  EXPECT_EQ(callOther("POST", "/api/auth/login", "", wrong).status, 401);
  EXPECT_EQ(call("POST", "/api/auth/login", "", wrong).status, 401);
  auto refused = callOther("POST", "/api/auth/login", "", wrong);
  EXPECT_EQ(refused.status, 429);
  EXPECT_FALSE(refused.header("Retry-After").empty());

  // A code used on one instance is refused on the other.
  ASSERT_EQ(call("POST", "/api/auth/forgot-password", "", Json{{"email", "in@example.org"}}).status,
            200);
  const Json reset = {{"email", "in@example.org"},
                      {"code", latestCode("in@example.org")},
                      {"new_password", "n3w password"}};
  EXPECT_EQ(callOther("POST", "/api/auth/reset-password", "", reset).status, 200);
  auto again = call("POST", "/api/auth/reset-password", "", reset);
  EXPECT_EQ(again.status, 400);
  EXPECT_EQ(again.body["detail"], "invalid_verification_token");
  // The reset ended the session on both.
  EXPECT_EQ(call("GET", "/api/auth/me", token).status, 401);
  EXPECT_EQ(callOther("GET", "/api/auth/me", token, {}).status, 401);
}

TEST_F(InstancesTest, ParallelCreationsOnBothInstancesKeepTheQuota) {
  const auto token = newUser("iq@example.org");
  // Sixteen creations at once, half on each instance: exactly the quota of five is stored.
  std::vector<std::future<int>> creations;
  for (int i = 0; i < 16; ++i) {
    creations.push_back(std::async(std::launch::async, [&, i] {
      const Json plan = {{"name", "Plan " + std::to_string(i)}};
      if (i % 2 == 0) return callOther("POST", "/api/dive-plans", token, plan).status;
      httplib::Client client("127.0.0.1", server_->port());
      return toReply(client.Post("/api/dive-plans", {{"Authorization", "Bearer " + token}},
                                 plan.dump(), "application/json"))
          .status;
    }));
  }
  std::map<int, int> statuses;
  for (auto& c : creations) ++statuses[c.get()];
  EXPECT_EQ(statuses, (std::map<int, int>{{201, 5}, {409, 11}}));
  EXPECT_EQ(call("GET", "/api/dive-plans", token).body.size(), 5u);
}

TEST_F(InstancesTest, PicturesAreServedByEveryInstance) {
  const auto token = newUser("ip@example.org");
  auto first = multipart("PUT", "/api/auth/profile/avatar", token,
                         {{"avatar", makePng(64, 64), "a.png", "image/png"}});
  ASSERT_EQ(first.status, 200) << first.raw;
  const std::string old = first.body["avatar"]["medium"];
  auto second = multipart("PUT", "/api/auth/profile/avatar", token,
                          {{"avatar", makePng(80, 80), "b.png", "image/png"}});
  ASSERT_EQ(second.status, 200) << second.raw;
  const std::string now = second.body["avatar"]["medium"];
  auto image = callOther("GET", now.substr(now.find("/api/")), "", {});
  EXPECT_EQ(image.status, 200);
  EXPECT_EQ(image.raw.substr(0, 2), "\xFF\xD8");
  // The replaced picture is gone from every instance, and no folder holds a picture file.
  EXPECT_EQ(callOther("GET", old.substr(old.find("/api/")), "", {}).status, 404);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir_)) {
    EXPECT_NE(entry.path().extension(), ".jpg") << entry.path();
  }
}

TEST_F(ServiceTest, PictureFilesOfEarlierVersionsMoveIntoTheDatabase) {
  const auto token = newUser("iq@example.org");
  const std::string key = "legacyPictureKey0123456789";
  const auto dir = dataDir_ / "avatars";
  std::filesystem::create_directories(dir);
  for (const auto* size : {"small", "medium", "large"}) {
    std::ofstream(dir / (key + "-" + size + ".jpg"), std::ios::binary) << "\xFF\xD8" << size;
  }
  server_.reset();
  openDatabase()
      ->prepare("UPDATE users SET avatar_key = ? WHERE email = 'iq@example.org'")
      .bind(1, key)
      .run();
  restart([](ServerOptions&) {});
  const auto image = call("GET", "/api/media/avatars/" + key + "-large.jpg");
  EXPECT_EQ(image.status, 200);
  EXPECT_EQ(image.raw, "\xFF\xD8large");
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  EXPECT_EQ(call("GET", "/api/auth/me", token).status, 200);
}

}  // namespace
}  // namespace vodozor::service::testing

// Limits that keep strangers from guessing, probing or locking out accounts, sessions that end,
// codes stored under a key, and accounts an administrator may not touch.
#include <sys/stat.h>

#include "database.hpp"
#include "rate_limiter.hpp"
#include "security.hpp"
#include "test_support.hpp"

namespace vodozor::service::testing {
namespace {

using namespace std::chrono_literals;

// A JSON POST sent from another loopback address, as a second client on the network would.
Reply postFrom(int port, const std::string& source, const std::string& path, const Json& body) {
  RawConnection connection(port, source);
  const auto text = body.dump();
  connection.send("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                  "Content-Type: application/json\r\nContent-Length: " +
                  std::to_string(text.size()) + "\r\n\r\n" + text);
  const auto raw = connection.receive(5s);
  return {rawStatus(raw), Json(rawDetail(raw)), raw, {}};
}

TEST_F(ServiceTest, RateLimiterKeepsABoundedNumberOfCounters) {
  const auto db = openDatabase();
  RateLimiter limiter(*db, 3);
  const auto start = RateLimiter::Clock::now();
  for (const auto* key : {"a", "b", "c"}) EXPECT_EQ(limiter.hit(key, 5, 60s, start), 0);
  // Full of live counters: a new key waits rather than an old count being forgotten.
  EXPECT_GT(limiter.hit(std::string(5 << 20, 'x'), 5, 60s, start), 0);
  EXPECT_EQ(limiter.hit("a", 5, 60s, start), 0);
  EXPECT_EQ(limiter.size(), 3u);
  // Once their windows end, old counters make room.
  EXPECT_EQ(limiter.hit("d", 5, 60s, start + 61s), 0);
  EXPECT_EQ(limiter.size(), 1u);
}

TEST_F(ServiceTest, AddressesAreBoundedAndProbesLimited) {
  restart([](ServerOptions& o) { o.limits.codeEmailsPerAddress = 3; });
  const std::string huge = std::string(300, 'a') + "@example.org";
  for (const auto* path :
       {"/api/auth/login", "/api/auth/forgot-password", "/api/auth/resend-verification",
        "/api/auth/verify-email", "/api/auth/reset-password"}) {
    auto reply =
        call("POST", path, "",
             Json{{"email", huge}, {"password", "x"}, {"code", "1"}, {"new_password", "x"}});
    EXPECT_EQ(reply.status, 400) << path;
    EXPECT_EQ(reply.body["detail"], "invalid_email") << path;
  }
  // Unknown addresses are still told apart, but only a few times per address and window.
  for (const auto* path : {"/api/auth/forgot-password", "/api/auth/resend-verification"}) {
    advanceClock(16min);  // a new window
    for (int i = 0; i < 3; ++i) {
      auto probe =
          call("POST", path, "", Json{{"email", "nobody" + std::to_string(i) + "@example.org"}});
      EXPECT_EQ(probe.body["detail"], "user_not_found") << path;
    }
    auto limited = call("POST", path, "", Json{{"email", "nobody9@example.org"}});
    EXPECT_EQ(limited.status, 429) << path;
    // The counters live in the database: a restart forgets none of them.
    restart([](ServerOptions&) {});
    EXPECT_EQ(call("POST", path, "", Json{{"email", "nobody8@example.org"}}).status, 429) << path;
  }
}

TEST_F(ServiceTest, StrangersCannotLockTheOwnerOut) {
  restart([](ServerOptions& o) {
    o.limits.loginPerAccount = 3;
    o.limits.loginFailuresPerAccount = 5;
  });
  newUser("la@example.org");
  const Json wrong = {{"email", "la@example.org"}, {"password", "guess"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(postFrom(server_->port(), "127.0.0.2", "/api/auth/login", wrong).status, 401);
  }
  EXPECT_EQ(postFrom(server_->port(), "127.0.0.2", "/api/auth/login", wrong).status, 429);
  // The owner, elsewhere, still signs in: failures are counted per account and address.
  EXPECT_FALSE(login("la@example.org").empty());
  // Many addresses together meet the account's ceiling.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(postFrom(server_->port(), "127.0.0.3", "/api/auth/login", wrong).status, 401);
  }
  EXPECT_EQ(postFrom(server_->port(), "127.0.0.4", "/api/auth/login", wrong).status, 429);
}

TEST_F(ServiceTest, ClientsBehindATrustedProxyAreCountedApart) {
  struct Case {
    bool trusted;
    int otherClient;  // status for a second client behind the proxy
  };
  for (const auto& c : {Case{false, 429}, Case{true, 401}}) {
    restart([&](ServerOptions& o) {
      o.limits.loginPerAddress = 2;
      if (c.trusted) o.trustedProxies = {"127.0.0.1"};
    });
    auto login = [&](const std::string& client) {
      // The client may send its own header; the proxy appends the address it saw.
      return call("POST", "/api/auth/login", "",
                  Json{{"email", "nobody@example.org"}, {"password", "guess"}}.dump(),
                  {{"X-Forwarded-For", "198.51.100.7, " + client}})
          .status;
    };
    EXPECT_EQ(login("203.0.113.1"), 401) << c.trusted;
    EXPECT_EQ(login("203.0.113.1"), 401) << c.trusted;
    EXPECT_EQ(login("203.0.113.1"), 429) << c.trusted;
    // From an untrusted peer the header is ignored: it cannot buy fresh counters.
    EXPECT_EQ(login("203.0.113.2"), c.otherClient) << c.trusted;
  }
}

TEST_F(ServiceTest, WrongCodesHaveADailyCeilingThatSurvivesRestarts) {
  restart([](ServerOptions& o) { o.limits.wrongCodesPerAccountPerDay = 3; });
  ASSERT_EQ(signUp("lb@example.org").status, 201);
  const auto code = latestCode("lb@example.org");
  const std::string wrong = code == "000000" ? "111111" : "000000";
  auto verify = [&](const std::string& c) {
    return call("POST", "/api/auth/verify-email", "",
                Json{{"email", "lb@example.org"}, {"code", c}});
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(verify(wrong).status, 400);
  auto limited = verify(code);
  EXPECT_EQ(limited.status, 429);
  EXPECT_GT(std::stoll(limited.header("Retry-After")), 60 * 60);
  restart([](ServerOptions&) {});
  EXPECT_EQ(verify(code).status, 429);
  advanceClock(25h);
  EXPECT_EQ(verify(code).body["detail"], "link_expired");
}

TEST_F(ServiceTest, SessionsEndAtTheirAbsoluteLifetime) {
  restart([](ServerOptions& o) { o.sessionMaxAge = 48h; });
  newUser("lc@example.org");
  auto signedIn =
      call("POST", "/api/auth/login", "",
           Json{{"email", "lc@example.org"}, {"password", "correct horse"}, {"remember_me", true}});
  std::string token = signedIn.body["token"];
  for (int day = 0; day < 2; ++day) {
    advanceClock(23h);
    auto refreshed = call("POST", "/api/auth/refresh", token);
    ASSERT_EQ(refreshed.status, 200) << day;
    token = refreshed.body["token"];
  }
  advanceClock(3h);  // 49 hours after signing in
  EXPECT_EQ(call("GET", "/api/auth/me", token).status, 401);
}

TEST_F(ServiceTest, EmailChangeEndsOtherSessions) {
  const auto first = newUser("ld@example.org");
  const auto second = login("ld@example.org");
  ASSERT_EQ(call("POST", "/api/auth/profile/email/request-change", first,
                 Json{{"new_email", "ld.new@example.org"}})
                .status,
            200);
  ASSERT_EQ(call("POST", "/api/auth/profile/email/confirm-change", first,
                 Json{{"code", latestCode("ld.new@example.org")}})
                .status,
            200);
  EXPECT_EQ(call("GET", "/api/auth/me", second).status, 401);
  EXPECT_EQ(call("GET", "/api/auth/me", first).status, 200);
}

TEST_F(ServiceTest, CodesAreStoredUnderAKeyKeptInTheDataFolder) {
  ASSERT_EQ(signUp("le@example.org").status, 201);
  const auto code = latestCode("le@example.org");
  struct stat info {};
  ASSERT_EQ(::stat((dataDir_ / "code.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const auto db = openDatabase();
  auto st = db->prepare("SELECT code_hash FROM codes");
  ASSERT_TRUE(st.step());
  EXPECT_NE(st.text(0), digest(code));  // not recoverable from the database alone
  // The key survives a restart: the code mailed before still works.
  restart([](ServerOptions&) {});
  EXPECT_EQ(
      call("POST", "/api/auth/verify-email", "", Json{{"email", "le@example.org"}, {"code", code}})
          .status,
      200);
}

TEST_F(ServiceTest, StorageHasQuotas) {
  restart([](ServerOptions& o) {
    o.storage.maxDocumentBytes = 2048;
    o.storage.plans = 2;
    o.storage.tanks = 1;
    o.storage.folders = 1;
    o.storage.shares = 1;
  });
  const auto token = newUser("li@example.org");
  const Json large = {{"name", "Large"}, {"notes", std::string(4096, 'n')}};
  const Json tank = {
      {"name", "AL80"},        {"o2", 21}, {"he", 0}, {"volume", 11.1}, {"start_pressure", 200},
      {"reserve_pressure", 50}};
  struct Case {
    std::string path;
    Json body;
    int allowed;  // creations that succeed before the refusal
    int status;
    std::string detail;
  };
  for (const auto& c : std::vector<Case>{
           {"/api/dive-plans", large, 0, 413, "document_too_large"},
           {"/api/shared-plans", large, 0, 413, "document_too_large"},
           {"/api/dive-plans", Json{{"name", "Small"}}, 2, 409, "quota_exceeded"},
           {"/api/shared-plans", Json{{"name", "Small"}}, 1, 409, "quota_exceeded"},
           {"/api/saved-tanks", tank, 1, 409, "quota_exceeded"},
           {"/api/dive-plan-folders", Json{{"name", "F"}}, 1, 409, "quota_exceeded"},
           {"/api/saved-tank-folders", Json{{"name", "F"}}, 1, 409, "quota_exceeded"},
       }) {
    for (int i = 0; i < c.allowed; ++i) {
      EXPECT_EQ(call("POST", c.path, token, c.body).status, 201) << c.path;
    }
    auto refused = call("POST", c.path, token, c.body);
    EXPECT_EQ(refused.status, c.status) << c.path;
    EXPECT_EQ(refused.body["detail"], c.detail) << c.path;
  }
  const auto plans = call("GET", "/api/dive-plans", token);
  const auto id = plans.body[0]["id"].get<long long>();
  EXPECT_EQ(call("PUT", "/api/dive-plans/" + std::to_string(id), token, large).body["detail"],
            "document_too_large");
}

TEST_F(ServiceTest, AdministratorsCannotDisableSuperusersOrThemselves) {
  const auto admin = newAdmin("lf@example.org");
  newAdmin("lg@example.org");
  newUser("lh@example.org");
  std::map<std::string, long long> ids;
  const auto list = call("GET", "/api/admin/users", admin);
  for (const auto& row : list.body["items"]) {
    ids[row["email"].get<std::string>()] = row["id"].get<long long>();
  }
  for (const auto* email : {"lf@example.org", "lg@example.org"}) {
    const auto path = "/api/admin/users/" + std::to_string(ids[email]);
    auto deactivate = call("PUT", path, admin, Json{{"is_active", false}});
    EXPECT_EQ(deactivate.status, 409) << email;
    EXPECT_EQ(deactivate.body["detail"], "protected_account") << email;
    auto removed = call("DELETE", path, admin);
    EXPECT_EQ(removed.status, 409) << email;
    EXPECT_EQ(removed.body["detail"], "protected_account") << email;
  }
  EXPECT_FALSE(login("lg@example.org", "admin password").empty());
  const auto user = "/api/admin/users/" + std::to_string(ids["lh@example.org"]);
  EXPECT_EQ(call("PUT", user, admin, Json{{"is_active", false}}).status, 200);
  EXPECT_EQ(call("DELETE", user, admin).status, 200);
}

}  // namespace
}  // namespace vodozor::service::testing

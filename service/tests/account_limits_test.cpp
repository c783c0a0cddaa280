// Limits that keep strangers from guessing, probing or locking out accounts, sessions that end,
// codes stored under a key, and accounts an administrator may not touch.
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <future>

#include "rate_limiter.hpp"
#include "routes/context.hpp"
#include "security.hpp"
#include "store/database.hpp"
#include "test_support.hpp"

namespace vodozor::service::testing {
namespace {

using namespace std::chrono_literals;

// A JSON POST sent from another loopback address, as a second client on the network would.
Reply postFrom(int port, const std::string& source, const std::string& path, const Json& body) {
  // The source address is chosen through a raw connection, so the request is written out by hand.
  // The body of the returned Reply is what rawDetail() took from the answer, not the parsed JSON;
  // the tests here look at its status.
  RawConnection connection(port, source);
  const auto text = body.dump();
  connection.send("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                  "Content-Type: application/json\r\nContent-Length: " +
                  std::to_string(text.size()) + "\r\n\r\n" + text);
  const auto raw = connection.receive(5s);
  return {rawStatus(raw), Json(rawDetail(raw)), raw, {}};
}

// Uses fixed instants instead of waiting: `start` plus a few seconds decides which window is
// oldest and which have ended.
TEST_F(ServiceTest, RateLimiterKeepsABoundedNumberOfCounters) {
  const auto db = openDatabase();
  RateLimiter limiter(*db, 3);
  const auto start = RateLimiter::Clock::now();
  // With a limit of 2, the first two hits return 0 and the third returns 60, the seconds until the
  // window that began at `start` ends.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.hit("a", 2, 60s, start), i < 2 ? 0 : 60);
  EXPECT_EQ(limiter.hit("b", 2, 60s, start + 1s), 0);
  EXPECT_EQ(limiter.hit("c", 2, 60s, start + 2s), 0);
  // Full of live counters: a new key is counted, and the counter whose window started first
  // makes room for it; the others keep their counts.
  EXPECT_EQ(limiter.hit(std::string(5 << 20, 'x'), 2, 60s, start + 3s), 0);
  // The five-megabyte key takes one place like a short one, and the total stays at the bound of 3.
  EXPECT_EQ(limiter.size(), 3u);
  // "a" was over its limit a moment ago. It is free now because its counter, the oldest, made room
  // for the long key.
  EXPECT_EQ(limiter.blocked("a", 2, 60s, start + 3s), 0);
  // Second hit on "c", so still allowed; the next is its third and is refused. Had its count been
  // lost, both would pass.
  EXPECT_EQ(limiter.hit("c", 2, 60s, start + 3s), 0);
  EXPECT_GT(limiter.hit("c", 2, 60s, start + 3s), 0);
  // Asking blocked() about "a" added no counter.
  EXPECT_EQ(limiter.size(), 3u);
  // Once their windows end, old counters make room all at once.
  EXPECT_EQ(limiter.hit("d", 5, 60s, start + 64s), 0);
  // The windows begun at 1, 2 and 3 s ended by 63 s, so at 64 s "d" is alone.
  EXPECT_EQ(limiter.size(), 1u);
}

TEST_F(ServiceTest, AddressesAreBoundedAndProbesLimited) {
  restart([](ServerOptions& o) { o.limits.codeEmailsPerAddress = 3; });
  // 312 characters in all: well formed apart from its length, so the refusal is about the length.
  const std::string huge = std::string(300, 'a') + "@example.org";
  for (const auto* path :
       {"/api/auth/login", "/api/auth/forgot-password", "/api/auth/resend-verification",
        "/api/auth/verify-email", "/api/auth/reset-password"}) {
    // One body holds the fields of all five routes, which lets the same loop try each of them.
    auto reply =
        call("POST", path, "",
             Json{{"email", huge}, {"password", "x"}, {"code", "1"}, {"new_password", "x"}});
    EXPECT_EQ(reply.status, 400) << path;
    EXPECT_EQ(reply.body["detail"], "invalid_email") << path;
  }
  // Unknown addresses are still told apart, but only a few times per address and window.
  for (const auto* path : {"/api/auth/forgot-password", "/api/auth/resend-verification"}) {
    advanceClock(16min);  // a new window
    // These three probes use up the allowance of 3 set above.
    for (int i = 0; i < 3; ++i) {
      auto probe =
          call("POST", path, "", Json{{"email", "nobody" + std::to_string(i) + "@example.org"}});
      EXPECT_EQ(probe.body["detail"], "user_not_found") << path;
    }
    // An address not asked about before is refused too, so the count belongs to the caller and not
    // to the email that is probed.
    auto limited = call("POST", path, "", Json{{"email", "nobody9@example.org"}});
    EXPECT_EQ(limited.status, 429) << path;
    // The counters live in the database: a restart forgets none of them.
    restart([](ServerOptions&) {});
    EXPECT_EQ(call("POST", path, "", Json{{"email", "nobody8@example.org"}}).status, 429) << path;
  }
}

TEST_F(ServiceTest, StrangersCannotLockTheOwnerOut) {
  // Two ceilings are at work: 3 failures for one account from one address, and 5 for the account
  // from everywhere together.
  restart([](ServerOptions& o) {
    o.limits.loginPerAccount = 3;
    o.limits.loginFailuresPerAccount = 5;
  });
  newUser("la@example.org");
  const Json wrong = {{"email", "la@example.org"}, {"password", "guess"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(postFrom(server_->port(), "127.0.0.2", "/api/auth/login", wrong).status, 401);
  }
  // The fourth attempt from this address goes past its 3.
  EXPECT_EQ(postFrom(server_->port(), "127.0.0.2", "/api/auth/login", wrong).status, 429);
  // The owner, elsewhere, still signs in: failures are counted per account and address.
  EXPECT_FALSE(login("la@example.org").empty());
  // Many addresses together meet the account's ceiling.
  for (int i = 0; i < 2; ++i) {
    // Brings the account to 3 + 2 = 5 failures. Both still get 401, so the refused fourth attempt
    // above was not counted, and the owner's sign-in must not clear the sum either, or the next
    // check would fail.
    EXPECT_EQ(postFrom(server_->port(), "127.0.0.3", "/api/auth/login", wrong).status, 401);
  }
  // This address has failed no login yet; the account's total alone refuses it.
  EXPECT_EQ(postFrom(server_->port(), "127.0.0.4", "/api/auth/login", wrong).status, 429);
}

TEST_F(ServiceTest, KnownDevicesAreCountedApartFromStrangers) {
  restart([](ServerOptions& o) {
    o.limits.loginPerAccount = 3;
    o.limits.loginFailuresPerAccount = 5;
    o.limits.codeChecksPerAccount = 4;
    o.limits.wrongCodesPerAccountPerDay = 4;
  });
  newUser("dv@example.org");
  newUser("other@example.org");
  // Signs in and returns the cookie as a browser would send it back: the name=value part before
  // the first semicolon, without the attributes.
  auto deviceOf = [&](const std::string& email) {
    auto reply =
        call("POST", "/api/auth/login", "", Json{{"email", email}, {"password", "correct horse"}});
    EXPECT_EQ(reply.status, 200) << reply.raw;
    const auto cookie = reply.header("Set-Cookie");
    for (const auto* attribute : {"HttpOnly", "SameSite=Strict", "Path=/api/auth"}) {
      EXPECT_NE(cookie.find(attribute), std::string::npos) << cookie;
    }
    return cookie.substr(0, cookie.find(';'));
  };
  const auto owners = deviceOf("dv@example.org");
  const auto others = deviceOf("other@example.org");
  auto tampered = owners;
  // The last character is replaced by a different one, whatever it was, so the cookie keeps its
  // form but not its value.
  tampered.back() = tampered.back() == '0' ? '1' : '0';
  // Hides the fixture's login(). A foreign cookie goes first in the header, so the server has to
  // find its own among several.
  auto login = [&](const std::string& cookie, const std::string& password) {
    return call("POST", "/api/auth/login", "",
                Json{{"email", "dv@example.org"}, {"password", password}}.dump(),
                {{"Cookie", "theme=dark; " + cookie}})
        .status;
  };
  // Strangers from many addresses reach the account's ceiling.
  const Json wrong = {{"email", "dv@example.org"}, {"password", "guess"}};
  for (int i = 0; i < 5; ++i) {
    postFrom(server_->port(), "127.0.0." + std::to_string(2 + i), "/api/auth/login", wrong);
  }
  struct Case {
    std::string what, cookie;
    int status;
  };
  // Each case sends the right password, so what decides is whether the cookie is accepted as this
  // account's device.
  for (const auto& c : std::vector<Case>{{"no cookie", "", 429},
                                         {"another account's device", others, 429},
                                         {"an altered cookie", tampered, 429},
                                         {"the owner's device", owners, 200}}) {
    EXPECT_EQ(login(c.cookie, "correct horse"), c.status) << c.what;
  }
  // The known device has its own ceiling; past it, it is a stranger like the others.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(login(owners, "guess"), 401);
  EXPECT_EQ(login(owners, "correct horse"), 429);

  // Codes: strangers' wrong reset codes use up the account's checks and its daily ceiling...
  ASSERT_EQ(call("POST", "/api/auth/forgot-password", "", Json{{"email", "dv@example.org"}}).status,
            200);
  const auto code = latestCode("dv@example.org");
  // Picked to differ from the real code, which could by chance be all zeros.
  const std::string bad = code == "000000" ? "111111" : "000000";
  auto reset = [&](const std::string& cookie, const std::string& guess) {
    return call(
        "POST", "/api/auth/reset-password", "",
        Json{{"email", "dv@example.org"}, {"code", guess}, {"new_password", "fresh pass 2"}}.dump(),
        {{"Cookie", cookie}});
  };
  // Four wrong codes without a cookie meet both limits of 4, so the right code is then refused
  // without the cookie.
  for (int i = 0; i < 4; ++i) reset("", bad);
  EXPECT_EQ(reset("", code).status, 429);
  // ...yet the owner's device asks for a new code and uses it.
  ASSERT_EQ(call("POST", "/api/auth/forgot-password", "", Json{{"email", "dv@example.org"}}.dump(),
                 {{"Cookie", owners}})
                .status,
            200);
  const auto fresh = latestCode("dv@example.org");
  // The strangers' four wrong codes must not weigh on the known device, or this would be 429 as
  // well.
  EXPECT_EQ(reset(owners, fresh).status, 200);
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

TEST_F(ServiceTest, TheCodeKeyComesFromTheSettingsWhenNamed) {
  const std::string hex = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
  std::string key;
  // Two hex digits make one byte, so the 64 digits give a 32-byte key. The expected digest needs
  // these raw bytes, not the text.
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    key.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  const auto file = dataDir_ / "secret-key";
  // The line break at the end, as an editor would leave it, must not become part of the key.
  std::ofstream(file) << hex << "\n";
  ::setenv("VODOZOR_TEST_CODE_KEY", hex.c_str(), 1);
  ::setenv("VODOZOR_TEST_BAD_KEY", "abc", 1);
  struct Case {
    std::string what;
    std::function<void(ServerOptions&)> set;
  };
  int n = 0;
  for (const auto& c : std::vector<Case>{
           {"a variable", [](ServerOptions& o) { o.codeKeyVariable = "VODOZOR_TEST_CODE_KEY"; }},
           {"a file", [&](ServerOptions& o) { o.codeKeyFile = file; }},
       }) {
    // Both sources are cleared first, so each case names exactly one and nothing carries over from
    // the case before.
    restart([&](ServerOptions& o) {
      o.codeKeyVariable.clear();
      o.codeKeyFile.clear();
      c.set(o);
    });
    // A new address for each case, since the accounts of earlier cases may still be in the
    // database.
    const auto email = "ck" + std::to_string(n++) + "@example.org";
    ASSERT_EQ(signUp(email).status, 201) << c.what;
    // Reads the stored hash directly, because no reply would show which key was used.
    const auto db = openDatabase();
    auto st = db->prepare(
        "SELECT c.code_hash FROM codes c JOIN users u ON u.id = c.user_id WHERE u.email = ?");
    st.bind(1, email);
    ASSERT_TRUE(st.step()) << c.what;
    // Matches only if the server took the named key: the digest of the same code under another key
    // would differ.
    EXPECT_EQ(st.text(0), keyedDigest(latestCode(email), key)) << c.what;
  }
  // A key named but missing or malformed stops the start rather than falling back.
  for (const auto& set : std::vector<std::function<void(ServerOptions&)>>{
           [](ServerOptions& o) { o.codeKeyVariable = "VODOZOR_TEST_BAD_KEY"; },
           [](ServerOptions& o) { o.codeKeyVariable = "VODOZOR_TEST_UNSET_KEY"; },
           [&](ServerOptions& o) { o.codeKeyFile = dataDir_ / "no-such-file"; },
       }) {
    // The running server is let go before the start that is meant to fail is tried.
    client_.reset();
    server_.reset();
    // Works on a copy, so the bad settings do not reach the fixture's options and the last restart
    // below can succeed.
    auto options = options_;
    options.codeKeyVariable.clear();
    options.codeKeyFile.clear();
    set(options);
    std::string error;
    EXPECT_FALSE(Server::start(options, error));
    // The message has to speak of the key, so a start that failed for some other reason does not
    // pass.
    EXPECT_NE(error.find("key"), std::string::npos) << error;
  }
  // The loop left no server behind; this brings one back with the fixture's options.
  restart([](ServerOptions&) {});
}

TEST_F(ServiceTest, PasswordHashingAtOnceIsBounded) {
  // One argon2id turn, no queue, and a cost that keeps a turn taken while the others arrive.
  restart([](ServerOptions& o) {
    o.passwordHashes = 1;
    o.passwordQueue = 0;
    o.passwordOpsLimit = 4;
    o.passwordMemLimit = 32u << 20;
  });
  // launch::async gives each login its own thread. With the default policy some could be deferred
  // until get() and would then run one after another, leaving nothing to compete for the single
  // turn.
  std::vector<std::future<Reply>> logins;
  for (int i = 0; i < 8; ++i) {
    logins.push_back(std::async(std::launch::async, [this, i] {
      // A client of its own for each thread, so that the requests do not queue on one shared
      // connection.
      httplib::Client client("127.0.0.1", server_->port());
      const auto body =
          Json{{"email", "unknown" + std::to_string(i) + "@example.org"}, {"password", "guess"}};
      return toReply(client.Post("/api/auth/login", body.dump(), "application/json"));
    }));
  }
  // Here "refused" means the password was checked and found wrong (401); "busy" means that no
  // hashing turn was free (503). The accounts do not exist, so unknown addresses must cost a turn
  // as well.
  int refused = 0;
  int busy = 0;
  for (auto& login : logins) {
    const auto reply = login.get();
    if (reply.status == 503) {
      ++busy;
      EXPECT_EQ(reply.body["detail"], "service_busy");
      EXPECT_EQ(reply.header("Retry-After"), "1");
    } else {
      ++refused;
      EXPECT_EQ(reply.status, 401) << reply.raw;
    }
  }
  // How the eight split depends on timing, so the test asks for at least one of each kind.
  EXPECT_GE(refused, 1);
  EXPECT_GE(busy, 1);
}

TEST_F(ServiceTest, IPv6CallersAreCountedPerSlash64) {
  struct Case {
    std::string address, counted;
  };
  // Covers the forms one caller may appear in: upper case is folded, an IPv4 address mapped into
  // IPv6 counts as plain IPv4, and text that is no address is kept as it stands.
  for (const auto& c : std::vector<Case>{
           {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
           {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
           {"2001:DB8:1:3::1", "2001:db8:1:3::/64"},
           {"::ffff:192.0.2.7", "192.0.2.7"},
           {"192.0.2.7", "192.0.2.7"},
           {"::1", "::/64"},
           {"not:an address", "not:an address"},
       }) {
    EXPECT_EQ(detail::countedAddress(c.address), c.counted) << c.address;
  }
  // Behind a proxy: every address of one /64 shares the per-address login limit.
  restart([](ServerOptions& o) {
    o.limits.loginPerAddress = 2;
    o.trustedProxies = {"127.0.0.1"};
  });
  auto login = [&](const std::string& client) {
    return call("POST", "/api/auth/login", "",
                Json{{"email", "nobody@example.org"}, {"password", "guess"}}.dump(),
                {{"X-Forwarded-For", client}})
        .status;
  };
  EXPECT_EQ(login("2001:db8:5:6::1"), 401);
  EXPECT_EQ(login("2001:db8:5:6::2"), 401);
  // A third address, but its first four groups are again 2001:db8:5:6, so it meets the limit of 2.
  EXPECT_EQ(login("2001:db8:5:6:ffff:1:2:3"), 429);
  // The fourth group differs, which makes it another /64 with a counter of its own.
  EXPECT_EQ(login("2001:db8:5:7::1"), 401);
}

TEST_F(ServiceTest, WrongCodesHaveADailyCeilingThatSurvivesRestarts) {
  restart([](ServerOptions& o) { o.limits.wrongCodesPerAccountPerDay = 3; });
  ASSERT_EQ(signUp("lb@example.org").status, 201);
  const auto code = latestCode("lb@example.org");
  // Certain to be wrong, even when the mailed code is all zeros.
  const std::string wrong = code == "000000" ? "111111" : "000000";
  auto verify = [&](const std::string& c) {
    return call("POST", "/api/auth/verify-email", "",
                Json{{"email", "lb@example.org"}, {"code", c}});
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(verify(wrong).status, 400);
  // The right code, sent after the three wrong ones: it is refused by the ceiling before it can
  // help.
  auto limited = verify(code);
  EXPECT_EQ(limited.status, 429);
  // More than 3600 seconds to wait tells the daily ceiling from a limit with a shorter window.
  EXPECT_GT(std::stoll(limited.header("Retry-After")), 60 * 60);
  restart([](ServerOptions&) {});
  EXPECT_EQ(verify(code).status, 429);
  // Past the day the ceiling no longer applies, so the code itself is checked again, and by now it
  // has expired.
  advanceClock(25h);
  EXPECT_EQ(verify(code).body["detail"], "link_expired");
}

TEST_F(ServiceTest, SessionsEndAtTheirAbsoluteLifetime) {
  // The limit runs from signing in; refreshing gives a new token but must not move that start.
  restart([](ServerOptions& o) { o.sessionMaxAge = 48h; });
  newUser("lc@example.org");
  auto signedIn =
      call("POST", "/api/auth/login", "",
           Json{{"email", "lc@example.org"}, {"password", "correct horse"}, {"remember_me", true}});
  std::string token = signedIn.body["token"];
  // Refreshes 23 and 46 hours after signing in, both still within the 48.
  for (int day = 0; day < 2; ++day) {
    advanceClock(23h);
    auto refreshed = call("POST", "/api/auth/refresh", token);
    ASSERT_EQ(refreshed.status, 200) << day;
    token = refreshed.body["token"];
  }
  advanceClock(3h);  // 49 hours after signing in
  // The token is just 3 hours old, so what ends it is the age of the session.
  EXPECT_EQ(call("GET", "/api/auth/me", token).status, 401);
}

TEST_F(ServiceTest, EmailChangeEndsOtherSessions) {
  // Two sessions of one account: the first makes the change, the second stands for another device.
  const auto first = newUser("ld@example.org");
  const auto second = login("ld@example.org");
  ASSERT_EQ(call("POST", "/api/auth/profile/email/request-change", first,
                 Json{{"new_email", "ld.new@example.org"}, {"current_password", "correct horse"}})
                .status,
            200);
  // The code is read from the mail to the new address, which proves that the new mailbox can be
  // reached.
  ASSERT_EQ(call("POST", "/api/auth/profile/email/confirm-change", first,
                 Json{{"code", latestCode("ld.new@example.org")}})
                .status,
            200);
  EXPECT_EQ(call("GET", "/api/auth/me", second).status, 401);
  // The session that confirmed the change goes on, so its owner is not signed out by it.
  EXPECT_EQ(call("GET", "/api/auth/me", first).status, 200);
}

TEST_F(ServiceTest, CodesAreStoredUnderAKeyKeptInTheDataFolder) {
  ASSERT_EQ(signUp("le@example.org").status, 201);
  const auto code = latestCode("le@example.org");
  struct stat info {};
  ASSERT_EQ(::stat((dataDir_ / "code.key").c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for group and others.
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
  // Limits this small let each refusal be reached after one or two creations.
  restart([](ServerOptions& o) {
    o.storage.maxDocumentBytes = 2048;
    o.storage.plans = 2;
    o.storage.tanks = 1;
    o.storage.folders = 1;
    o.storage.shares = 1;
  });
  const auto token = newUser("li@example.org");
  // The notes alone are 4096 bytes, twice the permitted document size.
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
  // The large documents go first and create nothing, so the small ones after them still find their
  // quotas unused. Plan folders and tank folders each get one under the limit of 1, so the two
  // kinds are counted apart.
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
    // The same request once more, now past the number allowed; with 0 allowed it is the first one.
    auto refused = call("POST", c.path, token, c.body);
    EXPECT_EQ(refused.status, c.status) << c.path;
    EXPECT_EQ(refused.body["detail"], c.detail) << c.path;
  }
  const auto plans = call("GET", "/api/dive-plans", token);
  // One of the two small plans created above. Replacing its content with the large one must meet
  // the size limit as well, or an update would get round it.
  const auto id = plans.body[0]["id"].get<long long>();
  EXPECT_EQ(call("PUT", "/api/dive-plans/" + std::to_string(id), token, large).body["detail"],
            "document_too_large");
}

TEST_F(ServiceTest, AdministratorsCannotDisableSuperusersOrThemselves) {
  const auto admin = newAdmin("lf@example.org");
  newAdmin("lg@example.org");
  newUser("lh@example.org");
  // The admin routes take ids, so the list is turned into a lookup by email.
  std::map<std::string, long long> ids;
  const auto list = call("GET", "/api/admin/users", admin);
  for (const auto& row : list.body["items"]) {
    ids[row["email"].get<std::string>()] = row["id"].get<long long>();
  }
  // The first address is the caller's own account, the second another administrator's: both must
  // be refused, for disabling and for deleting.
  for (const auto* email : {"lf@example.org", "lg@example.org"}) {
    const auto path = "/api/admin/users/" + std::to_string(ids[email]);
    auto deactivate = call("PUT", path, admin, Json{{"is_active", false}});
    EXPECT_EQ(deactivate.status, 409) << email;
    EXPECT_EQ(deactivate.body["detail"], "protected_account") << email;
    auto removed = call("DELETE", path, admin);
    EXPECT_EQ(removed.status, 409) << email;
    EXPECT_EQ(removed.body["detail"], "protected_account") << email;
  }
  // The refusals left the other administrator's account working, not merely answered with 409.
  EXPECT_FALSE(login("lg@example.org", "admin password").empty());
  // The same two requests succeed for an ordinary user, so the conflicts above come from the
  // protection and not from how the requests are made.
  const auto user = "/api/admin/users/" + std::to_string(ids["lh@example.org"]);
  EXPECT_EQ(call("PUT", user, admin, Json{{"is_active", false}}).status, 200);
  EXPECT_EQ(call("DELETE", user, admin).status, 200);
}

}  // namespace
}  // namespace vodozor::service::testing

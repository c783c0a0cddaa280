/*
 * Sends JSON calls through dispatchBridgeCall to fake services and checks the reply and what
 * reached the platform. The fixture's constructor points the service callbacks at recorders, so a
 * test sets a fake's outcome or the clock, sends a message through call(), then reads the
 * BridgeOutcome and the recorded URLs, paths or print count. The session backup is the exception:
 * it is a real SessionBackupStore on a file in a temporary folder. A last test, without the
 * fixture, checks how bridgeScript writes its configuration into the page script.
 */
#include "bridge.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "test_dir.hpp"
#include "timestamp.hpp"

namespace vodozor::desktop {
namespace {

using nlohmann::json;

class BridgeTest : public ::testing::Test {
 protected:
  // The callbacks hold `this` and read openerError, folderError and now when they run, so a test
  // may change those between calls. open and openFolder call done before returning, which lets
  // call() read the reply straight after the dispatch.
  BridgeTest() {
    services.open = [this](const std::string& url, std::function<void(std::string)> done) {
      opened.push_back(url);
      done(openerError);
    };
    services.sessionBackup = &backup;
    services.now = [this] { return now; };
    services.booted = [this](const std::string& path) { bootedPaths.push_back(path); };
    services.print = [this] { ++prints; };
    services.openFolder = [this](const std::string& path, std::function<void(std::string)> done) {
      folders.push_back(path);
      done(folderError);
    };
  }

  BridgeOutcome call(const json& message) { return call(message.dump()); }
  // Starts from a failure, so a dispatch that drops its reply cannot pass as a success. The reply
  // lambda writes to locals by reference and must therefore run before this function returns; the
  // count catches a missing or a doubled reply.
  BridgeOutcome call(const std::string& text) {
    BridgeOutcome result = BridgeOutcome::failure("no reply");
    int replies = 0;
    dispatchBridgeCall(services, text, [&](BridgeOutcome o) {
      result = std::move(o);
      ++replies;
    });
    EXPECT_EQ(replies, 1) << text;
    return result;
  }

  // Declared before backup, whose initialiser reads dir.path(); members are built in declaration
  // order.
  TestDir dir;
  SessionBackupStore backup{dir.path() / "session-backup.json"};
  BridgeServices services;
  Clock::time_point now = *parseIsoDateTime("2026-12-15T12:00:00Z");
  std::vector<std::string> opened;
  std::vector<std::string> bootedPaths;
  std::string openerError;
  std::vector<std::string> folders;
  std::string folderError;
  int prints = 0;
};

TEST_F(BridgeTest, OpenHandsOnlyScopedUrlsToTheOpener) {
  const std::pair<const char*, bool> cases[] = {
      {"https://ab", true},
      {"https://a", false},
      {"file:///etc/passwd", false},
      {"mailto:diver@example.com", true},
  };
  for (const auto& [url, accepted] : cases) {
    opened.clear();
    auto outcome = call(json{{"op", "open"}, {"args", {{"path", url}}}});
    EXPECT_EQ(outcome.ok, accepted) << url;
    if (accepted) {
      EXPECT_EQ(outcome.value, true);
      EXPECT_EQ(opened, std::vector<std::string>{url});
    } else {
      EXPECT_TRUE(opened.empty()) << url;
      EXPECT_NE(outcome.error.find("not allowed"), std::string::npos) << outcome.error;
    }
  }
}

TEST_F(BridgeTest, OpenFolderPassesThePathAndItsOutcome) {
  struct Case {
    json args;
    std::string shellError;
    bool ok;
    const char* errorPart;  // in the failure text
    bool reachesShell;
  };
  // The second row shows that the dispatcher does not judge the path: /etc/passwd reaches the
  // service, whose error text comes back as the failure. A missing or numeric path fails earlier,
  // and folders stays empty.
  const Case cases[] = {
      {{{"path", "/home/diver/Downloads/Wreck-40m-ü.pdf"}}, "", true, "", true},
      {{{"path", "/etc/passwd"}}, "not a file this window saved", false, "not a file", true},
      {{{"path", "/home/diver/Downloads/a.pdf"}},
       "Operation not supported",
       false,
       "Operation not supported",
       true},
      {json::object(), "", false, "\"path\" must be a string", false},
      {{{"path", 42}}, "", false, "\"path\" must be a string", false},
  };
  for (const auto& c : cases) {
    folders.clear();
    folderError = c.shellError;
    auto outcome = call(json{{"op", "openFolder"}, {"args", c.args}});
    EXPECT_EQ(outcome.ok, c.ok) << c.args;
    if (c.ok) {
      EXPECT_EQ(outcome.value, true);
    } else {
      EXPECT_NE(outcome.error.find(c.errorPart), std::string::npos) << outcome.error;
    }
    EXPECT_EQ(folders.size(), c.reachesShell ? 1U : 0U) << c.args;
    // EXPECT_EQ does not stop the test, so the empty check keeps folders[0] valid after a failed
    // count.
    if (c.reachesShell && !folders.empty()) {
      EXPECT_EQ(folders[0], c.args["path"].get<std::string>());
    }
  }
  // An unset service must give a failed reply; calling an empty std::function would throw.
  services.openFolder = nullptr;
  auto outcome = call(json{{"op", "openFolder"}, {"args", {{"path", "/tmp/a.pdf"}}}});
  EXPECT_FALSE(outcome.ok);
}

TEST_F(BridgeTest, OpenReportsALauncherFailure) {
  openerError = "Operation not supported";
  auto outcome = call(json{{"op", "open"}, {"args", {{"path", "https://vodozor.app"}}}});
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.error.find("Operation not supported"), std::string::npos);
}

TEST_F(BridgeTest, OpenRefusesANamedProgram) {
  // The same URL without `with` reaches the opener in the test above, so the extra argument is
  // what causes the refusal.
  auto outcome =
      call(json{{"op", "open"}, {"args", {{"path", "https://vodozor.app"}, {"with", "xterm"}}}});
  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(opened.empty());
}

TEST_F(BridgeTest, SessionBackupRoundTripHonoursTheExpiry) {
  EXPECT_EQ(call(json{{"op", "getSessionBackup"}}).value, nullptr);
  auto set = call(json{{"op", "setSessionBackup"},
                       {"args", {{"value", "%7B%7D"}, {"expiresAt", "2026-12-15T13:00:00Z"}}}});
  ASSERT_TRUE(set.ok) << set.error;
  EXPECT_EQ(call(json{{"op", "getSessionBackup"}}).value, "%7B%7D");
  now = *parseIsoDateTime("2026-12-15T13:00:01Z");
  EXPECT_EQ(call(json{{"op", "getSessionBackup"}}).value, nullptr);
  // An hour before the expiry again, so a record still on file would be returned; null shows that
  // the late read removed it.
  now = *parseIsoDateTime("2026-12-15T12:00:00Z");
  EXPECT_EQ(call(json{{"op", "getSessionBackup"}}).value, nullptr);  // deleted, not hidden

  // This record lasts until midnight, twelve hours past now, so the null below comes from the
  // clear and not from the expiry.
  ASSERT_TRUE(call(json{{"op", "setSessionBackup"},
                        {"args", {{"value", "x"}, {"expiresAt", "2026-12-16T00:00:00Z"}}}})
                  .ok);
  EXPECT_TRUE(call(json{{"op", "clearSessionBackup"}}).ok);
  EXPECT_EQ(call(json{{"op", "getSessionBackup"}}).value, nullptr);
}

TEST_F(BridgeTest, BootedReportsThePath) {
  EXPECT_TRUE(call(json{{"op", "booted"}, {"args", {{"path", "/"}}}}).ok);
  EXPECT_EQ(bootedPaths, std::vector<std::string>{"/"});
}

TEST_F(BridgeTest, PrintAsksThePlatformOnce) {
  auto outcome = call(json{{"op", "print"}});
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(prints, 1);
  // Arguments are not read: a page cannot steer the print dialog.
  EXPECT_TRUE(call(json{{"op", "print"}, {"args", {{"printer", "lp0"}}}}).ok);
  EXPECT_EQ(prints, 2);

  services.print = nullptr;
  auto unavailable = call(json{{"op", "print"}});
  EXPECT_FALSE(unavailable.ok);
  EXPECT_NE(unavailable.error.find("not available"), std::string::npos);
}

TEST_F(BridgeTest, MalformedCallsFailWithAMessage) {
  const std::string cases[] = {
      "",
      "not json",
      "[]",
      R"({"args":{}})",
      R"({"op":7})",
      R"({"op":"exec","args":{"cmd":"ls"}})",
      R"({"op":"open"})",
      R"({"op":"open","args":{"path":42}})",
      R"({"op":"open","args":"https://ab"})",
      R"({"op":"setSessionBackup","args":{"value":"v"}})",
      R"({"op":"setSessionBackup","args":{"value":"v","expiresAt":"soon"}})",
      R"({"op":"setSessionBackup","args":{"value":null,"expiresAt":"2027-01-01T00:00:00Z"}})",
      R"({"op":"booted","args":{}})",
  };
  for (const auto& text : cases) {
    auto outcome = call(text);
    EXPECT_FALSE(outcome.ok) << text;
    EXPECT_FALSE(outcome.error.empty()) << text;
  }
  // Refused calls must leave no trace. The store's folder starts empty, so a file there would come
  // from one of the bad setSessionBackup rows.
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(bootedPaths.empty());
  EXPECT_EQ(prints, 0);
  EXPECT_FALSE(std::filesystem::exists(backup.file()));
}

TEST(BridgeScript, CarriesTheConfigurationAsJson) {
  const std::string script =
      bridgeScript({"http://127.0.0.1:4321/api", "https://example.org/\"</script>\u2028"});
  EXPECT_NE(script.find(R"("accountServiceBaseUrl":"http://127.0.0.1:4321/api")"),
            std::string::npos);
  EXPECT_NE(script.find(R"(https://example.org/\"</script>\u2028)"), std::string::npos);
  EXPECT_NE(script.find("platform: \"desktop\""), std::string::npos);
}

}  // namespace
}  // namespace vodozor::desktop
